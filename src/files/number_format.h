// Number formatting with the text of C printf, for the structure files and the export.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quenlix {

// The fixed-point and exponent conversions take precisions from 0 to
// max_precision. Each in-place writer puts its text at `p` and returns the end
// of it; it needs room for `number_room` characters beyond its field width at
// `p`, and may use that room as scratch past the end it returns: the longest
// "%.17f" of a double has 309 integer digits, a sign, the point and seventeen
// decimals.
inline constexpr int max_precision = 17;
inline constexpr std::size_t number_room = 328;

// printf "%<width>.<precision>f": rounding on the exact binary value, half-way
// cases to even, "-0.000" for negative values that round to zero, "inf" and
// "nan" as printf spells them, the field widened and never cut.
inline char* write_fixed(char* p, double value, int width, int precision);

// printf "%0<width>.<precision>f": zeros between the sign and the digits.
// Infinities and NaNs are padded with blanks, as printf pads them.
char* write_fixed_zero_padded(char* p, double value, int width, int precision);

// printf "%<width>.<precision>e", but with an exponent of at least three
// digits after its sign ("0.000000e+000").
char* write_exponent3(char* p, double value, int width, int precision);

// printf "%<width>d" and "%-<width>d".
inline char* write_int(char* p, long long value, int width);
inline char* write_int_left(char* p, long long value, int width);

// printf "%<width>s" and "%-<width>s" of `length` characters of `text`, and
// the characters as they stand.
inline char* write_right(char* p, const char* text, std::size_t length, int width);
inline char* write_left(char* p, const char* text, std::size_t length, int width);
inline char* write_chars(char* p, const char* text, std::size_t length);

// A string literal as it stands.
template <std::size_t N>
char* write_chars(char* p, const char (&text)[N])
{
    return write_chars(p, text, N - 1);
}

// The same conversions appended to a string.
void append_fixed(std::string& out, double value, int width, int precision);
void append_exponent3(std::string& out, double value, int width, int precision);
void append_int(std::string& out, long long value, int width);
void append_int_left(std::string& out, long long value, int width);
void append_right(std::string& out, const char* text, int width);
void append_left(std::string& out, const char* text, int width);

// A double in the fewest digits that read back to it ("0.1", "1e+22",
// "-2.2250738585072014e-308"), appended, or as a string.
void append_shortest(std::string& out, double value);
std::string shortest(double value);

// printf's "%g" of `value`, for numbers quoted in messages.
std::string printf_g(double value);

