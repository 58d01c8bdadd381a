// The contact classification and the contact table: the rules of each kind,
// a small box worked by hand, the full temporary array and the full hash
// bucket, and the candidate search against the plain double loop over all
// site pairs of built duplexes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contacts/contacts.h"
#include "contacts/contacts_fixture.h"
#include "fixtures/plain_model.h"
#include "forcefield/forcefield.h"
#include "pipeline/run_state.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

constexpr double inv = inv_sixth_root_two;

std::vector<double> coordinate(const RunState& run, double Atom::*field)
{
    std::vector<double> v;
    for (int s = 0; s < run.sys.box.nsite; ++s)
        v.push_back(run.sys.atom[std::size_t(s)].*field);
    return v;
}

// The contact stage on the box, its sites at their own positions.
void read_box(RunState& run, const Capacities& capacities = fixed_capacities, int threads = 1,
              bool lookup_table = true)
{
    const NativePositions r{coordinate(run, &Atom::x), coordinate(run, &Atom::y), coordinate(run, &Atom::z)};
    ContactInputs in;
    in.sites = site_list(run.sys);
    in.bonds = bond_list(run.sys);
    in.bends = bend_list(run.sys);
    in.nbp = run.built.nbp;
    in.model_version = run.settings.model_version;
    in.capacities = capacities;
    in.threads = threads;
    in.lookup_table = lookup_table;
    read_dnagolik(r, in, run.params, run.sys.ljset, run.sys.table, run.contacts);
}

TEST(ContactKind, RulesInOrder)
{
    // S A P S on strand 0, T S on strand 1, then T G on strand 0 and C on strand 1.
    const std::vector<HandSite> sites = {{0, 0, 0, 2, 0}, {0, 0, 0, 3, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 2, 0},
                                         {0, 0, 0, 5, 1}, {0, 0, 0, 2, 1}, {0, 0, 0, 5, 0}, {0, 0, 0, 4, 0},
                                         {0, 0, 0, 6, 1}};
    struct Row {
        int model;
        double r2; // Å²
        int i, k;
        double bend_reach; // Å
        int kind;
    };
    const double bond_reach = 4.0;
    const Row rows[] = {
        {2007, 3.9 * 3.9, 0, 1, 6, contact_bonded},        // bonded, either order
        {2007, 3.9 * 3.9, 1, 0, 6, contact_bonded},
        {2007, 4.0 * 4.0, 0, 2, 10, contact_native},       // bonded but not closer than the longest bond
        {2007, 5.0 * 5.0, 1, 2, 10, contact_native_no_elec}, // outer pair of a bend
        {2007, 80.99, 0, 3, 6, contact_native_no_elec},    // beyond the widest bend
        {2007, 8.99 * 8.99, 1, 3, 10, contact_native},
        {2007, 8.99 * 8.99, 1, 3, 6, contact_native_no_elec},
        {2007, 81.0, 1, 3, 10, contact_none},              // 9 Å is no contact
        {2007, 1.0, 1, 4, 10, contact_pair_at},            // complementary bases across strands
        {2007, 16.0, 1, 6, 10, contact_native},            // the same bases on one strand
        {2007, 100.0, 1, 6, 10, contact_pair_at},
        {2007, 1.0, 7, 8, 10, contact_pair_gc},
        {2007, 1.0, 8, 7, 10, contact_pair_gc},
        {2007, 1.0, 1, 8, 10, contact_mismatch},
        {2007, 100.0, 6, 7, 10, contact_mismatch},
        {2007, 100.0, 0, 3, 10, contact_none},             // sugars under 2007
        {2009, 100.0, 0, 3, 10, contact_sugar_far},
        {2009, 81.0, 3, 0, 10, contact_sugar_far},
        {2009, 100.0, 0, 5, 10, contact_none},             // sugars of two strands
        {2009, 50.0, 0, 5, 10, contact_none},
        {2009, 100.0, 0, 2, 10, contact_none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.model << " r2=" << row.r2 << " " << row.i << "," << row.k);
        RunState run = hand_box(sites, row.model);
        add_bond(run, 0, 1, 3.9);
        add_bond(run, 0, 2, 3.9);
        add_bend(run, 1, 0, 2);
        const Atom& a = run.sys.atom[std::size_t(row.i)];
        const Atom& b = run.sys.atom[std::size_t(row.k)];
        ContactRules rules = contact_rules(site_list(run.sys), bond_list(run.sys), bend_list(run.sys),
                                           run.contacts.golik.contact_cutoff, row.model);
        rules.bond_reach = bond_reach;
        rules.bend_reach = row.bend_reach;
        EXPECT_EQ(contact_kind(rules, row.r2, row.i, row.k, a.imol, b.imol, a.type, b.type), row.kind);
    }
}

