// energy_accounting: placeholder until this stage lands.
#include "energy/energy.h"
#include "run/run_state.h"

namespace quenlix {

void reset_energy(RunState&) {}

void compute_energy(RunState&, int) {}

void sum_energy(RunState&, int) {}

} // namespace quenlix
