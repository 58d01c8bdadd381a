// read_dnagolik: classifies the site pairs of the native duplex, keeps those
// that need a treatment of their own in the contact table and files them in
// the hash table, and derives the pair table from the mean contact distance.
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
#include "core/geometry.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

constexpr int type_sugar = 2;
constexpr int excluded_type_a = 190; // types that keep their own radius
constexpr int excluded_type_b = 195;

Vec3 position(const Atom& a) { return {a.x, a.y, a.z}; }

std::pair<int, int> pair_ends(const Bond& bond) { return {bond.i, bond.j}; }
std::pair<int, int> pair_ends(const Bend& bend) { return {bend.i, bend.k}; }

// Per-site sorted partner lists of the pairs (first[n], second[n]), both ways.
template <class Pair>
void build_partner_lists(int nsite, const std::vector<Pair>& pairs, int count, std::vector<int>& start,
                         std::vector<int>& partner)
{
    start.assign(std::size_t(nsite) + 1, 0);
    auto in_range = [nsite](int s) { return s >= 0 && s < nsite; };
    for (int n = 0; n < count; ++n) {
        const auto [a, c] = pair_ends(pairs[std::size_t(n)]);
        if (in_range(a) && in_range(c)) {
            ++start[std::size_t(a) + 1];
            ++start[std::size_t(c) + 1];
        }
    }
    for (int s = 0; s < nsite; ++s)
        start[std::size_t(s) + 1] += start[std::size_t(s)];
    partner.assign(std::size_t(start[std::size_t(nsite)]), 0);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int n = 0; n < count; ++n) {
        const auto [a, c] = pair_ends(pairs[std::size_t(n)]);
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

bool is_bonded(const RunState& run, int i, int k)
{
    const BondedPartners& index = run.contacts.partners;
    if (!index.bond_start.empty())
        return has_partner(index.bond_start, index.bond_partner, i, k);
    for (int n = 0; n < run.sys.nbond; ++n) {
        const Bond& bond = run.sys.bond[std::size_t(n)];
        if ((bond.i == i && bond.j == k) || (bond.i == k && bond.j == i))
            return true;
    }
    return false;
}

bool is_bend_ends(const RunState& run, int i, int k)
{
    const BondedPartners& index = run.contacts.partners;
    if (!index.bend_start.empty())
        return has_partner(index.bend_start, index.bend_partner, i, k);
    for (int n = 0; n < run.sys.nbend; ++n) {
        const Bend& bend = run.sys.bend[std::size_t(n)];
        if ((bend.i == i && bend.k == k) || (bend.i == k && bend.k == i))
            return true;
    }
    return false;
}

bool is_base(int type) { return type >= 3 && type <= 6; }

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

int contact_kind(const RunState& run, double r2, int i, int k, int imol_i, int imol_k, int type_i, int type_k,
                 double bond_reach, double bend_reach)
{
    if (bond_reach * bond_reach > r2 && is_bonded(run, i, k))
        return contact_bonded;
    const double cutoff = run.contacts.golik.contact_cutoff;
    if (r2 < cutoff * cutoff && imol_i == imol_k) {
        if (r2 >= bend_reach * bend_reach)
            return contact_native_no_elec;
        if (is_bend_ends(run, i, k))
            return contact_native_no_elec;
        return contact_native;
    }
    if ((type_i == 3 && type_k == 5) || (type_i == 5 && type_k == 3))
        return contact_pair_at;
    if ((type_i == 4 && type_k == 6) || (type_i == 6 && type_k == 4))
        return contact_pair_gc;
    if (is_base(type_i) && is_base(type_k))
        return contact_mismatch;
    if (run.settings.solution.model_version == 2009 && type_i == type_sugar && type_k == type_sugar)
        return imol_i == imol_k ? contact_sugar_far : contact_none;
    return contact_none;
}

void read_dnagolik(RunState& run, const std::vector<double>& rx, const std::vector<double>& ry,
                   const std::vector<double>& rz)
{
    SystemState& sys = run.sys;
    ContactTables& contacts = run.contacts;
    const int model = run.settings.solution.model_version;

    if (sys.table.size() < std::size_t(hash_buckets))
        sys.table.resize(std::size_t(hash_buckets));
    for (HashBucket& bucket : sys.table)
        bucket.entry.clear();

    const long long tmpsize = 50LL * run.built.nbp + 1000;
    std::vector<ContactEntry> nb;
    try {
        nb.assign(std::size_t(tmpsize), ContactEntry{});
    } catch (const std::bad_alloc&) {
        fail(exit_no_contact_array, "Cannot allocate nb in read_dnagolik.\n");
    } catch (const std::length_error&) {
        fail(exit_no_contact_array, "Cannot allocate nb in read_dnagolik.\n");
    }

    const int nsite = std::min(sys.box.nsite, int(rx.size()));
    const std::vector<Atom>& atom = sys.atom;
    const int nbond = sys.nbond;
    const int nbend = sys.nbend;
    const double cutoff = contacts.golik.contact_cutoff;

    double longest_bond = 0;
    for (int n = 0; n < nbond; ++n)
        longest_bond = std::max(longest_bond, sys.bond[std::size_t(n)].r0);
    const double bond_reach = longest_bond + 0.01;
    double bend_reach = cutoff + 1;
    if (nbend > 0) {
        double widest = 0;
        for (int n = 0; n < nbend; ++n) {
            const Bend& bend = sys.bend[std::size_t(n)];
            widest = std::max(widest, norm(sub(position(atom[std::size_t(bend.i)]), position(atom[std::size_t(bend.k)]))));
        }
        bend_reach = widest + 0.01;
    }

    BondedPartners& index = contacts.partners;
    build_partner_lists(nsite, sys.bond, nbond, index.bond_start, index.bond_partner);
    build_partner_lists(nsite, sys.bend, nbend, index.bend_start, index.bend_partner);

    // Only pairs closer than the larger reach can be native contacts or
    // bonded pairs; under model 2009 every sugar pair of a strand is an
    // entry too. Visiting just those, in the order of the full double loop
    // over all pairs, gives the same entries, sums and overflow index.
    PairCandidates candidates;
    build_cell_grid(candidates.grid, rx, ry, rz, std::max(cutoff, bond_reach));
    if (model == 2009)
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
            const int kind = contact_kind(run, r2, i, k, ai.imol, ak.imol, ai.type, ak.type, bond_reach, bend_reach);
            if (kind == contact_native || kind == contact_native_no_elec) {
                const double r = std::sqrt(r2);
                nb[std::size_t(j++)] = ContactEntry{i, k, kind, r * inv_sixth_root_two};
                s += r;
                c += 1;
            } else if (kind == contact_bonded || kind == contact_sugar_far) {
                nb[std::size_t(j++)] = ContactEntry{i, k, kind, 0.0};
            } else {
                continue;
            }
            // A full array stops the run at the next pair of the double loop, if one remains.
            if (j >= tmpsize) {
                if (k + 1 < nsite)
                    fail(exit_contacts_full, "Increase TMPSIZE in read_dnagolik. a=%d\n", i);
                if (i + 1 < nsite - 1)
                    fail(exit_contacts_full, "Increase TMPSIZE in read_dnagolik. a=%d\n", i + 1);
            }
        }
    }
    index = BondedPartners{};

    // Without a single native contact the mean is 0 rather than 0/0.
    contacts.golik.mean_contact_distance = c > 0 ? s / c : 0.0;

    const Parameters& params = run.params;
    const int ntypes = std::min(params.ntypes, int(params.atom_type.size()));
    auto radius_slot = [](int t) { return t >= 0 && t < max_type_number; };
    auto pair_slot = [](int t) { return t >= 0 && t < ljset_size; };
    const double m = contacts.golik.mean_contact_distance * inv_sixth_root_two;
    for (int n = 0; n < ntypes; ++n) {
        const int t = params.atom_type[std::size_t(n)].type;
        if (!radius_slot(t))
            continue;
        double& half = run.params.lj_rmin_half[0][std::size_t(t)];
        if (t == excluded_type_a || t == excluded_type_b)
            half *= inv_sixth_root_two;
        else
            half = 0.5 * m;
    }

    if (sys.ljset.size() < std::size_t(ljset_size) * ljset_size)
        sys.ljset.resize(std::size_t(ljset_size) * ljset_size);
    const auto& half = params.lj_rmin_half[0];
    for (int na = 0; na < ntypes; ++na) {
        const int ta = params.atom_type[std::size_t(na)].type;
        for (int nt = 0; nt < ntypes; ++nt) {
            const int tb = params.atom_type[std::size_t(nt)].type;
            if (!pair_slot(ta) || !pair_slot(tb))
                continue;
            LjPair& pair = ljset_at(sys, ta, tb);
            pair.sigma = 0.5 * (2 * half[std::size_t(ta)] + 2 * half[std::size_t(tb)]);
            pair.cut2 = pair.sigma * pair.sigma / (inv_sixth_root_two * inv_sixth_root_two);
        }
    }

    const int entries = int(j);
    contacts.xintN = entries;
    allocate_table(contacts.xint, std::size_t(entries) + 100, "xint[k]");
    for (int n = 0; n < entries; ++n) {
        const ContactEntry& from = nb[std::size_t(n)];
        ContactEntry& to = contacts.xint[std::size_t(n)];
        to.first = from.first;
        to.second = from.second;
        to.kind = from.kind;
        if (from.kind == contact_native || from.kind == contact_native_no_elec)
            to.sigma = from.sigma;
    }

    for (int na = 0; na < ntypes; ++na) {
        const int ta = params.atom_type[std::size_t(na)].type;
        for (int nt = 0; nt < ntypes; ++nt) {
            const int tb = params.atom_type[std::size_t(nt)].type;
            if (!pair_slot(ta) || !pair_slot(tb))
                continue;
            int kind = contact_none;
            if ((ta == 3 && tb == 5) || (ta == 5 && tb == 3))
                kind = contact_pair_at;
            else if ((ta == 4 && tb == 6) || (ta == 6 && tb == 4))
                kind = contact_pair_gc;
            else if (is_base(ta) && is_base(tb))
                kind = contact_mismatch;
            else if (model == 2009 && ta == type_sugar && tb == type_sugar)
                kind = contact_sugar_solvent;
            ljset_at(sys, ta, tb).kind = kind;
        }
    }

    for (int n = 0; n < entries; ++n) {
        const ContactEntry& e = contacts.xint[std::size_t(n)];
        if (!hash_insert(sys.table, e.first, e.second, n))
            fail(exit_contacts_full,
                 "The hash table isn't big enough. Increase 'hashsize' in read_golik. i=%d, xintN[k]=%d\n", n, entries);
    }
}

} // namespace quenlix
