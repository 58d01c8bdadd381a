// sweep_conditions: the grid of temperatures and salts with the solution
// constants of each, and the refusals quenlix makes of a condition.
#include <cmath>
#include <string>
#include <vector>

#include "run/run.h"
#include "run/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

// "would be 12.5 Å" or, for a NaN, "would not be a number".
std::string would_be(double v, const char* unit)
{
    if (std::isnan(v))
        return "would not be a number";
    std::string s = "would be ";
    append_shortest(s, v);
    return s + unit;
}

} // namespace

std::vector<SweepRow> sweep_conditions(const SweepOptions& options)
{
    std::vector<SweepRow> rows;
    rows.reserve(options.temperatures.size() * options.salts_mM.size());
    RunState scratch;
    RunSettings& s = scratch.settings;
    s.model_version = options.model_version;
    for (double t : options.temperatures) {
        for (double n : options.salts_mM) {
            s.temperature = t;
            s.salt_molar = n * 0.001; // mmol/L to mol/L, as the command line of quenlix converts it
            set_solution_constants(scratch);
            SweepRow row;
            row.temperature = t;
            row.salt_mM = n;
            row.salt_molar = s.salt_molar;
            row.kT = s.kT;
            row.dielectric = s.dielectric;
            row.debye_length = s.debye_length;
            rows.push_back(row);
        }
    }
    return rows;
}

void apply_condition(RunSettings& settings, const SweepRow& row)
{
    settings.temperature = row.temperature;
    settings.salt_molar = row.salt_molar;
    settings.kT = row.kT;
    settings.dielectric = row.dielectric;
    settings.debye_length = row.debye_length;
}

// The test quenlix makes of its own command line; it refuses such a
// solution with its usage text.
std::string condition_problem(const SweepRow& row)
{
    RunSettings s;
    apply_condition(s, row);
    switch (solution_fault(s)) {
    case SolutionFault::none:
        break;
    case SolutionFault::temperature:
        return "the temperature must be finite and above 0 K";
    case SolutionFault::salt:
        return "the salt concentration must be finite";
    case SolutionFault::dielectric:
        return "the dielectric constant " + would_be(row.dielectric, "") + "; it must be finite and positive";
    case SolutionFault::debye_length:
        return "the Debye length " + would_be(row.debye_length, " Å") + "; it must be finite and positive";
    }
    return "";
}

} // namespace quenlix
