// build_nlist: every site's partners of higher index within the list radius,
// tagged with their native-contact kind and sigma.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cell_grid.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "energy/energy.h"

namespace quenlix {

namespace {

struct Positions {
    std::vector<double> x, y, z; // Å
};

// Squared distance of sites i and k, as d = r_i - r_k, dx² + dy² + dz².
double squared_distance(const Positions& r, int i, int k)
{
    double dx = r.x[std::size_t(i)] - r.x[std::size_t(k)];
    double dy = r.y[std::size_t(i)] - r.y[std::size_t(k)];
    double dz = r.z[std::size_t(i)] - r.z[std::size_t(k)];
    return dx * dx + dy * dy + dz * dz;
}

// Calls visit(i, k) for every pair i < k closer than sqrt(rc2), with k in
// increasing order, so that the partners each site receives come in
// increasing index. The grid only narrows the candidates: each pair is still
// tested with the squared distance of the plain double loop. The sites of a
// cell are stored in increasing index, so a cell's scan stops at k.
template <class Visit>
void for_each_close_pair(const CellGrid& grid, const Positions& r, int n, double rc2, Visit visit)
{
    for (int k = 1; k < n; ++k) {
        const std::size_t c = std::size_t(grid.cell_of[std::size_t(k)]);
        for (int a = grid.around_start[c]; a < grid.around_start[c + 1]; ++a) {
            const std::size_t cell = std::size_t(grid.around[std::size_t(a)]);
            const int last = grid.cell_start[cell + 1];
            for (int e = grid.cell_start[cell]; e < last; ++e) {
                const int i = grid.cell_sites[std::size_t(e)];
                if (i >= k)
                    break;
                if (squared_distance(r, i, k) < rc2)
                    visit(i, k);
            }
        }
    }
}

// True when the first `count` contact entries are strictly increasing by
// (first, second) with first < second, and the hash table holds exactly
// those entries, each once, under its own pair in the pair's bucket. Then the
// lookup of a listed pair (i, k), i < k, can only find the one entry of that
// pair, and the entries of site i lie together in the table, in increasing
// partner order. The contact set-up always files its table this way.
bool in_pair_order(const std::vector<ContactEntry>& xint, int count, const std::vector<HashBucket>& table)
{
    if (count < 0 || std::size_t(count) > xint.size())
        return false;
    for (int c = 0; c < count; ++c) {
        const ContactEntry& e = xint[std::size_t(c)];
        if (e.first >= e.second)
            return false;
        if (c > 0) {
            const ContactEntry& p = xint[std::size_t(c - 1)];
            if (e.first < p.first || (e.first == p.first && e.second <= p.second))
                return false;
        }
    }
    std::vector<std::uint8_t> filed(std::size_t(count), 0);
    std::size_t total = 0;
    for (std::size_t b = 0; b < table.size(); ++b)
        for (const HashEntry& h : table[b].entry) {
            if (h.contact < 0 || h.contact >= count || filed[std::size_t(h.contact)] != 0)
                return false;
            const ContactEntry& e = xint[std::size_t(h.contact)];
            if (h.first != e.first || h.second != e.second || std::size_t(hash_bucket(h.first, h.second)) != b)
                return false;
            filed[std::size_t(h.contact)] = 1;
            ++total;
        }
    return total == std::size_t(count);
}

// The tag of a listed pair (i, k) without a contact entry.
std::uint8_t unlisted_tag(const ContactTables& contacts, std::span<const Atom> atom, int i, int k)
{
    const Atom& a = atom[std::size_t(i)];
    const Atom& b = atom[std::size_t(k)];
    return std::uint8_t(unlisted_kind(contacts, a.type, b.type, a.imol, b.imol));
}

// Tags the listed pairs by walking each site's partners beside its contact
// entries, both in increasing partner order. When the table leaves pairs to
// the rule, every listed pair is visited; else a site's walk ends with its
// entries.
void tag_by_merge(NeighborList& nl, std::span<const Atom> atom, const ContactTables& contacts)
{
    const std::vector<ContactEntry>& xint = contacts.xint;
    const std::size_t count = std::size_t(contacts.xintN);
    const bool by_rule = contacts.distant_sugars_by_rule;
    const int n = int(atom.size());
    std::size_t c = 0;
    for (int i = 0; i + 1 < n; ++i) {
        while (c < count && xint[c].first < i)
            ++c;
        const std::size_t begin = nl.start[std::size_t(i)];
        const std::size_t end = begin + std::size_t(nl.count[std::size_t(i)]);
        for (std::size_t e = begin; e < end && (by_rule || (c < count && xint[c].first == i)); ++e) {
            const int k = nl.list[e];
            while (c < count && xint[c].first == i && xint[c].second < k)
                ++c;
            if (c < count && xint[c].first == i && xint[c].second == k) {
                nl.xflag[e] = std::uint8_t(xint[c].kind);
                if (is_native_contact(xint[c].kind))
                    nl.sig.push_back(xint[c].sigma);
                ++c;
            } else if (by_rule) {
                nl.xflag[e] = unlisted_tag(contacts, atom, i, k);
            }
        }
    }
}

// Tags the listed pairs through the hash table, one lookup per pair.
void tag_by_lookup(NeighborList& nl, std::span<const Atom> atom, const ContactTables& contacts,
                   const std::vector<HashBucket>& table)
{
    const std::vector<ContactEntry>& xint = contacts.xint;
    const int n = int(atom.size());
    for (int i = 0; i + 1 < n; ++i) {
        const std::size_t begin = nl.start[std::size_t(i)];
        const std::size_t end = begin + std::size_t(nl.count[std::size_t(i)]);
        for (std::size_t e = begin; e < end; ++e) {
            const int c = contacts.xintN != 0 ? hash_lookup(table, i, nl.list[e]) : -1;
            if (c < 0) {
                nl.xflag[e] = unlisted_tag(contacts, atom, i, nl.list[e]);
                continue;
            }
            const ContactEntry& entry = xint[std::size_t(c)];
            nl.xflag[e] = std::uint8_t(entry.kind);
            if (is_native_contact(entry.kind))
                nl.sig.push_back(entry.sigma);
        }
    }
}

// The partners of every site, untagged. The positions and the grid go
// before the list is tagged.
void list_pairs(std::span<const Atom> atom, double rlist, const Capacities& capacities, NeighborList& nl)
{
    const int n = int(atom.size());
    const double rc2 = rlist * rlist;

    const std::size_t nsite = std::size_t(n);
    Positions r;
    r.x.resize(nsite);
    r.y.resize(nsite);
    r.z.resize(nsite);
    for (std::size_t s = 0; s < nsite; ++s) {
        r.x[s] = atom[s].x;
        r.y[s] = atom[s].y;
        r.z[s] = atom[s].z;
    }
    allocate_table(nl.count, nsite, "nlist[k].count");
    allocate_table(nl.start, nsite, "nlist[k].start");

    CellGrid grid;
    build_cell_grid(grid, r.x, r.y, r.z, rlist);

    // First pass: count the partners, so the flat arrays are made once at
    // their exact size. The overflow message is quenlix's text, naming the
    // capacity as quenlix reports it.
    const bool fixed_count = capacities.fixed_neighbor_count;
    for_each_close_pair(grid, r, n, rc2, [&nl, fixed_count](int i, int) {
        int& m = nl.count[std::size_t(i)];
        if (fixed_count && m == max_num_neighbors)
            fail(exit_neighbor_overflow,
                 "The neighborlist array is too small.  Increase max_num_neighbors to at least %i in allocate "
                 "or check your density!\n",
                 m + 1);
        ++m;
    });
    std::size_t total = 0;
    for (std::size_t s = 0; s < nsite; ++s) {
        nl.start[s] = total;
        total += std::size_t(nl.count[s]);
    }

    allocate_table(nl.list, total, "nlist[k].list");
    allocate_table(nl.xflag, total, "nlist[k].xflag");

    // Second pass: each partner goes to the next free entry of its site; the
    // partners arrive in increasing index.
    std::vector<std::size_t> next(nl.start);
    for_each_close_pair(grid, r, n, rc2, [&nl, &next](int i, int k) { nl.list[next[std::size_t(i)]++] = k; });
}

} // namespace

bool contacts_in_pair_order(const ContactTables& contacts, const std::vector<HashBucket>& table)
{
    // An unfiled table was found in pair order; its empty buckets say nothing.
    return contacts.unfiled_in_pair_order || in_pair_order(contacts.xint, contacts.xintN, table);
}

void build_nlist(std::span<const Atom> sites, const ContactTables& contacts, const std::vector<HashBucket>& table,
                 double rlist, NeighborList& nlist, const Capacities& capacities)
{
    build_nlist(sites, contacts, table, rlist, nlist, capacities, contacts_in_pair_order(contacts, table));
}

void build_nlist(std::span<const Atom> sites, const ContactTables& contacts, const std::vector<HashBucket>& table,
                 double rlist, NeighborList& nlist, const Capacities& capacities, bool in_pair_order)
{
    list_pairs(sites, rlist, capacities, nlist);

    nlist.sig.clear();
    const int xintN = contacts.xintN;
    if (xintN == 0 && !contacts.distant_sugars_by_rule)
        return;
    const std::vector<ContactEntry>& xint = contacts.xint;
    if (in_pair_order) {
        // Each entry tags at most one listed pair.
        std::size_t native = 0;
        for (int c = 0; c < xintN; ++c)
            native += is_native_contact(xint[std::size_t(c)].kind) ? 1 : 0;
        nlist.sig.reserve(native);
        tag_by_merge(nlist, sites, contacts);
    } else {
        tag_by_lookup(nlist, sites, contacts, table);
    }
}

} // namespace quenlix
