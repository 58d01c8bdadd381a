// parse_value_list: "0,50,100" and "280:360:10" (and mixtures of the two).
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "sweep/sweep.h"

namespace quenlix {

namespace {

// Reads a comma-separated list into numbers, appending them in the order written and keeping
// duplicates. parse_value_list cuts the text at the commas and sends an item with a colon to
// expand_range and any other to read_number, which also reads the three parts of a range. The
// first failure ends the parse with a message in error, and values may then already hold earlier
// items, so a caller should use them only on success.
std::string trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The whole of `text` as one number; a leading plus sign is allowed. "inf"
// and "nan" read as such: they are refused later, as conditions.
bool read_number(const std::string& text, double& value, std::string& error)
{
    std::string t = trimmed(text);
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars takes no plus sign, so one is skipped here. It stays when a minus follows, or +-5
    // would be read as -5.
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-')
        ++first;
    std::from_chars_result r = std::from_chars(first, last, value);
    // Text left over is tested before the range, so 1e999x is reported as no number and 1e999 as
    // out of range.
    if (t.empty() || r.ptr != last || r.ec == std::errc::invalid_argument) {
        error = "'" + t + "' is not a number";
        return false;
    }
    if (r.ec == std::errc::result_out_of_range) {
        error = "'" + t + "' is out of range";
        return false;
    }
    return true;
}

// start, start + step, start + 2 step, ... up to stop. Each value is formed
// as start + i * step, so no error accumulates; a last value within a
// billionth of a step of stop is taken as stop itself (0:0.3:0.1 ends at 0.3).
bool expand_range(const std::string& item, std::vector<double>& values, std::string& error)
{
    // The caller passes only items that hold a colon, so c1 is a real position.
    std::size_t c1 = item.find(':');
    std::size_t c2 = item.find(':', c1 + 1);
    if (c2 == std::string::npos || item.find(':', c2 + 1) != std::string::npos) {
        error = "range '" + trimmed(item) + "' is not start:stop:step";
        return false;
    }
    double start = 0, stop = 0, step = 0;
    if (!read_number(item.substr(0, c1), start, error) || !read_number(item.substr(c1 + 1, c2 - c1 - 1), stop, error) ||
        !read_number(item.substr(c2 + 1), step, error))
        return false;
    if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(step)) {
        error = "range '" + trimmed(item) + "' has a bound or step that is not finite";
        return false;
    }
    if (step == 0) {
        error = "range '" + trimmed(item) + "' has a step of zero";
        return false;
    }
    if ((stop - start) / step < 0) {
        error = "range '" + trimmed(item) + "' steps away from its stop";
        return false;
    }
    const double tolerance = 1e-9;
    // In 0:0.3:0.1 the quotient can fall just below 3, and the tolerance keeps floor from losing
    // the last step. 0:10:4 gives 2.5, hence 2 steps and the values 0, 4 and 8.
    double steps = std::floor((stop - start) / step + tolerance);
    // Must precede the conversion to an integer, since the quotient can be huge or infinite. The
    // values number one more than the steps, so strictly less lets a range reach the maximum
    // exactly.
    if (!(steps < double(max_sweep_conditions))) {
        error = "range '" + trimmed(item) + "' has too many values";
        return false;
    }
    const std::size_t n = std::size_t(steps);
    for (std::size_t i = 0; i <= n; ++i) {
        double v = start + double(i) * step;
        if (i == n && std::fabs(v - stop) <= tolerance * std::fabs(step))
            v = stop;
        values.push_back(v);
    }
    return true;
}

} // namespace

bool parse_value_list(const std::string& text, std::vector<double>& values, std::string& error)
{
    std::size_t begin = 0;
    while (true) {
        std::size_t comma = text.find(',', begin);
        std::string item = text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        // A trailing comma leaves begin at the end of the text, where substr gives an empty item,
        // so 0,50, is refused.
        if (trimmed(item).empty()) {
            error = text.empty() ? "empty list" : "empty item in list '" + text + "'";
            return false;
        }
        if (item.find(':') != std::string::npos) {
            if (!expand_range(item, values, error))
                return false;
        } else {
            double v = 0;
            if (!read_number(item, v, error))
                return false;
            values.push_back(v);
        }
        // Checked after each item, so many ranges that are acceptable singly cannot pile up before
        // the list is refused.
        if (values.size() > max_sweep_conditions) {
            error = "list '" + text + "' has too many values";
            return false;
        }
        if (comma == std::string::npos)
            return true;
        begin = comma + 1;
    }
}

} // namespace quenlix
