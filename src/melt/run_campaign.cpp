// run_campaign: the job scripts of the runs that are not complete, a few at
// a time, each as its own process, with a progress line on a terminal.
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "melt/melt.h"
#include "melt/melt_campaign.h"

namespace quenlix {

namespace {

// Of a type that a handler may write while the main loop reads it; 0 means no signal has come, as
// signal numbers start at 1.
volatile std::sig_atomic_t stop_signal = 0;

// Does nothing but store the number, since little else is allowed in a handler; run_campaign does
// the killing and waiting when its loop next looks.
void note_signal(int signal) { stop_signal = signal; }

// A signal that would end the tool ends its runs first: each run is a
// process group of its own (its shell, mpirun, LAMMPS), so a run is never
// left going on beside the same run started again.
struct SignalsToRuns {
    struct sigaction old[3];
    static constexpr int signals[3] = {SIGINT, SIGTERM, SIGHUP};
    SignalsToRuns()
    {
        struct sigaction sa {};
        // A caught signal returns to its default action on exec, so the shells started meanwhile
        // do not inherit this handler and SIGTERM still ends them.
        sa.sa_handler = note_signal;
        sigemptyset(&sa.sa_mask);
        for (int k = 0; k < 3; ++k)
            ::sigaction(signals[k], &sa, &old[k]);
    }
    // Puts the earlier actions back when run_campaign returns, so that Ctrl-C during the analysis
    // ends the tool in the ordinary way.
    ~SignalsToRuns()
    {
        for (int k = 0; k < 3; ++k)
            ::sigaction(signals[k], &old[k], nullptr);
    }
};

// Starts `sh run.sh` of a run, its output to run.out in its directory; -1 if
// no process could be started.
pid_t start_run(const std::string& dir)
{
    // Built before the fork, so that the child allocates no memory between fork and exec.
    const std::string script = dir + "/run.sh", out = dir + "/run.out";
    const pid_t pid = ::fork();
    if (pid > 0)
        ::setpgid(pid, pid); // as the child does: whichever comes first
    // The parent leaves here, with the child's pid or with -1 if fork failed; only the child goes
    // on.
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);
    // Appends, so a resumed run keeps the output of its earlier starts.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // The run is in a background process group, which the terminal would stop if it tried to read
    // from it.
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (null_in >= 0)
        ::dup2(null_in, STDIN_FILENO);
    ::execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

std::string minutes(double seconds)
{
    // The unit changes at 90 s and at 90 min: 89 gives "89 s", 600 gives "10 min" and 5400 gives
    // "1.5 h".
    char text[48];
    if (seconds < 90)
        std::snprintf(text, sizeof text, "%.0f s", seconds);
    else if (seconds < 5400)
        std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
    else
        std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
    return text;
}

// A negative ns_at_start means not measured yet. The speed counts only the ns gained since the
// first display, so work from earlier starts does not make it look faster.
struct Progress {
    bool shown = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double ns_at_start = -1;
};

// "runs 3/16 done, 120.5 of 1600 ns, about 12 min left"
void show_progress(Progress& p, const MeltOptions& o, const std::vector<MeltRun>& runs, std::size_t done)
{
    double ns = 0, total = 0;
    for (const MeltRun& run : runs) {
        const double per_step = run.dt_fs * 1e-6;
        total += double(run.steps) * per_step;
        const std::string dir = run_directory(o, run);
        ns += (run_complete(dir) ? double(run.steps) : double(steps_reached(dir))) * per_step;
    }
    if (p.ns_at_start < 0)
        p.ns_at_start = ns;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
    std::string left = "time left not known yet";
    // With 20 ns at the start, 120 ns after 600 s and 1600 ns in all, the speed is 1/6 ns a
    // second, and the 1480 ns left take 8880 s, shown as "about 2.5 h left".
    if (ns > p.ns_at_start && elapsed > 0)
        left = "about " + minutes((total - ns) / ((ns - p.ns_at_start) / elapsed)) + " left";
    std::fprintf(stderr, "\rquenlix-melt: runs %zu/%zu done, %.1f of %.0f ns, %s\033[K", done, runs.size(), ns, total,
                 left.c_str());
    std::fflush(stderr);
    p.shown = true;
}

} // namespace

// Later rows and later logs overwrite earlier ones, so the result is the last step printed, or 0
// when there is no log or no row.
long long steps_reached(const std::string& run_dir)
{
    long long reached = 0;
    for (int k = 0;; ++k) {
        std::ifstream in(run_dir + "/log." + std::to_string(k) + ".lammps");
        if (!in)
            break;
        std::string line;
        bool in_table = false;
        while (std::getline(in, line)) {
            if (line.rfind("Step ", 0) == 0) {
                in_table = true;
                continue;
            }
            if (!in_table)
                continue;
            long long step = 0;
            // The first line that does not start with a number ends the table, so numbers
            // elsewhere in the log are not taken for steps.
            if (std::sscanf(line.c_str(), " %lld", &step) == 1)
                reached = step;
            else
                in_table = false;
        }
    }
    return reached;
}

// Needs jobs of at least 1, which default_jobs ensures; with 0 nothing would be started and the
// list of failures would come back empty.
std::vector<MeltRun> run_campaign(const MeltOptions& o, const std::vector<MeltRun>& runs, int jobs)
{
    // Points into the caller's runs, which must stay unchanged until this returns.
    std::vector<const MeltRun*> waiting;
    std::size_t done = 0;
    for (const MeltRun& run : runs) {
        if (run_complete(run_directory(o, run)))
            ++done;
        else
            waiting.push_back(&run);
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    Progress progress;
    std::map<pid_t, const MeltRun*> running;
    std::vector<MeltRun> failed;
    std::size_t next = 0;
    const SignalsToRuns signals;
    // Set in the past so that the first progress line does not wait for the two-second interval.
    auto last_shown = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    while (next < waiting.size() || !running.empty()) {
        if (stop_signal != 0) {
            // A negative pid addresses the whole process group, so mpirun and LAMMPS get the
            // signal along with the shell.
            for (const auto& [pid, run] : running)
                ::kill(-pid, SIGTERM);
            for (const auto& [pid, run] : running)
                ::waitpid(pid, nullptr, 0);
            if (progress.shown)
                std::fputc('\n', stderr);
            // Ends as the signal would have ended it.
            const int signal = stop_signal;
            // With the default action back, raising the signal lets the calling shell see that it
            // ended the tool; _Exit is reached only if raise returns.
            std::signal(signal, SIG_DFL);
            std::raise(signal);
            std::_Exit(128 + signal);
        }
        while (next < waiting.size() && int(running.size()) < jobs) {
            const pid_t pid = start_run(run_directory(o, *waiting[next]));
            if (pid < 0) {
                failed.push_back(*waiting[next++]);
                continue;
            }
            running[pid] = waiting[next++];
        }
        if (running.empty())
            break;
        int status = 0;
        // WNOHANG returns at once when no run has ended, which keeps the loop free to notice
        // signals and show progress.
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended > 0) {
            auto it = running.find(ended);
            if (it != running.end()) {
                const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                                run_complete(run_directory(o, *it->second));
                if (ok)
                    ++done;
                else
                    failed.push_back(*it->second);
                running.erase(it);
            }
            // Goes back without sleeping, so the free place is filled at once and other ended runs
            // are collected.
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (terminal && now - last_shown >= std::chrono::seconds(2)) {
            show_progress(progress, o, runs, done);
            last_shown = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (terminal) {
        show_progress(progress, o, runs, done);
        std::fputc('\n', stderr);
    }
    return failed;
}

} // namespace quenlix
