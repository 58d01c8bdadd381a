// A run's series from its logs: starts one after the other, each resumed one
// replacing what the earlier wrote from its first step on, a piece's first
// step repeated, a line cut short by a kill, lines among the rows that are no
// rows, and tables without the order parameters passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "melt/melt.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

const char header[] = "Step Atoms Temp PotEng v_paired v_separation \n";

std::string row(long step, int paired, double separation)
{
    return "  " + std::to_string(step) + " 34 300.1 -12.5 " + std::to_string(paired) + " " +
           std::to_string(separation) + " \n";
}

TEST(ReadRunSeries, StartsPiecesAndCutLines)
{
    ScratchDir dir;
    // First start: a table without order parameters (another run's), then
    // two pieces of the run, the second beginning with the first's last
    // step, a warning among the rows, and a last line cut by the kill.
    write_file(dir.file("log.0.lammps"),
               std::string("LAMMPS (29 Sep 2021)\nStep Atoms Temp PotEng \n 0 34 0 -1 \nLoop time of 0 on 1 procs\n") +
                   header + row(0, 6, 1.5) + row(1000, 5, 2.5) + "Loop time of 1 on 1 procs for 1000 steps\n" +
                   "write_restart run.restart.tmp\n" + header + row(1000, 5, 2.5) +
                   "WARNING: something the engine says (src/x.cpp:1)\n" + row(2000, 4, 3.5) + row(3000, 3, 4.5) +
                   "  4000 34 30");
    // The resumed start goes on from the restart at step 2 000.
    write_file(dir.file("log.1.lammps"), std::string(header) + row(2000, 1, 30.5) + row(3000, 0, 40.5) +
                                             row(4000, 0, 50.5) + "Loop time of 1 on 1 procs\n");
    MeltRun run;
    run.salt_mM = 150;
    run.temperature_K = 330;
    run.replica = 2;
    const RunSeries s = read_run_series(dir.path, run);
    EXPECT_EQ(s.salt_mM, 150);
    EXPECT_EQ(s.temperature_K, 330);
    EXPECT_EQ(s.replica, 2);
    EXPECT_EQ(s.time_ns, (std::vector<double>{0, 0.01, 0.02, 0.03, 0.04}));
    EXPECT_EQ(s.paired_count, (std::vector<int>{6, 5, 1, 0, 0}));
    EXPECT_EQ(s.strand_separation, (std::vector<double>{1.5, 2.5, 30.5, 40.5, 50.5}));
}

// The rows' times are their steps of the run's own time step.
TEST(ReadRunSeries, TimesOfTheRunsTimeStep)
{
    ScratchDir dir;
    write_file(dir.file("log.0.lammps"), std::string(header) + row(0, 6, 1.5) + row(667, 5, 2.5) + row(1334, 4, 3.5));
    const struct {
        double dt_fs;
        std::vector<double> time_ns;
    } cases[] = {
        {10, {0, 0.00667, 0.01334}},
        {15, {0, 667 * 15 / 1e6, 1334 * 15 / 1e6}},
        {12.5, {0, 667 * 12.5 / 1e6, 1334 * 12.5 / 1e6}},
    };
    for (const auto& c : cases) {
        MeltRun run;
        run.dt_fs = c.dt_fs;
        EXPECT_EQ(read_run_series(dir.path, run).time_ns, c.time_ns) << c.dt_fs;
    }
}

TEST(ReadRunSeries, NoLogNoSeries)
{
    ScratchDir dir;
    const RunSeries s = read_run_series(dir.path, MeltRun{});
    EXPECT_TRUE(s.time_ns.empty() && s.paired_count.empty() && s.strand_separation.empty());
}

} // namespace
} // namespace quenlix::test
