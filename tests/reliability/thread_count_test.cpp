// Runs on several threads are runs on one: quenlix on a duplex large enough
// to write its files on several threads, with QUENLIX_THREADS=1, 4, 15 and
// unset (every core), gives the same status, report, messages on standard
// error and files, also when some files cannot be written and when the run
// stops after them; quenlix-sweep gives the same table and messages, with
// frames too. QUENLIX_THREADS bounds the threads of a run in all, and an
// address-space limit that a run on one thread fits in takes threads, not
// the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "reliability/sanitizer_build.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

const char* const outputs[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};
const char* const thread_settings[] = {"export QUENLIX_THREADS=1;", "export QUENLIX_THREADS=4;",
                                       "export QUENLIX_THREADS=15;", "unset QUENLIX_THREADS;"};

std::string mixed_sequence(std::size_t nbp) { return park_miller_bases(nbp, 5, 60) + "\n"; }

// `models` copies of the built duplex of `dir`/seq as MODEL records of a PDB
// file, made by a run of quenlix there; returns the file's text.
std::string duplex_models(const std::string& dir, int models)
{
    const CommandResult built = run_program({QUENLIX_BINARY, "seq", "300", "100", "2007"}, dir);
    EXPECT_EQ(built.status, 0) << built.out;
    const std::string pdb = read_file(dir + "/seq.pdb");
    std::string atoms;
    for (std::size_t at = 0, end = 0; at < pdb.size(); at = end + 1) {
        end = pdb.find('\n', at);
        if (end == std::string::npos)
            end = pdb.size();
        if (pdb.compare(at, 4, "ATOM") == 0)
            atoms += pdb.substr(at, end - at) + "\n";
    }
    std::string text;
    for (int m = 1; m <= models; ++m)
        text += "MODEL     " + std::to_string(m) + "\n" + atoms + "ENDMDL\n";
    for (const char* ext : {".crd", ".psf", ".pdb", ".allatom.pdb"})
        std::remove((dir + "/seq" + ext).c_str());
    return text;
}

struct Outcome {
    int status = -1;
    std::string out; // date line blanked
    std::string err;
    std::string files;
};

// Each file as it is left: its text, "(no regular file)", or "(none)".
std::string files_of(const std::string& dir, const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& name : names) {
        struct stat st {};
        const std::string path = dir + "/" + name;
        all += "== " + name + "\n";
        if (::lstat(path.c_str(), &st) != 0)
            all += "(none)\n";
        else if (!S_ISREG(st.st_mode))
            all += "(no regular file)\n";
        else
            all += read_file(path);
    }
    return all;
}

// The run as the cases compare it: the date of the report blanked.
Outcome outcome_of(const CommandResult& r, const std::string& dir, const std::vector<std::string>& names)
{
    Outcome o;
    o.status = r.status;
    o.out = std::regex_replace(r.out, std::regex("Date and Time: [^\n]*\n"), "Date and Time: -\n");
    o.err = r.err;
    o.files = files_of(dir, names);
    return o;
}

// The end of a report, where a failure's message is.
std::string last_lines(const std::string& text)
{
    return text.size() > 300 ? text.substr(text.size() - 300) : text;
}

