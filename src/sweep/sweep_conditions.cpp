// sweep_conditions: the grid of temperatures and salts with the solution
// constants of each, and the refusals quenlix makes of a condition.
#include <cmath>
#include <string>
#include <vector>

#include "energy/solution.h"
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
    for (double t : options.temperatures) {
        for (double n : options.salts_mM) {
            SweepRow row;
            row.salt_mM = n;
            // mmol/L to mol/L, as the command line of quenlix converts it
            row.solution = solution_of(t, n * 0.001, options.model_version);
            rows.push_back(row);
        }
    }
    return rows;
}

// The test quenlix makes of its own command line; it refuses such a
// solution with its usage text.
std::string condition_problem(const SweepRow& row)
{
    const Solution& s = row.solution;
    switch (solution_fault(s)) {
    case SolutionFault::none:
        break;
    case SolutionFault::temperature:
        return "the temperature must be finite and above 0 K";
    case SolutionFault::salt:
        return "the salt concentration must be finite";
    case SolutionFault::dielectric:
        return "the dielectric constant " + would_be(s.dielectric, "") + "; it must be finite and positive";
    case SolutionFault::debye_length:
        return "the Debye length " + would_be(s.debye_length, " Å") + "; it must be finite and positive";
    }
    return "";
}

} // namespace quenlix