// S, A and P of strand 0 bonded to the sugar, a distant sugar and a guanine
// on strand 0, and a thymine of strand 1 next to the adenine.
RunState small_box(int model)
{
    RunState run = hand_box({{0, 0, 0, 2, 0}, {0, 4, 0, 3, 0}, {3, 0, 0, 1, 0}, {20, 0, 0, 2, 0}, {0, 5, 0, 5, 1},
                             {3, 3, 0, 4, 0}},
                            model, 2);
    add_bond(run, 0, 1, 4.0);
    add_bond(run, 0, 2, 3.0);
    add_bend(run, 1, 0, 2);
    AtomType t190, t195;
    t190.type = 190;
    t195.type = 195;
    run.params.atom_type.push_back(t190);
    run.params.atom_type.push_back(t195);
    run.params.ntypes = 8;
    run.params.lj_rmin_half[0][190] = 2.0;
    run.params.lj_rmin_half[0][195] = 1.5;
    run.params.lj_rmin_half[0][3] = 9.9;
    return run;
}

TEST(ReadDnagolik, SmallBoxByHand)
{
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        RunState run = small_box(model);
        read_box(run);

        std::vector<ContactEntry> expected = {{0, 1, contact_bonded, 0},
                                              {0, 2, contact_bonded, 0},
                                              {0, 5, contact_native, std::sqrt(18.0) * inv},
                                              {1, 2, contact_native_no_elec, 5.0 * inv},
                                              {1, 5, contact_native, std::sqrt(10.0) * inv},
                                              {2, 5, contact_native, 3.0 * inv}};
        if (model == 2009)
            expected.insert(expected.begin() + 2, ContactEntry{0, 3, contact_sugar_far, 0});
        const int n = int(expected.size());
        ASSERT_EQ(run.contacts.xintN, n);
        ASSERT_EQ(run.contacts.xint.size(), std::size_t(n) + 100);
        for (int e = 0; e < n + 100; ++e) {
            SCOPED_TRACE(e);
            const ContactEntry& got = run.contacts.xint[std::size_t(e)];
            const ContactEntry want = e < n ? expected[std::size_t(e)] : ContactEntry{};
            EXPECT_EQ(got.first, want.first);
            EXPECT_EQ(got.second, want.second);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.sigma, want.sigma);
            if (e < n) {
                EXPECT_EQ(hash_lookup(run.sys.table, want.second, want.first), e);
            }
        }

        const double mean = (std::sqrt(18.0) + 5.0 + std::sqrt(10.0) + 3.0) / 4;
        EXPECT_EQ(run.contacts.golik.mean_contact_distance, mean);
        const auto& half = run.params.lj_rmin_half[0];
        const double h = 0.5 * (mean * inv);
        for (int t = 1; t <= 6; ++t)
            EXPECT_EQ(half[std::size_t(t)], h) << t;
        EXPECT_EQ(half[190], 2.0 * inv);
        EXPECT_EQ(half[195], 1.5 * inv);

        const LjPair& ss = ljset_at(run.sys.ljset, 2, 2);
        EXPECT_EQ(ss.sigma, 0.5 * (2 * h + 2 * h));
        EXPECT_EQ(ss.cut2, ss.sigma * ss.sigma / (inv * inv));
        const LjPair& mixed = ljset_at(run.sys.ljset, 190, 3);
        EXPECT_EQ(mixed.sigma, 0.5 * (2 * (2.0 * inv) + 2 * h));
        EXPECT_EQ(ljset_at(run.sys.ljset, 3, 190).sigma, mixed.sigma);
        EXPECT_EQ(ljset_at(run.sys.ljset, 7, 7).sigma, 0.0); // undeclared type

        struct KindRow {
            int ta, tb, kind;
        };
        const KindRow kinds[] = {{3, 5, 2}, {5, 3, 2}, {4, 6, 3}, {6, 4, 3}, {3, 4, 4}, {5, 5, 4}, {6, 3, 4},
                                 {2, 2, model == 2009 ? 7 : 0}, {1, 2, 0}, {2, 3, 0}, {190, 2, 0}, {195, 195, 0}};
        for (const KindRow& k : kinds)
            EXPECT_EQ(ljset_at(run.sys.ljset, k.ta, k.tb).kind, k.kind) << k.ta << "," << k.tb;
    }
}

