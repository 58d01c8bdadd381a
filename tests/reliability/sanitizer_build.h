// Whether the tests are built with AddressSanitizer, under which a limit on
// virtual memory (ulimit -v) cannot work: the shadow memory that the
// sanitizer reserves at start-up is larger than any such limit.
#pragma once

namespace quenlix::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer_build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_sanitizer_build = true;
#else
inline constexpr bool address_sanitizer_build = false;
#endif
#else
inline constexpr bool address_sanitizer_build = false;
#endif

} // namespace quenlix::test
