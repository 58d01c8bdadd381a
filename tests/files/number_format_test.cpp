// The fast number formatting against snprintf.
#include "files/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace quenlix {
namespace {

std::string printf_fixed(double v, int width, int precision)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", width, precision, v);
    return buf;
}

// A fixed-point format with its in-place writer of compile-time width and
// precision.
struct FixedFormat {
    int width, precision;
    char* (*write)(char*, double);
};

template <int Width, int Precision>
constexpr FixedFormat format_of()
{
    return {Width, Precision, &write_fixed<Width, Precision>};
}

constexpr FixedFormat edge_formats[] = {format_of<8, 3>(), format_of<10, 5>(), format_of<12, 5>(), format_of<6, 2>(),
                                        format_of<7, 3>(), format_of<0, 3>(),  format_of<1, 0>(),  format_of<4, 1>(),
                                        format_of<13, 9>()};
constexpr FixedFormat random_formats[] = {format_of<8, 3>(),  format_of<9, 3>(),  format_of<10, 3>(), format_of<11, 3>(),
                                          format_of<12, 3>(), format_of<8, 5>(),  format_of<9, 5>(),  format_of<10, 5>(),
                                          format_of<11, 5>(), format_of<12, 5>(), format_of<8, 2>(),  format_of<9, 2>(),
                                          format_of<10, 2>(), format_of<11, 2>(), format_of<12, 2>()};

// What the in-place writer at `write` puts into a line, checking that it
// stays within its room of number_room characters beyond the field width.
std::string written(const std::function<char*(char*)>& write, int width)
{
    std::string line(number_room + std::size_t(width) + 64, '#');
    char* end = write(line.data());
    const std::size_t room = number_room + std::size_t(width);
    EXPECT_EQ(line.substr(room), std::string(64, '#')) << "wrote past its room";
    return line.substr(0, std::size_t(end - line.data()));
}

// The value through every fixed-point path: the string appender, the
// in-place writer with the format given at run time and the one fixed at
// compile time.
void expect_fixed_like_printf(double v, const FixedFormat& f)
{
    const std::string want = printf_fixed(v, f.width, f.precision);
    std::string appended;
    append_fixed(appended, v, f.width, f.precision);
    EXPECT_EQ(appended, want) << v << " %" << f.width << "." << f.precision;
    EXPECT_EQ(written([&](char* p) { return write_fixed(p, v, f.width, f.precision); }, f.width), want)
        << v << " %" << f.width << "." << f.precision;
    EXPECT_EQ(written([&](char* p) { return f.write(p, v); }, f.width), want)
        << v << " %" << f.width << "." << f.precision;
}

TEST(NumberFormat, FixedMatchesPrintfOnEdgeValues)
{
    const double values[] = {0.0,     -0.0,      0.0004,   -0.0004,  0.0005,    -0.0005, 0.0015,  2.0005,
                             -2.0005, 1.2345,    0.125,    -0.125,   0.375,     2.5,     3.5,     -2.5,
                             999.9995, 9999.9995, -999.9995, 1e9,    -1e9,      1e20,    -1e300,  123456789.123,
                             5e-324,  -5e-324,   1.0 / 3.0, 0.99999, -0.99999,  99999.999995, INFINITY,
                             -INFINITY, NAN,
                             // about the largest digits that fit 32 bits at three and five decimals
                             4294967.2945, 4294967.2955, 4294967.2957, -4294967.295, 42949.672945, 42949.67295, 42949.672957, 42949.6729,
                             // beyond them, within 2^50 and past it
                             5e6, -8589934.6, 1234567.89012345, 987654321.5, 1125899906.8424, 1125899906842.625, DBL_MAX};
    for (double v : values)
        for (const FixedFormat& f : edge_formats)
            expect_fixed_like_printf(v, f);
}

TEST(NumberFormat, FixedMatchesPrintfOnRandomValues)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 12);
    for (int n = 0; n < 400000; ++n) {
        double v = unit(rng) * std::pow(10.0, exponent(rng));
        // Values on a grid of thousandths and their neighbours hit the half-way cases.
        if (n % 4 == 0)
            v = std::nearbyint(v * 2000.0) / 2000.0;
        if (n % 8 == 1)
            v = std::nextafter(std::nearbyint(v * 2000.0) / 2000.0, 0.0);
        const FixedFormat& f = random_formats[std::size_t(n) % std::size(random_formats)];
        expect_fixed_like_printf(v, f);
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(NumberFormat, IntegersAndTextMatchPrintf)
{
    const long long values[] = {0, 1, -1, 9, 10, 99999, 100000, -99999, 2147483647, -2147483648LL, 1234567890123LL};
    for (long long v : values)
        for (int width : {0, 1, 4, 5, 8}) {
            char right[64], left[64];
            std::snprintf(right, sizeof right, "%*lld", width, v);
            std::snprintf(left, sizeof left, "%-*lld", width, v);
            std::string a, b;
            append_int(a, v, width);
            append_int_left(b, v, width);
            EXPECT_EQ(a, right);
            EXPECT_EQ(b, left);
            EXPECT_EQ(written([&](char* p) { return write_int(p, v, width); }, width), right);
            EXPECT_EQ(written([&](char* p) { return write_int_left(p, v, width); }, width), left);
        }
    // The compile-time widths the writers use, over the range of an int.
    const int ints[] = {0, 7, -7, 99999, 100000, -99999, 12345678, 123456789, INT_MAX, INT_MIN};
    for (int v : ints) {
        auto like_printf = [v](int width) {
            char text[64];
            std::snprintf(text, sizeof text, "%*d", width, v);
            return std::string(text);
        };
        EXPECT_EQ(written([v](char* p) { return write_int<3>(p, v); }, 3), like_printf(3));
        EXPECT_EQ(written([v](char* p) { return write_int<4>(p, v); }, 4), like_printf(4));
        EXPECT_EQ(written([v](char* p) { return write_int<5>(p, v); }, 5), like_printf(5));
        EXPECT_EQ(written([v](char* p) { return write_int<8>(p, v); }, 8), like_printf(8));
        EXPECT_EQ(written([v](char* p) { return write_int<0>(p, v); }, 0), like_printf(0));
    }
    for (const char* t : {"", "P", "ADE", "H5''", "LONGER"})
        for (int width : {0, 3, 4, 5}) {
            char right[64], left[64];
            std::snprintf(right, sizeof right, "%*s", width, t);
            std::snprintf(left, sizeof left, "%-*s", width, t);
            std::string a, b;
            append_right(a, t, width);
            append_left(b, t, width);
            EXPECT_EQ(a, right);
            EXPECT_EQ(b, left);
            EXPECT_EQ(written([&](char* p) { return write_right(p, t, std::strlen(t), width); }, width), right);
            EXPECT_EQ(written([&](char* p) { return write_left(p, t, std::strlen(t), width); }, width), left);
        }
}

} // namespace
} // namespace quenlix
