// The duplex builder: every field of the two-base-pair example before and
// after centring, strand order and names, and the shape of longer helices.
#include <cmath>
#include <cstring>
#include <string>

#include "builder/builder.h"
#include "fixtures/duplex_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

TEST(BuildDuplex, TwoBasePairExample)
{
    struct Row {
        const char* name;
        const char* resname;
        int resid;
        int type;
        double mass;   // amu
        double charge; // e
        double x0, y0, z0; // Å, placed, before centring
        double x, y, z;    // Å, centred
    };
    const Row rows[] = {
        {"S", "ADE", 0, 2, 83.1104, 0.0, -1.947247, 6.703736, 4.660000, -3.316194, 6.316098, 2.975849},
        {"A", "ADE", 0, 3, 134.122, 0.0, 0.161888, 0.755429, 3.431000, -1.207058, 0.367791, 1.746849},
        {"P", "CYT", 1, 1, 94.9696, -1.0, -0.627998, 8.896000, 2.186000, -1.996944, 8.508362, 0.501849},
        {"S", "CYT", 1, 2, 83.1104, 0.0, 2.365001, 6.568000, 1.280000, 0.996055, 6.180362, -0.404151},
        {"C", "CYT", 1, 6, 110.0964, 0.0, 0.199001, 2.287000, 0.187000, -1.169945, 1.899362, -1.497151},
        {"S", "GUA", 2, 2, 83.1104, 0.0, 2.365001, -6.568000, -1.280000, 0.996055, -6.955638, -2.964151},
        {"G", "GUA", 2, 4, 150.1214, 0.0, 0.628000, -0.540000, -0.053000, -0.740946, -0.927638, -1.737151},
        {"P", "THY", 3, 1, 94.9696, -1.0, 4.720877, -7.566143, 1.194000, 3.351930, -7.953781, -0.490151},
        {"S", "THY", 3, 2, 83.1104, 0.0, 5.773899, -3.923511, 2.100000, 4.404953, -4.311149, 0.415849},
        {"T", "THY", 3, 5, 125.1078, 0.0, 1.506403, -1.802878, 3.189000, 0.137457, -2.190516, 1.504849},
    };
    // The centre of mass that centring removed; the placed coordinates are
    // the centred ones plus this.
    const double cx = 1.368946125, cy = 0.387637921, cz = 1.684151153;
    const double six_decimals = 5e-7, with_centre = 5e-7 + 5e-10;

    const BuiltModel built = duplex_sites("AC");
    ASSERT_EQ(built.site.size(), std::size(rows));
    double mass = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        const BuiltSite& s = built.site[i];
        EXPECT_STREQ(s.name, r.name);
        EXPECT_STREQ(s.resname, r.resname);
        EXPECT_EQ(s.resid, r.resid);
        EXPECT_EQ(s.type, r.type);
        EXPECT_EQ(s.mass, r.mass);
        EXPECT_EQ(s.charge, r.charge);
        EXPECT_NEAR(s.x, r.x, six_decimals);
        EXPECT_NEAR(s.y, r.y, six_decimals);
        EXPECT_NEAR(s.z, r.z, six_decimals);
        EXPECT_NEAR(s.x + cx, r.x0, with_centre);
        EXPECT_NEAR(s.y + cy, r.y0, with_centre);
        EXPECT_NEAR(s.z + cz, r.z0, with_centre);
        mass += s.mass;
    }
    EXPECT_NEAR(mass, 1041.8284, 1e-9);
}

