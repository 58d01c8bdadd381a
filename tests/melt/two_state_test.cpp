// The two-state model: the box and bulk relations against mass action solved
// directly, the fit of ln K over 1/T on synthetic campaigns of known ΔH and
// ΔS, and the melting temperatures with their intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "melt/melt_analysis.h"
#include "melt/melt_series.h"

namespace quenlix::test {
namespace {

constexpr double avogadro = 6.02214076e23;
constexpr double gas_constant = 8.314462618; // J/(mol K)

// A 100 Å box holds 1e-21 L: one strand in it is 1/(N_A · 1e-21) M.
constexpr double box_100_L = 1e-21;

TEST(TwoStateRelations, HalfBoundPointsByHand)
{
    // One strand of each kind: θ = ½ at K = N_A·V = 602.214076 M⁻¹; two
    // identical strands pair twice as readily, at half that K.
    EXPECT_NEAR(std::exp(box_tm_ln_K(box_100_L, false)), 602.214076, 1e-9);
    EXPECT_NEAR(std::exp(box_tm_ln_K(box_100_L, true)), 301.107038, 1e-9);
    EXPECT_NEAR(std::exp(box_ln_K(0.5, box_100_L, false)), 602.214076, 1e-9);
    EXPECT_NEAR(std::exp(box_ln_K(0.75, box_100_L, false)), 3 * 602.214076, 1e-8);
    // In bulk at 1 µM each: K = 2/C = 2e6 M⁻¹; one self-complementary
    // strand at 1 µM: K = 1/C.
    EXPECT_NEAR(std::exp(bulk_tm_ln_K(1e-6, false)), 2e6, 1e-6);
    EXPECT_NEAR(std::exp(bulk_tm_ln_K(1e-6, true)), 1e6, 1e-6);
    for (bool self : {false, true}) {
        EXPECT_NEAR(box_bound_fraction(box_tm_ln_K(box_100_L, self), box_100_L, self), 0.5, 1e-15);
        EXPECT_NEAR(bulk_bound_fraction(bulk_tm_ln_K(1e-6, self), 1e-6, self), 0.5, 1e-15);
        EXPECT_TRUE(std::isnan(box_ln_K(0, box_100_L, self)));
        EXPECT_TRUE(std::isnan(box_ln_K(1, box_100_L, self)));
    }
}

TEST(TwoStateRelations, BoxRelationInvertsOverTheWholeRange)
{
    for (bool self : {false, true})
        for (double theta : {1e-12, 1e-6, 0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-6, 1 - 1e-12}) {
            const double ln_k = box_ln_K(theta, box_100_L, self);
            EXPECT_NEAR(box_bound_fraction(ln_k, box_100_L, self), theta, 1e-12 * theta + 1e-15) << theta;
        }
}

// The box of two strands, from its states: bound (weight K/(N_A V) against
// the unbound pair of distinguishable strands; for identical strands the
// unbound pair is one state, not two, and the bound weight doubles).
TEST(TwoStateRelations, BoxFromTheWeightsOfItsStates)
{
    for (double ln_k : {2.0, 6.4, 9.0}) {
        const double w = std::exp(ln_k) / (avogadro * box_100_L);
        EXPECT_NEAR(box_bound_fraction(ln_k, box_100_L, false), w / (1 + w), 1e-14);
        EXPECT_NEAR(box_bound_fraction(ln_k, box_100_L, true), 2 * w / (1 + 2 * w), 1e-14);
    }
}

// Mass action solved by bisection on the free strand concentration: A + B ⇌
// AB with [A]₀ = [B]₀ = C, and 2A ⇌ A₂ with [A]₀ = C.
double bound_by_mass_action(double K, double C, bool self)
{
    double lo = 0, hi = C;
    for (int i = 0; i < 200; ++i) {
        const double free = 0.5 * (lo + hi);
        const double in_duplex = self ? 2 * K * free * free : K * free * free; // strands per volume in duplexes
        (free + in_duplex > C ? hi : lo) = free;
    }
    return 1 - 0.5 * (lo + hi) / C;
}

TEST(TwoStateRelations, BulkAgreesWithMassAction)
{
    for (bool self : {false, true})
        for (double ln_k : {5.0, 10.0, 13.8, 14.5, 16.0, 20.0, 30.0})
            for (double c : {1e-6, 1e-4, 2.5e-3}) {
                const double expected = bound_by_mass_action(std::exp(ln_k), c, self);
                EXPECT_NEAR(bulk_bound_fraction(ln_k, c, self), expected, 1e-9)
                    << "ln K " << ln_k << ", C " << c << (self ? ", self-complementary" : "");
            }
    EXPECT_EQ(bulk_bound_fraction(1000, 1e-6, false), 1);
}

TEST(StudentT, KnownQuantiles)
{
    const struct {
        int dof;
        double t;
    } known[] = {{1, 12.7062}, {2, 4.3027}, {6, 2.4469}, {10, 2.2281}, {30, 2.0423},
                 {31, 2.0395}, {40, 2.0211}, {60, 2.0003}, {120, 1.9799}, {100000, 1.9600}};
    for (const auto& k : known)
        EXPECT_NEAR(student_t975(k.dof), k.t, 1.5e-4) << k.dof;
    EXPECT_TRUE(std::isnan(student_t975(0)));
}

// A 12-bp duplex's order of magnitude: ΔH = −350 kJ/mol, ΔS = −1000 J/(mol K).
constexpr double dH = -350e3, dS = -1000;

double true_ln_K(double T) { return -dH / (gas_constant * T) + dS / gas_constant; }

TEST(TwoStateFit, RecoversExactLine)
{
    std::vector<LnKPoint> points;
    for (double T = 320; T <= 360; T += 5)
        points.push_back({T, true_ln_K(T), 0.1 + 0.01 * (T - 320)});
    const TwoStateLine line = fit_two_state(points);
    EXPECT_EQ(line.points, 9);
    EXPECT_NEAR(-line.b * gas_constant, dH, 1e-6 * std::fabs(dH));
    EXPECT_NEAR(line.a * gas_constant, dS, 1e-6 * std::fabs(dS));
    EXPECT_NEAR(line.reduced_chi2, 0, 1e-12);
    // Tm where ln K meets the target: ΔH / (ΔS − R ln K*).
    const double target = box_tm_ln_K(1.6e-21, false);
    const MeltingTemperature tm = melting_temperature(line, target);
    EXPECT_NEAR(tm.tm_K, dH / (dS - gas_constant * target), 1e-6);
    EXPECT_GT(tm.error_K, 0);
}

TEST(TwoStateFit, TooFewPointsOrAFlatLineHaveNoInterval)
{
    EXPECT_TRUE(std::isnan(fit_two_state({{330, 6, 0.1}}).b));
    const TwoStateLine two = fit_two_state({{330, true_ln_K(330), 0.1}, {340, true_ln_K(340), 0.1}});
    const MeltingTemperature tm = melting_temperature(two, true_ln_K(335));
    EXPECT_NEAR(tm.tm_K, 335, 1e-9);
    EXPECT_TRUE(std::isnan(tm.error_K)); // no degrees of freedom left
    const TwoStateLine flat = fit_two_state({{330, 6, 0.1}, {340, 6, 0.1}, {350, 6, 0.1}});
    EXPECT_TRUE(std::isnan(melting_temperature(flat, 7).tm_K));
}

// Synthetic campaigns: θ_box at eight temperatures from the true K, with
// Gaussian noise of a known σ_θ; the fit and its error stated either rightly
// or three times too small (the reduced χ² then scales the covariance). The
// 95 % intervals of Tm must hold the true Tm about 95 % of the time.
struct CoverageCase {
    const char* name;
    double stated_over_true; // the errors handed to the fit against the noise drawn
};

class TwoStateCoverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(TwoStateCoverage, IntervalsHoldTheTrueTm)
{
    const double volume = 1.6e-21; // L, a box of 117 Å
    const double tm_box_true = dH / (dS - gas_constant * box_tm_ln_K(volume, false));
    const double tm_bulk_true = dH / (dS - gas_constant * bulk_tm_ln_K(1e-6, false));
    FixedDraws draws(7);
    const int trials = 400;
    int box_held = 0, bulk_held = 0;
    double sum_dH = 0;
    for (int trial = 0; trial < trials; ++trial) {
        std::vector<LnKPoint> points;
        for (int k = 0; k < 8; ++k) {
            const double T = tm_box_true - 7 + 2 * k;
            const double theta_true = box_bound_fraction(true_ln_K(T), volume, false);
            const double sigma = 0.02;
            const double theta = theta_true + sigma * draws.normal();
            if (!(theta > 0 && theta < 1))
                continue;
            const double stated = sigma * GetParam().stated_over_true;
            points.push_back({T, box_ln_K(theta, volume, false), stated / (theta * (1 - theta))});
        }
        const TwoStateLine line = fit_two_state(points);
        sum_dH += -line.b * gas_constant;
        const MeltingTemperature box = melting_temperature(line, box_tm_ln_K(volume, false));
        const MeltingTemperature bulk = melting_temperature(line, bulk_tm_ln_K(1e-6, false));
        box_held += std::fabs(box.tm_K - tm_box_true) <= box.error_K;
        bulk_held += std::fabs(bulk.tm_K - tm_bulk_true) <= bulk.error_K;
    }
    EXPECT_NEAR(sum_dH / trials, dH, 0.03 * std::fabs(dH));
    EXPECT_GE(box_held, int(0.90 * trials));
    EXPECT_LE(box_held, int(0.995 * trials));
    EXPECT_GE(bulk_held, int(0.88 * trials));
}

const CoverageCase coverage_cases[] = {{"errors_as_drawn", 1.0}, {"errors_understated", 1.0 / 3}};

INSTANTIATE_TEST_SUITE_P(Errors, TwoStateCoverage, ::testing::ValuesIn(coverage_cases),
                         case_name<CoverageCase>);

} // namespace
} // namespace quenlix::test
