// The sweep's output: a named file appears whole or not at all, an old one is
// replaced in one step, and every failure is reported.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::size_t entries_in(const std::string& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

TEST(SweepOutput, FileAppearsOnlyWhenComplete)
{
    ScratchDir dir;
    const std::string path = dir.file("table.csv");
    write_file(path, "old contents\n");
    SweepOutput out;
    ASSERT_TRUE(open_sweep_output(out, path, -1));
    write_sweep_output(out, "a,b\n");
    write_sweep_output(out, "1,2\n");
    EXPECT_EQ(read_file(path), "old contents\n"); // untouched while being written
    EXPECT_EQ(entries_in(dir.path), 2u);
    ASSERT_TRUE(close_sweep_output(out)) << out.error;
    EXPECT_EQ(read_file(path), "a,b\n1,2\n");
    EXPECT_EQ(entries_in(dir.path), 1u); // no temporary file left
}

TEST(SweepOutput, FailedRenameLeavesNoFile)
{
    ScratchDir dir;
    const std::string path = dir.file("table.csv");
    SweepOutput out;
    ASSERT_TRUE(open_sweep_output(out, path, -1));
    write_sweep_output(out, "a,b\n");
    // Something takes the name meanwhile: a directory that is not empty.
    std::filesystem::create_directory(path);
    write_file(path + "/x", "");
    EXPECT_FALSE(close_sweep_output(out));
    EXPECT_NE(out.error.find(path + ": "), std::string::npos) << out.error;
    EXPECT_EQ(entries_in(dir.path), 1u);
}

TEST(SweepOutput, FailedWriteIsReported)
{
    int full = ::open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    SweepOutput out;
    ASSERT_TRUE(open_sweep_output(out, "", full));
    write_sweep_output(out, "a,b\n");
    EXPECT_FALSE(close_sweep_output(out));
    EXPECT_EQ(out.error, "standard output: No space left on device");
    ::close(full);
}

TEST(SweepOutput, UnwritablePlacesAreFoundBeforeTheRun)
{
    ScratchDir dir;
    std::string error;
    EXPECT_TRUE(output_writable(dir.file("new.csv"), error));
    EXPECT_FALSE(output_writable(dir.file("missing/new.csv"), error));
    EXPECT_EQ(error, dir.file("missing") + ": No such file or directory");
    EXPECT_FALSE(output_writable(dir.path, error));
    EXPECT_EQ(error, dir.path + ": Is a directory");
    SweepOutput out;
    EXPECT_FALSE(open_sweep_output(out, dir.file("missing/new.csv"), -1));
}

} // namespace
} // namespace quenlix::test
