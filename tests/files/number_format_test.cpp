// The number formatting against snprintf.
#include "files/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace quenlix {
namespace {

// printf "%*.*f", or "%0*.*f" with `zeros`.
std::string printf_fixed(double v, int width, int precision, bool zeros = false)
{
    char buf[1024];
    if (zeros)
        std::snprintf(buf, sizeof buf, "%0*.*f", width, precision, v);
    else
        std::snprintf(buf, sizeof buf, "%*.*f", width, precision, v);
    return buf;
}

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

// The value through both fixed-point entries, in place and appended, and
// through the zero-padded one.
void expect_fixed_like_printf(double v, int width, int precision)
{
    const std::string want = printf_fixed(v, width, precision);
    std::string appended = "#"; // appends, never replaces
    append_fixed(appended, v, width, precision);
    EXPECT_EQ(appended, "#" + want) << v << " %" << width << "." << precision << "f";
    EXPECT_EQ(written([&](char* p) { return write_fixed(p, v, width, precision); }, width), want)
        << v << " %" << width << "." << precision << "f";
    EXPECT_EQ(written([&](char* p) { return write_fixed_zero_padded(p, v, width, precision); }, width),
              printf_fixed(v, width, precision, true))
        << v << " %0" << width << "." << precision << "f";
}

// A double of any finite bit pattern.
double any_finite_double(std::mt19937_64& rng)
{
    double v;
    do {
        const std::uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
    } while (!std::isfinite(v));
    return v;
}

struct Format {
    int width, precision;
};

// The writers' formats, formats that are widened by most values, and the
// ends of the precision range.
constexpr Format edge_formats[] = {{8, 3}, {10, 5}, {12, 5}, {6, 2},   {7, 3},   {0, 3},  {1, 0},
                                   {4, 1}, {13, 9}, {14, 6}, {20, 10}, {25, 17}, {40, 0}, {0, 17}};

TEST(NumberFormat, FixedMatchesPrintfOnEdgeValues)
{
    const double values[] = {
        0.0, -0.0, 0.0004, -0.0004, 0.0005, -0.0005, 0.0015, 2.0005, -2.0005, 1.2345, 0.125, -0.125, 0.375, 2.5, 3.5,
        -2.5, 0.5, 1.5, 999.9995, 9999.9995, -999.9995, 1e9, -1e9, 1e20, -1e300, 123456789.123, 5e-324, -5e-324,
        1.0 / 3.0, 0.99999, -0.99999, 99999.999995, INFINITY, -INFINITY, NAN, -NAN,
        // about the largest digits that fit 32 bits at three and five decimals
        4294967.2945, 4294967.2955, 4294967.2957, -4294967.295, 42949.672945, 42949.67295, 42949.672957, 42949.6729,
        // beyond them, about 2^53 at three decimals, and past it
        5e6, -8589934.6, 1234567.89012345, 987654321.5, 1125899906.8424, 9007199254740.992, 9007199254740.9935,
        1125899906842.625, 1e17, DBL_MAX, -DBL_MAX, DBL_MIN};
    for (double v : values)
        for (const Format& f : edge_formats)
            expect_fixed_like_printf(v, f.width, f.precision);
}

// At precision p the exact half-way cases are the odd multiples of 2^-(p+1):
// printf rounds them to even.
TEST(NumberFormat, FixedRoundsExactTiesToEven)
{
    std::mt19937_64 rng(7);
    for (int precision = 0; precision <= max_precision; ++precision) {
        const double step = std::ldexp(1.0, -(precision + 1));
        for (int n = 0; n < 2000; ++n) {
            const std::int64_t odd = 2 * std::int64_t(rng() % 2000000) + 1;
            const double v = double(odd) * step * (n % 2 == 0 ? 1 : -1);
            expect_fixed_like_printf(v, 12, precision);
            expect_fixed_like_printf(std::nextafter(v, 0.0), 12, precision);
            expect_fixed_like_printf(std::nextafter(v, 2 * v), 12, precision);
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(NumberFormat, FixedMatchesPrintfOnRandomValues)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 12);
    const Format formats[] = {{8, 3},  {9, 3},  {10, 3}, {11, 3}, {12, 3}, {8, 5},  {9, 5},  {10, 5},
                              {11, 5}, {12, 5}, {8, 2},  {9, 2},  {10, 2}, {11, 2}, {12, 2}, {20, 10}};
    for (int n = 0; n < 400000; ++n) {
        double v = unit(rng) * std::pow(10.0, exponent(rng));
        // Values on a grid of thousandths and their neighbours hit the half-way cases.
        if (n % 4 == 0)
            v = std::nearbyint(v * 2000.0) / 2000.0;
        if (n % 8 == 1)
            v = std::nextafter(std::nearbyint(v * 2000.0) / 2000.0, 0.0);
        const Format& f = formats[std::size_t(n) % std::size(formats)];
        expect_fixed_like_printf(v, f.width, f.precision);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Any finite bit pattern, every precision.
TEST(NumberFormat, FixedMatchesPrintfOnAnyDouble)
{
    std::mt19937_64 rng(99);
    for (int n = 0; n < 100000; ++n) {
        double v = any_finite_double(rng);
        // Most patterns are huge or tiny; bring every other one near 1.
        int exponent;
        if (n % 2 == 0)
            v = std::ldexp(std::frexp(v, &exponent), int(rng() % 80) - 30);
        expect_fixed_like_printf(v, int(rng() % 24), int(rng() % (max_precision + 1)));
        if (::testing::Test::HasFailure())
            return;
    }
}

std::string exponent3(double value, int width, int precision)
{
    std::string out = "#"; // appends, never replaces
    append_exponent3(out, value, width, precision);
    EXPECT_EQ(written([&](char* p) { return write_exponent3(p, value, width, precision); }, width), out.substr(1))
        << value;
    return out.substr(1);
}

TEST(NumberFormat, Exponent3Cases)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double value;
        int width, precision;
        const char* text;
    };
    const Row rows[] = {
        {0.0, 13, 6, "0.000000e+000"},
        {-0.0, 13, 6, "-0.000000e+000"},
        {1.0, 13, 6, "1.000000e+000"},
        {-1.0, 13, 6, "-1.000000e+000"},
        {0.5, 13, 6, "5.000000e-001"},
        {-2.5e-5, 13, 6, "-2.500000e-005"},
        {123456789.0, 13, 6, "1.234568e+008"},
        {9.99999951, 13, 6, "1.000000e+001"}, // rounding carries into the exponent
        {9.99999949, 13, 6, "9.999999e+000"},
        {9.9999996e99, 13, 6, "1.000000e+100"}, // and there into a third digit
        {1e-300, 13, 6, "1.000000e-300"},
        {1.7976931348623157e308, 13, 6, "1.797693e+308"},
        {4.9406564584124654e-324, 13, 6, "4.940656e-324"},
        {1.0, 20, 6, "       1.000000e+000"},
        {-1.0, 0, 6, "-1.000000e+000"},
        {3.0, 0, 0, "3e+000"},
        {-0.0125, 12, 2, "  -1.25e-002"},
        {inf, 13, 6, "          inf"},
        {-inf, 6, 6, "  -inf"},
        {std::nan(""), 4, 6, " nan"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(exponent3(r.value, r.width, r.precision), r.text) << r.value;
}

// printf's mantissa and exponent value, the exponent written with at least
// three digits, then padded to the field.
std::string printf_with_three_digit_exponent(double value, int width, int precision)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision, value);
    std::string text = buf;
    std::size_t e = text.find('e');
    long exponent = std::strtol(text.c_str() + e + 1, nullptr, 10);
    std::snprintf(buf, sizeof buf, "e%c%03ld", exponent < 0 ? '-' : '+', std::labs(exponent));
    text = text.substr(0, e) + buf;
    return std::string(text.size() < std::size_t(width) ? std::size_t(width) - text.size() : 0, ' ') + text;
}

TEST(NumberFormat, Exponent3AgreesWithPrintfOverManyValues)
{
    std::uint64_t state = 88172645463325252ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        double value;
        std::uint64_t r = next();
        if (i % 4 == 0) {
            // any finite bit pattern: every magnitude, subnormals, both signs
            do {
                std::memcpy(&value, &r, sizeof value);
                r = next();
            } while (!std::isfinite(value));
        } else if (i % 4 == 1) {
            value = double(std::int64_t(r % 2000001) - 1000000) * 0.5e-6; // charges near ±1 and 0
        } else {
            value = (double(r >> 11) / 9007199254740992.0 - 0.5) * std::pow(10.0, int(r % 40) - 20);
        }
        int precision = i % 3 == 0 ? 6 : int(r % 10);
        int width = i % 2 == 0 ? 13 : int(r % 24);
        ASSERT_EQ(exponent3(value, width, precision), printf_with_three_digit_exponent(value, width, precision))
            << value << " width " << width << " precision " << precision;
    }
}

TEST(NumberFormat, IntegersAndTextMatchPrintf)
{
    const long long values[] = {0, 1, -1, 9, 10, 99999, 100000, -99999,
                                // each side of 32 bits, and the ends of the range
                                2147483647, -2147483648LL, 4294967295LL, 4294967296LL, -4294967296LL, 1234567890123LL,
                                LLONG_MAX, LLONG_MIN};
    for (long long v : values)
        for (int width : {0, 1, 3, 4, 5, 8, 10, 17, 30}) {
            char right[64], left[64];
            std::snprintf(right, sizeof right, "%*lld", width, v);
            std::snprintf(left, sizeof left, "%-*lld", width, v);
            std::string a = "#", b = "#";
            append_int(a, v, width);
            append_int_left(b, v, width);
            EXPECT_EQ(a.substr(1), right);
            EXPECT_EQ(b.substr(1), left);
            EXPECT_EQ(written([&](char* p) { return write_int(p, v, width); }, width), right);
            EXPECT_EQ(written([&](char* p) { return write_int_left(p, v, width); }, width), left);
        }
    // Every digit count, and each side of every power of ten.
    for (long long power = 1; power <= LLONG_MAX / 10; power *= 10)
        for (long long v : {power - 1, power, power + 1, -power}) {
            char text[64];
            std::snprintf(text, sizeof text, "%8lld", v);
            EXPECT_EQ(written([&](char* p) { return write_int(p, v, 8); }, 8), text);
        }
    for (const char* t : {"", "P", "ADE", "H5''", "LONGER"})
        for (int width : {0, 3, 4, 5, 20}) {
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

// The shortest form is what the tables and the LAMMPS files print: it must
// read back to the very double, and no digit may be spare.
TEST(NumberFormat, ShortestFormsReadBackExactly)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {-0.0, "-0"},
        {300, "300"},
        {1e22, "1e+22"},
        {0.30000000000000004, "0.30000000000000004"},
        {5e-324, "5e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        std::string out = "#"; // appends, never replaces
        append_shortest(out, c.value);
        EXPECT_EQ(out, std::string("#") + c.text);
        EXPECT_EQ(shortest(c.value), c.text);
    }

    std::mt19937_64 rng(7);
    for (int n = 0; n < 100000; ++n) {
        const double v = any_finite_double(rng);
        const std::string text = shortest(v);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        // One significant digit fewer, correctly rounded, no longer reads back
        // (a whole number written out in full keeps digits that are not needed).
        if (text.find_first_of(".e") == std::string::npos)
            continue;
        std::string digits = text.substr(0, text.find('e'));
        digits.erase(std::remove_if(digits.begin(), digits.end(), [](char ch) { return ch < '0' || ch > '9'; }),
                     digits.end());
        digits.erase(0, digits.find_first_not_of('0'));
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.size() > 1) {
            char fewer[64];
            std::snprintf(fewer, sizeof fewer, "%.*e", int(digits.size()) - 2, v);
            ASSERT_NE(std::strtod(fewer, nullptr), v) << text << " has a spare digit: " << fewer;
        }
    }
}

} // namespace
} // namespace quenlix
