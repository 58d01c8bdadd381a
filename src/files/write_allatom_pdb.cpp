// write_allatom_pdb: placeholder until this stage lands.
#include "files/files.h"
#include "run/run_state.h"

namespace quenlix {

void write_allatom_pdb(const RunState&) {}

} // namespace quenlix
