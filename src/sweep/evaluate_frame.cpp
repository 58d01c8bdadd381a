// evaluate_frame: the energy of the set-up duplex at the sites of one frame,
// under every condition of the sweep.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "energy/energy.h"
#include "frames/frames.h"
#include "sweep/sweep.h"

namespace quenlix {

void evaluate_frame(const NativeState& native, const Frame& frame, const std::vector<SweepRow>& conditions,
                    FrameWork& work, std::vector<SweepRow>& rows)
{
    rows.clear();
    if (conditions.empty())
        return;
    const SystemState& sys = native.sys;
    const std::span<const Atom> model_sites = site_list(sys);
    // Only the positions differ from one frame to the next.
    if (work.sites.size() != model_sites.size())
        work.sites.assign(model_sites.begin(), model_sites.end());
    const std::size_t nsite = std::min(work.sites.size(), frame.site.size());
    for (std::size_t s = 0; s < nsite; ++s) {
        work.sites[s].x = frame.site[s].x;
        work.sites[s].y = frame.site[s].y;
        work.sites[s].z = frame.site[s].z;
    }
    const std::span<const Atom> sites = work.sites;
    // The non-bonded sums gather their pairs as a neighbour list of the
    // frame's positions would list them, tagged from the contact table.
    // Under further conditions only the two terms built on the solution are
    // evaluated again, over the pairs that carry them.
    const NonbondedSystem in = nonbonded_system(sys, native.contacts, sites, native.shape, native.model_version,
                                                conditions.front().solution, native.capacities);
    const NonbondedResult full =
        evaluate_nonbonded(in, NonbondedNeeds{.solution_pairs = conditions.size() > 1, .threads = 1}, work.nlist);

    BoxEnergy bonded;
    compute_bonded_energy(sys, sites, in.epsilon, native.model_version, bonded);

    OrderParameters order;
    if (!native.order.mass.empty() && native.order.mass.size() == frame.site.size())
        order = order_parameters(native.order, frame.site, frame.periodic, native.pair_factor);

    rows.reserve(conditions.size());
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        SweepRow row = conditions[c];
        row.frame = frame.number;
        row.energy = bonded;
        row.order = order;
        row.energy.nonbonded = c == 0 ? full.sums : nonbonded_solution_terms(full.pairs, row.solution, full.sums);
        row.energy.e_total = total_energy(row.energy);
        rows.push_back(row);
    }
}

} // namespace quenlix
