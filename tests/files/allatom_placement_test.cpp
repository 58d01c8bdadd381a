// The placement of the all-atom duplex: the nucleotides in writing order with
// their residues and groups, their place on the helix, and the atom
// coordinates of each strand.
#include "files/allatom_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quenlix {
namespace {

std::vector<PlacedNucleotide> walk_of(const std::string& sequence)
{
    std::vector<PlacedNucleotide> nucleotides;
    PlacedNucleotide nucleotide;
    for (AllatomWalk walk = start_allatom_walk(sequence); next_nucleotide(walk, nucleotide);)
        nucleotides.push_back(nucleotide);
    return nucleotides;
}

TEST(AllatomPlacement, NucleotidesInWritingOrder)
{
    struct Case {
        std::string sequence;
        std::string written; // first strand, then the second, both 5' to 3'
    };
    const Case cases[] = {{"", ""}, {"G", "GC"}, {"AC", "ACGT"}, {"AAAA", "AAAATTTT"}, {"GGCAT", "GGCATATGCC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        const std::vector<PlacedNucleotide> nucleotides = walk_of(c.sequence);
        ASSERT_EQ(nucleotides.size(), c.written.size());
        const int n = int(c.sequence.size());
        for (std::size_t i = 0; i < nucleotides.size(); ++i) {
            const PlacedNucleotide& nt = nucleotides[i];
            const int k = int(i) % n + 1;
            EXPECT_EQ(nt.kind->letter, c.written[i]);
            EXPECT_EQ(nt.resid, k);
            EXPECT_EQ(nt.second_strand, int(i) >= n);
            // Terminal forms at the ends, both of them on a one-nucleotide strand.
            EXPECT_EQ(nt.group[0].data(), head_group(k == 1).data());
            EXPECT_EQ(nt.group[1].data(), nt.kind->base.data());
            EXPECT_EQ(nt.group[2].data(), tail_group(k == n).data());
        }
    }
    // Past the end the walk stays there.
    AllatomWalk walk = start_allatom_walk("A");
    PlacedNucleotide nucleotide;
    EXPECT_TRUE(next_nucleotide(walk, nucleotide));
    EXPECT_TRUE(next_nucleotide(walk, nucleotide));
    EXPECT_FALSE(next_nucleotide(walk, nucleotide));
    EXPECT_FALSE(next_nucleotide(walk, nucleotide));
    EXPECT_EQ(nucleotide.kind->letter, 'T');
}

// First-strand nucleotide k stands at theta = k pi/5 and X = 3.38 (n + 1 - 2 k)
// / 2; second-strand nucleotide m, the partner of k = n + 1 - m, at
// (k - 1) pi/5 + 1.8 and 0.92 Å below its partner's X. The running sums stay
// within rounding of these over a long duplex.
TEST(AllatomPlacement, TwistAndAxialPositionOfBothStrands)
{
    const std::string sequence(2000, 'C');
    const std::vector<PlacedNucleotide> nucleotides = walk_of(sequence);
    const int n = int(sequence.size());
    ASSERT_EQ(nucleotides.size(), 2u * sequence.size());
    const double twist = M_PI / 5;
    for (int i = 0; i < 2 * n; ++i) {
        const PlacedNucleotide& nt = nucleotides[std::size_t(i)];
        const int k = i < n ? i + 1 : n - i + n;
        const double theta = i < n ? k * twist : (k - 1) * twist + 1.8;
        const double x_axis = 3.38 * (n + 1 - 2 * k) / 2 - (i < n ? 0 : 0.92);
        EXPECT_NEAR(nt.cos_theta, std::cos(theta), 1e-9) << i;
        EXPECT_NEAR(nt.sin_theta, std::sin(theta), 1e-9) << i;
        EXPECT_NEAR(nt.x_axis, x_axis, 1e-8) << i;
    }
}

TEST(AllatomPlacement, AtomOfEachStrand)
{
    const TemplateAtom atom{"N1", 0.5, 2.0, 3.0};
    struct Case {
        const char* what;
        bool second_strand;
        double cos_theta, sin_theta;
        double x, y, z;
    };
    // X = 10; at a quarter turn (b, c) goes to (c, -b) on the first strand and,
    // after the half turn about b, to (-c, -b) on the second.
    const Case cases[] = {
        {"first, no turn", false, 1, 0, 10 + 0.5, 2.0, 3.0},
        {"second, no turn", true, 1, 0, 10 - 0.5, 2.0, -3.0},
        {"first, quarter turn", false, 0, 1, 10.5, 3.0, -2.0},
        {"second, quarter turn", true, 0, 1, 9.5, -3.0, -2.0},
        {"first, half turn", false, -1, 0, 10.5, -2.0, -3.0},
        {"second, 3/5 and 4/5", true, 0.6, 0.8, 9.5, 2.0 * 0.6 - 3.0 * 0.8, -2.0 * 0.8 - 3.0 * 0.6},
    };
    for (const Case& c : cases) {
        PlacedNucleotide nt;
        nt.second_strand = c.second_strand;
        nt.cos_theta = c.cos_theta;
        nt.sin_theta = c.sin_theta;
        nt.x_axis = 10;
        const AtomPlace place = place_atom(nt, atom);
        EXPECT_EQ(place.x, c.x) << c.what;
        EXPECT_EQ(place.y, c.y) << c.what;
        EXPECT_EQ(place.z, c.z) << c.what;
    }
}

} // namespace
} // namespace quenlix
