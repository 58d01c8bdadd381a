// run_melt: the quenlix-melt driver, from the command line to the runs and
// their analysis.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "builder/sequence_file.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "energy/solution.h"
#include "melt/melt.h"
#include "melt/melt_campaign.h"
#include "pipeline/pipeline.h"

namespace quenlix {

namespace {

// The second strand of the duplex is the first's reverse complement.
bool self_complementary(const std::string& s)
{
    std::string rc(s.rbegin(), s.rend());
    // GAATTC reversed is CTTAAG, and its complement is GAATTC again, so it is self-complementary.
    // Any letter but A, T and G becomes G, so the test expects capital A, C, G and T only.
    for (char& c : rc)
        c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
    return rc == s;
}

// Every condition has physical constants, as quenlix-lammps requires.
void check_conditions(const MeltOptions& o)
{
    // Salts are in mM and solution_of is given them times 0.001, in mol/l. melt() calls this
    // before it makes the directory, so a refused condition leaves nothing behind.
    for (double s : o.salts_mM)
        for (double t : o.temperatures)
            if (std::string problem = condition_problem(solution_of(t, s * 0.001, o.model_version)); !problem.empty())
                fail(exit_refused, "quenlix-melt: refused condition temperature %g K, salt %g mM: %s\n", t, s,
                     problem.c_str());
}

// One tool at a time writes and runs a campaign: a second one would start
// the same runs beside the first's. The lock is DIR/melt.lock's, held while
// the file is open (and let go by the system when the tool ends, however).
struct CampaignLock {
    // -1 stands for no open file, and the destructor then closes nothing.
    int fd = -1;
    CampaignLock() = default;
    CampaignLock(const CampaignLock&) = delete;
    CampaignLock& operator=(const CampaignLock&) = delete;
    // Leaves -1 in the source, so that only one object closes the descriptor; a second close could
    // let go of the lock or hit another file given the same number.
    CampaignLock(CampaignLock&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    ~CampaignLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

CampaignLock lock_campaign(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        fail(exit_write_failed, "quenlix-melt: cannot make the directory %s: %s\n", dir.c_str(), ec.message().c_str());
    CampaignLock lock;
    const std::string path = dir + "/melt.lock";
    // O_CLOEXEC keeps the descriptor out of the started runs: an flock lasts while any copy of the
    // descriptor is open, so a run outliving the tool would otherwise keep the campaign locked.
    lock.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock.fd < 0)
        fail(exit_write_failed, "quenlix-melt: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    // LOCK_NB makes a second tool stop with a message instead of waiting for the first to finish.
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
        fail(exit_refused, "quenlix-melt: %s is in use by another quenlix-melt (%s is locked)\n", dir.c_str(),
             path.c_str());
    return lock;
}

int default_jobs(const MeltOptions& o, std::size_t runs)
{
    // hardware_concurrency may return 0 when the number of cores is not known.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, int(cores) / o.ranks);
    // On 16 cores with 4 ranks a run, 4 runs fit side by side, but a campaign of 3 runs gets 3.
    // The result is at least 1 even with more ranks than cores, as run_campaign needs.
    return std::max(1, std::min(jobs, int(std::max<std::size_t>(runs, 1))));
}

std::vector<RunSeries> complete_series(const MeltOptions& o, const std::vector<MeltRun>& runs)
{
    std::vector<RunSeries> series;
    for (const MeltRun& run : runs) {
        const std::string dir = run_directory(o, run);
        // Unfinished runs are left out without a message, which lets --analyse work on a campaign
        // still going.
        if (run_complete(dir))
            series.push_back(read_run_series(dir, run));
    }
    return series;
}

int melt(int argc, char** argv, const char* version)
{
    MeltCommand command = parse_melt_command_line(argc, argv);
    if (command.action != CommandAction::run)
        return answer_command("quenlix-melt", command.action, command.error, melt_help_text().c_str(), version);
    const MeltOptions& o = command.options;
    check_conditions(o);
    const std::string sequence = read_sequence_record(o.seqfile, "", "quenlix-melt").base;
    const std::vector<MeltRun> runs = melt_runs(o);
    const double side = box_side_for_strands(o.strands_mM);
    MeltSystem system;
    system.sequence = sequence;
    system.n_base_pairs = int(sequence.size());
    system.self_complementary = self_complementary(sequence);
    system.box_side_A = side;
    system.report_concentration_uM = o.report_concentration_uM;

    if (!o.analyse) {
        // Held to the end of this block, through the writing and all the runs; the analysis after
        // it works without the lock.
        const CampaignLock lock = lock_campaign(o.dir);
        // Must come before write_campaign: the settings of an earlier start are known only from
        // each run's run.sh, which is about to be written again.
        check_run_settings(o, runs, side);
        // Found once, as the companions find it, for every run's files.
        MeltOptions found = o;
        found.param = companion_parameter_file("quenlix-melt", o.param);
        write_campaign(found, runs, side, version);
        if (o.plan) {
            std::printf("%zu runs in %s/runs: sh %s/runs/NAME/run.sh runs one, sbatch %s/melt.sbatch all\n",
                        runs.size(), o.dir.c_str(), o.dir.c_str(), o.dir.c_str());
            return exit_ok;
        }
        const std::vector<MeltRun> failed = run_campaign(o, runs, default_jobs(o, runs.size()));
        // One failed run ends the tool before the analysis, though the other runs were still
        // carried through; --analyse can then be used on the complete ones.
        if (!failed.empty()) {
            for (const MeltRun& run : failed)
                std::fprintf(stderr, "quenlix-melt: run %s failed; see %s/run.out and its log.*.lammps\n",
                             run.name.c_str(), run_directory(o, run).c_str());
            return exit_run_failed;
        }
    }
    // This path skipped the block above but needs the same check: read_run_series turns steps into
    // ns with the dt asked for now, so another --dt would give wrong times.
    if (o.analyse)
        check_run_settings(o, runs, side);
    const std::vector<RunSeries> series = complete_series(o, runs);
    if (series.empty())
        fail(exit_refused, "quenlix-melt: no run of the campaign in %s is complete yet\n", o.dir.c_str());
    analyse_campaign(o, system, series);
    return exit_ok;
}

} // namespace

int run_melt(int argc, char** argv, const char* version)
{
    return run_tool(stderr, "the melting campaign", [&] { return melt(argc, argv, version); });
}

} // namespace quenlix
