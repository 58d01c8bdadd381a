// torsion_energy: one cosine term per torsion, zero at the native dihedral.
#include <cmath>
#include <cstddef>

#include "core/geometry.h"
#include "energy/energy.h"
#include "energy/model_constants.h"

namespace quenlix {

double torsion_energy(std::span<const Torsion> torsions, std::span<const Atom> sites, double epsilon,
                      int model_version)
{
    const double kphi = torsion_k(epsilon, model_version); // kJ/mol

    double energy = 0;
    for (const Torsion& t : torsions) {
        const Atom& ai = sites[std::size_t(t.i)];
        const Atom& aj = sites[std::size_t(t.j)];
        const Atom& ak = sites[std::size_t(t.k)];
        const Atom& al = sites[std::size_t(t.l)];
        double phi = dihedral_angle(Vec3{ai.x, ai.y, ai.z}, Vec3{aj.x, aj.y, aj.z}, Vec3{ak.x, ak.y, ak.z},
                                    Vec3{al.x, al.y, al.z});
        // The phase is the native angle plus half a turn.
        energy += kphi * (1.0 + std::cos(phi - t.delta[0]));
    }
    return energy;
}

} // namespace quenlix
