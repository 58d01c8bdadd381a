// Run states for the native-contact tests: a box of sites given by hand, and
// the box of a built duplex with its topology, both ready for setup_golik or
// read_dnagolik without a parameter file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "contacts/contacts.h"
#include "forcefield/forcefield.h"
#include "fixtures/duplex_fixture.h"
#include "pipeline/run_state.h"

namespace quenlix::test {

struct HandSite {
    double x = 0, y = 0, z = 0; // Å
    int type = 1;
    int imol = 0;
};

// One box of the given sites (built sites and box positions alike), with the
// site types 1 to 6 declared, the empty hash table and pair table, and the
// model's contact cut-off. Bond and bend lists are added by the caller.
inline RunState hand_box(const std::vector<HandSite>& sites, int model_version, int nbp = 0)
{
    RunState run;
    run.settings.model_version = model_version;
    run.built.nbp = nbp;
    const int n = int(sites.size());
    run.built.nsite = n;
    empty_box(run, n, 2 * nbp);
    run.built.site.assign(std::size_t(n), BuiltSite{});
    for (int s = 0; s < n; ++s) {
        const HandSite& h = sites[std::size_t(s)];
        Atom& a = run.sys.atom[std::size_t(s)];
        a.x = h.x;
        a.y = h.y;
        a.z = h.z;
        a.type = h.type;
        a.imol = h.imol;
        BuiltSite& b = run.built.site[std::size_t(s)];
        b.x = h.x;
        b.y = h.y;
        b.z = h.z;
        b.type = h.type;
    }
    setlj(run.sys.table);
    for (int t = 1; t <= 6; ++t) {
        AtomType type;
        type.type = t;
        run.params.atom_type.push_back(type);
    }
    run.params.ntypes = 6;
    return run;
}

// The native-contact set-up of the box, as the run sequence calls it.
inline void set_up_contacts(RunState& run, const Capacities& capacities = fixed_capacities)
{
    setup_golik(run.built, run.settings.model_version, run.params, run.sys, run.contacts, capacities);
}

inline void add_bond(RunState& run, int i, int j, double r0)
{
    run.sys.bond.push_back(Bond{i, j, r0, 0});
    run.sys.nbond = int(run.sys.bond.size());
}

inline void add_bend(RunState& run, int i, int j, int k)
{
    run.sys.bend.push_back(Bend{i, j, k, 0, 0});
    run.sys.nbend = int(run.sys.bend.size());
}

// The built duplex of `sequence` as the system set-up lays it out: sites of
// the first strand in molecule 0, the rest in molecule 1, positions rounded,
// and the bond, bend and torsion lists of the topology.
inline RunState duplex_box(const std::string& sequence, int model_version)
{
    const BuiltModel b = duplex_model(sequence);

    std::vector<HandSite> sites;
    for (int s = 0; s < b.nsite; ++s) {
        const BuiltSite& from = b.site[std::size_t(s)];
        sites.push_back(HandSite{round_coordinate(from.x), round_coordinate(from.y), round_coordinate(from.z),
                                 from.type, s < b.nsite_strand ? 0 : 1});
    }
    RunState box = hand_box(sites, model_version, b.nbp);
    box.built = b;
    SystemState& sys = box.sys;
    for (int n = 0; n < b.topo_nbond; ++n)
        add_bond(box, b.topo_bond[std::size_t(n)][0], b.topo_bond[std::size_t(n)][1], 0);
    for (int n = 0; n < b.topo_nbend; ++n) {
        const auto& e = b.topo_bend[std::size_t(n)];
        add_bend(box, e[0], e[1], e[2]);
    }
    for (int n = 0; n < b.topo_ntors; ++n) {
        const auto& e = b.topo_tors[std::size_t(n)];
        Torsion t;
        t.i = e[0];
        t.j = e[1];
        t.k = e[2];
        t.l = e[3];
        sys.tors.push_back(t);
    }
    sys.ntors = b.topo_ntors;
    return box;
}

} // namespace quenlix::test
