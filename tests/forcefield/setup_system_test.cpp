// System set-up: coordinate rounding on the exact value, molecule and box
// records, the sizes of the tables and the cut-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "forcefield/forcefield.h"
#include "forcefield/forcefield_fixture.h"
#include "test_support.h"

namespace quenlix {
namespace {

// Plain reference: the exact decimal expansion of v (every double has a
// finite one, and printf writes it digit for digit), cut after the
// thousandths; the digits beyond decide, halves away from zero.
double round_by_decimal_digits(double v)
{
    std::vector<char> text(1200);
    std::snprintf(text.data(), text.size(), "%.1100f", std::fabs(v));
    const std::string digits(text.data());
    const std::size_t point = digits.find('.');
    long long n = std::stoll(digits.substr(0, point)) * 1000 + std::stoll(digits.substr(point + 1, 3));
    const std::string rest = digits.substr(point + 4);
    if (rest[0] >= '5')
        ++n; // 5 followed by anything, an exact half included
    const double thousandths = v > 0 ? double(n) : -double(n);
    return (thousandths == 0 ? 0.0 : thousandths) / 1000;
}

TEST(RoundCoordinate, ExactValueToNearestThousandthHalvesAwayFromZero)
{
    struct Case {
        double v, rounded;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {-0.0, 0.0},
        {-0.0004, 0.0},
        {0.0005, 0.001},
        {2.0005, 2.001},
        {-2.0005, -2.001},
        {1.2345, 1.234},
        {-1.2345, -1.234},
        {0.0625, 0.063},
        {-0.0625, -0.063},
        {2.1875, 2.188},
        {-1000.0625, -1000.063}, // exact halves
        {std::nextafter(0.0625, 0.0), 0.062},
        {std::nextafter(-0.0625, 0.0), -0.062},
        {8.918138819282866, 8.918},
        {-6.568, -6.568},
        {1e-300, 0.0},
        {-5e-324, 0.0},
        {2147483.6474, 2147483.647},
    };
    for (const Case& c : cases) {
        const double r = round_coordinate(c.v);
        EXPECT_EQ(r, c.rounded) << c.v;
        EXPECT_FALSE(std::signbit(r) && r == 0) << c.v << " gives -0";
    }
}

TEST(RoundCoordinate, AgreesWithDecimalReference)
{
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> spread(-2000.0, 2000.0);
    std::uniform_int_distribution<int> thousandth(-2000000, 2000000);
    std::vector<double> values;
    for (int k = 0; k < 20000; ++k)
        values.push_back(spread(random));
    for (int k = 0; k < 20000; ++k) {
        // The doubles nearest to a half thousandth and their neighbours.
        const double half = (2.0 * thousandth(random) + 1) / 2000;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e9 * half));
    }
    for (int m = -4000; m <= 4000; m += 2)
        values.push_back(0.0625 * (m + 1)); // every exact half in ±250 Å
    for (double v : values)
        ASSERT_EQ(round_coordinate(v), round_by_decimal_digits(v)) << std::hexfloat << v;
}

TEST(SetupSystem, RecordsAndTableSizesOfTheDuplex)
{
    struct Case {
        int nbp, nsite_per_strand, nsite, nres;
    };
    const Case cases[] = {{2, 5, 10, 4}, {10, 29, 58, 20}};
    for (const Case& c : cases) {
        test::SystemSetUp run = test::hand_built_model(c.nbp);
        test::set_up_system(run);
        const SystemState& sys = run.sys;
        ASSERT_EQ(sys.nmoltype, 2);
        ASSERT_EQ(sys.mol.size(), 2u);
        for (const MolType& m : sys.mol) {
            EXPECT_EQ(m.nmol, 1);
            EXPECT_EQ(m.nsite, c.nsite_per_strand);
            EXPECT_EQ(m.nres, c.nbp);
        }
        EXPECT_EQ(sys.box.nmol, 2);
        EXPECT_EQ(sys.box.nsite, c.nsite);
        EXPECT_EQ(sys.box.nres, c.nres);
        EXPECT_EQ(sys.box.rc2, 2500.0);
        EXPECT_EQ(sys.atom.size(), std::size_t(c.nsite + 100));
        EXPECT_EQ(sys.ff.size(), std::size_t(c.nsite + 100));
        EXPECT_EQ(sys.residue.size(), std::size_t(c.nres + 100));
        // The neighbour list makes its own counters, when one is made.
        EXPECT_TRUE(sys.nlist.count.empty() && sys.nlist.start.empty());
    }
}

TEST(SetupSystem, CopiesRoundedCoordinatesOfEverySite)
{
    test::SystemSetUp run = test::hand_built_model(2);
    const double x[] = {1.2345, 2.0005, -2.0005, -0.0004, 0.0005, 0.0, 7.25, -3.1234567, 12.3456, 0.0625};
    for (std::size_t s = 0; s < 10; ++s) {
        run.built.site[s].x = x[s];
        run.built.site[s].y = -x[s];
        run.built.site[s].z = x[9 - s];
    }
    test::set_up_system(run);
    for (std::size_t s = 0; s < 10; ++s) {
        const Atom& a = run.sys.atom[s];
        EXPECT_EQ(a.x, round_coordinate(x[s])) << s;
        EXPECT_EQ(a.y, round_coordinate(-x[s])) << s;
        EXPECT_EQ(a.z, round_coordinate(x[9 - s])) << s;
    }
    EXPECT_EQ(run.sys.atom[0].x, 1.234);
    EXPECT_EQ(run.sys.atom[2].y, 2.001);
    EXPECT_EQ(run.sys.atom[10].x, 0.0); // the spare records stay empty
}

