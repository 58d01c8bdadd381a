// write_psf: placeholder until this stage lands.
#include "files/files.h"
#include "run/run_state.h"

namespace quenlix {

void write_psf(const RunState&) {}

} // namespace quenlix
