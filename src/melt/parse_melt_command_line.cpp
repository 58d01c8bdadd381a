// parse_melt_command_line: the campaign's options, the sequence file and the
// model version.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lammps/lammps.h"
#include "melt/melt.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

// Each entry has the long name, the short letter or 0 for none, and whether a value follows.
// apply_option selects by the long name, so a new option needs an entry here and a branch there.
const OptionSpec option_specs[] = {
    {"output", 'o', true},        {"param", 0, true},    {"temperature", 't', true}, {"salt", 's', true},
    {"strands", 0, true},         {"time", 0, true},     {"dt", 0, true},            {"damp", 0, true},     {"replicas", 0, true},      {"jobs", 0, true},
    {"ranks", 0, true},           {"lmp", 0, true},      {"plan", 0, false},         {"analyse", 0, false},
    {"report-concentration", 0, true}, {"help", 'h', false}, {"version", 'V', false},
};

// Carries only the action and the message; options read so far are dropped, since the caller gets
// this new command in place of its own.
MeltCommand usage_error(std::string message)
{
    MeltCommand c;
    c.action = CommandAction::usage_error;
    c.error = std::move(message);
    return c;
}

// For messages only: the checks compare the full values, so a number just past a limit can print
// the same as the limit.
std::string six_digits(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The value is written even when the text is refused, so callers must test the result before they
// use it.
bool positive_number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Requiring the end of the text refuses "10fs", and isfinite refuses "inf", "nan" and "1e999",
    // all of which strtod accepts. The empty text needs its own test because there end already
    // points at the terminator.
    return !text.empty() && *end == '\0' && std::isfinite(value) && value > 0;
}

bool whole_number(const std::string& text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // strtol returns the largest or smallest long when the digits overflow, so the range test
    // catches that too, and the conversion to int below loses nothing. A refused text leaves value
    // untouched.
    if (text.empty() || *end != '\0' || v < 1 || v > 1000000)
        return false;
    value = int(v);
    return true;
}

// Applies one option with its value; returns "" or what is wrong with the value.
std::string apply_option(MeltOptions& o, const std::string& name, const std::string& value)
{
    double number = 0;
    // The list is parsed into a local vector and assigned only when it is good. Assignment
    // replaces the whole list, so "-t 300 -t 310" leaves 310 alone, not both.
    if (name == "temperature" || name == "salt") {
        std::vector<double> values;
        std::string error;
        if (!parse_value_list(value, values, error))
            return "--" + name + ": " + error;
        (name == "temperature" ? o.temperatures : o.salts_mM) = values;
    } else if (name == "output" || name == "param" || name == "lmp") {
        // An empty text can come from --output= or an unset shell variable; it is refused here
        // rather than later as a path or command that cannot be used.
        if (value.empty())
            return "--" + name + ": empty " + (name == "lmp" ? "command" : "file name");
        (name == "output" ? o.dir : name == "param" ? o.param : o.lmp) = value;
    } else if (name == "strands" || name == "time" || name == "dt" || name == "damp" ||
               name == "report-concentration") {
        // All five quantities share one check and one message, and the chained conditional then
        // picks the field to assign. Its last arm takes whatever name is left, so a name added to
        // the condition above needs an arm of its own, or it would overwrite the report
        // concentration.
        if (!positive_number(value, number))
            return "--" + name + ": '" + value + "' is not a number above 0";
        (name == "strands" ? o.strands_mM
         : name == "time"  ? o.time_ns
         : name == "dt"    ? o.dt_fs
         : name == "damp"  ? o.damp_fs
                           : o.report_concentration_uM) = number;
    } else if (name == "replicas" || name == "jobs" || name == "ranks") {
        // The limits of whole_number, 1 to 1000000, hold for all three counts; default_jobs
        // divides by ranks and relies on it not being 0.
        int n = 0;
        if (!whole_number(value, n))
            return "--" + name + ": '" + value + "' is not a whole number from 1 up";
        (name == "replicas" ? o.replicas : name == "jobs" ? o.jobs : o.ranks) = n;
    } else if (name == "plan") {
        // Only noted here: the clash with --analyse is tested once all options are read, so their
        // order does not matter.
        o.plan = true;
    } else if (name == "analyse") {
        o.analyse = true;
    }
    // A name without a branch above also ends here and counts as accepted, with no effect on the
    // options.
    return "";
}

// The smallest box the model's pairs allow: twice its 50 Å cut-off and the
// neighbour skin, as the script checks it too.
constexpr double smallest_box = 2 * (50 + lammps_skin);

} // namespace

