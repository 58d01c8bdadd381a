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
#include "core/threads.h"
#include "forcefield/forcefield.h"

namespace quenlix {

namespace {

Vec3 at(const NativePositions& r, int s) { return {r.x[std::size_t(s)], r.y[std::size_t(s)], r.z[std::size_t(s)]}; }

void set_bond_lengths(const NativePositions& r, std::span<Bond> bonds)
{
    for (Bond& bond : bonds)
        bond.r0 = norm(sub(at(r, bond.j), at(r, bond.i)));
}

// Records of the bonded lists measured in blocks, side by side: each record
// is measured alone.
constexpr std::size_t records_per_block = 4096;

template <class Record, class Measure>
void measure_records(std::span<Record> records, int threads, Measure measure)
{
    const std::size_t blocks = (records.size() + records_per_block - 1) / records_per_block;
    run_in_order<char>(
        blocks, blocks > 4 ? threads : 1, 2 * std::size_t(std::max(threads, 1)),
        [&](std::size_t b, char&) {
            const std::size_t last = std::min(records.size(), (b + 1) * records_per_block);
            for (std::size_t n = b * records_per_block; n < last; ++n)
                measure(records[n]);
        },
        [](std::size_t, char&) {});
}

void set_bend_angles(const NativePositions& r, std::span<Bend> bends, int threads)
{
    measure_records(bends, threads,
                    [&r](Bend& bend) { bend.theta0 = bend_angle(at(r, bend.i), at(r, bend.j), at(r, bend.k)); });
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

// The phase is the native dihedral plus half a turn, so that the torsion
// term is zero at the native angle.
void set_torsion_phases(const NativePositions& r, std::span<Torsion> torsions, int threads)
{
    measure_records(torsions, threads, [&r](Torsion& t) {
        t.delta[0] = dihedral_angle(at(r, t.i), at(r, t.j), at(r, t.k), at(r, t.l)) + std::numbers::pi;
    });
}

NativePositions native_positions_of_box(std::span<const Atom> sites)
{
    NativePositions r;
    allocate_table(r.x, sites.size(), "rx");
    allocate_table(r.y, sites.size(), "ry");
    allocate_table(r.z, sites.size(), "rz");
    for (std::size_t s = 0; s < sites.size(); ++s) {
        r.x[s] = sites[s].x;
        r.y[s] = sites[s].y;
        r.z[s] = sites[s].z;
    }
    return r;
}

// The first `count` built sites rounded as the box's positions, so that the
// reference values are those the energy terms measure; `nsite` entries each.
NativePositions native_positions(const BuiltModel& built, int site_count, int nsite)
{
    const int count = std::min({site_count, nsite, int(built.site.size())});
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

void setup_golik(const BuiltModel& built, int model_version, Parameters& params, SystemState& sys,
                 ContactTables& contacts, const Capacities& capacities, int threads)
{
    contacts.golik = golik_params(model_version, built.nsite);
    set_native_geometry(built, model_version, capacities, params, sys, contacts, threads);
}

void setup_golik(const NativePositions& r, int nbp, int nsite, int model_version, Parameters& params,
                 SystemState& sys, ContactTables& contacts, const Capacities& capacities, int threads,
                 bool lookup_table)
{
    contacts.golik = golik_params(model_version, nsite);
    set_native_geometry(r, nbp, model_version, capacities, params, sys, contacts, threads, lookup_table);
}

void set_native_geometry(const BuiltModel& built, int model_version, const Capacities& capacities,
                         Parameters& params, SystemState& sys, ContactTables& contacts, int threads)
{
    const NativePositions r = native_positions(built, contacts.golik.site_count, sys.box.nsite);
    set_native_geometry(r, built.nbp, model_version, capacities, params, sys, contacts, threads);
}

void set_native_geometry(const NativePositions& r, int nbp, int model_version, const Capacities& capacities,
                         Parameters& params, SystemState& sys, ContactTables& contacts, int threads,
                         bool lookup_table)
{
    // The contact stage reads the native bond lengths, not the other values.
    set_bond_lengths(r, {sys.bond.data(), bond_list(sys).size()});

    ContactInputs in;
    in.sites = site_list(sys);
    in.bonds = bond_list(sys);
    in.bends = bend_list(sys);
    in.nbp = nbp;
    in.model_version = model_version;
    in.capacities = capacities;
    in.threads = threads;
    in.lookup_table = lookup_table;
    read_dnagolik(r, in, params, sys.ljset, sys.table, contacts);

    set_bend_angles(r, {sys.bend.data(), bend_list(sys).size()}, threads);
    set_torsion_phases(r, {sys.tors.data(), torsion_list(sys).size()}, threads);
}

} // namespace quenlix
