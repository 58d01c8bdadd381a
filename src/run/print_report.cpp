// print_report: placeholder until this stage lands.
#include "run/run.h"
#include "run/run_state.h"

namespace quenlix {

void print_report(const RunState&) {}

} // namespace quenlix
