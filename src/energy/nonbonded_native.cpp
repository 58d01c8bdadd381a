// nonbonded_native: the neighbour check and every non-bonded term without a
// neighbour list, at the positions the contact table was found at or at any
// others (the frames of a trajectory). Each
// sum gathers its pairs in the order of the list (by first site, then second)
// but only among the sites that can add to it, so the far pairs that add to
// no sum are never met: the excluded volume reaches as far as the widest
// repulsion, the electrostatics pair charged sites, the base pairing the bases,
// the solvent-induced term the sugars, and the stacking is the native
// entries themselves. The sums are cut into blocks of sites evaluated side
// by side; the values are added block after block, as one pass adds them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "core/cell_grid.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/site_tree.h"
#include "core/threads.h"
#include "energy/charged_pair_index.h"
#include "energy/energy.h"
#include "energy/model_constants.h"
#include "energy/pair_terms.h"

namespace quenlix {

namespace {

// Sites per block: blocks that keep few values each, so that those held
// ahead of the adding thread take little memory.
constexpr std::size_t sites_per_block = 128;
constexpr std::size_t entries_per_block = 8192; // native entries per block of the stacking

enum class Sum { stacking, excluded_volume, electrostatic, base_pairing, solvent };

// The sites that can add to one sum and the tree of their native positions.
struct SumSites {
    Sum sum = Sum::excluded_volume;
    SiteTree tree;
    double reach2 = 0; // Å²: only pairs closer than this add to the sum
};

// What every block reads.
struct NativeWork {
    const NonbondedSystem& in;
    const NonbondedNeeds& needs;
    PairConstants pc;
    std::vector<int> entry_start; // per site + 1: the first contact entry of each site
    double rlist2 = 0;            // Å²
};

// The contact kind of the listed pair (site, partner), as the neighbour list
// tags it. `cursor` walks the site's contact entries, which end at `end`, up
// to the partner.
int tag_of(const NativeWork& w, int site, int partner, std::size_t& cursor, std::size_t end)
{
    const std::vector<ContactEntry>& xint = w.in.contacts.xint;
    while (cursor < end && xint[cursor].second < partner)
        ++cursor;
    if (cursor < end && xint[cursor].second == partner)
        return xint[cursor].kind;
    if (!w.in.contacts.distant_sugars_by_rule)
        return contact_none;
    const Atom& a = w.in.sites[std::size_t(site)];
    const Atom& b = w.in.sites[std::size_t(partner)];
    return unlisted_kind(w.in.contacts, a.type, b.type, a.imol, b.imol);
}

// What a block adds to its sum, value by value, and the pairs it lists for
// the solution terms. A block's charged pairs repeat a few (r, K): each
// distinct one takes one exponential, its term the same expression of the
// same numbers as every pair's, and the listed pairs are numbered among them.
struct BlockValues {
    std::vector<double> value;
    std::vector<double> shift;          // stacking only: the cut-off values
    std::vector<ChargedPair> distinct;  // the block's distinct charged (r, K)
    std::vector<double> distinct_value; // the electrostatic term of each
    ChargedPairIndex index;             // numbers among `distinct`
    std::vector<std::uint32_t> charged; // each charged pair's number among `distinct`, in order
    std::vector<SolventPair> solvent;
};

void clear_block(Sum sum, BlockValues& out)
{
    out.value.clear();
    out.shift.clear();
    out.charged.clear();
    out.solvent.clear();
    if (sum == Sum::electrostatic) {
        out.distinct.clear();
        out.distinct_value.clear();
        out.index.clear();
    }
}

// Whether a pair of record `p`, r2 Å² apart, may add to `sum` under some
// contact kind: a repulsion within the record's reach or, for mismatched
// bases, within 1 Å; base pairing only for the complementary pairs; the
// solvent-induced term only for the sugar pair of model 2009. The charged
// pairs are found among charged sites only.
bool may_add(Sum sum, const LjPair& p, double r2)
{
    switch (sum) {
    case Sum::excluded_volume: return r2 < p.cut2 || (p.kind == contact_mismatch && r2 < 1.0);
    case Sum::base_pairing: return p.kind == contact_pair_at || p.kind == contact_pair_gc;
    case Sum::solvent: return p.kind == contact_sugar_solvent;
    default: return true;
    }
}

// What the pair (site, partner), r2 Å² apart, of contact kind `kind` and
// pair record `p` adds to `sum`, into `out`: the per-pair functions the pass
// over the list calls for the same pair.
void add_pair(const NativeWork& w, Sum sum, int site, int partner, int kind, const LjPair& p, double r2,
              BlockValues& out)
{
    const NonbondedSystem& in = w.in;
    const SolutionTerms terms = solution_terms_of(kind, p.kind, w.pc.model_2009);
    switch (sum) {
    case Sum::excluded_volume: {
        const ShortRange sr = short_range_of(w.pc, kind, p, terms, r2);
        if (sr.term == ShortTerm::repulsion)
            out.value.push_back(repulsion_term(w.pc, sr.s2, r2));
        break;
    }
    case Sum::base_pairing: {
        const ShortRange sr = short_range_of(w.pc, kind, p, terms, r2);
        if (sr.term == ShortTerm::base_pairing)
            out.value.push_back(base_pairing_term(w.pc, sr.s2, sr.eps_bp, r2));
        break;
    }
    case Sum::electrostatic: {
        double K = charge_product(in.pott, site, partner);
        if (!adds_electrostatics(terms, K))
            break;
        double r = std::sqrt(r2);
        const std::uint32_t d = out.index.number_of(ChargedPair{r, K}, out.distinct);
        if (d == out.distinct_value.size())
            out.distinct_value.push_back(electrostatic_term(K, w.pc.dielectric, w.pc.kappa, r));
        out.charged.push_back(d);
        break;
    }
    case Sum::solvent: {
        if (!terms.solvent)
            break;
        double r = std::sqrt(r2);
        const Atom& a = in.sites[std::size_t(site)];
        const Atom& b = in.sites[std::size_t(partner)];
        const double factor = strand_length_factor(shorter_strand(in.residue, in.mol, a, b));
        const double shape = solvent_shape(r);
        out.value.push_back(solvent_term(w.pc.fsalt * w.pc.eps_sol, factor, shape));
        if (w.needs.solution_pairs)
            out.solvent.push_back(SolventPair{factor, shape});
        break;
    }
    case Sum::stacking: break;
    }
}

// The values the tree entries first .. last - 1 of `ss` add with their
// partners of higher index, in list order.
void sum_block(const NativeWork& w, const SumSites& ss, std::size_t first, std::size_t last, BlockValues& out)
{
    clear_block(ss.sum, out);
    const NonbondedSystem& in = w.in;
    const double reach2 = std::min(ss.reach2, w.rlist2);
    const SiteTree& tree = ss.tree;
    for (std::size_t q = first; q < last; ++q) {
        const int site = tree.site[q];
        const Atom& a = in.sites[std::size_t(site)];
        std::size_t cursor = std::size_t(w.entry_start[std::size_t(site)]);
        const std::size_t end = std::size_t(w.entry_start[std::size_t(site) + 1]);
        const double xq = tree.x[q], yq = tree.y[q], zq = tree.z[q];
        for_each_entry_near(tree, xq, yq, zq, reach2, q + 1, [&](std::size_t e) {
            const int partner = tree.site[e];
            // The tree's positions are the sites' own.
            double dx = xq - tree.x[e];
            double dy = yq - tree.y[e];
            double dz = zq - tree.z[e];
            double r2 = dx * dx + dy * dy + dz * dz;
            // Listed, within the cut-off, and within the sum's reach.
            if (!(r2 < w.rlist2) || r2 > in.rc2 || !(r2 < ss.reach2))
                return;
            const LjPair& p = ljset_at(in.ljset, a.type, in.sites[std::size_t(partner)].type);
            // Passed over: a pair that adds to this sum under no contact kind.
            if (!may_add(ss.sum, p, r2))
                return;
            const int kind = tag_of(w, site, partner, cursor, end);
            add_pair(w, ss.sum, site, partner, kind, p, r2, out);
        });
    }
}

// The stacking of the native entries first .. last - 1, in table order: the
// pairs the list holds (closer than the list radius) within the cut-off.
void stacking_values(const NativeWork& w, std::size_t first, std::size_t last, BlockValues& out)
{
    out.value.clear();
    out.shift.clear();
    const std::span<const Atom> atom = w.in.sites;
    const std::vector<ContactEntry>& xint = w.in.contacts.xint;
    for (std::size_t c = first; c < last; ++c) {
        const ContactEntry& e = xint[std::size_t(c)];
        if (!is_native_contact(e.kind))
            continue;
        const Atom& aj = atom[std::size_t(e.first)];
        const Atom& ak = atom[std::size_t(e.second)];
        double dx = aj.x - ak.x;
        double dy = aj.y - ak.y;
        double dz = aj.z - ak.z;
        double r2 = dx * dx + dy * dy + dz * dz;
        if (!(r2 < w.rlist2) || r2 > w.in.rc2)
            continue;
        double stack, shift;
        native_lj_terms(w.pc, e.sigma, r2, stack, shift);
        out.value.push_back(stack);
        out.shift.push_back(shift);
    }
}

// The neighbour list's capacity: no site has more than max_num_neighbors
// partners of higher index within the list radius. The sites around each
// cell of a grid bound the partners of its sites; only the sites of cells
// whose bound passes the capacity are counted one by one.
void check_neighbour_counts(const NativeWork& w, const SiteTree& all)
{
    const std::vector<double>& x = all.x;
    const std::vector<double>& y = all.y;
    const std::vector<double>& z = all.z;
    const double rlist = std::sqrt(w.rlist2);
    CellGrid grid;
    build_cell_grid(grid, x, y, z, rlist);
    const std::size_t cells = grid.cell_start.size() - 1;
    for (std::size_t c = 0; c < cells; ++c) {
        long long around = 0;
        for (int a = grid.around_start[c]; a < grid.around_start[c + 1]; ++a) {
            const std::size_t cell = std::size_t(grid.around[std::size_t(a)]);
            around += grid.cell_start[cell + 1] - grid.cell_start[cell];
        }
        if (around <= max_num_neighbors)
            continue;
        for (int e = grid.cell_start[c]; e < grid.cell_start[c + 1]; ++e) {
            const int i = grid.cell_sites[std::size_t(e)];
            int m = 0;
            for_each_entry_near(all, x[std::size_t(i)], y[std::size_t(i)], z[std::size_t(i)], w.rlist2,
                                std::size_t(i) + 1, [&](std::size_t k) {
                                    double dx = x[std::size_t(i)] - x[k];
                                    double dy = y[std::size_t(i)] - y[k];
                                    double dz = z[std::size_t(i)] - z[k];
                                    if (dx * dx + dy * dy + dz * dz < w.rlist2)
                                        ++m;
                                });
            // quenlix's text, naming the capacity as quenlix reports it.
            if (m > max_num_neighbors)
                fail(exit_neighbor_overflow,
                     "The neighborlist array is too small.  Increase max_num_neighbors to at least %i in allocate "
                     "or check your density!\n",
                     max_num_neighbors + 1);
        }
    }
}

// The distinct site types, increasing: a duplex has a handful, so a site's
// type is looked up among them in a few steps.
struct SiteTypes {
    std::vector<int> type;
    bool has(int t) const { return std::binary_search(type.begin(), type.end(), t); }
    void add(int t)
    {
        const auto at = std::lower_bound(type.begin(), type.end(), t);
        if (at == type.end() || *at != t)
            type.insert(at, t);
    }
};

// The sites of types that have a pair record of `kinds` with a type present,
// in either order.
std::vector<int> sites_with_pair_kind(const NonbondedSystem& in, const SiteTypes& types,
                                      std::initializer_list<int> kinds)
{
    SiteTypes wanted;
    for (int a : types.type)
        for (int b : types.type)
            if (std::find(kinds.begin(), kinds.end(), ljset_at(in.ljset, a, b).kind) != kinds.end()) {
                wanted.add(a);
                wanted.add(b);
            }
    std::vector<int> sites;
    for (std::size_t s = 0; s < in.sites.size(); ++s)
        if (wanted.has(in.sites[s].type))
            sites.push_back(int(s));
    return sites;
}

bool entries_in_pair_order(const ContactTables& contacts, int nsite)
{
    if (contacts.xintN < 0 || std::size_t(contacts.xintN) > contacts.xint.size())
        return false;
    for (int c = 0; c < contacts.xintN; ++c) {
        const ContactEntry& e = contacts.xint[std::size_t(c)];
        if (e.first < 0 || e.first >= e.second || e.second >= nsite)
            return false;
        if (c > 0) {
            const ContactEntry& p = contacts.xint[std::size_t(c - 1)];
            if (e.first < p.first || (e.first == p.first && e.second <= p.second))
                return false;
        }
    }
    return true;
}

// Per site and one past the last: where the site's contact entries begin in
// the table, which holds them in pair order.
std::vector<int> contact_entry_starts(const ContactTables& contacts, std::size_t nsite)
{
    std::vector<int> start(nsite + 1, 0);
    for (int c = 0; c < contacts.xintN; ++c)
        ++start[std::size_t(contacts.xint[std::size_t(c)].first) + 1];
    for (std::size_t s = 0; s < nsite; ++s)
        start[s + 1] += start[s];
    return start;
}

// The tree of every site, holding the positions in site order, and the
// types present among the sites.
void tree_of_every_site(std::span<const Atom> sites, SiteTree& all, SiteTypes& types)
{
    const std::size_t count = sites.size();
    all.site.resize(count);
    all.x.resize(count);
    all.y.resize(count);
    all.z.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        const Atom& a = sites[s];
        all.site[s] = int(s);
        all.x[s] = a.x;
        all.y[s] = a.y;
        all.z[s] = a.z;
        if (s == 0 || a.type != sites[s - 1].type)
            types.add(a.type);
    }
    set_tree_boxes(all);
}

// The sums gathered by trees and the sites of each, the excluded volume over
// the tree of every site. A repulsion reaches as far as the widest pair
// record of the types present, and the contact repulsion of mismatched bases
// 1 Å; the others reach as far as the list.
std::vector<SumSites> sums_and_their_sites(const NativeWork& w)
{
    const NonbondedSystem& in = w.in;
    std::vector<SumSites> sums(4);
    SiteTypes types;
    SumSites& every_site = sums[0];
    tree_of_every_site(in.sites, every_site.tree, types);
    every_site.sum = Sum::excluded_volume;
    every_site.reach2 = 1.0;
    for (int a : types.type)
        for (int b : types.type)
            every_site.reach2 = std::max(every_site.reach2, ljset_at(in.ljset, a, b).cut2);

    const std::vector<double>& x = every_site.tree.x;
    const std::vector<double>& y = every_site.tree.y;
    const std::vector<double>& z = every_site.tree.z;
    std::vector<int> charged;
    for (std::size_t s = 0; s < in.sites.size(); ++s)
        if (in.pott[s].charge != 0.0)
            charged.push_back(int(s));
    const std::vector<int> bases = sites_with_pair_kind(in, types, {contact_pair_at, contact_pair_gc});
    const std::vector<int> sugars =
        w.pc.model_2009 ? sites_with_pair_kind(in, types, {contact_sugar_solvent}) : std::vector<int>{};
    const Sum listed[] = {Sum::electrostatic, Sum::base_pairing, Sum::solvent};
    const std::vector<int>* listed_sites[] = {&charged, &bases, &sugars};
    for (std::size_t n = 0; n < 3; ++n) {
        SumSites& ss = sums[n + 1];
        ss.sum = listed[n];
        ss.reach2 = w.rlist2;
        build_site_tree(ss.tree, x, y, z, *listed_sites[n], false);
    }
    return sums;
}

// One task of the pass: the neighbour counts' check, a block of native
// entries for the stacking, or a block of a sum's tree entries.
enum class TaskKind { neighbour_check, stacking, sum_block };

struct Task {
    TaskKind kind = TaskKind::neighbour_check;
    std::size_t sum = 0;             // sum_block: the index of its sum
    std::size_t first = 0, last = 0; // the entries of the block
};

// The check first, then the stacking in blocks of entries, then the blocks
// of sites of each sum in turn: the order the values are added in.
std::vector<Task> pass_tasks(std::size_t entries, const std::vector<SumSites>& sums)
{
    std::vector<Task> tasks{{TaskKind::neighbour_check, 0, 0, 0}};
    for (std::size_t f = 0; f < entries; f += entries_per_block)
        tasks.push_back({TaskKind::stacking, 0, f, std::min(entries, f + entries_per_block)});
    for (std::size_t n = 0; n < sums.size(); ++n) {
        const std::size_t sites = sums[n].tree.site.size();
        for (std::size_t f = 0; f < sites; f += sites_per_block)
            tasks.push_back({TaskKind::sum_block, n, f, std::min(sites, f + sites_per_block)});
    }
    return tasks;
}

// The running sums, added block after block in task order, and the listed
// pairs of the solution terms.
struct PassTotals {
    double stack = 0, shift = 0; // kJ/mol, the stacking and its cut-off values
    double excluded_volume = 0, electrostatic = 0, base_pairing = 0, solvent = 0; // kJ/mol
    // The listed charged pairs are indexed as they come: each block's
    // distinct pairs numbered among all, in the order first met.
    ChargedPairIndex distinct_index;
    std::vector<std::uint32_t> number; // a block's distinct pairs' numbers among all
    SolutionPairs pairs;

