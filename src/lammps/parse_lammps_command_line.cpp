// parse_lammps_command_line: options, the sequence file, the condition and
// the model version.
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "lammps/lammps.h"

namespace quenlix {

namespace {

// Turns the command line into a LammpsCommand. The shared reader walks argv against this table and
// hands the options to a callback that stores them; the four operands are then converted in order,
// and last the base name of the files is settled and checked. The first refusal ends the parse and
// carries its message in the result. No file is opened here and the condition is not judged: the
// driver does that with the values returned.
const OptionSpec option_specs[] = {
    {"output", 'o', true}, {"param", 0, true}, {"record", 'r', true}, {"site-types", 0, false}, {"help", 'h', false}, {"version", 'V', false}};

// Starts from a fresh command, so the options read before the error do not reach the caller.
LammpsCommand usage_error(std::string message)
{
    LammpsCommand c;
    c.action = CommandAction::usage_error;
    c.error = std::move(message);
    return c;
}

// The whole of `text` as one number; a leading plus sign is allowed. "inf"
// and "nan" read as such: they are refused later, with the condition.
bool read_number(const std::string& text, double& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a minus sign but no plus, so the plus is stepped over by hand: "+300" is
    // read from "300". The plus of "+-5" is left in place and makes the read fail; without that
    // test the text would pass as -5. A lone "+" fails in the same way.
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-')
        ++first;
    std::from_chars_result r = std::from_chars(first, last, value);
    // The end pointer must reach the end of the text, which refuses "300K", and the error code
    // refuses a number out of range such as "1e999".
    return !text.empty() && r.ptr == last && r.ec == std::errc();
}

} // namespace

// The options as read_command_line reads them, the last of a repeated
// option kept; a negative number is an operand.
LammpsCommand parse_lammps_command_line(int argc, char** argv)
{
    LammpsCommand command;
    // A reference into the result, so what the callback stores is already in the command that is
    // returned.
    LammpsOptions& o = command.options;
    const CommandLine line = read_command_line(
        argc, argv, option_specs, true,
        [&o](const OptionSpec& spec, const std::string& value, const std::string& shown) -> std::string {
            // The callback answers with an empty string when it accepts the option and with the
            // message otherwise.
            const std::string name = spec.long_name;
            if (name == "site-types") {
                o.site_types = true;
                return "";
            }
            // An empty base name would later look like an absent --output and be replaced by
            // SEQFILE without a word.
            if (value.empty())
                return "option '" + shown + "' needs a non-empty value";
            if (name == "output") {
                // The extensions are appended directly to the base, so "out/" would give files
                // named only by their extension, such as "out/.lammps.data".
                if (value.back() == '/')
                    return "--output: '" + value + "' names a directory, not a base name";
                o.base = value;
            } else if (name == "record") {
                o.record = value;
            } else {
                // The parameter file is the fallback: a new option with a value needs its own
                // branch above, or its value would land here.
                o.parfile = value;
            }
            return "";
        });
    // Returned before the operands are counted, so that a request for help does not need SEQFILE T
    // N MODEL.
    if (line.action != CommandAction::run) {
        command.action = line.action;
        command.error = line.error;
        return command;
    }
    const std::vector<std::string>& operands = line.operands;

    if (operands.size() != 4)
        return usage_error(operands.size() < 4 ? "expected SEQFILE T N MODEL"
                                               : "too many arguments: expected SEQFILE T N MODEL");
    o.seqfile = operands[0];
    if (o.seqfile.empty())
        return usage_error("empty sequence file name");
    if (!read_number(operands[1], o.temperature))
        return usage_error("T must be a temperature in K, not '" + operands[1] + "'");
    // Kept in mM as typed; the driver multiplies by 0.001 where it needs mol/L.
    if (!read_number(operands[2], o.salt_mM))
        return usage_error("N must be a salt concentration in mM, not '" + operands[2] + "'");
    // An empty string from read_model_version means success.
    if (std::string error = read_model_version(operands[3], o.model_version); !error.empty())
        return usage_error(error);
    // Noted before the default fills the base, because the message below must name the argument
    // the user typed.
    const bool base_given = !o.base.empty();
    if (!base_given)
        o.base = o.seqfile;
    // The script names the data and pair files by their file names, as
    // words of LAMMPS commands: no blank, quote, comment or variable sign.
    const std::string file_name = o.base.substr(o.base.rfind('/') + 1);
    // Only the part after the last slash is tested: "my runs/dna" passes and "runs/my dna" is
    // refused. Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole base is
    // tested.
    if (file_name.find_first_of(" \t\n\r\f\v\"'#$&") != std::string::npos)
        return usage_error(std::string(base_given ? "--output" : "SEQFILE") + ": a LAMMPS input script cannot name '" +
                           file_name + "' (blanks, quotes, '#', '$' and '&' are not allowed)" +
                           (base_given ? "" : "; name the files with -o BASE"));
    return command;
}

// Plain text with no tie to option_specs: a changed option or default has to be changed here too.
std::string lammps_help_text()
{
    return "Usage: quenlix-lammps [OPTION]... SEQFILE T N MODEL\n"
           "Build the coarse-grain duplex of SEQFILE and set it up as quenlix does at\n"
           "temperature T (K), salt N (mM Na+) under model MODEL (2007 or 2009), and write\n"
           "it for LAMMPS, every energy term mapped onto a style of the engine:\n"
           "\n"
           "  BASE.lammps.data   sites, types, charges, masses, bonds, angles, dihedrals\n"
           "  BASE.lammps.pairs  the native contacts, for pair style list (not with\n"
           "                     --site-types)\n"
           "  BASE.lammps.in     the input script\n"
           "\n"
           "In the directory of those files, 'lmp -in BASE.lammps.in' prints the nine\n"
           "energy terms in kJ/mol (e_bond ... e_total); '-var steps N' runs N steps of\n"
           "Langevin dynamics at T instead (-var dt, damp in fs, -var seed, -var every),\n"
           "writing frames to BASE.lammps.dump (or the first BASE.lammps.K.dump that does\n"
           "not exist); '-var perturb A' first displaces every site at random by up to\n"
           "A Å per coordinate and writes the evaluated frame. The script's head lists\n"
           "its other variables: box, dump, restart, continue, rerun and more.\n"
           "\n"
           "  -o, --output=BASE   base name of the files (default: SEQFILE as typed)\n"
           "      --param=FILE    parameter file (default: coarse_grain.param in the\n"
           "                      working directory, else the installed one)\n"
           "  -r, --record=NAME   read the FASTA record whose header starts with >NAME\n"
           "      --site-types    one LAMMPS atom type per site: the natives become type\n"
           "                      pairs on the engine's neighbour lists, measured by the\n"
           "                      minimum image; needed for a periodic box (-var box L),\n"
           "                      which the default files refuse: the LAMMPS of Debian\n"
           "                      (20220106) measures pair style list without periodic\n"
           "                      images. LAMMPS's memory grows with the square of the\n"
           "                      site count (about 200 bp at most)\n"
           "  -h, --help          print this help and exit\n"
           "  -V, --version       print the version and exit\n"
           "\n"
           "SEQFILE may be a FASTA file: header ('>') and comment (';') lines are skipped.\n"
           "A file of several records needs --record.\n"
           "\n"
           "Exit status: 0 when the files are written; 1 if the condition has no\n"
           "physical constants or the sequence or parameter file cannot be used\n"
           "(unreadable, no bases, several records without --record, no such record);\n"
           "2 for a bad command line; 3 if a file cannot be written; 4 if the set-up\n"
           "holds a term the LAMMPS styles cannot carry; other statuses as quenlix.\n";
}

} // namespace quenlix
