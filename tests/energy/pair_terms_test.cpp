// The non-bonded terms of one pair, each alone: hand-computed values at the
// points that define each potential (its zero, its minimum, its cut-off),
// which term a pair of each contact kind receives, and the order the
// non-bonded total is summed in. Both passes over the pairs add these values.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "energy/model_constants.h"
#include "energy/pair_terms.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

const double sixth_root_two = std::pow(2.0, 1.0 / 6.0);

// Model 2007's energy unit, the list's cut-off, 300 K and 100 mM.
PairConstants constants(int model)
{
    Solution s;
    s.salt_molar = 0.1;
    s.dielectric = 78.0;
    s.debye_length = 9.6;
    return pair_constants(0.26 * 4.184, model, s, nonbonded_cutoff * nonbonded_cutoff);
}

TEST(PairTerms, ConstantsOfEachModel)
{
    const PairConstants c7 = constants(2007), c9 = constants(2009);
    const double eps = 0.26 * 4.184;
    EXPECT_EQ(c7.eps, eps);
    EXPECT_EQ(c7.eps_at, (4.0 * eps + 4.0 * eps) / 3.0);
    EXPECT_EQ(c7.eps_gc, 4.0 * eps);
    EXPECT_EQ(c9.eps_at, 2.0 * eps);
    EXPECT_EQ(c9.eps_gc, 2.532 * eps);
    // Model 2007 has no solvent-induced term.
    EXPECT_EQ(c7.eps_sol, 0.0);
    EXPECT_EQ(c7.fsalt, 0.0);
    EXPECT_FALSE(c7.model_2009);
    EXPECT_EQ(c9.eps_sol, 0.504982 * eps);
    EXPECT_EQ(c9.fsalt, 0.474876 * (1.0 + 1.0 / (10.9553 * 0.1 + 0.148378)));
    EXPECT_TRUE(c9.model_2009);
    EXPECT_EQ(c7.inv_rc2, 1.0 / 2500.0);
    EXPECT_EQ(c7.kappa, 1.0 / 9.6);
    EXPECT_EQ(c7.dielectric, 78.0);
}

// Lennard-Jones 12-6 of the native contacts: zero at sigma, -eps at its
// minimum, and the shift its value at the cut-off.
TEST(PairTerms, NativeLennardJones)
{
    const PairConstants c = constants(2007);
    const double sigma = 4.5;
    double stack = 1, shift = 1;
    native_lj_terms(c, sigma, sigma * sigma, stack, shift);
    EXPECT_EQ(stack, 0.0);
    const double q = sigma * sigma / 2500.0, w = q * q * q;
    EXPECT_DOUBLE_EQ(shift, 4.0 * c.eps * (w * w - w));
    EXPECT_LT(shift, 0.0);
    const double rmin = sixth_root_two * sigma;
    native_lj_terms(c, sigma, rmin * rmin, stack, shift);
    EXPECT_NEAR(stack, -c.eps, 1e-12);
    // Closer than sigma: repulsive, 4 eps (2^12 - 2^6) at sigma / 2.
    native_lj_terms(c, sigma, sigma * sigma / 4.0, stack, shift);
    EXPECT_DOUBLE_EQ(stack, 4.0 * c.eps * (4096.0 - 64.0));
}

// The 12-10 base pairing: -4 eps_bp at sigma less its value at the cut-off,
// zero at the cut-off itself, and the same shape for either depth.
TEST(PairTerms, BasePairingTwelveTen)
{
    const PairConstants c = constants(2009);
    for (const auto& [s2, eps_bp] : {std::pair{sigma2_at, c.eps_at}, std::pair{sigma2_gc, c.eps_gc}}) {
        const double y2 = s2 / 2500.0, y6 = y2 * y2 * y2, y12 = y6 * y6, y10 = y12 / y2;
        const double at_cutoff = 4.0 * eps_bp * (5.0 * y12 - 6.0 * y10);
        EXPECT_DOUBLE_EQ(base_pairing_term(c, s2, eps_bp, s2), -4.0 * eps_bp - at_cutoff);
        EXPECT_NEAR(base_pairing_term(c, s2, eps_bp, 2500.0), 0.0, 1e-18);
        // The minimum of 5 x^12 - 6 x^10 is at x = 1: a little closer or
        // farther is higher.
        EXPECT_GT(base_pairing_term(c, s2, eps_bp, s2 * 0.98), base_pairing_term(c, s2, eps_bp, s2));
        EXPECT_GT(base_pairing_term(c, s2, eps_bp, s2 * 1.02), base_pairing_term(c, s2, eps_bp, s2));
    }
}

