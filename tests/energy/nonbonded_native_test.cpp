// The non-bonded terms at the native positions without a neighbour list:
// bit for bit those of the neighbour list and its pass, with the same pairs
// of the solution terms and the same failure of a full list, on built
// duplexes of both models and either capacities, on one thread and several,
// and on boxes laid out by hand to reach the edges of each sum.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "energy/energy.h"
#include "energy/energy_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::string mixed_sequence(int n, unsigned seed) { return congruential_bases(n, seed); }

// The run's tables at the box's positions, as the run sequence hands them
// to the entry point.
NonbondedSystem system_of(const RunState& run, const Capacities& capacities)
{
    const std::span<const Atom> sites = site_list(run.sys);
    return nonbonded_system(run.sys, run.contacts, sites, contact_shape(run.contacts, run.sys.table, sites.size()),
                            run.settings.model_version, run.settings.solution, capacities);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The charged pairs in order, listed or indexed.
std::vector<ChargedPair> charged_pairs(const SolutionPairs& pairs)
{
    if (!charged_indexed(pairs))
        return pairs.charged;
    std::vector<ChargedPair> listed;
    for (std::uint32_t v : pairs.charged_value)
        listed.push_back(pairs.distinct_charged.at(v));
    return listed;
}

// The run's neighbour list and its pass against the native passes.
void expect_as_the_list(const RunState& run, const Capacities& capacities, const std::string& what)
{
    SCOPED_TRACE(what);
    const NonbondedInputs listed = nonbonded_of(run);
    const NonbondedSums want = nonbonded_energy(listed);
    const SolutionPairs want_pairs = solution_pairs(listed);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const NonbondedSystem in = system_of(run, capacities);
        ASSERT_TRUE(in.shape.by_trees);
        NeighborList unused;
        const NonbondedResult got =
            evaluate_nonbonded(in, NonbondedNeeds{.solution_pairs = true, .threads = threads}, unused);
        EXPECT_TRUE(unused.list.empty()) << "the trees made a neighbour list";
        const struct {
            const char* name;
            double got, want;
        } sums[] = {
            {"nonbonded", got.sums.e_nonbonded, want.e_nonbonded},
            {"stacking", got.sums.e_stacking, want.e_stacking},
            {"base pairing", got.sums.e_base_pairing, want.e_base_pairing},
            {"excluded volume", got.sums.e_excluded_volume, want.e_excluded_volume},
            {"electrostatic", got.sums.e_electrostatic, want.e_electrostatic},
            {"solvent", got.sums.e_solvent, want.e_solvent},
        };
        for (const auto& s : sums)
            EXPECT_TRUE(same_bits(s.got, s.want)) << s.name << ": " << s.got << " instead of " << s.want;
        const std::vector<ChargedPair> got_charged = charged_pairs(got.pairs);
        ASSERT_EQ(got_charged.size(), want_pairs.charged.size());
        for (std::size_t p = 0; p < want_pairs.charged.size(); ++p)
            ASSERT_TRUE(same_bits(got_charged[p].r, want_pairs.charged[p].r) &&
                        same_bits(got_charged[p].K, want_pairs.charged[p].K))
                << "charged pair " << p;
        // Indexed as they come, the pairs are numbered as the list's pairs
        // indexed afterwards.
        SolutionPairs indexed = want_pairs;
        index_charged_pairs(indexed);
        EXPECT_EQ(got.pairs.charged_value, indexed.charged_value);
        ASSERT_EQ(got.pairs.distinct_charged.size(), indexed.distinct_charged.size());
        ASSERT_EQ(got.pairs.solvent.size(), want_pairs.solvent.size());
        for (std::size_t p = 0; p < want_pairs.solvent.size(); ++p)
            ASSERT_TRUE(same_bits(got.pairs.solvent[p].length_factor, want_pairs.solvent[p].length_factor) &&
                        same_bits(got.pairs.solvent[p].shape, want_pairs.solvent[p].shape))
                << "solvent pair " << p;
        EXPECT_EQ(got.pairs.model_version, want_pairs.model_version);
        EXPECT_EQ(got.pairs.epsilon, want_pairs.epsilon);
    }
}

