// The analysis of a campaign: runs grouped by condition, θ and its error,
// the events, the fit per salt and the melting temperatures; and the runs it
// refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "melt/melt_analysis.h"
#include "melt/melt_series.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Feeds analyse_melt with made-up runs whose answers are known beforehand and compares what comes
// back. synthetic_campaign turns a chosen ΔH and ΔS into bound fractions and draws noisy runs from
// them, so those results are judged within error bars. constant_run gives noiseless runs, whose
// averages can be checked exactly. The refusal table starts from two valid runs, spoils one thing
// per case and looks for the matching message. All tests take their system from twelve_bp, so its
// box side and pair count enter most expected numbers.
constexpr double gas_constant = 8.314462618;

// The sequence has to agree with the flag: GCGATATATCGC is its own reverse complement,
// CGATTGCAGCTA is not. One strand of each kind in the 117 Å box is about 1.04 mM, far from the 1
// µM reported, so the box and bulk melting temperatures differ clearly.
MeltSystem twelve_bp(bool self_complementary = false)
{
    MeltSystem system;
    system.sequence = self_complementary ? "GCGATATATCGC" : "CGATTGCAGCTA";
    system.n_base_pairs = 12;
    system.self_complementary = self_complementary;
    system.box_side_A = 117;
    system.report_concentration_uM = 1;
    return system;
}

// 1 Å is 1e-9 dm and a cubic decimetre is a litre, so the cube of the scaled side is in litres:
// 117 Å gives about 1.6e-21 L.
double volume_L(const MeltSystem& s) { return std::pow(s.box_side_A * 1e-9, 3); }

// A campaign of two salts, eight temperatures, three replicas, whose bound
// fraction follows a two-state duplex of known ΔH and ΔS in the box. The
// runs are handed over in a shuffled order.
struct Campaign {
    std::vector<RunSeries> runs;
    // Index 0 is the 100 mM salt and index 1 the 500 mM one, the ascending order in which the fits
    // are expected back.
    double dH[2], dS[2]; // J/mol, J/(mol K)
    // Changes of state summed over all the runs, to be compared with the events the analysis
    // finds.
    int flips = 0;
};

// Works backwards from the thermodynamics: ln K = -ΔH/(RT) + ΔS/R gives the melting temperature at
// the box's target ln K, then a bound fraction at each temperature around it. With equal ΔH, the
// less negative ΔS at 500 mM makes that salt melt higher.
Campaign synthetic_campaign(const MeltSystem& system)
{
    Campaign c;
    c.dH[0] = -360e3;
    c.dS[0] = -1020;
    c.dH[1] = -360e3;
    c.dS[1] = -1000;
    const double salts[2] = {100, 500};
    // One generator serves the 48 runs in turn, so changing the order of the loops or the length
    // of a run changes the series drawn after it, and with them the estimates tested below.
    FixedDraws draws(99);
    for (int s = 1; s >= 0; --s) {
        const double target = box_tm_ln_K(volume_L(system), system.self_complementary);
        const double tm = c.dH[s] / (c.dS[s] - gas_constant * target);
        for (int k = 7; k >= 0; --k) {
            // The offsets run from -7 to +7 K in steps of 2, so the eight temperatures straddle
            // the melting point, where θ is far enough from 0 and 1 to give a usable K.
            const double T = std::round(tm) - 7 + 2 * k;
            const double ln_k = -c.dH[s] / (gas_constant * T) + c.dS[s] / gas_constant;
            const double theta = box_bound_fraction(ln_k, volume_L(system), system.self_complementary);
            for (int r : {2, 0, 1})
                c.runs.push_back(telegraph_run(salts[s], T, r, 40000, theta, 200, draws, 6, &c.flips));
        }
    }
    return c;
}

