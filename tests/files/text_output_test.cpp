// Buffered output of the structure files: the owner closes its file on every
// path, large outputs keep their order, and a file that cannot be created or
// written is reported on standard error while the run goes on.
#include "files/text_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace quenlix::test {
namespace {

std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Text of `size` bytes that shows where a piece went missing or moved.
std::string numbered_lines(std::size_t size)
{
    std::string text;
    for (int k = 0; text.size() < size; ++k)
        text += "line " + std::to_string(k) + "\n";
    return text;
}

// A writer that leaves early, without closing (a failure thrown part-way),
// leaves no descriptor behind and nothing cut short under the name: a new
// file never appears, an older one stays as it was. A file closed by its
// writer appears whole, with the mode of the file it replaces.
TEST(TextFile, OnlyAClosedFileTakesItsName)
{
    ScratchDir dir;
    write_file(dir.file("older.txt"), "older\n");
    ASSERT_EQ(::chmod(dir.file("older.txt").c_str(), 0640), 0);
    const std::size_t before = open_descriptors();
    for (const char* name : {"left.txt", "older.txt"}) {
        TextFile out(dir.file(name));
        ASSERT_TRUE(out.is_open());
        put(out.sink, "%5d|%s\n", 42, "early");
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_FALSE(file_exists(dir.file("left.txt")));
    EXPECT_EQ(read_file(dir.file("older.txt")), "older\n");
    {
        TextFile out(dir.file("older.txt"));
        put(out.sink, "%s\n", "whole");
        EXPECT_TRUE(close_text_file(out));
    }
    EXPECT_EQ(read_file(dir.file("older.txt")), "whole\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("older.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1)
        << "a temporary file is left";
}

// Pieces appended through every entry, past the flush threshold several
// times, come out whole and in order; closing twice writes nothing more.
TEST(TextFile, LargeOutputInOrder)
{
    ScratchDir dir;
    const std::string text = numbered_lines(5u << 20);
    const std::size_t before = open_descriptors();
    {
        TextFile out(dir.file("big.txt"));
        ASSERT_TRUE(out.is_open());
        for (std::size_t at = 0; at < text.size(); at += 3000) {
            const std::string piece = text.substr(at, 3000);
            if ((at / 3000) % 3 == 0) {
                put_text(out.sink, piece.data(), piece.size());
            } else if ((at / 3000) % 3 == 1) {
                put(out.sink, "%s", piece.c_str());
            } else {
                out.sink.buffer += piece;
                flush_if_full(out.sink);
            }
        }
        EXPECT_TRUE(close_text_file(out));
        EXPECT_EQ(open_descriptors(), before);
        out.sink.buffer = "after the close";
        EXPECT_TRUE(close_text_file(out));
    }
    EXPECT_EQ(read_file(dir.file("big.txt")), text);
}

std::string without_date(const std::string& out)
{
    return std::regex_replace(out, std::regex("Date and Time: [^\n]*\n"), "Date and Time: -\n");
}

// Each structure file in turn cannot be created (a directory holds its name)
// or cannot be written (it is the full device): quenlix names it once on
// standard error and goes on, with its report and the other three files as
// in a run without the fault, and ends with the status of an unwritten file.
TEST(StructureFileFaults, ReportedOnStandardErrorAndTheRunGoesOn)
{
    const std::string sequence = "ACGTTGCAGG\n";
    const std::string parameters = read_file(source_dir() + "/examples/coarse_grain.param");
    const std::vector<std::string> args = {"seq", "300", "100", "2009"};
    const char* const outputs[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};

    ScratchDir reference;
    write_file(reference.file("seq"), sequence);
    write_file(reference.file("coarse_grain.param"), parameters);
    const CommandResult expected = run_quenlix_binary(args, reference.path);
    ASSERT_EQ(expected.status, 0) << expected.out;
    ASSERT_EQ(expected.err, "");

    struct Fault {
        const char* what;
        void (*make)(const std::string& path);
        const char* message; // with the file's name for %s
    };
    const Fault faults[] = {
        {"cannot be created", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
         "Could not open %s for writing!\n"},
        {"cannot be written", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/full", p.c_str()), 0); },
         "Could not write %s!\n"},
    };
    for (const char* faulty : outputs)
        for (const Fault& fault : faults) {
            const std::string name = "seq" + std::string(faulty);
            SCOPED_TRACE(name + " " + fault.what);
            ScratchDir dir;
            write_file(dir.file("seq"), sequence);
            write_file(dir.file("coarse_grain.param"), parameters);
            fault.make(dir.file(name));

            const CommandResult r = run_quenlix_binary(args, dir.path);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, std::regex_replace(fault.message, std::regex("%s"), name));
            EXPECT_EQ(without_date(r.out), without_date(expected.out));
            for (const char* other : outputs) {
                if (other != faulty) {
                    EXPECT_TRUE(read_file(dir.file("seq" + std::string(other))) ==
                                read_file(reference.file("seq" + std::string(other))))
                        << other << " differs";
                }
            }
        }
}

} // namespace
} // namespace quenlix::test
