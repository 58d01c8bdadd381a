// A run state filled by hand, for the energy tests: a few sites, the
// model's energy unit, an empty pair table and an empty contact table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "contacts/contacts.h"
#include "energy/model_constants.h"
#include "fixtures/duplex_fixture.h"
#include "forcefield/forcefield.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "test_support.h"

namespace quenlix::test {

struct SiteSpec {
    double x = 0, y = 0, z = 0; // Å
    int type = 2;               // site type number
    double charge = 0;          // e
    int imol = 0;               // strand
};

// Model 2007 at 300 K and 100 mM, or model 2009 at the same conditions.
inline RunState make_box(const std::vector<SiteSpec>& sites, int model_version, int strand_length = 10)
{
    RunState run;
    RunSettings& set = run.settings;
    set.model_version = model_version;
    set.solution.temperature = 300;
    set.solution.salt_molar = 0.1;
    set.solution.dielectric = model_version == 2009 ? 75.85486082 : 78.0;
    set.solution.debye_length = model_version == 2009 ? 9.485779892 : 9.618972831;

    SystemState& sys = run.sys;
    const int n = int(sites.size());
    empty_box(run, n, 2 * strand_length);
    sys.nmoltype = 2;
    sys.mol = {MolType{1, n / 2, strand_length}, MolType{1, n - n / 2, strand_length}};
    sys.pott.assign(std::size_t(n) + 100, SiteParams{});
    sys.residue.assign(std::size_t(2 * strand_length) + 100, Residue{});
    for (int s = 0; s < n; ++s) {
        const SiteSpec& p = sites[std::size_t(s)];
        Atom& a = sys.atom[std::size_t(s)];
        a.x = p.x;
        a.y = p.y;
        a.z = p.z;
        a.type = p.type;
        a.charge = p.charge;
        a.imol = p.imol;
        a.resid = p.imol * strand_length; // every site in its strand's first residue
        sys.residue[std::size_t(a.resid)].imol = p.imol;
        sys.pott[std::size_t(s)].charge = p.charge;
    }
    sys.ff.assign(std::size_t(n) + 100, Force{});
    sys.nlist = NeighborList{};
    sys.table.assign(hash_buckets, HashBucket{});
    run.contacts.golik.epsilon = (model_version == 2009 ? 0.184 : 0.26) * 4.184;
    run.energy = BoxEnergy{};
    return run;
}

// Files a native-contact entry for the pair (i, k) as the contact set-up does.
inline void add_contact(RunState& run, int i, int k, int kind, double sigma)
{
    int n = run.contacts.xintN;
    run.contacts.xint.push_back(ContactEntry{i, k, kind, sigma});
    run.contacts.xintN = n + 1;
    hash_insert(run.sys.table, i, k, n);
}

inline double epsilon_of(const RunState& run) { return run.contacts.golik.epsilon; }

// The neighbour list of the box, built as the run sequence builds it.
inline void list_neighbours(RunState& run, const Capacities& capacities = fixed_capacities)
{
    build_nlist(site_list(run.sys), run.contacts, run.sys.table, neighbour_list_radius, run.sys.nlist, capacities);
}

// The non-bonded inputs of the box under the run's solution.
inline NonbondedInputs nonbonded_of(const RunState& run)
{
    return nonbonded_inputs(run.sys, epsilon_of(run), run.settings.model_version, run.settings.solution);
}

// A built duplex of `sequence` taken through the run's stages up to its
// neighbour list, with the shipped parameter file, under quenlix's capacities
// or the companions'; the structure files go to `dir`.
inline RunState built_duplex(const ScratchDir& dir, const std::string& sequence, int model, double temperature = 300,
                             double salt_mM = 100, const Capacities& capacities = fixed_capacities)
{
    RunState run;
    RunSettings& set = run.settings;
    set.capacities = capacities;
    set.filename = dir.file("duplex.seq");
    write_file(set.filename, sequence + "\n");
    set.model_version = model;
    set.solution = solution_of(temperature, salt_mM * 0.001, model);
    set.parfile = source_dir() + "/examples/coarse_grain.param";
    build_and_write(run);
    set_up_energy(run);
    return run;
}

} // namespace quenlix::test
