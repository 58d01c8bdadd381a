// The run sequence: the build of the duplex, its structure files, and the
// set-up and evaluation of its energy.
#include <string>
#include <utility>

#include "builder/builder.h"
#include "core/threads.h"
#include "files/files.h"
#include "contacts/contacts.h"
#include "energy/energy.h"
#include "forcefield/forcefield.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"

namespace quenlix {

BuiltModel build_structure(const std::string& filename)
{
    check_sequence_file(filename);
    BuiltModel built = build_duplex(read_sequence(filename), load_site_geometry());
    build_topology(built);
    return built;
}

BuiltModel build_structure_of(Sequence sequence)
{
    BuiltModel built = build_duplex(std::move(sequence), load_site_geometry());
    build_topology(built);
    return built;
}

void build_structure(RunState& run) { run.built = build_structure(run.settings.filename); }

bool build_and_write(RunState& run)
{
    build_structure(run);
    return write_structure_files(run.built, run.settings.filename, thread_count());
}

void set_up_energy(RunState& run)
{
    RunSettings& settings = run.settings;
    settings.rcut = 50.0;
    settings.rlist = 52.0;
    reset_energy(run.energy);
    run.params = read_parameters(settings.parfile);
    setup_system(run.built, run.params, settings.rcut, run.sys);
    // The system holds its own bonds, bends and torsions from here on.
    if (!settings.keep_structure)
        release_topology(run.built);
    setlj(run.sys.table);
    // The native positions are taken first: the built sites are not read again.
    const NativePositions r = native_positions(run.built, run.built.nsite, run.sys.box.nsite);
    if (!settings.keep_structure)
        release_sites(run.built);
    setup_golik(r, run.built.nbp, run.built.nsite, settings.solution.model_version, run.params, run.sys,
                run.contacts, settings.capacities, thread_count());
    build_nlist(site_list(run.sys), run.contacts, run.sys.table, settings.rlist, run.sys.nlist, settings.capacities);
}

void set_up_and_evaluate_energy(RunState& run)
{
    set_up_energy(run);
    compute_energy(run.sys, run.contacts.golik.epsilon, run.settings.solution, run.energy);
    sum_energy(run.energy);

    run.params.nbfix_prop.clear();
    run.params.nbfix_prop.shrink_to_fit();
}

} // namespace quenlix
