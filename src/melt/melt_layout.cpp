// The campaign's layout: the box of a strand concentration, the runs and
// their directories, and the scripts that run them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "files/number_format.h"
#include "lammps/lammps.h"
#include "melt/melt.h"

namespace quenlix {

// c = 1 / (N_A V): V = 1 / (N_A c) litres, 1e27 Å³ a litre.
double box_side_for_strands(double strands_mM)
{
    // One millimolar is about 6.022e20 strands of a kind in a litre, so each has 1.66e6 Å³ to
    // itself and the side is 118.4 Å. The concentration must be above 0, which the command line
    // checks first.
    return std::cbrt(1e27 / (avogadro * strands_mM * 1e-3));
}

// The exact inverse of box_side_for_strands, with 1e3 turning mol/l back into mM: a side of 104 Å
// gives 1.476 mM.
double strands_for_box_side(double side_A) { return 1e27 / (avogadro * side_A * side_A * side_A) * 1e3; }

std::vector<MeltRun> melt_runs(const MeltOptions& o)
{
    std::vector<MeltRun> runs;
    const long long steps = std::llround(o.time_ns * 1e6 / o.dt_fs);
    // The series' rows and the frames at fixed times, whatever the step.
    const long long thermo_every = std::max<long long>(1, std::llround(melt_thermo_fs / o.dt_fs));
    // A short run keeps ten restarts too, on thermo lines.
    const long long tenth = steps / 10 / thermo_every * thermo_every;
    // Both candidates are multiples of thermo_every. The outer max matters for a run shorter than
    // ten thermo intervals, where tenth rounds down to 0 and would give no usable interval.
    const long long restart_every =
        std::max<long long>(thermo_every, std::min<long long>(melt_restart_thermo * thermo_every, tenth));
    // The nesting fixes each run's place in the vector, and the seed follows from that place:
    // adding a temperature or a salt shifts the seeds of the runs after it.
    for (double salt : o.salts_mM)
        for (double t : o.temperatures)
            for (int r = 0; r < o.replicas; ++r) {
                MeltRun run;
                run.salt_mM = salt;
                run.temperature_K = t;
                run.replica = r;
                // Gives names such as s100mM_t300K_r0. The time step, damping, box and length are
                // not in the name, so a campaign with other settings meets the same directories;
                // check_run_settings exists for that case.
                run.name = 's';
                run.name += printf_g(salt);
                run.name += "mM_t";
                run.name += printf_g(t);
                run.name += "K_r";
                run.name += std::to_string(r);
                run.dt_fs = o.dt_fs;
                run.damp_fs = o.damp_fs;
                run.steps = steps;
                run.thermo_every = thermo_every;
                run.dump_every = melt_dump_thermo * thermo_every;
                run.restart_every = restart_every;
                // Every run its own stream of random numbers.
                run.seed = 4242 + 1009 * int(runs.size());
                // Added only after the seed was taken from the vector's size, so the first run has
                // 4242 and the second 5251.
                runs.push_back(run);
            }
    return runs;
}

// The Slurm script spells out the same DIR/runs/NAME layout in shell, so the two must change
// together.
std::string run_directory(const MeltOptions& o, const MeltRun& run) { return o.dir + "/runs/" + run.name; }

std::string run_script_text(const MeltOptions& o, const MeltRun& run, double box_side_A)
{
    const std::string lmp = o.ranks > 1 ? "mpirun -np " + std::to_string(o.ranks) + " " + o.lmp : o.lmp;
    std::string s;
    s += "#!/bin/sh\n";
    s += "# quenlix-melt run " + run.name + ": " + printf_g(run.salt_mM) + " mM, " +
         printf_g(run.temperature_K) + " K, replica " + std::to_string(run.replica) + ", " +
         std::to_string(run.steps) + " steps of " + printf_g(run.dt_fs) + " fs (damping " + printf_g(run.damp_fs) +
         " fs) in a box of " + printf_g(box_side_A) + " A.\n";
    s += "# Its -var values are the settings it was started with: a resume keeps them.\n";
    s += "# Run it again to resume it from run.restart; it leaves the file done once complete.\n";
    s += "cd \"$(dirname \"$0\")\" || exit 1\n";
    s += "[ -f done ] && exit 0\n";
    s += "n=0\n";
    // Takes the first unused log number, so a resumed run keeps its earlier logs; the readers go
    // through them from 0 up to the first number missing.
    s += "while [ -e log.$n.lammps ]; do n=$((n + 1)); done\n";
    s += "more=\n";
    s += "[ -f run.restart ] && more=\"-var continue run.restart\"\n";
    // recorded_run reads this line back: it finds it by " -in run.lammps.in " and takes steps,
    // box, dt and damp from the -var pairs, so renaming any of these breaks the check on resuming.
    // $more stays unquoted so that it splits into separate words, or into none.
    s += lmp + " -in run.lammps.in -log log.$n.lammps -screen none -nocite -var steps " + std::to_string(run.steps) +
         " -var box " + shortest(box_side_A) + " -var dt " + shortest(run.dt_fs) + " -var damp " +
         shortest(run.damp_fs) + " -var seed " + std::to_string(run.seed) + " -var thermo_every " +
         std::to_string(run.thermo_every) + " -var dump_every " + std::to_string(run.dump_every) +
         " -var fast_torsions 1 -var dump frames.$n.dump -var restart run.restart -var restart_every " +
         std::to_string(run.restart_every) + " $more || exit $?\n";
    // Reached only if the LAMMPS command returned 0, because the line before exits with any other
    // status.
    s += "touch done\n";
    return s;
}

std::string sbatch_script_text(const MeltOptions& o, const std::string& absolute_dir, std::size_t runs)
{
    std::string s;
    s += "#!/bin/sh\n";
    s += "# Every run of the campaign as one task of a Slurm array job:\n";
    s += "#   sbatch " + absolute_dir + "/melt.sbatch\n";
    s += "# Task i runs the job script of line i + 1 of runs.txt; a task run again\n";
    s += "# resumes its run, and one whose run is complete returns at once.\n";
    s += "#SBATCH --job-name=quenlix-melt\n";
    // Array bounds are inclusive, so 16 runs give 0-15. With no runs the unsigned subtraction
    // would wrap round, hence the test.
    s += "#SBATCH --array=0-" + std::to_string(runs == 0 ? 0 : runs - 1) + "\n";
    s += "#SBATCH --ntasks=" + std::to_string(o.ranks) + "\n";
    s += "#SBATCH --output=" + absolute_dir + "/slurm-%A_%a.out\n";
    s += "dir='" + absolute_dir + "'\n";
    s += "run=$(sed -n \"$((${SLURM_ARRAY_TASK_ID:-0} + 1))p\" \"$dir/runs.txt\")\n";
    s += "[ -n \"$run\" ] || exit 1\n";
    s += "exec sh \"$dir/runs/$run/run.sh\"\n";
    return s;
}

bool run_complete(const std::string& run_dir)
{
    std::FILE* f = std::fopen((run_dir + "/done").c_str(), "r");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

} // namespace quenlix
