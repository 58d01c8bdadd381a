// The coarse-grain model of the export: chains at the strand split, elements
// by site kind, the structure's residue numbers and its bonds.
#include "export/export.h"
#include "export/export_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

TEST(CoarseGrainModel, ChainsElementsResiduesBonds)
{
    ExportModel m = coarse_grain_model(two_base_pair_model());
    // These size checks are fatal because the code below indexes chains 0 and 1 and atoms up to 9
    // directly.
    ASSERT_EQ(m.atom.size(), 10u);
    ASSERT_EQ(m.chain.size(), 2u);
    EXPECT_EQ(m.chain[0].id, 'A');
    EXPECT_EQ(m.chain[0].segid, "DNA1");
    EXPECT_EQ(m.chain[0].first_atom, 0);
    EXPECT_EQ(m.chain[0].natom, 5);
    EXPECT_EQ(m.chain[0].sequence, "AC");
    EXPECT_EQ(m.chain[1].id, 'B');
    EXPECT_EQ(m.chain[1].segid, "DNA2");
    EXPECT_EQ(m.chain[1].first_atom, 5);
    EXPECT_EQ(m.chain[1].natom, 5);
    EXPECT_EQ(m.chain[1].sequence, "GT");

    struct Row {
        const char* name;
        const char* element;
        int chain;
        int resid;
    };
    // The first residue of each strand has no P row, so a strand of two gives 2 + 3 = 5 sites.
    // Residue numbers run on across the strands, 1 and 2 then 3 and 4, whereas the all-atom model
    // restarts at 1 on chain B.
    const Row expected[] = {{"S", "C", 0, 1}, {"A", "N", 0, 1}, {"P", "P", 0, 2}, {"S", "C", 0, 2},
                            {"C", "N", 0, 2}, {"S", "C", 1, 3}, {"G", "N", 1, 3}, {"P", "P", 1, 4},
                            {"S", "C", 1, 4}, {"T", "N", 1, 4}};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_STREQ(m.atom[i].name, expected[i].name) << i;
        EXPECT_STREQ(m.atom[i].element, expected[i].element) << i;
        EXPECT_EQ(m.atom[i].chain, expected[i].chain) << i;
        EXPECT_EQ(m.atom[i].resid, expected[i].resid) << i;
    }
    EXPECT_STREQ(m.atom[9].resname, "THY");
    // Compared exactly, so a coordinate rounded to three decimals on the way would fail here.
    EXPECT_EQ(m.atom[8].z, -0.000001);
    // The bond list must equal that of a freshly built input model.
    EXPECT_EQ(m.bond, two_base_pair_model().topo_bond);
}

} // namespace
} // namespace quenlix::test
