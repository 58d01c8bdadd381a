// build_topology: placeholder until this stage lands.
#include "builder/builder.h"
#include "run/run_state.h"

namespace quenlix {

void build_topology(RunState&) {}

} // namespace quenlix
