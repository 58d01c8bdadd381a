// classify_contacts: the kind of every site pair of the native duplex, and
// the pairs that need a treatment of their own, in the order of the double
// loop over all pairs.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "contacts/contacts.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/geometry.h"
#include "core/site_tree.h"
#include "core/threads.h"

namespace quenlix {

namespace {

bool is_base(int type) { return type >= type_adenine && type <= type_cytosine; }

Vec3 position(const Atom& a) { return {a.x, a.y, a.z}; }

std::pair<int, int> pair_ends(const Bond& bond) { return {bond.i, bond.j}; }
std::pair<int, int> pair_ends(const Bend& bend) { return {bend.i, bend.k}; }

// The pairs' ends as a partner set of `nsite` sites.
template <class Pair>
void build_partner_set(int nsite, std::span<const Pair> pairs, PartnerSet& set)
{
    set.near.assign(std::size_t(std::max(nsite, 0)), 0);
    set.far.clear();
    for (const Pair& p : pairs) {
        const auto [a, c] = pair_ends(p);
        if (a < 0 || a >= nsite || c < 0 || c >= nsite || a == c)
            continue;
        const int lo = std::min(a, c), hi = std::max(a, c);
        if (hi - lo <= PartnerSet::near_reach)
            set.near[std::size_t(lo)] = std::uint16_t(set.near[std::size_t(lo)] | (1u << (hi - lo - 1)));
        else
            set.far.emplace_back(lo, hi);
    }
    std::sort(set.far.begin(), set.far.end());
}

// A pair of a site with itself is never listed, as a bond or bend of one
// site is not.
bool paired(const PartnerSet& set, int i, int k)
{
    const int lo = std::min(i, k), hi = std::max(i, k);
    if (lo < 0 || hi == lo || std::size_t(hi) >= set.near.size())
        return false;
    if (hi - lo <= PartnerSet::near_reach)
        return (set.near[std::size_t(lo)] >> (hi - lo - 1)) & 1u;
    return !set.far.empty() && std::binary_search(set.far.begin(), set.far.end(), std::make_pair(lo, hi));
}

} // namespace

int pair_type_kind(int type_a, int type_b, int model_version)
{
    if ((type_a == type_adenine && type_b == type_thymine) || (type_a == type_thymine && type_b == type_adenine))
        return contact_pair_at;
    if ((type_a == type_guanine && type_b == type_cytosine) || (type_a == type_cytosine && type_b == type_guanine))
        return contact_pair_gc;
    if (is_base(type_a) && is_base(type_b))
        return contact_mismatch;
    if (model_version == 2009 && type_a == type_sugar && type_b == type_sugar)
        return contact_sugar_solvent;
    return contact_none;
}

ContactRules contact_rules(std::span<const Atom> sites, std::span<const Bond> bonds, std::span<const Bend> bends,
                           double contact_cutoff, int model_version)
{
    ContactRules rules;
    rules.contact_cutoff = contact_cutoff;
    rules.model_version = model_version;

    double longest_bond = 0;
    for (const Bond& bond : bonds)
        longest_bond = std::max(longest_bond, bond.r0);
    rules.bond_reach = longest_bond + 0.01;
    rules.bend_reach = contact_cutoff + 1;
    if (!bends.empty()) {
        double widest = 0;
        for (const Bend& bend : bends)
            widest = std::max(widest,
                              norm(sub(position(sites[std::size_t(bend.i)]), position(sites[std::size_t(bend.k)]))));
        rules.bend_reach = widest + 0.01;
    }

    const int nsite = int(sites.size());
    build_partner_set(nsite, bonds, rules.partners.bond);
    build_partner_set(nsite, bends, rules.partners.bend);
    return rules;
}

int contact_kind(const ContactRules& rules, double r2, int i, int k, int imol_i, int imol_k, int type_i, int type_k)
{
    if (rules.bond_reach * rules.bond_reach > r2 && paired(rules.partners.bond, i, k))
        return contact_bonded;
    const double cutoff = rules.contact_cutoff;
    if (r2 < cutoff * cutoff && imol_i == imol_k) {
        if (r2 >= rules.bend_reach * rules.bend_reach)
            return contact_native_no_elec;
        if (paired(rules.partners.bend, i, k))
            return contact_native_no_elec;
        return contact_native;
    }
    // By the types: the sugar pair of the pair table is an entry only
    // between sugars of one strand.
    const int by_type = pair_type_kind(type_i, type_k, rules.model_version);
    if (by_type == contact_sugar_solvent)
        return imol_i == imol_k ? contact_sugar_far : contact_none;
    return by_type;
}

namespace {

constexpr int sites_per_block = 256;

// Everything the search of one block of sites reads.
struct ContactSearch {
    const NativePositions& r;
    std::span<const Atom> atom;
    const ContactRules& rules;
    SiteTree tree{};   // every site, at its native position (read from r)
    double reach2 = 0; // Å², the larger reach squared: no entry is farther apart but a distant sugar
    bool every_sugar = false;  // model 2009 with an entry for every sugar pair of one strand
    bool sugars_by_rule = false;
    // Under every_sugar: the sugars of each strand (molecule), increasing.
    std::vector<std::pair<int, int>> sugars{}; // (molecule, site), sorted
    int nsite = 0;

