// CSV rows: the documented columns, and numbers that read back to the very
// same doubles, awkward ones included.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::vector<std::string> fields_of(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (std::size_t comma; (comma = line.find(',', begin)) != std::string::npos; begin = comma + 1)
        fields.push_back(line.substr(begin, comma - begin));
    fields.push_back(line.substr(begin));
    return fields;
}

TEST(WriteSweepCsv, HeaderNamesTheColumns)
{
    std::string out;
    append_csv_header(out, false);
    EXPECT_EQ(out, "temperature,salt_mM,salt_molar,kT,dielectric,debye_length,e_bond,e_bend,e_torsion,"
                   "e_stacking,e_base_pairing,e_excluded_volume,e_electrostatic,e_solvent,e_total,"
                   "paired_fraction,paired_count,strand_separation\n");
}

// With a coordinates file the frame comes first, as a plain integer.
TEST(WriteSweepCsv, FrameColumnFirst)
{
    std::string out;
    append_csv_header(out, true);
    EXPECT_EQ(out.rfind("frame,temperature,salt_mM,", 0), 0u) << out;
    SweepRow row;
    row.frame = 12;
    row.solution.temperature = 300;
    out.clear();
    append_csv_row(out, row, true);
    EXPECT_EQ(out, "12,300,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
    out.clear();
    row.order = OrderParameters{0.25, 3, 41.5};
    append_csv_row(out, row, false);
    // The count is an integer, the fraction and separation as the energies.
    EXPECT_EQ(out, "300,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.25,3,41.5\n");
}

TEST(WriteSweepCsv, NumbersReadBackExactly)
{
    const double awkward[] = {
        0.1 + 0.2, -0.0, 1e-7, 5e-324, std::numeric_limits<double>::max(), -2.2250738585072014e-308,
        1.0 / 3.0, 300.0, -1234.5, 9618.972831129, 78.0, 123456789012345680.0, 2.494322608, 1e22, 0.0,
        7.0 / 12.0, 0.0, 103.99999999999999,
    };
    SweepRow row;
    double* slots[] = {&row.solution.temperature, &row.salt_mM, &row.solution.salt_molar, &row.solution.kT, &row.solution.dielectric,
                       &row.solution.debye_length, &row.energy.e_bond, &row.energy.e_bend, &row.energy.e_torsion,
                       &row.energy.nonbonded.e_stacking, &row.energy.nonbonded.e_base_pairing,
                       &row.energy.nonbonded.e_excluded_volume, &row.energy.nonbonded.e_electrostatic,
                       &row.energy.nonbonded.e_solvent, &row.energy.e_total,
                       &row.order.paired_fraction, nullptr, &row.order.strand_separation};
    for (std::size_t i = 0; i < 18; ++i)
        if (slots[i] != nullptr)
            *slots[i] = awkward[i];
    std::string out;
    append_csv_row(out, row, false);
    ASSERT_EQ(out.back(), '\n');
    out.pop_back();
    std::vector<std::string> fields = fields_of(out);
    ASSERT_EQ(fields.size(), 18u);
    for (std::size_t i = 0; i < 18; ++i) {
        SCOPED_TRACE(fields[i]);
        double back = 1;
        auto r = std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), back);
        ASSERT_EQ(r.ptr, fields[i].data() + fields[i].size());
        EXPECT_EQ(std::memcmp(&back, &awkward[i], sizeof back), 0);
    }
    EXPECT_EQ(fields[0], "0.30000000000000004");
    EXPECT_EQ(fields[1], "-0");
    EXPECT_EQ(fields[2], "1e-07");
}

// Terms that are no finite number, as two sites on top of each other give
// them: a NaN is "nan" whichever its sign bit (0/0 on x86 makes the negative
// one), an infinity keeps its sign.
TEST(WriteSweepCsv, NotANumberHasOneSpelling)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SweepRow row;
    row.energy.e_bond = nan;
    row.energy.e_bend = -nan;
    row.energy.e_torsion = std::copysign(nan, -1.0);
    row.energy.nonbonded.e_stacking = inf;
    row.energy.nonbonded.e_base_pairing = -inf;
    std::string out;
    append_csv_row(out, row, false);
    EXPECT_EQ(out, "0,0,0,0,0,0,nan,nan,nan,inf,-inf,0,0,0,0,0,0,0\n");
}

} // namespace
} // namespace quenlix::test
