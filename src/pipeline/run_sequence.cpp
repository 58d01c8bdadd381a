// The run sequence: the build of the duplex, its structure files, and the
// set-up and evaluation of its energy.
#include <span>
#include <string>
#include <utility>

#include "builder/builder.h"
#include "core/threads.h"
#include "files/files.h"
#include "contacts/contacts.h"
#include "energy/energy.h"
#include "energy/model_constants.h"
#include "forcefield/forcefield.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

int set_up_threads(const SetUpNeeds& needs) { return needs.threads > 0 ? needs.threads : thread_count(); }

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

void set_up_system(RunState& run, const SetUpNeeds& needs)
{
    const RunSettings& settings = run.settings;
    reset_energy(run.energy);
    run.params = read_parameters(settings.parfile);
    // A driver that keeps no structure lets the built model go as the system
    // takes it (the torsions' records wait for their phases).
    const int threads = set_up_threads(needs);
    if (needs.keep_structure)
        setup_system(run.built, run.params, nonbonded_cutoff, run.sys, threads);
    else
        setup_system_taking(run.built, run.params, nonbonded_cutoff, run.sys, threads);
    setlj(run.sys.table);
}

void set_up_native_contacts(RunState& run, const SetUpNeeds& needs)
{
    const RunSettings& settings = run.settings;
    const int threads = set_up_threads(needs);
    if (needs.keep_structure) {
        const NativePositions r = native_positions(run.built, run.built.nsite, run.sys.box.nsite);
        setup_golik(r, run.built.nbp, run.built.nsite, settings.model_version, run.params, run.sys, run.contacts,
                    settings.capacities, threads, needs.contact_lookups);
        return;
    }
    // The built sites are gone: the box holds them as the native positions.
    // The torsions' records are made once the contacts are found, from the
    // model's torsion list, which then goes too. The contact table, in pair
    // order, is for the native passes alone, which merge with it: it is not
    // filed in the hash table.
    const NativePositions r = native_positions_of_box(site_list(run.sys));
    setup_golik(r, run.built.nbp, run.built.nsite, settings.model_version, run.params, run.sys, run.contacts,
                settings.capacities, threads, false);
    assign_torsions(run.built, run.params, run.sys);
    release_topology(run.built);
    set_torsion_phases(r, {run.sys.tors.data(), torsion_list(run.sys).size()}, threads);
}

void set_up_contacts(RunState& run, const SetUpNeeds& needs)
{
    set_up_system(run, needs);
    set_up_native_contacts(run, needs);
}

void set_up_energy(RunState& run)
{
    set_up_contacts(run);
    build_nlist(site_list(run.sys), run.contacts, run.sys.table, neighbour_list_radius, run.sys.nlist,
                run.settings.capacities);
}

void evaluate_set_up_energy(RunState& run, const SetUpNeeds& needs)
{
    const RunSettings& settings = run.settings;
    const SystemState& sys = run.sys;
    const std::span<const Atom> sites = site_list(sys);
    const NonbondedSystem in =
        nonbonded_system(sys, run.contacts, sites, contact_shape(run.contacts, sys.table, sites.size()),
                         settings.model_version, settings.solution, settings.capacities);
    const NonbondedNeeds wanted{.solution_pairs = needs.list_solution_pairs, .threads = set_up_threads(needs)};
    // The bonded terms read only the box's lists and positions: they are
    // summed beside the non-bonded ones.
    auto bonded = [&sys, sites, epsilon = in.epsilon, model = settings.model_version, &energy = run.energy] {
        compute_bonded_energy(sys, sites, epsilon, model, energy);
    };
    NonbondedResult nb;
    if (wanted.threads > 1) {
        BackgroundTask bonded_terms(bonded);
        nb = evaluate_nonbonded(in, wanted, run.sys.nlist);
        bonded_terms.join();
    } else {
        nb = evaluate_nonbonded(in, wanted, run.sys.nlist);
        bonded();
    }
    run.energy.nonbonded = nb.sums;
    run.solution_pairs = std::move(nb.pairs);
    sum_energy(run.energy);
}

void set_up_and_evaluate_energy(RunState& run, const SetUpNeeds& needs)
{
    set_up_contacts(run, needs);
    evaluate_set_up_energy(run, needs);

    run.params.nbfix_prop.clear();
    run.params.nbfix_prop.shrink_to_fit();
}

} // namespace quenlix
