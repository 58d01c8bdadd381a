// parse_command_line: placeholder until this stage lands.
#include "run/run.h"
#include "run/run_state.h"

namespace quenlix {

void parse_command_line(RunState&, int, char**) {}

void set_solution_constants(RunState&) {}

} // namespace quenlix
