// analyse_melt: a campaign's runs turned into bound fractions, events and fits.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "core/exit_status.h"
#include "core/fail.h"
#include "melt/melt_analysis.h"

namespace quenlix {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double gas_constant = 8.314462618; // J/(mol K)

void check_system(const MeltSystem& system)
{
    if (system.n_base_pairs < 1)
        fail(exit_refused, "quenlix-melt: the duplex has no base pairs\n");
    // The test is written as a negated comparison so that NaN, which compares false with
    // everything, is refused along with zero and negative sides.
    if (!(system.box_side_A > 0) || !std::isfinite(system.box_side_A))
        fail(exit_refused, "quenlix-melt: the box side %g Å is not a length\n", system.box_side_A);
    if (!(system.report_concentration_uM > 0) || !std::isfinite(system.report_concentration_uM))
        fail(exit_refused, "quenlix-melt: the report concentration %g µM is not a concentration\n",
             system.report_concentration_uM);
}

// Names a run in messages as the campaign's layout does: salt, temperature, replica.
void check_run(const RunSeries& run, int n_base_pairs)
{
    const double s = run.salt_mM, t = run.temperature_K;
    const int r = run.replica;
    if (!(t > 0) || !std::isfinite(t) || !(s >= 0) || !std::isfinite(s))
        fail(exit_refused, "quenlix-melt: the run at %g mM, %g K, replica %d has no physical condition\n", s, t, r);
    const std::size_t n = run.time_ns.size();
    // Later stages read front() and back() of the times, which need at least one frame.
    if (n == 0)
        fail(exit_refused, "quenlix-melt: the run at %g mM, %g K, replica %d has no frames\n", s, t, r);
    // Equal lengths let one frame index serve all three columns here, in analyse_condition and in
    // count_events.
    if (run.paired_count.size() != n || run.strand_separation.size() != n)
        fail(exit_refused,
             "quenlix-melt: the run at %g mM, %g K, replica %d has %zu times, %zu paired counts and %zu "
             "separations\n",
             s, t, r, n, run.paired_count.size(), run.strand_separation.size());
    for (std::size_t f = 0; f < n; ++f) {
        // Equal times are refused as well as falling ones: first_analysed searches the times by
        // bisection and needs them sorted.
        if (!std::isfinite(run.time_ns[f]) || (f > 0 && !(run.time_ns[f] > run.time_ns[f - 1])))
            fail(exit_refused, "quenlix-melt: the run at %g mM, %g K, replica %d: the time of frame %zu does not "
                             "increase\n",
                 s, t, r, f + 1);
        // This range keeps the paired fraction of every frame between 0 and 1.
        if (run.paired_count[f] < 0 || run.paired_count[f] > n_base_pairs)
            fail(exit_refused, "quenlix-melt: the run at %g mM, %g K, replica %d: frame %zu has %d pairs of %d\n", s,
                 t, r, f + 1, run.paired_count[f], n_base_pairs);
        if (!(run.strand_separation[f] >= 0) || !std::isfinite(run.strand_separation[f]))
            fail(exit_refused, "quenlix-melt: the run at %g mM, %g K, replica %d: frame %zu has no strand "
                             "separation\n",
                 s, t, r, f + 1);
    }
}

// The first frame past the leading `fraction` of the run's time.
std::size_t first_analysed(const RunSeries& run, double fraction)
{
    const double t0 = run.time_ns.front();
    // The cut is by time, not by frame count, and counts from the run's own first frame. Times
    // from 20 to 120 ns with a fraction of 0.1 give a start of 30 ns; a frame at exactly 30 ns is
    // kept.
    const double start = t0 + fraction * (run.time_ns.back() - t0);
    return std::size_t(std::lower_bound(run.time_ns.begin(), run.time_ns.end(), start) - run.time_ns.begin());
}

// Pools the replicas of one condition into a point. The group must not be empty, and its runs must
// share salt and temperature, since both are read from the first run.
MeltPoint analyse_condition(const MeltSystem& system, const std::vector<const RunSeries*>& runs,
                            const MeltAnalysisOptions& options, double unbound_separation_A, double volume_L)
{
    MeltPoint point;
    point.salt_mM = runs.front()->salt_mM;
    point.temperature_K = runs.front()->temperature_K;
    point.replicas = int(runs.size());
    std::vector<std::vector<double>> bound(runs.size()), paired(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const RunSeries& run = *runs[k];
        // The whole span counts as simulated time, equilibration included, whereas point.frames
        // holds only the frames analysed.
        point.time_ns += run.time_ns.back() - run.time_ns.front();
        const std::size_t first = first_analysed(run, options.equilibration_fraction);
        for (std::size_t f = first; f < run.paired_count.size(); ++f) {
            // As ones and zeros, the frames' mean is the bound fraction and their block spread
            // gives its error.
            bound[k].push_back(run.paired_count[f] >= options.bound_pairs ? 1.0 : 0.0);
            paired[k].push_back(double(run.paired_count[f]) / double(system.n_base_pairs));
        }
        point.frames += bound[k].size();
        // Starts at the same frame as the averages, so events during equilibration are left out
        // too.
        const MeltEvents events = count_events(run, first, options.bound_pairs, unbound_separation_A);
        point.associations += events.associations;
        point.dissociations += events.dissociations;
    }
    const BlockMean theta = block_mean(bound, options.blocks_per_run);
    point.bound_fraction = theta.mean;
    point.bound_fraction_error = theta.error;
    // One block per run is enough because only the mean is used, and that does not depend on the
    // blocks.
    point.paired_fraction = block_mean(paired, 1).mean;
    // Blocks that happen to agree (or a single one) would give a weight
    // without bound: the error is never below that of independent frames.
    const double th = theta.mean;
    // At θ = 0.5 with 100 frames the floor is sqrt(0.25 / 100) = 0.05. At θ of 0 or 1 it would be
    // zero, and ln K has no value there anyway.
    if (th > 0 && th < 1)
        point.bound_fraction_error = std::max(point.bound_fraction_error, std::sqrt(th * (1 - th) / double(point.frames)));
    point.ln_K = box_ln_K(th, volume_L, system.self_complementary);
    // The error of θ is carried over through the slope of ln(θ / (1 - θ)), which is 1 / (θ(1 -
    // θ)): an error of 0.05 becomes 0.2 at θ = 0.5 but about 0.56 at θ = 0.9. The finite test also
    // keeps θ of 0 or 1 from dividing by zero.
    point.ln_K_error = std::isfinite(point.ln_K) ? point.bound_fraction_error / (th * (1 - th)) : nan;
    return point;
}

MeltFit fit_salt(const MeltSystem& system, double salt_mM, const std::vector<MeltPoint>& points, double volume_L)
{
    std::vector<LnKPoint> fitted;
    // Exact comparison of the salts works because salt_mM was copied from one of these points.
    // Conditions that were always or never bound have no finite ln K and drop out of the fit.
    for (const MeltPoint& p : points)
        if (p.salt_mM == salt_mM && std::isfinite(p.ln_K))
            fitted.push_back({p.temperature_K, p.ln_K, p.ln_K_error});
    const TwoStateLine line = fit_two_state(fitted);
    MeltFit fit;
    fit.salt_mM = salt_mM;
    fit.points = line.points;
    // The line's b is −ΔH/R and its a is ΔS/R, so a slope of 50000 K gives about −415.7 kJ/mol;
    // the division by 1000 turns J into kJ.
    fit.dH_kJ_per_mol = -line.b * gas_constant / 1000;
    fit.dS_J_per_mol_K = line.a * gas_constant;
    fit.reduced_chi2 = line.reduced_chi2;
    fit.concentration_uM = system.report_concentration_uM;
    // One fitted line is solved for two targets: the ln K at the melting point in the simulated
    // box, and that in bulk at the report concentration, converted from µM to M.
    const MeltingTemperature box = melting_temperature(line, box_tm_ln_K(volume_L, system.self_complementary));
    const MeltingTemperature bulk =
        melting_temperature(line, bulk_tm_ln_K(system.report_concentration_uM * 1e-6, system.self_complementary));
    fit.tm_box_K = box.tm_K;
    fit.tm_box_error_K = box.error_K;
    fit.tm_K = bulk.tm_K;
    fit.tm_error_K = bulk.error_K;
    return fit;
}

} // namespace

