// Topology parameter assignment: matching of bonds, bends and torsions by
// type number, the messages of a missing parameter, the per-site records and
// the pair table.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "forcefield/forcefield.h"
#include "forcefield/forcefield_fixture.h"
#include "test_support.h"

namespace quenlix {
namespace {

using test::exactly;
using test::hand_built_model;
using test::set_up_system;
using test::SystemSetUp;

constexpr int none = -1; // no entry matches: the run stops

// Four sites of the given types at the start of a 2-base-pair model.
SystemSetUp chain_of_types(int t0, int t1, int t2, int t3)
{
    // Two base pairs give ten sites, and those after the fourth keep the fixture's default type 2.
    // The given types overwrite the first four whatever their place in the strand, so a test can
    // pick the types a term joins without building a real sequence.
    SystemSetUp run = hand_built_model(2);
    const int types[4] = {t0, t1, t2, t3};
    for (int s = 0; s < 4; ++s)
        run.built.site[std::size_t(s)].type = types[s];
    return run;
}

// The bond joins sites 0 and 1, whose types are 1 and 2, and an entry matches with its two types
// in either order. When several entries match, the one nearest the start of the table is used,
// even if a later one has the types in the bond's own order.
TEST(AssignParameters, BondTakesFirstEntryInEitherOrder)
{
    struct Case {
        std::vector<BondProp> entries;
        int expected;
    };
    // In the last case entry 0 (1-3) does not fit, entry 1 (2-1) fits backwards and is taken, and
    // entry 2 (1-2) is never used. The bond therefore gets length 3.75 and force constant 4.184 *
    // 20 = 83.68.
    const Case cases[] = {
        {{{1, 2, 10.0, 3.5}}, 0},
        {{{2, 1, 10.0, 3.5}}, 0},                                      // written backwards
        {{{1, 3, 1.0, 1.0}, {2, 1, 20.0, 3.75}, {1, 2, 30.0, 4.0}}, 1}, // first in file order
    };
    for (const Case& c : cases) {
        SystemSetUp run = chain_of_types(1, 2, 2, 2);
        // The model holds the list and its count separately, so a test that adds a bonded term has
        // to set both.
        run.built.topo_bond = {{0, 1}};
        run.built.topo_nbond = 1;
        run.params.bond_prop = c.entries;
        set_up_system(run);
        const BondProp& e = c.entries[std::size_t(c.expected)];
        ASSERT_EQ(run.sys.nbond, 1);
        const Bond& b = run.sys.bond[0];
        EXPECT_EQ(b.i, 0);
        EXPECT_EQ(b.j, 1);
        // Lengths are copied as they stand, while energies go from kcal/mol to kJ/mol by the
        // factor 4.184. The comparisons are exact, so the set-up has to do the same arithmetic as
        // the test, not just come close to it.
        EXPECT_EQ(b.r0, e.b0);
        EXPECT_EQ(b.kb, 4.184 * e.kb);
        // The array is 100 entries longer than the one bond in it. Code that walks the bonds must
        // therefore stop at nbond and not at the size of the array.
        EXPECT_EQ(run.sys.bond.size(), 101u);
    }
}

// The middle type of an entry is the apex and must equal the type of the bend's middle site. The
// two outer types may be swapped, and again the first entry that fits is taken.
TEST(AssignParameters, BendTakesFirstEntryWithTheSameApex)
{
    struct Case {
        std::vector<BendProp> entries;
        int expected;
    };
    // The sites have types 1, 2 and 3, so the apex is 2. In the last case entries 0 and 1 hold the
    // same three types around apex 1 and 3 and are passed over, and entry 2 (3-2-1) is taken
    // before entry 3 (1-2-3), which gives 100 degrees and 3.0 * 4.184.
    const Case cases[] = {
        {{{1, 2, 3, 10.0, 110.0}}, 0},
        {{{3, 2, 1, 10.0, 110.0}}, 0}, // outer types swapped
        {{{2, 1, 3, 1.0, 90.0}, {1, 3, 2, 2.0, 95.0}, {3, 2, 1, 3.0, 100.0}, {1, 2, 3, 4.0, 105.0}}, 2},
    };
    for (const Case& c : cases) {
        SystemSetUp run = chain_of_types(1, 2, 3, 2);
        run.built.topo_bend = {{0, 1, 2}};
        run.built.topo_nbend = 1;
        run.params.bend_prop = c.entries;
        set_up_system(run);
        const BendProp& e = c.entries[std::size_t(c.expected)];
        const Bend& b = run.sys.bend[0];
        EXPECT_EQ((std::array<int, 3>{b.i, b.j, b.k}), (std::array<int, 3>{0, 1, 2}));
        // Angles are stored in radians. Multiplying by pi before dividing by 180 matters here,
        // because another order can round differently and the comparison is exact.
        EXPECT_EQ(b.theta0, e.theta0 * std::numbers::pi / 180);
        EXPECT_EQ(b.ktheta, 4.184 * e.ktheta);
    }
}

DihedralProp entry(int t1, int t2, int t3, int t4, double kchi, double mult, double delta)
{
    return DihedralProp{t1, t2, t3, t4, kchi, mult, delta};
}

// The first entry that fits decides how a torsion is filled. If it is a wildcard, with type 100 at
// both ends, it becomes the only term. If it is exact, each later exact entry adds a term in file
// order and later wildcards are ignored. Both kinds may be written backwards.
TEST(AssignParameters, TorsionTermsFromExactAndWildcardEntries)
{
    struct Case {
        const char* what;
        std::vector<DihedralProp> entries;
        std::vector<int> terms; // entries that become the terms, in slot order
    };
    // The torsion has types 2-1-2-3. In the second case entry 0 (3-2-1-2) is that order reversed,
    // entry 1 has other types and entry 2 fits directly, so slot 0 gets 4.184 * 0.5 and slot 1
    // gets 4.184 * 0.25 with multiplicity 3 and -60 degrees in radians.
    const Case cases[] = {
        {"one exact", {entry(2, 1, 2, 3, 0.5, 1, 30)}, {0}},
        {"two exact, one backwards, in file order",
         {entry(3, 2, 1, 2, 0.5, 1, 30), entry(2, 2, 2, 2, 9, 9, 9), entry(2, 1, 2, 3, 0.25, 3, -60)},
         {0, 2}},
        {"wildcard only, middle backwards", {entry(100, 2, 1, 100, 0.75, 2, 180)}, {0}},
        {"wildcard before exact wins", {entry(100, 1, 2, 100, 0.75, 2, 180), entry(2, 1, 2, 3, 0.5, 1, 30)}, {0}},
        {"wildcard after exact is ignored",
         {entry(2, 1, 2, 3, 0.5, 1, 30), entry(100, 1, 2, 100, 0.75, 2, 180), entry(3, 2, 1, 2, 0.25, 3, 90)},
         {0, 2}},
        {"wildcard with other middle types is skipped",
         {entry(100, 1, 1, 100, 9, 9, 9), entry(100, 2, 1, 100, 0.75, 2, 180)}, {1}},
    };
    for (const Case& c : cases) {
        SystemSetUp run = chain_of_types(2, 1, 2, 3);
        run.built.topo_tors = {{0, 1, 2, 3}};
        run.built.topo_ntors = 1;
        run.params.dihedral_prop = c.entries;
        set_up_system(run);
        const Torsion& t = run.sys.tors[0];
        EXPECT_EQ((std::array<int, 4>{t.i, t.j, t.k, t.l}), (std::array<int, 4>{0, 1, 2, 3})) << c.what;
        // This counts the terms beyond the first, so a torsion with a single term has 0 here and
        // not 1.
        EXPECT_EQ(t.nmore, int(c.terms.size()) - 1) << c.what;
        // The loop visits every slot a torsion can have, not just the filled ones, so that a term
        // too many is noticed as well.
        for (int slot = 0; slot < max_torsion_terms; ++slot) {
            const TorsionTerm term = torsion_term(run.sys, t, slot);
            if (std::size_t(slot) < c.terms.size()) {
                const DihedralProp& e = c.entries[std::size_t(c.terms[std::size_t(slot)])];
                EXPECT_EQ(term.kchi, 4.184 * e.kchi) << c.what << " slot " << slot;
                EXPECT_EQ(term.mult, e.mult) << c.what << " slot " << slot;
                EXPECT_EQ(term.delta, e.delta * std::numbers::pi / 180) << c.what << " slot " << slot;
            } else {
                EXPECT_TRUE(term.kchi == 0 && term.mult == 0 && term.delta == 0) << c.what << " slot " << slot;
            }
        }
    }
}

// The model has no terms and the parameter tables are empty too, so the set-up may not demand an
// entry that no term asks for.
TEST(AssignParameters, EmptyBondListNeedsNoBondEntries)
{
    SystemSetUp run = hand_built_model(2);
    set_up_system(run);
    EXPECT_EQ(run.sys.nbond, 0);
    EXPECT_EQ(run.sys.nbend, 0);
    EXPECT_EQ(run.sys.ntors, 0);
}

TEST(AssignParametersDeathTest, TermWithoutParametersStopsTheRun)
{
    struct Case {
        const char* what;
        void (*prepare)(SystemSetUp&);
        const char* message;
    };
    // The sites have types 2, 1, 2 and 3. Bond and bend messages number the atoms from 1, so the
    // bond {0, 1} is reported as atoms 1 and 2, while dihedral messages give the types instead.
    const Case cases[] = {
        {"bond, empty table",
         [](SystemSetUp& r) { r.built.topo_bond = {{0, 1}}; },
         "ERROR: bond parameters not defined between atoms 1 and 2 !!!\n"},
        {"bond, only other pairs",
         [](SystemSetUp& r) {
             // The first bond (types 2-1) finds its entry and the second (types 2-3) does not, so
             // the message must name the bond that failed and not the first one in the list.
             r.built.topo_bond = {{0, 1}, {2, 3}};
             r.params.bond_prop = {{2, 1, 1, 1}, {1, 1, 1, 1}};
         },
         "ERROR: bond parameters not defined between atoms 3 and 4 !!!\n"},
        {"bond before bend",
         [](SystemSetUp& r) {
             // Neither term has an entry. Bonds are matched before bends, so the bond is the one
             // reported.
             r.built.topo_bond = {{0, 1}};
             r.built.topo_bend = {{0, 1, 2}};
         },
         "ERROR: bond parameters not defined between atoms 1 and 2 !!!\n"},
        {"bend, other apex only",
         [](SystemSetUp& r) {
             // The apex of this bend has type 1, while both entries have type 2 in the middle. The
             // atoms are reported in the order of the bend, 3, 2, 1, and are not sorted.
             r.built.topo_bend = {{2, 1, 0}};
             r.params.bend_prop = {{2, 2, 1, 1, 1}, {1, 2, 2, 1, 1}};
         },
         "ERROR: bend parameter not defined between atoms 3, 2, 1 !!!\n"},
        {"dihedral, types in the torsion's order",
         [](SystemSetUp& r) {
             // This torsion has types 3-2-1-2. The first entry is a wildcard with the wrong middle
             // types. The second would fit backwards if its 100 stood for any type, but 100 counts
             // as a wildcard only when it is at both ends.
             r.built.topo_tors = {{3, 2, 1, 0}};
             r.params.dihedral_prop = {entry(100, 1, 1, 100, 1, 1, 1), entry(100, 1, 2, 3, 1, 1, 1)};
         },
         "ERROR: dihedral parameters not defined for atom types\t3\t2\t1\t2!!!\n"},
        {"dihedral, seven exact entries",
         [](SystemSetUp& r) {
             r.built.topo_tors = {{0, 1, 2, 3}};
             r.params.dihedral_prop.assign(7, entry(2, 1, 2, 3, 1, 1, 1));
         },
         "ERROR: configuration file coarse_grain.param: more than 6 dihedral entries for atom "
         "types\t2\t1\t2\t3!!!\n"},
    };
    for (const Case& c : cases) {
        SystemSetUp run = chain_of_types(2, 1, 2, 3);
        c.prepare(run);
        // The counts are taken from the lists after the case has filled them, so a case needs to
        // fill only the lists.
        run.built.topo_nbond = int(run.built.topo_bond.size());
        run.built.topo_nbend = int(run.built.topo_bend.size());
        run.built.topo_ntors = int(run.built.topo_tors.size());
        SCOPED_TRACE(c.what);
        EXPECT_FAILURE(set_up_system(run), 1, exactly(c.message));
    }
}

TEST(AssignParameters, SitesResiduesAndPerSiteRecordsOfTheDuplex)
{
    SystemSetUp run = hand_built_model(10);
    BuiltModel& built = run.built;
    // The pattern repeats every 14 sites and ends in type 9, which no entry below declares, so
    // sites 13, 27, 41 and 55 test the undeclared type.
    const int types[] = {2, 3, 1, 2, 4, 1, 2, 5, 1, 2, 6, 1, 2, 9};
    for (std::size_t s = 0; s < built.site.size(); ++s) {
        built.site[s].type = types[s % 14];
        built.site[s].charge = built.site[s].type == 1 ? -1.0 : 0.0;
    }
    Parameters& p = run.params;
    // Entry n declares type n + 1, which is what lets the mass check below index by type - 1. "S2"
    // declares type 2 a second time with mass 1.0, and that mass must not replace the 83.1104 of
    // "S".
    p.atom_type = {{"P", 1, 94.9696}, {"S", 2, 83.1104}, {"A", 3, 134.122}, {"G", 4, 150.1214},
                   {"T", 5, 125.1078}, {"C", 6, 110.0964}, {"S2", 2, 1.0}};
    p.lj_eps[0][2] = -0.15;
    p.lj_rmin_half[0][2] = 3.1;
    p.lj_eps[1][2] = -7.0; // the second set is not used here
    set_up_system(run);

    const SystemState& sys = run.sys;
    for (int s = 0; s < 58; ++s) {
        const Atom& a = sys.atom[std::size_t(s)];
        const BuiltSite& b = built.site[std::size_t(s)];
        EXPECT_EQ(a.imol, s < 29 ? 0 : 1) << s;
        EXPECT_EQ(a.type, b.type) << s;
        EXPECT_EQ(a.resid, b.resid) << s;
        EXPECT_EQ(a.charge, b.charge) << s;
        const SiteParams& q = sys.pott[std::size_t(s)];
        EXPECT_EQ(q.charge, b.charge) << s;
        // The first entry of the type gives the mass; an undeclared type has none.
        EXPECT_EQ(q.mass, b.type == 9 ? 0.0 : p.atom_type[std::size_t(b.type - 1)].mass) << s;
    }
    for (int r = 0; r < 20; ++r)
        EXPECT_EQ(sys.residue[std::size_t(r)].imol, r < 10 ? 0 : 1) << r;
    // Site 0 has type 2. The table holds half of rmin and a negative depth, so the site gets 2 *
    // 3.1 = 6.2 and a positive eps of 0.6276.
    const SiteParams& sugar = sys.pott[0];
    EXPECT_EQ(sugar.rmin, 2 * 3.1);
    EXPECT_EQ(sugar.eps, -4.184 * -0.15);
    // Site 1 has type 3, which was given no non-bonded values, so its record stays at zero and the
    // run goes on.
    EXPECT_EQ(sys.pott[1].rmin, 0.0);
    // The 58 sites are followed by 100 spare records, as the bond is above.
    EXPECT_EQ(sys.pott.size(), 158u);

    ASSERT_EQ(sys.ljset.size(), std::size_t(ljset_size) * ljset_size);
    // 299 is the highest type number the parameter reader accepts, so this pair must lie within
    // the table. No site has that type and its entry is zero.
    const LjPair& last = ljset_at(sys.ljset, 299, 299);
    EXPECT_TRUE(last.sigma == 0 && last.kind == 0 && last.cut2 == 0);
}

} // namespace
} // namespace quenlix
