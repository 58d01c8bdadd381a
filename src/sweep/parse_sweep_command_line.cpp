// parse_sweep_command_line: options, the sequence file and the model version.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace quenlix {

namespace {

// Turns the arguments of quenlix-sweep into a SweepCommand, which holds either options to run with
// or another action and its message for the driver to answer. The table below tells
// read_command_line which options exist, and apply_option stores their values straight into the
// command being built. The operands are read after that, and the checks that involve several
// options come last, when the order of the arguments no longer matters. A new option that changes
// the run needs a row here, a branch in apply_option and an entry in the help text.
const OptionSpec option_specs[] = {
    {"temperature", 't', true}, {"salt", 's', true},  {"format", 'f', true}, {"output", 'o', true},
    {"write-structures", 0, false}, {"record", 'r', true}, {"help", 'h', false}, {"version", 'V', false},
    {"coordinates", 0, true}, {"coordinates-format", 0, true}, {"param", 0, true}, {"strict", 0, false},
    {"pair-factor", 0, true},
};

// Starts from a fresh command, so the options gathered before the error are dropped; the driver
// looks only at the action and the message.
SweepCommand usage_error(std::string message)
{
    SweepCommand c;
    c.action = CommandAction::usage_error;
    c.error = std::move(message);
    return c;
}

// Applies one option with its value; returns "" or what is wrong with the value.
std::string apply_option(SweepOptions& o, const OptionSpec& spec, const std::string& value, bool& format_given)
{
    const std::string name = spec.long_name;
    if (name == "temperature" || name == "salt") {
        // The list is parsed aside and replaces the stored one only once all of it has been read.
        // The given values therefore take the place of the defaults, and of an earlier use of the
        // same option, instead of being added to them.
        std::vector<double> values;
        std::string error;
        if (!parse_value_list(value, values, error))
            return "--" + name + ": " + error;
        (name == "temperature" ? o.temperatures : o.salts_mM) = values;
    } else if (name == "format") {
        if (value == "csv")
            o.format = SweepFormat::csv;
        else if (value == "json")
            o.format = SweepFormat::json;
        else
            return "--format: '" + value + "' is neither csv nor json";
    } else if (name == "output" || name == "coordinates" || name == "param") {
        // An empty name has to be refused here because the driver reads an empty output as
        // standard output and empty coordinates as a sweep without frames; --output= would
        // otherwise pass unnoticed.
        if (value.empty())
            return "--" + name + ": empty file name";
        (name == "output" ? o.output : name == "coordinates" ? o.coordinates : o.param) = value;
    } else if (name == "coordinates-format") {
        if (!frame_format_from_name(value, o.coordinates_format))
            return "--coordinates-format: '" + value + "' is not one of auto, crd, pdb, cif, lammps-dump";
        // Kept apart from the format itself: an explicit auto is a legal value, so the stored
        // format cannot tell whether the option was given.
        format_given = true;
    } else if (name == "record") {
        if (value.empty())
            return "--record: empty record name";
        o.record = value;
    } else if (name == "pair-factor") {
        char* end = nullptr;
        // strtod stops at the first character it cannot use, so 1.2x leaves end at the x and is
        // refused. An empty value leaves end on the terminator and needs its own test. An overflow
        // such as 1e999 comes back infinite and fails isfinite, as do inf and nan.
        const double f = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(f) || f <= 0)
            return "--pair-factor: '" + value + "' is not a number above 0";
        o.pair_factor = f;
    } else if (name == "write-structures") {
        o.write_structures = true;
    } else if (name == "strict") {
        o.strict = true;
    }
    // A name without a branch, such as help, ends here too, so an option added to the table alone
    // gives no error and changes nothing.
    return "";
}

} // namespace

// The options as read_command_line reads them; a repeated option takes its
// last value.
SweepCommand parse_sweep_command_line(int argc, char** argv)
{
    SweepCommand command;
    // A reference into the command that is returned, so what the callback below stores needs no
    // copying at the end.
    SweepOptions& o = command.options;
    bool format_given = false; // --coordinates-format, which needs --coordinates
    const CommandLine line = read_command_line(
        argc, argv, option_specs, false,
        [&](const OptionSpec& spec, const std::string& value, const std::string&) {
            return apply_option(o, spec, value, format_given);
        });
    // Returns before the operands are looked at, so a request for help does not also need a
    // sequence file and a model.
    if (line.action != CommandAction::run) {
        command.action = line.action;
        command.error = line.error;
        return command;
    }
    if (std::string error = read_seqfile_and_model(line.operands, o.seqfile, o.model_version); !error.empty())
        return usage_error(error);
    // Tested only now because --coordinates may follow the options that depend on it.
    if (format_given && o.coordinates.empty())
        return usage_error("--coordinates-format without --coordinates");
    if (o.strict && o.coordinates.empty())
        return usage_error("--strict without --coordinates");
    // parse_value_list bounds each list by itself, but the rows are their product: 280:360:10 with
    // 0,50,100 gives 9 * 3 = 27 conditions. Exactly the maximum is still accepted. Frames do not
    // count towards it, although each one repeats all the conditions.
    if (o.temperatures.size() * o.salts_mM.size() > max_sweep_conditions)
        return usage_error("more than " + std::to_string(max_sweep_conditions) + " conditions");
    return command;
}

