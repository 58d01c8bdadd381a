// The neighbour list against the plain double loop over all pairs.
#include "energy/energy.h"
#include "energy/model_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "energy/energy_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

struct ListedPair {
    int i = 0, k = 0, kind = 0;
    double sigma = 0; // Å, 0 unless kind 1 or 6
    bool operator==(const ListedPair&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ListedPair& p)
{
    return os << "(" << p.i << ", " << p.k << ") kind " << p.kind << " sigma " << p.sigma;
}

// Every listed pair in list order, each with the sigma it takes from the list.
std::vector<ListedPair> listed_pairs(const RunState& run)
{
    const NeighborList& nl = run.sys.nlist;
    std::vector<ListedPair> out;
    std::size_t native = 0;
    for (int i = 0; i < run.sys.box.nsite; ++i)
        for (int m = 0; m < nl.count[std::size_t(i)]; ++m) {
            std::size_t e = nl.start[std::size_t(i)] + std::size_t(m);
            ListedPair p{i, nl.list[e], nl.xflag[e], 0};
            if (p.kind == 1 || p.kind == 6)
                p.sigma = nl.sig.at(native++);
            out.push_back(p);
        }
    EXPECT_EQ(native, nl.sig.size());
    return out;
}

// The kind of a pair without an entry: a sugar pair of one strand when the
// table leaves those to the rule, else none.
int without_entry(const RunState& run, int i, int k)
{
    const Atom& a = run.sys.atom[std::size_t(i)];
    const Atom& b = run.sys.atom[std::size_t(k)];
    return run.contacts.distant_sugars_by_rule && a.type == 2 && b.type == 2 && a.imol == b.imol ? 8 : 0;
}

// The list as the plain double loop makes it, with the kind and sigma of the
// last contact entry filed for the pair in either order.
std::vector<ListedPair> reference_pairs(const RunState& run)
{
    const std::vector<Atom>& a = run.sys.atom;
    std::map<std::pair<int, int>, ContactEntry> last;
    for (int n = 0; n < run.contacts.xintN; ++n) {
        const ContactEntry& c = run.contacts.xint[std::size_t(n)];
        last[{std::min(c.first, c.second), std::max(c.first, c.second)}] = c;
    }
    const double rc2 = neighbour_list_radius * neighbour_list_radius;
    const int n = run.sys.box.nsite;
    std::vector<ListedPair> out;
    for (int i = 0; i < n - 1; ++i)
        for (int k = i + 1; k < n; ++k) {
            double dx = a[std::size_t(i)].x - a[std::size_t(k)].x;
            double dy = a[std::size_t(i)].y - a[std::size_t(k)].y;
            double dz = a[std::size_t(i)].z - a[std::size_t(k)].z;
            double r2 = dx * dx + dy * dy + dz * dz;
            if (!(r2 < rc2))
                continue;
            ListedPair p{i, k, without_entry(run, i, k), 0};
            auto it = last.find({i, k});
            if (it != last.end()) {
                p.kind = it->second.kind;
                if (p.kind == 1 || p.kind == 6)
                    p.sigma = it->second.sigma;
            }
            out.push_back(p);
        }
    return out;
}

// The list as the plain double loop over all pairs makes it, each listed pair
// looked up in the hash table.
std::vector<ListedPair> plain_pairs(const RunState& run)
{
    const std::vector<Atom>& a = run.sys.atom;
    const double rc2 = neighbour_list_radius * neighbour_list_radius;
    const int n = run.sys.box.nsite;
    std::vector<ListedPair> out;
    for (int i = 0; i < n - 1; ++i)
        for (int k = i + 1; k < n; ++k) {
            double dx = a[std::size_t(i)].x - a[std::size_t(k)].x;
            double dy = a[std::size_t(i)].y - a[std::size_t(k)].y;
            double dz = a[std::size_t(i)].z - a[std::size_t(k)].z;
            if (!(dx * dx + dy * dy + dz * dz < rc2))
                continue;
            ListedPair p{i, k, without_entry(run, i, k), 0};
            int c = run.contacts.xintN != 0 ? hash_lookup(run.sys.table, i, k) : -1;
            if (c >= 0) {
                const ContactEntry& e = run.contacts.xint[std::size_t(c)];
                p.kind = e.kind;
                if (p.kind == 1 || p.kind == 6)
                    p.sigma = e.sigma;
            }
            out.push_back(p);
        }
    return out;
}

void expect_same_pairs(const std::vector<ListedPair>& got, const std::vector<ListedPair>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t p = 0; p < got.size(); ++p)
        ASSERT_EQ(got[p], want[p]) << what << ", entry " << p;
}

