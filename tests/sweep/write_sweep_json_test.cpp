// The JSON document of a sweep: its head, the frame key first in each row
// when a coordinates file is given, and none otherwise.
#include <string>

#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

SweepRow row_of_frame(int frame, double temperature)
{
    SweepRow row;
    row.frame = frame;
    row.salt_mM = 100;
    row.solution.temperature = temperature;
    row.energy.e_total = -1.5;
    return row;
}

const char row_keys[] = ", \"salt_mM\": 100, \"salt_molar\": 0, \"kT\": 0, \"dielectric\": 0, "
                        "\"debye_length\": 0, \"e_bond\": 0, \"e_bend\": 0, \"e_torsion\": 0, \"e_stacking\": 0, "
                        "\"e_base_pairing\": 0, \"e_excluded_volume\": 0, \"e_electrostatic\": 0, \"e_solvent\": 0, "
                        "\"e_total\": -1.5}";

// The keys of a row from the temperature on.
std::string keys(const char* temperature)
{
    std::string text = "\"temperature\": ";
    text += temperature;
    text += row_keys;
    return text;
}

TEST(WriteSweepJson, FramesOfACoordinatesFile)
{
    std::string out;
    append_json_head(out, "seq", 2007, 12, "run \"1\".dump");
    append_json_row(out, row_of_frame(1, 300), true, true);
    append_json_row(out, row_of_frame(2, 310), false, true);
    append_json_tail(out);
    EXPECT_EQ(out, "{\n  \"sequence_file\": \"seq\",\n  \"model\": 2007,\n  \"base_pairs\": 12,\n"
                   "  \"coordinates_file\": \"run \\\"1\\\".dump\",\n  \"conditions\": [\n"
                   "    {\"frame\": 1, " + keys("300") + ",\n    {\"frame\": 2, " + keys("310") + "\n  ]\n}\n");
}

TEST(WriteSweepJson, NoFrameKeyWithoutCoordinates)
{
    std::string out;
    append_json_head(out, "seq", 2009, 3, "");
    append_json_row(out, row_of_frame(0, 300), true, false);
    append_json_tail(out);
    EXPECT_EQ(out, "{\n  \"sequence_file\": \"seq\",\n  \"model\": 2009,\n  \"base_pairs\": 3,\n  \"conditions\": [\n"
                   "    {" + keys("300") + "\n  ]\n}\n");
}

} // namespace
} // namespace quenlix::test
