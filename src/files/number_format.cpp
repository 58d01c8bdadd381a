// Fast number formatting with the digits of C printf.
#include "files/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quenlix {

namespace {

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

void pad_to(std::string& out, std::size_t start, int width)
{
    std::size_t length = out.size() - start;
    if (length < std::size_t(width > 0 ? width : 0))
        out.insert(start, std::size_t(width) - length, ' ');
}

void append_fixed_slow(std::string& out, double value, int width, int precision)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", width, precision, value);
    if (n >= 0 && std::size_t(n) < sizeof buf) {
        out.append(buf, std::size_t(n));
        return;
    }
    std::string big(std::size_t(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%*.*f", width, precision, value);
    out.append(big.data(), big.size() - 1);
}

// Digits of a non-negative integer, most significant first, into `buf`; returns the count.
int integer_digits(unsigned long long v, char* buf)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    return n;
}

} // namespace

void append_fixed(std::string& out, double value, int width, int precision)
{
    if (precision < 0 || precision > 9) {
        append_fixed_slow(out, value, width, precision);
        return;
    }
    double magnitude = std::fabs(value);
    double scaled = magnitude * powers_of_ten[precision];
    // Below 2^30 the product is within 2^-23 of the exact value; larger and
    // non-finite values take the library's own path.
    if (!(scaled < 1073741824.0)) {
        append_fixed_slow(out, value, width, precision);
        return;
    }
    double whole = std::floor(scaled);
    double fraction = scaled - whole;
    // The product above is rounded; when the exact value may lie close to a
    // half-way point the rounding direction is not certain, so printf decides.
    if (std::fabs(fraction - 0.5) < 1e-6) {
        append_fixed_slow(out, value, width, precision);
        return;
    }
    unsigned long long units = (unsigned long long)whole + (fraction > 0.5 ? 1 : 0);

    std::size_t start = out.size();
    if (std::signbit(value))
        out.push_back('-');
    unsigned long long scale = (unsigned long long)powers_of_ten[precision];
    char digits[24];
    int n = integer_digits(units / scale, digits);
    out.append(digits, std::size_t(n));
    if (precision > 0) {
        out.push_back('.');
        unsigned long long rest = units % scale;
        char frac[16];
        for (int i = precision - 1; i >= 0; --i) {
            frac[i] = char('0' + rest % 10);
            rest /= 10;
        }
        out.append(frac, std::size_t(precision));
    }
    pad_to(out, start, width);
}

void append_int(std::string& out, long long value, int width)
{
    std::size_t start = out.size();
    unsigned long long magnitude = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    if (value < 0)
        out.push_back('-');
    char digits[24];
    int n = integer_digits(magnitude, digits);
    out.append(digits, std::size_t(n));
    pad_to(out, start, width);
}

void append_int_left(std::string& out, long long value, int width)
{
    std::size_t start = out.size();
    append_int(out, value, 0);
    std::size_t length = out.size() - start;
    if (length < std::size_t(width > 0 ? width : 0))
        out.append(std::size_t(width) - length, ' ');
}

void append_right(std::string& out, const char* text, int width)
{
    std::size_t length = std::strlen(text);
    if (length < std::size_t(width > 0 ? width : 0))
        out.append(std::size_t(width) - length, ' ');
    out.append(text, length);
}

void append_left(std::string& out, const char* text, int width)
{
    std::size_t length = std::strlen(text);
    out.append(text, length);
    if (length < std::size_t(width > 0 ? width : 0))
        out.append(std::size_t(width) - length, ' ');
}

} // namespace quenlix