TEST(BuildNlist, ListsPairsStrictlyInsideTheRadius)
{
    struct Case {
        double x, y, z; // second site, the first at the origin
        bool listed;
    } cases[] = {
        {52.0, 0, 0, false},
        {51.999, 0, 0, true},
        {0, 0, -52.0, false},
        {30.0, 40.0, 10.0, true}, // 50.99 Å, in the margin beyond the cut-off
        {30.0, 30.0, 30.0, true}, // 51.96 Å
        {30.0, 30.0, 30.1, false}, // 52.02 Å
    };
    for (const Case& c : cases) {
        RunState run = make_box({{0, 0, 0}, {c.x, c.y, c.z}}, 2007);
        list_neighbours(run);
        EXPECT_EQ(run.sys.nlist.count[0], c.listed ? 1 : 0) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(run.sys.nlist.count[1], 0); // the last site lists nobody
    }
}

TEST(BuildNlist, MatchesThePlainDoubleLoopOnACrowdedHelix)
{
    // Two intertwined strands of sites along a 700 Å axis, with positions on
    // the 0.001 Å grid as in the box, and contact entries of every kind filed
    // for near and far pairs, some in reverse order, one pair twice.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    std::vector<SiteSpec> sites;
    for (int strand = 0; strand < 2; ++strand)
        for (int s = 0; s < 600; ++s) {
            double phi = 0.6 * s + strand * 2.4;
            auto grid = [](double v) { return std::round(v * 1000.0) / 1000.0; };
            sites.push_back({grid(9 * std::cos(phi) + jitter(rng)), grid(9 * std::sin(phi) + jitter(rng)),
                             grid(1.13 * s + jitter(rng)), 2, 0, strand});
        }
    RunState run = make_box(sites, 2009);
    std::uniform_int_distribution<int> site(0, int(sites.size()) - 1);
    const int kinds[] = {1, 5, 6, 8};
    for (int n = 0; n < 3000; ++n) {
        int i = site(rng);
        int k = n % 3 == 0 ? std::min(i + 1 + n % 7, int(sites.size()) - 1) : site(rng);
        if (i == k)
            continue;
        add_contact(run, i, k, kinds[n % 4], 3.0 + 0.001 * n);
    }
    add_contact(run, 10, 11, 1, 4.25); // the later filing of this pair wins
    list_neighbours(run);
    std::vector<ListedPair> got = listed_pairs(run);
    expect_same_pairs(got, reference_pairs(run), "last filing");
    expect_same_pairs(got, plain_pairs(run), "plain loop");
}

// A fixed pseudo-random sequence of n bases.
std::string mixed_sequence(int n, unsigned seed) { return congruential_bases(n, seed); }

// On built duplexes the contact table has the shape that lets the list merge
// it in, and the merged tags are those of the plain loop's lookups.
TEST(BuildNlist, MatchesThePlainDoubleLoopOnBuiltDuplexes)
{
    struct Case {
        std::string sequence;
        int model;
    } cases[] = {
        {"ACGTTGCAAGCTTAGCGCATGCAATCGGAT", 2009},
        {"GC", 2009},
        {mixed_sequence(7, 1), 2009},
        {mixed_sequence(48, 2), 2009}, // the longest that model 2009 holds
        {"GC", 2007},
        {mixed_sequence(3, 3), 2007},
        {mixed_sequence(61, 4), 2007},
        // 200 base pairs, about 680 Å along the axis: many cells of the grid.
        {std::string(50, 'A') + std::string(50, 'C') + std::string(50, 'G') + std::string(50, 'T'), 2007},
        {mixed_sequence(500, 5), 2007},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunState run = built_duplex(dir, c.sequence, c.model);
        const std::string what = std::to_string(c.sequence.size()) + " bp, model " + std::to_string(c.model);
        ASSERT_GT(run.contacts.xintN, 0) << what;
        EXPECT_TRUE(contacts_in_pair_order(run.contacts, run.sys.table)) << what;
        std::vector<ListedPair> got = listed_pairs(run);
        expect_same_pairs(got, plain_pairs(run), what);
        expect_same_pairs(got, reference_pairs(run), what);
    }
}