TEST(ThreadedRuns, QuenlixRunsAsOnOneThread)
{
    const std::string parameters = read_file(source_dir() + "/examples/coarse_grain.param");
    const struct {
        const char* what;
        const char* model;
        bool parameters;
        std::vector<std::string> directories; // outputs made directories first
        std::vector<std::string> full;        // outputs linked to /dev/full
        std::string prefix;
        int status;
        std::vector<std::pair<std::string, std::string>> links{}; // (name, target) made first
    } cases[] = {
        {"complete run, 2007", "2007", true, {}, {}, "", 0},
        {"model 2009 stops after the files", "2009", true, {}, {}, "", 12},
        {"two files in the way of directories", "2007", true, {".crd", ".pdb"}, {}, "", 2},
        {"a full device and a directory", "2007", true, {".allatom.pdb"}, {".psf"}, "", 2},
        {"file-size limit", "2007", true, {}, {}, "ulimit -f 400;", 2},
        {"no parameter file", "2007", false, {}, {}, "", 1},
        // The set-up reads the parameter file: where the structure files
        // reach it, it reads what they left, as one stage after the other.
        {"parameter file a link to a structure file", "2007", false, {}, {}, "", 1,
         {{"coarse_grain.param", "seq.crd"}}},
        {"a structure file a link to the parameter file", "2007", true, {}, {}, "", 1,
         {{"seq.psf", "coarse_grain.param"}}},
    };
    std::vector<std::string> names;
    for (const char* ext : outputs)
        names.push_back(std::string("seq") + ext);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Outcome> outcomes;
        for (const char* threads : thread_settings) {
            SCOPED_TRACE(threads);
            ScratchDir dir;
            write_file(dir.file("seq"), mixed_sequence(420));
            if (c.parameters)
                write_file(dir.file("coarse_grain.param"), parameters);
            for (const std::string& ext : c.directories)
                ASSERT_EQ(::mkdir(dir.file("seq" + ext).c_str(), 0755), 0);
            for (const std::string& ext : c.full)
                ASSERT_EQ(::symlink("/dev/full", dir.file("seq" + ext).c_str()), 0);
            for (const auto& [name, target] : c.links)
                ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0);
            outcomes.push_back(outcome_of(
                run_program({QUENLIX_BINARY, "seq", "300", "100", c.model}, dir.path, threads + c.prefix), dir.path,
                names));
        }
        for (std::size_t k = 1; k < outcomes.size(); ++k) {
            EXPECT_EQ(outcomes[k].status, outcomes[0].status) << thread_settings[k];
            EXPECT_EQ(outcomes[k].out, outcomes[0].out) << thread_settings[k];
            EXPECT_EQ(outcomes[k].err, outcomes[0].err) << thread_settings[k];
            EXPECT_TRUE(outcomes[k].files == outcomes[0].files) << thread_settings[k] << ": the files differ";
        }
        // The cases are what they say they are: a writer's fault is said on
        // standard error, and so is what to do about a full contact array or
        // a parameter file the working directory does not hold.
        EXPECT_EQ(outcomes[0].status, c.status) << outcomes[0].out;
        const bool advised = c.status == 12 || (c.status == 1 && !c.parameters && c.links.empty());
        if (c.directories.empty() && c.full.empty() && c.prefix.empty() && !advised)
            EXPECT_EQ(outcomes[0].err, "");
        else
            EXPECT_NE(outcomes[0].err, "");
    }
}

// The sweep's table, in both formats, and its progress line, which it keeps
// only on a terminal (given here by script(1)): the same bytes on every
// thread count. The conditions are enough for the sweep to use threads.
TEST(ThreadedRuns, SweepRunsAsOnOneThread)
{
    const std::string parameters = read_file(source_dir() + "/examples/coarse_grain.param");
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool terminal;
        bool frames = false;
    } cases[] = {
        {"CSV, 2007", {"-t", "280:370:5", "-s", "10:100:10", "seq", "2007"}, false},
        {"JSON, 2009", {"-f", "json", "-t", "280:370:5", "-s", "0,10:100:10", "seq", "2009"}, false},
        {"progress on a terminal", {"-t", "280:370:5", "-s", "10:100:10", "-o", "out.csv", "seq", "2007"}, true},
        {"frames", {"--coordinates", "models.pdb", "-t", "290,310", "seq", "2007"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CommandResult> results;
        for (const char* threads : thread_settings) {
            SCOPED_TRACE(threads);
            ScratchDir dir;
            write_file(dir.file("seq"), mixed_sequence(420));
            write_file(dir.file("coarse_grain.param"), parameters);
            if (c.frames)
                write_file(dir.file("models.pdb"), duplex_models(dir.path, 9));
            std::vector<std::string> argv{QUENLIX_SWEEP_BINARY};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            if (c.terminal) {
                std::string command;
                for (const std::string& a : argv)
                    command += "'" + a + "' ";
                argv = {"/usr/bin/script", "-qec", command, "/dev/null"};
            }
            CommandResult r = run_program(argv, dir.path, threads);
            if (c.terminal)
                r.out += "== table\n" + read_file(dir.file("out.csv"));
            results.push_back(r);
        }
        ASSERT_EQ(results[0].status, 0) << results[0].err;
        if (c.terminal) {
            EXPECT_NE(results[0].out.find("\rquenlix-sweep: condition 190 of 190"), std::string::npos);
        }
        for (std::size_t k = 1; k < results.size(); ++k) {
            EXPECT_EQ(results[k].status, results[0].status) << thread_settings[k];
            EXPECT_TRUE(results[k].out == results[0].out) << thread_settings[k] << ": the output differs";
            EXPECT_EQ(results[k].err, results[0].err) << thread_settings[k];
        }
    }
}

// The threads of process `pid` now, as the system lists them; 0 once gone.
std::size_t threads_of(pid_t pid)
{
    std::error_code error;
    std::size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error), end;
         !error && it != end; it.increment(error))
        ++n;
    return n;
}

