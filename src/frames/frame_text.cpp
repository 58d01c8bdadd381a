// Lines, coordinates and messages shared by the format readers.
#include "frames/frame_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "core/exit_status.h"
#include "core/fail.h"

namespace quenlix {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Longest text shown back in a message.
constexpr std::size_t shown_length = 40;

} // namespace

bool is_blank(std::string_view text)
{
    for (char c : text)
        if (!blank(c))
            return false;
    return true;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view next_token(std::string_view text, std::size_t& at)
{
    while (at < text.size() && blank(text[at]))
        ++at;
    const std::size_t begin = at;
    while (at < text.size() && !blank(text[at]))
        ++at;
    return text.substr(begin, at - begin);
}

std::string printable(std::string_view bytes)
{
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            text.push_back('\\');
            text.push_back(char(c));
        } else if (c >= 0x20 && c < 0x7f) {
            text.push_back(char(c));
        } else {
            // Control bytes and bytes of other encodings, as C writes them.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", unsigned(c));
            text.append(escaped);
        }
    }
    return text;
}

std::string shown(std::string_view token)
{
    if (token.empty())
        return "nothing";
    return '"' + printable(token.substr(0, shown_length)) + (token.size() > shown_length ? "...\"" : "\"");
}

double coordinate_of(const FrameReader& reader, long line, std::string_view token, const char* what)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    // from_chars takes a minus sign but not a plus sign.
    const char* first = begin < end && *begin == '+' ? begin + 1 : begin;
    double value = 0;
    const std::from_chars_result r = std::from_chars(first, end, value);
    if (first == end || (first != begin && (*first == '-' || *first == '+')) || r.ptr != end ||
        (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        frame_fault(reader, line, std::string("expected a number for ") + what + ", found " + shown(token));
    // Out of range either way: a number too small for a double reads as the
    // C conversion gives it (0 or a subnormal), one too large is refused.
    if (r.ec == std::errc::result_out_of_range)
        value = std::strtod(std::string(first, end).c_str(), nullptr);
    if (std::isnan(value) || std::isinf(value))
        frame_fault(reader, line,
                    std::string("the ") + what + " coordinate " + shown(token) +
                        (r.ec == std::errc::result_out_of_range ? " is beyond the range of a double" : " is not finite"));
    return value;
}

namespace {

// Length of the number at the start of `text` written with a sign or not,
// digits, the point and exactly `decimals` digits; 0 if it is not so written.
std::size_t fixed_number_length(std::string_view text, int decimals)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digits || i >= text.size() || text[i] != '.')
        return 0;
    ++i;
    for (int d = 0; d < decimals; ++d, ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return 0;
    return i;
}

// Whether the whole token reads as one number; `value` is that number when
// coordinate_of would take it without a word (finite, in range, one sign),
// and `plain` says so, so that such a token is read once.
bool one_number(std::string_view token, double& value, bool& plain)
{
    const char* first = token.data() + (!token.empty() && token[0] == '+' ? 1 : 0);
    const char* end = token.data() + token.size();
    value = 0;
    const std::from_chars_result r = std::from_chars(first, end, value);
    const bool whole = first != end && r.ptr == end;
    plain = whole && r.ec == std::errc() && !(first != token.data() && (*first == '-' || *first == '+')) &&
            std::isfinite(value);
    return whole;
}

} // namespace

Vec3 fixed_coordinates(const FrameReader& reader, long line, std::string_view text, int decimals, std::size_t* after)
{
    static const char* const names[3] = {"x", "y", "z"};
    double value[3] = {0, 0, 0};
    std::size_t at = 0;
    int k = 0;
    while (k < 3) {
        std::string_view token = next_token(text, at);
        if (token.empty())
            frame_fault(reader, line, std::string("expected a number for ") + names[k] + ", found nothing");
        while (!token.empty() && k < 3) {
            std::size_t length = token.size();
            bool plain = false;
            if (!one_number(token, value[k], plain)) {
                const std::size_t fixed = fixed_number_length(token, decimals);
                if (fixed > 0 && fixed < token.size())
                    length = fixed;
            }
            if (!plain || length != token.size())
                value[k] = coordinate_of(reader, line, token.substr(0, length), names[k]);
            token.remove_prefix(length);
            ++k;
        }
        if (!token.empty())
            frame_fault(reader, line, std::string("expected a number for z, found ") + shown(token));
    }
    if (after != nullptr)
        *after = at;
    return {value[0], value[1], value[2]};
}

void frame_fault(const FrameReader& reader, long line, const std::string& what)
{
    fail(exit_bad_coordinates, "%s, frame %d, line %ld: %s\n", reader.path.c_str(), reader.frames_read + 1, line,
         what.c_str());
}

std::string site_count_problem(const FrameReader& reader, std::string_view found)
{
    return "expected " + std::to_string(reader.nsite) + " sites (6N - 2 with N = " + std::to_string(reader.nbp) +
           " base pairs), found " + std::string(found);
}

std::string truncation_problem(const FrameReader& reader, long long found)
{
    return "the file ends inside the frame, after " + std::to_string(found) + " of its " +
           std::to_string(reader.nsite) + " sites";
}

} // namespace quenlix