// Sites 10 Å apart on a line, no two of them a native contact: every entry
// is a bond. `bonds` are (i, j) pairs; nbp sets the temporary array's size.
RunState bonded_chain(int nsite, const std::vector<std::pair<int, int>>& bonds, int nbp)
{
    std::vector<HandSite> sites;
    for (int s = 0; s < nsite; ++s)
        sites.push_back(HandSite{10.0 * s, 0, 0, 1, 0});
    RunState run = hand_box(sites, 2007, nbp);
    for (auto [i, j] : bonds)
        add_bond(run, i, j, 10.0 * (j - i));
    return run;
}

std::vector<std::pair<int, int>> star(int from, int last)
{
    std::vector<std::pair<int, int>> bonds;
    for (int k = 1; k <= last; ++k)
        bonds.emplace_back(from, k);
    return bonds;
}

TEST(ReadDnagolik, FullTemporaryArrayStopsAtTheNextPair)
{
    // 1000 entries fill the array of a zero-length sequence. Full at the end
    // of row 0: the next pair is (1, 2).
    RunState end_of_row = bonded_chain(1001, star(0, 1000), 0);
    EXPECT_FAILURE(read_box(end_of_row), 12, "^Increase TMPSIZE in read_dnagolik\\. a=1\n$");
    // Full inside row 0: the next pair is (0, 1001).
    RunState inside_row = bonded_chain(1002, star(0, 1000), 0);
    EXPECT_FAILURE(read_box(inside_row), 12, "^Increase TMPSIZE in read_dnagolik\\. a=0\n$");
    // Full with the very last pair: nothing is left to examine.
    auto bonds = star(0, 999);
    bonds.emplace_back(999, 1000);
    RunState last_pair = bonded_chain(1001, bonds, 0);
    read_box(last_pair);
    EXPECT_EQ(last_pair.contacts.xintN, 1000);
}

TEST(ReadDnagolik, WithoutFixedCapacitiesTheTablesGrow)
{
    // The boxes that overflow the temporary array and a bucket above: every
    // entry is kept, in loop order, and filed in its bucket.
    RunState inside_row = bonded_chain(1002, star(0, 1001), 0);
    read_box(inside_row, unlimited_capacities);
    ASSERT_EQ(inside_row.contacts.xintN, 1001);
    for (int e = 0; e < 1001; ++e) {
        const ContactEntry& got = inside_row.contacts.xint[std::size_t(e)];
        EXPECT_EQ(got.first, 0);
        EXPECT_EQ(got.second, e + 1);
        EXPECT_EQ(got.kind, contact_bonded);
        EXPECT_EQ(hash_lookup(inside_row.sys.table, e + 1, 0), e);
    }
    EXPECT_EQ(inside_row.sys.table[0].entry.size(), 1001u);
    EXPECT_EQ(inside_row.contacts.xint.size(), 1101u);
    // Each capacity alone: the other still stops the run.
    Capacities array_only = fixed_capacities;
    array_only.fixed_contact_array = false;
    RunState bucket_full = bonded_chain(1002, star(0, 1001), 0);
    EXPECT_FAILURE(read_box(bucket_full, array_only), 12, "^The hash table isn't big enough");
    Capacities buckets_only = fixed_capacities;
    buckets_only.fixed_hash_buckets = false;
    RunState array_full = bonded_chain(1002, star(0, 1001), 0);
    EXPECT_FAILURE(read_box(array_full, buckets_only), 12, "^Increase TMPSIZE in read_dnagolik\\. a=0\n$");
}

TEST(ReadDnagolik, FullHashBucket)
{
    // Pairs with site 0 all land in bucket 0, which holds 1000.
    RunState fits = bonded_chain(1001, star(0, 1000), 1);
    read_box(fits);
    EXPECT_EQ(fits.sys.table[0].entry.size(), 1000u);
    RunState over = bonded_chain(1002, star(0, 1001), 1);
    EXPECT_FAILURE(read_box(over), 12,
                       "^The hash table isn't big enough\\. Increase 'hashsize' in read_golik\\. i=1000, xintN\\[k\\]=1001\n$");
}