TEST(NonbondedNative, AsTheNeighbourListOnBuiltDuplexes)
{
    struct Case {
        int nbp;
        int model;
        double temperature, salt_mM;
    } cases[] = {
        {2, 2007, 300, 100},  {3, 2009, 300, 100}, {17, 2007, 280, 10}, {30, 2009, 350, 0},
        {48, 2009, 300, 150}, {61, 2007, 310, 1000}, {400, 2007, 300, 100}, {700, 2007, 330, 50},
    };
    for (const Case& c : cases) {
        for (const Capacities& capacities : {fixed_capacities, unlimited_capacities}) {
            const std::string what = std::to_string(c.nbp) + " bp, model " + std::to_string(c.model) +
                                     (capacities.fixed_contact_array ? ", fixed" : ", lifted");
            ScratchDir dir;
            const RunState run = built_duplex(dir, mixed_sequence(c.nbp, unsigned(c.nbp)), c.model, c.temperature,
                                              c.salt_mM, capacities);
            expect_as_the_list(run, capacities, what);
        }
    }
    // Model 2009 past quenlix's 48 base pairs, with the companions' table.
    ScratchDir dir;
    expect_as_the_list(built_duplex(dir, mixed_sequence(300, 5), 2009, 300, 100, unlimited_capacities),
                       unlimited_capacities, "300 bp, model 2009, lifted");
}

// Frames of a trajectory: the sites of a built duplex displaced at random,
// two brought together and one sent far away, with the list made at those
// positions; the passes by the sites' trees take the pairs the list takes.
TEST(NonbondedNative, AsTheNeighbourListAtDisplacedPositions)
{
    std::mt19937 gen(11);
    for (int model : {2007, 2009})
        for (double amplitude : {0.1, 0.5, 1.5}) {
            const std::string what = "model " + std::to_string(model) + ", displaced by up to " +
                                     std::to_string(amplitude) + " Å";
            ScratchDir dir;
            RunState run = built_duplex(dir, mixed_sequence(model == 2009 ? 60 : 400, 9), model, 310, 50,
                                        unlimited_capacities);
            std::uniform_real_distribution<double> u(-amplitude, amplitude);
            for (Atom& a : run.sys.atom) {
                a.x += u(gen);
                a.y += u(gen);
                a.z += u(gen);
            }
            Atom& near = run.sys.atom[7];
            near.x = run.sys.atom[40].x;
            near.y = run.sys.atom[40].y;
            near.z = run.sys.atom[40].z + 0.3;
            run.sys.atom[25].x += 400.0;
            list_neighbours(run, unlimited_capacities);
            expect_as_the_list(run, unlimited_capacities, what);
        }
}

// Pairs at the edges of each sum: sites at the list radius and at the
// cut-off, coincident sites, a mismatched pair within 1 Å, native entries
// beyond the cut-off, complementary bases and charged sites far and near,
// sugars of two strands, sugars left to the rule, and a pair record whose
// repulsion reaches past every other.
TEST(NonbondedNative, AsTheNeighbourListOnBoxesByHand)
{
    // x positions on a line; types: 1 P (charged), 2 S, 3 A, 4 G, 5 T, 6 C.
    const std::vector<SiteSpec> sites = {
        {0, 0, 0, 1, -1, 0},    {52, 0, 0, 1, -1, 1},  {50, 0, 0, 1, -1, 0},  {0, 50, 0, 1, -1, 1},
        {1, 0, 0, 3, 0, 0},     {1.5, 0, 0, 5, 0, 1},  {1.5, 0, 0, 3, 0, 1},  {1.9, 0, 0, 4, 0, 0},
        {30, 0, 0, 6, 0, 1},    {3, 0, 0, 2, 0, 0},    {7, 0, 0, 2, 0, 1},    {20, 0, 0, 2, 0, 0},
        {49.999, 0, 0, 2, 0, 1}, {8, 8, 8, 2, 0, 0},   {0, 0, 0, 2, 0, 0},    {51.9999, 0, 0, 5, 0, 0},
    };
    for (int model : {2007, 2009})
        for (bool by_rule : {false, true}) {
            RunState run = make_box(sites, model);
            // Pair records of the types present: sigma, reach and kind.
            for (int a = 1; a <= 6; ++a)
                for (int b = 1; b <= 6; ++b) {
                    LjPair& p = ljset_at(run.sys.ljset, a, b);
                    p.kind = pair_type_kind(a, b, model);
                    p.sigma = 3.0 + 0.1 * (a + b);
                    p.cut2 = (a == 2 && b == 2) ? 121.0 : p.sigma * p.sigma * 1.2599210498948732;
                }
            add_contact(run, 0, 4, contact_native, 2.5);
            add_contact(run, 0, 9, contact_bonded, 0);
            add_contact(run, 2, 12, contact_native, 3.5);  // a native entry beyond the cut-off
            add_contact(run, 4, 7, contact_native_no_elec, 0.9);
            add_contact(run, 9, 11, contact_sugar_far, 0);
            add_contact(run, 9, 14, contact_native, 2.0);
            run.contacts.distant_sugars_by_rule = by_rule;
            list_neighbours(run, unlimited_capacities);
            expect_as_the_list(run, unlimited_capacities,
                               "model " + std::to_string(model) + (by_rule ? ", sugars by the rule" : ""));
        }
}

