// setup_system: the molecule and box records, the tables of the box, the
// parameters of every term and the built coordinates rounded to 0.001 Å.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "forcefield/forcefield.h"
#include "core/fail.h"

namespace quenlix {

namespace {

// Room kept after the count of every per-site, per-residue and per-term array.
constexpr std::size_t spare_records = 100;

std::size_t records(int count) { return count > 0 ? std::size_t(count) : 0; }

} // namespace

// The double v is m * 2^-shift with m a 53-bit integer, so 1000 v is the
// exact integer 1000 m scaled by the same power of two (1000 m < 2^63). The
// integer part and the dropped bits of that product decide the rounding:
// halves go away from zero, as adding ±0.5 to the exact product and
// truncating does.
double round_coordinate(double v)
{
    if (!std::isfinite(v) || v == 0)
        return v == 0 ? 0.0 : v;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent); // |v| = fraction * 2^exponent
    const int shift = 53 - exponent;
    if (shift <= 0)
        return v; // |v| >= 2^52 is a whole number already
    const std::uint64_t mantissa = std::uint64_t(std::ldexp(fraction, 53));
    const std::uint64_t product = mantissa * 1000u;
    std::uint64_t n = 0;
    if (shift < 64) {
        const std::uint64_t dropped = product & ((std::uint64_t(1) << shift) - 1);
        n = product >> shift;
        if (dropped >= (std::uint64_t(1) << (shift - 1)))
            ++n;
    }
    // With shift >= 64 the product is below 2^63 * 2^-64 = 0.5 and n is 0.
    const double thousandths = v > 0 ? double(n) : -double(n);
    return (thousandths == 0 ? 0.0 : thousandths) / 1000;
}

void allocate(SystemState& sys)
{
    const std::size_t nsite = records(sys.box.nsite);

    allocate_table(sys.atom, nsite + spare_records, "atom[i]");
    allocate_table(sys.residue, records(sys.box.nres) + spare_records, "residue[i]");
    allocate_table(sys.ff, nsite + spare_records, "ff[i]");

    // The neighbour list makes its own tables, when one is made.
}

void lay_out_system(const BuiltModel& built, SystemState& sys)
{
    // Two molecule types, the two strands, one molecule of each in the box.
    sys.nmoltype = 2;
    sys.nmolbox = {1, 1};

    allocate_table(sys.mol, std::size_t(sys.nmoltype), "mol");
    for (MolType& m : sys.mol) {
        m.nsite = built.nsite / 2;
        m.nres = built.nbp;
    }
    for (int t = 0; t < sys.nmoltype; ++t)
        sys.mol[std::size_t(t)].nmol = sys.nmolbox[std::size_t(t)];

    const std::array<int, 2>& n = sys.nmolbox;
    BoxRecord& box = sys.box;
    box.nmol = n[0] + n[1];
    box.nsite = n[0] * sys.mol[0].nsite + n[1] * sys.mol[1].nsite;
    box.nres = n[0] * sys.mol[0].nres + n[1] * sys.mol[1].nres;
}

// Rounded on their exact value.
void set_coordinates(const BuiltModel& built, SystemState& sys)
{
    for (std::size_t s = 0; s < records(sys.box.nsite); ++s) {
        const BuiltSite& from = built.site[s];
        Atom& a = sys.atom[s];
        a.x = round_coordinate(from.x);
        a.y = round_coordinate(from.y);
        a.z = round_coordinate(from.z);
    }
}

void setup_system(const BuiltModel& built, const Parameters& params, double rcut, SystemState& sys, int threads)
{
    lay_out_system(built, sys);
    allocate(sys);
    assign_sites(built, sys);
    // The coordinates right after the sites, by the thread that wrote them:
    // no record reads them, and the terms' threads then only read the sites.
    set_coordinates(built, sys);
    assign_terms(built, params, sys, TorsionRecords::made, threads);
    assign_pair_table(sys);
    sys.box.rc2 = rcut * rcut;
}

// The coordinates come right after the sites here: no record reads them in
// between, so the box is the same.
void setup_system_taking(BuiltModel& built, const Parameters& params, double rcut, SystemState& sys, int threads)
{
    lay_out_system(built, sys);
    allocate(sys);
    assign_sites(built, sys);
    set_coordinates(built, sys);
    release_sites(built);
    assign_terms(built, params, sys, TorsionRecords::checked, threads);
    std::vector<std::array<int, 2>>().swap(built.topo_bond);
    std::vector<std::array<int, 3>>().swap(built.topo_bend);
    assign_pair_table(sys);
    sys.box.rc2 = rcut * rcut;
}

} // namespace quenlix