// QUENLIX_THREADS is the number of threads a sweep over frames uses in all,
// the frames' evaluation and the set-up's stages together: the frames come
// through a named pipe, half of them first, and the sweep's threads are
// counted while it waits for the rest. Its table is that of the same frames
// read from a file.
TEST(ThreadedRuns, FramesUseNoMoreThreadsThanSet)
{
    ScratchDir dir;
    write_file(dir.file("seq"), mixed_sequence(420));
    write_file(dir.file("coarse_grain.param"), read_file(source_dir() + "/examples/coarse_grain.param"));
    const std::string models = duplex_models(dir.path, 12);
    write_file(dir.file("models.pdb"), models);
    ASSERT_EQ(::mkfifo(dir.file("frames.pdb").c_str(), 0600), 0);
    for (int threads : {2, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const CommandResult from_file = run_program({QUENLIX_SWEEP_BINARY, "--coordinates", "models.pdb", "seq", "2007"},
                                                    dir.path, "export QUENLIX_THREADS=" + std::to_string(threads) + ";");
        ASSERT_EQ(from_file.status, 0) << from_file.err;

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string table = dir.file("table.csv");
            const int out = ::open(table.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::chdir(dir.path.c_str()) != 0)
                ::_exit(127);
            ::setenv("QUENLIX_THREADS", std::to_string(threads).c_str(), 1);
            ::execl(QUENLIX_SWEEP_BINARY, QUENLIX_SWEEP_BINARY, "--coordinates", "frames.pdb", "seq", "2007",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Opening blocks until the sweep opens the pipe to read.
        const int pipe = ::open(dir.file("frames.pdb").c_str(), O_WRONLY);
        ASSERT_GE(pipe, 0);
        auto write_all = [pipe](const char* at, std::size_t size) {
            while (size > 0) {
                const ssize_t n = ::write(pipe, at, size);
                if (n <= 0)
                    return false;
                at += n;
                size -= std::size_t(n);
            }
            return true;
        };
        const std::size_t half = models.size() / 2;
        EXPECT_TRUE(write_all(models.data(), half));
        std::size_t most = 0;
        for (int poll = 0; poll < 60; ++poll) {
            most = std::max(most, threads_of(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(write_all(models.data() + half, models.size() - half));
        ::close(pipe);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_GE(most, 1u);
        EXPECT_LE(most, std::size_t(threads));
        EXPECT_TRUE(read_file(dir.file("table.csv")) == from_file.out) << "the table differs";
    }
}

// An address-space limit (ulimit -v) that a run on one thread fits in with
// room to spare: every thread count, however many threads it asks for,
// completes as the run on one thread, report and files. The threads' stacks
// are small, and the pool starts no more than the room allows.
TEST(ThreadedRuns, AddressSpaceLimitTakesThreadsNotTheRun)
{
    if (address_sanitizer_build)
        GTEST_SKIP() << "a memory limit cannot bind a binary built with AddressSanitizer";
    const std::string parameters = read_file(source_dir() + "/examples/coarse_grain.param");
    std::vector<std::string> names;
    for (const char* ext : outputs)
        names.push_back(std::string("seq") + ext);
    std::vector<Outcome> outcomes;
    const char* const counts[] = {"1", "4", "15", "256"};
    for (const char* threads : counts) {
        SCOPED_TRACE(std::string("QUENLIX_THREADS=") + threads);
        ScratchDir dir;
        write_file(dir.file("seq"), mixed_sequence(5000));
        write_file(dir.file("coarse_grain.param"), parameters);
        // One thread needs about 24 MB of address space here.
        outcomes.push_back(outcome_of(run_program({QUENLIX_BINARY, "seq", "300", "100", "2007"}, dir.path,
                                                  std::string("ulimit -v 60000; export QUENLIX_THREADS=") + threads +
                                                      ";"),
                                      dir.path, names));
    }
    ASSERT_EQ(outcomes[0].status, 0) << outcomes[0].out;
    for (std::size_t k = 1; k < outcomes.size(); ++k) {
        EXPECT_EQ(outcomes[k].status, 0) << counts[k] << " threads\n" << last_lines(outcomes[k].out);
        EXPECT_TRUE(outcomes[k].out == outcomes[0].out) << counts[k] << " threads: the report differs";
        EXPECT_EQ(outcomes[k].err, outcomes[0].err) << counts[k];
        EXPECT_TRUE(outcomes[k].files == outcomes[0].files) << counts[k] << " threads: the files differ";
    }
}

} // namespace
} // namespace quenlix::test
