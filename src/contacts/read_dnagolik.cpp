// read_dnagolik: placeholder until this stage lands.
#include "contacts/contacts.h"
#include "run/run_state.h"

namespace quenlix {

void read_dnagolik(RunState&, int, const std::vector<double>&, const std::vector<double>&, const std::vector<double>&) {}

int contact_kind(const RunState&, int, double, int, int, int, int, int, int, double, double) { return 0; }

} // namespace quenlix
