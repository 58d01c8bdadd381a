// parse_command_line: the four arguments, and the dielectric constant and Debye
// length of the solution they describe.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/exit_status.h"
#include "core/fail.h"
#include "energy/solution.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "run/run.h"

namespace quenlix {

namespace {

[[noreturn]] void usage(const char* program)
{
    fail(exit_usage,
         "\nUsage:\n"
         "  %s filename t n y\n"
         "\n"
         "filename = Name of file containing a single DNA sequence\n"
         "t        = Temperature in K\n"
         "n        = Salt (Na+) concentration in mM\n"
         "y        = the model version, either 2007 or 2009\n",
         program);
}

// Leading white space and a plus sign are passed over, as the C conversions do.
const char* number_start(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    if (text[0] == '+' && text[1] != '-')
        ++text;
    return text;
}

// A decimal number at the start of `text`; whatever follows it is ignored
// ("300K" reads 300). False when nothing converts or the value overflows. A
// number too small for a double reads as the C conversion gives it, zero or
// subnormal ("1e-400" reads 0).
bool read_double(const char* text, double& value)
{
    const char* first = number_start(text);
    std::from_chars_result r = std::from_chars(first, first + std::strlen(first), value);
    if (r.ptr == first)
        return false;
    if (r.ec == std::errc::result_out_of_range) {
        value = std::strtod(first, nullptr);
        return std::isfinite(value);
    }
    return r.ec == std::errc();
}

// A decimal integer at the start of `text` ("2007.9" reads 2007).
bool read_int(const char* text, int& value)
{
    const char* first = number_start(text);
    std::from_chars_result r = std::from_chars(first, first + std::strlen(first), value, 10);
    return r.ec == std::errc() && r.ptr != first;
}

} // namespace

// Besides a missing or unreadable number, a solution that has no physical
// constants is refused with the usage text: a temperature that is not finite
// and positive, a concentration that is not finite, or any value for which
// the dielectric constant or the Debye length would not be finite and
// positive (a negative concentration under model 2009, or one so high that
// the 2009 dielectric polynomial turns negative). Model 2007 takes a negative
// concentration as 1e-7 mol/L.
void parse_command_line(RunState& run, int argc, char** argv)
{
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "quenlix";
    if (argc != 5)
        usage(program);
    double temperature = 0;
    double salt_mM = 0;
    int model_version = 0;
    if (!read_double(argv[2], temperature) || !read_double(argv[3], salt_mM))
        usage(program);
    if (!read_int(argv[4], model_version) || (model_version != 2007 && model_version != 2009))
        usage(program);
    // mmol/L as given, mol/L from here on
    run.settings = RunSettings{.filename = argv[1],
                               .parfile = "coarse_grain.param",
                               .model_version = model_version,
                               .solution = solution_of(temperature, salt_mM * 0.001, model_version),
                               .capacities = fixed_capacities};
    if (solution_fault(run.settings.solution) != SolutionFault::none)
        usage(program);
    // The run goes on as given; the user hears of a value that looks given in another unit.
    warn_about_units("quenlix", temperature, salt_mM);
}

} // namespace quenlix
