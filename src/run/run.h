// The run driver: command line, solution constants, the stages in order, banner and report.
#pragma once

#include <string>

namespace quenlix {

struct RunState;
struct RunSettings;

// Runs the whole tool; returns the exit status of a complete run (0). Every
// failure ends the process from inside.
int run_quenlix(int argc, char** argv);

// Parses the four arguments into the settings and derives the solution
// constants; prints the usage text and ends with status 1 on a bad command line.
void parse_command_line(RunState& run, int argc, char** argv);

// kT, dielectric and debye_length from temperature, salt_molar and model_version.
void set_solution_constants(RunState& run);

// What keeps a solution from having physical constants, tested in this order
// once set_solution_constants has run: a temperature that is not finite and
// positive, a concentration that is not finite, a dielectric constant or a
// Debye length that is not finite and positive. quenlix refuses any but
// `none` with its usage text.
enum class SolutionFault { none, temperature, salt, dielectric, debye_length };
SolutionFault solution_fault(const RunSettings& settings);

// The built coarse-grain duplex of settings.filename: the sequence file is
// tested, then the site geometry, the site array, the placed and centred
// duplex and its bonded lists. Writes nothing.
void build_structure(RunState& run);
// build_structure, then the four structure files.
void build_and_write(RunState& run);

// Everything after the build up to the neighbour list: nbox, rcut and rlist,
// the energy record, the parameter file, the system, the contact hash tables,
// the native contacts and the neighbour list of box 0.
void set_up_energy(RunState& run);
// set_up_energy, then the energy terms of box 0 and their total; nbfix_prop
// is released after them.
void set_up_and_evaluate_energy(RunState& run);
void print_banner();
void print_report(const RunState& run);
// The text print_report prints, with `date` (the 24-character calendar time)
// on its date line.
std::string report_text(const RunState& run, const std::string& date);

} // namespace quenlix
