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
// The two parts of write_structure_files, one after the other: the three
// files of the sites (.crd, .psf, .pdb), which read the model's sites and
// bonded lists, and the all-atom file, which reads only its sequence.
bool write_site_files(const BuiltModel& model, const std::string& base, int threads);
bool write_allatom_file(const BuiltModel& model, const std::string& base, int threads);

// False only when writing the structure files of `base` certainly leaves
// the file `path` as it is: a regular file, none of the four files nor any
// other name of one, nor a name of the entries they are renamed to or of
// their temporary files. A file that cannot be examined may be touched.
bool structure_files_may_touch(const std::string& base, const std::string& path);

} // namespace quenlix
