// The bend term against hand-computed angles under both models.
#include "energy/energy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "energy/energy_fixture.h"

namespace quenlix::test {
namespace {

// The bend term of the box's bend list and sites under the run's model.
double bends_of(const RunState& run)
{
    return bend_energy(bend_list(run.sys), site_list(run.sys), epsilon_of(run), run.settings.model_version);
}

TEST(BendEnergy, HarmonicInTheAngleWithTheModelsConstant)
{
    struct Case {
        int model;
        double opened; // rad, angle minus reference
        double per_eps;
    } cases[] = {
        {2007, 0.1, 200 * 0.01},  // 2 eps
        {2009, 0.1, 1400 * 0.01}, // 14 eps
        {2007, -0.1, 200 * 0.01},
        {2009, -0.3, 1400 * 0.09},
        {2009, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const double theta = 1.9;
        // Apex off the origin, arms of different lengths.
        RunState run = make_box({{1 + 3 * std::cos(theta), 1 + 3 * std::sin(theta), 2}, {1, 1, 2}, {5.5, 1, 2}}, c.model);
        run.sys.bend = {Bend{0, 1, 2, theta - c.opened, 0}};
        run.sys.nbend = 1;
        EXPECT_NEAR(bends_of(run), c.per_eps * epsilon_of(run), 1e-10) << c.model << " " << c.opened;
    }
}

TEST(BendEnergy, EmptyListGivesZero)
{
    RunState run = make_box({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 2009);
    run.sys.bend = {Bend{0, 1, 2, 0.5, 0}}; // beyond the count
    EXPECT_EQ(bends_of(run), 0.0);
}

} // namespace
} // namespace quenlix::test
