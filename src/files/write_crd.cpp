// write_crd: placeholder until this stage lands.
#include "files/files.h"
#include "run/run_state.h"

namespace quenlix {

void write_crd(const RunState&) {}

} // namespace quenlix
