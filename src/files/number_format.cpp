// Fast number formatting with the digits of C printf.
#include "files/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quenlix {

namespace {

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr unsigned long long integer_powers_of_ten[] = {1ULL,      10ULL,      100ULL,      1000ULL,      10000ULL,
                                                        100000ULL, 1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL};

std::size_t field_width(int width) { return width > 0 ? std::size_t(width) : 0; }

constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Number of decimal digits of v, at least one.
int digit_count(unsigned long long v)
{
    int n = 1;
    for (unsigned long long limit = 10; v >= limit; limit *= 10) {
        ++n;
        if (n == 20)
            break;
    }
    return n;
}

// `count` decimal digits of v (leading zeros included), written backwards to
// end at `q`; returns the first.
char* put_digits(char* q, unsigned long long v, int count)
{
    for (; count >= 2; count -= 2) {
        const unsigned pair = unsigned(v % 100);
        v /= 100;
        q -= 2;
        std::memcpy(q, digit_pairs + 2 * pair, 2);
    }
    if (count == 1)
        *--q = char('0' + v % 10);
    return q;
}

// Blanks before a right-justified text of `length` characters in `width`.
// Writes sixteen blanks at once when that is enough; the caller's room
// (number_room + width) holds them.
char* put_padding(char* p, std::size_t length, int width)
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

// A value printed as "%.<precision>f", taken apart: the digits before the
// point, the `precision` digits after it, and the sign.
struct FixedNumber {
    bool negative = false;
    int precision = 0;
    unsigned long long integer = 0;
    unsigned long long decimals = 0;
};

// Splits `value` into its printed digits, or returns false when printf must
// decide.
//
// The product |value| · 10^precision is rounded once, so it lies within
// scaled · 2^-53 of the exact product (10^precision is exact). Rounding is
// monotonic and every integer below 2^53 is a double, so the integer part is
// right, and the rounding of the fraction is certain unless the fraction lies
// within that error of one half. Those rare near-ties, like large, huge and
// non-finite values, go to the library.
template <int Precision>
bool split_fixed(double value, FixedNumber& n)
{
    constexpr double factor = powers_of_ten[Precision];
    constexpr unsigned long long scale = integer_powers_of_ten[Precision];
    const double scaled = std::fabs(value) * factor;
    if (!(scaled < 0x1p50))
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-52)
        return false;
    const unsigned long long units = (unsigned long long)whole + (fraction > 0.5 ? 1 : 0);
    n.negative = std::signbit(value);
    n.precision = Precision;
    n.integer = units / scale;
    n.decimals = units % scale;
    return true;
}

bool split_fixed(double value, int precision, FixedNumber& n)
{
    switch (precision) {
    case 0: return split_fixed<0>(value, n);
    case 1: return split_fixed<1>(value, n);
    case 2: return split_fixed<2>(value, n);
    case 3: return split_fixed<3>(value, n);
    case 4: return split_fixed<4>(value, n);
    case 5: return split_fixed<5>(value, n);
    case 6: return split_fixed<6>(value, n);
    case 7: return split_fixed<7>(value, n);
    case 8: return split_fixed<8>(value, n);
    case 9: return split_fixed<9>(value, n);
    default: return false;
    }
}

// Writes the number's `length` characters at p; returns the end.
char* put_fixed(char* p, const FixedNumber& n, std::size_t length)
{
    char* q = p + length;
    char* end = q;
    q = put_digits(q, n.decimals, n.precision);
    if (n.precision > 0)
        *--q = '.';
    q = put_digits(q, n.integer, digit_count(n.integer));
    if (n.negative)
        *--q = '-';
    return end;
}

std::size_t fixed_length(const FixedNumber& n)
{
    return std::size_t(n.negative) + std::size_t(digit_count(n.integer)) +
           (n.precision > 0 ? std::size_t(n.precision) + 1 : 0);
}

unsigned long long magnitude_of(long long value)
{
    return value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
}

// Writes "%d" of `value`, `length` characters, at p; returns the end.
char* put_int(char* p, long long value, std::size_t length)
{
    const unsigned long long magnitude = magnitude_of(value);
    put_digits(p + length, magnitude, digit_count(magnitude));
    if (value < 0)
        *p = '-';
    return p + length;
}

std::size_t int_length(long long value)
{
    return std::size_t(value < 0) + std::size_t(digit_count(magnitude_of(value)));
}

void append_fixed_slow(std::string& out, double value, int width, int precision)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", width, precision, value);
    if (n < 0)
        return;
    if (std::size_t(n) < sizeof buf) {
        out.append(buf, std::size_t(n));
        return;
    }
    std::string big(std::size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%*.*f", width, precision, value);
    out.append(big.data(), std::size_t(n));
}

// Appends `length` characters at `text`, right-justified in `width`.
void append_padded(std::string& out, const char* text, std::size_t length, int width)
{
    if (length < field_width(width))
        out.append(field_width(width) - length, ' ');
    out.append(text, length);
}

} // namespace

char* write_fixed(char* p, double value, int width, int precision)
{
    FixedNumber n;
    if (split_fixed(value, precision, n)) {
        const std::size_t length = fixed_length(n);
        return put_fixed(put_padding(p, length, width), n, length);
    }
    const std::size_t room = number_room + field_width(width);
    const int written = std::snprintf(p, room, "%*.*f", width, precision, value);
    if (written < 0)
        return p;
    return p + (std::size_t(written) < room ? std::size_t(written) : room - 1);
}

char* write_int(char* p, long long value, int width)
{
    const std::size_t length = int_length(value);
    return put_int(put_padding(p, length, width), value, length);
}

char* write_int_left(char* p, long long value, int width)
{
    const std::size_t length = int_length(value);
    p = put_int(p, value, length);
    if (length < field_width(width))
        p = put_padding(p, length, width);
    return p;
}

void append_fixed(std::string& out, double value, int width, int precision)
{
    FixedNumber n;
    if (!split_fixed(value, precision, n)) {
        append_fixed_slow(out, value, width, precision);
        return;
    }
    char text[64];
    const std::size_t length = fixed_length(n);
    put_fixed(text, n, length);
    append_padded(out, text, length, width);
}

void append_int(std::string& out, long long value, int width)
{
    char text[32];
    const std::size_t length = int_length(value);
    put_int(text, value, length);
    append_padded(out, text, length, width);
}

void append_int_left(std::string& out, long long value, int width)
{
    char text[32];
    const std::size_t length = int_length(value);
    put_int(text, value, length);
    out.append(text, length);
    if (length < field_width(width))
        out.append(field_width(width) - length, ' ');
}

void append_right(std::string& out, const char* text, int width)
{
    append_padded(out, text, std::strlen(text), width);
}

void append_left(std::string& out, const char* text, int width)
{
    const std::size_t length = std::strlen(text);
    out.append(text, length);
    if (length < field_width(width))
        out.append(field_width(width) - length, ' ');
}

} // namespace quenlix
