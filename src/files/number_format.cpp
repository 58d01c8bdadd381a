// Number formatting with the text of C printf: the library's conversions and
// the string appenders.
#include <cstdio>
#include "files/number_format.h"

#include <charconv>

namespace quenlix {

namespace d = number_format_detail;

// std::to_chars with a precision is exact, as printf is, and rounds half-way
// cases to even as printf does.
char* number_format_detail::library_fixed(char* p, double value, int width, int precision)
{
    char text[number_room];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    // On a failed conversion the length becomes 0, so no character of the unfilled buffer is read
    // as a number.
    const std::size_t length = r.ec == std::errc() ? std::size_t(r.ptr - text) : 0;
    return write_right(p, text, length, width);
}

char* write_fixed_zero_padded(char* p, double value, int width, int precision)
{
    char text[number_room];
    const std::size_t length = std::size_t(write_fixed(text, value, 0, precision) - text);
    // Infinities and NaNs are padded without zeros, as printf does. The length test also keeps the
    // unsigned subtraction for the zeros from wrapping round.
    if (!std::isfinite(value) || length >= d::field_width(width))
        return write_right(p, text, length, width);
    // The sign is read from the text, not from the value, so negative zero keeps its minus in
    // front of the zeros.
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    p = write_chars(p, text, sign);
    const std::size_t zeros = d::field_width(width) - length;
    std::memset(p, '0', zeros);
    return write_chars(p + zeros, text + sign, length - sign);
}

// Scientific notation with at least three exponent digits: 1.5 with precision 3 comes from the
// library as "1.500e+00" and leaves as "1.500e+000".
char* write_exponent3(char* p, double value, int width, int precision)
{
    char text[number_room];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision);
    const std::size_t length = r.ec == std::errc() ? std::size_t(r.ptr - text) : 0;
    // The library writes at least two exponent digits; infinities and NaNs have none.
    const char* e = static_cast<const char*>(std::memchr(text, 'e', length));
    // A failed conversion ends here too: its length is 0, so the search finds no 'e'.
    if (e == nullptr)
        return write_right(p, text, length, width);
    const std::size_t head = std::size_t(e - text) + 2; // mantissa, 'e' and the exponent's sign
    const std::size_t exponent_digits = length - head;
    const std::size_t zeros = exponent_digits < 3 ? 3 - exponent_digits : 0;
    const std::size_t field = d::field_width(width);
    // The added zeros count towards the width: "1.500e+00" in 12 columns gets two blanks, not
    // three.
    if (length + zeros < field) {
        std::memset(p, ' ', field - length - zeros);
        p += field - length - zeros;
    }
    p = write_chars(p, text, head);
    std::memset(p, '0', zeros);
    return write_chars(p + zeros, text + head, exponent_digits);
}

namespace {

// Formats with `write` into a local line, then appends the text
// right-justified in `width`.
template <typename Write>
void append_justified(std::string& out, int width, Write write)
{
    char text[number_room + 16];
    // The callbacks format with width 0, so the padding goes straight into the string and a wide
    // field cannot overrun the local buffer.
    const std::size_t length = std::size_t(write(text) - text);
    if (length < d::field_width(width))
        out.append(d::field_width(width) - length, ' ');
    out.append(text, length);
}

} // namespace

// Text longer than the field is appended whole, never cut, which moves the later columns of a
// record. Width 0 therefore gives the bare number, whose length callers can measure.
void append_fixed(std::string& out, double value, int width, int precision)
{
    append_justified(out, width, [&](char* p) { return write_fixed(p, value, 0, precision); });
}

void append_exponent3(std::string& out, double value, int width, int precision)
{
    append_justified(out, width, [&](char* p) { return write_exponent3(p, value, 0, precision); });
}

void append_int(std::string& out, long long value, int width)
{
    append_justified(out, width, [&](char* p) { return write_int(p, value, 0); });
}

void append_int_left(std::string& out, long long value, int width)
{
    char text[32];
    // The longest value, "-9223372036854775808", takes 20 characters, so the buffer holds any long
    // long.
    const std::size_t length = std::size_t(write_int(text, value, 0) - text);
    out.append(text, length);
    if (length < d::field_width(width))
        out.append(d::field_width(width) - length, ' ');
}

void append_right(std::string& out, const char* text, int width)
{
    const std::size_t length = std::strlen(text);
    if (length < d::field_width(width))
        out.append(d::field_width(width) - length, ' ');
    out.append(text, length);
}

void append_left(std::string& out, const char* text, int width)
{
    const std::size_t length = std::strlen(text);
    out.append(text, length);
    if (length < d::field_width(width))
        out.append(d::field_width(width) - length, ' ');
}

// Without a precision, std::to_chars gives the fewest digits that read back as the same double:
// 0.1 stays "0.1".
void append_shortest(std::string& out, double value)
{
    char text[32]; // the longest such form, "-2.2250738585072014e-308", has 24
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

std::string shortest(double value)
{
    std::string s;
    append_shortest(s, value);
    return s;
}

std::string printf_g(double value)
{
    char text[64];
    // %g keeps six significant digits, so 0.1234567 becomes "0.123457" and reading it back may
    // give another double. Unlike std::to_chars, snprintf takes its decimal point from the C
    // locale in force.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace quenlix
