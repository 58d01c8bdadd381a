// The quenlix driver: command line, banner, the run sequence and the report.
#pragma once

#include <string>

namespace quenlix {

struct RunState;

// Runs the whole tool and returns its exit status: 0 for a complete run, the
// status of the failure that stopped it otherwise.
int run_quenlix(int argc, char** argv);

// Parses the four arguments into the settings and derives the solution
// constants; fails with the usage text and status 1 on a bad command line.
void parse_command_line(RunState& run, int argc, char** argv);

// The framed title every run prints first, and its printing.
std::string banner_text();
void print_banner();
void print_report(const RunState& run);
// The text print_report prints, with `date` (the 24-character calendar time)
// on its date line.
std::string report_text(const RunState& run, const std::string& date);

} // namespace quenlix
