// Building from the sequence file as the user runs it: files that cannot be
// read or hold no bases, and the structure files of a good one.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability/sanitizer_build.h"
#include "run/run.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string cannot_open(const std::string& name)
{
    return "The file " + name + " does not exist or cannot be opened.\n";
}

TEST(BuildAndWrite, UnusableSequenceFilesEndTheRunBeforeAnyOutput)
{
    struct Case {
        const char* what;
        void (*make)(const ScratchDir&); // creates "seq" in the directory, or not
        int status;
        std::string message;
        std::string warnings; // standard error
    };
    const Case cases[] = {
        {"missing", [](const ScratchDir&) {}, 1, cannot_open("seq"), ""},
        {"directory", [](const ScratchDir& d) { ::mkdir(d.file("seq").c_str(), 0755); }, 1,
         cannot_open("seq"), ""},
        {"empty", [](const ScratchDir& d) { write_file(d.file("seq"), ""); }, 11,
         "ERROR: cannot allocate memory for atom\n", ""},
        {"no bases", [](const ScratchDir& d) { write_file(d.file("seq"), ">x1\nNNNN uuu\n"); }, 11,
         "ERROR: cannot allocate memory for atom\n",
         "quenlix: warning: seq line 1 starts with '>', as a FASTA header or comment does; its letters a, c, g and t "
         "are read as bases all the same\n"
         "quenlix: warning: seq line 2: u skipped, not read as T; only a, c, g and t are bases\n"
         "quenlix: warning: seq line 2: N skipped; only a, c, g and t are bases\n"},
    };
    const std::string banner = banner_text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        c.make(dir);
        std::vector<std::string> before = entries(dir.path);
        CommandResult r = run_quenlix_binary({"seq", "300", "100", "2007"}, dir.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, banner + c.message);
        EXPECT_EQ(r.err, c.warnings);
        EXPECT_EQ(entries(dir.path), before);
    }
}

TEST(BuildAndWrite, FileWithoutReadPermission)
{
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGT\n");
    ::chmod(dir.file("seq").c_str(), 0);
    if (::access(dir.file("seq").c_str(), R_OK) == 0)
        GTEST_SKIP() << "permissions do not bind this user";
    CommandResult r = run_quenlix_binary({"seq", "300", "100", "2007"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner_text() + cannot_open("seq"));
    EXPECT_EQ(entries(dir.path), std::vector<std::string>{"seq"});
}

// A sparse file far larger than the memory allowed: no room for its text.
TEST(BuildAndWrite, NoMemoryForTheSequenceText)
{
    if (address_sanitizer_build)
        GTEST_SKIP() << "a memory limit cannot bind a binary built with AddressSanitizer";
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGT");
    ASSERT_EQ(::truncate(dir.file("seq").c_str(), 2000000000), 0);
    CommandResult r = run_program({QUENLIX_BINARY, "seq", "300", "100", "2007"}, dir.path,
                                  "ulimit -v 400000;");
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(r.out, banner_text() + "ERROR: cannot allocate memory for sequence.base\n");
    EXPECT_EQ(entries(dir.path), std::vector<std::string>{"seq"});
}

// The name is used as typed, path and extension included. The later stages
// may stop the run; the structure files are written before them.
TEST(BuildAndWrite, WritesTheStructureFilesNamedAfterTheSequenceFile)
{
    ScratchDir dir;
    ::mkdir(dir.file("in").c_str(), 0755);
    write_file(dir.file("in/ac.seq.txt"), "ac\n");
    run_quenlix_binary({"in/ac.seq.txt", "300", "100", "2007"}, dir.path);
    const std::string head = "REMARK Created by quenlix. Varrow et al.\nREMARK \n"
                             "ATOM      1  S   ADE     1      -3.316   6.316   2.976  1.00  0.00\n";
    EXPECT_EQ(read_file(dir.file("in/ac.seq.txt.pdb")).substr(0, head.size()), head);
    EXPECT_TRUE(file_exists(dir.file("in/ac.seq.txt.allatom.pdb")));
}

// A PDB file that cannot be created is reported and the run goes on to the
// all-atom file.
TEST(BuildAndWrite, GoesOnWhenThePdbFileCannotBeCreated)
{
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGT\n");
    ::mkdir(dir.file("seq.pdb").c_str(), 0755);
    CommandResult r = run_quenlix_binary({"seq", "300", "100", "2007"}, dir.path);
    EXPECT_NE(r.err.find("Could not open seq.pdb for writing!\n"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("seq.pdb")));
    EXPECT_TRUE(file_exists(dir.file("seq.allatom.pdb")));
}

// A named pipe is read whole: the file test must not take bytes from it.
TEST(BuildAndWrite, ReadsASequenceFromANamedPipe)
{
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.file("seq.fifo").c_str(), 0600), 0);
    CommandResult r = run_program({QUENLIX_BINARY, "seq.fifo", "300", "100", "2007"}, dir.path,
                                  "(printf 'ACGTACGTAC\\n' > seq.fifo &);");
    // Ten base pairs make 58 sites; the run then stops for want of a parameter file.
    EXPECT_EQ(read_file(dir.file("seq.fifo.crd")).substr(0, 3), "58\n") << r.out;
}

} // namespace
} // namespace quenlix::test
