// Runs on several threads are runs on one: quenlix on a duplex large enough
// to write its files on several threads, with QUENLIX_THREADS=1, 3 and
// unset (every core), gives the same status, report, messages on standard
// error and files, also when some files cannot be written and when the run
// stops after them; quenlix-sweep gives the same table and messages.
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace quenlix::test {
namespace {

const char* const outputs[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};
const char* const thread_settings[] = {"export QUENLIX_THREADS=1;", "export QUENLIX_THREADS=3;",
                                       "unset QUENLIX_THREADS;"};

std::string mixed_sequence(std::size_t nbp) { return park_miller_bases(nbp, 5, 60) + "\n"; }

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
            const CommandResult r =
                run_program({QUENLIX_BINARY, "seq", "300", "100", c.model}, dir.path, threads + c.prefix);
            Outcome o;
            o.status = r.status;
            o.out = std::regex_replace(r.out, std::regex("Date and Time: [^\n]*\n"), "Date and Time: -\n");
            o.err = r.err;
            o.files = files_of(dir.path, names);
            outcomes.push_back(o);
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
    } cases[] = {
        {"CSV, 2007", {"-t", "280:370:5", "-s", "10:100:10", "seq", "2007"}, false},
        {"JSON, 2009", {"-f", "json", "-t", "280:370:5", "-s", "0,10:100:10", "seq", "2009"}, false},
        {"progress on a terminal", {"-t", "280:370:5", "-s", "10:100:10", "-o", "out.csv", "seq", "2007"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CommandResult> results;
        for (const char* threads : thread_settings) {
            SCOPED_TRACE(threads);
            ScratchDir dir;
            write_file(dir.file("seq"), mixed_sequence(420));
            write_file(dir.file("coarse_grain.param"), parameters);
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

} // namespace
} // namespace quenlix::test
