// lammps_pairs_text: two lines per native for pair style list, the 12-6 pair
// and its shift, every number read back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lammps/lammps.h"
#include "lammps/lammps_fixture.h"

namespace quenlix::test {
namespace {

// Checks the pair list text twice: once as a whole against fixed lines, then number by number for
// many natives. Both start from small_model and change its natives.
TEST(WriteLammpsPairs, TwoLinesPerNative)
{
    LammpsModel m = small_model();
    m.native.push_back({1, 2, 0.26, awkward[4], awkward[2]});
    // A morse line with alpha 0 is the constant -D0, so D0 is the 12-6 energy at the cut-off. For
    // the first native that energy is about -6.38e-07; adding its negative brings the pair to zero
    // at 50.
    EXPECT_EQ(lammps_pairs_text(m), "# a small model\n"
                                    "# native contacts: 12-6 pair, then its shift to zero at the cut-off\n"
                                    "1 4 lj126 0.184 4.882780506049288 50\n"
                                    "1 4 morse -6.38352588600784e-07 0 0 50\n"
                                    "2 3 lj126 0.26 0.3333333333333333 50\n"
                                    "2 3 morse 1e-07 0 0 50\n");
}

// The line format of pair style list: ids, style, coefficients, cut-off.
TEST(WriteLammpsPairs, ReadsBackForEveryNative)
{
    LammpsModel m = small_model();
    m.native.clear();
    // At n = 0 the shift is -0.0, so the sign of zero has to survive too.
    for (int n = 0; n < 40; ++n)
        m.native.push_back({n, n + 7, 0.184, 3.0 + n / 7.0, -1e-7 * n});
    // Differs from the usual 50, so a fixed cut-off in the writer would show.
    m.cutoff = 50.5;
    std::vector<std::string> lines = lines_of(lammps_pairs_text(m));
    ASSERT_EQ(lines.size(), 2 + 2 * m.native.size());
    for (std::size_t n = 0; n < m.native.size(); ++n) {
        const LammpsNative& native = m.native[n];
        const std::vector<std::string> lj = words_of(lines[2 + 2 * n]);
        const std::vector<std::string> shift = words_of(lines[3 + 2 * n]);
        ASSERT_EQ(lj.size(), 6u);
        ASSERT_EQ(shift.size(), 7u);
        EXPECT_EQ(lj[0], std::to_string(native.i + 1));
        EXPECT_EQ(lj[1], std::to_string(native.j + 1));
        EXPECT_EQ(lj[2], "lj126");
        EXPECT_TRUE(same_bits(read_double(lj[3]), native.epsilon));
        EXPECT_TRUE(same_bits(read_double(lj[4]), native.sigma));
        EXPECT_EQ(lj[5], "50.5");
        EXPECT_EQ(shift[0], lj[0]);
        EXPECT_EQ(shift[1], lj[1]);
        EXPECT_EQ(shift[2], "morse");
        EXPECT_TRUE(same_bits(read_double(shift[3]), native.shift));
        EXPECT_EQ(shift[4] + " " + shift[5] + " " + shift[6], "0 0 50.5");
    }
}

} // namespace
} // namespace quenlix::test
