// setup_golik: the model's energy unit and the native geometry of every
// bonded term, measured on the built duplex taken to three decimals.
#include <algorithm>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

#include "contacts/contacts.h"
#include "core/fail.h"
#include "core/geometry.h"
#include "forcefield/forcefield.h"

namespace quenlix {

namespace {

Vec3 at(const NativePositions& r, int s) { return {r.x[std::size_t(s)], r.y[std::size_t(s)], r.z[std::size_t(s)]}; }

// The first `count` built sites rounded as the box's positions, so that the
// reference values are those the energy terms measure; `nsite` entries each.
NativePositions native_positions(const BuiltModel& built, int count, int nsite)
{
    NativePositions r;
    allocate_table(r.x, std::size_t(nsite), "rx");
    allocate_table(r.y, std::size_t(nsite), "ry");
    allocate_table(r.z, std::size_t(nsite), "rz");
    for (int s = 0; s < count; ++s) {
        const BuiltSite& site = built.site[std::size_t(s)];
        r.x[std::size_t(s)] = round_coordinate(site.x);
        r.y[std::size_t(s)] = round_coordinate(site.y);
        r.z[std::size_t(s)] = round_coordinate(site.z);
    }
    return r;
}

void set_bond_lengths(const NativePositions& r, std::span<Bond> bonds)
{
    for (Bond& bond : bonds)
        bond.r0 = norm(sub(at(r, bond.j), at(r, bond.i)));
}

void set_bend_angles(const NativePositions& r, std::span<Bend> bends)
{
    for (Bend& bend : bends)
        bend.theta0 = bend_angle(at(r, bend.i), at(r, bend.j), at(r, bend.k));
}

// The phase is the native dihedral plus half a turn, so that the torsion
// term is zero at the native angle.
void set_torsion_phases(const NativePositions& r, std::span<Torsion> torsions)
{
    for (Torsion& t : torsions)
        t.delta[0] = dihedral_angle(at(r, t.i), at(r, t.j), at(r, t.k), at(r, t.l)) + std::numbers::pi;
}

} // namespace

GolikParams golik_params(int model_version, int site_count)
{
    GolikParams g;
    g.site_count = site_count;
    g.epsilon = model_version == 2007 ? 0.26 : 0.184; // kcal/mol
    g.epsilon = g.epsilon * 4.184;
    g.contact_cutoff = 9.0;
    g.mean_contact_distance = 0;
    return g;
}

void setup_golik(const BuiltModel& built, int model_version, Parameters& params, SystemState& sys,
                 ContactTables& contacts, const Capacities& capacities)
{
    contacts.golik = golik_params(model_version, built.nsite);
    set_native_geometry(built, model_version, capacities, params, sys, contacts);
}

void set_native_geometry(const BuiltModel& built, int model_version, const Capacities& capacities,
                         Parameters& params, SystemState& sys, ContactTables& contacts)
{
    const int nsite = sys.box.nsite;
    const int count = std::min({contacts.golik.site_count, nsite, int(built.site.size())});
    const NativePositions r = native_positions(built, count, nsite);

    // The contact stage reads the native bond lengths, not the other values.
    set_bond_lengths(r, {sys.bond.data(), bond_list(sys).size()});

    ContactInputs in;
    in.sites = site_list(sys);
    in.bonds = bond_list(sys);
    in.bends = bend_list(sys);
    in.nbp = built.nbp;
    in.model_version = model_version;
    in.capacities = capacities;
    read_dnagolik(r, in, params, sys.ljset, sys.table, contacts);

    set_bend_angles(r, {sys.bend.data(), bend_list(sys).size()});
    set_torsion_phases(r, {sys.tors.data(), torsion_list(sys).size()});
}

} // namespace quenlix