MeltResults analyse_melt(const MeltSystem& system, const std::vector<RunSeries>& runs,
                         const MeltAnalysisOptions& options)
{
    check_system(system);
    if (runs.empty())
        fail(exit_refused, "quenlix-melt: no complete run to analyse\n");
    // Every run is checked before any is grouped: a NaN salt or temperature would break the
    // ordering of the map keys below.
    for (const RunSeries& run : runs)
        check_run(run, system.n_base_pairs);

    // Conditions in order of salt, then temperature; replicas in order.
    std::map<std::pair<double, double>, std::map<int, const RunSeries*>> conditions;
    for (const RunSeries& run : runs) {
        // The map holds pointers into the caller's vector, which stays in place for the whole
        // call. emplace leaves an existing entry alone and reports false, which is how a repeated
        // replica is caught.
        auto& replicas = conditions[{run.salt_mM, run.temperature_K}];
        if (!replicas.emplace(run.replica, &run).second)
            fail(exit_refused, "quenlix-melt: the run at %g mM, %g K, replica %d is given twice\n", run.salt_mM,
                 run.temperature_K, run.replica);
    }

    MeltResults results;
    results.system = system;
    // The threshold actually used is stored with the results; with the option at 0, a 200 Å box
    // gives 50 Å.
    results.unbound_separation_A =
        options.unbound_separation_A > 0 ? options.unbound_separation_A : system.box_side_A / 4;
    // 1 Å is 1e-9 dm and a cubic decimetre is a litre, so a 200 Å side gives 8e-21 L.
    const double side_dm = system.box_side_A * 1e-9;
    const double volume_L = side_dm * side_dm * side_dm;
    for (const auto& [condition, replicas] : conditions) {
        std::vector<const RunSeries*> group;
        for (const auto& [replica, run] : replicas)
            group.push_back(run);
        results.points.push_back(analyse_condition(system, group, options, results.unbound_separation_A, volume_L));
    }
    // The points come out of the map sorted by salt, so equal salts are neighbours and comparing
    // with the last fit is enough to fit each salt once. Salts 100, 100, 200 give two fits;
    // fit_salt picks its own points from the full list.
    for (const MeltPoint& p : results.points)
        if (results.fits.empty() || results.fits.back().salt_mM != p.salt_mM)
            results.fits.push_back(fit_salt(system, p.salt_mM, results.points, volume_L));
    return results;
}

} // namespace quenlix