// The writers' hot loops format millions of numbers, so the common cases are
// written here, inline; what they leave goes to the library.
namespace number_format_detail {

// 10^0 to 10^19, every power of ten that fits 64 bits.
inline constexpr std::array<std::uint64_t, 20> power_of_ten = [] {
    std::array<std::uint64_t, 20> power{};
    power[0] = 1;
    for (std::size_t n = 1; n < power.size(); ++n)
        power[n] = power[n - 1] * 10;
    return power;
}();

inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

inline std::size_t field_width(int width) { return width > 0 ? std::size_t(width) : 0; }

// Number of decimal digits of v, and at least `least` (1 to 20). A loop of
// well-predicted branches: the writers' numbers mostly have the same few
// lengths.
inline int digit_count(std::uint64_t v, int least = 1)
{
    int n = least;
    while (n < 20 && v >= power_of_ten[std::size_t(n)])
        ++n;
    return n;
}

// The last `count` decimal digits of v (leading zeros included), written
// backwards to end at `q`; returns their first character and leaves in v what
// is left of it.
template <typename Unsigned>
[[gnu::always_inline]] inline char* put_digits(char* q, Unsigned& v, int count)
{
    for (; count >= 2; count -= 2) {
        q -= 2;
        std::memcpy(q, digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count == 1) {
        *--q = char('0' + v % 10);
        v /= 10;
    }
    return q;
}

// `digits` digits of `units`, a point before the last `precision` of them,
// and a leading minus if `negative`, written backwards to end at `end`.
// Numbers that fit 32 bits take the cheaper divisions.
inline void put_number(char* end, std::uint64_t units, int digits, int precision, bool negative)
{
    char* q;
    if (units <= 0xffffffffu) {
        std::uint32_t v = std::uint32_t(units);
        q = put_digits(end, v, precision);
        if (precision > 0)
            *--q = '.';
        q = put_digits(q, v, digits - precision);
    } else {
        q = put_digits(end, units, precision);
        if (precision > 0)
            *--q = '.';
        q = put_digits(q, units, digits - precision);
    }
    if (negative)
        *--q = '-';
}

// Blanks that right-justify `length` characters in `width`. Sixteen blanks
// are written at once when that is enough: the room beyond the field width
// holds them.
inline char* put_padding(char* p, std::size_t length, int width)
{
    if (length >= field_width(width))
        return p;
    const std::size_t count = field_width(width) - length;
    if (count <= 16)
        std::memcpy(p, "                ", 16);
    else
        std::memset(p, ' ', count);
    return p + count;
}

// |value| · 10^precision rounded to an integer as printf rounds it, or false
// when the library must decide. The product is rounded once (10^precision is
// exact), so it lies within scaled · 2^-53 of the exact product. Rounding is
// monotonic and every integer below 2^53 is a double, so the integer part is
// right, and the rounding of the fraction is certain unless the fraction lies
// within that error of one half. Those rare near-ties, like large, huge and
// non-finite values, go to the library.
inline bool scaled_units(double value, int precision, std::uint64_t& units)
{
    const double scaled = std::fabs(value) * double(power_of_ten[std::size_t(precision)]);
    if (!(scaled < 0x1p53))
        return false;
    // Signed conversions: one instruction each way below 2^63.
    const std::int64_t whole = std::int64_t(scaled);
    const double fraction = scaled - double(whole);
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-52)
        return false;
    units = std::uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// The library's exact conversion (std::to_chars), right-justified in `width`.
char* library_fixed(char* p, double value, int width, int precision);

} // namespace number_format_detail

inline char* write_fixed(char* p, double value, int width, int precision)
{
    namespace d = number_format_detail;
    std::uint64_t units;
    if (!d::scaled_units(value, precision, units))
        return d::library_fixed(p, value, width, precision);
    const int digits = d::digit_count(units, precision + 1);
    const bool negative = std::signbit(value);
    const std::size_t length = std::size_t(negative) + std::size_t(digits) + (precision > 0 ? 1 : 0);
    p = d::put_padding(p, length, width);
    d::put_number(p + length, units, digits, precision, negative);
    return p + length;
}

inline char* write_int(char* p, long long value, int width)
{
    namespace d = number_format_detail;
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    const int digits = d::digit_count(magnitude);
    const std::size_t length = std::size_t(value < 0) + std::size_t(digits);
    p = d::put_padding(p, length, width);
    d::put_number(p + length, magnitude, digits, 0, value < 0);
    return p + length;
}

inline char* write_int_left(char* p, long long value, int width)
{
    char* end = write_int(p, value, 0);
    return number_format_detail::put_padding(end, std::size_t(end - p), width);
}

inline char* write_chars(char* p, const char* text, std::size_t length)
{
    std::memcpy(p, text, length);
    return p + length;
}

// Text needs no room beyond its field: its blanks are written one for one.
inline char* write_right(char* p, const char* text, std::size_t length, int width)
{
    const std::size_t field = number_format_detail::field_width(width);
    if (length < field) {
        std::memset(p, ' ', field - length);
        p += field - length;
    }
    return write_chars(p, text, length);
}

inline char* write_left(char* p, const char* text, std::size_t length, int width)
{
    p = write_chars(p, text, length);
    const std::size_t field = number_format_detail::field_width(width);
    if (length < field) {
        std::memset(p, ' ', field - length);
        p += field - length;
    }
    return p;
}

} // namespace quenlix
