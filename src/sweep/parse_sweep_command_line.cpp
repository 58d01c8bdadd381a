// parse_sweep_command_line: options, the sequence file and the model version.
#include <cstring>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace quenlix {

namespace {

struct OptionSpec {
    const char* long_name;
    char short_name;
    bool takes_value;
};

const OptionSpec option_specs[] = {
    {"temperature", 't', true}, {"salt", 's', true},  {"format", 'f', true}, {"output", 'o', true},
    {"write-structures", 0, false}, {"record", 'r', true}, {"help", 'h', false}, {"version", 'V', false},
    {"coordinates", 0, true}, {"coordinates-format", 0, true}, {"param", 0, true},
};

const OptionSpec* find_long(const std::string& name)
{
    for (const OptionSpec& o : option_specs)
        if (name == o.long_name)
            return &o;
    return nullptr;
}

const OptionSpec* find_short(char name)
{
    for (const OptionSpec& o : option_specs)
        if (o.short_name != 0 && o.short_name == name)
            return &o;
    return nullptr;
}

SweepCommand usage_error(std::string message)
{
    SweepCommand c;
    c.action = SweepAction::usage_error;
    c.error = std::move(message);
    return c;
}

// Applies one option with its value; false with `error` set if the value is bad.
bool apply_option(SweepOptions& o, const OptionSpec& spec, const std::string& value, bool& format_given,
                  std::string& error)
{
    const std::string name = spec.long_name;
    if (name == "temperature" || name == "salt") {
        std::vector<double> values;
        if (!parse_value_list(value, values, error)) {
            error = "--" + name + ": " + error;
            return false;
        }
        (name == "temperature" ? o.temperatures : o.salts_mM) = values;
    } else if (name == "format") {
        if (value == "csv") {
            o.format = SweepFormat::csv;
        } else if (value == "json") {
            o.format = SweepFormat::json;
        } else {
            error = "--format: '" + value + "' is neither csv nor json";
            return false;
        }
    } else if (name == "output" || name == "coordinates" || name == "param") {
        if (value.empty()) {
            error = "--" + name + ": empty file name";
            return false;
        }
        (name == "output" ? o.output : name == "coordinates" ? o.coordinates : o.param) = value;
    } else if (name == "coordinates-format") {
        if (!frame_format_from_name(value, o.coordinates_format)) {
            error = "--coordinates-format: '" + value + "' is not one of auto, crd, pdb, cif, lammps-dump";
            return false;
        }
        format_given = true;
    } else if (name == "record") {
        if (value.empty()) {
            error = "--record: empty record name";
            return false;
        }
        o.record = value;
    } else if (name == "write-structures") {
        o.write_structures = true;
    }
    return true;
}

} // namespace

// GNU-style: long options as --name VALUE or --name=VALUE, short ones as
// -x VALUE or -xVALUE, options and operands in any order, "--" ending the
// options. A repeated option takes its last value. --help and --version act
// as soon as they are met.
SweepCommand parse_sweep_command_line(int argc, char** argv)
{
    SweepCommand command;
    SweepOptions& o = command.options;
    std::vector<std::string> operands;
    bool options_done = false;
    bool format_given = false; // --coordinates-format, which needs --coordinates
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string value;
        bool has_value = false;
        std::string shown; // the option as typed, for messages
        if (arg[1] == '-') {
            std::size_t eq = arg.find('=');
            std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            shown = "--" + name;
            spec = find_long(name);
            if (spec == nullptr)
                return usage_error("unknown option '" + shown + "'");
            if (eq != std::string::npos) {
                if (!spec->takes_value)
                    return usage_error("option '" + shown + "' takes no value");
                value = arg.substr(eq + 1);
                has_value = true;
            }
        } else {
            shown = arg.substr(0, 2);
            spec = find_short(arg[1]);
            if (spec == nullptr)
                return usage_error("unknown option '" + shown + "'");
            if (arg.size() > 2) {
                if (!spec->takes_value)
                    return usage_error("option '" + shown + "' takes no value");
                value = arg.substr(2);
                has_value = true;
            }
        }
        if (spec->takes_value && !has_value) {
            if (i + 1 >= argc)
                return usage_error("option '" + shown + "' needs a value");
            value = argv[++i];
        }
        if (std::strcmp(spec->long_name, "help") == 0) {
            command.action = SweepAction::help;
            return command;
        }
        if (std::strcmp(spec->long_name, "version") == 0) {
            command.action = SweepAction::version;
            return command;
        }
        std::string error;
        if (!apply_option(o, *spec, value, format_given, error))
            return usage_error(error);
    }

    if (operands.size() > 2)
        return usage_error("too many arguments: '" + operands[2] + "' after SEQFILE and MODEL");
    if (operands.size() < 2)
        return usage_error("expected SEQFILE and MODEL");
    o.seqfile = operands[0];
    if (o.seqfile.empty())
        return usage_error("empty sequence file name");
    if (operands[1] == "2007")
        o.model_version = 2007;
    else if (operands[1] == "2009")
        o.model_version = 2009;
    else
        return usage_error("MODEL must be 2007 or 2009, not '" + operands[1] + "'");
    if (format_given && o.coordinates.empty())
        return usage_error("--coordinates-format without --coordinates");
    if (o.temperatures.size() * o.salts_mM.size() > max_sweep_conditions)
        return usage_error("more than " + std::to_string(max_sweep_conditions) + " conditions");
    return command;
}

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
           "                           the working directory)\n"
           "      --coordinates=FILE   evaluate at the sites of every frame of FILE: the\n"
           "                           .crd of quenlix, a CHARMM CRD (also EXT), a PDB\n"
           "                           (MODEL/ENDMDL for many frames), an mmCIF file or\n"
           "                           a LAMMPS text dump with columns id and x y z (or\n"
           "                           xu yu zu); 6N - 2 sites a frame, in site order\n"
           "                           (a dump's by id)\n"
           "      --coordinates-format=FMT  auto (default: found from the content), crd,\n"
           "                           pdb, cif or lammps-dump\n"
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
           "e_electrostatic, e_solvent, e_total.\n"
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
