// write_export_files: the six files of the export of one built duplex, each
// named on the listing as it is written.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/exit_status.h"
#include "core/fail.h"
#include "export/export.h"

namespace quenlix {

namespace {

// Names on the listing what went into one file.
bool report(std::FILE* listing, bool written, const std::string& path, const char* what)
{
    if (written)
        std::fprintf(listing, "%s: %s\n", path.c_str(), what);
    return written;
}

// Whether `path` names a regular file or a symbolic link (which is removed,
// not followed); false for a missing name. A directory, pipe or device under
// the name is none of the tool's files and is never removed.
bool is_file_or_link(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

// A PDB file of an earlier, smaller model under the same name would be taken
// for this one: it goes, and the note names the file that holds the model.
// False if it is still there.
bool leave_out_pdb(std::FILE* listing, const std::string& path, const std::string& cif)
{
    bool removed = true;
    if (is_file_or_link(path) && ::unlink(path.c_str()) != 0) {
        std::fprintf(stderr, "quenlix-export: cannot remove the older %s: %s\n", path.c_str(), std::strerror(errno));
        removed = false;
    }
    std::fprintf(listing, "%s: not written, the model does not fit the PDB format; see %s\n", path.c_str(),
                 cif.c_str());
    return removed;
}

// One file written by `write`. Memory that runs out part-way ends the export,
// naming the file; the text file gives up the cut file, which never takes
// the name.
template <class Write>
bool write_file(const std::string& path, Write&& write)
{
    try {
        return write();
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", path.c_str());
    }
}

// A model's PDB file, where the model fits the format, and its mmCIF file,
// named `stem` + ".std.pdb" and `stem` + ".cif". False if either was not written.
bool write_model_files(std::FILE* listing, const ExportModel& model, const std::string& stem, const char* what)
{
    bool written = true;
    const std::string pdb = stem + ".std.pdb";
    const std::string cif = stem + ".cif";
    if (fits_pdb(model))
        written &= report(listing, write_file(pdb, [&] { return write_std_pdb(model, pdb); }), pdb, what);
    else
        written &= leave_out_pdb(listing, pdb, cif);
    written &= report(listing, write_file(cif, [&] { return write_mmcif(model, cif); }), cif, what);
    return written;
}

} // namespace

bool write_export_files(BuiltModel built, const std::string& base, std::FILE* listing)
{
    // Both models, and the coarse-grain sites for the PSF and CRD, in the export frame.
    move_to_export_frame(built);
    const std::string frame = export_frame_text();
    bool all_written = true;
    char what[160];

    ExportModel cg = coarse_grain_model(built);
    cg.frame = frame;
    std::snprintf(what, sizeof what, "%zu sites, %d residues, chains A and B, %zu bonds", cg.atom.size(), 2 * built.nbp,
                  cg.bond.size());
    all_written &= write_model_files(listing, cg, base, what);

    std::snprintf(what, sizeof what, "%d sites, %d bonds, %d angles, %d dihedrals, segments DNA1 and DNA2%s",
                  built.nsite, built.topo_nbond, built.topo_nbend, built.topo_ntors,
                  psf_needs_extended(built) ? ", extended layout" : "");
    std::string path = base + ".std.psf";
    all_written &= report(listing, write_file(path, [&] { return write_std_psf(built, path); }), path, what);
    std::snprintf(what, sizeof what, "%d sites%s", built.nsite, crd_needs_extended(built) ? ", extended layout" : "");
    path = base + ".std.crd";
    all_written &= report(listing, write_file(path, [&] { return write_std_crd(built, path, frame); }), path, what);

    ExportModel aa = allatom_model(built);
    aa.frame = frame;
    std::snprintf(what, sizeof what, "%zu atoms, %d residues, chains A and B", aa.atom.size(), 2 * built.nbp);
    all_written &= write_model_files(listing, aa, base + ".allatom", what);
    return all_written;
}

} // namespace quenlix
