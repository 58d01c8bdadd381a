// Fast number formatting with the digits of C printf, for the structure files.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace quenlix {

// Appends `value` as printf "%<width>.<precision>f" would (precision 0 to 9):
// rounding on the exact binary value, "-0.000" for negative values that round
// to zero, the field widened and never cut.
void append_fixed(std::string& out, double value, int width, int precision);

// Appends `value` as printf "%<width>d".
void append_int(std::string& out, long long value, int width);

// Appends `value` as printf "%-<width>d".
void append_int_left(std::string& out, long long value, int width);

// Appends `text` as printf "%<width>s" (right-justified) or "%-<width>s".
void append_right(std::string& out, const char* text, int width);
void append_left(std::string& out, const char* text, int width);

// The same conversions written in place, for writers that format a whole
// record into a local line: each puts its text at `p` and returns the end of
// it. Each needs room for `number_room` characters beyond its field width at
// `p`, and may use that room as scratch past the end it returns: the longest
// "%.9f" of a double has 309 integer digits, a sign, the point and nine
// decimals.
inline constexpr std::size_t number_room = 328;

char* write_fixed(char* p, double value, int width, int precision);
char* write_int(char* p, long long value, int width);
char* write_int_left(char* p, long long value, int width);

// `length` characters of `text` as they stand.
inline char* write_chars(char* p, const char* text, std::size_t length)
{
    std::memcpy(p, text, length);
    return p + length;
}

// A string literal as it stands.
template <std::size_t N>
char* write_chars(char* p, const char (&text)[N])
{
    std::memcpy(p, text, N - 1);
    return p + (N - 1);
}

// `length` characters of `text`, right-justified in `width`.
inline char* write_right(char* p, const char* text, std::size_t length, int width)
{
    if (width > 0 && length < std::size_t(width)) {
        std::memset(p, ' ', std::size_t(width) - length);
        p += std::size_t(width) - length;
    }
    return write_chars(p, text, length);
}

// `length` characters of `text`, left-justified in `width`.
inline char* write_left(char* p, const char* text, std::size_t length, int width)
{
    p = write_chars(p, text, length);
    if (width > 0 && length < std::size_t(width)) {
        std::memset(p, ' ', std::size_t(width) - length);
        p += std::size_t(width) - length;
    }
    return p;
}

} // namespace quenlix
