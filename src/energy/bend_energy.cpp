// bend_energy: harmonic restraint of every bond angle towards its native value.
#include <cstddef>

#include "energy/energy.h"
#include "core/geometry.h"
#include "pipeline/run_state.h"

namespace quenlix {

double bend_energy(const RunState& run)
{
    const std::vector<Atom>& atom = run.sys.atom;
    const std::vector<Bend>& bend = run.sys.bend;
    const int nbend = run.sys.nbend;
    const double eps = run.contacts.golik.epsilon;
    const double ktheta = run.settings.solution.model_version == 2009 ? 1400.0 * eps : 200.0 * eps; // kJ/mol/rad²

    double energy = 0;
    for (int n = 0; n < nbend; ++n) {
        const Bend& b = bend[std::size_t(n)];
        const Atom& a = atom[std::size_t(b.i)];
        const Atom& apex = atom[std::size_t(b.j)];
        const Atom& c = atom[std::size_t(b.k)];
        double theta = bend_angle(Vec3{a.x, a.y, a.z}, Vec3{apex.x, apex.y, apex.z}, Vec3{c.x, c.y, c.z});
        double delta = theta - b.theta0;
        energy += ktheta * (delta * delta);
    }
    return energy;
}

} // namespace quenlix
