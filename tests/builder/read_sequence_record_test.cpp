// The companions' reading of a sequence file: FASTA headers and comments
// skipped, the one record or the chosen one, upper-case bases. The refusals
// are tested through quenlix-export (tests/export/run_export_test.cpp).
#include <string>

#include "builder/sequence_file.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

TEST(ReadSequenceRecord, BasesOfTheRecord)
{
    struct Case {
        std::string contents;
        std::string record;
        std::string bases;
    };
    const Case cases[] = {
        {"acgt\nACGT\n", "", "ACGTACGT"},
        {">chr1 a human chromosome\nGATTACA\n", "", "GATTACA"},
        {"; old-style comment with acgt\n>x\nGA TT\r\nACA\n", "", "GATTACA"},
        {">one\nAAAA\n>two desc\nccgg\n>three\nTTTT\n", "two", "CCGG"},
        {">one\nAAAA\n>two\nCCGG\n", "one", "AAAA"},
        // Only the first word names the record; the name may hold any other byte.
        {">a|b:1 two\nGG\n>two\nCC\n", "a|b:1", "GG"},
        {">one\tname\nGG\n>name\nCC\n", "name", "CC"},
        // A header at the very end of the file, without a line end.
        {">one\nACGT\n>two", "one", "ACGT"},
        // Letters other than bases are skipped, as quenlix skips them.
        {">r\nACNGUT\n", "", "ACGT"},
        {"1 acgt 11\n", "", "ACGT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        ScratchDir dir;
        write_file(dir.file("s.fa"), c.contents);
        EXPECT_EQ(read_sequence_record(dir.file("s.fa"), c.record, "quenlix-test").base, c.bases);
    }
}

// Far longer than one read of the file: headers and letters across chunk boundaries.
TEST(ReadSequenceRecord, LongFileOfManyRecords)
{
    std::string contents;
    std::string wanted;
    for (int r = 0; r < 3000; ++r) {
        contents += ">rec" + std::to_string(r) + " some description\n";
        for (int line = 0; line < 3; ++line) {
            std::string bases;
            for (int i = 0; i < 20; ++i)
                bases += "acgT"[(r + line + i) % 4];
            contents += bases + "\n";
            if (r == 2717)
                for (char c : bases)
                    wanted += char(c >= 'a' ? c - 'a' + 'A' : c);
        }
    }
    ASSERT_GT(contents.size(), std::size_t(3) << 16);
    ScratchDir dir;
    write_file(dir.file("many.fa"), contents);
    EXPECT_EQ(read_sequence_record(dir.file("many.fa"), "rec2717", "quenlix-test").base, wanted);
}

} // namespace
} // namespace quenlix::test
