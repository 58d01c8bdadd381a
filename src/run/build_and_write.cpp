// build_and_write: placeholder until this stage lands.
#include "run/run.h"
#include "run/run_state.h"

namespace quenlix {

void build_and_write(RunState&) {}

} // namespace quenlix
