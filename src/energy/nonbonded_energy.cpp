// nonbonded_energy: native-contact Lennard-Jones (stacking), 12-10 base
// pairing, excluded volume, screened electrostatics and the sugar-sugar
// solvent-induced term, in one pass over the neighbour list.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "energy/energy.h"
#include "run/run_state.h"

namespace quenlix {

namespace {

// Electrostatic factor in kJ·Å/mol: Coulomb constant (J·Å/C²), elementary
// charge squared, Avogadro's number, J to kJ, multiplied in this order.
constexpr double coulomb_factor = 8.987551789e19 * 1.602176462e-19 * 1.602176462e-19 * 6.022045e23 * 0.001;

constexpr double sigma2_at = 8.41116004;              // Å², adenine-thymine pairing (2.9002 Å)
constexpr double sigma2_gc = 8.23345636;              // Å², guanine-cytosine pairing (2.8694 Å)
constexpr double sigma2_contact = 0.7937005259840997; // Å², 2^(-1/3): mismatched bases repel within 1 Å
constexpr double solvent_r0 = 13.38;                  // Å, position of the solvent-induced well
constexpr double solvent_alpha = 0.1875;              // 1/Å, its steepness

double nonbonded_total(const NonbondedSums& s)
{
    return s.e_solvent + (s.e_electrostatic + (s.e_base_pairing + (s.e_excluded_volume + s.e_stacking)));
}

enum class Terms {
    all,      // every term
    solution, // only the terms that depend on the solution conditions
};

// One pass over the neighbour list of `box`. The solution conditions
// (`dielectric`, `debye_length`, `salt_molar`) come from `cond`. With
// Terms::solution only the electrostatic and solvent-induced sums are formed;
// each accumulator sees the same additions in the same order either way, so
// those two sums are bit-identical to a full pass.
NonbondedSums nonbonded_pass(const RunState& run, int box, const RunSettings& cond, Terms terms)
{
    const SystemState& sys = run.sys;
    const std::vector<Atom>& atom = sys.atom[std::size_t(box)];
    const std::vector<SiteParams>& pott = sys.pott[std::size_t(box)];
    const std::vector<Residue>& residue = sys.residue[std::size_t(box)];
    const NeighborList& nl = sys.nlist[std::size_t(box)];
    const int nsite = sys.box[std::size_t(box)].nsite;
    const double rc2 = sys.box[std::size_t(box)].rc2;
    const bool all = terms == Terms::all;
    const bool model_2009 = run.settings.model_version == 2009;

    const double eps = run.contacts.golik[std::size_t(box)].epsilon;
    const double eps_at = model_2009 ? 2.0 * eps : (4.0 * eps + 4.0 * eps) / 3.0;
    const double eps_gc = model_2009 ? 2.532 * eps : 4.0 * eps;
    const double eps_sol = model_2009 ? 0.504982 * eps : 0.0;
    const double c = cond.salt_molar;
    const double fsalt = model_2009 ? 0.474876 * (1.0 + 1.0 / (10.9553 * c + 0.148378)) : 0.0;
    const double inv_rc2 = 1.0 / rc2;
    const double kappa = 1.0 / cond.debye_length; // 1/Å

    double stack = 0, shift = 0, bp = 0, exvol = 0, elec = 0, solv = 0;
    std::size_t native = 0; // next entry of nl.sig

    // Lennard-Jones 12-6 with its minimum -eps at 2^(1/6) sigma.
    auto native_lj = [&](double sigma, double r2) {
        double s2 = sigma * sigma;
        double q = s2 / r2;
        double u = q * q * q;
        double qc = s2 * inv_rc2;
        double w = qc * qc * qc;
        stack += 4.0 * eps * (u * u - u);
        shift += 4.0 * eps * (w * w - w);
    };
    // 12-10 well of depth eps_bp at r = sigma, shifted to zero at the cut-off.
    auto base_pairing = [&](double s2, double eps_bp, double r2) {
        double x2 = s2 / r2;
        double x6 = x2 * x2 * x2;
        double x12 = x6 * x6;
        double x10 = x12 / x2;
        double y2 = s2 * inv_rc2;
        double y6 = y2 * y2 * y2;
        double y12 = y6 * y6;
        double y10 = y12 / y2;
        bp += 4.0 * eps_bp * (5.0 * x12 - 6.0 * x10) - 4.0 * eps_bp * (5.0 * y12 - 6.0 * y10);
    };
    // Repulsive part of a 12-6 potential, raised by eps so it is zero at its reach.
    auto repulsion = [&](double s2, double r2) {
        double q = s2 / r2;
        double u = q * q * q;
        exvol += 4.0 * eps * (u * u - u) + eps;
    };

    for (int j = 0; j + 1 < nsite; ++j) {
        const Atom& aj = atom[std::size_t(j)];
        const std::size_t first = nl.start[std::size_t(j)];
        for (int m = 0; m < nl.count[std::size_t(j)]; ++m) {
            const std::size_t e = first + std::size_t(m);
            const int k = nl.list[e];
            const int x = nl.xflag[e];
            double sigma = 0;
            if (x == 1 || x == 6)
                sigma = nl.sig[native++];

            const Atom& ak = atom[std::size_t(k)];
            double dx = aj.x - ak.x;
            double dy = aj.y - ak.y;
            double dz = aj.z - ak.z;
            double r2 = dx * dx + dy * dy + dz * dz;
            if (r2 > rc2)
                continue;

            const LjPair& p = ljset_at(sys, aj.type, ak.type);
            bool electrostatics = true;
            bool solvent = false;
            switch (x) {
            case 1:
                if (all)
                    native_lj(sigma, r2);
                break;
            case 5:
                electrostatics = false;
                break;
            case 6:
                if (all)
                    native_lj(sigma, r2);
                electrostatics = false;
                break;
            case 8:
                if (all && r2 < p.cut2)
                    repulsion(p.sigma * p.sigma, r2);
                break;
            default:
                if (p.kind == 2) {
                    if (all)
                        base_pairing(sigma2_at, eps_at, r2);
                } else if (p.kind == 3) {
                    if (all)
                        base_pairing(sigma2_gc, eps_gc, r2);
                } else if (p.kind == 4) {
                    if (all && r2 < 1.0)
                        repulsion(sigma2_contact, r2);
                } else if (p.kind == 7 && model_2009) {
                    solvent = true;
                } else if (all && r2 < p.cut2) {
                    repulsion(p.sigma * p.sigma, r2);
                }
                break;
            }

            double K = pott[std::size_t(j)].charge * pott[std::size_t(k)].charge * coulomb_factor;
            bool charged = electrostatics && K != 0.0;
            if (!solvent && !charged)
                continue;
            double r = std::sqrt(r2);
            if (solvent) {
                // Strand length of the shorter of the two strands.
                int nj = sys.mol[std::size_t(residue[std::size_t(aj.resid)].imol)].nres;
                int nk = sys.mol[std::size_t(residue[std::size_t(ak.resid)].imol)].nres;
                double n = double(std::min(nj, nk));
                double S = fsalt * eps_sol * (1.0 - 1.0 / (1.40418 - 0.268231 * n));
                double R = std::exp(-solvent_alpha * (r - solvent_r0));
                solv += S * ((1.0 - R) * (1.0 - R) - 1.0);
            }
            if (charged)
                elec += K / cond.dielectric * std::exp(-kappa * r) / r;
        }
    }

    NonbondedSums sums;
    sums.e_stacking = stack - shift;
    sums.e_excluded_volume = exvol;
    sums.e_base_pairing = bp;
    sums.e_electrostatic = elec;
    sums.e_solvent = solv;
    sums.e_nonbonded = nonbonded_total(sums);
    return sums;
}

} // namespace

NonbondedSums nonbonded_energy(const RunState& run, int box) { return nonbonded_pass(run, box, run.settings, Terms::all); }

NonbondedSums nonbonded_solution_terms(const RunState& run, int box, const RunSettings& conditions,
                                       const NonbondedSums& fixed)
{
    NonbondedSums part = nonbonded_pass(run, box, conditions, Terms::solution);
    NonbondedSums sums = fixed;
    sums.e_electrostatic = part.e_electrostatic;
    sums.e_solvent = part.e_solvent;
    sums.e_nonbonded = nonbonded_total(sums);
    return sums;
}

} // namespace quenlix
