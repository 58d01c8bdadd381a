// set_up_sweep: everything of a quenlix run that does not depend on the
// temperature or the salt, done once for the whole sweep.
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

void set_up_sweep(RunState& run, const SweepOptions& options, const SweepRow& first)
{
    RunSettings& s = run.settings;
    s.filename = options.seqfile;
    s.parfile = "coarse_grain.param";
    s.solution = first.solution;

    if (options.write_structures)
        build_and_write(run);
    else
        build_structure(run);
    set_up_and_evaluate_energy(run);
}

} // namespace quenlix
