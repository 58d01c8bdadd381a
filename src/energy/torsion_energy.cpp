// torsion_energy: one cosine term per torsion, zero at the native dihedral.
#include <cmath>
#include <cstddef>

#include "energy/energy.h"
#include "core/geometry.h"
#include "pipeline/run_state.h"

namespace quenlix {

double torsion_energy(const RunState& run)
{
    const std::vector<Atom>& atom = run.sys.atom;
    const std::vector<Torsion>& tors = run.sys.tors;
    const int ntors = run.sys.ntors;
    const double eps = run.contacts.golik.epsilon;
    const double kphi = run.settings.solution.model_version == 2009 ? 28.0 * eps : 4.0 * eps; // kJ/mol

    double energy = 0;
    for (int n = 0; n < ntors; ++n) {
        const Torsion& t = tors[std::size_t(n)];
        const Atom& ai = atom[std::size_t(t.i)];
        const Atom& aj = atom[std::size_t(t.j)];
        const Atom& ak = atom[std::size_t(t.k)];
        const Atom& al = atom[std::size_t(t.l)];
        double phi = dihedral_angle(Vec3{ai.x, ai.y, ai.z}, Vec3{aj.x, aj.y, aj.z}, Vec3{ak.x, ak.y, ak.z},
                                    Vec3{al.x, al.y, al.z});
        // The phase is the native angle plus half a turn.
        energy += kphi * (1.0 + std::cos(phi - t.delta[0]));
    }
    return energy;
}

} // namespace quenlix
