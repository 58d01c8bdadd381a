// evaluate_sweep: the energy of the set-up duplex under every condition.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include "energy/energy.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

void show(std::size_t done, std::size_t total)
{
    std::fprintf(stderr, "\rquenlix-sweep: condition %zu of %zu", done, total);
    std::fflush(stderr);
}

} // namespace

void evaluate_sweep(RunState& run, std::vector<SweepRow>& rows, bool show_progress)
{
    // The full evaluation of the set-up supplies every term that the
    // solution does not change.
    const BoxEnergy& full = run.energy;
    const NonbondedSums fixed = nonbonded_part(full);
    // Only the pairs that carry a solution-dependent term are visited per condition.
    const SolutionPairs pairs =
        solution_pairs(nonbonded_inputs(run.sys, run.contacts.golik.epsilon, run.settings.solution));

    const std::size_t total = rows.size();
    std::size_t shown_percent = 101;
    for (std::size_t i = 0; i < total; ++i) {
        SweepRow& row = rows[i];
        if (show_progress && i * 100 / total != shown_percent) {
            shown_percent = i * 100 / total;
            show(i + 1, total);
        }
        BoxEnergy e = full;
        set_nonbonded_part(e, nonbonded_solution_terms(pairs, row.solution, fixed));
        e.e_total = total_energy(e);
        row.energy = e;
    }
    if (show_progress) {
        show(total, total);
        std::fputc('\n', stderr);
    }
}

} // namespace quenlix
