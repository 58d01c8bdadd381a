// The sequence reader: which bytes count as bases, the site counts, the
// zero-filled site array, and the files it refuses.
#include <string>

#include "builder/builder.h"
#include "pipeline/run_state.h"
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
    RunState run;
    read_sequence(run, dir.file("seq"));
    const BuiltModel& b = run.built;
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
        RunState run;
        EXPECT_FAILURE(read_sequence(run, dir.file("seq")), 11,
                           "^ERROR: cannot allocate memory for atom\n$");
    }
}

// A read that fails part-way would give a shortened sequence: the run stops.
TEST(ReadSequenceDeath, ReadErrorEndsTheRun)
{
    ScratchDir dir;
    RunState run;
    EXPECT_FAILURE(read_sequence(run, dir.path), 1,
                       "^The file " + dir.path + " does not exist or cannot be opened.\n$");
}

} // namespace
} // namespace quenlix::test
