// What a sequence file holds besides its bases: the first line of each kind
// of thing the reader warns about, however the bytes arrive.
#include <string>

#include "builder/sequence_file.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

struct Expected {
    long first_header;
    char header_mark;
    long second_record;
    long skipped_u;
    long skipped_n;
    long skipped_other;
    char other_letter;
};

void expect_notes(const SequenceNotes& n, const Expected& e)
{
    EXPECT_EQ(n.first_header, e.first_header);
    EXPECT_EQ(n.header_mark, e.header_mark);
    EXPECT_EQ(n.second_record, e.second_record);
    EXPECT_EQ(n.skipped_u, e.skipped_u);
    EXPECT_EQ(n.skipped_n, e.skipped_n);
    EXPECT_EQ(n.skipped_other, e.skipped_other);
    EXPECT_EQ(n.other_letter, e.other_letter);
}

TEST(SequenceNotes, FirstLineOfEachKind)
{
    struct Case {
        std::string contents;
        Expected expected;
    };
    const Case cases[] = {
        {"ACGT\nacgt\n", {0, 0, 0, 0, 0, 0, 0}},
        // Header letters are not noted as skipped: the header warning covers the line.
        {">chrUN1 Homo\nACGT\n", {1, '>', 0, 0, 0, 0, 0}},
        {"; comment Ux\n>one\nAC\n>two\nGT\n>three\n", {1, ';', 4, 0, 0, 0, 0}},
        {"ACGU\nNNN\nRYK\nuuu\n", {0, 0, 0, 1, 2, 3, 'R'}},
        // '>' counts only at the start of a line.
        {"AC>GT\n  >x\n", {0, 0, 0, 0, 0, 2, 'x'}},
        {"AC\r\nGx\r\n>h\r\n", {3, '>', 0, 0, 0, 2, 'x'}},
        // Digits, blanks, punctuation and bytes outside ASCII are no letters.
        {std::string("1 a-c*g.t \x80\xe9\0\n", 14), {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        SequenceNotes whole;
        note_sequence_bytes(whole, c.contents.data(), c.contents.size());
        expect_notes(whole, c.expected);
        // One byte at a time, as across the reader's chunk boundaries.
        SequenceNotes bytewise;
        for (char byte : c.contents)
            note_sequence_bytes(bytewise, &byte, 1);
        expect_notes(bytewise, c.expected);
    }
}

TEST(SequenceNotes, ClassifiesBytesByTheirUnsignedValue)
{
    for (int b = 0; b < 256; ++b) {
        const SequenceByte kind = classify_sequence_byte(static_cast<unsigned char>(b));
        const std::string bases = "acgtACGT";
        SequenceByte want = SequenceByte::other;
        if (bases.find(char(b)) != std::string::npos && b != 0)
            want = SequenceByte::base;
        else if (b == 'u' || b == 'U')
            want = SequenceByte::letter_u;
        else if (b == 'n' || b == 'N')
            want = SequenceByte::letter_n;
        else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))
            want = SequenceByte::other_letter;
        EXPECT_EQ(kind, want) << b;
    }
}

} // namespace
} // namespace quenlix::test
