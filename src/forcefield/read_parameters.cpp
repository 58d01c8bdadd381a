// read_parameters: placeholder until this stage lands.
#include "forcefield/forcefield.h"
#include "run/run_state.h"

namespace quenlix {

void read_parameters(RunState&) {}

} // namespace quenlix
