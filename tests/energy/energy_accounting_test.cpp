// The energy record: cleared, filled from each term, totalled in order.
#include "energy/energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "energy/energy_fixture.h"

namespace quenlix::test {
namespace {

// Checks the energy record from clearing to total. The filling tests follow one order: place the
// sites or build a duplex, make the neighbour list, call compute_energy to fill the terms, then
// sum_energy to total them. One compares each term with its own function called directly on the
// same box, the other with what a relaxed duplex must give. The sums are compared exactly, so the
// order of the additions counts.
TEST(EnergyAccounting, ResetClearsTheRecord)
{
    RunState run;
    // Ten different non-zero values, six in the nested non-bonded sums and four outside, so a
    // field that reset_energy leaves alone shows up in the loop below.
    run.energy = BoxEnergy{{2, 6, 7, 8, 9, 10}, 1, 3, 4, 5};
    reset_energy(run.energy);
    const BoxEnergy& e = run.energy;
    for (double v : {e.e_total, e.nonbonded.e_nonbonded, e.e_bond, e.e_bend, e.e_torsion,
                     e.nonbonded.e_electrostatic, e.nonbonded.e_stacking, e.nonbonded.e_excluded_volume,
                     e.nonbonded.e_base_pairing, e.nonbonded.e_solvent})
        EXPECT_EQ(v, 0.0);
}

TEST(EnergyAccounting, RecordHoldsEveryTermAndTheirTotal)
{
    for (int model : {2007, 2009}) {
        // A strained chain of four charged sites with a bond, a bend and a torsion.
        RunState run = make_box({{0, 0, 0, 1, -1, 0}, {3.9, 0, 0, 2, 0, 0}, {4.5, 3.5, 0, 1, -1, 1},
                                 {6, 4, 2.5, 2, 0, 1}},
                                model);
        // Sites 0 and 1 lie 3.9 Å apart against the 3.7 given here, and the angle at site 1 is
        // about 1.74 rad against 1.2, so neither term is zero.
        run.sys.bond = {Bond{0, 1, 3.7, 0}};
        run.sys.bend = {Bend{0, 1, 2, 1.2, 0}};
        Torsion t{0, 1, 2, 3};
        t.delta[0] = 0.4;
        run.sys.tors = {t};
        run.sys.nbond = run.sys.nbend = run.sys.ntors = 1;
        // Sites 2 and 3 have a squared distance of 2.25 + 0.25 + 6.25 = 8.75, within the 12 set
        // here, and supply the excluded volume. Kind 7 on the 2-2 pair gives the solvent term
        // under model 2009.
        for (int a = 1; a <= 2; ++a)
            for (int b = 1; b <= 2; ++b)
                ljset_at(run.sys.ljset, a, b) = LjPair{3.0, a == 2 && b == 2 ? 7 : 0, 12.0};
        list_neighbours(run);
        compute_energy(run.sys, epsilon_of(run), run.settings.model_version, run.settings.solution, run.energy);
        sum_energy(run.energy);
        const BoxEnergy& e = run.energy;
        NonbondedSums nb = nonbonded_energy(nonbonded_of(run));
        const double eps = epsilon_of(run);
        EXPECT_EQ(e.e_bond, bond_energy(bond_list(run.sys), site_list(run.sys), eps));
        EXPECT_EQ(e.e_bend, bend_energy(bend_list(run.sys), site_list(run.sys), eps, model));
        EXPECT_EQ(e.e_torsion, torsion_energy(torsion_list(run.sys), site_list(run.sys), eps, model));
        EXPECT_EQ(e.nonbonded.e_nonbonded, nb.e_nonbonded);
        EXPECT_EQ(e.nonbonded.e_electrostatic, nb.e_electrostatic);
        EXPECT_EQ(e.nonbonded.e_stacking, nb.e_stacking);
        EXPECT_EQ(e.nonbonded.e_excluded_volume, nb.e_excluded_volume);
        EXPECT_EQ(e.nonbonded.e_base_pairing, nb.e_base_pairing);
        EXPECT_EQ(e.nonbonded.e_solvent, nb.e_solvent);
        // One zero factor makes the product zero, so this shows that the equalities above did not
        // just compare zeros.
        EXPECT_NE(e.e_bond * e.e_bend * e.e_torsion * e.nonbonded.e_electrostatic * e.nonbonded.e_excluded_volume, 0.0);
        EXPECT_EQ(e.nonbonded.e_solvent != 0.0, model == 2009);
        EXPECT_EQ(e.e_total, ((e.e_bend + e.e_bond) + e.e_torsion) + e.nonbonded.e_nonbonded);
    }
}

TEST(EnergyAccounting, BuiltDuplexSitsAtItsNativeMinimum)
{
    struct Case {
        std::string sequence;
        int model;
    } cases[] = {{"ACGTTGCAAGCTTAGCGCATGCAATCGGAT", 2007}, {"ACGTTGCAAGCTTAGCGCATGCAATCGGAT", 2009}, {"GC", 2009},
                 {"CGCGAATTCGCG", 2007}};
    for (const Case& c : cases) {
        ScratchDir dir;
        RunState run = built_duplex(dir, c.sequence, c.model);
        compute_energy(run.sys, epsilon_of(run), run.settings.model_version, run.settings.solution, run.energy);
        sum_energy(run.energy);
        const BoxEnergy& e = run.energy;
        // Every bond, bend and torsion at its reference.
        EXPECT_LT(std::abs(e.e_bond), 5e-7) << c.sequence;
        EXPECT_LT(std::abs(e.e_bend), 5e-7) << c.sequence;
        EXPECT_LT(std::abs(e.e_torsion), 5e-7) << c.sequence;
        // Each native contact sits at its minimum, -eps, less a shift of at
        // most 4 eps (sigma² / rc²)³ for sigma below 9 Å × 2^(-1/6).
        int native = 0;
        // Kinds 1 and 6 are the contacts that add to the stacking energy; the other kinds must not
        // be counted in the bound.
        for (int n = 0; n < run.contacts.xintN; ++n)
            native += run.contacts.xint[std::size_t(n)].kind == 1 || run.contacts.xint[std::size_t(n)].kind == 6;
        const double eps = epsilon_of(run);
        EXPECT_GT(e.nonbonded.e_stacking, -eps * native) << c.sequence;
        // At the largest sigma, 8.02 Å, sigma² / rc² is 0.0257 and four times its cube is 6.8e-5,
        // just under the 7e-5 allowed per contact.
        EXPECT_LT(e.nonbonded.e_stacking, -eps * native + 7e-5 * eps * native) << c.sequence;
        EXPECT_LT(e.nonbonded.e_base_pairing, 0.0) << c.sequence;
        EXPECT_GT(e.nonbonded.e_electrostatic, 0.0) << c.sequence;
        EXPECT_EQ(e.nonbonded.e_solvent == 0.0, c.model == 2007) << c.sequence;
        EXPECT_EQ(e.e_total, ((e.e_bend + e.e_bond) + e.e_torsion) + e.nonbonded.e_nonbonded);
    }
}

} // namespace
} // namespace quenlix::test
