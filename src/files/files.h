// Writers of the four structure files of the built model. Each writes the
// file at `path`, reports its own failures on standard error and returns
// whether the file was written; the run goes on either way.
#pragma once

#include <string>

#include "builder/builder.h"

namespace quenlix {

bool write_crd(const BuiltModel& model, const std::string& path);
bool write_psf(const BuiltModel& model, const std::string& path);
bool write_pdb(const BuiltModel& model, const std::string& path);
bool write_allatom_pdb(const BuiltModel& model, const std::string& path);

} // namespace quenlix