// The set-up that takes the built model as it goes gives the same system
// (the torsions' records made after by assign_torsions) and lets the model's
// sites, bonds and bends go; with parameters missing, it fails as the plain
// set-up does, at the same term. Either set-up on several threads (a duplex
// long enough to use them) gives the records and the failure of one thread,
// the first term's with two terms missing.
TEST(SetupSystem, TakingTheModelGivesTheSameSystem)
{
    const std::string parfile = test::source_dir() + "/examples/coarse_grain.param";
    const Parameters shipped = read_parameters(parfile);
    auto without = [&shipped](auto member, auto drop) {
        Parameters p = shipped;
        auto& list = p.*member;
        list.erase(std::remove_if(list.begin(), list.end(), drop), list.end());
        return p;
    };
    const struct {
        const char* what;
        Parameters params;
        std::string message; // the plain set-up's failure, or "" without one
    } cases[] = {
        {"the shipped parameters", shipped, ""},
        {"no S-A bond", without(&Parameters::bond_prop, [](const BondProp& b) { return b.t1 + b.t2 == 5; }),
         "^ERROR: bond parameters not defined"},
        {"no bend at a phosphate", without(&Parameters::bend_prop, [](const BendProp& b) { return b.t2 == 1; }),
         "^ERROR: bend parameter not defined"},
        {"no torsion ending at a sugar",
         without(&Parameters::dihedral_prop, [](const DihedralProp& d) { return d.t1 == 2 || d.t4 == 2; }),
         "^ERROR: dihedral parameters not defined"},
        {"no bend at a phosphate and no torsion ending at a sugar",
         [&] {
             Parameters p = shipped;
             std::erase_if(p.bend_prop, [](const BendProp& b) { return b.t2 == 1; });
             std::erase_if(p.dihedral_prop, [](const DihedralProp& d) { return d.t1 == 2 || d.t4 == 2; });
             return p;
         }(),
         "^ERROR: bend parameter not defined"},
    };
    std::string long_sequence;
    for (int n = 0; n < 400; ++n)
        long_sequence += "ACGTTGCAAGCTTAGCA"[(n * 7 + n / 5) % 17];
    for (const auto& c : cases)
        for (const std::string& sequence : {std::string("ACGTTGCAAGCTTAGC"), long_sequence})
            for (int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", " << sequence.size() << " bp, " << threads << " threads");
                const BuiltModel model = test::duplex_model(sequence);
                BuiltModel plain_model = model, taken_model = model;
                SystemState plain, taken;
                // The plain set-up on one thread is the reference.
                const Failure plain_failure =
                    test::failure_of([&] { setup_system(plain_model, c.params, 50.0, plain); });
                const Failure taken_failure = test::failure_of([&] {
                    setup_system_taking(taken_model, c.params, 50.0, taken, threads);
                    EXPECT_TRUE(taken.tors.empty());
                    EXPECT_EQ(taken.ntors, model.topo_ntors);
                    assign_torsions(taken_model, c.params, taken);
                });
                BuiltModel threaded_model = model;
                SystemState threaded;
                const Failure threaded_failure =
                    test::failure_of([&] { setup_system(threaded_model, c.params, 50.0, threaded, threads); });
                EXPECT_EQ(threaded_failure.status, plain_failure.status);
                EXPECT_EQ(threaded_failure.message, plain_failure.message);
                EXPECT_EQ(taken_failure.status, plain_failure.status);
                EXPECT_EQ(taken_failure.message, plain_failure.message);
                if (!c.message.empty()) {
                    EXPECT_EQ(plain_failure.status, 1);
                    EXPECT_TRUE(std::regex_search(plain_failure.message, std::regex(c.message)))
                        << plain_failure.message;
                    continue;
                }
                EXPECT_TRUE(taken_model.site.empty() && taken_model.topo_bond.empty() && taken_model.topo_bend.empty());
                EXPECT_EQ(taken_model.topo_tors, model.topo_tors);
                auto same = [](const auto& a, const auto& b) {
                    return a.size() == b.size() &&
                           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
                };
                for (const SystemState* got : {&taken, &threaded}) {
                    // A site has padding after its numbers: compared field by field.
            EXPECT_TRUE(std::equal(got->atom.begin(), got->atom.end(), plain.atom.begin(), plain.atom.end(),
                                   [](const Atom& a, const Atom& b) {
                                       return std::memcmp(&a, &b, offsetof(Atom, type) + sizeof a.type) == 0;
                                   }));
                    EXPECT_TRUE(same(got->bond, plain.bond));
                    // A bend has padding after its sites: compared field by field.
            EXPECT_TRUE(std::equal(got->bend.begin(), got->bend.end(), plain.bend.begin(), plain.bend.end(),
                                   [](const Bend& a, const Bend& b) {
                                       return a.i == b.i && a.j == b.j && a.k == b.k &&
                                              std::memcmp(&a.theta0, &b.theta0, 2 * sizeof(double)) == 0;
                                   }));
                    EXPECT_TRUE(same(got->tors, plain.tors));
                    EXPECT_TRUE(same(got->torsion_terms, plain.torsion_terms));
                    EXPECT_TRUE(same(got->pott, plain.pott));
                    EXPECT_TRUE(same(got->residue, plain.residue));
                    EXPECT_EQ(got->ljset.size(), plain.ljset.size());
                    EXPECT_EQ(got->box.rc2, plain.box.rc2);
                    EXPECT_EQ(got->nbond, plain.nbond);
                    EXPECT_EQ(got->nbend, plain.nbend);
                    EXPECT_EQ(got->ntors, plain.ntors);
                }
            }
}

} // namespace
} // namespace quenlix