// The neighbour list's capacity, checked as the list checks it: a thousand
// partners fit, the thousand and first ends the run, and without fixed
// capacities any number do.
TEST(NonbondedNative, FullNeighbourListAsTheList)
{
    for (int n : {1001, 1002}) {
        std::vector<SiteSpec> sites;
        for (int s = 0; s < n; ++s)
            sites.push_back({0.01 * s, 0, 0});
        RunState run = make_box(sites, 2007);
        const NonbondedSystem in = system_of(run, fixed_capacities);
        if (n == 1001) {
            list_neighbours(run);
            expect_as_the_list(run, fixed_capacities, "1001 sites");
            continue;
        }
        EXPECT_FAILURE(nonbonded_native(in, NonbondedNeeds{.threads = 4}), 5,
                       "^The neighborlist array is too small\\.  Increase max_num_neighbors to at least 1001 in "
                       "allocate or check your density!\n$");
        list_neighbours(run, unlimited_capacities);
        expect_as_the_list(run, unlimited_capacities, "1002 sites, lifted");
    }
}

// A contact table out of pair order is no table of the set-up: the native
// passes do not take it, and the entry point makes the neighbour list and
// takes its pass instead, with the list's failure where it has it.
TEST(NonbondedNative, OnlyTablesInPairOrder)
{
    RunState swapped = make_box({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}}, 2007);
    add_contact(swapped, 1, 2, contact_native, 2.0);
    add_contact(swapped, 0, 1, contact_native, 2.0);
    RunState twice = make_box({{0, 0, 0}, {3, 0, 0}}, 2007);
    add_contact(twice, 0, 1, contact_native, 2.0);
    add_contact(twice, 0, 1, contact_bonded, 0);
    RunState beyond = make_box({{0, 0, 0}, {3, 0, 0}}, 2007);
    add_contact(beyond, 0, 2, contact_native, 2.0);
    for (const RunState* run : {&swapped, &twice, &beyond}) {
        EXPECT_FALSE(native_pass_applies(run->contacts, site_list(run->sys).size()));
        EXPECT_FALSE(system_of(*run, fixed_capacities).shape.by_trees);
    }

    // Listed from the hash table, the out-of-order entries still tag their pairs.
    RunState listed = swapped;
    list_neighbours(listed);
    const NonbondedSums want = nonbonded_energy(nonbonded_of(listed));
    const SolutionPairs want_pairs = solution_pairs(nonbonded_of(listed));
    NeighborList nlist;
    const NonbondedResult got = evaluate_nonbonded(system_of(swapped, fixed_capacities),
                                                   NonbondedNeeds{.solution_pairs = true, .threads = 4}, nlist);
    EXPECT_EQ(nlist.list, listed.sys.nlist.list);
    EXPECT_EQ(nlist.xflag, listed.sys.nlist.xflag);
    EXPECT_NE(want.e_stacking, 0.0);
    EXPECT_TRUE(same_bits(got.sums.e_stacking, want.e_stacking));
    EXPECT_TRUE(same_bits(got.sums.e_nonbonded, want.e_nonbonded));
    EXPECT_EQ(got.pairs.charged.size(), want_pairs.charged.size());

    std::vector<SiteSpec> crowd;
    for (int s = 0; s < 1002; ++s)
        crowd.push_back({0.01 * s, 0, 0});
    RunState crowded = make_box(crowd, 2007);
    add_contact(crowded, 1, 2, contact_native, 2.0);
    add_contact(crowded, 0, 1, contact_native, 2.0);
    EXPECT_FAILURE(evaluate_nonbonded(system_of(crowded, fixed_capacities), NonbondedNeeds{}, nlist), 5,
                   "^The neighborlist array is too small\\.  Increase max_num_neighbors to at least 1001 in "
                   "allocate or check your density!\n$");
}

} // namespace
} // namespace quenlix::test
