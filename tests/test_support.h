// Helpers shared by the tests: running the built binary, scratch directories,
// and the failures that stages throw.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/fail.h"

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
// The names in `dir` that start with a dot (the tools' temporary files).
std::vector<std::string> hidden_files(const std::string& dir);

// Fixed pseudo-random mixes of A, C, G and T, the same on every run: `nbp`
// letters by the Park-Miller generator from `seed`, with a line break after
// every `per_line` letters when it is not 0; and by the linear congruential
// recurrence of the C library's example rand, from `seed`.
std::string park_miller_bases(std::size_t nbp, unsigned long seed, std::size_t per_line = 0);
std::string congruential_bases(int nbp, unsigned seed);

// The shipped example directory and the test data directory.
std::string source_dir();
std::string test_data(const std::string& name);

// The Failure that `action` throws; status -1 and the message "returned"
// when it returns.
template <class Action>
::quenlix::Failure failure_of(Action&& action)
{
    try {
        action();
    } catch (const ::quenlix::Failure& failure) {
        return failure;
    }
    return ::quenlix::Failure(-1, "returned");
}

} // namespace quenlix::test

// The failure `statement` throws, checked for its status and for a message
// that `pattern` (ECMAScript) finds; a statement that returns is a failure of
// the test.
#define EXPECT_FAILURE(statement, expected_status, pattern)                                            \
    do {                                                                                             \
        const ::quenlix::Failure failure_ = ::quenlix::test::failure_of([&] { statement; });        \
        EXPECT_EQ(failure_.status, (expected_status)) << failure_.message;                           \
        EXPECT_TRUE(::std::regex_search(failure_.message, ::std::regex(pattern)))                      \
            << "message: " << failure_.message << "\nexpected to match: " << (pattern);               \
    } while (0)
