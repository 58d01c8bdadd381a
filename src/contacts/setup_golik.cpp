// setup_golik: the model's energy unit and the native geometry of every
// bonded term, measured on the built duplex taken to three decimals.
#include <algorithm>
#include <cstddef>
#include <numbers>
#include <vector>

#include "contacts/contacts.h"
#include "core/geometry.h"
#include "forcefield/forcefield.h"
#include "core/fail.h"
#include "pipeline/run_state.h"

namespace quenlix {

void setup_golik(RunState& run)
{
    GolikParams& g = run.contacts.golik;
    g = GolikParams{};
    g.site_count = run.built.nsite;
    g.epsilon = run.settings.solution.model_version == 2007 ? 0.26 : 0.184; // kcal/mol
    g.epsilon = g.epsilon * 4.184;
    g.contact_cutoff = 9.0;
    g.mean_contact_distance = 0;
    set_native_geometry(run);
}

void set_native_geometry(RunState& run)
{
    SystemState& sys = run.sys;
    const int nsite = sys.box.nsite;
    std::vector<double> rx, ry, rz; // Å
    allocate_table(rx, std::size_t(nsite), "rx");
    allocate_table(ry, std::size_t(nsite), "ry");
    allocate_table(rz, std::size_t(nsite), "rz");

    // The same rounding as the positions of the box, so that the reference
    // values below are those the energy terms measure.
    const int count = std::min({run.contacts.golik.site_count, nsite, int(run.built.site.size())});
    for (int s = 0; s < count; ++s) {
        const BuiltSite& site = run.built.site[std::size_t(s)];
        rx[std::size_t(s)] = round_coordinate(site.x);
        ry[std::size_t(s)] = round_coordinate(site.y);
        rz[std::size_t(s)] = round_coordinate(site.z);
    }
    auto r = [&](int s) { return Vec3{rx[std::size_t(s)], ry[std::size_t(s)], rz[std::size_t(s)]}; };

    for (int n = 0; n < sys.nbond; ++n) {
        Bond& bond = sys.bond[std::size_t(n)];
        bond.r0 = norm(sub(r(bond.j), r(bond.i)));
    }

    read_dnagolik(run, rx, ry, rz);

    for (int n = 0; n < sys.nbend; ++n) {
        Bend& bend = sys.bend[std::size_t(n)];
        bend.theta0 = bend_angle(r(bend.i), r(bend.j), r(bend.k));
    }

    // The phase is the native dihedral plus half a turn, so that the torsion
    // term is zero at the native angle.
    for (int n = 0; n < sys.ntors; ++n) {
        Torsion& t = sys.tors[std::size_t(n)];
        t.delta[0] = dihedral_angle(r(t.i), r(t.j), r(t.k), r(t.l)) + std::numbers::pi;
    }
}

} // namespace quenlix