// A table that no list looks up is not filed: the same table, the buckets
// left empty, and the same message when one of them would be full.
TEST(ReadDnagolik, ATableNoOneLooksUpIsOnlyCounted)
{
    RunState fits = bonded_chain(1001, star(0, 1000), 1);
    read_box(fits, fixed_capacities, 1, false);
    EXPECT_EQ(fits.contacts.xintN, 1000);
    EXPECT_TRUE(fits.contacts.unfiled_in_pair_order);
    for (const HashBucket& bucket : fits.sys.table)
        EXPECT_TRUE(bucket.entry.empty());
    for (const Capacities& capacities : {fixed_capacities, unlimited_capacities}) {
        RunState filed = bonded_chain(1002, star(0, 1001), 1);
        RunState counted = bonded_chain(1002, star(0, 1001), 1);
        const Failure f = failure_of([&] { read_box(filed, capacities); });
        const Failure g = failure_of([&] { read_box(counted, capacities, 1, false); });
        EXPECT_EQ(g.status, f.status);
        EXPECT_EQ(g.message, f.message);
        EXPECT_EQ(f.status, capacities.fixed_hash_buckets ? 12 : -1);
    }
}

std::string random_sequence(int n, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "ACGT"[gen() % 4];
    return s;
}

struct Outcome {
    int entries = 0;            // entries of the contact table
    int full_at = -1;           // site index of the message when the array was full
    long long distant_sugars = 0; // distant sugar pairs of one strand, with an entry or left to the rule
};

// Sets the duplex up under `capacities` and compares it with the double loop:
// the same entries, mean and pair table, or the same message when the array
// is full. Without every sugar pair the table holds the double loop's entries
// but the distant sugars, which are left to the neighbour list's rule.
Outcome expect_as_double_loop(const std::string& sequence, int model, const Capacities& capacities = fixed_capacities)
{
    SCOPED_TRACE(testing::Message() << model << " " << sequence.size() << " bp "
                                    << (capacities.fixed_contact_array ? "fixed" : "unlimited"));
    RunState run = duplex_box(sequence, model);
    const long long tmpsize = capacities.fixed_contact_array ? 50LL * run.built.nbp + 1000 : 0;
    const PlainContacts want = plain_contacts(run, tmpsize, capacities.every_sugar_pair);
    if (want.full_at >= 0) {
        EXPECT_FAILURE(set_up_contacts(run, capacities), 12,
                       "^Increase TMPSIZE in read_dnagolik\\. a=" + std::to_string(want.full_at) + "\n$");
        return {int(want.entries.size()), want.full_at, want.distant_sugars};
    }
    set_up_contacts(run, capacities);
    const int n = run.contacts.xintN;
    EXPECT_EQ(n, int(want.entries.size()));
    for (int e = 0; e < std::min(n, int(want.entries.size())); ++e) {
        const ContactEntry& got = run.contacts.xint[std::size_t(e)];
        const ContactEntry& ref = want.entries[std::size_t(e)];
        if (got.first != ref.first || got.second != ref.second || got.kind != ref.kind || got.sigma != ref.sigma) {
            ADD_FAILURE() << "entry " << e << ": (" << got.first << ", " << got.second << ", " << got.kind << ", "
                          << got.sigma << ") instead of (" << ref.first << ", " << ref.second << ", " << ref.kind
                          << ", " << ref.sigma << ")";
            break;
        }
    }
    EXPECT_EQ(run.contacts.distant_sugars_by_rule, model == 2009 && !capacities.every_sugar_pair);
    EXPECT_EQ(run.contacts.golik.mean_contact_distance, want.mean);
    EXPECT_EQ(ljset_at(run.sys.ljset, 2, 2).sigma, want.mean * inv);
    EXPECT_EQ(ljset_at(run.sys.ljset, 2, 2).kind, model == 2009 ? 7 : 0);
    if (model == 2007) {
        EXPECT_EQ(want.distant_sugars, 0);
    }
    return {n, -1, want.distant_sugars};
}

TEST(ReadDnagolik, AsTheDoubleLoopOverDuplexLengths)
{
    for (int model : {2007, 2009})
        for (int nbp = 2; nbp <= 56; ++nbp)
            expect_as_double_loop(random_sequence(nbp, std::uint32_t(nbp)), model);
}

