// Runs of the built binary short of a resource: memory (ulimit -v), file
// size (ulimit -f), file names the system cannot create, and a report that
// cannot be written. The run ends with an allocation message or goes on as
// each writer reports its file, and never ends with a signal.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "reliability/sanitizer_build.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

const char* const outputs[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};

std::string shipped_parameters() { return read_file(source_dir() + "/examples/coarse_grain.param"); }

// A fixed mix of the four bases (Park-Miller generator).
std::string mixed_sequence(std::size_t nbp) { return park_miller_bases(nbp, 1, 60) + "\n"; }

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string last_line(const std::string& text)
{
    const std::size_t start = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return start == std::string::npos ? text : text.substr(start + 1);
}

// Less and less memory for a long sequence: every stage that allocates gets
// its turn to fail, and each failure is one of the allocation messages.
TEST(ResourceFaults, MemoryLimitEndsWithAnAllocationMessage)
{
    if (address_sanitizer_build)
        GTEST_SKIP() << "a memory limit cannot bind a binary built with AddressSanitizer";
    ScratchDir dir;
    write_file(dir.file("seq"), mixed_sequence(3000));
    write_file(dir.file("coarse_grain.param"), shipped_parameters());
    const std::string prefix = "ERROR: cannot allocate memory for ";
    bool any_failed = false;
    for (int limit_kb = 10000; limit_kb <= 46000; limit_kb += 4000) {
        SCOPED_TRACE(testing::Message() << "ulimit -v " << limit_kb);
        const CommandResult r = run_program({QUENLIX_BINARY, "seq", "300", "100", "2007"}, dir.path,
                                            "ulimit -v " + std::to_string(limit_kb) + ";");
        const std::string last = last_line(r.out);
        switch (r.status) {
        case 0:
            EXPECT_EQ(last, "seq.allatom.pdb\n");
            break;
        case 11:
            EXPECT_EQ(last.substr(0, prefix.size()), prefix);
            any_failed = true;
            break;
        case 1: // the contact hash table
            EXPECT_EQ(last, "ERROR: cannot allocate memory for table\n");
            any_failed = true;
            break;
        case 15: // the temporary contact array
            EXPECT_EQ(last, "Cannot allocate nb in read_dnagolik.\n");
            any_failed = true;
            break;
        default:
            ADD_FAILURE() << "status " << r.status << "\n" << last << r.err;
        }
        if (limit_kb == 10000) {
            EXPECT_EQ(r.status, 11) << "the lowest limit must stop the run";
        }
    }
    EXPECT_TRUE(any_failed);
}

// A stream that never ends: the reading stops once it holds more bases than
// a duplex can, before the memory runs out.
TEST(ResourceFaults, EndlessStreamOfBasesIsRefused)
{
    if (address_sanitizer_build)
        GTEST_SKIP() << "a memory limit cannot bind a binary built with AddressSanitizer";
    ScratchDir dir;
    const std::string command = "yes " + std::string(200, 'A') + " | exec \"$0\" /dev/stdin 300 100 2007";
    const CommandResult r = run_program({"/bin/sh", "-c", command, QUENLIX_BINARY}, dir.path, "ulimit -v 1500000;");
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(last_line(r.out), "ERROR: cannot allocate memory for atom\n");
}

// Files larger than the limit, SIGXFSZ ignored: each writer says its file
// could not be written and the run goes on to the report.
TEST(ResourceFaults, FileSizeLimitIsReportedByEveryWriter)
{
    ScratchDir dir;
    write_file(dir.file("seq"), mixed_sequence(200));
    write_file(dir.file("coarse_grain.param"), shipped_parameters());
    // 16 blocks: room for the report on standard output, not for any structure file.
    const CommandResult r = run_program({QUENLIX_BINARY, "seq", "300", "100", "2007"}, dir.path,
                                        "ulimit -f 16; trap '' XFSZ;");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Could not write seq.crd!\nCould not write seq.psf!\nCould not write seq.pdb!\n"
                     "Could not write seq.allatom.pdb!\n");
    EXPECT_TRUE(ends_with(r.out, "Outputted files:\nseq.pdb\nseq.psf\nseq.crd\nseq.allatom.pdb\n"));
}

// Names one over NAME_MAX cannot be created, whatever the user's rights
// (root included): the writers say so and the run goes on.
TEST(ResourceFaults, OutputNamesTooLongToCreate)
{
    struct Case {
        std::size_t length;                  // of the sequence file name
        std::vector<std::string> unwritable; // its outputs
    };
    const Case cases[] = {
        {NAME_MAX - 4, {".allatom.pdb"}},                       // 251 + 4 characters fit
        {NAME_MAX - 3, {".crd", ".psf", ".pdb", ".allatom.pdb"}}, // 252 + 4 do not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ScratchDir dir;
        const std::string name = std::string(c.length - 4, 's') + ".seq";
        write_file(dir.file(name), "ACGTTGCA\n");
        write_file(dir.file("coarse_grain.param"), shipped_parameters());
        const CommandResult r = run_quenlix_binary({name, "300", "100", "2009"}, dir.path);
        EXPECT_EQ(r.status, 2);
        std::string err;
        for (const std::string& ext : c.unwritable)
            err += "Could not open " + name + ext + " for writing!\n";
        EXPECT_EQ(r.err, err);
        for (const char* ext : outputs) {
            const bool written = std::find(c.unwritable.begin(), c.unwritable.end(), ext) == c.unwritable.end();
            EXPECT_EQ(file_exists(dir.file(name + ext)), written) << ext;
        }
        EXPECT_TRUE(ends_with(r.out, name + ".allatom.pdb\n"));
    }
}

// A report that cannot be written is no complete run.
TEST(ResourceFaults, ReportThatCannotBeWrittenFailsTheRun)
{
    ScratchDir dir;
    if (!file_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    write_file(dir.file("seq"), "ACGTTGCA\n");
    write_file(dir.file("coarse_grain.param"), shipped_parameters());
    const CommandResult r =
        run_program({"/bin/sh", "-c", "exec \"$0\" seq 300 100 2009 >/dev/full", QUENLIX_BINARY}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Could not write the report!\n");
    for (const char* ext : outputs)
        EXPECT_TRUE(file_exists(dir.file(std::string("seq") + ext))) << ext;
}

} // namespace
} // namespace quenlix::test