    double r2(int i, int k) const
    {
        const double dx = r.x[std::size_t(i)] - r.x[std::size_t(k)];
        const double dy = r.y[std::size_t(i)] - r.y[std::size_t(k)];
        const double dz = r.z[std::size_t(i)] - r.z[std::size_t(k)];
        return dx * dx + dy * dy + dz * dz;
    }

    // The kind of the entry of (i, k), or contact_none when the pair has none.
    int entry_kind(int i, int k, double d2) const
    {
        const Atom& a = atom[std::size_t(i)];
        const Atom& b = atom[std::size_t(k)];
        const int kind = contact_kind(rules, d2, i, k, a.imol, b.imol, a.type, b.type);
        if (is_native_contact(kind) || kind == contact_bonded || (kind == contact_sugar_far && !sugars_by_rule))
            return kind;
        return contact_none;
    }

    bool same_strand_sugars(int i, int k) const
    {
        const Atom& a = atom[std::size_t(i)];
        const Atom& b = atom[std::size_t(k)];
        return a.type == type_sugar && b.type == type_sugar && a.imol == b.imol;
    }

    // The later sugars of site i's strand, when i is a sugar under every_sugar.
    std::pair<std::size_t, std::size_t> later_sugars(int i) const
    {
        const Atom& a = atom[std::size_t(i)];
        if (!every_sugar || a.type != type_sugar)
            return {0, 0};
        const auto first = std::lower_bound(sugars.begin(), sugars.end(), std::make_pair(a.imol, i + 1));
        const auto last = std::lower_bound(first, sugars.end(), std::make_pair(a.imol + 1, -1));
        return {std::size_t(first - sugars.begin()), std::size_t(last - sugars.begin())};
    }
};

// The entries of a block of sites: those within the reach, as the search
// finds them, site after site in increasing partner index, with the native
// distance in place of the sigma; and per site the count of all its entries,
// the distant sugars of its strand included.
struct BlockEntries {
    std::vector<ContactEntry> near;
    std::vector<int> near_end; // per site of the block: end of its entries in near
    std::vector<long long> count;
};

void search_block(const ContactSearch& cs, int first, int last, BlockEntries& out)
{
    out.near.clear();
    out.near_end.clear();
    out.count.clear();
    for (int i = first; i < last; ++i) {
        long long count = 0;
        long long near_sugars = 0; // same-strand sugar pairs among the near entries
        if (i < cs.nsite - 1) {
            const double px = cs.r.x[std::size_t(i)], py = cs.r.y[std::size_t(i)], pz = cs.r.z[std::size_t(i)];
            for_each_entry_near(cs.tree, px, py, pz, cs.reach2, std::size_t(i) + 1, [&](std::size_t e) {
                const int k = int(e);
                const double d2 = cs.r2(i, k);
                if (!(d2 < cs.reach2))
                    return;
                const int kind = cs.entry_kind(i, k, d2);
                if (kind == contact_none)
                    return;
                out.near.push_back(ContactEntry{i, k, kind, is_native_contact(kind) ? std::sqrt(d2) : 0.0});
                ++count;
                if (cs.every_sugar && cs.same_strand_sugars(i, k))
                    ++near_sugars;
            });
            const auto [first_sugar, end_sugar] = cs.later_sugars(i);
            count += (long long)(end_sugar - first_sugar) - near_sugars;
        }
        out.near_end.push_back(int(out.near.size()));
        out.count.push_back(count);
    }
}

// Calls take(entry) for every entry of site i in increasing partner index:
// its near entries (from `near`, begin .. end - 1) merged with the distant
// sugars of its strand; false from take stops the walk.
template <class Take>
void walk_site_entries(const ContactSearch& cs, int i, const ContactEntry* begin, const ContactEntry* end, Take take)
{
    const auto [first_sugar, end_sugar] = cs.later_sugars(i);
    std::size_t sugar = first_sugar;
    const ContactEntry* e = begin;
    while (e != end || sugar != end_sugar) {
        const int sugar_site = sugar != end_sugar ? cs.sugars[sugar].second : cs.nsite;
        if (e != end && e->second <= sugar_site) {
            if (e->second == sugar_site)
                ++sugar;
            if (!take(*e))
                return;
            ++e;
            continue;
        }
        // A distant sugar beyond the reach: its kind from its distance.
        const double d2 = cs.r2(i, sugar_site);
        const int kind = cs.entry_kind(i, sugar_site, d2);
        ++sugar;
        if (!take(ContactEntry{i, sugar_site, kind, is_native_contact(kind) ? std::sqrt(d2) : 0.0}))
            return;
    }
}

// The near entries of site i of a block that begins at site `first`.
std::pair<const ContactEntry*, const ContactEntry*> near_entries(const BlockEntries& block, int first, int i)
{
    const int n = i - first;
    return {block.near.data() + (n == 0 ? 0 : block.near_end[std::size_t(n - 1)]),
            block.near.data() + block.near_end[std::size_t(n)]};
}

// The table is made first, whether or not it fills; the entries take memory
// as they are found. Without a fixed array the same room, far more than a
// duplex fills, keeps the table from being copied as it grows (room not
// filled takes no memory); without the room it grows as it fills.
void reserve_contact_array(std::vector<ContactEntry>& table, long long tmpsize, bool fixed_array)
{
    bool room = true;
    try {
        table.reserve(std::size_t(tmpsize));
    } catch (const std::bad_alloc&) {
        room = false;
    } catch (const std::length_error&) {
        room = false;
    }
    // quenlix's text, naming its array.
    if (!room && fixed_array)
        fail(exit_no_contact_array, "Cannot allocate nb in read_dnagolik.\n");
}

// The search over the native positions. Only pairs closer than the larger
// reach can be native contacts or bonded pairs; under model 2009 every sugar
// pair of a strand is an entry too. Visiting just those, in the order of the
// full double loop over all pairs, gives the same entries, sums and overflow
// index. Without every sugar pair, those of them that are neither native nor
// bonded are left to the neighbour list's rule.
ContactSearch contact_search(const NativePositions& r, const ContactInputs& in, const ContactRules& rules,
                             double contact_cutoff)
{
    ContactSearch cs{.r = r, .atom = in.sites, .rules = rules};
    cs.nsite = std::min(int(in.sites.size()), int(r.x.size()));
    cs.sugars_by_rule = in.model_version == 2009 && !in.capacities.every_sugar_pair;
    cs.every_sugar = in.model_version == 2009 && !cs.sugars_by_rule;
    cs.reach2 = std::max(contact_cutoff * contact_cutoff, rules.bond_reach * rules.bond_reach);
    std::vector<int> searched;
    if (std::size_t(cs.nsite) < r.x.size())
        for (int site = 0; site < cs.nsite; ++site)
            searched.push_back(site);
    build_site_tree(cs.tree, r.x, r.y, r.z, searched, searched.empty() && cs.nsite > 0, false);
    if (cs.every_sugar)
        for (int site = 0; site < cs.nsite; ++site)
            if (in.sites[std::size_t(site)].type == type_sugar)
                cs.sugars.emplace_back(in.sites[std::size_t(site)].imol, site);
    std::sort(cs.sugars.begin(), cs.sugars.end());
    return cs;
}

// The entries kept, in the double loop's order, with the sum and count of
// the native contacts' distances; a native entry's distance becomes its sigma.
struct KeptEntries {
    std::vector<ContactEntry>& table;
    bool fixed_array = false;
    long long count = 0;          // entries met, the distant sugars left to the rule included
    double native_distance = 0;   // Å, the sum over the native contacts
    int native_count = 0;