// Contact tables filled by hand. Only the first has the shape of the contact
// set-up's table; each of the others breaks it in one way, so the list must
// fall back to the lookups and keep what they find, stale filings included.
TEST(BuildNlist, ContactTablesOfOtherShapesAreLookedUp)
{
    struct Case {
        const char* what;
        std::function<void(RunState&)> fill;
        bool in_pair_order;
    } cases[] = {
        {"in pair order, buckets shared",
         [](RunState& run) {
             add_contact(run, 0, 7, 8, 0);   // bucket 0, like every pair with site 0
             add_contact(run, 1, 6, 5, 0);   // bucket 6, like (2, 3)
             add_contact(run, 2, 3, 1, 4.5);
             add_contact(run, 4, 5, 6, 3.25);
         },
         true},
        {"a pair filed in reverse order",
         [](RunState& run) {
             add_contact(run, 1, 6, 5, 0);
             add_contact(run, 3, 2, 1, 4.5);
         },
         false},
        {"entries out of order",
         [](RunState& run) {
             add_contact(run, 4, 5, 6, 3.25);
             add_contact(run, 1, 6, 1, 4.0);
         },
         false},
        {"a pair filed twice, the later wins",
         [](RunState& run) {
             add_contact(run, 2, 3, 1, 4.5);
             add_contact(run, 2, 3, 6, 3.75);
         },
         false},
        {"an entry the hash table lacks",
         [](RunState& run) {
             add_contact(run, 1, 2, 1, 4.5);
             run.contacts.xint.push_back(ContactEntry{3, 4, 6, 3.25});
             run.contacts.xintN = 2;
         },
         false},
        {"an extra filing names another pair's entry",
         [](RunState& run) {
             add_contact(run, 1, 3, 1, 4.5);
             hash_insert(run.sys.table, 2, 5, 0);
         },
         false},
        {"a filing points past the counted entries",
         [](RunState& run) {
             add_contact(run, 1, 3, 1, 4.5);
             run.contacts.xint.push_back(ContactEntry{6, 7, 6, 2.5}); // a spare entry
             hash_insert(run.sys.table, 6, 7, 1);
         },
         false},
        {"an entry filed under its reversed pair",
         [](RunState& run) {
             run.contacts.xint.push_back(ContactEntry{2, 5, 1, 4.5});
             run.contacts.xintN = 1;
             hash_insert(run.sys.table, 5, 2, 0);
         },
         false},
    };
    for (const Case& c : cases) {
        std::vector<SiteSpec> sites;
        for (int s = 0; s < 8; ++s)
            sites.push_back({1.0 * s, 0, 0});
        RunState run = make_box(sites, 2007);
        c.fill(run);
        EXPECT_EQ(contacts_in_pair_order(run.contacts, run.sys.table), c.in_pair_order) << c.what;
        list_neighbours(run);
        expect_same_pairs(listed_pairs(run), plain_pairs(run), c.what);
    }
}

TEST(BuildNlist, TagsEachPairWithItsOwnContactEntry)
{
    std::vector<SiteSpec> sites;
    for (int s = 0; s < 8; ++s)
        sites.push_back({1.0 * s, 0, 0});
    RunState run = make_box(sites, 2007);
    add_contact(run, 1, 6, 5, 0);   // bucket 6, like (2, 3)
    add_contact(run, 3, 2, 1, 4.5); // filed in reverse order
    add_contact(run, 0, 7, 8, 0);   // bucket 0, like every pair with site 0
    add_contact(run, 4, 5, 6, 3.25);
    list_neighbours(run);
    std::vector<ListedPair> got = listed_pairs(run);
    std::map<std::pair<int, int>, std::pair<int, double>> tagged;
    for (const ListedPair& p : got)
        if (p.kind != 0)
            tagged[{p.i, p.k}] = {p.kind, p.sigma};
    std::map<std::pair<int, int>, std::pair<int, double>> want{
        {{1, 6}, {5, 0.0}}, {{2, 3}, {1, 4.5}}, {{0, 7}, {8, 0.0}}, {{4, 5}, {6, 3.25}}};
    EXPECT_EQ(tagged, want);
    EXPECT_EQ(got.size(), 28u);
}

