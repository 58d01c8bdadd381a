// read_sequence: placeholder until this stage lands.
#include "builder/builder.h"
#include "run/run_state.h"

namespace quenlix {

void read_sequence(RunState&, const std::string&) {}

} // namespace quenlix
