// quenlix-melt: a melting campaign of one duplex in LAMMPS, a run for every
// salt, temperature and replica in a periodic box, run side by side or
// planned for a cluster, resumed where it stopped, and its runs' series of
// order parameters gathered for the analysis.
#pragma once

#include <string>
#include <vector>

#include "melt/melt_analysis.h"
#include "pipeline/companion.h"

namespace quenlix {

inline constexpr double avogadro = 6.02214076e23; // 1/mol
inline constexpr double melt_thermo_fs = 10000;   // fs between thermo lines (10 ps), to the nearest step
inline constexpr int melt_dump_thermo = 10;       // thermo lines between frames: 100 ps
inline constexpr int melt_restart_thermo = 100;   // thermo lines between restart files: 1 ns, or a tenth of a shorter run
// The time step and damping time of the LAMMPS script when none is given,
// those of every run an earlier quenlix-melt wrote without them.
inline constexpr double lammps_script_dt_fs = 10;     // fs
inline constexpr double lammps_script_damp_fs = 1000; // fs

struct MeltOptions {
    std::string dir = "melt";                  // where the runs and results go
    std::string param;                         // --param FILE; empty: coarse_grain.param here, or the installed one
    std::vector<double> temperatures{300, 310, 320, 330, 340, 350, 360}; // K
    std::vector<double> salts_mM{100};         // mM
    double strands_mM = 1;                     // each strand's concentration in the box, mM
    double time_ns = 100;                      // ns, each run
    double dt_fs = 10;                         // fs, the time step
    double damp_fs = 10000;                    // fs, the thermostat's damping time (docs/melt.md: why)
    int replicas = 1;
    int jobs = 0;                              // runs side by side; 0: the cores over the ranks
    int ranks = 1;                             // MPI ranks inside a run; 1: no mpirun
    std::string lmp = "lmp";                   // the LAMMPS command
    bool plan = false;                         // write the runs and scripts, run nothing
    bool analyse = false;                      // analyse the complete runs, run nothing
    double report_concentration_uM = 1;        // µM, each strand, for the bulk Tm
    std::string seqfile;
    int model_version = 0;                     // 2007 or 2009
};

struct MeltCommand {
    CommandAction action = CommandAction::run;
    MeltOptions options;
    std::string error; // for usage_error: what is wrong, without the program name
};

MeltCommand parse_melt_command_line(int argc, char** argv);
std::string melt_help_text();

// The side (Å) of the cubic box that holds one strand of each kind at
// `strands_mM` each: V = 1 / (N_A c).
double box_side_for_strands(double strands_mM);
// The concentration (mM) whose box has the side `side_A`.
double strands_for_box_side(double side_A);

// One run of the campaign and where it lies: DIR/runs/NAME/.
struct MeltRun {
    double salt_mM = 0;       // mM
    double temperature_K = 0; // K
    int replica = 0;
    std::string name;         // s<salt>mM_t<T>K_r<replica>
    double dt_fs = lammps_script_dt_fs;     // fs, the time step
    double damp_fs = lammps_script_damp_fs; // fs, the thermostat's damping time
    long long steps = 0;      // of dt_fs
    long long thermo_every = 0;  // steps between thermo lines, the series' rows
    long long dump_every = 0;    // steps between frames
    long long restart_every = 0; // steps between restart files
    int seed = 0;             // of its velocities and thermostat, its own
};

// Every run, salts outer, then temperatures, then replicas.
std::vector<MeltRun> melt_runs(const MeltOptions& options);
std::string run_directory(const MeltOptions& options, const MeltRun& run);

// The job script of a run (sh): it goes on from the run's restart file when
// there is one, writes each start's log and frames apart (log.K.lammps,
// frames.K.dump) and leaves the file `done` once the run is complete.
std::string run_script_text(const MeltOptions& options, const MeltRun& run, double box_side_A);
// The settings a run's job script was written with (its lmp line's -var
// values: dt and damp, the box, the steps), and whether the run has started.
// A script without dt or damp ran with the LAMMPS script's own.
struct RecordedRun {
    bool written = false; // run.sh exists
    bool started = false; // a log, a restart file or `done`
    double dt_fs = lammps_script_dt_fs;
    double damp_fs = lammps_script_damp_fs;
    double box_side_A = 0;
    long long steps = 0;
};
RecordedRun recorded_run(const std::string& run_dir);
// "" when the run may be written and resumed as `run` in a box of
// `box_side_A`; else what differs from the settings it was started with, as
// the options that would give them ("--dt 10 --damp 1000, not --dt 20 --damp 3000").
std::string settings_clash(const RecordedRun& recorded, const MeltRun& run, double box_side_A);
// Fails with exit_refused on the first run of the campaign started with
// other settings, naming it and what differs.
void check_run_settings(const MeltOptions& options, const std::vector<MeltRun>& runs, double box_side_A);

// An array job of every run for Slurm: task i runs line i + 1 of runs.txt.
std::string sbatch_script_text(const MeltOptions& options, const std::string& absolute_dir, std::size_t runs);

// The series of a run from its thermo lines, start after start: a start that
// resumes at step S replaces what earlier starts wrote from S on; a line cut
// short by a killed run is passed over.
RunSeries read_run_series(const std::string& run_dir, const MeltRun& run);
// Whether the run is complete (its script left `done`).
bool run_complete(const std::string& run_dir);

// The campaign's analysis of the series of its complete runs.
void analyse_campaign(const MeltOptions& options, const MeltSystem& system, const std::vector<RunSeries>& series);

int run_melt(int argc, char** argv, const char* version);

} // namespace quenlix
