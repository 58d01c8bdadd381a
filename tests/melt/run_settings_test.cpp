// The settings a run was started with, read back from its job script (one
// written now, one an earlier tool wrote without dt and damp), and what a
// resume with other settings is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "melt/melt.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

MeltRun run_of(double time_ns, double dt_fs, double damp_fs)
{
    MeltOptions o;
    o.temperatures = {312};
    o.time_ns = time_ns;
    o.dt_fs = dt_fs;
    o.damp_fs = damp_fs;
    return melt_runs(o).front();
}

// What a run written without dt and damp had as its lmp line.
const char earlier_script[] =
    "#!/bin/sh\ncd \"$(dirname \"$0\")\" || exit 1\n[ -f done ] && exit 0\n"
    "lmp -in run.lammps.in -log log.$n.lammps -screen none -nocite -var steps 2000000 -var box 105.8539383112111 "
    "-var seed 4242 -var thermo_every 1000 -var dump_every 10000 -var fast_torsions 1 -var dump frames.$n.dump "
    "-var restart run.restart -var restart_every 100000 $more || exit $?\ntouch done\n";

TEST(RunSettings, ReadBackFromTheJobScript)
{
    ScratchDir dir;
    EXPECT_FALSE(recorded_run(dir.path).written);
    const MeltRun run = run_of(20, 12.5, 3000);
    write_file(dir.file("run.sh"), run_script_text(MeltOptions{}, run, 104.5));
    RecordedRun r = recorded_run(dir.path);
    EXPECT_TRUE(r.written);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.dt_fs, 12.5);
    EXPECT_EQ(r.damp_fs, 3000);
    EXPECT_EQ(r.box_side_A, 104.5);
    EXPECT_EQ(r.steps, 1600000);
    // Each of the marks of a start.
    for (const char* mark : {"log.0.lammps", "run.restart", "done"}) {
        ScratchDir started;
        write_file(started.file("run.sh"), earlier_script);
        write_file(started.file(mark), "");
        r = recorded_run(started.path);
        EXPECT_TRUE(r.started) << mark;
        EXPECT_EQ(r.dt_fs, 10) << mark;
        EXPECT_EQ(r.damp_fs, 1000) << mark;
        EXPECT_EQ(r.box_side_A, 105.8539383112111) << mark;
        EXPECT_EQ(r.steps, 2000000) << mark;
    }
}

TEST(RunSettings, ClashesNameTheOptionsOfBothSides)
{
    RecordedRun started;
    started.written = started.started = true;
    started.dt_fs = 10;
    started.damp_fs = 1000;
    started.box_side_A = box_side_for_strands(1.4);
    started.steps = 2000000;
    const double box = box_side_for_strands(1.4);
    const struct {
        MeltRun run;
        double box_A;
        const char* clash;
    } cases[] = {
        {run_of(20, 10, 1000), box, ""},
        {run_of(20, 20, 1000), box, "--dt 10, not --dt 20"},
        {run_of(40, 20, 1000), box, "--dt 10, not --dt 20"},
        {run_of(20, 10, 3000), box, "--damp 1000, not --damp 3000"},
        {run_of(20, 10, 1000), box_side_for_strands(1), "--strands 1.4, not --strands 1"},
        // More time extends the run; less would leave it past its end.
        {run_of(30, 10, 1000), box, ""},
        {run_of(10, 10, 1000), box, "--time 20, not --time 10"},
        {run_of(12, 15, 300), box_side_for_strands(0.5),
         "--dt 10 --damp 1000 --strands 1.4 --time 20, not --dt 15 --damp 300 --strands 0.5 --time 12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings_clash(started, c.run, c.box_A), c.clash);
    // A run written but never started, or never written, takes any settings.
    RecordedRun planned = started;
    planned.started = false;
    EXPECT_EQ(settings_clash(planned, run_of(30, 15, 300), box), "");
    EXPECT_EQ(settings_clash(RecordedRun{}, run_of(30, 15, 300), box), "");
}

} // namespace
} // namespace quenlix::test
