// Writers of the four structure files. Each reports its own failures on
// standard error and returns; the run goes on.
#pragma once

#include <string>

namespace quenlix {

struct RunState;

void write_crd(const RunState& run);
void write_psf(const RunState& run);
void write_pdb(const RunState& run);
void write_allatom_pdb(const RunState& run);

} // namespace quenlix
