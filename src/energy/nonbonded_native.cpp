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
#include <new>
#include <initializer_list>
#include <vector>

#include "core/cell_grid.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/site_tree.h"
#include "core/threads.h"
#include "energy/charged_pair_index.h"
#include "energy/energy.h"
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
    const NativeNonbondedInputs& in;
    PairConstants pc;
    std::vector<int> entry_start; // per site + 1: the first contact entry of each site
    double rlist2 = 0;            // Å²
};

// The contact kind of the listed pair (i, k), as the neighbour list tags it,
// with the entry cursor of site i moved up to k; the entry, if any, in `entry`.
int tag_of(const NativeWork& w, int i, int k, std::size_t& cursor, std::size_t end, const ContactEntry*& entry)
{
    const std::vector<ContactEntry>& xint = w.in.contacts.xint;
    while (cursor < end && xint[cursor].second < k)
        ++cursor;
    if (cursor < end && xint[cursor].second == k) {
        entry = &xint[cursor];
        return xint[cursor].kind;
    }
    entry = nullptr;
    if (!w.in.contacts.distant_sugars_by_rule)
        return contact_none;
    const Atom& a = w.in.sites[std::size_t(i)];
    const Atom& b = w.in.sites[std::size_t(k)];
    return unlisted_kind(w.in.contacts, a.type, b.type, a.imol, b.imol);
}

// What a block adds to its sum, value by value, and the pairs it lists for
// the solution terms. A block's charged pairs repeat a few (r, K): each
// distinct one takes one exponential, its term the same expression of the
// same numbers as every pair's, and the listed pairs are numbered among them.
struct BlockValues {
    std::vector<double> value;
    std::vector<double> shift; // stacking only: the cut-off values
    std::vector<ChargedPair> distinct;  // the block's distinct charged (r, K)
    std::vector<double> distinct_value; // the electrostatic term of each
    ChargedPairIndex index;             // numbers among `distinct`
    std::vector<std::uint32_t> charged; // each charged pair's number among `distinct`, in order
    std::vector<SolventPair> solvent;
};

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

