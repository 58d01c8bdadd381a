// Helpers shared by the tests: running the built binary, scratch directories,
// and death tests that read a stage's message from standard output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quenlix::test {

struct CommandResult {
    int status = -1;      // exit status, or 128 + signal
    std::string out;      // standard output
    std::string err;      // standard error
};

// Runs the quenlix binary with `args` in directory `cwd`.
CommandResult run_quenlix_binary(const std::vector<std::string>& args, const std::string& cwd);

// Runs any program (`argv[0]` a path) in `cwd`, with an optional shell prefix
// such as "ulimit -v 100000;" applied before it.
CommandResult run_program(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::string& shell_prefix = "");

// A fresh empty directory under the system's temporary directory, removed
// when the object goes.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& contents);
bool file_exists(const std::string& path);

// The shipped example directory and the test data directory.
std::string source_dir();
std::string test_data(const std::string& name);

} // namespace quenlix::test

// A death test whose message is read from standard output: the statement runs
// with standard output sent to standard error, which the death test captures.
#define EXPECT_EXIT_STDOUT(statement, status, regex)                                                 \
    EXPECT_EXIT(                                                                                     \
        {                                                                                            \
            ::fflush(stdout);                                                                        \
            ::dup2(2, 1);                                                                            \
            statement;                                                                               \
        },                                                                                           \
        ::testing::ExitedWithCode(status), regex)