TEST(ReadDnagolik, Model2009HoldsFortyEightBasePairs)
{
    for (const std::string& s : {std::string(48, 'A'), std::string(48, 'G'), random_sequence(48, 7),
                                 random_sequence(48, 8), "ACGT" + std::string(44, 'C')}) {
        const Outcome o = expect_as_double_loop(s, 2009);
        EXPECT_EQ(o.full_at, -1);
        EXPECT_GE(o.entries, 3330);
        EXPECT_LE(o.entries, 3333);
    }
    // Forty-nine: a homopolymer overflows, while this mixed sequence makes
    // its 3450th entry with the loop's last pair and completes.
    EXPECT_EQ(expect_as_double_loop(std::string(49, 'A'), 2009).full_at, 290);
    const Outcome mixed = expect_as_double_loop("TGCTGTGTCCACCCCATCGGACTGGCATTTTTATTACACTCAGAAACAG", 2009);
    EXPECT_EQ(mixed.full_at, -1);
    EXPECT_EQ(mixed.entries, 3450);
}

TEST(ReadDnagolik, AsTheDoubleLoopOnALongModel2007Duplex)
{
    EXPECT_GT(expect_as_double_loop(random_sequence(3000, 3000), 2007).entries, 3000 * 20);
}

// Without fixed capacities the table is that of quenlix wherever quenlix
// completes (the distant sugars of model 2009 left to the rule), and the
// double loop's past every limit of quenlix.
TEST(ReadDnagolik, WithoutFixedCapacitiesAsTheDoubleLoop)
{
    for (int model : {2007, 2009})
        for (int nbp : {2, 3, 17, 48}) {
            const std::string sequence = random_sequence(nbp, std::uint32_t(100 + nbp));
            const Outcome fixed = expect_as_double_loop(sequence, model);
            const Outcome lifted = expect_as_double_loop(sequence, model, unlimited_capacities);
            ASSERT_EQ(fixed.full_at, -1);
            EXPECT_EQ(fixed.distant_sugars, lifted.distant_sugars);
            EXPECT_EQ(lifted.entries, fixed.entries - int(fixed.distant_sugars));
            if (nbp >= 17) {
                EXPECT_EQ(fixed.distant_sugars > 0, model == 2009); // beyond the contact cut-off
            }
        }
    // Model 2009 past its 48 base pairs: quenlix stops, the companions do not.
    for (int nbp : {49, 60, 200, 1000}) {
        const std::string sequence = nbp == 49 ? std::string(49, 'A') : random_sequence(nbp, std::uint32_t(nbp));
        if (nbp <= 60) {
            EXPECT_GE(expect_as_double_loop(sequence, 2009).full_at, 0);
        }
        const Outcome lifted = expect_as_double_loop(sequence, 2009, unlimited_capacities);
        EXPECT_EQ(lifted.full_at, -1);
        // The entries grow with the length, the distant sugars with its square.
        EXPECT_LT(lifted.entries, 20 * 6 * nbp);
        EXPECT_GT(lifted.distant_sugars, (long long)(nbp - 4) * (nbp - 4));
    }
}

TEST(ReadDnagolik, WithoutFixedCapacitiesPastTheLastBucketOfModel2007)
{
    // About 20 000 base pairs fill a hash bucket of quenlix.
    const std::string sequence = random_sequence(20500, 20500);
    RunState run = duplex_box(sequence, 2007);
    EXPECT_FAILURE(set_up_contacts(run), 12, "^The hash table isn't big enough\\. Increase 'hashsize' in read_golik");
    EXPECT_GT(expect_as_double_loop(sequence, 2007, unlimited_capacities).entries, 20500 * 20);
}

TEST(ReadDnagolik, Model2009LimitEndToEnd)
{
    struct Row {
        std::string sequence;
        int status;
        const char* last_line; // of standard output
    };
    const Row rows[] = {{std::string(49, 'A'), 12, "Increase TMPSIZE in read_dnagolik. a=290\n"},
                        {"TGCTGTGTCCACCCCATCGGACTGGCATTTTTATTACACTCAGAAACAG", 0, "seq.allatom.pdb\n"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sequence);
        ScratchDir dir;
        std::filesystem::copy_file(source_dir() + "/examples/coarse_grain.param", dir.file("coarse_grain.param"));
        write_file(dir.file("seq"), row.sequence + "\n");
        const CommandResult r = run_quenlix_binary({"seq", "300", "100", "2009"}, dir.path);
        EXPECT_EQ(r.status, row.status);
        const std::string last(row.last_line);
        ASSERT_GE(r.out.size(), last.size());
        EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
        for (const char* ext : {".crd", ".psf", ".pdb", ".allatom.pdb"})
            EXPECT_TRUE(file_exists(dir.file(std::string("seq") + ext))) << ext;
    }
}

