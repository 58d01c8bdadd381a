// Hostile places to write, for the four tools: an output name that is a
// named pipe, a character device, a symbolic link, a private file, a
// directory or /dev/full, a file system that fills up, a file-size limit, and
// a standard output that is full or closed. Each run ends with its expected
// status and message, never with a signal; a target that is no regular file
// stays what it was and gets the table or the structure in place; no
// temporary file is left. Also: a sweep killed while it writes, and a named
// pipe as the sequence file of every tool.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace quenlix::test {
namespace {

std::string shipped_parameters() { return read_file(source_dir() + "/examples/coarse_grain.param"); }

// 80 base pairs in a fixed mix: structure files of a few hundred kilobytes.
std::string mixed_sequence(std::size_t nbp) { return park_miller_bases(nbp, 7) + "\n"; }

std::string without_date(const std::string& out)
{
    return std::regex_replace(out, std::regex("Date and Time: [^\n]*\n"), "Date and Time: -\n");
}

struct Tool {
    const char* name;
    std::vector<std::string> argv; // argv[0] is the binary
    std::string target;             // the output file the cases put in the way
};

const Tool tools[] = {
    {"quenlix", {QUENLIX_BINARY, "seq", "300", "100", "2007"}, "seq.pdb"},
    {"quenlix-export", {QUENLIX_EXPORT_BINARY, "-o", "out", "seq"}, "out.std.pdb"},
    // 2001 conditions: a table of about half a megabyte.
    {"quenlix-sweep", {QUENLIX_SWEEP_BINARY, "-o", "out.csv", "-t", "200:400:0.1", "seq", "2007"}, "out.csv"},
    // The pair list: cut, it is the file LAMMPS would still run.
    {"quenlix-lammps", {QUENLIX_LAMMPS_BINARY, "-o", "out", "seq", "300", "100", "2007"}, "out.lammps.pairs"},
};
constexpr std::size_t tool_count = sizeof tools / sizeof tools[0];

// The three files of quenlix-lammps, which appear together or not at all.
const char* const lammps_files[] = {"out.lammps.data", "out.lammps.pairs", "out.lammps.in"};

// The sweep without -o writes its table on standard output.
std::vector<std::string> to_stdout(const Tool& tool)
{
    std::vector<std::string> argv;
    for (std::size_t i = 0; i < tool.argv.size(); ++i) {
        if (std::string(tool.name) == "quenlix-sweep" && tool.argv[i] == "-o")
            ++i;
        else
            argv.push_back(tool.argv[i]);
    }
    return argv;
}

enum class Kind {
    fifo,
    char_device,
    symlink,
    private_file,
    directory,
    dev_full,
    half_full_tmpfs,
    file_size_limit,
    stdout_full,
    stdout_closed,
};

struct Expected {
    int status;
    std::string err; // ECMAScript pattern that standard error must match
};

struct Case {
    const char* what;
    Kind kind;
    Expected by_tool[tool_count]; // quenlix, quenlix-export, quenlix-sweep, quenlix-lammps
};

// A tmpfs mounted for one case, unmounted when it goes.
struct Mount {
    std::string dir;
    bool mounted = false;
    explicit Mount(const std::string& d) : dir(d)
    {
        std::filesystem::create_directory(dir);
        const std::string command = "mount -t tmpfs -o size=512k tmpfs '" + dir + "' 2>/dev/null";
        mounted = std::system(command.c_str()) == 0;
    }
    ~Mount()
    {
        if (mounted)
            std::system(("umount '" + dir + "'").c_str());
    }
};

TEST(HostileOutput, EveryToolOnEveryKindOfTarget)
{
    const std::string none = "^$";
    const Case cases[] = {
        {"named pipe with a reader", Kind::fifo, {{0, none}, {0, none}, {0, none}, {0, none}}},
        {"character device", Kind::char_device, {{0, none}, {0, none}, {0, none}, {0, none}}},
        {"symbolic link to a file", Kind::symlink, {{0, none}, {0, none}, {0, none}, {0, none}}},
        {"file of mode 0600", Kind::private_file, {{0, none}, {0, none}, {0, none}, {0, none}}},
        {"directory",
         Kind::directory,
         {{2, "^Could not open seq\\.pdb for writing!\n$"},
          {3, "^Could not open out\\.std\\.pdb for writing!\n$"},
          {3, "^quenlix-sweep: cannot write out\\.csv: Is a directory\n$"},
          {3, "^quenlix-lammps: cannot write out\\.lammps\\.pairs: Is a directory\n$"}}},
        {"symbolic link to /dev/full",
         Kind::dev_full,
         {{2, "^Could not write seq\\.pdb!\n$"},
          {3, "^Could not write out\\.std\\.pdb!\n$"},
          {3, "^quenlix-sweep: cannot write out\\.csv: No space left on device\n$"},
          {3, "^quenlix-lammps: cannot write out\\.lammps\\.pairs: No space left on device\n$"}}},
        {"tmpfs filled halfway",
         Kind::half_full_tmpfs,
         {{2, "Could not write seq\\.allatom\\.pdb!\n"},
          {3, "Could not write out\\.allatom\\.(std\\.pdb|cif)!\n"},
          {3, "^quenlix-sweep: cannot write out\\.csv: No space left on device\n$"},
          {3, "^quenlix-lammps: cannot write out\\.lammps\\.(data|pairs): No space left on device\n$"}}},
        {"file-size limit",
         Kind::file_size_limit,
         {{2, "Could not write seq\\.allatom\\.pdb!\n"},
          {3, "Could not write out\\.allatom\\.std\\.pdb!\n"},
          {3, "^quenlix-sweep: cannot write out\\.csv: File too large\n$"},
          {3, "^quenlix-lammps: cannot write out\\.lammps\\.data: File too large\n$"}}},
        {"standard output full",
         Kind::stdout_full,
         {{1, "^Could not write the report!\n$"},
          {3, "^quenlix-export: cannot write the listing on standard output\n$"},
          {3, "^quenlix-sweep: cannot write standard output: No space left on device\n$"},
          {3, "^quenlix-lammps: cannot write standard output\n$"}}},
        {"standard output closed",
         Kind::stdout_closed,
         {{1, "^Could not write the report!\n$"},
          {3, "^quenlix-export: cannot write the listing on standard output\n$"},
          {3, "^quenlix-sweep: cannot write standard output: Bad file descriptor\n$"},
          {3, "^quenlix-lammps: cannot write standard output\n$"}}},
    };
    const std::string sequence = mixed_sequence(80);

    for (std::size_t t = 0; t < tool_count; ++t) {
        const Tool& tool = tools[t];
        SCOPED_TRACE(tool.name);
        // The file as a run into a plain directory writes it.
        ScratchDir plain;
        write_file(plain.file("seq"), sequence);
        write_file(plain.file("coarse_grain.param"), shipped_parameters());
        const CommandResult ref = run_program(tool.argv, plain.path);
        ASSERT_EQ(ref.status, 0) << ref.err;
        const std::string expected = read_file(plain.file(tool.target));
        ASSERT_FALSE(expected.empty());

        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ScratchDir dir;
            std::string work = dir.path;
            std::unique_ptr<Mount> mount;
            if (c.kind == Kind::half_full_tmpfs) {
                mount = std::make_unique<Mount>(dir.file("fs"));
                if (!mount->mounted) {
                    std::printf("[  SKIPPED ] %s, %s: no tmpfs can be mounted here\n", tool.name, c.what);
                    continue;
                }
                work = mount->dir;
            }
            write_file(work + "/seq", sequence);
            write_file(work + "/coarse_grain.param", shipped_parameters());
            const std::string target = work + "/" + tool.target;

            std::string prefix, before, redirect, after;
            std::vector<std::string> argv = tool.argv;
            switch (c.kind) {
            case Kind::fifo:
                ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
                before = "timeout 20 cat '" + target + "' >'" + dir.file("captured") + "' & reader=$!; ";
                after = "; wait $reader";
                break;
            case Kind::char_device:
                if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    std::printf("[  SKIPPED ] %s, %s: no device node can be made here\n", tool.name, c.what);
                    continue;
                }
                break;
            case Kind::symlink:
                write_file(work + "/real", "an older file\n");
                ASSERT_EQ(::symlink("real", target.c_str()), 0);
                break;
            case Kind::private_file:
                write_file(target, "an older file\n");
                ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
                break;
            case Kind::directory:
                ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
                break;
            case Kind::dev_full:
                ASSERT_EQ(::symlink("/dev/full", target.c_str()), 0);
                break;
            case Kind::half_full_tmpfs:
                write_file(work + "/filler", std::string(256 * 1024, 'x'));
                break;
            case Kind::file_size_limit:
                prefix = "ulimit -f 64;"; // 512-byte blocks: 32 KiB, room for the messages
                break;
            case Kind::stdout_full:
                argv = to_stdout(tool);
                redirect = " >/dev/full";
                break;
            case Kind::stdout_closed:
                argv = to_stdout(tool);
                redirect = " >&-";
                break;
            }
            const std::string script = before + "timeout 60 \"$@\"" + redirect + "; status=$?" + after + "; exit $status";
            std::vector<std::string> command{"/bin/sh", "-c", script, "sh"};
            command.insert(command.end(), argv.begin(), argv.end());
            const CommandResult r = run_program(command, work, prefix);

            const Expected& e = c.by_tool[t];
            EXPECT_EQ(r.status, e.status) << r.err;
            EXPECT_TRUE(std::regex_search(r.err, std::regex(e.err))) << "stderr: " << r.err << "\nexpected: " << e.err;
            EXPECT_EQ(hidden_files(work), std::vector<std::string>{}) << "a temporary file is left";
            // A file that could not be written is not left looking complete:
            // a regular file of its name never appears.
            const std::regex unwritten("Could not write ([^\n]+)!\n");
            for (std::sregex_iterator m(r.err.begin(), r.err.end(), unwritten), end; m != end; ++m) {
                struct stat left {};
                const std::string name = work + "/" + (*m)[1].str();
                EXPECT_FALSE(::lstat(name.c_str(), &left) == 0 && S_ISREG(left.st_mode)) << (*m)[1] << " is left";
            }

            // The LAMMPS files of a failed run: none of them new, the others
            // as they were (absent).
            const bool lammps = std::string(tool.name) == "quenlix-lammps";
            if (lammps && r.status != 0 && c.kind != Kind::stdout_full && c.kind != Kind::stdout_closed) {
                for (const char* name : lammps_files) {
                    struct stat left {};
                    const std::string path = work + "/" + name;
                    EXPECT_FALSE(name != tool.target && ::lstat(path.c_str(), &left) == 0) << name << " is left";
                }
            }

            struct stat st {};
            const bool exists = ::lstat(target.c_str(), &st) == 0;
            switch (c.kind) {
            case Kind::fifo:
                EXPECT_TRUE(exists && S_ISFIFO(st.st_mode));
                EXPECT_TRUE(read_file(dir.file("captured")) == expected) << "the pipe's reader got another text";
                break;
            case Kind::char_device:
                EXPECT_TRUE(exists && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3));
                break;
            case Kind::symlink:
                EXPECT_TRUE(exists && S_ISLNK(st.st_mode));
                EXPECT_TRUE(read_file(work + "/real") == expected) << "the linked file got another text";
                break;
            case Kind::private_file:
                EXPECT_EQ(st.st_mode & 07777, 0600u);
                EXPECT_TRUE(read_file(target) == expected) << "the file got another text";
                break;
            case Kind::directory:
                EXPECT_TRUE(exists && S_ISDIR(st.st_mode));
                break;
            case Kind::dev_full: {
                EXPECT_TRUE(exists && S_ISLNK(st.st_mode));
                std::error_code ec;
                EXPECT_EQ(std::filesystem::read_symlink(target, ec).string(), "/dev/full");
                break;
            }
            case Kind::half_full_tmpfs:
            case Kind::file_size_limit:
                // The sweep's table and the LAMMPS files appear whole or not at all.
                if (std::string(tool.name) == "quenlix-sweep" || lammps) {
                    EXPECT_FALSE(exists);
                }
                break;
            case Kind::stdout_full:
            case Kind::stdout_closed:
                // Nothing meant for standard output lands in a file.
                if (std::string(tool.name) != "quenlix-sweep") {
                    EXPECT_TRUE(read_file(target) == expected) << "the file got another text";
                }
                break;
            }
        }
    }
}