// The repulsion: eps at sigma, zero at its reach 2^(1/6) sigma.
TEST(PairTerms, RepulsionRaisedToZeroAtItsReach)
{
    const PairConstants c = constants(2007);
    const double s2 = 3.6 * 3.6;
    EXPECT_EQ(repulsion_term(c, s2, s2), c.eps);
    const double reach = sixth_root_two * 3.6;
    EXPECT_NEAR(repulsion_term(c, s2, reach * reach), 0.0, 1e-12);
    // 4 eps (2^12 - 2^6) + eps at sigma / 2.
    EXPECT_DOUBLE_EQ(repulsion_term(c, s2, s2 / 4.0), 4.0 * c.eps * (4096.0 - 64.0) + c.eps);
}

// Debye-Hückel: K / (D r) without screening, e^-1 of it at the Debye length.
TEST(PairTerms, ScreenedElectrostatics)
{
    const double K = -1.0 * 1.0 * coulomb_factor;
    EXPECT_EQ(electrostatic_term(K, 78.0, 0.0, 10.0), K / 78.0 / 10.0);
    EXPECT_DOUBLE_EQ(electrostatic_term(K, 78.0, 1.0 / 9.6, 9.6), K / 78.0 * std::exp(-1.0) / 9.6);
    const std::vector<SiteParams> pott = {{0, 0, 0, -1.0}, {0, 0, 0, 0.5}, {0, 0, 0, 0.0}};
    EXPECT_EQ(charge_product(pott, 0, 1), -0.5 * coulomb_factor);
    EXPECT_EQ(charge_product(pott, 0, 2), 0.0);
    SolutionTerms t;
    t.electrostatics = true;
    EXPECT_TRUE(adds_electrostatics(t, -0.5));
    EXPECT_FALSE(adds_electrostatics(t, 0.0));
    t.electrostatics = false;
    EXPECT_FALSE(adds_electrostatics(t, -0.5));
}

// The solvent-induced well: -1 at its position, zero where exp(-alpha
// (r - r0)) is 2, and towards zero far out; the term its depth times the shape.
TEST(PairTerms, SolventInducedMorseWell)
{
    EXPECT_EQ(solvent_shape(solvent_r0), -1.0);
    EXPECT_NEAR(solvent_shape(solvent_r0 - std::log(2.0) / solvent_alpha), 0.0, 1e-12);
    EXPECT_NEAR(solvent_shape(1000.0), 0.0, 1e-60);
    EXPECT_GT(solvent_shape(solvent_r0 - 3.0), solvent_shape(solvent_r0));
    EXPECT_GT(solvent_shape(solvent_r0 + 3.0), solvent_shape(solvent_r0));
    EXPECT_EQ(solvent_term(0.5, 0.25, -1.0), -0.125);

    // The strand-length factor takes the shorter strand of the two sites'.
    const std::vector<Residue> residue = {{0}, {1}};
    const std::vector<MolType> mol = {{1, 0, 12}, {1, 0, 7}};
    Atom a, b;
    a.resid = 0;
    b.resid = 1;
    EXPECT_EQ(shorter_strand(residue, mol, a, b), 7.0);
    EXPECT_EQ(shorter_strand(residue, mol, a, a), 12.0);
}