// The search in blocks on several threads keeps the double loop's order:
// the same table, mean and pair table as on one thread, and the same message
// where the array fills (at the end of a row, inside one, with the last
// pair) or a bucket does.
TEST(ReadDnagolik, SearchOnSeveralThreadsAsOnOne)
{
    struct Case {
        const char* what;
        std::function<RunState()> box;
        Capacities capacities;
        int status; // -1: the stage completes
    };
    auto duplex = [](int nbp, int model) {
        return [nbp, model] {
            RunState run = duplex_box(random_sequence(nbp, std::uint32_t(nbp)), model);
            const NativePositions r{coordinate(run, &Atom::x), coordinate(run, &Atom::y), coordinate(run, &Atom::z)};
            for (Bond& b : run.sys.bond)
                b.r0 = std::sqrt((r.x[std::size_t(b.i)] - r.x[std::size_t(b.j)]) * (r.x[std::size_t(b.i)] - r.x[std::size_t(b.j)]) +
                                 (r.y[std::size_t(b.i)] - r.y[std::size_t(b.j)]) * (r.y[std::size_t(b.i)] - r.y[std::size_t(b.j)]) +
                                 (r.z[std::size_t(b.i)] - r.z[std::size_t(b.j)]) * (r.z[std::size_t(b.i)] - r.z[std::size_t(b.j)]));
            return run;
        };
    };
    auto bonds_to_last = [](int nsite, int from) {
        auto bonds = star(0, from);
        bonds.emplace_back(from, nsite - 1);
        return bonds;
    };
    // The star of site 0 fills its hash bucket too: the array alone is fixed.
    Capacities array_only = fixed_capacities;
    array_only.fixed_hash_buckets = false;
    const Case cases[] = {
        {"3000 bp, model 2007", duplex(3000, 2007), fixed_capacities, -1},
        {"3000 bp, model 2007, lifted", duplex(3000, 2007), unlimited_capacities, -1},
        {"200 bp, model 2009: the array fills", duplex(200, 2009), fixed_capacities, 12},
        {"200 bp, model 2009, lifted", duplex(200, 2009), unlimited_capacities, -1},
        {"full at the end of row 0", [] { return bonded_chain(2001, star(0, 2000), 20); }, array_only, 12},
        {"full inside row 0", [] { return bonded_chain(2100, star(0, 2000), 20); }, array_only, 12},
        {"full with the very last pair", [bonds_to_last] { return bonded_chain(2001, bonds_to_last(2001, 1999), 20); },
         array_only, -1},
        {"a full bucket", [] { return bonded_chain(1500, star(0, 1400), 100); }, fixed_capacities, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunState one = c.box(), four = c.box();
        const Failure f1 = failure_of([&] { read_box(one, c.capacities, 1); });
        const Failure f4 = failure_of([&] { read_box(four, c.capacities, 4); });
        EXPECT_EQ(f1.status, c.status) << f1.message;
        EXPECT_EQ(f4.status, f1.status);
        EXPECT_EQ(f4.message, f1.message);
        if (f1.status != -1)
            continue;
        ASSERT_EQ(four.contacts.xintN, one.contacts.xintN);
        ASSERT_GT(one.contacts.xintN, 0);
        for (int e = 0; e < one.contacts.xintN; ++e) {
            const ContactEntry& a = one.contacts.xint[std::size_t(e)];
            const ContactEntry& b = four.contacts.xint[std::size_t(e)];
            ASSERT_TRUE(a.first == b.first && a.second == b.second && a.kind == b.kind &&
                        std::memcmp(&a.sigma, &b.sigma, sizeof a.sigma) == 0)
                << "entry " << e;
        }
        EXPECT_EQ(std::memcmp(&four.contacts.golik.mean_contact_distance, &one.contacts.golik.mean_contact_distance,
                              sizeof(double)),
                  0);
    }
}

} // namespace
} // namespace quenlix::test
