// Fuzz target: the command line, one argument per line of the input, and the
// solution constants derived from it, checked against the C conversions.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "run/run.h"
#include "pipeline/run_state.h"

using namespace quenlix;

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where strtod and the reader may part ways by design: hexadecimal numbers,
// infinities and NaNs, which are no decimal numbers.
bool decimal_only(const char* text)
{
    while (is_space(*text))
        ++text;
    if (*text == '+' || *text == '-')
        ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return false;
    return !(*text == 'i' || *text == 'I' || *text == 'n' || *text == 'N');
}

enum class Conversion { none, done, out_of_range };

// The C conversion of a number at the start of `text`. Out of range, C gives
// a clamped or underflowed value where the reader may refuse: no verdict then.
Conversion c_double(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    if (end == text)
        return Conversion::none;
    return errno == 0 ? Conversion::done : Conversion::out_of_range;
}

Conversion c_long(const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    if (end == text)
        return Conversion::none;
    return errno == 0 ? Conversion::done : Conversion::out_of_range;
}

bool finite_positive(double v) { return std::isfinite(v) && v > 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Arguments are the lines of the input; a NUL ends an argument early, as
    // it would in a real argument vector.
    std::vector<std::string> words{"quenlix"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    words.push_back(word);
    if (words.size() > 16)
        return 0;
    std::vector<std::string> args;
    std::vector<char*> argv;
    args.reserve(words.size());
    for (const std::string& w : words)
        args.push_back(w.c_str()); // cut at the first NUL
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = int(args.size());

    RunState run;
    bool accepted = true;
    try {
        parse_command_line(run, argc, argv.data());
    } catch (const Failure& e) {
        if (e.status != exit_usage)
            fuzz::finding("a command line was refused with a status other than 1");
        accepted = false;
    }

    const RunSettings& settings = run.settings;
    const Solution& s = settings.solution;
    if (accepted) {
        if (argc != 5)
            fuzz::finding("a command line without exactly four arguments was accepted");
        if (settings.model_version != 2007 && settings.model_version != 2009)
            fuzz::finding("a model other than 2007 or 2009 was accepted");
        if (!finite_positive(s.temperature) || !std::isfinite(s.salt_molar))
            fuzz::finding("a temperature or salt without a physical value was accepted");
        if (!finite_positive(s.kT) || !finite_positive(s.dielectric) || !finite_positive(s.debye_length))
            fuzz::finding("the solution constants are not finite and positive");
        if (settings.filename != args[1] || settings.parfile != "coarse_grain.param")
            fuzz::finding("the file names are not the argument and the fixed parameter file");
    }
    if (argc != 5 || !decimal_only(args[2].c_str()) || !decimal_only(args[3].c_str()))
        return 0;

    // What the C conversions make of the same words.
    double t = 0, n = 0;
    long y = 0;
    const Conversion ct = c_double(args[2].c_str(), t);
    const Conversion cn = c_double(args[3].c_str(), n);
    const Conversion cy = c_long(args[4].c_str(), y);
    if (ct == Conversion::out_of_range || cn == Conversion::out_of_range || cy == Conversion::out_of_range)
        return 0;
    bool expected = ct == Conversion::done && finite_positive(t) && cn == Conversion::done && std::isfinite(n) &&
                    cy == Conversion::done && (y == 2007 || y == 2009);
    if (expected && accepted && (s.temperature != t || s.salt_molar != n * 0.001 || settings.model_version != y))
        fuzz::finding("the arguments were read to other values than the C conversions give");
    if (expected) {
        // The constants decide the rest: finite and positive, or refused.
        const Solution check = solution_of(t, n * 0.001, int(y));
        expected = finite_positive(check.dielectric) && finite_positive(check.debye_length);
    }
    if (accepted != expected)
        fuzz::finding(accepted ? "a command line the C conversions refuse was accepted"
                               : "a command line the C conversions accept was refused");
    return 0;
}