// The options as read_command_line reads them; a repeated option takes its
// last value.
MeltCommand parse_melt_command_line(int argc, char** argv)
{
    MeltCommand command;
    // A reference into the command that is returned, so what the callback and the operand reader
    // store needs no copying at the end.
    MeltOptions& o = command.options;
    const CommandLine line = read_command_line(
        argc, argv, option_specs, false,
        [&](const OptionSpec& spec, const std::string& value, const std::string&) {
            return apply_option(o, spec.long_name, value);
        });
    // Anything but a plain run goes back before the operands are looked at, so --help works
    // without SEQFILE and MODEL.
    if (line.action != CommandAction::run) {
        command.action = line.action;
        command.error = line.error;
        return command;
    }
    if (std::string error = read_seqfile_and_model(line.operands, o.seqfile, o.model_version); !error.empty())
        return usage_error(error);
    if (o.plan && o.analyse)
        return usage_error("--plan and --analyse exclude each other");
    // The list parser's values get their range checks here. Written as !(t > 0), the test is also
    // true for NaN, which t <= 0 would let through.
    for (double t : o.temperatures)
        if (!(t > 0) || !std::isfinite(t))
            return usage_error("--temperature: " + six_digits(t) + " K is not above 0 K");
    // Unlike the temperature, a salt of exactly 0 passes here; check_conditions later decides
    // whether the whole condition can be used.
    for (double s : o.salts_mM)
        if (!(s >= 0) || !std::isfinite(s))
            return usage_error("--salt: " + six_digits(s) + " mM is below 0");
    // A damping time below the step would relax the velocities within one
    // step, which the integrator does not resolve.
    if (o.damp_fs < o.dt_fs)
        return usage_error("--damp: " + six_digits(o.damp_fs) + " fs is below the time step (--dt " +
                           six_digits(o.dt_fs) + " fs)");
    // The side shrinks as the concentration grows: 1 mM gives 118.4 Å and passes, 2 mM gives about
    // 94 Å and is refused. The message turns the smallest side back into a concentration, so that
    // it can name the highest one allowed.
    const double side = box_side_for_strands(o.strands_mM);
    if (side < smallest_box)
        return usage_error("--strands: " + six_digits(o.strands_mM) + " mM gives a box of " + six_digits(side) +
                           " Å, below " + six_digits(smallest_box) +
                           " Å (twice the cut-off and the neighbour skin); the highest allowed is " +
                           six_digits(strands_for_box_side(smallest_box)) + " mM");
    return command;
}

std::string melt_help_text()
{
    // The figures are typed in, not computed: 118.4 Å, 1.476 mM and 104 Å follow from
    // box_side_for_strands and smallest_box, and the defaults from MeltOptions, so a change to any
    // of those must be repeated here.
    return "Usage: quenlix-melt [OPTION]... SEQFILE MODEL\n"
           "Run a melting campaign of the duplex of SEQFILE under model MODEL (2007 or\n"
           "2009) in LAMMPS: for every salt, temperature and replica, Langevin dynamics\n"
           "of the two strands in a periodic cubic box, written under DIR/runs/ and run\n"
           "JOBS at a time; then the complete runs' series of native base pairs formed\n"
           "and strand separation are analysed into the bound fraction and Tm.\n"
           "The same command again skips finished runs and resumes interrupted ones; a\n"
           "longer --time extends every run from its last restart; a run started with\n"
           "other --dt, --damp or --strands, or asked for less time, is refused.\n"
           "\n"
           "  -o DIR                    the campaign's directory (default melt)\n"
           "      --param=FILE          the parameter file (default coarse_grain.param)\n"
           "  -t, --temperature=LIST    temperatures in K (default 300:360:10)\n"
           "  -s, --salt=LIST           Na+ concentrations in mM (default 100)\n"
           "      --strands=C           each strand's concentration in the box, mM, which\n"
           "                            sets its side: one strand of each kind a box\n"
           "                            (default 1: 118.4 Å; at most 1.476, a 104-Å box)\n"
           "      --time=NS             ns of each run (default 100)\n"
           "      --dt=FS               the time step, fs (default 10)\n"
           "      --damp=FS             the damping time of the Langevin thermostat, fs\n"
           "                            (default 10000; at least the time step)\n"
           "      --replicas=R          independent runs of each condition (default 1)\n"
           "      --jobs=J              runs side by side (default: the cores over K)\n"
           "      --ranks=K             MPI ranks in each run, by mpirun -np K (default 1)\n"
           "      --lmp=CMD             the LAMMPS command (default lmp)\n"
           "      --plan                write the runs, a job script each (DIR/runs/*/run.sh)\n"
           "                            and a Slurm array job (DIR/melt.sbatch); run nothing\n"
           "      --analyse             analyse the runs complete so far; run nothing\n"
           "      --report-concentration=C  each strand's concentration for the bulk Tm,\n"
           "                            µM (default 1)\n"
           "  -h, --help                print this help and exit\n"
           "  -V, --version             print the version and exit\n"
           "\n"
           "LIST is a comma-separated list of numbers and ranges START:STOP:STEP.\n"
           "\n"
           "Exit status: 0 on success; 1 if the sequence or parameter file or a\n"
           "condition cannot be used; 2 for a bad command line; 3 if a file of the\n"
           "campaign cannot be written; 4 if a LAMMPS run failed (the message names\n"
           "the run and its log).\n";
}

} // namespace quenlix