    double& of(Sum sum)
    {
        switch (sum) {
        case Sum::excluded_volume: return excluded_volume;
        case Sum::electrostatic: return electrostatic;
        case Sum::base_pairing: return base_pairing;
        default: return solvent;
        }
    }
};

void add_block(const Task& task, const std::vector<SumSites>& sums, const NonbondedNeeds& needs,
               const BlockValues& block, PassTotals& totals)
{
    if (task.kind != TaskKind::sum_block) {
        for (std::size_t v = 0; v < block.value.size(); ++v) {
            totals.stack += block.value[v];
            totals.shift += block.shift[v];
        }
        return;
    }
    double& sum = totals.of(sums[task.sum].sum);
    for (double v : block.value)
        sum += v;
    for (std::uint32_t d : block.charged)
        sum += block.distinct_value[d];
    try {
        if (needs.solution_pairs && !block.charged.empty()) {
            totals.number.resize(block.distinct.size());
            for (std::size_t d = 0; d < block.distinct.size(); ++d)
                totals.number[d] = totals.distinct_index.number_of(block.distinct[d], totals.pairs.distinct_charged);
            for (std::uint32_t d : block.charged)
                totals.pairs.charged_value.push_back(totals.number[d]);
        }
        totals.pairs.solvent.insert(totals.pairs.solvent.end(), block.solvent.begin(), block.solvent.end());
    } catch (const std::bad_alloc&) {
        totals.pairs = SolutionPairs{};
        fail(exit_no_memory, "ERROR: cannot allocate memory for solution pairs\n");
    }
}

} // namespace

