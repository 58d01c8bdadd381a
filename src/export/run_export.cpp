// run_export: the quenlix-export command. It builds the same duplexes as
// quenlix, with the library's own stages, and writes them in standard formats.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "builder/sequence_file.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/process.h"
#include "export/export.h"
#include "pipeline/companion.h"
#include "pipeline/pipeline.h"

namespace quenlix {

namespace {

const char usage_text[] =
    "Usage: quenlix-export [options] SEQFILE\n"
    "\n"
    "Builds the coarse-grain and the all-atom DNA duplex of the sequence in SEQFILE,\n"
    "exactly as quenlix does, and writes them in formats that structure readers and\n"
    "MD engines take as they stand:\n"
    "\n"
    "  BASE.std.pdb          coarse-grain model: chains A and B, elements, CONECT\n"
    "  BASE.std.psf          coarse-grain topology, CHARMM PSF, segments DNA1, DNA2\n"
    "  BASE.std.crd          coarse-grain coordinates, CHARMM CRD\n"
    "  BASE.cif              coarse-grain model, mmCIF, bonds as _struct_conn\n"
    "  BASE.allatom.std.pdb  all-atom model: chains A and B, residues DA DC DG DT,\n"
    "                        5' and 3' hydroxyl termini\n"
    "  BASE.allatom.cif      all-atom model, mmCIF\n"
    "\n"
    "BASE is SEQFILE as typed. Both models share one frame: the helix axis is the\n"
    "z axis, chain A runs 5' to 3' towards +z. A model too large for the columns\n"
    "of a PDB file (99 999 atoms, 9 999 residues, coordinates up to 9999.999) is\n"
    "written to its mmCIF file only.\n"
    "\n"
    "SEQFILE may be a FASTA file: header ('>') and comment (';') lines are skipped.\n"
    "A file of several records needs --record.\n"
    "\n"
    "Options:\n"
    "  -o, --output BASE  name the output files BASE.std.pdb and so on\n"
    "  -r, --record NAME  read the FASTA record whose header starts with >NAME\n"
    "  -h, --help         print this help and exit\n"
    "  -V, --version      print the version and exit\n"
    "\n"
    "Exit status: 0 when every file is written; 1 if the sequence file cannot be\n"
    "used (unreadable, no bases, several records without --record, no such\n"
    "record); 2 for a bad command line; 3 if an output file cannot be written,\n"
    "an older PDB file cannot be removed or the listing cannot be written on\n"
    "standard output; 11 if memory runs out; 20 for a sequence of one base pair.\n";

struct ExportOptions {
    std::string seqfile;
    std::string base;   // output base name
    std::string record; // FASTA record to read; empty: the file's only one
};

struct ExportCommand {
    CommandAction action = CommandAction::run;
    ExportOptions options;
    std::string error; // for usage_error: what is wrong, the argument named
};

ExportCommand usage_error(std::string message)
{
    ExportCommand c;
    c.action = CommandAction::usage_error;
    c.error = std::move(message);
    return c;
}

// An option that takes a value, as "-o VALUE", "--output VALUE" or
// "--output=VALUE"; false if `arg` is not that option.
bool value_option(int argc, char** argv, int& i, const char* short_name, const char* long_name,
                  std::string& value, std::string& error)
{
    const char* arg = argv[i];
    const std::size_t long_length = std::strlen(long_name);
    if (std::strcmp(arg, short_name) == 0 || std::strcmp(arg, long_name) == 0) {
        if (i + 1 >= argc) {
            error = std::string("option needs a value: '") + arg + "'";
            return true;
        }
        value = argv[++i];
        return true;
    }
    if (std::strncmp(arg, long_name, long_length) == 0 && arg[long_length] == '=') {
        value = arg + long_length + 1;
        return true;
    }
    return false;
}

ExportCommand parse_options(int argc, char** argv)
{
    ExportCommand command;
    ExportOptions& options = command.options;
    bool have_base = false;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        std::string error;
        if (!options_done && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
            command.action = CommandAction::help;
            return command;
        }
        if (!options_done && (std::strcmp(arg, "-V") == 0 || std::strcmp(arg, "--version") == 0)) {
            command.action = CommandAction::version;
            return command;
        }
        if (!options_done && std::strcmp(arg, "--") == 0) {
            options_done = true;
        } else if (!options_done && value_option(argc, argv, i, "-o", "--output", options.base, error)) {
            if (!error.empty())
                return usage_error(error);
            if (options.base.empty())
                return usage_error("empty output name ''");
            have_base = true;
        } else if (!options_done && value_option(argc, argv, i, "-r", "--record", options.record, error)) {
            if (!error.empty())
                return usage_error(error);
            if (options.record.empty())
                return usage_error("empty record name ''");
        } else if (!options_done && arg[0] == '-' && arg[1] != '\0') {
            return usage_error(std::string("unknown option '") + arg + "'");
        } else if (options.seqfile.empty()) {
            if (arg[0] == '\0')
                return usage_error("empty sequence file name ''");
            options.seqfile = arg;
        } else {
            return usage_error(std::string("more than one sequence file: '") + arg + "'");
        }
    }
    if (options.seqfile.empty())
        return usage_error("no sequence file given");
    if (!have_base)
        options.base = options.seqfile;
    return command;
}

// Prints what went into one file.
bool report(bool written, const std::string& path, const char* what)
{
    if (written)
        std::printf("%s: %s\n", path.c_str(), what);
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
bool leave_out_pdb(const std::string& path, const std::string& cif)
{
    bool removed = true;
    if (is_file_or_link(path) && ::unlink(path.c_str()) != 0) {
        std::fprintf(stderr, "quenlix-export: cannot remove the older %s: %s\n", path.c_str(), std::strerror(errno));
        removed = false;
    }
    std::printf("%s: not written, the model does not fit the PDB format; see %s\n", path.c_str(), cif.c_str());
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
bool write_model_files(const ExportModel& model, const std::string& stem, const char* what)
{
    bool written = true;
    const std::string pdb = stem + ".std.pdb";
    const std::string cif = stem + ".cif";
    if (fits_pdb(model))
        written &= report(write_file(pdb, [&] { return write_std_pdb(model, pdb); }), pdb, what);
    else
        written &= leave_out_pdb(pdb, cif);
    written &= report(write_file(cif, [&] { return write_mmcif(model, cif); }), cif, what);
    return written;
}

// Builds the duplex of the options' sequence file and writes every file;
// the status of the export, or a stage's failure thrown.
int export_files(const ExportOptions& options)
{
    // The file is opened once, by the reader, so that a named pipe gives
    // what its writer sends.
    BuiltModel built = build_structure_of(read_sequence_record(options.seqfile, options.record, "quenlix-export"));

    // Both models, and the coarse-grain sites for the PSF and CRD, in the export frame.
    move_to_export_frame(built);
    const std::string frame = export_frame_text();
    bool all_written = true;
    char what[160];

    ExportModel cg = coarse_grain_model(built);
    cg.frame = frame;
    std::snprintf(what, sizeof what, "%zu sites, %d residues, chains A and B, %zu bonds", cg.atom.size(),
                  2 * built.nbp, cg.bond.size());
    all_written &= write_model_files(cg, options.base, what);

    std::snprintf(what, sizeof what, "%d sites, %d bonds, %d angles, %d dihedrals, segments DNA1 and DNA2%s",
                  built.nsite, built.topo_nbond, built.topo_nbend, built.topo_ntors,
                  psf_needs_extended(built) ? ", extended layout" : "");
    std::string path = options.base + ".std.psf";
    all_written &= report(write_file(path, [&] { return write_std_psf(built, path); }), path, what);
    std::snprintf(what, sizeof what, "%d sites%s", built.nsite, crd_needs_extended(built) ? ", extended layout" : "");
    path = options.base + ".std.crd";
    all_written &= report(write_file(path, [&] { return write_std_crd(built, path, frame); }), path, what);

    ExportModel aa = allatom_model(built);
    aa.frame = frame;
    std::snprintf(what, sizeof what, "%zu atoms, %d residues, chains A and B", aa.atom.size(), 2 * built.nbp);
    all_written &= write_model_files(aa, options.base + ".allatom", what);

    return all_written ? exit_ok : exit_write_failed;
}

} // namespace

int run_export(int argc, char** argv, const char* version)
{
    return run_tool(stderr, "export", [&] {
        const ExportCommand command = parse_options(argc, argv);
        if (command.action != CommandAction::run)
            return answer_command("quenlix-export", command.action, command.error, usage_text, version);
        const int status = export_files(command.options);
        // The listing is part of the result: lost, it makes the run a failure.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return cannot_write("quenlix-export", "the listing on standard output");
        return status;
    });
}

} // namespace quenlix
