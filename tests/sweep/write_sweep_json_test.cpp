// The JSON document of a sweep: its head, whose file names are always valid
// JSON strings whatever bytes they hold, and the frame key first in each row
// when a coordinates file is given, and none otherwise.
#include <string>

#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Builds sweep documents in one string with append_json_head, append_json_row and
// append_json_tail, in that order, and compares the text byte for byte. The values row_of_frame
// sets are spelled out again in row_keys and keys, so a change on one side has to be made on the
// other. quoted_name writes the head alone and cuts out the sequence file's name for the escaping
// cases.
SweepRow row_of_frame(int frame, double temperature)
{
    SweepRow row;
    row.frame = frame;
    row.salt_mM = 100;
    row.solution.temperature = temperature;
    row.energy.e_total = -1.5;
    row.order = OrderParameters{0.5, frame, 12.25};
    return row;
}

// Stops just before the count's value so that keys can add it. The zeros are fields that
// row_of_frame leaves at their defaults.
const char row_keys[] = ", \"salt_mM\": 100, \"salt_molar\": 0, \"kT\": 0, \"dielectric\": 0, "
                        "\"debye_length\": 0, \"e_bond\": 0, \"e_bend\": 0, \"e_torsion\": 0, \"e_stacking\": 0, "
                        "\"e_base_pairing\": 0, \"e_excluded_volume\": 0, \"e_electrostatic\": 0, \"e_solvent\": 0, "
                        "\"e_total\": -1.5, \"paired_fraction\": 0.5, \"paired_count\": ";

// The keys of a row from the temperature on; the count is the frame's number.
std::string keys(const char* temperature, int count)
{
    // The opening brace is left to the caller, because a frame key may have to come before the
    // temperature.
    std::string text = "\"temperature\": ";
    text += temperature;
    text += row_keys;
    text += std::to_string(count) + ", \"strand_separation\": 12.25}";
    return text;
}

TEST(WriteSweepJson, FramesOfACoordinatesFile)
{
    std::string out;
    append_json_head(out, "seq", 2007, 12, "run \"1\".dump");
    // The first flag marks the row that gets no comma before it.
    append_json_row(out, row_of_frame(1, 300), true, true);
    append_json_row(out, row_of_frame(2, 310), false, true);
    append_json_tail(out);
    EXPECT_EQ(out, "{\n  \"sequence_file\": \"seq\",\n  \"model\": 2007,\n  \"base_pairs\": 12,\n"
                   "  \"coordinates_file\": \"run \\\"1\\\".dump\",\n  \"conditions\": [\n"
                   "    {\"frame\": 1, " + keys("300", 1) + ",\n    {\"frame\": 2, " + keys("310", 2) + "\n  ]\n}\n");
}

TEST(WriteSweepJson, NoFrameKeyWithoutCoordinates)
{
    std::string out;
    // An empty coordinates name drops the whole coordinates_file key.
    append_json_head(out, "seq", 2009, 3, "");
    append_json_row(out, row_of_frame(0, 300), true, false);
    append_json_tail(out);
    EXPECT_EQ(out, "{\n  \"sequence_file\": \"seq\",\n  \"model\": 2009,\n  \"base_pairs\": 3,\n  \"conditions\": [\n"
                   "    {" + keys("300", 0) + "\n  ]\n}\n");
}

std::string quoted_name(const std::string& seqfile)
{
    std::string out;
    append_json_head(out, seqfile, 2007, 4, "");
    const std::string key = "\"sequence_file\": ";
    const std::size_t start = out.find(key) + key.size();
    // The name ends at the first comma followed by a line break, so no case may produce that pair
    // inside its name. The surrounding quotes are kept.
    return out.substr(start, out.find(",\n", start) - start);
}

TEST(WriteSweepJson, FileNamesOfAnyBytesAreValidStrings)
{
    const struct {
        const char* what;
        std::string name;
        std::string written;
    } cases[] = {
        {"plain", "seq.txt", "\"seq.txt\""},
        {"quote, backslash, control bytes", "a\"b\\c\td\x01", "\"a\\\"b\\\\c\\u0009d\\u0001\""},
        {"two-, three- and four-byte UTF-8", "s\xc3\xa9q-\xe2\x82\xac-\xf0\x9f\xa7\xac", "\"s\xc3\xa9q-\xe2\x82\xac-\xf0\x9f\xa7\xac\""},
        {"Latin-1 byte", "s\xe9q", "\"s\\ufffdq\""},
        {"lone continuation byte", "\x80x", "\"\\ufffdx\""},
        {"bytes never in UTF-8", "\xc0\xc1\xf5\xff", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"overlong three-byte form", "\xe0\x80\xaf", "\"\\ufffd\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"cut at the end", "ab\xe2\x82", "\"ab\\ufffd\\ufffd\""},
        {"cut before a quote", "\xe2\"", "\"\\ufffd\\\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoted_name(c.name), c.written) << c.what;
}

} // namespace
} // namespace quenlix::test
