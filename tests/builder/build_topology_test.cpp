// The bonded lists: the three-base-pair example entry by entry, the all-pairs
// sharing rules as the reference on many lengths, the shape of every entry,
// and the one-base-pair failure.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

using Bond = std::array<int, 2>;
using Bend = std::array<int, 3>;
using Torsion = std::array<int, 4>;

// Only the counts are set before build_topology, with no sequence or positions, so the lists must
// follow from the length alone. Each strand's first nucleotide has no phosphate, which leaves 3 *
// nbp - 1 sites per strand: 8 for three base pairs, 16 in all.
BuiltModel topology_for(int nbp)
{
    BuiltModel built;
    built.nbp = nbp;
    built.nsite = 6 * nbp - 2;
    built.nsite_strand = 3 * nbp - 1;
    build_topology(built);
    return built;
}

// The count must not exceed the list's size, or the copy runs past its end.
template <class T>
std::vector<T> filled(const std::vector<T>& list, int count)
{
    return std::vector<T>(list.begin(), list.begin() + count);
}

// Every pair of bonds p < q in order; the first rule that matches gives the bend.
std::vector<Bend> all_pairs_bends(const std::vector<Bond>& bond)
{
    // Two different bonds share at most one site, so at most one rule applies to a pair. The
    // shared site goes in the middle and p's other end comes first: {0, 1} with {0, 2} gives {1,
    // 0, 2}, and {0, 2} with {2, 3} gives {0, 2, 3}.
    std::vector<Bend> bend;
    for (std::size_t p = 0; p < bond.size(); ++p)
        for (std::size_t q = p + 1; q < bond.size(); ++q) {
            const int a = bond[p][0], b = bond[p][1], c = bond[q][0], d = bond[q][1];
            if (c == a)
                bend.push_back({b, a, d});
            else if (d == a)
                bend.push_back({b, a, c});
            else if (c == b)
                bend.push_back({a, b, d});
            else if (d == b)
                bend.push_back({a, b, c});
        }
    return bend;
}

// Every pair of bends p < q in order; q continuing p along the chain gives a torsion.
std::vector<Torsion> all_pairs_torsions(const std::vector<Bend>& bend)
{
    // q must start with the last two sites of p, in the same direction: {1, 0, 2} followed by {0,
    // 2, 3} gives {1, 0, 2, 3}.
    std::vector<Torsion> tors;
    for (std::size_t p = 0; p < bend.size(); ++p)
        for (std::size_t q = p + 1; q < bend.size(); ++q)
            if (bend[q][0] == bend[p][1] && bend[q][1] == bend[p][2])
                tors.push_back({bend[p][0], bend[p][1], bend[p][2], bend[q][2]});
    return tors;
}

TEST(BuildTopology, ThreeBasePairExample)
{
    const BuiltModel b = topology_for(3);
    EXPECT_EQ(b.topo_nbond, 14);
    EXPECT_EQ(b.topo_nbend, 14);
    EXPECT_EQ(b.topo_ntors, 12);
    // Site 8 opens the second strand. No bond joins 7 to 8, so the chains stay separate.
    EXPECT_EQ(b.topo_bond, (std::vector<Bond>{{0, 1}, {0, 2}, {2, 3}, {3, 4}, {3, 5}, {5, 6}, {6, 7},
                                              {8, 9}, {8, 10}, {10, 11}, {11, 12}, {11, 13}, {13, 14},
                                              {14, 15}}));
    EXPECT_EQ(filled(b.topo_bend, b.topo_nbend),
              (std::vector<Bend>{{1, 0, 2}, {0, 2, 3}, {2, 3, 4}, {2, 3, 5}, {4, 3, 5}, {3, 5, 6},
                                 {5, 6, 7}, {9, 8, 10}, {8, 10, 11}, {10, 11, 12}, {10, 11, 13},
                                 {12, 11, 13}, {11, 13, 14}, {13, 14, 15}}));
    // Vector equality compares order as well as content, so an entry that moves fails the test
    // too.
    EXPECT_EQ(filled(b.topo_tors, b.topo_ntors),
              (std::vector<Torsion>{{1, 0, 2, 3}, {0, 2, 3, 4}, {0, 2, 3, 5}, {2, 3, 5, 6},
                                    {4, 3, 5, 6}, {3, 5, 6, 7}, {9, 8, 10, 11}, {8, 10, 11, 12},
                                    {8, 10, 11, 13}, {10, 11, 13, 14}, {12, 11, 13, 14},
                                    {11, 13, 14, 15}}));
}

