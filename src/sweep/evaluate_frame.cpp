// evaluate_frame: the energy of the set-up duplex at the sites of one frame,
// under every condition of the sweep.
#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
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
    const double eps = native.contacts.golik.epsilon;
    // The non-bonded sums gather their pairs by site trees of the frame's
    // positions, as a neighbour list of the frame would list them, tagged
    // from the contact table; a table of another shape takes the list.
    // Under further conditions only the two terms built on the solution are
    // evaluated again, over the pairs that carry them.
    const NativeNonbondedInputs tree_in{.sites = sites,
                                        .pott = sys.pott,
                                        .residue = sys.residue,
                                        .mol = sys.mol,
                                        .contacts = native.contacts,
                                        .ljset = sys.ljset,
                                        .rc2 = sys.box.rc2,
                                        .rlist = native.rlist,
                                        .epsilon = eps,
                                        .solution = conditions.front().solution,
                                        .capacities = native.capacities,
                                        .threads = 1,
                                        .list_solution_pairs = conditions.size() > 1};
    NonbondedSums full;
    SolutionPairs pairs;
    if (native.by_trees) {
        NativeNonbonded nb = nonbonded_native(tree_in);
        full = nb.sums;
        pairs = std::move(nb.pairs);
    } else {
        build_nlist(sites, native.contacts, sys.table, native.rlist, work.nlist, native.capacities,
                    native.in_pair_order);
        const NonbondedInputs list_in{.sites = sites,
                                      .pott = sys.pott,
                                      .residue = sys.residue,
                                      .mol = sys.mol,
                                      .nlist = work.nlist,
                                      .ljset = sys.ljset,
                                      .rc2 = sys.box.rc2,
                                      .epsilon = eps,
                                      .solution = tree_in.solution};
        full = nonbonded_energy(list_in);
        if (conditions.size() > 1)
            pairs = solution_pairs(list_in);
    }

    const int model = conditions.front().solution.model_version;
    BoxEnergy bonded;
    bonded.e_bond = bond_energy(bond_list(sys), sites, eps);
    bonded.e_bend = bend_energy(bend_list(sys), sites, eps, model);
    bonded.e_torsion = torsion_energy(torsion_list(sys), sites, eps, model);

    rows.reserve(conditions.size());
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        SweepRow row = conditions[c];
        row.frame = frame.number;
        row.energy = bonded;
        set_nonbonded_part(row.energy, c == 0 ? full : nonbonded_solution_terms(pairs, row.solution, full));
        row.energy.e_total = total_energy(row.energy);
        rows.push_back(row);
    }
}

} // namespace quenlix
