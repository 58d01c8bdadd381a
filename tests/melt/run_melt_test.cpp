// quenlix-melt as the user runs it, with a stand-in for LAMMPS: a whole
// campaign, a campaign whose runs are killed and resumed, the plan's scripts
// run as written, the analysis of a half-finished directory, and the
// statuses of bad input, unwritable output and failed runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "melt/melt.h"
#include "melt/melt_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

namespace fs = std::filesystem;

struct MeltFixture : ::testing::Test {
    ScratchDir dir;
    std::string lmp;
    void SetUp() override
    {
        write_file(dir.file("s6.seq"), "GCATGC\n");
        fs::copy_file(source_dir() + "/examples/coarse_grain.param", dir.file("coarse_grain.param"));
        lmp = fake_lmp(dir);
    }
    CommandResult melt(std::vector<std::string> args, const std::string& env = "")
    {
        std::vector<std::string> argv{QUENLIX_MELT_BINARY, "--lmp", lmp};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, dir.path, env);
    }
    std::vector<std::string> lines(const std::string& name) const
    {
        std::vector<std::string> out;
        const std::string text = read_file(dir.file(name));
        std::size_t begin = 0;
        for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
            out.push_back(text.substr(begin, end - begin));
        return out;
    }
};

// --time 0.02: 2 000 steps of 10 fs, rows at 0, 500, …, 2 000.
const std::vector<std::string> campaign = {"-o", "c", "-t", "300,340", "--replicas", "2", "--time", "0.02",
                                           "--jobs", "3", "s6.seq", "2009"};

TEST_F(MeltFixture, CampaignRunsEveryConditionAndReplica)
{
    const CommandResult r = melt(campaign);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines("c/runs.txt"), (std::vector<std::string>{"s100mM_t300K_r0", "s100mM_t300K_r1",
                                                             "s100mM_t340K_r0", "s100mM_t340K_r1"}));
    for (const std::string& run : lines("c/runs.txt")) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(file_exists(dir.file("c/runs/" + run + "/done")));
        // The files of quenlix-lammps at the run's condition.
        const std::string script = read_file(dir.file("c/runs/" + run + "/run.lammps.in"));
        EXPECT_NE(script.find(run.find("t300K") != std::string::npos ? "300 K" : "340 K"), std::string::npos);
        EXPECT_TRUE(file_exists(dir.file("c/runs/" + run + "/run.lammps.data")));
    }
    // Every run its own seed, the box of 1 mM strands.
    const std::vector<std::string> calls = lines("fake-lmp.calls");
    ASSERT_EQ(calls.size(), 4u);
    std::vector<std::string> seeds;
    for (const std::string& call : calls) {
        EXPECT_NE(call.find("-var box 118.41763026451"), std::string::npos) << call;
        EXPECT_EQ(call.find("continue"), std::string::npos) << call;
        const std::size_t at = call.find("-var seed ") + 10;
        seeds.push_back(call.substr(at, call.find(' ', at) - at));
    }
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::unique(seeds.begin(), seeds.end()), seeds.end());
    const std::vector<std::string> series = lines("c/series.csv");
    ASSERT_EQ(series.size(), 1u + 4 * 5);
    EXPECT_EQ(series[0], "salt_mM,temperature_K,replica,time_ns,paired_count,strand_separation");
    EXPECT_EQ(series[1], "100,300,0,0,0,0.25");
    EXPECT_EQ(series[5], "100,300,0,0.02,4,2.25");
    EXPECT_EQ(series[20], "100,340,1,0.02,4,2.25");
    // Done runs are not run again.
    ASSERT_EQ(melt(campaign).status, 0);
    EXPECT_EQ(lines("fake-lmp.calls").size(), 4u);
}

