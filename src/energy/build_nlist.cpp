// build_nlist: every site's partners of higher index within the list radius,
// tagged with their native-contact kind and sigma.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "energy/cell_grid.h"
#include "energy/energy.h"
#include "run/exit_status.h"
#include "run/fail.h"
#include "run/run_state.h"

namespace quenlix {

namespace {

// Squared distance of two sites, as d = r_i - r_k, dx² + dy² + dz².
double squared_distance(const Atom& a, const Atom& b)
{
    double dx = a.x - b.x;
    double dy = a.y - b.y;
    double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void build_nlist(RunState& run, int box)
{
    SystemState& sys = run.sys;
    const std::vector<Atom>& atom = sys.atom[std::size_t(box)];
    NeighborList& nl = sys.nlist[std::size_t(box)];
    const int n = sys.box[std::size_t(box)].nsite;
    const double rc2 = run.settings.rlist * run.settings.rlist;


    // The grid only narrows the candidates; each pair is still tested with
    // the squared distance of the plain double loop, and the candidates of a
    // site come in increasing index, so the list is the same.
    const std::size_t nsite = std::size_t(n);
    std::vector<double> x(nsite), y(nsite), z(nsite);
    for (int s = 0; s < n; ++s) {
        x[std::size_t(s)] = atom[std::size_t(s)].x;
        y[std::size_t(s)] = atom[std::size_t(s)].y;
        z[std::size_t(s)] = atom[std::size_t(s)].z;
    }
    allocate_table(nl.count, nsite, "nlist[k].count");
    allocate_table(nl.start, nsite, "nlist[k].start");

    CellGrid grid;
    build_cell_grid(grid, x, y, z, run.settings.rlist);
    std::vector<int> candidates;

    // First pass: count the partners, so the flat arrays are made once at
    // their exact size.
    std::size_t total = 0;
    for (int i = 0; i + 1 < n; ++i) {
        cell_candidates(grid, i, candidates);
        int m = 0;
        for (int k : candidates) {
            if (!(squared_distance(atom[std::size_t(i)], atom[std::size_t(k)]) < rc2))
                continue;
            if (m == max_num_neighbors)
                fail(exit_neighbor_overflow,
                     "The neighborlist array is too small.  Increase max_num_neighbors to at least %i in allocate "
                     "or check your density!\n",
                     m + 1);
            ++m;
        }
        nl.start[std::size_t(i)] = total;
        nl.count[std::size_t(i)] = m;
        total += std::size_t(m);
    }
    if (n > 0)
        nl.start[std::size_t(n - 1)] = total;

    allocate_table(nl.list, total, "nlist[k].list");
    allocate_table(nl.xflag, total, "nlist[k].xflag");
    nl.sig.clear();

    const std::vector<int>& xintN = run.contacts.xintN;
    const bool have_contacts = std::size_t(box) < xintN.size() && xintN[std::size_t(box)] != 0;
    std::size_t e = 0;
    for (int i = 0; i + 1 < n; ++i) {
        cell_candidates(grid, i, candidates);
        for (int k : candidates) {
            if (!(squared_distance(atom[std::size_t(i)], atom[std::size_t(k)]) < rc2))
                continue;
            nl.list[e] = k;
            nl.xflag[e] = 0;
            if (have_contacts) {
                int c = hash_lookup(sys.table[std::size_t(box)], i, k);
                if (c >= 0) {
                    const ContactEntry& entry = run.contacts.xint[std::size_t(box)][std::size_t(c)];
                    nl.xflag[e] = std::uint8_t(entry.kind);
                    if (entry.kind == contact_native || entry.kind == contact_native_no_elec)
                        nl.sig.push_back(entry.sigma);
                }
            }
            ++e;
        }
    }
}

} // namespace quenlix
