// load_site_geometry: placeholder until this stage lands.
#include "builder/builder.h"
#include "run/run_state.h"

namespace quenlix {

void load_site_geometry(RunState&) {}

} // namespace quenlix
