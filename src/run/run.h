// The run driver: command line, solution constants, the stages in order, banner and report.
#pragma once

#include <string>

namespace quenlix {

struct RunState;

// Runs the whole tool; returns the exit status of a complete run (0). Every
// failure ends the process from inside.
int run_quenlix(int argc, char** argv);

// Parses the four arguments into the settings and derives the solution
// constants; prints the usage text and ends with status 1 on a bad command line.
void parse_command_line(RunState& run, int argc, char** argv);

// kT, dielectric and debye_length from temperature, salt_molar and model_version.
void set_solution_constants(RunState& run);

void build_and_write(RunState& run);
void print_banner();
void print_report(const RunState& run);
// The text print_report prints, with `date` (the 24-character calendar time)
// on its date line.
std::string report_text(const RunState& run, const std::string& date);

} // namespace quenlix
