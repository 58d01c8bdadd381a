// The file owner: which names are replaced and which written in place, the
// set of files committed together, and the temporary files a terminating
// signal removes before the process dies of it.
#include "files/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace quenlix::test {
namespace {

ino_t inode_of(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool write_whole(const std::string& path, const std::string& text)
{
    OutputFile out;
    return open_output(out, path) && write_output(out, text.data(), text.size()) && close_output(out, false);
}

// A regular file of one link is replaced by a new file of its mode; a file
// reached through a link, or one with another name, is rewritten where it
// is, so that its other names see the new text.
TEST(OutputFile, ReplacedOrWrittenInPlace)
{
    const struct {
        const char* what;
        bool link;       // the name is a symbolic link to "real"
        bool hard_link;  // "real" has a second name, "other"
        bool replaced;   // a new file takes the name
    } cases[] = {
        {"a regular file", false, false, true},
        {"a symbolic link", true, false, false},
        {"a file with another hard link", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string real = dir.file("real");
        write_file(real, "older\n");
        ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
        if (c.hard_link) {
            ASSERT_EQ(::link(real.c_str(), dir.file("other").c_str()), 0);
        }
        const std::string name = c.link ? dir.file("name") : real;
        if (c.link) {
            ASSERT_EQ(::symlink("real", name.c_str()), 0);
        }
        const ino_t before = inode_of(real);

        ASSERT_TRUE(write_whole(name, "newer\n"));
        EXPECT_EQ(read_file(real), "newer\n");
        EXPECT_EQ(inode_of(real) != before, c.replaced);
        if (c.hard_link) {
            EXPECT_EQ(read_file(dir.file("other")), "newer\n");
        }
        struct stat st {};
        ASSERT_EQ(::lstat(name.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.link);
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(hidden_files(dir.path), std::vector<std::string>{});
    }
}

// Files finished but not committed keep their temporary names; one that
// fails to commit, or is given up, leaves nothing and its older file as it
// was.
TEST(OutputFile, OnlyCommittedFilesTakeTheirNames)
{
    ScratchDir dir;
    write_file(dir.file("a"), "older a\n");
    OutputFile a, b;
    ASSERT_TRUE(open_output(a, dir.file("a")));
    ASSERT_TRUE(open_output(b, dir.file("b")));
    ASSERT_TRUE(write_output(a, "new a\n", 6));
    ASSERT_TRUE(write_output(b, "new b\n", 6));
    ASSERT_TRUE(finish_output(a, true));
    ASSERT_TRUE(finish_output(b, false));
    EXPECT_EQ(hidden_files(dir.path).size(), 2u);
    EXPECT_EQ(read_file(dir.file("a")), "older a\n");
    EXPECT_FALSE(file_exists(dir.file("b")));
    ASSERT_TRUE(commit_output(a));
    abandon_output(b);
    EXPECT_EQ(read_file(dir.file("a")), "new a\n");
    EXPECT_FALSE(file_exists(dir.file("b")));
    EXPECT_EQ(hidden_files(dir.path), std::vector<std::string>{});

    // Something takes the name meanwhile: a directory that is not empty.
    OutputFile c;
    ASSERT_TRUE(open_output(c, dir.file("c")));
    std::filesystem::create_directory(dir.file("c"));
    write_file(dir.file("c/x"), "");
    EXPECT_FALSE(close_output(c, false));
    EXPECT_EQ(c.error, EISDIR);
    EXPECT_EQ(hidden_files(dir.path), std::vector<std::string>{});
}

// In a child: three files under their temporary names, then `sig` raised.
// Returns the child's wait status.
int child_signalled_while_writing(const std::string& dir, int sig, void (*before)())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        before();
        {
            OutputFile files[3];
            for (int k = 0; k < 3; ++k)
                if (!open_output(files[k], dir + "/f" + std::to_string(k)) || !write_output(files[k], "x\n", 2))
                    ::_exit(2);
            ::raise(sig);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

void keep_defaults()
{
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, SIG_DFL);
}

// SIGINT, SIGTERM and SIGHUP remove the temporary files, then end the
// process with the signal itself.
TEST(OutputFile, TerminatingSignalsRemoveTheTemporaryFiles)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        const int status = child_signalled_while_writing(dir.path, sig, keep_defaults);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(hidden_files(dir.path), std::vector<std::string>{});
    }
}

// A signal the caller ignores stays ignored: the process goes on, and its
// files are given up as any that are not committed.
TEST(OutputFile, AnIgnoredSignalStaysIgnored)
{
    ScratchDir dir;
    const int status = child_signalled_while_writing(dir.path, SIGTERM, [] { std::signal(SIGTERM, SIG_IGN); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(hidden_files(dir.path), std::vector<std::string>{});
}

} // namespace
} // namespace quenlix::test