TEST(BuildNlist, WithoutContactsEveryFlagIsZero)
{
    RunState run = make_box({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 2009);
    // A stale entry in the table is ignored while the contact count is 0.
    run.contacts.xint.push_back(ContactEntry{0, 1, 1, 4.0});
    hash_insert(run.sys.table, 0, 1, 0);
    list_neighbours(run);
    for (const ListedPair& p : listed_pairs(run))
        EXPECT_EQ(p.kind, 0) << p;
    EXPECT_TRUE(run.sys.nlist.sig.empty());
}

// Sites a hundredth of an angstrom apart on a line: site 0 has n - 1 partners.
RunState crowded(int n)
{
    std::vector<SiteSpec> sites;
    for (int s = 0; s < n; ++s)
        sites.push_back({0.01 * s, 0, 0});
    return make_box(sites, 2007);
}

TEST(BuildNlist, AThousandPartnersFit)
{
    RunState run = crowded(1001);
    list_neighbours(run);
    EXPECT_EQ(run.sys.nlist.count[0], 1000);
    EXPECT_EQ(run.sys.nlist.count[999], 1);
}

TEST(BuildNlistDeathTest, TheThousandAndFirstPartnerEndsTheRun)
{
    EXPECT_FAILURE(
        {
            RunState run = crowded(1002);
            list_neighbours(run);
        },
        5,
        "The neighborlist array is too small\\.  Increase max_num_neighbors to at least 1001 in allocate or check "
        "your density!");
}

TEST(BuildNlist, WithoutFixedCapacitiesAnyNumberOfPartners)
{
    RunState run = crowded(1600);
    list_neighbours(run, unlimited_capacities);
    EXPECT_EQ(run.sys.nlist.count[0], 1599);
    expect_same_pairs(listed_pairs(run), plain_pairs(run), "1600 sites within 16 Å");
}

// Sugars (type 2) of strands 0 and 1 and a phosphate, 3 Å apart on a line,
// under a table that leaves the distant sugars of one strand to the rule:
// a listed pair without an entry takes the kind its entry would have had.
TEST(BuildNlist, DistantSugarsOfOneStrandByTheRule)
{
    const std::vector<SiteSpec> sites = {{0, 0, 0, 2, 0, 0},  {3, 0, 0, 2, 0, 0},  {6, 0, 0, 2, 0, 1},
                                         {9, 0, 0, 1, -1, 0}, {12, 0, 0, 2, 0, 0}, {15, 0, 0, 2, 0, 1}};
    struct Case {
        const char* what;
        bool by_rule;
        std::vector<ContactEntry> entries; // filed in this order
        std::map<std::pair<int, int>, int> kinds; // every other listed pair: 0
    } cases[] = {
        {"entries in pair order", true, {{0, 1, 1, 2.5}, {1, 3, 5, 0}},
         {{{0, 1}, 1}, {{0, 4}, 8}, {{1, 3}, 5}, {{1, 4}, 8}, {{2, 5}, 8}}},
        {"entries out of order", true, {{1, 3, 5, 0}, {0, 1, 1, 2.5}},
         {{{0, 1}, 1}, {{0, 4}, 8}, {{1, 3}, 5}, {{1, 4}, 8}, {{2, 5}, 8}}},
        {"no entry", true, {}, {{{0, 1}, 8}, {{0, 4}, 8}, {{1, 4}, 8}, {{2, 5}, 8}}},
        {"an entry for a sugar pair wins", true, {{0, 4, 6, 3.0}}, {{{0, 1}, 8}, {{0, 4}, 6}, {{1, 4}, 8}, {{2, 5}, 8}}},
        {"every sugar pair filed", false, {{0, 1, 1, 2.5}, {1, 3, 5, 0}}, {{{0, 1}, 1}, {{1, 3}, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunState run = make_box(sites, 2009);
        for (const ContactEntry& e : c.entries)
            add_contact(run, e.first, e.second, e.kind, e.sigma);
        run.contacts.distant_sugars_by_rule = c.by_rule;
        list_neighbours(run, unlimited_capacities);
        const std::vector<ListedPair> got = listed_pairs(run);
        ASSERT_EQ(got.size(), 15u);
        for (const ListedPair& p : got) {
            auto it = c.kinds.find({p.i, p.k});
            EXPECT_EQ(p.kind, it == c.kinds.end() ? 0 : it->second) << p;
        }
        expect_same_pairs(got, plain_pairs(run), c.what);
    }
}

// The companions' set-up leaves the distant sugars out of the contact table;
// their neighbour list and energy are quenlix's, bit for bit, on every length
// quenlix completes.
TEST(BuildNlist, WithoutFixedCapacitiesAsQuenlixOnBuiltDuplexes)
{
    struct Case {
        std::string sequence;
        int model;
    } cases[] = {
        {"GC", 2009},
        {mixed_sequence(7, 11), 2009},
        {"ACGTTGCAAGCTTAGCGCATGCAATCGGAT", 2009},
        {mixed_sequence(48, 12), 2009},
        {mixed_sequence(3, 13), 2007},
        {mixed_sequence(500, 14), 2007},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.sequence.size()) + " bp, model " + std::to_string(c.model);
        SCOPED_TRACE(what);
        ScratchDir dir;
        RunState fixed = built_duplex(dir, c.sequence, c.model);
        RunState lifted = built_duplex(dir, c.sequence, c.model, 300, 100, unlimited_capacities);
        EXPECT_EQ(lifted.contacts.distant_sugars_by_rule, c.model == 2009);
        if (c.model == 2009 && c.sequence.size() >= 7) {
            EXPECT_LT(lifted.contacts.xintN, fixed.contacts.xintN);
        } else {
            EXPECT_EQ(lifted.contacts.xintN, fixed.contacts.xintN);
        }
        EXPECT_TRUE(contacts_in_pair_order(lifted.contacts, lifted.sys.table));
        expect_same_pairs(listed_pairs(lifted), listed_pairs(fixed), what);
        expect_same_pairs(listed_pairs(lifted), plain_pairs(lifted), what);
        BoxEnergy want, got;
        compute_energy(fixed.sys, epsilon_of(fixed), fixed.settings.model_version, fixed.settings.solution, want);
        compute_energy(lifted.sys, epsilon_of(lifted), lifted.settings.model_version, lifted.settings.solution, got);
        sum_energy(want);
        sum_energy(got);
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0);
        EXPECT_EQ(got.e_total, want.e_total);
    }
}

// Sites far from the others, or on top of each other, are listed as the
// plain loop lists them.
TEST(BuildNlist, FarAndCoincidentSitesAsThePlainLoop)
{
    ScratchDir dir;
    for (int model : {2007, 2009}) {
        RunState run = built_duplex(dir, mixed_sequence(200, 15), model, 300, 100, unlimited_capacities);
        std::vector<Atom>& a = run.sys.atom;
        a[17].x += 1e7;
        a[300].y = 1e12;
        a[301].y = 1e12 + 3.0;
        a[5].z = -1e15;
        a[6] = Atom{a[7].x, a[7].y, a[7].z, a[6].charge, a[6].resid, a[6].imol, a[6].type};
        a[900].x = 1e300;
        list_neighbours(run, unlimited_capacities);
        const std::vector<ListedPair> got = listed_pairs(run);
        expect_same_pairs(got, plain_pairs(run), "model " + std::to_string(model));
        EXPECT_EQ(run.sys.nlist.count[17], 0);
        EXPECT_EQ(run.sys.nlist.count[300], 1);
    }
}

// A set-up table left out of the hash table (in pair order, which the set-up
// checks) is merged in as the filed one: the same list and tags.
TEST(BuildNlist, AnUnfiledTableInPairOrderListsAsTheFiledOne)
{
    ScratchDir dir;
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        RunState filed = built_duplex(dir, mixed_sequence(model == 2009 ? 40 : 300, 6), model);
        RunState unfiled = filed;
        for (HashBucket& bucket : unfiled.sys.table)
            bucket.entry.clear();
        EXPECT_FALSE(contacts_in_pair_order(unfiled.contacts, unfiled.sys.table));
        unfiled.contacts.unfiled_in_pair_order = true;
        EXPECT_TRUE(contacts_in_pair_order(unfiled.contacts, unfiled.sys.table));
        list_neighbours(unfiled);
        expect_same_pairs(listed_pairs(unfiled), listed_pairs(filed), "model " + std::to_string(model));
    }
}

} // namespace
} // namespace quenlix::test