TEST(AnalyseMelt, RecoversTheDuplexOfASyntheticCampaign)
{
    for (bool self : {false, true}) {
        const MeltSystem system = twelve_bp(self);
        const Campaign c = synthetic_campaign(system);
        MeltAnalysisOptions options;
        options.equilibration_fraction = 0; // the series start in equilibrium
        const MeltResults results = analyse_melt(system, c.runs, options);
        // Two salts by eight temperatures; the three replicas of a condition merge into one point.
        ASSERT_EQ(results.points.size(), 16u);
        ASSERT_EQ(results.fits.size(), 2u);
        for (int s = 0; s < 2; ++s) {
            const MeltFit& fit = results.fits[std::size_t(s)];
            EXPECT_EQ(fit.salt_mM, s == 0 ? 100 : 500);
            EXPECT_EQ(fit.points, 8);
            const double lnk_box = box_tm_ln_K(volume_L(system), self);
            // 1e-6 mol/L is the report concentration of 1 µM set in twelve_bp.
            const double lnk_bulk = bulk_tm_ln_K(1e-6, self);
            const double tm_box = c.dH[s] / (c.dS[s] - gas_constant * lnk_box);
            const double tm_bulk = c.dH[s] / (c.dS[s] - gas_constant * lnk_bulk);
            // Within the stated 95 % interval, and the interval a sound size.
            EXPECT_NEAR(fit.tm_box_K, tm_box, fit.tm_box_error_K) << (self ? "self" : "hetero") << s;
            EXPECT_NEAR(fit.tm_K, tm_bulk, fit.tm_error_K) << (self ? "self" : "hetero") << s;
            // The error serves as the tolerance above, so it needs bounds of its own: a huge one
            // would let any melting temperature pass.
            EXPECT_LT(fit.tm_box_error_K, 2.0);
            EXPECT_GT(fit.tm_box_error_K, 0.05);
            // ΔH is held only to 15 %, which is 54 kJ/mol of 360.
            EXPECT_NEAR(fit.dH_kJ_per_mol, c.dH[s] / 1000, 0.15 * std::fabs(c.dH[s] / 1000));
            EXPECT_NEAR(fit.concentration_uM, 1, 0);
        }
        int events = 0;
        for (const MeltPoint& p : results.points)
            events += p.associations + p.dissociations;
        // The counts can agree exactly because no frames are left out and the states are
        // clear-cut: 6 pairs at 3 Å, or none at 60 Å, well beyond the default threshold of 117/4 =
        // 29.25 Å.
        EXPECT_EQ(events, c.flips);
    }
}

// The same θ in a box of two identical strands means half the K.
TEST(AnalyseMelt, SelfComplementaryBoxHalvesK)
{
    FixedDraws draws(5);
    const std::vector<RunSeries> runs = {telegraph_run(100, 330, 0, 5000, 0.4, 50, draws)};
    const MeltResults hetero = analyse_melt(twelve_bp(false), runs, {});
    const MeltResults self = analyse_melt(twelve_bp(true), runs, {});
    // Strand symmetry must not touch θ itself, only its conversion to K, so the two fractions are
    // equal to the last bit.
    EXPECT_EQ(hetero.points[0].bound_fraction, self.points[0].bound_fraction);
    EXPECT_NEAR(hetero.points[0].ln_K - self.points[0].ln_K, std::log(2.0), 1e-12);
}

// Frames are 1 ns apart from 0.5 ns on, so 11 frames span 10 ns although the last time is 10.5. A
// run without pairs gets 50 Å, beyond the default unbound threshold.
RunSeries constant_run(double salt, double T, int replica, std::size_t frames, int pairs)
{
    RunSeries run;
    run.salt_mM = salt;
    run.temperature_K = T;
    run.replica = replica;
    for (std::size_t f = 0; f < frames; ++f) {
        run.time_ns.push_back(0.5 + double(f));
        run.paired_count.push_back(pairs);
        run.strand_separation.push_back(pairs > 0 ? 3 : 50);
    }
    return run;
}

TEST(AnalyseMelt, GroupsRunsByConditionInOrderOfSaltThenTemperature)
{
    // Salts, temperatures and replicas are out of order on purpose, and the two runs at 100 mM and
    // 350 K are not neighbours.
    std::vector<RunSeries> runs = {
        constant_run(500, 340, 0, 11, 6), constant_run(100, 350, 1, 11, 0), constant_run(100, 330, 0, 21, 3),
        constant_run(100, 350, 0, 11, 6), constant_run(500, 320, 0, 11, 12),
    };
    const MeltResults r = analyse_melt(twelve_bp(), runs, {});
    ASSERT_EQ(r.points.size(), 4u);
    const double order[4][2] = {{100, 330}, {100, 350}, {500, 320}, {500, 340}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(r.points[k].salt_mM, order[k][0]);
        EXPECT_EQ(r.points[k].temperature_K, order[k][1]);
    }
    const MeltPoint& mixed = r.points[1];
    EXPECT_EQ(mixed.replicas, 2);
    EXPECT_EQ(mixed.time_ns, 20.0);           // two runs of 10 ns
    EXPECT_EQ(mixed.frames, 20u);             // the first tenth of each left out: frames 2 to 11
    EXPECT_EQ(mixed.bound_fraction, 0.5);     // one replica bound, one not
    EXPECT_EQ(mixed.paired_fraction, 0.25);   // 6 of 12 pairs half the time
    EXPECT_EQ(r.points[0].paired_fraction, 0.25);
    EXPECT_EQ(r.points[2].paired_fraction, 1.0);
    EXPECT_TRUE(std::isnan(r.points[0].ln_K)); // θ = 1: no K
    // The 500 mM salt keeps its entry although both its points have θ = 1.
    EXPECT_EQ(r.fits.size(), 2u);
    // Of the two points at 100 mM only the one at 350 K, with θ = 0.5, has a K, and no line can be
    // drawn through a single point.
    EXPECT_EQ(r.fits[0].points, 1);
    EXPECT_TRUE(std::isnan(r.fits[0].tm_K));
    EXPECT_EQ(r.unbound_separation_A, 117.0 / 4);
}

