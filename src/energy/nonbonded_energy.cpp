// nonbonded_energy: native-contact Lennard-Jones (stacking), 12-10 base
// pairing, excluded volume, screened electrostatics and the sugar-sugar
// solvent-induced term, in one pass over the neighbour list; and the two
// solution-dependent terms again from a list of the pairs that carry them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "core/exit_status.h"
#include "core/fail.h"
#include "energy/energy.h"
#include "energy/model_constants.h"

namespace quenlix {

namespace {

double nonbonded_total(const NonbondedSums& s)
{
    return s.e_solvent + (s.e_electrostatic + (s.e_base_pairing + (s.e_excluded_volume + s.e_stacking)));
}

// Shape of the solvent-induced well at r Å: zero far out, -1 at its position.
double solvent_shape(double r)
{
    double R = std::exp(-solvent_alpha * (r - solvent_r0));
    return (1.0 - R) * (1.0 - R) - 1.0;
}

// The residue count of the shorter of the strands of sites j and k.
double shorter_strand(const NonbondedInputs& in, const Atom& aj, const Atom& ak)
{
    int nj = in.mol[std::size_t(in.residue[std::size_t(aj.resid)].imol)].nres;
    int nk = in.mol[std::size_t(in.residue[std::size_t(ak.resid)].imol)].nres;
    return double(std::min(nj, nk));
}

// The terms of a pair within the cut-off that depend on the solution, by its
// contact kind x and the kind of its pair type: a bonded pair and a native
// contact without electrostatics carry none; under model 2009 the
// solvent-induced term takes the place of the short-range term of a
// sugar-sugar pair type that is neither a native contact nor a distant sugar
// pair of one strand.
struct SolutionTerms {
    bool electrostatics = false; // if the charge product is not 0
    bool solvent = false;
};

SolutionTerms solution_terms_of(int x, int kind, bool model_2009)
{
    SolutionTerms t;
    t.electrostatics = x != contact_bonded && x != contact_native_no_elec;
    t.solvent = x != contact_native && x != contact_bonded && x != contact_native_no_elec && x != contact_sugar_far &&
                kind == contact_sugar_solvent && model_2009;
    return t;
}

double charge_product(std::span<const SiteParams> pott, int j, int k)
{
    return pott[std::size_t(j)].charge * pott[std::size_t(k)].charge * coulomb_factor;
}

// One pass over the neighbour list, every term.
NonbondedSums nonbonded_pass(const NonbondedInputs& in)
{
    const Solution& cond = in.solution;
    const std::span<const Atom> atom = in.sites;
    const std::span<const SiteParams> pott = in.pott;
    const NeighborList& nl = in.nlist;
    const int nsite = int(atom.size());
    const double rc2 = in.rc2;
    const bool model_2009 = cond.model_version == 2009;

    const double eps = in.epsilon;
    const double eps_at = pairing_epsilon_at(eps, cond.model_version);
    const double eps_gc = pairing_epsilon_gc(eps, cond.model_version);
    const double eps_sol = solvent_epsilon(cond.model_version, eps);
    const double fsalt = salt_factor(cond.model_version, cond.salt_molar);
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
            if (is_native_contact(x))
                sigma = nl.sig[native++];

            const Atom& ak = atom[std::size_t(k)];
            double dx = aj.x - ak.x;
            double dy = aj.y - ak.y;
            double dz = aj.z - ak.z;
            double r2 = dx * dx + dy * dy + dz * dz;
            if (r2 > rc2)
                continue;

            const LjPair& p = ljset_at(in.ljset, aj.type, ak.type);
            const SolutionTerms t = solution_terms_of(x, p.kind, model_2009);
            switch (x) {
            case contact_native:
            case contact_native_no_elec:
                native_lj(sigma, r2);
                break;
            case contact_bonded:
                break;
            case contact_sugar_far:
                if (r2 < p.cut2)
                    repulsion(p.sigma * p.sigma, r2);
                break;
            default:
                // Not in the contact table: the pair type decides.
                if (p.kind == contact_pair_at) {
                    base_pairing(sigma2_at, eps_at, r2);
                } else if (p.kind == contact_pair_gc) {
                    base_pairing(sigma2_gc, eps_gc, r2);
                } else if (p.kind == contact_mismatch) {
                    if (r2 < 1.0)
                        repulsion(sigma2_contact, r2);
                } else if (t.solvent) {
                    // the solvent-induced term below
                } else if (r2 < p.cut2) {
                    repulsion(p.sigma * p.sigma, r2);
                }
                break;
            }

            double K = charge_product(pott, j, k);
            bool charged = t.electrostatics && K != 0.0;
            if (!t.solvent && !charged)
                continue;
            double r = std::sqrt(r2);
            if (t.solvent) {
                double S = fsalt * eps_sol * strand_length_factor(shorter_strand(in, aj, ak));
                solv += S * solvent_shape(r);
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

// Walks the neighbour list as the full pass does and files each pair that
// carries a solution-dependent term.
void collect_solution_pairs(const NonbondedInputs& in, SolutionPairs& out)
{
    const std::span<const Atom> atom = in.sites;
    const std::span<const SiteParams> pott = in.pott;
    const NeighborList& nl = in.nlist;
    const int nsite = int(atom.size());
    const double rc2 = in.rc2;
    const bool model_2009 = in.solution.model_version == 2009;

    for (int j = 0; j + 1 < nsite; ++j) {
        const Atom& aj = atom[std::size_t(j)];
        const std::size_t first = nl.start[std::size_t(j)];
        for (int m = 0; m < nl.count[std::size_t(j)]; ++m) {
            const std::size_t e = first + std::size_t(m);
            const int k = nl.list[e];
            const Atom& ak = atom[std::size_t(k)];
            double dx = aj.x - ak.x;
            double dy = aj.y - ak.y;
            double dz = aj.z - ak.z;
            double r2 = dx * dx + dy * dy + dz * dz;
            if (r2 > rc2)
                continue;

            const int kind = ljset_at(in.ljset, aj.type, ak.type).kind;
            const SolutionTerms t = solution_terms_of(nl.xflag[e], kind, model_2009);
            double K = charge_product(pott, j, k);
            bool charged = t.electrostatics && K != 0.0;
            if (!t.solvent && !charged)
                continue;
            double r = std::sqrt(r2);
            if (t.solvent)
                out.solvent.push_back(
                    SolventPair{strand_length_factor(shorter_strand(in, aj, ak)), solvent_shape(r)});
            if (charged)
                out.charged.push_back(ChargedPair{r, K});
        }
    }
}

} // namespace

NonbondedInputs nonbonded_inputs(const SystemState& sys, double epsilon, const Solution& solution)
{
    return NonbondedInputs{.sites = site_list(sys),
                           .pott = sys.pott,
                           .residue = sys.residue,
                           .mol = sys.mol,
                           .nlist = sys.nlist,
                           .ljset = sys.ljset,
                           .rc2 = sys.box.rc2,
                           .epsilon = epsilon,
                           .solution = solution};
}

NonbondedSums nonbonded_energy(const NonbondedInputs& in) { return nonbonded_pass(in); }

SolutionPairs solution_pairs(const NonbondedInputs& in)
{
    SolutionPairs pairs;
    pairs.model_version = in.solution.model_version;
    pairs.epsilon = in.epsilon;
    try {
        collect_solution_pairs(in, pairs);
    } catch (const std::bad_alloc&) {
        pairs = SolutionPairs{};
        fail(exit_no_memory, "ERROR: cannot allocate memory for solution pairs\n");
    }
    return pairs;
}

NonbondedSums nonbonded_solution_terms(const SolutionPairs& pairs, const Solution& conditions,
                                       const NonbondedSums& fixed)
{
    // The same products, grouped as the full pass groups them:
    // S = (fsalt * eps_sol) * length factor.
    const double fsalt_eps = salt_factor(pairs.model_version, conditions.salt_molar) *
                             solvent_epsilon(pairs.model_version, pairs.epsilon);
    const double kappa = 1.0 / conditions.debye_length; // 1/Å
    const double dielectric = conditions.dielectric;

    double solv = 0;
    for (const SolventPair& p : pairs.solvent) {
        double S = fsalt_eps * p.length_factor;
        solv += S * p.shape;
    }
    double elec = 0;
    for (const ChargedPair& p : pairs.charged)
        elec += p.K / dielectric * std::exp(-kappa * p.r) / p.r;

    NonbondedSums sums = fixed;
    sums.e_electrostatic = elec;
    sums.e_solvent = solv;
    sums.e_nonbonded = nonbonded_total(sums);
    return sums;
}

NonbondedSums nonbonded_solution_terms(const NonbondedInputs& in, const Solution& conditions,
                                       const NonbondedSums& fixed)
{
    return nonbonded_solution_terms(solution_pairs(in), conditions, fixed);
}

} // namespace quenlix
