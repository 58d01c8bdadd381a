// The stages of quenlix-melt's driver: the campaign written, its runs run.
#pragma once

#include <string>
#include <vector>

#include "melt/melt.h"

namespace quenlix {

// Writes every run that is not complete (its LAMMPS files, set up by
// quenlix-lammps's own code at its condition, and its job script), then
// DIR/runs.txt and DIR/melt.sbatch. Fails with exit_write_failed on a file
// or directory that cannot be written, with the set-up's status on a bad
// sequence or parameter file.
void write_campaign(const MeltOptions& options, const std::vector<MeltRun>& runs, double box_side_A,
                    const char* version);

// Writes `text` as the file `path` through the file owner (complete or not
// at all); fails with exit_write_failed, naming the file and the reason.
void write_whole_file(const std::string& path, const std::string& text);

// Runs the job script of every run that is not complete, `jobs` at a time,
// with a progress line on standard error when it is a terminal. Returns the
// runs that failed (their scripts ended with a status other than 0).
std::vector<MeltRun> run_campaign(const MeltOptions& options, const std::vector<MeltRun>& runs, int jobs);

// Steps a run has reached: the last thermo line of its logs.
long long steps_reached(const std::string& run_dir);

} // namespace quenlix