// The linear search against the all-pairs rules: same entries, same order,
// and the counts 6N - 4, 8N - 10, 8N - 12 (8, 6, 4 for two base pairs).
TEST(BuildTopology, MatchesAllPairsRulesOnManyLengths)
{
    std::vector<int> lengths;
    for (int n = 2; n <= 40; ++n)
        lengths.push_back(n);
    // The reference loops are quadratic: 17996 bonds already make about 162 million pairs, so one
    // long length is enough.
    lengths.push_back(3000);
    for (int n : lengths) {
        SCOPED_TRACE(n);
        const BuiltModel b = topology_for(n);
        ASSERT_EQ(b.topo_nbond, 6 * n - 4);
        ASSERT_EQ(b.topo_nbend, 8 * n - 10);
        ASSERT_EQ(b.topo_ntors, 8 * n - 12);
        // These size checks have to stop the test before filled() copies that many entries.
        ASSERT_EQ(b.topo_bond.size(), std::size_t(b.topo_nbond));
        ASSERT_EQ(b.topo_bend.size(), std::size_t(b.topo_nbend));
        ASSERT_EQ(b.topo_tors.size(), std::size_t(b.topo_ntors));
        const std::vector<Bend> bends = filled(b.topo_bend, b.topo_nbend);
        ASSERT_EQ(bends, all_pairs_bends(b.topo_bond));
        ASSERT_EQ(filled(b.topo_tors, b.topo_ntors), all_pairs_torsions(bends));
    }
}

// Each entry lies in one strand, appears once and is made of listed bonds;
// the second strand repeats the first shifted by the strand's site count.
TEST(BuildTopology, EntriesAreBondedChainsWithinOneStrand)
{
    for (int n : {2, 3, 7}) {
        SCOPED_TRACE(n);
        const BuiltModel b = topology_for(n);
        const int ns = b.nsite_strand;
        std::set<Bond> bonds;
        for (const Bond& bond : b.topo_bond) {
            // The lower site comes first in each bond; the bonded lookup below relies on it.
            EXPECT_LT(bond[0], bond[1]);
            EXPECT_EQ(bond[0] < ns, bond[1] < ns);
            EXPECT_TRUE(bonds.insert(bond).second);
        }
        // Bends and torsions may cross a bond in either direction, so the pair is sorted before
        // the lookup: bend {1, 0, 2} uses the bond stored as {0, 1}.
        auto bonded = [&bonds](int i, int k) { return bonds.count({std::min(i, k), std::max(i, k)}) == 1; };
        const std::vector<Bend> bends = filled(b.topo_bend, b.topo_nbend);
        EXPECT_EQ(std::set<Bend>(bends.begin(), bends.end()).size(), bends.size());
        for (const Bend& bend : bends) {
            EXPECT_TRUE(bonded(bend[0], bend[1]) && bonded(bend[1], bend[2]));
            // Comparing the ends is enough, because the middle site is bonded to both and bonds
            // are checked above to stay in one strand.
            EXPECT_EQ(bend[0] < ns, bend[2] < ns);
        }
        const std::vector<Torsion> tors = filled(b.topo_tors, b.topo_ntors);
        EXPECT_EQ(std::set<Torsion>(tors.begin(), tors.end()).size(), tors.size());
        for (const Torsion& t : tors) {
            EXPECT_TRUE(bonded(t[0], t[1]) && bonded(t[1], t[2]) && bonded(t[2], t[3]));
            EXPECT_EQ(t[0] < ns, t[3] < ns);
        }
        // Entry k + count / 2 must equal entry k with ns added to each site. For three base pairs
        // bond 0 is {0, 1} and bond 7 is {8, 9}, with ns = 8. The halves match up because all
        // three counts are even.
        auto second_strand_is_shifted = [ns](const auto& list, int count) {
            for (int k = 0; k < count / 2; ++k)
                for (std::size_t i = 0; i < list[0].size(); ++i)
                    if (list[std::size_t(k + count / 2)][i] != list[std::size_t(k)][i] + ns)
                        return false;
            return true;
        };
        EXPECT_TRUE(second_strand_is_shifted(b.topo_bond, b.topo_nbond));
        EXPECT_TRUE(second_strand_is_shifted(b.topo_bend, b.topo_nbend));
        EXPECT_TRUE(second_strand_is_shifted(b.topo_tors, b.topo_ntors));
    }
}

TEST(BuildTopologyDeathTest, FewerThanTwoBasePairsStopTheRun)
{
    // For zero base pairs the site counts passed in are negative, -2 and -1, and the run must stop
    // with the same status and message as for one.
    for (int n : {1, 0}) {
        SCOPED_TRACE(n);
        EXPECT_FAILURE(topology_for(n), 20, "^There is a problem with the number of bonds\n$");
    }
}

TEST(BuildTopology, OneBasePairSequenceWritesNoFile)
{
    ScratchDir dir;
    write_file(dir.file("one.seq"), "g\n");
    CommandResult r = run_quenlix_binary({"one.seq", "300", "100", "2009"}, dir.path);
    EXPECT_EQ(r.status, 20);
    const std::string message = "There is a problem with the number of bonds\n";
    // Without this check a shorter output would wrap the unsigned subtraction below and make
    // substr throw.
    ASSERT_GE(r.out.size(), message.size());
    // Only the end of the output is compared, so earlier progress text does not matter.
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
    // Output names append the suffix to the whole input name, as in one.seq.crd.
    for (const char* suffix : {".crd", ".psf", ".pdb", ".allatom.pdb"})
        EXPECT_FALSE(file_exists(dir.file(std::string("one.seq") + suffix))) << suffix;
}

} // namespace
} // namespace quenlix::test
