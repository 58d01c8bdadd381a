// Analysis of a melting campaign: the runs' time series of order parameters
// turned into bound fractions, association and dissociation events, a
// two-state fit over temperature per salt and the melting temperatures.
#pragma once

#include <string>
#include <vector>

namespace quenlix {

// One LAMMPS run of the campaign, as its frames or thermo lines give it.
struct RunSeries {
    double salt_mM = 0;                   // mM
    double temperature_K = 0;             // K
    int replica = 0;                      // 0, 1, …
    std::vector<double> time_ns;          // ns, increasing, one entry a frame
    std::vector<int> paired_count;        // native base pairs formed in the frame
    std::vector<double> strand_separation; // Å, between the strands' centres of mass
};

// What the analysis needs to know of the duplex and the box.
struct MeltSystem {
    std::string sequence;                 // first strand, 5' to 3'
    int n_base_pairs = 0;
    bool self_complementary = false;      // the second strand equals the first
    double box_side_A = 0;                // Å, side of the periodic cubic box
    double report_concentration_uM = 1;   // µM, each strand, for the bulk Tm
};

} // namespace quenlix

#include <cstddef>

namespace quenlix {

// How frames are read as bound or unbound, and how the errors are had.
struct MeltAnalysisOptions {
    int bound_pairs = 1;                 // native pairs formed for a frame to count as bound
    double unbound_separation_A = 0;     // Å, strands' centres past which a duplex has dissociated; 0: a quarter of the box side
    double equilibration_fraction = 0.1; // leading part of each run's time left out of every average and count
    int blocks_per_run = 5;              // blocks of time of each run, for the errors
    bool plot = true;                    // draw melt.png after the tables
    std::string python = "/usr/bin/python3"; // the interpreter of the plot script
    std::string plot_script;             // empty: the installed plot_melt.py
};

// The association and dissociation events of one run (see count_events).
struct MeltEvents {
    int associations = 0;
    int dissociations = 0;
};

// One (salt, temperature): every replica's frames after equilibration.
struct MeltPoint {
    double salt_mM = 0;               // mM
    double temperature_K = 0;         // K
    int replicas = 0;
    double time_ns = 0;               // ns, simulated, summed over the replicas (whole runs)
    std::size_t frames = 0;           // frames analysed, over the replicas
    double bound_fraction = 0;        // θ in the box: frames with at least bound_pairs pairs formed
    double bound_fraction_error = 0;  // standard error of θ from the blocks
    double paired_fraction = 0;       // mean fraction of the native pairs formed
    int associations = 0;             // over the replicas
    int dissociations = 0;
    double ln_K = 0;                  // ln(K / M⁻¹) from θ by the box relation; NaN when θ is 0 or 1
    double ln_K_error = 0;            // its standard error, from θ's
};

// The two-state fit of one salt, ln K(T) = −ΔH/RT + ΔS/R, and what it gives.
struct MeltFit {
    double salt_mM = 0;               // mM
    int points = 0;                   // temperatures with 0 < θ < 1, the ones fitted
    double dH_kJ_per_mol = 0;         // kJ/mol, ΔH of association
    double dS_J_per_mol_K = 0;        // J/(mol K), ΔS of association at 1 M
    double tm_box_K = 0;              // K, where θ in the box is ½
    double tm_box_error_K = 0;        // K, half-width of its 95 % interval
    double tm_K = 0;                  // K, in bulk at concentration_uM
    double tm_error_K = 0;            // K, half-width of its 95 % interval
    double concentration_uM = 0;      // µM, each strand (self-complementary: the one strand's)
    double reduced_chi2 = 0;          // χ² of the fit over its degrees of freedom
};

// Everything the files show: the system, one point per condition in order of
// salt then temperature, one fit per salt. Values without a meaning (a fit of
// too few points) are NaN.
struct MeltResults {
    MeltSystem system;
    double unbound_separation_A = 0;  // Å, the threshold used
    std::vector<MeltPoint> points;
    std::vector<MeltFit> fits;
};

// The campaign's analysis: every run's frames grouped by condition, θ, the
// events and the fits. Fails with status 1 on runs that cannot be analysed
// (no runs, a run without frames, columns of different lengths, times that
// do not increase, one replica twice, a box or a duplex without size).
MeltResults analyse_melt(const MeltSystem& system, const std::vector<RunSeries>& runs,
                         const MeltAnalysisOptions& options);

// melt.csv, tm.csv, melt.json and tm.json in `dir`, each written whole under
// a temporary name and renamed; then melt.png by the plot script. A file not
// written fails with status 3 after the others; a missing interpreter or
// matplotlib is a warning on standard error, the tables being written.
void write_melt_results(const std::string& dir, const MeltResults& results, const MeltAnalysisOptions& options);

// ---- the stages, for the tests ----

// The events of one run from frame `first` on. A run is bound from its first
// frame with at least `bound_pairs` pairs formed; a bound run dissociates
// when no pair is formed and its strands' centres are more than
// `unbound_separation_A` apart, and an unbound run associates when
// `bound_pairs` pairs form. Pairs that break and form again while the
// strands stay close are no events.
MeltEvents count_events(const RunSeries& run, std::size_t first, int bound_pairs, double unbound_separation_A);

// The mean of per-frame values over several runs (each the frames of one
// replica) and its standard error from blocks: each run is cut into `blocks`
// spans of equal frame count, and the error is the spread of the block means
// over all runs' blocks, over the square root of their count.
struct BlockMean {
    double mean = 0;
    double error = 0;   // 0 with a single block
    int blocks = 0;     // blocks that held frames
};
BlockMean block_mean(const std::vector<std::vector<double>>& runs, int blocks);

// The finite-size and bulk relations of the two-state model, K in M⁻¹,
// volumes in L, concentrations in M (each strand; the self-complementary
// strand's own). One strand of each kind per box: a self-complementary box
// holds two identical strands.
double box_ln_K(double bound_fraction, double volume_L, bool self_complementary);
double box_bound_fraction(double ln_K, double volume_L, bool self_complementary);
double bulk_bound_fraction(double ln_K, double concentration_M, bool self_complementary);
double box_tm_ln_K(double volume_L, bool self_complementary);
double bulk_tm_ln_K(double concentration_M, bool self_complementary);

// A weighted least-squares line ln K = a + b / T through the points, its
// covariance scaled by the reduced χ² when that exceeds 1.
struct TwoStateLine {
    double a = 0, b = 0;                   // a = ΔS/R, b = −ΔH/R (K)
    double var_a = 0, var_b = 0, cov_ab = 0;
    int points = 0;
    double reduced_chi2 = 0;
};
struct LnKPoint {
    double temperature_K = 0;
    double ln_K = 0;
    double error = 0;                       // standard error of ln_K
};
TwoStateLine fit_two_state(const std::vector<LnKPoint>& points);

// The temperature where the line reaches `ln_K`, and the half-width of its
// 95 % interval (Student's t of the fit's degrees of freedom); NaN where the
// line never reaches it or the error has no degrees of freedom.
struct MeltingTemperature {
    double tm_K = 0;
    double error_K = 0;
};
MeltingTemperature melting_temperature(const TwoStateLine& line, double ln_K);

// The 97.5 % quantile of Student's t with `dof` degrees of freedom.
double student_t975(int dof);

} // namespace quenlix
