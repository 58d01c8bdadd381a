// set_up_sweep: everything of a quenlix run that does not depend on the
// temperature or the salt, done once for the whole sweep.
#include <string>
#include <vector>

#include "builder/sequence_file.h"
#include "core/threads.h"
#include "files/files.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

SweepSetUp set_up_sweep(RunState& run, const SweepOptions& options, const SweepRow& first)
{
    const bool frames = !options.coordinates.empty();
    // Without frames the conditions are evaluated from the pairs of the
    // solution terms, listed by the set-up, and no list looks the contact
    // table up; the built model is not needed after the set-up, which lets
    // it go as it takes it (the structure files are written before).
    const SetUpNeeds needs{.keep_structure = frames, .list_solution_pairs = !frames, .contact_lookups = frames};

    // The sweep reads FASTA records as the companions do; the built duplex
    // and its files are then quenlix's. A bad coordinates file is found only
    // as it is read, after the set-up; the structure files wait for it, so
    // that such a sweep writes nothing.
    run.built = build_structure_of(read_sequence_record(options.seqfile, options.record, "quenlix-sweep"));
    SweepSetUp result;
    // Made before the set-up, which may let the built sites go.
    const OrderReference order = order_reference(run.built);
    if (options.write_structures && !frames)
        result.structures_written = write_structure_files(run.built, options.seqfile, thread_count());
    // A --param file is the user's own; without one, the working directory's
    // or the installed one.
    run.settings = RunSettings{.filename = options.seqfile,
                               .parfile = companion_parameter_file("quenlix-sweep", options.param),
                               .model_version = options.model_version,
                               .solution = first.solution,
                               .capacities = unlimited_capacities};
    set_up_and_evaluate_energy(run, needs);
    // The positions the energy is evaluated at (the built ones to 0.001 Å),
    // so that a frame of them gives the same values.
    std::vector<Vec3> positions;
    positions.reserve(site_list(run.sys).size());
    for (const Atom& a : site_list(run.sys))
        positions.push_back({a.x, a.y, a.z});
    result.built_order = order_parameters(order, positions, PeriodicBox{}, options.pair_factor);
    return result;
}

} // namespace quenlix
