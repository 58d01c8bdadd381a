// build_nlist: placeholder until this stage lands.
#include "energy/energy.h"
#include "run/run_state.h"

namespace quenlix {

void build_nlist(RunState&, int) {}

} // namespace quenlix
