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

namespace {

int set_up_threads(const RunSettings& settings) { return settings.threads > 0 ? settings.threads : thread_count(); }

} // namespace

BuiltModel build_structure(const std::string& filename)
{
    check_sequence_file(filename);
    BuiltModel built = build_duplex(read_sequence(filename), load_site_geometry(), thread_count());
    build_topology(built);
    return built;
}

BuiltModel build_structure_of(Sequence sequence)
{
    BuiltModel built = build_duplex(std::move(sequence), load_site_geometry(), thread_count());
    build_topology(built);
    return built;
}

void build_structure(RunState& run) { run.built = build_structure(run.settings.filename); }

bool build_and_write(RunState& run)
{
    build_structure(run);
    return write_structure_files(run.built, run.settings.filename, thread_count());
}

void set_up_system(RunState& run)
{
    RunSettings& settings = run.settings;
    settings.rcut = 50.0;
    settings.rlist = 52.0;
    reset_energy(run.energy);
    run.params = read_parameters(settings.parfile);
    // A driver that keeps no structure lets the built model go as the system
    // takes it (the torsions' records wait for their phases).
    const int threads = set_up_threads(settings);
    if (settings.keep_structure)
        setup_system(run.built, run.params, settings.rcut, run.sys, threads);
    else
        setup_system_taking(run.built, run.params, settings.rcut, run.sys, threads);
    setlj(run.sys.table);
}

void set_up_native_contacts(RunState& run)
{
    const RunSettings& settings = run.settings;
    const int threads = set_up_threads(settings);
    if (settings.keep_structure) {
        const NativePositions r = native_positions(run.built, run.built.nsite, run.sys.box.nsite);
        setup_golik(r, run.built.nbp, run.built.nsite, settings.solution.model_version, run.params, run.sys,
                    run.contacts, settings.capacities, threads, settings.contact_lookups);
        return;
    }
    // The built sites are gone: the box holds them as the native positions.
    // The torsions' records are made once the contacts are found, from the
    // model's torsion list, which then goes too. The contact table, in pair
    // order, is for the native passes alone, which merge with it: it is not
    // filed in the hash table.
    const NativePositions r = native_positions_of_box(site_list(run.sys));
    setup_golik(r, run.built.nbp, run.built.nsite, settings.solution.model_version, run.params, run.sys,
                run.contacts, settings.capacities, threads, false);
    assign_torsions(run.built, run.params, run.sys);
    release_topology(run.built);
    set_torsion_phases(r, {run.sys.tors.data(), torsion_list(run.sys).size()}, threads);
}

void set_up_contacts(RunState& run)
{
    set_up_system(run);
    set_up_native_contacts(run);
}

void set_up_energy(RunState& run)
{
    set_up_contacts(run);
    const RunSettings& settings = run.settings;
    build_nlist(site_list(run.sys), run.contacts, run.sys.table, settings.rlist, run.sys.nlist, settings.capacities);
}

// At the native positions the neighbour list's check and every non-bonded
// term come from the native passes, without the list; a contact table of
// another shape takes the list.
void evaluate_set_up_energy(RunState& run)
{
    const RunSettings& settings = run.settings;
    const SystemState& sys = run.sys;
    const double epsilon = run.contacts.golik.epsilon;
    const NativeNonbondedInputs in{.sites = site_list(sys),
                                   .pott = sys.pott,
                                   .residue = sys.residue,
                                   .mol = sys.mol,
                                   .contacts = run.contacts,
                                   .ljset = sys.ljset,
                                   .rc2 = sys.box.rc2,
                                   .rlist = settings.rlist,
                                   .epsilon = epsilon,
                                   .solution = settings.solution,
                                   .capacities = settings.capacities,
                                   .threads = set_up_threads(settings),
                                   .list_solution_pairs = settings.list_solution_pairs};
    if (native_pass_applies(in)) {
        // The bonded terms read only the box's lists and positions: they are
        // summed beside the non-bonded ones.
        auto bonded = [&sys, epsilon, &settings, &energy = run.energy] {
            compute_bonded_energy(sys, epsilon, settings.solution.model_version, energy);
        };
        NativeNonbonded nb;
        if (in.threads > 1) {
            BackgroundTask bonded_terms(bonded);
            nb = nonbonded_native(in);
            bonded_terms.join();
        } else {
            nb = nonbonded_native(in);
            bonded();
        }
        set_nonbonded_part(run.energy, nb.sums);
        run.solution_pairs = std::move(nb.pairs);
    } else {
        build_nlist(site_list(run.sys), run.contacts, run.sys.table, settings.rlist, run.sys.nlist,
                    settings.capacities);
        compute_energy(sys, epsilon, settings.solution, run.energy);
        if (settings.list_solution_pairs)
            run.solution_pairs = solution_pairs(nonbonded_inputs(sys, epsilon, settings.solution));
    }
    sum_energy(run.energy);
}

void set_up_and_evaluate_energy(RunState& run)
{
    set_up_contacts(run);
    evaluate_set_up_energy(run);

    run.params.nbfix_prop.clear();
    run.params.nbfix_prop.shrink_to_fit();
}

} // namespace quenlix
