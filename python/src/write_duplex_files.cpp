// write_duplex_files: the files of the module's duplex, written by the
// tools' own writers: quenlix's structure files, quenlix-export's and
// quenlix-lammps's.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "core/fail.h"
#include "duplex_model.h"
#include "files/number_format.h"
#include "export/export.h"
#include "files/files.h"
#include "lammps/lammps.h"

namespace quenlix {

namespace {

// The files that were not written, after those that were: a failure with
// `status` naming them (each writer has said why on standard error).
void fail_unwritten(const std::vector<std::string>& unwritten, int status)
{
    if (unwritten.empty())
        return;
    std::string names;
    for (const std::string& path : unwritten)
        names += (names.empty() ? "" : ", ") + path;
    fail(status, "%s: could not write %s\n", module_tool, names.c_str());
}

struct MemoryListing {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = nullptr;
    MemoryListing() : file(::open_memstream(&text, &size)) {}
    MemoryListing(const MemoryListing&) = delete;
    MemoryListing& operator=(const MemoryListing&) = delete;
    ~MemoryListing()
    {
        if (file != nullptr)
            std::fclose(file);
        std::free(text);
    }
    // The listing's lines; the stream is closed.
    std::string close()
    {
        if (file != nullptr)
            std::fclose(file);
        file = nullptr;
        return text != nullptr ? std::string(text, size) : std::string();
    }
};

} // namespace

std::vector<std::string> write_structure(const DuplexModel& duplex, const std::string& base)
{
    const BuiltModel& built = duplex.run.built;
    bool (*const writers[4])(const BuiltModel&, const std::string&) = {write_crd, write_psf, write_pdb,
                                                                       write_allatom_pdb};
    const char* const extensions[4] = {".crd", ".psf", ".pdb", ".allatom.pdb"};
    std::vector<std::string> written, unwritten;
    for (int k = 0; k < 4; ++k) {
        const std::string path = base + extensions[k];
        (writers[k](built, path) ? written : unwritten).push_back(path);
    }
    fail_unwritten(unwritten, exit_structure_file);
    return written;
}

std::vector<std::string> write_export(const DuplexModel& duplex, const std::string& base)
{
    MemoryListing listing;
    if (listing.file == nullptr)
        fail(exit_no_memory, "ERROR: cannot allocate memory for the listing of the export\n");
    const bool all = write_export_files(duplex.run.built, base, listing.file);
    // Each line of the listing is "PATH: what it holds", or "PATH: not
    // written, ..." for a PDB file the model does not fit.
    const std::string text = listing.close();
    const char* const extensions[6] = {".std.pdb", ".cif", ".std.psf", ".std.crd", ".allatom.std.pdb", ".allatom.cif"};
    std::vector<std::string> written, unwritten;
    for (const char* extension : extensions) {
        const std::string path = base + extension;
        const std::string line = "\n" + path + ": ";
        const std::size_t at = ("\n" + text).find(line);
        if (at == std::string::npos)
            unwritten.push_back(path);
        else if (text.compare(at + line.size() - 1, 12, "not written,") != 0)
            written.push_back(path);
    }
    if (!all && unwritten.empty())
        fail(exit_write_failed, "%s: could not remove an older PDB file of %s\n", module_tool, base.c_str());
    fail_unwritten(unwritten, exit_write_failed);
    return written;
}

std::vector<std::string> write_lammps(const DuplexModel& duplex, const std::string& base, double temperature,
                                      double salt_mM, bool site_types, const char* version)
{
    const RunState& run = duplex.run;
    const SweepRow condition = duplex_conditions(duplex, {temperature}, {salt_mM}).front();
    LammpsModel model =
        map_to_lammps(run.params, run.sys, run.contacts, run.settings.model_version, condition.solution);
    // The base pairs of the thermo lines' order parameters, as quenlix-lammps gives them.
    const OrderReference& order = duplex.order;
    for (std::size_t k = 0; k < order.base_first.size(); ++k)
        model.base_pair.push_back({order.base_first[k], order.base_partner[k], order.built_distance[k]});
    // One line for the head of each file: control characters of the file
    // name shown as '?'.
    std::string of = duplex.label.empty() ? std::string("a sequence given as text") : duplex.label;
    for (char& c : of)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    model.title = "coarse-grain DNA duplex of " + of + ", " + std::to_string(run.built.nbp) + " bp, model " +
                  std::to_string(run.settings.model_version) + ", " + shortest(temperature) + " K, " +
                  shortest(salt_mM) + " mM Na+ (quenlix Python module " + version + ")";
    if (site_types)
        use_site_types(model);
    std::string error;
    if (!write_lammps_files(model, base, error))
        fail(exit_write_failed, "%s: cannot write %s\n", module_tool, error.c_str());
    std::vector<std::string> written;
    for (const std::string& extension : lammps_file_extensions(model))
        written.push_back(base + extension);
    return written;
}

} // namespace quenlix
