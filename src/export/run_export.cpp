// run_export: the quenlix-export command. It builds the same duplexes as
// quenlix, with the library's own stages, and writes them in standard formats.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "builder/sequence_file.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/process.h"
#include "export/export.h"
#include "pipeline/companion.h"
#include "pipeline/pipeline.h"

namespace quenlix {

namespace {

// Turns a command line into one export run. The arguments are first reduced to a single
// ExportCommand, and only when its action is `run` is the sequence read, the duplex built and the
// files written; help, version and usage errors go to answer_command instead. Parsing ends before
// the sequence file is opened, so a bad command line leaves the disk untouched. Nothing is kept
// between calls: options, error text and action all travel in the returned command.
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

// After a successful parse `seqfile` and `base` are both non-empty.
struct ExportOptions {
    std::string seqfile;
    std::string base;   // output base name
    std::string record; // FASTA record to read; empty: the file's only one
};

// The action starts as `run`, so a parse that reaches its end has nothing to set. The options
// count only for that action: help and version return part-way, with whatever was gathered so far.
struct ExportCommand {
    CommandAction action = CommandAction::run;
    ExportOptions options;
    std::string error; // for usage_error: what is wrong, the argument named
};

// Starts from a fresh command, so options read before the mistake are dropped.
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
        // True with `error` set means the option was recognised but is incomplete. The caller must
        // test `error` before using `value`; false here would have it reported as an unknown
        // option.
        if (i + 1 >= argc) {
            error = std::string("option needs a value: '") + arg + "'";
            return true;
        }
        // `i` is the caller's loop index, so advancing it keeps the value from being parsed as an
        // argument of its own. The value is taken whatever it looks like: "-o -h" names the output
        // "-h".
        value = argv[++i];
        return true;
    }
    // For "--output=run1" the length is 8, arg[8] is '=' and the value starts at index 9. The
    // prefix is compared first, so arg[8] is at worst the terminator. "--output=" yields an empty
    // value, which the caller rejects.
    if (std::strncmp(arg, long_name, long_length) == 0 && arg[long_length] == '=') {
        value = arg + long_length + 1;
        return true;
    }
    return false;
}

// Arguments are taken left to right and the first decisive one ends the parse: "--help" hides
// mistakes after it, but not those before it. A repeated -o or -r keeps its last value.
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
            // From here on each argument is a file name, even one that starts with a dash.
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
            // A lone "-" has no second character, so it passes this test and is taken as the
            // sequence file name.
            return usage_error(std::string("unknown option '") + arg + "'");
        } else if (options.seqfile.empty()) {
            // An empty `seqfile` marks that none was given yet, so an empty name must not be
            // stored: a second file would then be accepted unnoticed.
            if (arg[0] == '\0')
                return usage_error("empty sequence file name ''");
            options.seqfile = arg;
        } else {
            return usage_error(std::string("more than one sequence file: '") + arg + "'");
        }
    }
    if (options.seqfile.empty())
        return usage_error("no sequence file given");
    // Settled after the loop because -o may follow the file name. The extension stays: "dna.txt"
    // gives "dna.txt.std.pdb".
    if (!have_base)
        options.base = options.seqfile;
    return command;
}

} // namespace

int run_export(int argc, char** argv, const char* version)
{
    return run_tool(stderr, "export", [&] {
        const ExportCommand command = parse_options(argc, argv);
        if (command.action != CommandAction::run)
            return answer_command("quenlix-export", command.action, command.error, usage_text, version);
        // The file is opened once, by the reader, so that a named pipe gives
        // what its writer sends.
        const ExportOptions& o = command.options;
        BuiltModel built = build_structure_of(read_sequence_record(o.seqfile, o.record, "quenlix-export"));
        // `built` is given up here and must not be used afterwards.
        const int status = write_export_files(std::move(built), o.base, stdout) ? exit_ok : exit_write_failed;
        // The listing is part of the result: lost, it makes the run a failure.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return cannot_write("quenlix-export", "the listing on standard output");
        // Reached only with the listing intact; a lost listing replaces even a failed write's
        // status.
        return status;
    });
}

} // namespace quenlix
