// setup_golik: placeholder until this stage lands.
#include "contacts/contacts.h"
#include "run/run_state.h"

namespace quenlix {

void setup_golik(RunState&) {}

void set_native_geometry(RunState&, int) {}

} // namespace quenlix