bool native_pass_applies(const ContactTables& contacts, std::size_t site_count)
{
    return entries_in_pair_order(contacts, int(site_count));
}

NonbondedResult nonbonded_native(const NonbondedSystem& in, const NonbondedNeeds& needs)
{
    NativeWork w{in, needs, pair_constants(in.epsilon, in.model_version, in.solution, in.rc2),
                 contact_entry_starts(in.contacts, in.sites.size()), neighbour_list_radius * neighbour_list_radius};
    const std::vector<SumSites> sums = sums_and_their_sites(w);
    const std::vector<Task> tasks = pass_tasks(std::size_t(std::max(in.contacts.xintN, 0)), sums);

    PassTotals totals;
    totals.pairs.model_version = in.model_version;
    totals.pairs.epsilon = in.epsilon;
    const int threads = in.sites.size() >= 2048 ? needs.threads : 1;
    run_in_order<BlockValues>(
        tasks.size(), threads, 8 * std::size_t(std::max(threads, 1)),
        [&](std::size_t t, BlockValues& out) {
            const Task& task = tasks[t];
            switch (task.kind) {
            case TaskKind::neighbour_check:
                out.value.clear();
                out.shift.clear();
                if (in.capacities.fixed_neighbor_count)
                    check_neighbour_counts(w, sums[0].tree);
                break;
            case TaskKind::stacking: stacking_values(w, task.first, task.last, out); break;
            case TaskKind::sum_block: sum_block(w, sums[task.sum], task.first, task.last, out); break;
            }
        },
        [&](std::size_t t, BlockValues& out) { add_block(tasks[t], sums, needs, out, totals); });

    NonbondedResult result;
    NonbondedSums& s = result.sums;
    s.e_stacking = totals.stack - totals.shift;
    s.e_excluded_volume = totals.excluded_volume;
    s.e_base_pairing = totals.base_pairing;
    s.e_electrostatic = totals.electrostatic;
    s.e_solvent = totals.solvent;
    s.e_nonbonded = nonbonded_total(s);
    result.pairs = std::move(totals.pairs);
    return result;
}

} // namespace quenlix
