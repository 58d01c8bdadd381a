// The bond term against hand-computed stretches.
#include "energy/energy.h"

#include <gtest/gtest.h>

#include "energy/energy_fixture.h"

namespace quenlix::test {
namespace {

// The bond term of the box's bond list and sites.
double bonds_of(const RunState& run) { return bond_energy(bond_list(run.sys), site_list(run.sys), epsilon_of(run)); }

TEST(BondEnergy, QuadraticPlusQuarticInTheStretch)
{
    struct Case {
        double delta; // Å, length minus reference
        double per_eps;
    } cases[] = {
        {0.1, 0.01 + 100 * 0.0001},  // 0.02 eps
        {-0.1, 0.01 + 100 * 0.0001}, // compression costs the same
        {0.2, 0.04 + 100 * 0.0016},
        {0.0, 0.0},
    };
    for (int model : {2007, 2009})
        for (const Case& c : cases) {
            // A bond along a skew direction, so every component enters.
            const double r0 = 3.9;
            const double r = r0 + c.delta;
            const double ux = 2.0 / 3.0, uy = -1.0 / 3.0, uz = 2.0 / 3.0;
            RunState run = make_box({{1, 2, 3}, {1 + r * ux, 2 + r * uy, 3 + r * uz}}, model);
            run.sys.bond = {Bond{1, 0, r0, 0}};
            run.sys.nbond = 1;
            EXPECT_NEAR(bonds_of(run), c.per_eps * epsilon_of(run), 1e-12) << model << " " << c.delta;
        }
}

TEST(BondEnergy, SumsEveryBondAndIgnoresSpareRecords)
{
    RunState run = make_box({{0, 0, 0}, {4.1, 0, 0}, {4.1, 3.9, 0}}, 2007);
    // A spare record beyond the count must not be read.
    run.sys.bond = {Bond{0, 1, 4.0, 0}, Bond{1, 2, 3.8, 0}, Bond{0, 2, 1.0, 0}};
    run.sys.nbond = 2;
    EXPECT_NEAR(bonds_of(run), (0.02 + 0.02) * epsilon_of(run), 1e-12);
    run.sys.nbond = 0;
    EXPECT_EQ(bonds_of(run), 0.0);
}

} // namespace
} // namespace quenlix::test
