// Fast number formatting with the digits of C printf, for the structure files.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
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

// The fixed and integer conversions again with the field width and precision
// of the format string fixed at compile time, for the writers' hot loops.
// Numbers whose digits fit 32 bits are written here; all others go to the
// general functions above.
namespace fast_format {

// Number of decimal digits of v, at least one.
inline int digit_count(std::uint32_t v)
{
    int n = 1;
    for (std::uint32_t limit = 10; n < 10 && v >= limit; limit *= 10)
        ++n;
    return n;
}

// Blanks that right-justify `length` characters in Width.
template <int Width>
char* put_padding(char* p, int length)
{
    if (length >= Width)
        return p;
    std::memset(p, ' ', std::size_t(Width));
    return p + (Width - length);
}

inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

// The last `count` decimal digits of v, written backwards to end at `q`, two
// at a time; returns their first character and leaves in v what is left.
inline char* put_digits(char* q, std::uint32_t& v, int count)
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

// `digits` digits of v, a point before the last Precision of them, and the
// sign, written backwards to end at `end`.
template <int Precision>
void put_fixed_digits(char* end, std::uint32_t v, int digits, bool negative)
{
    char* q = put_digits(end, v, Precision);
    if (Precision > 0)
        *--q = '.';
    q = put_digits(q, v, digits - Precision);
    if (negative)
        *--q = '-';
}

} // namespace fast_format

// printf "%<Width>.<Precision>f". The product |value| · 10^Precision is
// rounded once, within scaled · 2^-53 of the exact product, so the rounding
// to an integer is certain unless the fraction lies within that of one half;
// such near-ties take the general path, which leaves them to the library.
template <int Width, int Precision>
char* write_fixed(char* p, double value)
{
    static_assert(Width >= 0 && Width <= 32 && Precision >= 0 && Precision <= 9);
    constexpr double factor = Precision == 0   ? 1e0
                              : Precision == 1 ? 1e1
                              : Precision == 2 ? 1e2
                              : Precision == 3 ? 1e3
                              : Precision == 4 ? 1e4
                              : Precision == 5 ? 1e5
                              : Precision == 6 ? 1e6
                              : Precision == 7 ? 1e7
                              : Precision == 8 ? 1e8
                                               : 1e9;
    const double scaled = std::fabs(value) * factor;
    if (scaled < 4294967295.0) {
        const std::uint32_t whole = std::uint32_t(scaled);
        const double fraction = scaled - double(whole);
        if (std::fabs(fraction - 0.5) > scaled * 0x1p-52) {
            const std::uint32_t units = whole + (fraction > 0.5 ? 1u : 0u);
            int digits = fast_format::digit_count(units);
            if (digits < Precision + 1)
                digits = Precision + 1;
            const bool negative = std::signbit(value);
            const int length = int(negative) + digits + (Precision > 0 ? 1 : 0);
            p = fast_format::put_padding<Width>(p, length);
            fast_format::put_fixed_digits<Precision>(p + length, units, digits, negative);
            return p + length;
        }
    }
    return write_fixed(p, value, Width, Precision);
}

// printf "%<Width>d".
template <int Width>
char* write_int(char* p, int value)
{
    static_assert(Width >= 0 && Width <= 32);
    const bool negative = value < 0;
    const std::uint32_t magnitude = negative ? 0u - std::uint32_t(value) : std::uint32_t(value);
    const int digits = fast_format::digit_count(magnitude);
    const int length = int(negative) + digits;
    p = fast_format::put_padding<Width>(p, length);
    fast_format::put_fixed_digits<0>(p + length, magnitude, digits, negative);
    return p + length;
}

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
