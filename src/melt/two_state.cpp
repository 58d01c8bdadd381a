// The two-state model of a duplex: the box and bulk relations between the
// bound fraction and K, the fit of ln K over 1/T, and the melting temperatures.
#include <cmath>
#include <limits>

#include "melt/melt_analysis.h"

namespace quenlix {

namespace {

constexpr double avogadro = 6.02214076e23; // 1/mol
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ln(N_A V): the ln K at which one strand of each kind in V is bound half
// the time. Two identical strands in the box make twice as many ways to
// pair (the unbound pair of them counts once, not twice), hence ln 2.
double box_ln_scale(double volume_L, bool self_complementary)
{
    return std::log(avogadro * volume_L) - (self_complementary ? std::log(2.0) : 0.0);
}

} // namespace

// θ/(1 − θ) = K/(N_A V), or 2K/(N_A V) for two identical strands.
double box_ln_K(double bound_fraction, double volume_L, bool self_complementary)
{
    if (!(bound_fraction > 0 && bound_fraction < 1))
        return nan;
    return std::log(bound_fraction / (1 - bound_fraction)) + box_ln_scale(volume_L, self_complementary);
}

double box_bound_fraction(double ln_K, double volume_L, bool self_complementary)
{
    const double r = ln_K - box_ln_scale(volume_L, self_complementary); // ln(θ/(1 − θ))
    return r > 0 ? 1 / (1 + std::exp(-r)) : std::exp(r) / (1 + std::exp(r));
}

// θ/(1 − θ)² = q with q = K·C, or 2K·C for identical strands at C: the
// smaller root of qθ² − (2q + 1)θ + q = 0, written without the cancellation
// of its textbook form.
double bulk_bound_fraction(double ln_K, double concentration_M, bool self_complementary)
{
    const double ln_q = ln_K + std::log(concentration_M) + (self_complementary ? std::log(2.0) : 0.0);
    if (ln_q > 700)
        return 1;
    const double q = std::exp(ln_q);
    return 2 * q / (2 * q + 1 + std::sqrt(4 * q + 1));
}

double box_tm_ln_K(double volume_L, bool self_complementary)
{
    return box_ln_scale(volume_L, self_complementary);
}

// θ = ½: K = 2/C for two kinds of strand at C each, K = 1/C for one kind.
double bulk_tm_ln_K(double concentration_M, bool self_complementary)
{
    return (self_complementary ? 0.0 : std::log(2.0)) - std::log(concentration_M);
}

// Centred on the weighted mean of 1/T, where the slope and the intercept
// are uncorrelated, then moved back to 1/T = 0.
TwoStateLine fit_two_state(const std::vector<LnKPoint>& points)
{
    TwoStateLine line;
    line.points = int(points.size());
    if (points.size() < 2) {
        line.a = line.b = line.var_a = line.var_b = line.cov_ab = line.reduced_chi2 = nan;
        return line;
    }
    double s = 0, sx = 0, sy = 0;
    for (const LnKPoint& p : points) {
        const double w = 1 / (p.error * p.error);
        s += w;
        sx += w / p.temperature_K;
        sy += w * p.ln_K;
    }
    const double x_mean = sx / s, y_mean = sy / s;
    double sxx = 0, sxy = 0;
    for (const LnKPoint& p : points) {
        const double w = 1 / (p.error * p.error);
        const double dx = 1 / p.temperature_K - x_mean;
        sxx += w * dx * dx;
        sxy += w * dx * (p.ln_K - y_mean);
    }
    line.b = sxy / sxx;
    line.a = y_mean - line.b * x_mean;
    double chi2 = 0;
    for (const LnKPoint& p : points) {
        const double r = (p.ln_K - line.a - line.b / p.temperature_K) / p.error;
        chi2 += r * r;
    }
    const int dof = line.points - 2;
    line.reduced_chi2 = dof > 0 ? chi2 / dof : nan;
    const double scale = dof > 0 && line.reduced_chi2 > 1 ? line.reduced_chi2 : 1;
    line.var_b = scale / sxx;
    line.var_a = scale / s + x_mean * x_mean * line.var_b;
    line.cov_ab = -x_mean * line.var_b;
    return line;
}

// a + b·x = ln K at x = 1/Tm; the variance of x by the first-order
// propagation of the line's covariance, that of Tm = 1/x as σ_x/x².
MeltingTemperature melting_temperature(const TwoStateLine& line, double ln_K)
{
    const double x = (ln_K - line.a) / line.b;
    if (!(x > 0) || !std::isfinite(x))
        return {nan, nan};
    const double var_x = (line.var_a + x * x * line.var_b + 2 * x * line.cov_ab) / (line.b * line.b);
    const int dof = line.points - 2;
    const double error = dof > 0 && var_x >= 0 ? student_t975(dof) * std::sqrt(var_x) / (x * x) : nan;
    return {1 / x, error};
}

// Tabulated to 30 degrees of freedom, beyond by the Cornish-Fisher series
// about the normal quantile (within 1e-4 from 31 on).
double student_t975(int dof)
{
    static constexpr double table[] = {
        12.7062, 4.3027, 3.1824, 2.7764, 2.5706, 2.4469, 2.3646, 2.3060, 2.2622, 2.2281,
        2.2010,  2.1788, 2.1604, 2.1448, 2.1314, 2.1199, 2.1098, 2.1009, 2.0930, 2.0860,
        2.0796,  2.0739, 2.0687, 2.0639, 2.0595, 2.0555, 2.0518, 2.0484, 2.0452, 2.0423,
    };
    if (dof < 1)
        return nan;
    if (dof <= 30)
        return table[dof - 1];
    const double z = 1.959963984540054, n = dof;
    const double z3 = z * z * z, z5 = z3 * z * z;
    return z + (z3 + z) / (4 * n) + (5 * z5 + 16 * z3 + 3 * z) / (96 * n * n);
}

} // namespace quenlix