TEST(AnalyseMelt, EquilibrationAndThresholdsAreTheOptions)
{
    // Bound for the first 2 ns of 10, then apart: out of equilibrium, left out.
    RunSeries run = constant_run(100, 340, 0, 101, 0);
    for (std::size_t f = 0; f < run.time_ns.size(); ++f)
        run.time_ns[f] = 0.1 * double(f);
    for (std::size_t f = 0; f < 20; ++f) {
        run.paired_count[f] = 6;
        run.strand_separation[f] = 3;
    }
    // 25 Å lies between the two thresholds tried, 20 Å and the default 29.25 Å, so the threshold
    // alone decides whether the strands have parted.
    for (std::size_t f = 20; f < run.time_ns.size(); ++f)
        run.strand_separation[f] = 25;
    MeltAnalysisOptions options;
    // The options are changed step by step on one object, so the later checks keep the 20 Å
    // threshold set next.
    EXPECT_EQ(analyse_melt(twelve_bp(), {run}, options).points[0].dissociations, 0); // 25 Å < 117/4
    options.unbound_separation_A = 20;
    options.equilibration_fraction = 0;
    const MeltPoint p = analyse_melt(twelve_bp(), {run}, options).points[0];
    EXPECT_EQ(p.dissociations, 1);
    EXPECT_NEAR(p.bound_fraction, 20.0 / 101, 1e-15);
    // A quarter of the run covers the 20 bound frames at its start, so none of them is counted.
    options.equilibration_fraction = 0.25;
    EXPECT_EQ(analyse_melt(twelve_bp(), {run}, options).points[0].bound_fraction, 0);
    // The bound frames have 6 pairs, one short of 7, so no frame counts as bound.
    options.bound_pairs = 7;
    options.equilibration_fraction = 0;
    EXPECT_EQ(analyse_melt(twelve_bp(), {run}, options).points[0].bound_fraction, 0);
}

struct Refusal {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; they edit the valid
    // system and runs in place.
    void (*spoil)(MeltSystem&, std::vector<RunSeries>&);
    const char* message;
};

// Messages count frames from 1, the code from 0: spoiling time_ns[2] is reported as frame 3. Run 0
// is the one at 340 K, run 1 the one at 350 K.
const Refusal refusals[] = {
    {"no_runs", [](MeltSystem&, std::vector<RunSeries>& r) { r.clear(); }, "no complete run to analyse"},
    {"no_base_pairs", [](MeltSystem& s, std::vector<RunSeries>&) { s.n_base_pairs = 0; }, "no base pairs"},
    {"no_box", [](MeltSystem& s, std::vector<RunSeries>&) { s.box_side_A = 0; }, "box side 0"},
    {"no_concentration", [](MeltSystem& s, std::vector<RunSeries>&) { s.report_concentration_uM = -1; },
     "report concentration -1"},
    {"no_frames",
     [](MeltSystem&, std::vector<RunSeries>& r) {
         // All three columns are emptied so that their lengths still agree and the refusal is
         // about missing frames, not unequal columns.
         r[1].time_ns.clear();
         r[1].paired_count.clear();
         r[1].strand_separation.clear();
     },
     "the run at 100 mM, 350 K, replica 0 has no frames"},
    {"columns_of_other_lengths", [](MeltSystem&, std::vector<RunSeries>& r) { r[0].paired_count.pop_back(); },
     "has 4 times, 3 paired counts and 4 separations"},
    {"time_going_back", [](MeltSystem&, std::vector<RunSeries>& r) { r[0].time_ns[2] = r[0].time_ns[1]; },
     "the time of frame 3 does not increase"},
    {"too_many_pairs", [](MeltSystem&, std::vector<RunSeries>& r) { r[0].paired_count[1] = 13; },
     "frame 2 has 13 pairs of 12"},
    {"negative_separation", [](MeltSystem&, std::vector<RunSeries>& r) { r[0].strand_separation[3] = -1; },
     "frame 4 has no strand separation"},
    {"no_temperature", [](MeltSystem&, std::vector<RunSeries>& r) { r[0].temperature_K = 0; },
     "has no physical condition"},
    {"replica_twice", [](MeltSystem&, std::vector<RunSeries>& r) { r.push_back(r[0]); },
     "the run at 100 mM, 340 K, replica 0 is given twice"},
};

class AnalyseMeltRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(AnalyseMeltRefuses, BadInputIsStatusOne)
{
    MeltSystem system = twelve_bp();
    std::vector<RunSeries> runs = {constant_run(100, 340, 0, 4, 6), constant_run(100, 350, 0, 4, 0)};
    GetParam().spoil(system, runs);
    const Failure f = failure_of([&] { analyse_melt(system, runs, {}); });
    EXPECT_EQ(f.status, 1);
    EXPECT_NE(f.message.find(GetParam().message), std::string::npos) << f.message;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(f.message.rfind("quenlix-melt: ", 0), 0u) << f.message;
    EXPECT_EQ(f.message.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Inputs, AnalyseMeltRefuses, ::testing::ValuesIn(refusals),
                         case_name<Refusal>);

} // namespace
} // namespace quenlix::test
