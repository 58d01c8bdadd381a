// setup_system: placeholder until this stage lands.
#include "forcefield/forcefield.h"
#include "run/run_state.h"

namespace quenlix {

void setup_system(RunState&) {}

void allocate(RunState&) {}

double round_coordinate(double v) { return v; }

} // namespace quenlix
