// print_banner: placeholder until this stage lands.
#include "run/run.h"
#include "run/run_state.h"

namespace quenlix {

void print_banner() {}

} // namespace quenlix
