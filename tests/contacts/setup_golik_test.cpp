// The native-contact set-up: the energy unit of each model, and the
// reference geometry of the bonded terms measured on the rounded coordinates.
#include <cmath>
#include <numbers>
#include <string>

#include "contacts/contacts.h"
#include "contacts/contacts_fixture.h"
#include "energy/energy.h"
#include "pipeline/run_state.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

constexpr double pi = std::numbers::pi;

TEST(SetupGolik, EnergyUnitOfEachModel)
{
    struct Row {
        int model;
        double epsilon; // kJ/mol
    };
    for (const Row& row : {Row{2007, 1.08784}, Row{2009, 0.769856}}) {
        RunState run = duplex_box("ACGT", row.model);
        run.contacts.golik = GolikParams{1, 2, 3, 4}; // set afresh
        set_up_contacts(run);
        const GolikParams& g = run.contacts.golik;
        EXPECT_EQ(g.epsilon, (row.model == 2007 ? 0.26 : 0.184) * 4.184);
        EXPECT_DOUBLE_EQ(g.epsilon, row.epsilon);
        EXPECT_EQ(g.contact_cutoff, 9.0);
        EXPECT_EQ(g.site_count, 22);
        EXPECT_GT(g.mean_contact_distance, 0.0);
    }
}

TEST(SetupGolik, ReferenceGeometryFromRoundedCoordinates)
{
    // Sites 0-1-2 make a right angle at 1; site 3 turns the chain by -pi/2
    // about 1-2 and site 4 by +pi (trans). Sites 5 and 6 sit at coordinates
    // that the rounding takes to 2.001 and 1.234.
    RunState run = hand_box({{1, 0, 0, 2, 0},
                             {0, 0, 0, 1, 0},
                             {0, 0, 1, 2, 0},
                             {0, -1, 1, 3, 0},
                             {-1, 0, 1, 3, 0},
                             {2.0005, 0, 0, 1, 1},
                             {0, 1.2345, 0, 1, 1}},
                            2007, 2);
    add_bond(run, 1, 5, 0);
    add_bond(run, 1, 6, 0);
    add_bend(run, 0, 1, 2);
    Torsion minus_half, trans;
    minus_half.i = 0, minus_half.j = 1, minus_half.k = 2, minus_half.l = 3;
    minus_half.nmore = 1; // later terms keep their phases
    run.sys.torsion_terms = {TorsionTerm{1.0, 2.0, 0.7}};
    trans.i = 0, trans.j = 1, trans.k = 2, trans.l = 4;
    run.sys.tors = {minus_half, trans};
    run.sys.ntors = 2;
    set_up_contacts(run);

    EXPECT_EQ(run.sys.bond[0].r0, 2.001);
    EXPECT_EQ(run.sys.bond[1].r0, 1.234);
    EXPECT_EQ(run.sys.bend[0].theta0, pi / 2);
    EXPECT_EQ(run.sys.tors[0].delta[0], pi / 2);
    EXPECT_EQ(torsion_term(run.sys, run.sys.tors[0], 1).delta, 0.7);
    EXPECT_EQ(run.sys.tors[1].delta[0], 2 * pi);
}

TEST(SetupGolik, BuiltDuplexSitsAtItsReferenceGeometry)
{
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        RunState run = duplex_box("GATTACACCGTGCA", model);
        set_up_contacts(run);
        const double eps = run.contacts.golik.epsilon;
        EXPECT_EQ(bond_energy(bond_list(run.sys), site_list(run.sys), eps), 0.0);
        EXPECT_EQ(bend_energy(bend_list(run.sys), site_list(run.sys), eps, model), 0.0);
        EXPECT_NEAR(torsion_energy(torsion_list(run.sys), site_list(run.sys), eps, model), 0.0, 1e-12);
    }
}

} // namespace
} // namespace quenlix::test