// Defaults, formats and exit statuses are plain prose here, tied to nothing in the code, so a
// change to any of them has to be repeated by hand.
std::string sweep_help_text()
{
    return "Usage: quenlix-sweep [OPTION]... SEQFILE MODEL\n"
           "Build the coarse-grain duplex of SEQFILE once and print its energy terms\n"
           "(kJ/mol) under model MODEL (2007 or 2009) for every pair of a list of\n"
           "temperatures and a list of salt concentrations, one row per pair.\n"
           "With --coordinates, the energy is that of every frame of FILE instead\n"
           "of the built duplex: one row per frame and pair, the frame first.\n"
           "\n"
           "Unlike quenlix, the sweep has no fixed capacities: model 2009 at any\n"
           "length, model 2007 past 20 000 base pairs, any number of neighbours of a\n"
           "site; every number is what quenlix would give with arrays large enough.\n"
           "\n"
           "  -t, --temperature=LIST   temperatures in K (default 300)\n"
           "  -s, --salt=LIST          Na+ concentrations in mM (default 100)\n"
           "  -f, --format=FORMAT      csv (default) or json\n"
           "  -o, --output=FILE        write the table to FILE instead of standard output\n"
           "  -r, --record=NAME        read the FASTA record whose header starts with >NAME\n"
           "      --write-structures   also write SEQFILE.crd, .psf, .pdb and .allatom.pdb\n"
           "      --param=FILE         the parameter file (default coarse_grain.param in\n"
           "                           the working directory, else the installed one)\n"
           "      --coordinates=FILE   evaluate at the sites of every frame of FILE: the\n"
           "                           .crd of quenlix, a CHARMM CRD (also EXT), a PDB\n"
           "                           (MODEL/ENDMDL for many frames), an mmCIF file or\n"
           "                           a LAMMPS text dump with columns id and x y z (or\n"
           "                           xu yu zu), each also gzip-compressed; the 6N - 2\n"
           "                           sites of a frame matched by strand, residue and\n"
           "                           site name (a dump's by id), other atoms (ions,\n"
           "                           water) passed over with a warning\n"
           "      --coordinates-format=FMT  auto (default: found from the content), crd,\n"
           "                           pdb, cif or lammps-dump\n"
           "      --strict             refuse atoms of the frames that are no site of\n"
           "                           the duplex instead of passing them over\n"
           "      --pair-factor=F      a native base pair is formed when its bases are\n"
           "                           within F times their built distance (default 1.2)\n"
           "  -h, --help               print this help and exit\n"
           "  -V, --version            print the version and exit\n"
           "\n"
           "LIST is a comma-separated list of numbers and ranges START:STOP:STEP;\n"
           "a range includes STOP when it lands on it (280:360:10 is nine values).\n"
           "Rows run over the salts for each temperature in turn.\n"
           "\n"
           "Conditions and frames are evaluated on several threads; QUENLIX_THREADS=N\n"
           "uses at most N (1: one). The rows are those of a run on one thread.\n"
           "\n"
           "SEQFILE may be a FASTA file: header ('>') and comment (';') lines are skipped.\n"
           "A file of several records needs --record.\n"
           "\n"
           "Columns: frame (with --coordinates), temperature (K), salt_mM,\n"
           "salt_molar (mol/L), kT (kJ/mol), dielectric, debye_length (Å), e_bond,\n"
           "e_bend, e_torsion, e_stacking, e_base_pairing, e_excluded_volume,\n"
           "e_electrostatic, e_solvent, e_total (kJ/mol), paired_fraction,\n"
           "paired_count (native base pairs formed), strand_separation (Å, between\n"
           "the strands' centres of mass; by the minimum image in a dump's periodic box).\n"
           "\n"
           "Exit status: 0 on success; 1 if a condition has no physical constants\n"
           "(temperature not above 0 K, a value not finite, a dielectric constant or\n"
           "Debye length that is not finite and positive) or the sequence or parameter\n"
           "file cannot be used (unreadable, no bases, several records without\n"
           "--record, no such record); 2 for a bad command line; 3 if the table cannot\n"
           "be written; 4 if the coordinates file cannot be read or holds a frame that\n"
           "is not of the duplex (the message names the file, the frame and the\n"
           "line); other statuses as quenlix.\n";
}

} // namespace quenlix
