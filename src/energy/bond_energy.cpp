// bond_energy: quadratic plus quartic restraint of every bond towards its
// native length.
#include <cstddef>

#include "energy/energy.h"
#include "core/geometry.h"
#include "pipeline/run_state.h"

namespace quenlix {

double bond_energy(const RunState& run)
{
    const std::vector<Atom>& atom = run.sys.atom;
    const std::vector<Bond>& bond = run.sys.bond;
    const int nbond = run.sys.nbond;
    const double eps = run.contacts.golik.epsilon;
    const double k2 = eps;         // kJ/mol/Å²
    const double k4 = 100.0 * eps; // kJ/mol/Å⁴

    double energy = 0;
    for (int n = 0; n < nbond; ++n) {
        const Bond& b = bond[std::size_t(n)];
        const Atom& ai = atom[std::size_t(b.i)];
        const Atom& aj = atom[std::size_t(b.j)];
        double r = norm(sub(Vec3{aj.x, aj.y, aj.z}, Vec3{ai.x, ai.y, ai.z}));
        double delta = r - b.r0;
        double delta2 = delta * delta;
        energy += k2 * delta2 + k4 * (delta2 * delta2);
    }
    return energy;
}

} // namespace quenlix
