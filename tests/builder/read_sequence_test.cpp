// The sequence reader: which bytes count as bases, the site counts and the
// zero-filled site array of the duplex it reads, and the files it and the
// sequence-file test refuse.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "builder/builder.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

bool all_zero(const BuiltSite& s)
{
    return s.x == 0 && s.y == 0 && s.z == 0 && s.mass == 0 && s.charge == 0 && s.name[0] == 0 &&
           s.resname[0] == 0 && s.resid == 0 && s.type == 0;
}

void expect_read(const std::string& contents, const std::string& bases)
{
    ScratchDir dir;
    write_file(dir.file("seq"), contents);
    const BuiltModel b = unplaced_duplex(read_sequence(dir.file("seq")));
    EXPECT_EQ(b.sequence.base, bases);
    int n = int(bases.size());
    EXPECT_EQ(b.nbp, n);
    EXPECT_EQ(b.nsite, 6 * n - 2);
    EXPECT_EQ(b.nsite_strand, 3 * n - 1);
    ASSERT_EQ(b.site.size(), std::size_t(6 * n - 2));
    for (const BuiltSite& s : b.site)
        EXPECT_TRUE(all_zero(s));
}

TEST(ReadSequence, KeepsOnlyTheBaseLetters)
{
    struct Case {
        std::string contents;
        std::string bases;
    };
    const Case cases[] = {
        {"acgt\nACGT\n", "ACGTACGT"},
        {"AC GT", "ACGT"},
        {"A\r\nC\r\nG\r\nT\r\n", "ACGT"},
        {"ACNGT", "ACGT"},
        {"ACUGTRY", "ACGT"},
        {">chr1\nGATTACA\n", "CGATTACA"},
        {"1 a-c;g\tt.", "ACGT"},
        {std::string("A\0C\x80G\xe7T\xff\xc1", 9), "ACGT"},
        {"g", "G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        expect_read(c.contents, c.bases);
    }
}

// Far longer than one read of the file, so letters at every chunk boundary count.
TEST(ReadSequence, LongFileReadToTheEnd)
{
    const std::string pattern("acGTn\r\nTG x\0", 12);
    std::string contents;
    for (std::size_t i = 0; contents.size() < 300007; ++i)
        contents += pattern[i % pattern.size()];
    std::string bases;
    for (char c : contents) {
        if (c == 'a' || c == 'A') bases += 'A';
        if (c == 'c' || c == 'C') bases += 'C';
        if (c == 'g' || c == 'G') bases += 'G';
        if (c == 't' || c == 'T') bases += 'T';
    }
    expect_read(contents, bases);
}

TEST(ReadSequenceDeath, FileWithoutBasesEndsTheRun)
{
    for (const std::string contents : {"", "NNNN xyz 123\n\n"}) {
        SCOPED_TRACE(contents);
        ScratchDir dir;
        write_file(dir.file("seq"), contents);
        EXPECT_FAILURE(read_sequence(dir.file("seq")), 11, "^ERROR: cannot allocate memory for atom\n$");
    }
}

// A read that fails part-way would give a shortened sequence: the run stops.
TEST(ReadSequenceDeath, ReadErrorEndsTheRun)
{
    ScratchDir dir;
    EXPECT_FAILURE(read_sequence(dir.path), 1, "^The file " + dir.path + " does not exist or cannot be opened.\n$");
}

// A sequence of no bases has no sites; one past the most a duplex holds is
// refused before its sites are allocated.
TEST(UnplacedDuplex, SequencesWithoutRoomForTheirSitesEndTheRun)
{
    for (std::size_t bases : {std::size_t(0), max_duplex_bases + 1}) {
        SCOPED_TRACE(bases);
        EXPECT_FAILURE(unplaced_duplex(Sequence{std::string(bases, 'A')}), 11,
                       "^ERROR: cannot allocate memory for atom\n$");
    }
}

// The test before the read: what the reader cannot open is refused with its
// message, and nothing is opened that would take a pipe's data.
TEST(CheckSequenceFile, RefusesWhatTheReaderCannotOpen)
{
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGT\n");
    ::mkdir(dir.file("dir").c_str(), 0755);
    for (const std::string name : {"missing", "dir", ""}) {
        SCOPED_TRACE(name);
        const std::string path = name.empty() ? name : dir.file(name);
        EXPECT_FAILURE(check_sequence_file(path), 1, "^The file " + path + " does not exist or cannot be opened.\n$");
    }
    EXPECT_FAILURE(check_sequence_file(dir.file("seq")), -1, "^returned$");
}

// A pipe without a writer: a test that opened it would wait there for one
// (and, once one came, take its data from the reader). The test must return
// without opening it; if it waits, a writer is let in so that it ends.
TEST(CheckSequenceFile, LeavesANamedPipeToTheReader)
{
    ScratchDir dir;
    const std::string path = dir.file("seq.fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::future<Failure> checked =
        std::async(std::launch::async, [&path] { return failure_of([&path] { check_sequence_file(path); }); });
    const bool returned = checked.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!returned)
        ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_TRUE(returned) << "the test opened the pipe and waited for a writer";
    EXPECT_EQ(checked.get().status, -1);
}

} // namespace
} // namespace quenlix::test