void sum_block(const NativeWork& w, const SumSites& ss, std::size_t first, std::size_t last, BlockValues& out)
{
    out.value.clear();
    out.shift.clear();
    out.charged.clear();
    out.solvent.clear();
    if (ss.sum == Sum::electrostatic) {
        out.distinct.clear();
        out.distinct_value.clear();
        out.index.clear();
    }
    const NativeNonbondedInputs& in = w.in;
    const std::span<const Atom> atom = in.sites;
    const double rc2 = in.rc2;
    const double reach2 = std::min(ss.reach2, w.rlist2);
    const SiteTree& tree = ss.tree;
    for (std::size_t q = first; q < last; ++q) {
        const int j = tree.site[q];
        const Atom& aj = atom[std::size_t(j)];
        std::size_t cursor = std::size_t(w.entry_start[std::size_t(j)]);
        const std::size_t end = std::size_t(w.entry_start[std::size_t(j) + 1]);
        const double xq = tree.x[q], yq = tree.y[q], zq = tree.z[q];
        for_each_entry_near(tree, xq, yq, zq, reach2, q + 1, [&](std::size_t e) {
            const int k = tree.site[e];
            // The tree's positions are the sites' own.
            double dx = xq - tree.x[e];
            double dy = yq - tree.y[e];
            double dz = zq - tree.z[e];
            double r2 = dx * dx + dy * dy + dz * dz;
            // Listed, within the cut-off, and within the sum's reach.
            if (!(r2 < w.rlist2) || r2 > rc2 || !(r2 < ss.reach2))
                return;
            const Atom& ak = atom[std::size_t(k)];
            const LjPair& p = ljset_at(in.ljset, aj.type, ak.type);
            // Passed over: a pair that adds to this sum under no contact kind.
            if (!may_add(ss.sum, p, r2))
                return;
            const ContactEntry* entry = nullptr;
            const int x = tag_of(w, j, k, cursor, end, entry);
            const SolutionTerms t = solution_terms_of(x, p.kind, w.pc.model_2009);
            switch (ss.sum) {
            case Sum::excluded_volume: {
                const ShortRange sr = short_range_of(w.pc, x, p, t, r2);
                if (sr.term == ShortTerm::repulsion)
                    out.value.push_back(repulsion_term(w.pc, sr.s2, r2));
                break;
            }
            case Sum::base_pairing: {
                const ShortRange sr = short_range_of(w.pc, x, p, t, r2);
                if (sr.term == ShortTerm::base_pairing)
                    out.value.push_back(base_pairing_term(w.pc, sr.s2, sr.eps_bp, r2));
                break;
            }
            case Sum::electrostatic: {
                double K = charge_product(in.pott, j, k);
                if (!(t.electrostatics && K != 0.0))
                    break;
                double r = std::sqrt(r2);
                const std::uint32_t d = out.index.number_of(ChargedPair{r, K}, out.distinct);
                if (d == out.distinct_value.size())
                    out.distinct_value.push_back(electrostatic_term(K, w.pc.dielectric, w.pc.kappa, r));
                out.charged.push_back(d);
                break;
            }
            case Sum::solvent: {
                if (!t.solvent)
                    break;
                double r = std::sqrt(r2);
                const double factor = strand_length_factor(shorter_strand(in.residue, in.mol, aj, ak));
                double S = w.pc.fsalt * w.pc.eps_sol * factor;
                const double shape = solvent_shape(r);
                out.value.push_back(S * shape);
                if (in.list_solution_pairs)
                    out.solvent.push_back(SolventPair{factor, shape});
                break;
            }
            case Sum::stacking:
                break;
            }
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
void check_neighbour_counts(const NativeWork& w, const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& z, const SiteTree& all)
{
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
std::vector<int> sites_with_pair_kind(const NativeNonbondedInputs& in, const SiteTypes& types,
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

} // namespace

bool native_pass_applies(const ContactTables& contacts, std::size_t site_count)
{
    return entries_in_pair_order(contacts, int(site_count));
}

bool native_pass_applies(const NativeNonbondedInputs& in) { return native_pass_applies(in.contacts, in.sites.size()); }

NativeNonbonded nonbonded_native(const NativeNonbondedInputs& in)
{
    NativeWork w{in, pair_constants(in.epsilon, in.solution, in.rc2), {}, in.rlist * in.rlist};
    const int nsite = int(in.sites.size());
    w.entry_start.assign(std::size_t(nsite) + 1, 0);
    for (int c = 0; c < in.contacts.xintN; ++c)
        ++w.entry_start[std::size_t(in.contacts.xint[std::size_t(c)].first) + 1];
    for (int s = 0; s < nsite; ++s)
        w.entry_start[std::size_t(s) + 1] += w.entry_start[std::size_t(s)];

    // The tree of every site holds the positions in site order.
    std::vector<SumSites> sums(4);
    SiteTree& all = sums[0].tree;
    const std::size_t count = std::size_t(std::max(nsite, 0));
    all.site.resize(count);
    all.x.resize(count);
    all.y.resize(count);
    all.z.resize(count);
    SiteTypes types;
    for (std::size_t s = 0; s < count; ++s) {
        const Atom& a = in.sites[s];
        all.site[s] = int(s);
        all.x[s] = a.x;
        all.y[s] = a.y;
        all.z[s] = a.z;
        if (s == 0 || a.type != in.sites[s - 1].type)
            types.add(a.type);
    }
    set_tree_boxes(all);
    const std::vector<double>& px = all.x;
    const std::vector<double>& py = all.y;
    const std::vector<double>& pz = all.z;

    // The sums and their sites. A repulsion reaches as far as the widest
    // pair record of the types present, and the contact repulsion of
    // mismatched bases 1 Å.
    sums[0].sum = Sum::excluded_volume;
    sums[0].reach2 = 1.0;
    for (int a : types.type)
        for (int b : types.type)
            sums[0].reach2 = std::max(sums[0].reach2, ljset_at(in.ljset, a, b).cut2);
    std::vector<int> charged;
    for (int s = 0; s < nsite; ++s)
        if (in.pott[std::size_t(s)].charge != 0.0)
            charged.push_back(s);
    sums[1].sum = Sum::electrostatic;
    sums[1].reach2 = w.rlist2;
    build_site_tree(sums[1].tree, px, py, pz, charged, false);
    sums[2].sum = Sum::base_pairing;
    sums[2].reach2 = w.rlist2;
    build_site_tree(sums[2].tree, px, py, pz, sites_with_pair_kind(in, types, {contact_pair_at, contact_pair_gc}),
                    false);
    sums[3].sum = Sum::solvent;
    sums[3].reach2 = w.rlist2;
    build_site_tree(sums[3].tree, px, py, pz,
                    w.pc.model_2009 ? sites_with_pair_kind(in, types, {contact_sugar_solvent}) : std::vector<int>{},
                    false);

    // Task 0 checks the neighbour counts; then the stacking, in blocks of
    // entries, and the blocks of sites of each sum in turn.
    struct Task {
        int sum = -1; // into sums; -1 for the check, -2 for the stacking
        std::size_t first = 0, last = 0;
    };
    std::vector<Task> tasks{{-1, 0, 0}};
    const std::size_t entries = std::size_t(std::max(in.contacts.xintN, 0));
    for (std::size_t f = 0; f < entries; f += entries_per_block)
        tasks.push_back({-2, f, std::min(entries, f + entries_per_block)});
    for (std::size_t n = 0; n < sums.size(); ++n)
        for (std::size_t f = 0; f < sums[n].tree.site.size(); f += sites_per_block)
            tasks.push_back({int(n), f, std::min(sums[n].tree.site.size(), f + sites_per_block)});

    double stack = 0, shift = 0, exvol = 0, elec = 0, bp = 0, solv = 0;
    NativeNonbonded result;
    result.pairs.model_version = in.solution.model_version;
    result.pairs.epsilon = in.epsilon;
    // The listed charged pairs are indexed as they come: each block's
    // distinct pairs numbered among all, in the order first met.
    ChargedPairIndex distinct_index;
    std::vector<std::uint32_t> number;
    const int threads = nsite >= 2048 ? in.threads : 1;
    run_in_order<BlockValues>(
        tasks.size(), threads, 8 * std::size_t(std::max(threads, 1)),
        [&](std::size_t t, BlockValues& out) {
            const Task& task = tasks[t];
            if (task.sum >= 0) {
                sum_block(w, sums[std::size_t(task.sum)], task.first, task.last, out);
            } else if (task.sum == -1) {
                out.value.clear();
                out.shift.clear();
                if (in.capacities.fixed_neighbor_count)
                    check_neighbour_counts(w, px, py, pz, sums[0].tree);
            } else {
                stacking_values(w, task.first, task.last, out);
            }
        },
        [&](std::size_t t, BlockValues& out) {
            const Task& task = tasks[t];
            if (task.sum < 0) {
                for (std::size_t v = 0; v < out.value.size(); ++v) {
                    stack += out.value[v];
                    shift += out.shift[v];
                }
                return;
            }
            double& sum = sums[std::size_t(task.sum)].sum == Sum::excluded_volume ? exvol
                          : sums[std::size_t(task.sum)].sum == Sum::electrostatic ? elec
                          : sums[std::size_t(task.sum)].sum == Sum::base_pairing  ? bp
                                                                                  : solv;
            for (double v : out.value)
                sum += v;
            for (std::uint32_t d : out.charged)
                sum += out.distinct_value[d];
            try {
                if (in.list_solution_pairs && !out.charged.empty()) {
                    number.resize(out.distinct.size());
                    for (std::size_t d = 0; d < out.distinct.size(); ++d)
                        number[d] = distinct_index.number_of(out.distinct[d], result.pairs.distinct_charged);
                    for (std::uint32_t d : out.charged)
                        result.pairs.charged_value.push_back(number[d]);
                }
                result.pairs.solvent.insert(result.pairs.solvent.end(), out.solvent.begin(), out.solvent.end());
            } catch (const std::bad_alloc&) {
                result.pairs = SolutionPairs{};
                fail(exit_no_memory, "ERROR: cannot allocate memory for solution pairs\n");
            }
        });

    NonbondedSums& s = result.sums;
    s.e_stacking = stack - shift;
    s.e_excluded_volume = exvol;
    s.e_base_pairing = bp;
    s.e_electrostatic = elec;
    s.e_solvent = solv;
    s.e_nonbonded = nonbonded_total(s);
    return result;
}

} // namespace quenlix
