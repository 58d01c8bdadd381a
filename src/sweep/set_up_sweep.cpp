// set_up_sweep: everything of a quenlix run that does not depend on the
// temperature or the salt, done once for the whole sweep.
#include <string>

#include "files/files.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

void set_up_sweep(RunState& run, const SweepOptions& options, const SweepRow& first)
{
    RunSettings& s = run.settings;
    s.filename = options.seqfile;
    s.parfile = options.param;
    s.solution = first.solution;
    s.capacities = unlimited_capacities;

    // A bad coordinates file is found only as it is read, after the set-up;
    // the structure files wait for it, so that such a sweep writes nothing.
    if (options.write_structures && options.coordinates.empty())
        build_and_write(run);
    else
        build_structure(run);
    set_up_and_evaluate_energy(run);
}

void write_sweep_structures(const RunState& run)
{
    const std::string& base = run.settings.filename;
    write_crd(run.built, base + ".crd");
    write_psf(run.built, base + ".psf");
    write_pdb(run.built, base + ".pdb");
    write_allatom_pdb(run.built, base + ".allatom.pdb");
}

} // namespace quenlix
