// The non-bonded terms on pairs of sites placed by hand.
#include "energy/energy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "energy/energy_fixture.h"

namespace quenlix::test {
namespace {

// Tests the non-bonded terms on sites placed by hand, on a random mixed box and on built duplexes.
// A test fills the box, sets the pair records, files the contacts and only then makes the
// neighbour list, which the energy pass reads. Small boxes are checked against formulas written
// out here, so their constants must agree with the model's. The later tests compare two routes to
// the same numbers: a full pass under new solution conditions, and a shorter one that starts from
// the pairs or sums already found.
constexpr double coulomb = 1389.3321850643931; // kJ·Å/mol
// Site type numbers, as SiteSpec and the pair table take them. The order matters: mixed_box treats
// every type from 3 up as a base.
constexpr int P = 1, S = 2, A = 3, G = 4, T = 5, C = 6;

// The pair parameters of two site types, both orders, with the reach of the
// plain repulsion at the minimum of a 12-6 potential of that sigma.
void set_pair(RunState& run, int ta, int tb, int kind, double sigma)
{
    // Each order of the two types is looked up as its own record, so both are written; with equal
    // types the same record is simply written twice.
    for (auto [a, b] : {std::pair{ta, tb}, std::pair{tb, ta}}) {
        LjPair& p = ljset_at(run.sys.ljset, a, b);
        p.kind = kind;
        p.sigma = sigma;
        // The divisor is 2^(-1/6), so cut2 is sigma² × 2^(1/3): a sigma of 4 Å gives 20.16 Å², a
        // reach of 4.49 Å. A sigma of 0 gives no reach at all.
        p.cut2 = sigma * sigma / (0.8908987181403393 * 0.8908987181403393);
    }
}

NonbondedSums evaluate(RunState& run)
{
    // The list is made from the sites and contacts as they stand now, so whatever a test changes
    // must be in place before this call. It is stored in the run, which is why the run is not
    // const.
    list_neighbours(run);
    return nonbonded_energy(nonbonded_of(run));
}

TEST(NonbondedEnergy, TwoPhosphatesTenAngstromsApart)
{
    // The offsets 6 and 8 give a distance of exactly 10 Å, off the axes, so two components enter
    // the distance.
    RunState run = make_box({{0, 0, 0, P, -1, 0}, {0, 6, 8, P, -1, 1}}, 2007);
    NonbondedSums e = evaluate(run);
    EXPECT_NEAR(e.e_electrostatic, coulomb / (78 * 10.0) * std::exp(-10 / 9.618972831), 1e-13);
    EXPECT_NEAR(e.e_electrostatic, 0.62982, 5e-6);
    EXPECT_EQ(e.e_nonbonded, e.e_electrostatic);
}

TEST(NonbondedEnergy, ChargesInteractUpToFiftyAngstromsInclusive)
{
    struct Case {
        double r;
        double expected;
    } cases[] = {
        {50.0, coulomb / 78 * std::exp(-50 / 9.618972831) / 50}, // 2500 Å² exactly: evaluated
        {50.001, 0},                                              // listed, but beyond the cut-off
        {51.5, 0},
    };
    // The term is not shifted to zero at the cut-off: it is about 0.00197 kJ/mol at 50 Å and
    // nothing at 50.001 Å. That step makes the inclusive comparison visible.
    for (const Case& c : cases) {
        RunState run = make_box({{0, 0, 0, P, -1, 0}, {c.r, 0, 0, P, -1, 1}}, 2007);
        EXPECT_NEAR(evaluate(run).e_electrostatic, c.expected, 1e-15) << c.r;
    }
}

TEST(NonbondedEnergy, NativeContactKinds)
{
    // Two charged sites at the minimum of a native contact of sigma 5 Å; the
    // pair type says base pairing, which the contact kind overrides.
    const double sigma = 5.0;
    // A 12-6 potential has its minimum at 2^(1/6) sigma, here 5.61 Å, where its value before the
    // shift is -eps.
    const double r = sigma / 0.8908987181403393;
    const double elec = coulomb / 78 * std::exp(-r / 9.618972831) / r;
    // Kind 1 gives the contact energy and the charge term, kind 6 the contact energy alone, and
    // kind 5 neither.
    struct Case {
        int kind;
        bool lj, charged;
    } cases[] = {{1, true, true}, {6, true, false}, {5, false, false}};
    for (int model : {2007, 2009})
        for (const Case& c : cases) {
            RunState run = make_box({{0, 0, 0, P, -1, 0}, {0, 0, r, P, -1, 0}}, model);
            // make_box gives model 2009 another dielectric constant and screening length. Setting
            // both to the 2007 values lets one expected charge energy serve both models.
            run.settings.solution.dielectric = 78;
            run.settings.solution.debye_length = 9.618972831;
            set_pair(run, P, P, 2, 3.0);
            add_contact(run, 0, 1, c.kind, sigma);
            NonbondedSums e = evaluate(run);
            const double eps = epsilon_of(run);
            // The potential is shifted so that it is zero at 50 Å. Here w is (25 / 2500)³ = 1e-6,
            // which lifts the minimum by about 4e-6 eps, inside the 5e-6 eps allowed two lines
            // down.
            const double w = std::pow(sigma * sigma / 2500, 3);
            EXPECT_NEAR(e.e_stacking, c.lj ? -eps - 4 * eps * (w * w - w) : 0, 1e-14) << c.kind;
            EXPECT_NEAR(e.e_stacking, c.lj ? -eps : 0, 5e-6 * eps) << c.kind;
            EXPECT_NEAR(e.e_electrostatic, c.charged ? elec : 0, 1e-12) << c.kind;
            EXPECT_EQ(e.e_base_pairing, 0.0) << c.kind;
            EXPECT_EQ(e.e_excluded_volume, 0.0) << c.kind;
        }
}

TEST(NonbondedEnergy, EachNativeContactTakesItsOwnSigma)
{
    // The first contact lies between 50 and 52 Å: listed, skipped, and its
    // sigma must not be taken by the next contact.
    RunState run = make_box({{0, 0, 0}, {51, 0, 0}, {0, 0, 4.0 / 0.8908987181403393}, {0, 3, 0}}, 2007);
    add_contact(run, 0, 1, 1, 7.0);
    add_contact(run, 0, 2, 6, 4.0);
    // Kind 5 adds no energy and has no sigma, but it still stands between two contacts that do, so
    // a sigma taken by running count would slip here as well.
    add_contact(run, 0, 3, 5, 0);
    add_contact(run, 2, 3, 1, 2.5);
    const double eps = epsilon_of(run);
    const double r23 = std::sqrt(9 + 16 / (0.8908987181403393 * 0.8908987181403393));
    // The second part is the potential at the 50 Å cut-off, taken off so that the energy goes to
    // zero there.
    auto lj = [&](double s, double r) {
        double u = std::pow(s / r, 6), w = std::pow(s * s / 2500, 3);
        return 4 * eps * (u * u - u) - 4 * eps * (w * w - w);
    };
    // Two contacts remain: 0-2 at its minimum and 2-3 at about 5.40 Å. Taking the skipped
    // contact's sigma of 7 for either would change the sum far beyond the tolerance.
    EXPECT_NEAR(evaluate(run).e_stacking, lj(4.0, 4.0 / 0.8908987181403393) + lj(2.5, r23), 1e-12);
}

TEST(NonbondedEnergy, BasePairingMinimumAtSigma)
{
    // The pairs appear in both orders across the models. The energy at the minimum is four times
    // the depth: A-T under model 2007 has 8/3 × 1.08784 = 2.90, so -11.60 kJ/mol.
    struct Case {
        int model, ta, tb;
        double r;
        double depth_per_eps;
    } cases[] = {
        {2007, A, T, 2.9002, 8.0 / 3}, {2007, C, G, 2.8694, 4.0},
        {2009, T, A, 2.9002, 2.0},     {2009, G, C, 2.8694, 2.532},
    };
    for (const Case& c : cases) {
        RunState run = make_box({{0, 0, 0, c.ta, 0, 0}, {0, c.r, 0, c.tb, 0, 1}}, c.model);
        // The pair records have sigma 0, yet the minimum is expected at 2.9002 or 2.8694 Å: the
        // base-pairing distance does not come from the record. The zero reach also rules out a
        // plain repulsion.
        set_pair(run, A, T, 2, 0);
        set_pair(run, G, C, 3, 0);
        NonbondedSums e = evaluate(run);
        const double depth = c.depth_per_eps * epsilon_of(run);
        EXPECT_NEAR(e.e_base_pairing, -4 * depth, 1e-9 * depth) << c.model << " " << c.ta << c.tb;
        EXPECT_GT(e.e_base_pairing, -4 * depth) << "the shift at 50 Å lifts the minimum a little";
        // A pair that forms a base pair gives that term alone, with no repulsion added on top.
        EXPECT_EQ(e.e_stacking + e.e_excluded_volume + e.e_electrostatic + e.e_solvent, 0.0);
    }
    // Complementary bases attract at any distance within the cut-off, on one strand too.
    RunState run = make_box({{0, 0, 0, A, 0, 0}, {0, 0, 20, T, 0, 0}}, 2009);
    set_pair(run, A, T, 2, 0);
    EXPECT_LT(evaluate(run).e_base_pairing, 0.0);
}

TEST(NonbondedEnergy, RepulsionsVanishAtTheirReach)
{
    // u = (sigma² / r²)³; a repulsion adds 4 eps (u² - u) + eps inside its reach.
    auto inside = [](double s2, double r) {
        // At the reach u is 1/2, and 4 (1/4 - 1/2) + 1 = 0, so the repulsion ends without a step.
        // For the mismatched bases s2 is 2^(-1/3), which puts the reach at exactly 1 Å.
        double u = std::pow(s2 / (r * r), 3);
        return 4 * (u * u - u) + 1;
    };
    const double reach4 = 4.0 / 0.8908987181403393; // plain repulsion of sigma 4 Å
    // At 1.0 Å a mismatched pair gives nothing although its record has a reach of 4.49 Å, so kind
    // 4 must ignore the record. Contact kind 8 turns a sugar pair from the solvent term to the
    // plain repulsion.
    struct Case {
        int model, ta, tb, kind; // kind: pair-type kind
        int contact;             // contact kind filed for the pair, 0 for none
        double r;
        double per_eps;
    } cases[] = {
        {2007, A, G, 4, 0, 0.9, inside(0.7937005259840997, 0.9)}, // mismatched bases: contact repulsion
        {2009, T, C, 4, 0, 0.999, inside(0.7937005259840997, 0.999)},
        {2007, A, G, 4, 0, 1.0, 0},
        {2009, A, A, 4, 0, 5.0, 0},
        {2007, P, S, 0, 0, 4.2, inside(16, 4.2)}, // plain repulsion by pair type
        {2009, P, S, 0, 0, reach4 + 1e-9, 0},
        {2009, S, S, 7, 8, 4.2, inside(16, 4.2)}, // distant sugars of one strand
        {2007, S, S, 7, 0, 4.2, inside(16, 4.2)}, // no solvent term under model 2007
    };
    for (const Case& c : cases) {
        RunState run = make_box({{0, 0, 0, c.ta, 0, 0}, {c.r, 0, 0, c.tb, 0, 1}}, c.model);
        set_pair(run, c.ta, c.tb, c.kind, 4.0);
        if (c.contact != 0)
            add_contact(run, 0, 1, c.contact, 0);
        NonbondedSums e = evaluate(run);
        EXPECT_NEAR(e.e_excluded_volume, c.per_eps * epsilon_of(run), 1e-12 * (1 + c.per_eps))
            << c.model << " " << c.ta << c.tb << " at " << c.r;
        // Cut off at its minimum and raised by eps, the potential cannot go below zero; a negative
        // value would mean the attractive part was let in.
        EXPECT_GE(e.e_excluded_volume, 0.0);
        EXPECT_EQ(e.e_solvent, 0.0);
    }
}

TEST(NonbondedEnergy, SolventPrefactorChangesSignBetweenFiveAndSixBasePairs)
{
    // At the well position R = 1, so a pair adds -S.
    struct Case {
        // The shorter strand sets the number of base pairs, so 6 and 5 must act as 5. That case
        // has to be a barrier where 6 and 6 is a well.
        int nres0, nres1; // strand lengths
        bool well;        // S > 0: a well, else a barrier
    } cases[] = {{1, 1, true}, {2, 2, false}, {5, 5, false}, {6, 6, true}, {40, 40, true}, {6, 5, false}};
    for (const Case& c : cases) {
        RunState run = make_box({{0, 0, 0, S, 0, 0}, {13.38, 0, 0, S, 0, 1}}, 2009);
        // make_box has given both strands ten residues; the lengths are replaced here, before the
        // energy pass reads them.
        run.sys.mol[0].nres = c.nres0;
        run.sys.mol[1].nres = c.nres1;
        set_pair(run, S, S, 7, 4.0);
        NonbondedSums e = evaluate(run);
        const double n = std::min(c.nres0, c.nres1);
        const double fsalt = 0.474876 * (1 + 1 / (10.9553 * 0.1 + 0.148378));
        // The sign follows the inner denominator, which passes zero between 5 and 6. For n = 5 it
        // is 0.063 and the factor -14.87; for n = 6 it is -0.205 and the factor 5.87. With n = 1
        // it is above 1, which gives a shallow well of factor 0.12.
        const double S_ = fsalt * 0.504982 * epsilon_of(run) * (1 - 1 / (1.40418 - 0.268231 * n));
        EXPECT_NEAR(e.e_solvent, -S_, 1e-12) << n;
        EXPECT_EQ(e.e_solvent < 0, c.well) << n;
        EXPECT_EQ(e.e_excluded_volume, 0.0);
    }
    const double six = 1 - 1 / (1.40418 - 0.268231 * 6);
    EXPECT_NEAR(six, 5.87, 0.005);
}

// A small mixed box: every site type, charged phosphates, both strands, the
// pair kinds of the contact set-up, and a few contacts.
RunState mixed_box(int model)
{
    // The seed is fixed, but the standard does not fix how uniform_real_distribution maps the
    // generator's output, so coordinates may differ between libraries. Tests on this box must
    // compare two passes and not stored energies.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-14, 14);
    std::vector<SiteSpec> sites;
    for (int s = 0; s < 80; ++s) {
        int type = 1 + s % 6;
        // The z range is three times the x and y range, so the box is 84 Å long and holds pairs on
        // both sides of the 50 Å cut-off.
        sites.push_back({coord(rng), coord(rng), 3 * coord(rng), type, type == P ? -1.0 : 0.0, s < 40 ? 0 : 1});
    }
    RunState run = make_box(sites, model);
    // Every pair starts as a mismatch between bases or a plain repulsion; the calls below then
    // overwrite the complementary and sugar pairs, so they must come after this loop.
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            set_pair(run, a, b, a >= 3 && b >= 3 ? 4 : 0, 3.1);
    set_pair(run, A, T, 2, 3.1);
    set_pair(run, G, C, 3, 3.1);
    if (model == 2009)
        set_pair(run, S, S, 7, 3.1);
    for (int s = 0; s + 3 < 80; s += 5) {
        add_contact(run, s, s + 1, 5, 0);
        // Even s gives kind 1 and odd s kind 6, while sigma grows from 2.0 to 9.5 Å, so no two of
        // these contacts share one.
        add_contact(run, s, s + 3, 1 + 5 * (s % 2), 2.0 + 0.1 * s);
    }
    // Made last, once all contacts are filed. Copies of the run carry the list with them.
    list_neighbours(run);
    return run;
}

TEST(NonbondedEnergy, SolutionTermsAloneMatchAFullPassBitForBit)
{
    for (int model : {2007, 2009}) {
        RunState run = mixed_box(model);
        NonbondedSums base = nonbonded_energy(nonbonded_of(run));
        // Without charged pairs, and solvent pairs under model 2009, the comparisons below would
        // hold with nothing recomputed.
        EXPECT_NE(base.e_electrostatic, 0.0);
        if (model == 2009) {
            EXPECT_NE(base.e_solvent, 0.0);
        }
        // The last condition is the run's own, where the short route must give back the base sums
        // unchanged.
        struct Conditions {
            double dielectric, debye_length, salt_molar;
        } conditions[] = {{60.1, 4.2, 0.5}, {77.8, 78.0, 0.0}, {run.settings.solution.dielectric, run.settings.solution.debye_length,
                                                                 run.settings.solution.salt_molar}};
        for (const Conditions& c : conditions) {
            RunState other = run;
            other.settings.solution.dielectric = c.dielectric;
            other.settings.solution.debye_length = c.debye_length;
            other.settings.solution.salt_molar = c.salt_molar;
            NonbondedSums full = nonbonded_energy(nonbonded_of(other));
            // The inputs are those of the unchanged run, so the new conditions can come only from
            // the second argument. The terms that do not depend on the solution are taken from
            // base.
            NonbondedSums part = nonbonded_solution_terms(nonbonded_of(run), other.settings.solution, base);
            EXPECT_EQ(part.e_electrostatic, full.e_electrostatic);
            EXPECT_EQ(part.e_solvent, full.e_solvent);
            EXPECT_EQ(part.e_stacking, full.e_stacking);
            EXPECT_EQ(part.e_base_pairing, full.e_base_pairing);
            EXPECT_EQ(part.e_excluded_volume, full.e_excluded_volume);
            // The total has to be added up again in the full pass's order; correcting the old
            // total by the differences could round to another value.
            EXPECT_EQ(part.e_nonbonded, full.e_nonbonded);
        }
    }
}

TEST(NonbondedEnergy, SolutionPairsHoldOnlyThePairsThatCarryASolutionTerm)
{
    // Kinds 5 and 6 drop the charge term, while 1, 8 and no contact keep it. A solvent pair needs
    // model 2009, pair kind 7 and neither of the contact kinds 1 and 8. Beyond 50 Å a listed pair
    // is left out of both sets.
    struct Case {
        int model, ta, tb;
        int pair_kind, contact; // contact kind filed for the pair, 0 for none
        double r;               // Å
        std::size_t charged, solvent;
    } cases[] = {
        {2007, P, P, 0, 0, 10, 1, 0},    {2007, P, P, 0, 1, 10, 1, 0},    {2007, P, P, 0, 8, 10, 1, 0},
        {2007, P, P, 0, 5, 10, 0, 0},    {2009, P, P, 0, 6, 10, 0, 0},    {2007, P, P, 0, 0, 50.001, 0, 0},
        {2007, P, S, 0, 0, 10, 0, 0},    {2009, S, S, 7, 0, 13.38, 0, 1}, {2009, S, S, 7, 8, 13.38, 0, 0},
        {2009, S, S, 7, 1, 13.38, 0, 0}, {2007, S, S, 7, 0, 13.38, 0, 0}, {2009, S, S, 7, 0, 50.001, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.ta << c.tb << " contact " << c.contact << " at " << c.r);
        auto charge = [](int type) { return type == P ? -1.0 : 0.0; };
        // The factors 0.6 and 0.8 keep the distance at r, since 0.36 + 0.64 = 1.
        RunState run =
            make_box({{0, 0, 0, c.ta, charge(c.ta), 0}, {0, 0.6 * c.r, 0.8 * c.r, c.tb, charge(c.tb), 1}}, c.model);
        set_pair(run, c.ta, c.tb, c.pair_kind, 4.0);
        if (c.contact != 0)
            add_contact(run, 0, 1, c.contact, 3.0);
        list_neighbours(run);
        SolutionPairs pairs = solution_pairs(nonbonded_of(run));
        ASSERT_EQ(pairs.charged.size(), c.charged);
        ASSERT_EQ(pairs.solvent.size(), c.solvent);
        for (const ChargedPair& p : pairs.charged) {
            EXPECT_EQ(p.r, std::sqrt(0.36 * c.r * c.r + 0.64 * c.r * c.r));
            // K is the Coulomb constant times the two charges, here (-1) × (-1). The dielectric
            // constant and the screening are left out because they belong to the conditions
            // applied later.
            EXPECT_EQ(p.K, coulomb);
        }
        for (const SolventPair& p : pairs.solvent) {
            // Both strands have make_box's ten residues, so the factor is 1 + 1 / 1.278 = 1.78.
            // Salt and eps are not part of it.
            EXPECT_EQ(p.length_factor, 1 - 1 / (1.40418 - 0.268231 * 10));
            EXPECT_NEAR(p.shape, -1.0, 1e-15); // at the well position
        }
    }
}

// Stricter than == for zeros, as 0.0 and -0.0 differ, and it accepts two NaNs with the same bits,
// which == never does.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(NonbondedEnergy, SolutionPairsGiveTheFullPassBitForBitOnBuiltDuplexes)
{
    ScratchDir dir;
    // 40 base pairs reach well past the cut-off; in 4 the solvent well is a barrier.
    for (const char* sequence : {"ACGTTGCAAGCTTAGCGATCCGATGGTACCATTGCAGTCA", "GCAT"})
        for (int model : {2007, 2009}) {
            SCOPED_TRACE(testing::Message() << model << " " << sequence);
            RunState run = built_duplex(dir, sequence, model);
            const NonbondedSums base = nonbonded_energy(nonbonded_of(run));
            // The pairs are gathered once and used for every condition below, so nothing in them
            // may depend on temperature or salt.
            const SolutionPairs pairs = solution_pairs(nonbonded_of(run));
            EXPECT_FALSE(pairs.charged.empty());
            // Indexing works on a copy, so the listed and the indexed form can be run side by
            // side.
            SolutionPairs indexed_pairs = pairs;
            index_charged_pairs(indexed_pairs);
            // Only the long duplex has enough repeated distances for the number of distinct pairs
            // to fall below half; the four-base one is not held to that.
            if (std::string(sequence).size() > 10) {
                EXPECT_LT(indexed_pairs.distinct_charged.size(), pairs.charged.size() / 2); // the helix repeats
            }
            EXPECT_EQ(pairs.solvent.empty(), model == 2007);
            struct Condition {
                double temperature, salt_mM;
            } conditions[] = {{300, 100}, {275, 0}, {342.5, 1000}, {310, 0.001}, {360, 10}, {290, -50}};
            for (const Condition& c : conditions) {
                if (model == 2009 && c.salt_mM < 0)
                    continue; // refused under model 2009
                SCOPED_TRACE(testing::Message() << c.temperature << " K, " << c.salt_mM << " mM");
                RunState other = run;
                // The conversion from mM is the same product that built_duplex uses, so the first
                // condition repeats the run's own solution exactly.
                other.settings.solution = solution_of(c.temperature, c.salt_mM * 0.001, model);
                const NonbondedSums full = nonbonded_energy(nonbonded_of(other));
                const NonbondedSums got = nonbonded_solution_terms(pairs, other.settings.solution, base);
                // With the charged pairs indexed by their distinct values: the same bits.
                const NonbondedSums indexed = nonbonded_solution_terms(indexed_pairs, other.settings.solution, base);
                EXPECT_TRUE(same_bits(indexed.e_electrostatic, got.e_electrostatic));
                EXPECT_TRUE(same_bits(indexed.e_nonbonded, got.e_nonbonded));
                const struct {
                    const char* name;
                    double got, want;
                } terms[] = {
                    {"e_nonbonded", got.e_nonbonded, full.e_nonbonded},
                    {"e_electrostatic", got.e_electrostatic, full.e_electrostatic},
                    {"e_stacking", got.e_stacking, full.e_stacking},
                    {"e_excluded_volume", got.e_excluded_volume, full.e_excluded_volume},
                    {"e_base_pairing", got.e_base_pairing, full.e_base_pairing},
                    {"e_solvent", got.e_solvent, full.e_solvent},
                };
                for (const auto& t : terms)
                    EXPECT_TRUE(same_bits(t.got, t.want)) << t.name << ": " << t.got << " != " << t.want;
                // The first condition is the one the run was built with, where the energy must
                // stay the same. At the other temperatures an unchanged value would mean the new
                // solution was ignored.
                if (c.temperature != 300) {
                    EXPECT_NE(got.e_electrostatic, base.e_electrostatic) << "the condition is applied";
                }
            }
        }
}

TEST(NonbondedEnergy, TotalAddsTheTermsInOrder)
{
    RunState run = mixed_box(2009);
    NonbondedSums e = nonbonded_energy(nonbonded_of(run));
    // Stacking and excluded volume are added first and the solvent last. Floating-point addition
    // is not associative, so another grouping could change the last bits.
    EXPECT_EQ(e.e_nonbonded, e.e_solvent + (e.e_electrostatic + (e.e_base_pairing + (e.e_excluded_volume + e.e_stacking))));
    // A single site forms no pair, and each sum must stay at zero.
    RunState lone = make_box({{0, 0, 0, P, -1, 0}}, 2009);
    NonbondedSums none = evaluate(lone);
    EXPECT_EQ(none.e_nonbonded, 0.0);
}

// The charged pairs indexed by their distinct (r, K): each pair keeps its own
// numbers, bit for bit, among pairs that repeat, that differ in the last bit,
// that are signed zeros or not numbers, and the terms under a condition are
// the plain loop's.
TEST(NonbondedEnergy, IndexedChargedPairsAreTheirOwnNumbers)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(3.0, 52.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers no pairs, one pair, a handful and a large set; the special values further down join
    // only the large one.
    for (std::size_t n : {0u, 1u, 7u, 5000u}) {
        SCOPED_TRACE(n);
        SolutionPairs pairs;
        pairs.model_version = 2007;
        pairs.epsilon = 1.0;
        for (std::size_t p = 0; p < n; ++p) {
            // Every third pair gets a random distance, and the others share eleven values from 7.5
            // to 17.5, so there is much to merge.
            const double r = p % 3 == 0 ? u(gen) : 7.5 + double(p % 11);
            // Some distances move up to the next double. Pair 5 gets the one just above 12.5 and
            // pair 16 gets 12.5 itself with the same K, so an index that compares with any
            // tolerance would merge them.
            pairs.charged.push_back({p % 17 == 5 ? std::nextafter(r, 100.0) : r, p % 13 == 0 ? -1.2 : 1.2});
        }
        if (n > 10) {
            // The two zeros are equal under == but must keep separate entries, while the two NaNs
            // are unequal under == but must not become two entries with the same bits.
            pairs.charged.push_back({0.0, 1.0});
            pairs.charged.push_back({-0.0, 1.0});
            pairs.charged.push_back({nan, 1.0});
            pairs.charged.push_back({nan, 1.0});
        }
        SolutionPairs indexed = pairs;
        index_charged_pairs(indexed);
        ASSERT_EQ(indexed.charged_value.size(), pairs.charged.size());
        for (std::size_t p = 0; p < pairs.charged.size(); ++p) {
            const ChargedPair& own = pairs.charged[p];
            // charged_value holds one position in distinct_charged for each pair, in the order of
            // the pairs. Summing through it keeps the order of the plain loop.
            const ChargedPair& d = indexed.distinct_charged[indexed.charged_value[p]];
            ASSERT_TRUE(same_bits(d.r, own.r) && same_bits(d.K, own.K)) << "pair " << p;
        }
        // Each entry is compared with the 49 after it and not with the whole table, which keeps
        // the work in proportion to the number of entries.
        for (std::size_t a = 0; a < indexed.distinct_charged.size(); ++a)
            for (std::size_t b = a + 1; b < std::min<std::size_t>(indexed.distinct_charged.size(), a + 50); ++b)
                ASSERT_FALSE(same_bits(indexed.distinct_charged[a].r, indexed.distinct_charged[b].r) &&
                             same_bits(indexed.distinct_charged[a].K, indexed.distinct_charged[b].K));
        const Solution conditions = solution_of(310, 0.05, 2007);
        const NonbondedSums plain = nonbonded_solution_terms(pairs, conditions, NonbondedSums{});
        const NonbondedSums fast = nonbonded_solution_terms(indexed, conditions, NonbondedSums{});
        // A NaN distance can make the whole sum NaN, so the comparison is on bits; == would fail
        // even where both routes agree.
        EXPECT_TRUE(same_bits(fast.e_electrostatic, plain.e_electrostatic));
    }
}

} // namespace
} // namespace quenlix::test
