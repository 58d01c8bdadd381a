// bend_energy: harmonic restraint of every bond angle towards its native value.
#include <cstddef>

#include "core/geometry.h"
#include "energy/energy.h"
#include "energy/model_constants.h"

namespace quenlix {

// The i, j and k of a bend index sites unchecked, so each must lie within it; with no bends the
// sum stays 0.
double bend_energy(std::span<const Bend> bends, std::span<const Atom> sites, double epsilon, int model_version)
{
    const double ktheta = bend_k(epsilon, model_version); // kJ/mol/rad²

    double energy = 0;
    for (const Bend& b : bends) {
        const Atom& a = sites[std::size_t(b.i)];
        const Atom& apex = sites[std::size_t(b.j)];
        const Atom& c = sites[std::size_t(b.k)];
        double theta = bend_angle(Vec3{a.x, a.y, a.z}, Vec3{apex.x, apex.y, apex.z}, Vec3{c.x, c.y, c.z});
        double delta = theta - b.theta0;
        // No factor of one half is applied here: an angle 0.1 rad off theta0, to either side, adds
        // 0.01 * ktheta.
        energy += ktheta * (delta * delta);
    }
    return energy;
}

} // namespace quenlix