    void keep(ContactEntry e)
    {
        if (is_native_contact(e.kind)) {
            const double d = e.sigma;
            e.sigma = d * inv_sixth_root_two;
            native_distance += d;
            native_count += 1;
        }
        if (fixed_array) {
            table.push_back(e); // within the room made
            return;
        }
        try {
            table.push_back(e);
        } catch (const std::bad_alloc&) {
            fail(exit_no_memory, "ERROR: cannot allocate memory for the contact table\n");
        }
    }
};

// With a fixed array, a block whose entries would fill it has its entries
// walked until the one that fills it; with a pair of the double loop left
// after that one, the run stops there, having written none of them.
void check_block_room(const ContactSearch& cs, const BlockEntries& block, int first, long long kept,
                      long long tmpsize)
{
    long long block_count = 0;
    for (long long n : block.count)
        block_count += n;
    if (kept + block_count < tmpsize)
        return;
    // The entry that fills the array is one of this block's, of site `site`.
    long long at = kept;
    int site = first;
    while (at + block.count[std::size_t(site - first)] < tmpsize)
        at += block.count[std::size_t(site++ - first)];
    int full_partner = -1;
    const auto [begin, end] = near_entries(block, first, site);
    walk_site_entries(cs, site, begin, end, [&](const ContactEntry& e) {
        if (++at < tmpsize)
            return true;
        full_partner = e.second;
        return false;
    });
    // A full array stops the run at the next pair of the double loop, if one
    // remains; quenlix's text names its capacity and the site it stopped at.
    if (full_partner + 1 < cs.nsite)
        fail(exit_contacts_full, "Increase TMPSIZE in read_dnagolik. a=%d\n", site);
    if (site + 1 < cs.nsite - 1)
        fail(exit_contacts_full, "Increase TMPSIZE in read_dnagolik. a=%d\n", site + 1);
    // Else the very last pair filled it, and the block is kept whole.
}

} // namespace

// The messages of this stage are quenlix's texts: they name the stage and
// its capacity as quenlix reports them.
FoundContacts classify_contacts(const NativePositions& r, const ContactInputs& in, double contact_cutoff)
{
    const bool fixed_array = in.capacities.fixed_contact_array;
    const long long tmpsize = 50LL * in.nbp + 1000;
    FoundContacts found;
    reserve_contact_array(found.entry, tmpsize, fixed_array);

    const ContactRules rules = contact_rules(in.sites, in.bonds, in.bends, contact_cutoff, in.model_version);
    const ContactSearch cs = contact_search(r, in, rules, contact_cutoff);
    found.distant_sugars_by_rule = cs.sugars_by_rule;

    // Entries are found in blocks of sites side by side and kept block after
    // block, in the double loop's order.
    KeptEntries kept{.table = found.entry, .fixed_array = fixed_array};
    const int nsite = cs.nsite;
    const int blocks = (std::max(nsite, 0) + sites_per_block - 1) / sites_per_block;
    const int threads = nsite >= 4 * sites_per_block ? in.threads : 1;
    run_in_order<BlockEntries>(
        std::size_t(blocks), threads, 2 * std::size_t(std::max(threads, 1)),
        [&cs, nsite](std::size_t b, BlockEntries& out) {
            const int first = int(b) * sites_per_block;
            search_block(cs, first, std::min(nsite, first + sites_per_block), out);
        },
        [&](std::size_t b, BlockEntries& block) {
            const int first = int(b) * sites_per_block;
            const int last = std::min(nsite, first + sites_per_block);
            if (fixed_array)
                check_block_room(cs, block, first, kept.count, tmpsize);
            for (int site = first; site < last; ++site) {
                const auto [begin, end] = near_entries(block, first, site);
                walk_site_entries(cs, site, begin, end, [&kept](const ContactEntry& e) {
                    kept.keep(e);
                    return true;
                });
                kept.count += block.count[std::size_t(site - first)];
            }
        });

    found.count = int(kept.count);
    // Without a single native contact the mean is 0 rather than 0/0.
    found.mean_contact_distance = kept.native_count > 0 ? kept.native_distance / kept.native_count : 0.0;
    return found;
}

} // namespace quenlix
