// The fast number formatting against snprintf.
#include "files/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

std::string fast_fixed(double v, int width, int precision)
{
    std::string s;
    append_fixed(s, v, width, precision);
    return s;
}

TEST(NumberFormat, FixedMatchesPrintfOnEdgeValues)
{
    const double values[] = {0.0,     -0.0,      0.0004,   -0.0004,  0.0005,    -0.0005, 0.0015,  2.0005,
                             -2.0005, 1.2345,    0.125,    -0.125,   0.375,     2.5,     3.5,     -2.5,
                             999.9995, 9999.9995, -999.9995, 1e9,    -1e9,      1e20,    -1e300,  123456789.123,
                             5e-324,  -5e-324,   1.0 / 3.0, 0.99999, -0.99999,  99999.999995, INFINITY,
                             -INFINITY, NAN};
    const int formats[][2] = {{8, 3}, {10, 5}, {12, 5}, {6, 2}, {7, 3}, {0, 3}, {1, 0}, {4, 1}};
    for (double v : values)
        for (const auto& f : formats)
            EXPECT_EQ(fast_fixed(v, f[0], f[1]), printf_fixed(v, f[0], f[1])) << v << " %" << f[0] << "." << f[1];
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
        int precision = n % 3 == 0 ? 3 : (n % 3 == 1 ? 5 : 2);
        int width = 8 + n % 5;
        ASSERT_EQ(fast_fixed(v, width, precision), printf_fixed(v, width, precision)) << v;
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
        }
}

} // namespace
} // namespace quenlix
