// setup_system: the molecule and box records, the per-box tables, the
// parameters of every term and the built coordinates rounded to 0.001 Å.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "forcefield/forcefield.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

// Room kept after the count of every per-site, per-residue and per-term array.
constexpr std::size_t spare_records = 100;

// Like allocate_table, for the one message that is printed as it stands,
// without a line end.
template <class T>
void allocate_table_exact(std::vector<T>& table, std::size_t count, const char* message)
{
    try {
        table.assign(count, T{});
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "%s", message);
    } catch (const std::length_error&) {
        fail(exit_no_memory, "%s", message);
    }
}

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

void allocate(RunState& run)
{
    SystemState& sys = run.sys;
    const std::size_t nbox = records(run.settings.nbox);

    allocate_table(sys.atom, nbox, "atom");
    allocate_table(sys.nlist, nbox, "nlist");
    for (std::size_t b = 0; b < nbox; ++b)
        allocate_table(sys.atom[b], records(sys.box[b].nsite) + spare_records, "atom[i]");
    allocate_table_exact(sys.residue, nbox, "ERROR: cannot allocate memory for residue");
    for (std::size_t b = 0; b < nbox; ++b)
        allocate_table(sys.residue[b], records(sys.box[b].nres) + spare_records, "residue[i]");
    allocate_table(sys.ff, nbox, "ff");
    for (std::size_t b = 0; b < nbox; ++b)
        allocate_table(sys.ff[b], records(sys.box[b].nsite) + spare_records, "ff[i]");
    allocate_table(sys.pott, nbox, "pott");
    allocate_table(sys.bond, nbox, "bond");
    allocate_table(sys.nbond, nbox, "bond");
    allocate_table(sys.bend, nbox, "bend");
    allocate_table(sys.nbend, nbox, "bend");
    allocate_table(sys.tors, nbox, "tors");
    allocate_table(sys.ntors, nbox, "tors");
    allocate_table(run.contacts.xint, nbox, "xint");
    allocate_table(sys.table, nbox, "table");

    // The partner arrays of the neighbour list grow as the list is built;
    // only the per-site counters are made here.
    for (std::size_t b = 0; b < nbox; ++b) {
        const std::size_t n = records(sys.box[b].nsite);
        allocate_table(sys.nlist[b].count, n, "nlist[k].count");
        allocate_table(sys.nlist[b].start, n, "nlist[k].start");
    }
}

void setup_system(RunState& run)
{
    SystemState& sys = run.sys;
    const BuiltModel& built = run.built;
    const std::size_t nbox = records(run.settings.nbox);

    // Two molecule types, the two strands, one molecule of each in box 0.
    sys.nmoltype = 2;
    allocate_table(sys.nmolbox, nbox, "nmolbox");
    if (nbox > 0)
        sys.nmolbox[0] = {1, 1};

    allocate_table(sys.mol, std::size_t(sys.nmoltype), "mol");
    for (MolType& m : sys.mol) {
        m.nsite = built.nsite / 2;
        m.nres = built.nbp;
    }
    for (int t = 0; t < sys.nmoltype; ++t) {
        MolType& m = sys.mol[std::size_t(t)];
        for (std::size_t b = 0; b < nbox; ++b)
            m.nmol += sys.nmolbox[b][std::size_t(t)];
    }

    allocate_table(sys.box, nbox, "box");
    for (std::size_t b = 0; b < nbox; ++b) {
        const std::array<int, 2>& n = sys.nmolbox[b];
        BoxRecord& box = sys.box[b];
        box.nmol = n[0] + n[1];
        box.nsite = n[0] * sys.mol[0].nsite + n[1] * sys.mol[1].nsite;
        box.nres = n[0] * sys.mol[0].nres + n[1] * sys.mol[1].nres;
    }

    allocate(run);
    for (std::size_t b = 0; b < nbox; ++b)
        assign_parameters(run, int(b));

    // Coordinates only after the parameters, rounded on their exact value.
    for (std::size_t b = 0; b < nbox; ++b) {
        std::vector<Atom>& atom = sys.atom[b];
        for (std::size_t s = 0; s < records(sys.box[b].nsite); ++s) {
            const BuiltSite& from = built.site[s];
            atom[s].x = round_coordinate(from.x);
            atom[s].y = round_coordinate(from.y);
            atom[s].z = round_coordinate(from.z);
        }
    }

    const double rc2 = run.settings.rcut * run.settings.rcut;
    for (BoxRecord& box : sys.box)
        box.rc2 = rc2;
}

} // namespace quenlix