// Every run killed at step 1 500 ends the campaign with status 4, naming
// each run; the same command again resumes each from its restart at 1 000,
// whose rows replace those the killed start wrote from there on.
TEST_F(MeltFixture, KilledRunsAreResumedFromTheirRestart)
{
    CommandResult r = melt(campaign, "export FAKE_STOP_AT=1500;");
    EXPECT_EQ(r.status, 4);
    for (const char* run : {"s100mM_t300K_r0", "s100mM_t300K_r1", "s100mM_t340K_r0", "s100mM_t340K_r1"})
        EXPECT_NE(r.err.find(std::string("quenlix-melt: run ") + run + " failed; see c/runs/" + run + "/run.out"),
                  std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(dir.file("c/series.csv")));
    EXPECT_FALSE(file_exists(dir.file("c/runs/s100mM_t300K_r0/done")));
    // Nothing complete to analyse yet.
    std::vector<std::string> analyse = campaign;
    analyse.insert(analyse.begin(), "--analyse");
    r = melt(analyse);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quenlix-melt: no run of the campaign in c is complete yet\n");

    r = melt(campaign);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> calls = lines("fake-lmp.calls");
    ASSERT_EQ(calls.size(), 8u);
    for (std::size_t k = 4; k < 8; ++k) {
        EXPECT_NE(calls[k].find("-var continue run.restart"), std::string::npos) << calls[k];
        EXPECT_NE(calls[k].find("-log log.1.lammps"), std::string::npos) << calls[k];
        EXPECT_NE(calls[k].find("-var dump frames.1.dump"), std::string::npos) << calls[k];
    }
    const std::vector<std::string> series = lines("c/series.csv");
    ASSERT_EQ(series.size(), 1u + 4 * 5);
    // Steps 0 and 500 from the first start; 1 000 on from the resumed one.
    EXPECT_EQ(std::vector<std::string>(series.begin() + 1, series.begin() + 6),
              (std::vector<std::string>{"100,300,0,0,0,0.25", "100,300,0,0.005,1,0.25", "100,300,0,0.01,3,1.25",
                                        "100,300,0,0.015,4,1.25", "100,300,0,0.02,5,2.25"}));
}

// A complete campaign asked for more time goes on: each run from the
// restart at its old end, its rows continued to the new one.
TEST_F(MeltFixture, MoreTimeExtendsCompleteRuns)
{
    ASSERT_EQ(melt(campaign).status, 0);
    std::vector<std::string> longer = campaign;
    *std::find(longer.begin(), longer.end(), "0.02") = "0.03";
    const CommandResult r = melt(longer);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> calls = lines("fake-lmp.calls");
    ASSERT_EQ(calls.size(), 8u);
    for (std::size_t k = 4; k < 8; ++k) {
        EXPECT_NE(calls[k].find("-var steps 3000 "), std::string::npos) << calls[k];
        EXPECT_NE(calls[k].find("-var continue run.restart"), std::string::npos) << calls[k];
        EXPECT_NE(calls[k].find("-log log.1.lammps"), std::string::npos) << calls[k];
    }
    const std::vector<std::string> series = lines("c/series.csv");
    ASSERT_EQ(series.size(), 1u + 4 * 7);
    // Rows every 5 ps to the new end, each step once.
    const char* times[] = {"0", "0.005", "0.01", "0.015", "0.02", "0.025", "0.03"};
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_EQ(series[1 + k].rfind(std::string("100,300,0,") + times[k] + ",", 0), 0u) << series[1 + k];
    EXPECT_TRUE(file_exists(dir.file("c/runs/s100mM_t300K_r0/done")));
    // Asked for less again, the runs are past that end: refused.
    const CommandResult shorter = melt(campaign);
    EXPECT_EQ(shorter.status, 1);
    EXPECT_NE(shorter.err.find("was started with --time 0.03, not --time 0.02"), std::string::npos) << shorter.err;
}

// A run keeps the time step and damping it was started with: it is written
// with them, resumed with them, and a command with others is refused (run or
// analysis) before anything is written or run.
TEST_F(MeltFixture, ARunIsResumedOnlyWithItsOwnSettings)
{
    std::vector<std::string> slow = campaign;
    slow.insert(slow.begin(), {"--dt", "20", "--damp", "3000"});
    CommandResult r = melt(slow, "export FAKE_STOP_AT=600;");
    EXPECT_EQ(r.status, 4);
    std::vector<std::string> calls = lines("fake-lmp.calls");
    ASSERT_EQ(calls.size(), 4u);
    // 0.02 ns of 20-fs steps, a thermo line every 10 ps.
    EXPECT_NE(calls[0].find("-var steps 1000 -var box 118.41763026451"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(" -var dt 20 -var damp 3000 "), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(" -var thermo_every 500 -var dump_every 5000 "), std::string::npos) << calls[0];
    const std::string script = read_file(dir.file("c/runs/s100mM_t300K_r0/run.sh"));

    std::vector<std::string> analyse = campaign;
    analyse.insert(analyse.begin(), "--analyse");
    for (const std::vector<std::string>& other : {campaign, analyse}) {
        r = melt(other);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quenlix-melt: run c/runs/s100mM_t300K_r0 was started with --dt 20 --damp 3000, not "
                         "--dt 10 --damp 10000: run the campaign with the settings it was started with, or in "
                         "another directory (-o)\n");
    }
    EXPECT_EQ(lines("fake-lmp.calls").size(), 4u);
    EXPECT_EQ(read_file(dir.file("c/runs/s100mM_t300K_r0/run.sh")), script);

    r = melt(slow);
    ASSERT_EQ(r.status, 0) << r.err;
    calls = lines("fake-lmp.calls");
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_NE(calls[7].find(" -var dt 20 -var damp 3000 "), std::string::npos) << calls[7];
    EXPECT_NE(calls[7].find("-var continue run.restart"), std::string::npos) << calls[7];
    // Rows at steps 0, 500 and 1 000 of 20 fs.
    const std::vector<std::string> series = lines("c/series.csv");
    ASSERT_EQ(series.size(), 1u + 4 * 3);
    EXPECT_EQ(series[2].rfind("100,300,0,0.01,", 0), 0u) << series[2];
    EXPECT_EQ(series[3].rfind("100,300,0,0.02,", 0), 0u) << series[3];
}

