// bond_energy: quadratic plus quartic restraint of every bond towards its
// native length.
#include <cstddef>

#include "core/geometry.h"
#include "energy/energy.h"
#include "energy/model_constants.h"

namespace quenlix {

// Both site indices of a bond are used unchecked and must lie within sites; with no bonds the
// result is 0.
double bond_energy(std::span<const Bond> bonds, std::span<const Atom> sites, double epsilon)
{
    const double k2 = bond_k2(epsilon);
    const double k4 = bond_k4(epsilon);

    double energy = 0;
    for (const Bond& b : bonds) {
        const Atom& ai = sites[std::size_t(b.i)];
        const Atom& aj = sites[std::size_t(b.j)];
        double r = norm(sub(Vec3{aj.x, aj.y, aj.z}, Vec3{ai.x, ai.y, ai.z}));
        double delta = r - b.r0;
        double delta2 = delta * delta;
        // Only even powers of delta enter, so stretching and shortening cost the same: at delta =
        // 0.5 or -0.5 the term is 0.25 * k2 + 0.0625 * k4.
        energy += k2 * delta2 + k4 * (delta2 * delta2);
    }
    return energy;
}

} // namespace quenlix
