// build_topology: the bonds, bends and torsions of the built duplex.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "builder/builder.h"
#include "core/exit_status.h"
#include "core/fail.h"

namespace quenlix {

namespace {

using BondSites = std::array<int, 2>;
using BendSites = std::array<int, 3>;
using TorsionSites = std::array<int, 4>;

[[noreturn]] void bond_count_problem()
{
    fail(exit_bond_count, "There is a problem with the number of bonds\n");
}

// The bonds of one strand whose first record is `first`, written from list
// position `pos`; returns the position after the last. A strand needs two
// nucleotides: with one, its sugar already calls for a phosphate P(1) that
// does not exist. No bond is written past the list's room.
int list_strand_bonds(std::vector<BondSites>& bond, int pos, int first, int nbp)
{
    auto phosphate = [first](int j) { return first + 3 * j - 1; };
    auto sugar = [first](int j) { return first + 3 * j; };
    auto base = [first](int j) { return first + 3 * j + 1; };
    auto add = [&bond, &pos](int a, int b) {
        if (pos < 0 || std::size_t(pos) >= bond.size())
            bond_count_problem();
        bond[std::size_t(pos++)] = {a, b};
    };
    add(sugar(0), base(0));
    add(sugar(0), phosphate(1));
    for (int j = 1; j < nbp; ++j) {
        add(phosphate(j), sugar(j));
        add(sugar(j), base(j));
        if (j != nbp - 1)
            add(sugar(j), phosphate(j + 1));
    }
    return pos;
}

// Entries of a list grouped by one site each, in increasing list position:
// the entries filed under site s are entry[start[s]] .. entry[start[s + 1] - 1].
struct SiteIndex {
    std::vector<int> start;
    std::vector<int> entry;
};

// Files list position p under each site that `sites_of(p)` names.
template <class Sites>
void build_site_index(SiteIndex& index, int nsites, int nentries, int per_entry, Sites sites_of,
                      const char* what)
{
    allocate_table(index.start, std::size_t(nsites) + 1, what);
    allocate_table(index.entry, std::size_t(nentries) * std::size_t(per_entry), what);
    for (int p = 0; p < nentries; ++p)
        for (int k = 0; k < per_entry; ++k)
            ++index.start[std::size_t(sites_of(p)[std::size_t(k)]) + 1];
    for (int s = 0; s < nsites; ++s)
        index.start[std::size_t(s) + 1] += index.start[std::size_t(s)];
    std::vector<int> next;
    allocate_table(next, std::size_t(nsites), what);
    std::copy(index.start.begin(), index.start.end() - 1, next.begin());
    for (int p = 0; p < nentries; ++p)
        for (int k = 0; k < per_entry; ++k)
            index.entry[std::size_t(next[std::size_t(sites_of(p)[std::size_t(k)])]++)] = p;
}

// The bend that bonds p < q form, if they share a site: the first matching
// rule decides, and the shared site is the apex.
bool bend_of(const BondSites& p, const BondSites& q, BendSites& bend)
{
    const int a = p[0], b = p[1], c = q[0], d = q[1];
    if (c == a)
        bend = {b, a, d};
    else if (d == a)
        bend = {b, a, c};
    else if (c == b)
        bend = {a, b, d};
    else if (d == b)
        bend = {a, b, c};
    else
        return false;
    return true;
}

// For every bond p, the later bonds that share a site with it, in increasing
// q: the bonds filed under either of its two sites, merged. This yields the
// entries of the all-pairs rule in its order while visiting only neighbours.
int list_bends(const std::vector<BondSites>& bond, int nbond, int nsites, std::vector<BendSites>& bend)
{
    SiteIndex by_site;
    build_site_index(by_site, nsites, nbond, 2, [&bond](int p) { return bond[std::size_t(p)]; },
                     "bend");
    int nbend = 0;
    for (int p = 0; p < nbond; ++p) {
        const BondSites& bp = bond[std::size_t(p)];
        const int* i = by_site.entry.data() + by_site.start[std::size_t(bp[0])];
        const int* i_end = by_site.entry.data() + by_site.start[std::size_t(bp[0]) + 1];
        const int* j = by_site.entry.data() + by_site.start[std::size_t(bp[1])];
        const int* j_end = by_site.entry.data() + by_site.start[std::size_t(bp[1]) + 1];
        i = std::upper_bound(i, i_end, p);
        j = std::upper_bound(j, j_end, p);
        while (i != i_end || j != j_end) {
            int q;
            if (j == j_end || (i != i_end && *i < *j))
                q = *i++;
            else if (i == i_end || *j < *i)
                q = *j++;
            else {
                q = *i++; // a bond filed under both sites: one pair, one test
                ++j;
            }
            BendSites b;
            if (bend_of(bp, bond[std::size_t(q)], b)) {
                bend.push_back(b);
                ++nbend;
            }
        }
    }
    return nbend;
}

// For every bend p = (a1, b1, c1), the later bends q = (a2, b2, c2) with
// a2 = b1 and b2 = c1, in increasing q, found among the bends whose first
// site is b1.
int list_torsions(const std::vector<BendSites>& bend, int nbend, int nsites, std::vector<TorsionSites>& tors)
{
    SiteIndex by_first;
    build_site_index(by_first, nsites, nbend, 1,
                     [&bend](int p) { return std::array<int, 1>{bend[std::size_t(p)][0]}; }, "tors");
    int ntors = 0;
    for (int p = 0; p < nbend; ++p) {
        const BendSites& bp = bend[std::size_t(p)];
        const int* q = by_first.entry.data() + by_first.start[std::size_t(bp[1])];
        const int* q_end = by_first.entry.data() + by_first.start[std::size_t(bp[1]) + 1];
        for (q = std::upper_bound(q, q_end, p); q != q_end; ++q) {
            const BendSites& bq = bend[std::size_t(*q)];
            if (bq[1] == bp[2]) {
                tors.push_back({bp[0], bp[1], bp[2], bq[2]});
                ++ntors;
            }
        }
    }
    return ntors;
}

} // namespace

// The bond list follows the nucleotide chain, strand by strand; bends and
// torsions follow from it by the general sharing rules. The bend and torsion
// lists are made with room for three entries per bond, far more than a chain
// fills, and hold the entries filled.
void build_topology(BuiltModel& b)
{
    b.topo_nbond = 2 * (3 * b.nbp - 2);
    const std::size_t room = std::size_t(std::max(b.topo_nbond, 0));
    allocate_table(b.topo_bond, room, "bond");
    reserve_table(b.topo_bend, 3 * room, "bend");
    reserve_table(b.topo_tors, 3 * room, "tors");

    const int per_strand = 3 * b.nbp - 2;
    if (list_strand_bonds(b.topo_bond, 0, 0, b.nbp) != per_strand)
        bond_count_problem();
    if (list_strand_bonds(b.topo_bond, per_strand, b.nsite_strand, b.nbp) != b.topo_nbond)
        bond_count_problem();

    int nsites = 0;
    for (const BondSites& bond : b.topo_bond)
        nsites = std::max({nsites, bond[0] + 1, bond[1] + 1});
    b.topo_nbend = list_bends(b.topo_bond, b.topo_nbond, nsites, b.topo_bend);
    b.topo_ntors = list_torsions(b.topo_bend, b.topo_nbend, nsites, b.topo_tors);
}

void release_topology(BuiltModel& b)
{
    std::vector<BondSites>().swap(b.topo_bond);
    std::vector<BendSites>().swap(b.topo_bend);
    std::vector<TorsionSites>().swap(b.topo_tors);
}

} // namespace quenlix
