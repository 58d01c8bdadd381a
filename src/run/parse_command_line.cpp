// parse_command_line: the four arguments, and the dielectric constant and Debye
// length of the solution they describe.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "run/exit_status.h"
#include "run/fail.h"
#include "run/run.h"
#include "run/run_state.h"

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

bool finite_positive(double v) { return std::isfinite(v) && v > 0; }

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
    RunSettings& s = run.settings;
    if (!read_double(argv[2], s.temperature) || !read_double(argv[3], s.salt_molar))
        usage(program);
    if (!read_int(argv[4], s.model_version) || (s.model_version != 2007 && s.model_version != 2009))
        usage(program);
    s.filename = argv[1];

    s.salt_molar = s.salt_molar * 0.001; // mmol/L as given, mol/L from here on
    s.parfile = "coarse_grain.param";
    set_solution_constants(run);
    if (solution_fault(s) != SolutionFault::none)
        usage(program);
}

SolutionFault solution_fault(const RunSettings& s)
{
    if (!finite_positive(s.temperature))
        return SolutionFault::temperature;
    if (!std::isfinite(s.salt_molar))
        return SolutionFault::salt;
    if (!finite_positive(s.dielectric))
        return SolutionFault::dielectric;
    if (!finite_positive(s.debye_length))
        return SolutionFault::debye_length;
    return SolutionFault::none;
}

void set_solution_constants(RunState& run)
{
    RunSettings& s = run.settings;
    const double t = s.temperature;
    const double c = s.salt_molar;
    s.kT = t * 8.31440869379 * 0.001; // gas constant in J/(mol K), to kJ/mol
    if (s.model_version == 2009) {
        s.dielectric = (249.4 - 0.788 * t + 7.2e-4 * (t * t)) *
                       (1 - 0.2551 * c + 0.05151 * (c * c) - 0.006889 * (c * c * c));
        if (c == 0)
            s.debye_length = 78.0;
        else
            s.debye_length = std::sqrt(s.kT * s.dielectric / (c * 2.1027611900373723e31) * 1e30);
    } else {
        s.dielectric = 78.0;
        // Below 1e-7 mol/L (zero and negative included) the salt is taken as 1e-7 mol/L.
        double salt_term = c > 1e-7 ? c * 18618242508.813437 : 1861.8242508813437;
        s.debye_length = std::sqrt(t * 5.742153847849380e-9 / salt_term * 1e17);
    }
}

} // namespace quenlix
