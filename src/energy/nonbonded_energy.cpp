// nonbonded_energy: placeholder until this stage lands.
#include "energy/energy.h"
#include "run/run_state.h"

namespace quenlix {

NonbondedSums nonbonded_energy(const RunState&, int) { return {}; }

} // namespace quenlix
