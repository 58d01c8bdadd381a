// Writers of the four structure files of the built model. Each writes the
// file at `path`, reports its own failures on standard error and returns; the
// run goes on.
#pragma once

#include <string>

#include "builder/builder.h"

namespace quenlix {

void write_crd(const BuiltModel& model, const std::string& path);
void write_psf(const BuiltModel& model, const std::string& path);
void write_pdb(const BuiltModel& model, const std::string& path);
void write_allatom_pdb(const BuiltModel& model, const std::string& path);

} // namespace quenlix
