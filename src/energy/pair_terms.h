// The non-bonded terms of one site pair, written once for the pass over the
// neighbour list and for the passes at the native positions: each function
// gives the value its sum adds, evaluated as the sum adds it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "contacts/contacts.h"
#include "energy/energy.h"
#include "energy/model_constants.h"
#include "energy/solution.h"
#include "forcefield/forcefield.h"

namespace quenlix {

// The constants of the pair terms under one solution.
struct PairConstants {
    double eps = 0;        // kJ/mol, the model's energy unit
    double eps_at = 0;     // kJ/mol, pairing depths
    double eps_gc = 0;
    double eps_sol = 0;    // kJ/mol, solvent-induced depth unit
    double fsalt = 0;      // salt factor of the solvent-induced term
    double inv_rc2 = 0;    // 1/Å², of the cut-off
    double kappa = 0;      // 1/Å, inverse Debye length
    double dielectric = 0;
    bool model_2009 = false;
};

inline PairConstants pair_constants(double epsilon, int model_version, const Solution& cond, double rc2)
{
    PairConstants c;
    c.eps = epsilon;
    c.eps_at = pairing_epsilon_at(epsilon, model_version);
    c.eps_gc = pairing_epsilon_gc(epsilon, model_version);
    c.eps_sol = solvent_epsilon(model_version, epsilon);
    c.fsalt = salt_factor(model_version, cond.salt_molar);
    c.inv_rc2 = 1.0 / rc2;
    c.kappa = 1.0 / cond.debye_length;
    c.dielectric = cond.dielectric;
    c.model_2009 = model_version == 2009;
    return c;
}

inline double nonbonded_total(const NonbondedSums& s)
{
    return s.e_solvent + (s.e_electrostatic + (s.e_base_pairing + (s.e_excluded_volume + s.e_stacking)));
}

// Shape of the solvent-induced well at r Å: zero far out, -1 at its position.
inline double solvent_shape(double r)
{
    double R = std::exp(-solvent_alpha * (r - solvent_r0));
    return (1.0 - R) * (1.0 - R) - 1.0;
}

// The solvent-induced term of a pair: the well's depth, the salt factor
// times the depth unit (`salt_depth`, kJ/mol) times the strand-length
// factor, grouped in that order, times its shape at the pair's distance.
inline double solvent_term(double salt_depth, double length_factor, double shape)
{
    double S = salt_depth * length_factor;
    return S * shape;
}

// The residue count of the shorter of the strands of sites j and k.
inline double shorter_strand(std::span<const Residue> residue, std::span<const MolType> mol, const Atom& aj,
                             const Atom& ak)
{
    int nj = mol[std::size_t(residue[std::size_t(aj.resid)].imol)].nres;
    int nk = mol[std::size_t(residue[std::size_t(ak.resid)].imol)].nres;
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

inline SolutionTerms solution_terms_of(int x, int kind, bool model_2009)
{
    SolutionTerms t;
    t.electrostatics = x != contact_bonded && x != contact_native_no_elec;
    t.solvent = x != contact_native && x != contact_bonded && x != contact_native_no_elec && x != contact_sugar_far &&
                kind == contact_sugar_solvent && model_2009;
    return t;
}

inline double charge_product(std::span<const SiteParams> pott, int j, int k)
{
    return pott[std::size_t(j)].charge * pott[std::size_t(k)].charge * coulomb_factor;
}

// A pair adds to the electrostatics when its kind lets it and its charge
// product K is not 0.
inline bool adds_electrostatics(const SolutionTerms& t, double K) { return t.electrostatics && K != 0.0; }

// Lennard-Jones 12-6 with its minimum -eps at 2^(1/6) sigma, and its value
// at the cut-off, which the stacking energy subtracts.
inline void native_lj_terms(const PairConstants& c, double sigma, double r2, double& stack, double& shift)
{
    double s2 = sigma * sigma;
    double q = s2 / r2;
    double u = q * q * q;
    double qc = s2 * c.inv_rc2;
    double w = qc * qc * qc;
    stack = 4.0 * c.eps * (u * u - u);
    shift = 4.0 * c.eps * (w * w - w);
}

// 12-10 well of depth eps_bp at r = sigma, shifted to zero at the cut-off.
inline double base_pairing_term(const PairConstants& c, double s2, double eps_bp, double r2)
{
    double x2 = s2 / r2;
    double x6 = x2 * x2 * x2;
    double x12 = x6 * x6;
    double x10 = x12 / x2;
    double y2 = s2 * c.inv_rc2;
    double y6 = y2 * y2 * y2;
    double y12 = y6 * y6;
    double y10 = y12 / y2;
    return 4.0 * eps_bp * (5.0 * x12 - 6.0 * x10) - 4.0 * eps_bp * (5.0 * y12 - 6.0 * y10);
}

// Repulsive part of a 12-6 potential, raised by eps so it is zero at its reach.
inline double repulsion_term(const PairConstants& c, double s2, double r2)
{
    double q = s2 / r2;
    double u = q * q * q;
    return 4.0 * c.eps * (u * u - u) + c.eps;
}

inline double electrostatic_term(double K, double dielectric, double kappa, double r)
{
    return K / dielectric * std::exp(-kappa * r) / r;
}

// Which of the short-range sums a pair within the cut-off adds to, by its
// contact kind x and its pair record, and the pairing depth and sigma² or
// the repulsion's sigma² it adds with.
enum class ShortTerm { none, stacking, base_pairing, repulsion };

struct ShortRange {
    ShortTerm term = ShortTerm::none;
    double s2 = 0;     // Å²
    double eps_bp = 0; // kJ/mol, base pairing only
};

inline ShortRange short_range_of(const PairConstants& c, int x, const LjPair& p, const SolutionTerms& t, double r2)
{
    ShortRange s;
    switch (x) {
    case contact_native:
    case contact_native_no_elec:
        s.term = ShortTerm::stacking;
        break;
    case contact_bonded:
        break;
    case contact_sugar_far:
        if (r2 < p.cut2) {
            s.term = ShortTerm::repulsion;
            s.s2 = p.sigma * p.sigma;
        }
        break;
    default:
        // Not in the contact table: the pair type decides.
        if (p.kind == contact_pair_at) {
            s = {ShortTerm::base_pairing, sigma2_at, c.eps_at};
        } else if (p.kind == contact_pair_gc) {
            s = {ShortTerm::base_pairing, sigma2_gc, c.eps_gc};
        } else if (p.kind == contact_mismatch) {
            if (r2 < 1.0)
                s = {ShortTerm::repulsion, sigma2_contact, 0};
        } else if (t.solvent) {
            // the solvent-induced term instead
        } else if (r2 < p.cut2) {
            s = {ShortTerm::repulsion, p.sigma * p.sigma, 0};
        }
        break;
    }
    return s;
}

} // namespace quenlix
