// classify_contacts: the kind of every site pair of the native duplex, and
// the pairs that need a treatment of their own, in the order of the double
// loop over all pairs.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "contacts/contacts.h"
#include "core/cell_grid.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/geometry.h"

namespace quenlix {

namespace {

bool is_base(int type) { return type >= type_adenine && type <= type_cytosine; }

Vec3 position(const Atom& a) { return {a.x, a.y, a.z}; }

std::pair<int, int> pair_ends(const Bond& bond) { return {bond.i, bond.j}; }
std::pair<int, int> pair_ends(const Bend& bend) { return {bend.i, bend.k}; }

// Per-site sorted partner lists of the pairs' ends, both ways.
template <class Pair>
void build_partner_lists(int nsite, std::span<const Pair> pairs, std::vector<int>& start, std::vector<int>& partner)
{
    start.assign(std::size_t(nsite) + 1, 0);
    auto in_range = [nsite](int s) { return s >= 0 && s < nsite; };
    for (const Pair& p : pairs) {
        const auto [a, c] = pair_ends(p);
        if (in_range(a) && in_range(c)) {
            ++start[std::size_t(a) + 1];
            ++start[std::size_t(c) + 1];
        }
    }
    for (int s = 0; s < nsite; ++s)
        start[std::size_t(s) + 1] += start[std::size_t(s)];
    partner.assign(std::size_t(start[std::size_t(nsite)]), 0);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const Pair& p : pairs) {
        const auto [a, c] = pair_ends(p);
        if (in_range(a) && in_range(c)) {
            partner[std::size_t(fill[std::size_t(a)]++)] = c;
            partner[std::size_t(fill[std::size_t(c)]++)] = a;
        }
    }
    for (int s = 0; s < nsite; ++s)
        std::sort(partner.begin() + start[std::size_t(s)], partner.begin() + start[std::size_t(s) + 1]);
}

bool has_partner(const std::vector<int>& start, const std::vector<int>& partner, int i, int k)
{
    if (i < 0 || std::size_t(i) + 1 >= start.size())
        return false;
    auto first = partner.begin() + start[std::size_t(i)];
    auto last = partner.begin() + start[std::size_t(i) + 1];
    return std::binary_search(first, last, k);
}

// Sites that can make an entry with site i: those of the grid cells around
// it (every pair within the search radius) and, under model 2009, every
// later sugar of its strand, merged in increasing index.
struct PairCandidates {
    CellGrid grid;
    std::vector<std::pair<int, int>> sugars; // (strand, site), sorted; model 2009 only
    std::vector<int> near, far, merged;

    const std::vector<int>& of_site(int i, const Atom& a)
    {
        cell_candidates(grid, i, near);
        if (sugars.empty() || a.type != type_sugar)
            return near;
        auto first = std::lower_bound(sugars.begin(), sugars.end(), std::make_pair(a.imol, i + 1));
        auto last = std::upper_bound(first, sugars.end(), a.imol,
                                     [](int imol, const std::pair<int, int>& s) { return imol < s.first; });
        far.clear();
        for (auto s = first; s != last; ++s)
            far.push_back(s->second);
        merged.clear();
        std::set_union(near.begin(), near.end(), far.begin(), far.end(), std::back_inserter(merged));
        return merged;
    }
};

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
    BondedPartners& index = rules.partners;
    build_partner_lists(nsite, bonds, index.bond_start, index.bond_partner);
    build_partner_lists(nsite, bends, index.bend_start, index.bend_partner);
    return rules;
}