// A model too large for a PDB file: an older PDB file of the name is removed,
// or, when it cannot be, the export says so and fails; a directory of the
// name is no such file and stays.
TEST(HostileOutput, ExportLeavesOutThePdbFilesOfALargeModel)
{
    const std::string note = "out.std.pdb: not written, the model does not fit the PDB format; see out.cif\n";
    const struct {
        const char* what;
        bool directory;   // the older entry is an empty directory
        bool unremovable; // in a sticky directory, owned by another user than the export's
        int status;
        std::string err;
    } cases[] = {
        {"an older file", false, false, 0, ""},
        {"an empty directory", true, false, 0, ""},
        {"an older file that cannot be removed", false, true, 3,
         "quenlix-export: cannot remove the older out.std.pdb: Operation not permitted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir.file("seq"), std::string(3000, 'G') + "\n");
        if (c.directory)
            ASSERT_EQ(::mkdir(dir.file("out.std.pdb").c_str(), 0755), 0);
        else
            write_file(dir.file("out.std.pdb"), "an earlier model\n");
        std::string prefix;
        if (c.unremovable) {
            // Only a user other than the file's owner is kept from removing
            // it: as root, the export runs as nobody.
            if (::geteuid() != 0)
                GTEST_SKIP() << "needs root, to run the export as another user";
            ASSERT_EQ(::chmod(dir.path.c_str(), 01777), 0);
            prefix = "exec setpriv --reuid=65534 --regid=65534 --clear-groups";
        }
        const std::string command = prefix + " \"$@\"";
        const CommandResult r =
            run_program({"/bin/sh", "-c", command, "sh", QUENLIX_EXPORT_BINARY, "-o", "out", "seq"}, dir.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
        struct stat st {};
        const bool exists = ::lstat(dir.file("out.std.pdb").c_str(), &st) == 0;
        EXPECT_EQ(exists, c.directory || c.unremovable);
        if (c.directory) {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        }
        EXPECT_TRUE(file_exists(dir.file("out.cif")));
    }
}

// Starts `argv` in `cwd` with the default action for every signal the test
// sends, its output thrown away.
pid_t spawn_in(const std::vector<std::string>& argv, const std::string& cwd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Starts `argv` in `dir`, sends `sig` once a hidden file appears there (or
// the run ends first) and returns the wait status of the run.
int signalled_while_writing(const std::vector<std::string>& argv, const std::string& dir, int sig)
{
    const pid_t pid = spawn_in(argv, dir);
    if (pid <= 0)
        return 0;
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (hidden_files(dir).empty() && std::chrono::steady_clock::now() < give_up &&
           ::waitpid(pid, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    ::kill(pid, sig);
    ::waitpid(pid, &status, 0);
    return status;
}

// A sweep stopped by a signal while its table is being written: the old
// table stays; its temporary file goes with it, but for SIGKILL, which no
// process can act on, where the hidden file is left and is never taken for
// the output by a later sweep.
TEST(HostileOutput, SweepStoppedWhileWriting)
{
    const std::vector<std::string> big{QUENLIX_SWEEP_BINARY, "-o", "out.csv", "-t", "1:1000:1", "-s", "0:999:1",
                                       "seq", "2007"};
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        write_file(dir.file("seq"), "ACGT\n");
        write_file(dir.file("coarse_grain.param"), shipped_parameters());
        write_file(dir.file("out.csv"), "an older table\n");
        int status = 0;
        // A fast machine may finish the table before the signal lands: try again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            status = signalled_while_writing(big, dir.path, sig);
            if (WIFSIGNALED(status))
                break;
            write_file(dir.file("out.csv"), "an older table\n");
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "the sweep was never caught while writing";
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(read_file(dir.file("out.csv")), "an older table\n");
        const std::vector<std::string> left = hidden_files(dir.path);
        if (sig != SIGKILL) {
            EXPECT_EQ(left, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(std::regex_match(left[0], std::regex("\\.quenlix\\.[0-9]+\\.[0-9]+\\.tmp"))) << left[0];
        const CommandResult again =
            run_program({QUENLIX_SWEEP_BINARY, "-o", "out.csv", "seq", "2007"}, dir.path);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(read_file(dir.file("out.csv")).rfind("temperature,", 0), 0u);
        EXPECT_EQ(hidden_files(dir.path), left);
    }
}

// Each tool stopped by SIGINT, SIGTERM or SIGHUP while one of its files is
// under its temporary name: it dies of that signal, leaves no temporary
// file, and no file of a final name is cut (quenlix-lammps: none of its
// three files appears).
TEST(HostileOutput, EveryToolStoppedWhileWritingLeavesNoTemporaryFile)
{
    const struct {
        const char* name;
        std::vector<std::string> argv;
        std::size_t nbp;                 // a run long enough to be caught while writing
        std::vector<std::string> outputs; // compared with an undisturbed run when present
    } runs[] = {
        {"quenlix", {QUENLIX_BINARY, "seq", "300", "100", "2007"}, 6000,
         {"seq.crd", "seq.psf", "seq.pdb", "seq.allatom.pdb"}},
        {"quenlix-export", {QUENLIX_EXPORT_BINARY, "-o", "out", "seq"}, 6000,
         {"out.std.pdb", "out.std.psf", "out.std.crd", "out.cif", "out.allatom.cif"}},
        {"quenlix-sweep", {QUENLIX_SWEEP_BINARY, "--write-structures", "-o", "out.csv", "seq", "2007"}, 6000,
         {"seq.crd", "seq.psf", "seq.pdb", "seq.allatom.pdb", "out.csv"}},
        {"quenlix-lammps", {QUENLIX_LAMMPS_BINARY, "-o", "out", "seq", "300", "100", "2007"}, 10000, {}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const std::string sequence = mixed_sequence(run.nbp);
        ScratchDir plain;
        write_file(plain.file("seq"), sequence);
        write_file(plain.file("coarse_grain.param"), shipped_parameters());
        ASSERT_EQ(run_program(run.argv, plain.path).status, 0);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(strsignal(sig));
            int status = 0;
            bool caught = false;
            // A fast machine may finish before the signal lands: try again.
            for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
                ScratchDir dir;
                write_file(dir.file("seq"), sequence);
                write_file(dir.file("coarse_grain.param"), shipped_parameters());
                status = signalled_while_writing(run.argv, dir.path, sig);
                caught = WIFSIGNALED(status);
                if (!caught)
                    continue;
                EXPECT_EQ(WTERMSIG(status), sig);
                EXPECT_EQ(hidden_files(dir.path), std::vector<std::string>{}) << "a temporary file is left";
                for (const std::string& name : run.outputs) {
                    if (file_exists(dir.file(name))) {
                        EXPECT_TRUE(read_file(dir.file(name)) == read_file(plain.file(name))) << name << " is cut";
                    }
                }
                if (run.outputs.empty()) {
                    // A signal after the last rename finds the whole set in place.
                    int present = 0;
                    for (const char* name : lammps_files)
                        present += file_exists(dir.file(name)) ? 1 : 0;
                    EXPECT_TRUE(present == 0 || present == 3) << present << " of the three files appeared alone";
                }
            }
            EXPECT_TRUE(caught) << "never caught while writing";
        }
    }
}

// quenlix killed outright while it writes its all-atom file: the files
// under their final names are whole, the one being written is not among them.
TEST(HostileOutput, QuenlixKilledWhileWritingLeavesNoCutFile)
{
    const char* const outputs[] = {"seq.crd", "seq.psf", "seq.pdb", "seq.allatom.pdb"};
    const std::vector<std::string> argv{QUENLIX_BINARY, "seq", "300", "100", "2007"};
    const std::string sequence = mixed_sequence(6000);
    ScratchDir plain;
    write_file(plain.file("seq"), sequence);
    write_file(plain.file("coarse_grain.param"), shipped_parameters());
    ASSERT_EQ(run_program(argv, plain.path).status, 0);
    bool caught = false;
    for (int attempt = 0; attempt < 3 && !caught; ++attempt) {
        ScratchDir dir;
        write_file(dir.file("seq"), sequence);
        write_file(dir.file("coarse_grain.param"), shipped_parameters());
        const pid_t pid = spawn_in(argv, dir.path);
        ASSERT_GT(pid, 0);
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The third file is in place and the fourth under way.
        while (!(file_exists(dir.file("seq.pdb")) &&
                 (!hidden_files(dir.path).empty() || file_exists(dir.file("seq.allatom.pdb")))) &&
               std::chrono::steady_clock::now() < give_up && ::waitpid(pid, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        caught = WIFSIGNALED(status);
        for (const char* name : outputs) {
            if (file_exists(dir.file(name))) {
                EXPECT_TRUE(read_file(dir.file(name)) == read_file(plain.file(name))) << name << " is cut";
            }
        }
    }
    EXPECT_TRUE(caught) << "quenlix was never caught while writing";
}

// A named pipe as the sequence file is read once, whole, by every tool that
// reads one, 20 runs each, against a run on a regular file.
TEST(HostileOutput, NamedPipeAsTheSequenceFile)
{
    const std::string sequence = mixed_sequence(40);
    const struct {
        const char* name;
        std::vector<std::string> argv;
        std::string file; // compared with the regular-file run, besides standard output
    } readers[] = {
        {"quenlix", {QUENLIX_BINARY, "seq", "300", "100", "2009"}, "seq.crd"},
        {"quenlix-sweep", {QUENLIX_SWEEP_BINARY, "-t", "290,300", "seq", "2009"}, ""},
        {"quenlix-export", {QUENLIX_EXPORT_BINARY, "seq"}, "seq.std.pdb"},
    };
    // The writer is stopped if the tool never opens the pipe.
    const std::string script = "printf '%s' \"$SEQUENCE\" >seq & writer=$!; timeout 10 \"$@\"; status=$?; "
                               "kill $writer 2>/dev/null; wait $writer; exit $status";
    for (const auto& tool : readers) {
        SCOPED_TRACE(tool.name);
        ScratchDir plain;
        write_file(plain.file("seq"), sequence);
        write_file(plain.file("coarse_grain.param"), shipped_parameters());
        const CommandResult ref = run_program(tool.argv, plain.path);
        ASSERT_EQ(ref.status, 0) << ref.out << ref.err;
        int failed = 0;
        std::string first_failure;
        for (int run = 0; run < 20; ++run) {
            ScratchDir dir;
            write_file(dir.file("coarse_grain.param"), shipped_parameters());
            ASSERT_EQ(::mkfifo(dir.file("seq").c_str(), 0644), 0);
            std::vector<std::string> command{"/bin/sh", "-c", script, "sh"};
            command.insert(command.end(), tool.argv.begin(), tool.argv.end());
            const CommandResult r = run_program(command, dir.path, "export SEQUENCE='" + sequence + "';");
            const bool same = r.status == 0 && without_date(r.out) == without_date(ref.out) &&
                              (tool.file.empty() || read_file(dir.file(tool.file)) == read_file(plain.file(tool.file)));
            if (!same && failed++ == 0)
                first_failure = "status " + std::to_string(r.status) + ": " + r.err + r.out.substr(0, 200);
        }
        EXPECT_EQ(failed, 0) << first_failure;
    }
}

} // namespace
} // namespace quenlix::test
