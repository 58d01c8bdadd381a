// The torsion term: zero at the native dihedral, 2 k at the opposite one.
#include "energy/energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "energy/energy_fixture.h"

namespace quenlix::test {
namespace {

// The torsion term of the box's torsion list and sites under the run's model.
double torsions_of(const RunState& run)
{
    return torsion_energy(torsion_list(run.sys), site_list(run.sys), epsilon_of(run),
                          run.settings.model_version);
}

// Four sites whose dihedral is phi: the central bond along z.
RunState twisted(double phi, int model)
{
    return make_box({{1, 0, 0}, {0, 0, 0}, {0, 0, 1.5}, {2 * std::cos(phi), 2 * std::sin(phi), 1.5}}, model);
}

TEST(TorsionEnergy, CosineAboutTheNativeAngle)
{
    const double pi = std::numbers::pi;
    struct Case {
        int model;
        double native; // rad
        double turn;   // rad, dihedral minus native
        double per_eps;
    } cases[] = {
        {2007, pi / 3, pi, 8},          {2009, pi / 3, pi, 56},
        {2007, pi / 3, pi / 2, 4},      {2009, pi / 3, pi / 2, 28},
        {2007, pi / 3, -pi / 2, 4},     {2009, -2 * pi / 3, pi / 2, 28},
        {2007, pi / 3, 0, 0},           {2009, -2 * pi / 3, 0, 0}, // a wrong sign of the dihedral shows here
        {2009, pi, 0, 0},               {2007, 0.0, pi, 8},
    };
    for (const Case& c : cases) {
        RunState run = twisted(c.native + c.turn, c.model);
        Torsion t{0, 1, 2, 3};
        t.delta[0] = c.native + pi; // as the native-geometry set-up stores it
        t.kchi[0] = 99.0;
        t.more = 0;                 // later terms are not used
        t.nmore = 1;
        run.sys.torsion_terms = {TorsionTerm{5.0, 2.0, 1.0}};
        run.sys.tors = {t};
        run.sys.ntors = 1;
        EXPECT_NEAR(torsions_of(run), c.per_eps * epsilon_of(run), 1e-10)
            << c.model << " native " << c.native << " turn " << c.turn;
    }
}

TEST(TorsionEnergy, EmptyListGivesZero)
{
    RunState run = twisted(1.0, 2007);
    EXPECT_EQ(torsions_of(run), 0.0);
}

} // namespace
} // namespace quenlix::test
