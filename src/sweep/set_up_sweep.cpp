// set_up_sweep: everything of a quenlix run that does not depend on the
// temperature or the salt, done once for the whole sweep.
#include "run/run.h"
#include "run/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

void set_up_sweep(RunState& run, const SweepOptions& options, const SweepRow& first)
{
    RunSettings& s = run.settings;
    s.filename = options.seqfile;
    s.model_version = options.model_version;
    s.temperature = first.temperature;
    s.salt_molar = first.salt_molar;
    s.parfile = "coarse_grain.param";
    set_solution_constants(run);

    if (options.write_structures)
        build_and_write(run);
    else
        build_structure(run);
    set_up_and_evaluate_energy(run);
}

} // namespace quenlix
