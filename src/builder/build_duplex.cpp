// build_duplex: placeholder until this stage lands.
#include "builder/builder.h"
#include "run/run_state.h"

namespace quenlix {

void build_duplex(RunState&) {}

void center_duplex(RunState&) {}

} // namespace quenlix
