// evaluate_sweep: the energy of the set-up duplex under every condition.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/threads.h"
#include "energy/energy.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

// Pair terms a task of the sweep evaluates at least, so that a task is worth
// handing to a thread, and the fewest a whole sweep needs before it starts
// threads at all.
constexpr std::size_t pairs_per_task = std::size_t(1) << 16;
constexpr std::size_t pairs_for_threads = std::size_t(1) << 20;

void show(std::size_t done, std::size_t total)
{
    std::fprintf(stderr, "\rquenlix-sweep: condition %zu of %zu", done, total);
    std::fflush(stderr);
}

} // namespace

// Each row depends only on its condition, so rows are evaluated side by side
// in blocks; the progress line is kept on the calling thread, row by row in
// order, so that it says what a serial sweep says.
void evaluate_sweep(const BoxEnergy& full, SolutionPairs& pairs, std::vector<SweepRow>& rows, bool show_progress)
{
    // The full evaluation of the set-up supplies every term that the
    // solution does not change; only the pairs that carry a
    // solution-dependent term are visited per condition.
    const NonbondedSums& fixed = full.nonbonded;
    // Every condition takes an exponential per distinct charged pair.
    if (rows.size() > 1)
        index_charged_pairs(pairs);

    const std::size_t total = rows.size();
    const std::size_t per_row = charged_count(pairs) / 8 + pairs.distinct_charged.size() + pairs.solvent.size() + 1;
    // Conditions go four to a pass over the pairs.
    const std::size_t block = (std::max<std::size_t>(4, pairs_per_task / per_row) + 3) / 4 * 4;
    const std::size_t blocks = (total + block - 1) / block;
    const int threads = total * per_row >= pairs_for_threads ? thread_count() : 1;

    std::size_t shown_percent = 101;
    run_in_order<char>(
        blocks, threads, 2 * std::size_t(threads),
        [&](std::size_t b, char&) {
            const std::size_t first = b * block, last = std::min(total, (b + 1) * block);
            std::vector<Solution> conditions;
            for (std::size_t i = first; i < last; ++i)
                conditions.push_back(rows[i].solution);
            std::vector<NonbondedSums> sums(conditions.size());
            nonbonded_solution_terms(pairs, conditions, fixed, sums);
            for (std::size_t i = first; i < last; ++i) {
                BoxEnergy e = full;
                e.nonbonded = sums[i - first];
                e.e_total = total_energy(e);
                rows[i].energy = e;
            }
        },
        [&](std::size_t b, char&) {
            if (!show_progress)
                return;
            for (std::size_t i = b * block; i < std::min(total, (b + 1) * block); ++i)
                if (i * 100 / total != shown_percent) {
                    shown_percent = i * 100 / total;
                    show(i + 1, total);
                }
        });
    if (show_progress) {
        show(total, total);
        std::fputc('\n', stderr);
    }
}

} // namespace quenlix