int contact_kind(const ContactRules& rules, double r2, int i, int k, int imol_i, int imol_k, int type_i, int type_k)
{
    const BondedPartners& index = rules.partners;
    if (rules.bond_reach * rules.bond_reach > r2 && has_partner(index.bond_start, index.bond_partner, i, k))
        return contact_bonded;
    const double cutoff = rules.contact_cutoff;
    if (r2 < cutoff * cutoff && imol_i == imol_k) {
        if (r2 >= rules.bend_reach * rules.bend_reach)
            return contact_native_no_elec;
        if (has_partner(index.bend_start, index.bend_partner, i, k))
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

// The messages of this stage are quenlix's texts: they name the stage and
// its capacity as quenlix reports them.
FoundContacts classify_contacts(const NativePositions& r, const ContactInputs& in, double contact_cutoff)
{
    const bool fixed_array = in.capacities.fixed_contact_array;
    const long long tmpsize = 50LL * in.nbp + 1000;
    FoundContacts found;
    std::vector<ContactEntry>& nb = found.entry;
    if (fixed_array) {
        try {
            nb.assign(std::size_t(tmpsize), ContactEntry{});
        } catch (const std::bad_alloc&) {
            fail(exit_no_contact_array, "Cannot allocate nb in read_dnagolik.\n");
        } catch (const std::length_error&) {
            fail(exit_no_contact_array, "Cannot allocate nb in read_dnagolik.\n");
        }
    }
    // Without fixed capacities the entries grow as they are found.
    auto keep = [&nb, fixed_array](long long j, const ContactEntry& e) {
        if (fixed_array) {
            nb[std::size_t(j)] = e;
            return;
        }
        try {
            nb.push_back(e);
        } catch (const std::bad_alloc&) {
            fail(exit_no_memory, "ERROR: cannot allocate memory for the contact table\n");
        }
    };

    const ContactRules rules = contact_rules(in.sites, in.bonds, in.bends, contact_cutoff, in.model_version);
    const std::span<const Atom> atom = in.sites;
    const int nsite = std::min(int(atom.size()), int(r.x.size()));
    const std::vector<double>& rx = r.x;
    const std::vector<double>& ry = r.y;
    const std::vector<double>& rz = r.z;

    // Only pairs closer than the larger reach can be native contacts or
    // bonded pairs; under model 2009 every sugar pair of a strand is an
    // entry too. Visiting just those, in the order of the full double loop
    // over all pairs, gives the same entries, sums and overflow index.
    // Without every sugar pair, those of them that are neither native nor
    // bonded are left to the neighbour list's rule.
    const bool sugars_by_rule = in.model_version == 2009 && !in.capacities.every_sugar_pair;
    found.distant_sugars_by_rule = sugars_by_rule;
    PairCandidates candidates;
    build_cell_grid(candidates.grid, rx, ry, rz, std::max(contact_cutoff, rules.bond_reach));
    if (in.model_version == 2009 && !sugars_by_rule)
        for (int s = 0; s < nsite; ++s)
            if (atom[std::size_t(s)].type == type_sugar)
                candidates.sugars.emplace_back(atom[std::size_t(s)].imol, s);
    std::sort(candidates.sugars.begin(), candidates.sugars.end());

    long long j = 0;
    double s = 0;
    int c = 0;
    for (int i = 0; i < nsite - 1; ++i) {
        const Atom& ai = atom[std::size_t(i)];
        for (int k : candidates.of_site(i, ai)) {
            if (k >= nsite)
                break;
            const Atom& ak = atom[std::size_t(k)];
            const double dx = rx[std::size_t(i)] - rx[std::size_t(k)];
            const double dy = ry[std::size_t(i)] - ry[std::size_t(k)];
            const double dz = rz[std::size_t(i)] - rz[std::size_t(k)];
            const double r2 = dx * dx + dy * dy + dz * dz;
            const int kind = contact_kind(rules, r2, i, k, ai.imol, ak.imol, ai.type, ak.type);
            if (is_native_contact(kind)) {
                const double d = std::sqrt(r2);
                keep(j++, ContactEntry{i, k, kind, d * inv_sixth_root_two});
                s += d;
                c += 1;
            } else if (kind == contact_bonded || (kind == contact_sugar_far && !sugars_by_rule)) {
                keep(j++, ContactEntry{i, k, kind, 0.0});
            } else {
                continue;
            }
            // A full array stops the run at the next pair of the double loop, if one remains.
            if (fixed_array && j >= tmpsize) {
                if (k + 1 < nsite)
                    fail(exit_contacts_full, "Increase TMPSIZE in read_dnagolik. a=%d\n", i);
                if (i + 1 < nsite - 1)
                    fail(exit_contacts_full, "Increase TMPSIZE in read_dnagolik. a=%d\n", i + 1);
            }
        }
    }

    found.count = int(j);
    // Without a single native contact the mean is 0 rather than 0/0.
    found.mean_contact_distance = c > 0 ? s / c : 0.0;
    return found;
}

} // namespace quenlix