// The plan runs nothing; its scripts run as written, one by its job script
// and one as the array job's task; the analysis reads the complete runs only.
TEST_F(MeltFixture, PlanScriptsRunAsWrittenAndAnalyseTakesTheCompleteRuns)
{
    std::vector<std::string> plan = campaign;
    plan.insert(plan.begin(), "--plan");
    CommandResult r = melt(plan);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 runs in c/runs: sh c/runs/NAME/run.sh runs one, sbatch c/melt.sbatch all\n");
    EXPECT_FALSE(file_exists(dir.file("fake-lmp.calls")));
    const std::string sbatch = read_file(dir.file("c/melt.sbatch"));
    EXPECT_NE(sbatch.find("#SBATCH --array=0-3\n"), std::string::npos) << sbatch;

    r = run_program({"/bin/sh", "c/runs/s100mM_t340K_r1/run.sh"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    r = run_program({"/bin/sh", "-c", "SLURM_ARRAY_TASK_ID=0 sh " + dir.file("c/melt.sbatch")}, "/");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(dir.file("c/runs/s100mM_t300K_r0/done")));
    EXPECT_TRUE(file_exists(dir.file("c/runs/s100mM_t340K_r1/done")));
    EXPECT_FALSE(file_exists(dir.file("c/runs/s100mM_t300K_r1/done")));

    std::vector<std::string> analyse = campaign;
    analyse.insert(analyse.begin(), "--analyse");
    r = melt(analyse);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> series = lines("c/series.csv");
    ASSERT_EQ(series.size(), 1u + 2 * 5);
    EXPECT_EQ(series[1].rfind("100,300,0,", 0), 0u);
    EXPECT_EQ(series[6].rfind("100,340,1,", 0), 0u);
    EXPECT_EQ(lines("fake-lmp.calls").size(), 2u);
}

// A campaign another quenlix-melt is running is refused, and runs nothing.
TEST_F(MeltFixture, OneToolAtATimeRunsACampaign)
{
    fs::create_directory(dir.file("c"));
    const int fd = ::open(dir.file("c/melt.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    CommandResult r = melt(campaign);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quenlix-melt: c is in use by another quenlix-melt (c/melt.lock is locked)\n");
    EXPECT_FALSE(file_exists(dir.file("fake-lmp.calls")));
    EXPECT_FALSE(file_exists(dir.file("c/runs.txt")));
    ::close(fd);
    r = melt(campaign);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(MeltFixture, StatusesOfBadInputAndOutput)
{
    write_file(dir.file("a-file"), "");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message; // the start of standard error
    } cases[] = {
        {{"-o", "c", "missing.seq", "2009"}, 1, "The file missing.seq does not exist or cannot be opened."},
        {{"-o", "c", "--param", "missing.param", "s6.seq", "2009"}, 1, ""},
        {{"-o", "a-file/c", "--time", "0.01", "s6.seq", "2009"}, 3, "quenlix-melt: cannot make the directory a-file/c:"},
        {{"-o", "c", "--strands", "1.5", "s6.seq", "2009"}, 2, "quenlix-melt: --strands: 1.5 mM gives a box of"},
        {{"s6.seq"}, 2, "quenlix-melt: expected SEQFILE and MODEL\nTry 'quenlix-melt --help'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandResult r = melt(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_FALSE(file_exists(dir.file("fake-lmp.calls")));
    }
    // A LAMMPS that cannot be started fails its runs.
    const CommandResult r = run_program({QUENLIX_MELT_BINARY, "--lmp", dir.file("no-such-lmp"), "-o", "c", "--time",
                                         "0.01", "-t", "300", "s6.seq", "2009"},
                                        dir.path);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("quenlix-melt: run s100mM_t300K_r0 failed; see c/runs/s100mM_t300K_r0/run.out"),
              std::string::npos) << r.err;
}

} // namespace
} // namespace quenlix::test