TEST(BuildDuplex, StrandsNamesAndResidues)
{
    struct Case {
        std::string sequence;
        std::string names;    // site names in record order
        std::string resnames; // first letter of each site's residue name
        std::vector<int> resid;
    };
    const Case cases[] = {
        // One base pair: no phosphate on either strand.
        {"A", "SAST", "AATT", {0, 0, 1, 1}},
        // A palindrome: the second strand reads like the first.
        {"ACGT", "SAPSCPSGPST" "SAPSCPSGPST", "AACCCGGGTTT" "AACCCGGGTTT",
         {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7}},
        {"GGT", "SGPSGPST" "SAPSCPSC", "GGGGGTTT" "AACCCCCC", {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        const BuiltModel built = duplex_sites(c.sequence);
        ASSERT_EQ(built.site.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const BuiltSite& s = built.site[i];
            EXPECT_EQ(std::string(s.name), std::string(1, c.names[i])) << i;
            EXPECT_EQ(s.resname[0], c.resnames[i]) << i;
            EXPECT_EQ(s.resid, c.resid[i]) << i;
        }
    }
}

TEST(BuildDuplex, CentredChargedAndTurningOncePerTenPairs)
{
    const std::string sequence = "AAAAAAAAAAAACGTTGCA";
    const BuiltModel b = duplex_sites(sequence);
    double mx = 0, my = 0, mz = 0, charge = 0;
    for (const BuiltSite& s : b.site) {
        mx += s.mass * s.x;
        my += s.mass * s.y;
        mz += s.mass * s.z;
        charge += s.charge;
        EXPECT_EQ(s.charge, s.type == 1 ? -1.0 : 0.0);
    }
    EXPECT_NEAR(mx, 0, 1e-9);
    EXPECT_NEAR(my, 0, 1e-9);
    EXPECT_NEAR(mz, 0, 1e-9);
    EXPECT_EQ(charge, -2.0 * (b.nbp - 1));

    // Nucleotides 1 and 11 of the first strand (both A, base pairs ten apart)
    // sit one full turn apart: same x and y, 10 rises lower.
    for (int offset = -1; offset <= 1; ++offset) {
        const BuiltSite& upper = b.site[std::size_t(3 * 1 + offset)];
        const BuiltSite& lower = b.site[std::size_t(3 * 11 + offset)];
        EXPECT_STREQ(upper.name, lower.name);
        EXPECT_NEAR(lower.x, upper.x, 1e-12);
        EXPECT_NEAR(lower.y, upper.y, 1e-12);
        EXPECT_NEAR(lower.z, upper.z - 10 * 3.38, 1e-12);
    }
}

// Placed in blocks of nucleotides on several threads, a duplex of several
// blocks (and one that ends a block exactly) has every site of one thread,
// bit for bit.
TEST(BuildDuplex, ThreadsPlaceTheSitesOfOne)
{
    for (int nbp : {2047, 2048, 5000}) {
        SCOPED_TRACE(nbp);
        Sequence sequence;
        for (int n = 0; n < nbp; ++n)
            sequence.base.push_back("ACGT"[(n * 7 + n / 3) % 4]);
        const BuiltModel one = build_duplex(sequence, load_site_geometry(), 1);
        const BuiltModel four = build_duplex(sequence, load_site_geometry(), 4);
        ASSERT_EQ(four.site.size(), one.site.size());
        for (std::size_t s = 0; s < one.site.size(); ++s) {
            const BuiltSite& a = four.site[s];
            const BuiltSite& b = one.site[s];
            ASSERT_TRUE(std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
                        std::memcmp(&a.z, &b.z, sizeof a.z) == 0 && a.type == b.type && a.resid == b.resid &&
                        std::string(a.name) == b.name && std::string(a.resname) == b.resname)
                << "site " << s;
        }
    }
}

TEST(CenterDuplex, MovesTheCentreOfMassToTheOrigin)
{
    std::vector<BuiltSite> site(2);
    site[0] = {1, 2, 3, 1.0, 0, {}, {}, 0, 0};
    site[1] = {5, -2, 7, 3.0, 0, {}, {}, 0, 0};
    center_duplex(site);
    // Centre (1 + 15, 2 - 6, 3 + 21) / 4 = (4, -1, 6).
    const BuiltSite& a = site[0];
    const BuiltSite& b = site[1];
    EXPECT_EQ(a.x, -3.0);
    EXPECT_EQ(a.y, 3.0);
    EXPECT_EQ(a.z, -3.0);
    EXPECT_EQ(b.x, 1.0);
    EXPECT_EQ(b.y, -1.0);
    EXPECT_EQ(b.z, 1.0);
}

} // namespace
} // namespace quenlix::test
