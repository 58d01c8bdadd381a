// sweep_conditions: the grid of temperatures and salts with the solution
// constants of each.
#include <string>
#include <vector>

#include "energy/solution.h"
#include "sweep/sweep.h"

namespace quenlix {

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

} // namespace quenlix
