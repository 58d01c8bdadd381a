// setlj: placeholder until this stage lands.
#include "forcefield/forcefield.h"
#include "run/run_state.h"

namespace quenlix {

void setlj(RunState&) {}

int hash_bucket(int, int) { return 0; }

bool hash_insert(std::vector<HashBucket>&, int, int, int) { return true; }

int hash_lookup(const std::vector<HashBucket>&, int, int) { return -1; }

} // namespace quenlix
