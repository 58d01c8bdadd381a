// bond_energy: placeholder until this stage lands.
#include "energy/energy.h"
#include "run/run_state.h"

namespace quenlix {

double bond_energy(const RunState&, int) { return 0; }

} // namespace quenlix
