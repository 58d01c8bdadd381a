// The order parameters of a frame against a plain computation that finds the
// bases by their names and residues and sums the strands site by site: the
// built duplex, pairs stretched past and short of the factor, strands pulled
// apart, and periodic boxes where the minimum image decides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/order_parameters.h"
#include "fixtures/duplex_fixture.h"
#include "fixtures/plain_order.h"

namespace quenlix::test {
namespace {

PeriodicBox cube(double side)
{
    PeriodicBox box;
    for (int k = 0; k < 3; ++k) {
        box.periodic[k] = true;
        box.length[k] = side;
    }
    return box;
}

void expect_plain(const OrderParameters& got, const PlainOrder& want, int nbp, const std::string& what)
{
    EXPECT_EQ(got.paired_count, want.paired) << what;
    EXPECT_DOUBLE_EQ(got.paired_fraction, double(want.paired) / nbp) << what;
    EXPECT_NEAR(got.strand_separation, want.separation, 1e-9 * (1 + want.separation)) << what;
}

TEST(OrderParameters, ReferenceNamesEachBaseAndItsPartner)
{
    const BuiltModel built = duplex_sites("GATTACAC");
    const OrderReference ref = order_reference(built);
    ASSERT_EQ(ref.base_first.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ref.base_first[std::size_t(i)], base_of_residue(built, i)) << i;
        EXPECT_EQ(ref.base_partner[std::size_t(i)], base_of_residue(built, 15 - i)) << i;
        const BuiltSite& a = built.site[std::size_t(ref.base_first[std::size_t(i)])];
        const BuiltSite& b = built.site[std::size_t(ref.base_partner[std::size_t(i)])];
        // The partner is the complement of the base.
        const std::string pair = std::string(1, a.name[0]) + b.name[0];
        EXPECT_TRUE(pair == "AT" || pair == "TA" || pair == "GC" || pair == "CG") << pair;
    }
}

// Displaced and separated structures of a 12-bp duplex, with and without a box
// large enough not to matter.
TEST(OrderParameters, DisplacedAndSeparatedStructuresAgreeWithPlainComputation)
{
    const BuiltModel built = duplex_sites("CGCATGAGTACG");
    const OrderReference ref = order_reference(built);
    struct Case {
        const char* name;
        void (*change)(const BuiltModel&, std::vector<Vec3>&);
        int paired; // expected count at factor 1.2
    } cases[] = {
        {"built", [](const BuiltModel&, std::vector<Vec3>&) {}, 12},
        {"pair3_just_inside", [](const BuiltModel& b, std::vector<Vec3>& r) { stretch_pair(b, r, 3, 1.199); }, 12},
        {"pair3_just_past", [](const BuiltModel& b, std::vector<Vec3>& r) { stretch_pair(b, r, 3, 1.201); }, 11},
        {"ends_frayed",
         [](const BuiltModel& b, std::vector<Vec3>& r) {
             stretch_pair(b, r, 0, 2.0);
             stretch_pair(b, r, 11, 1.5);
         },
         10},
        {"pair_compressed", [](const BuiltModel& b, std::vector<Vec3>& r) { stretch_pair(b, r, 5, 0.1); }, 12},
        {"second_strand_30A_away", [](const BuiltModel& b, std::vector<Vec3>& r) { shift_strand(b, r, 1, {30, 0, 0}); }, 0},
        {"second_strand_slid_along_axis",
         [](const BuiltModel& b, std::vector<Vec3>& r) { shift_strand(b, r, 1, {0, 0, 40}); }, 0},
        {"both_moved_together",
         [](const BuiltModel& b, std::vector<Vec3>& r) {
             shift_strand(b, r, 0, {7, -3, 11});
             shift_strand(b, r, 1, {7, -3, 11});
         },
         12},
    };
    for (const Case& c : cases) {
        std::vector<Vec3> r = built_positions(built);
        c.change(built, r);
        const PlainOrder want = plain_order(built, r, 1.2);
        EXPECT_EQ(want.paired, c.paired) << c.name << ": the case itself";
        expect_plain(order_parameters(ref, r, PeriodicBox{}, 1.2), want, 12, c.name);
        expect_plain(order_parameters(ref, r, cube(1000), 1.2), want, 12, std::string(c.name) + " in a large box");
    }
}

TEST(OrderParameters, PairFactorMovesTheThreshold)
{
    const BuiltModel built = duplex_sites("ACGTAC");
    const OrderReference ref = order_reference(built);
    std::vector<Vec3> r = built_positions(built);
    stretch_pair(built, r, 0, 1.3);
    stretch_pair(built, r, 1, 1.6);
    const struct {
        double factor;
        int paired;
    } cases[] = {{1.0, 4}, {1.2, 4}, {1.31, 5}, {1.61, 6}, {0.5, 0}};
    for (const auto& c : cases) {
        const OrderParameters op = order_parameters(ref, r, PeriodicBox{}, c.factor);
        EXPECT_EQ(op.paired_count, c.paired) << c.factor;
        EXPECT_EQ(op.paired_count, plain_order(built, r, c.factor).paired) << c.factor;
    }
}

// The second strand moved by nearly a box side: its nearest image lies next to
// the first strand, so the pairs are formed and the strands close.
TEST(OrderParameters, MinimumImageDecidesInPeriodicBox)
{
    const double side = 104;
    const BuiltModel built = duplex_sites("GGATCC");
    const OrderReference ref = order_reference(built);
    const struct {
        const char* name;
        Vec3 shift;        // of the second strand
        Vec3 image_shift;  // the same, at its nearest image
    } cases[] = {
        {"one_side_x", {side, 0, 0}, {0, 0, 0}},
        {"most_of_a_side_x", {side - 12, 0, 0}, {-12, 0, 0}},
        {"across_two_axes", {side - 20, 0, -side + 15}, {-20, 0, 15}},
        {"a_side_and_30A", {side + 30, 0, 0}, {30, 0, 0}},
        {"two_sides_z", {0, 0, 2 * side + 3}, {0, 0, 3}},
    };
    for (const auto& c : cases) {
        std::vector<Vec3> r = built_positions(built);
        shift_strand(built, r, 1, c.shift);
        std::vector<Vec3> nearest = built_positions(built);
        shift_strand(built, nearest, 1, c.image_shift);
        const PlainOrder want = plain_order(built, nearest, 1.2);
        expect_plain(order_parameters(ref, r, cube(side), 1.2), want, 6, c.name);
        // Without the box the shift is taken as it is.
        const PlainOrder open = plain_order(built, r, 1.2);
        expect_plain(order_parameters(ref, r, PeriodicBox{}, 1.2), open, 6, std::string(c.name) + " without box");
    }
}

// Coordinates wrapped into the box (a dump of x y z) give what the unwrapped
// ones give, the strands cut by the box's faces included; an axis that is not
// periodic is left alone.
TEST(OrderParameters, WrappedCoordinatesGiveUnwrappedValues)
{
    const double side = 110;
    const BuiltModel built = duplex_sites("ATGCGCATTAGCGTCAGGCA");
    const OrderReference ref = order_reference(built);
    std::vector<Vec3> r = built_positions(built);
    stretch_pair(built, r, 4, 1.5);
    shift_strand(built, r, 1, {9, 4, -2});
    // The duplex's centre near a corner of the box [0, side)³.
    shift_strand(built, r, 0, {side - 1, 2, side - 3});
    shift_strand(built, r, 1, {side - 1, 2, side - 3});
    const PlainOrder want = plain_order(built, r, 1.2);
    std::vector<Vec3> wrapped = r;
    PeriodicBox box = cube(side);
    int moved = 0;
    for (Vec3& p : wrapped) {
        const double wx = p.x - side * std::floor(p.x / side), wz = p.z - side * std::floor(p.z / side);
        moved += (wx != p.x) + (wz != p.z);
        p.x = wx;
        p.z = wz;
    }
    ASSERT_GT(moved, 20) << "the fixture must cut the strands";
    expect_plain(order_parameters(ref, wrapped, box, 1.2), want, 20, "wrapped");
    expect_plain(order_parameters(ref, r, box, 1.2), want, 20, "unwrapped");
    box.periodic[1] = false; // y was never wrapped
    expect_plain(order_parameters(ref, wrapped, box, 1.2), want, 20, "y not periodic");
}

} // namespace
} // namespace quenlix::test
