// A plain evaluation of the LAMMPS styles that quenlix-lammps writes, from
// the engine's documented formulas, over every site pair: what LAMMPS
// computes from the mapped model, in kJ/mol, to set against the model's own
// energy terms.
#pragma once

#include <cmath>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "energy/energy.h"
#include "lammps/lammps.h"

namespace quenlix::test {

struct Position {
    double x = 0, y = 0, z = 0; // Å
};

namespace lammps_reference {

// Squared, so cutoff tests need no root; plain differences, with no periodic image taken.
inline double distance2(const Position& a, const Position& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// theta0 and phi1 are held in degrees, while acos and cos work in radians.
inline double radians(double degrees) { return degrees * std::acos(-1.0) / 180.0; }

// Angle at j of i-j-k.
inline double angle(const Position& i, const Position& j, const Position& k)
{
    const double ax = i.x - j.x, ay = i.y - j.y, az = i.z - j.z;
    const double bx = k.x - j.x, by = k.y - j.y, bz = k.z - j.z;
    const double c = (ax * bx + ay * by + az * bz) / std::sqrt((ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz));
    // Rounding can push the cosine of a straight angle just past 1 in size, where acos gives NaN,
    // so it is clamped first.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
}

// The dihedral of class2: with b1 = x1 - x2, b2 = x3 - x2, b3 = x4 - x3, the
// angle between the planes (trans at 180°), negative when (b1 x b2) . b3 > 0.
inline double dihedral(const Position& p1, const Position& p2, const Position& p3, const Position& p4)
{
    const double b1[3] = {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    const double b2[3] = {p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
    const double b3[3] = {p4.x - p3.x, p4.y - p3.y, p4.z - p3.z};
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double r1 = std::sqrt(dot(b1, b1)), r2 = std::sqrt(dot(b2, b2)), r3 = std::sqrt(dot(b3, b3));
    const double c0 = dot(b1, b3) / (r1 * r3);
    const double c12 = dot(b1, b2) / (r1 * r2);
    const double minus_b2[3] = {-b2[0], -b2[1], -b2[2]};
    // b2 is reversed so that c12 and c23 are the cosines of the bond angles at sites 2 and 3, each
    // measured outward from its middle site.
    const double c23 = dot(minus_b2, b3) / (r2 * r3);
    const double s12 = 1.0 / (std::sqrt(1.0 - c12 * c12) * std::sqrt(1.0 - c23 * c23));
    // With sites at (0,1,0), (0,0,0), (1,0,0) and (1,-1,0), c0 is -1 and c12 and c23 are 0, so c
    // is -1 and the angle 180°.
    double c = (c0 + c12 * c23) * s12;
    c = std::fmax(-1.0, std::fmin(1.0, c));
    double phi = std::acos(c);
    const double n[3] = {b1[1] * b2[2] - b1[2] * b2[1], b1[2] * b2[0] - b1[0] * b2[2], b1[0] * b2[1] - b1[1] * b2[0]};
    // acos gives only 0 to 180°, so the side of the plane sets the sign. Moving the fourth site of
    // that example to (1,0,1) makes n (0,0,-1) and the product -1, so the angle stays +90°.
    if (dot(n, b3) > 0.0)
        phi = -phi;
    return phi;
}

// Takes r squared, as only even powers occur. Zero at r = sigma; at r2 = 2^(1/3) sigma² s6 is 1/2
// and the energy is -epsilon, the minimum.
inline double lj126(double epsilon, double sigma, double r2)
{
    const double s6 = std::pow(sigma * sigma / r2, 3);
    return 4.0 * epsilon * (s6 * s6 - s6);
}

// At r = r0 the bracket is 10 - 12 = -2, so the well depth is e0.
inline double nm_12_10(double e0, double r0, double r2)
{
    const double r = std::sqrt(r2);
    return e0 / 2.0 * (10.0 * std::pow(r0 / r, 12) - 12.0 * std::pow(r0 / r, 10));
}

// At r = r0 the exponential is 1 and the energy -d0; far out it rises to zero.
inline double morse(double d0, double alpha, double r0, double r)
{
    const double e = std::exp(-alpha * (r - r0));
    return d0 * (e * e - 2.0 * e);
}

} // namespace lammps_reference

// The nine terms LAMMPS reports for `model` with its sites at `at`.
inline BoxEnergy lammps_reference_energy(const LammpsModel& model, const std::vector<Position>& at)
{
    namespace ref = lammps_reference;
    BoxEnergy e;
    for (const LammpsBond& b : model.bond) {
        const double d = std::sqrt(ref::distance2(at[std::size_t(b.i)], at[std::size_t(b.j)])) - b.r0;
        e.e_bond += b.k2 * d * d + b.k4 * d * d * d * d;
    }
    for (const LammpsAngle& a : model.angle) {
        const double d = ref::angle(at[std::size_t(a.i)], at[std::size_t(a.j)], at[std::size_t(a.k)]) - ref::radians(a.theta0);
        e.e_bend += a.k_theta * d * d;
    }
    for (const LammpsDihedral& t : model.dihedral) {
        const double phi = ref::dihedral(at[std::size_t(t.i)], at[std::size_t(t.j)], at[std::size_t(t.k)], at[std::size_t(t.l)]);
        // Only the cosine of the difference counts, so -180° and 180° give the same energy; it
        // runs from 0 at phi1 to 2 k1 opposite.
        e.e_torsion += t.k1 * (1.0 - std::cos(phi - ref::radians(t.phi1)));
    }

    // special_bonds lj 0 1 1 coul 0 1 1: bonds and natives alike leave out
    // their pair from every pair style but the list.
    std::set<std::pair<int, int>> excluded;
    // The smaller index goes first because the pair loop below looks pairs up with i < j.
    for (const LammpsBond& b : model.bond)
        excluded.insert({std::min(b.i, b.j), std::max(b.i, b.j)});
    const double cut2 = model.cutoff * model.cutoff;
    for (const LammpsNative& n : model.native) {
        // Excluded before the distance test, so a native beyond the cutoff does not fall back on
        // the pair styles.
        excluded.insert({std::min(n.i, n.j), std::max(n.i, n.j)});
        const double r2 = ref::distance2(at[std::size_t(n.i)], at[std::size_t(n.j)]);
        if (r2 < cut2)
            e.nonbonded.e_stacking += ref::lj126(n.epsilon, n.sigma, r2) - n.shift;
    }

    // Type pairs are looked up with the lower type first, so either order of the two sites finds
    // the same entry.
    const auto pair_of = [&](int ta, int tb) -> const LammpsTypePair& {
        for (const LammpsTypePair& p : model.type_pair)
            if (p.ti == std::min(ta, tb) && p.tj == std::max(ta, tb))
                return p;
        // A missing entry stops the evaluation rather than counting as zero energy.
        throw "type pair not written";
    };
    // Site i of the model stands at at[i], so both must be in the same order and `at` at least as
    // long.
    const std::size_t n = model.site.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (excluded.count({int(i), int(j)}) != 0)
                continue;
            const LammpsSite& a = model.site[i];
            const LammpsSite& b = model.site[j];
            const LammpsTypePair& p = pair_of(a.type, b.type);
            const double r2 = ref::distance2(at[i], at[j]);
            const double r = std::sqrt(r2);
            // Repulsion has its own cutoff and is tested before the common one. Subtracting the
            // value at rep_cut brings it to zero there; with rep_cut at the minimum, 2^(1/6)
            // sigma, this adds epsilon throughout.
            if (p.repulsion && r2 < p.rep_cut * p.rep_cut)
                e.nonbonded.e_excluded_volume += ref::lj126(p.rep_epsilon, p.rep_sigma, r2) -
                                                 ref::lj126(p.rep_epsilon, p.rep_sigma, p.rep_cut * p.rep_cut);
            if (r2 >= cut2)
                continue;
            // Pairing is shifted to reach zero at the cutoff; the electrostatic and solvent terms
            // below are cut without a shift.
            if (p.pairing)
                e.nonbonded.e_base_pairing +=
                    ref::nm_12_10(p.pair_e0, p.pair_r0, r2) - ref::nm_12_10(p.pair_e0, p.pair_r0, cut2);
            if (p.electrostatics)
                e.nonbonded.e_electrostatic +=
                    lammps_coulomb * a.charge * b.charge * std::exp(-model.kappa * r) / (model.dielectric * r);
            if (p.solvent)
                e.nonbonded.e_solvent += ref::morse(p.solvent_d0, p.solvent_alpha, p.solvent_r0, r);
        }
    }

    // e_total is not in the list, since it is summed from these. A term left out here would stay
    // unconverted and be missing from the total.
    double* terms[] = {&e.e_bond, &e.e_bend, &e.e_torsion, &e.nonbonded.e_stacking, &e.nonbonded.e_base_pairing,
                       &e.nonbonded.e_excluded_volume, &e.nonbonded.e_electrostatic, &e.nonbonded.e_solvent};
    for (double* t : terms) {
        *t *= 4.184;
        e.e_total += *t;
    }
    return e;
}

} // namespace quenlix::test