// Which of the terms that hang on the solution a pair within the cut-off
// receives, by its contact kind and its pair type's kind, under each model.
TEST(PairTerms, SolutionTermsOfEachKind)
{
    const struct Case {
        int contact, pair_kind;
        bool model_2009;
        bool electrostatics, solvent;
    } cases[] = {
        {contact_none, contact_none, false, true, false},
        {contact_native, contact_none, false, true, false},
        {contact_native_no_elec, contact_none, false, false, false},
        {contact_bonded, contact_none, false, false, false},
        {contact_none, contact_sugar_solvent, true, true, true},
        {contact_none, contact_sugar_solvent, false, true, false},
        {contact_native, contact_sugar_solvent, true, true, false},
        {contact_native_no_elec, contact_sugar_solvent, true, false, false},
        {contact_bonded, contact_sugar_solvent, true, false, false},
        {contact_sugar_far, contact_sugar_solvent, true, true, false},
        {contact_pair_at, contact_pair_at, true, true, false},
    };
    for (const Case& c : cases) {
        const SolutionTerms t = solution_terms_of(c.contact, c.pair_kind, c.model_2009);
        const std::string what = "contact " + std::to_string(c.contact) + ", pair kind " + std::to_string(c.pair_kind) +
                                 (c.model_2009 ? ", 2009" : ", 2007");
        EXPECT_EQ(t.electrostatics, c.electrostatics) << what;
        EXPECT_EQ(t.solvent, c.solvent) << what;
    }
}

// Which short-range sum a pair within the cut-off adds to, with the sigma²
// and depth it adds with.
TEST(PairTerms, ShortRangeTermOfEachKind)
{
    const PairConstants c = constants(2009);
    const LjPair plain{4.0, contact_none, 20.0};
    const LjPair sugars{5.0, contact_sugar_solvent, 30.0};
    const struct Case {
        const char* what;
        int contact;
        LjPair p;
        double r2;
        ShortTerm term;
        double s2, eps_bp;
    } cases[] = {
        {"native contact", contact_native, plain, 10.0, ShortTerm::stacking, 0, 0},
        {"native without electrostatics", contact_native_no_elec, plain, 10.0, ShortTerm::stacking, 0, 0},
        {"bonded", contact_bonded, plain, 1.0, ShortTerm::none, 0, 0},
        {"distant sugars within reach", contact_sugar_far, sugars, 29.0, ShortTerm::repulsion, 25.0, 0},
        {"distant sugars beyond reach", contact_sugar_far, sugars, 30.0, ShortTerm::none, 0, 0},
        {"A-T", contact_none, {3.0, contact_pair_at, 9.0}, 40.0, ShortTerm::base_pairing, sigma2_at, c.eps_at},
        {"G-C", contact_none, {3.0, contact_pair_gc, 9.0}, 40.0, ShortTerm::base_pairing, sigma2_gc, c.eps_gc},
        {"mismatch near", contact_none, {3.0, contact_mismatch, 9.0}, 0.99, ShortTerm::repulsion, sigma2_contact, 0},
        {"mismatch at 1 Å", contact_none, {3.0, contact_mismatch, 9.0}, 1.0, ShortTerm::none, 0, 0},
        {"sugars of the solvent term", contact_none, sugars, 10.0, ShortTerm::none, 0, 0},
        {"plain within reach", contact_none, plain, 19.0, ShortTerm::repulsion, 16.0, 0},
        {"plain at its reach", contact_none, plain, 20.0, ShortTerm::none, 0, 0},
    };
    for (const Case& k : cases) {
        const SolutionTerms t = solution_terms_of(k.contact, k.p.kind, c.model_2009);
        const ShortRange sr = short_range_of(c, k.contact, k.p, t, k.r2);
        EXPECT_EQ(int(sr.term), int(k.term)) << k.what;
        EXPECT_EQ(sr.s2, k.s2) << k.what;
        EXPECT_EQ(sr.eps_bp, k.eps_bp) << k.what;
    }
}

// The total is summed from the stacking up, in one order: the small terms
// are lost against a large stacking before the electrostatics cancel it.
TEST(PairTerms, NonbondedTotalInItsOrder)
{
    NonbondedSums s;
    s.e_stacking = 1e16;
    s.e_excluded_volume = 1.0;
    s.e_base_pairing = 1.0;
    s.e_electrostatic = -1e16;
    s.e_solvent = 0.5;
    EXPECT_EQ(nonbonded_total(s), 0.5);
}

} // namespace
} // namespace quenlix::test
