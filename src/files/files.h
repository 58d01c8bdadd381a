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

// The four files, base + ".crd", ".psf", ".pdb" and ".allatom.pdb", in that
// order, each written whatever became of the others; false if any was not.
// With `threads` above 1 (and a model large enough to gain by it) their text
// is formatted in pieces by that many threads while one thread opens, writes
// and closes the files in order: the files, the messages and their order
// are those of the four writers called one after the other.
bool write_structure_files(const BuiltModel& model, const std::string& base, int threads);

} // namespace quenlix
