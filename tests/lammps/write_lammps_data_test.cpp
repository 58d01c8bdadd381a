// lammps_data_text: counts that match the sections, ids from 1, the natives
// as bonds of one zero-energy type after the bonds, and every number read
// back to the very double it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "energy/energy_fixture.h"
#include "lammps/lammps.h"
#include "lammps/lammps_fixture.h"

namespace quenlix::test {
namespace {

// Writes models out as LAMMPS data text, parses the text back into header lines and sections, and
// compares these with the model they came from. A small model is checked against literal lines,
// then with its angles and dihedrals removed, and then with one atom type per site. A built duplex
// is compared term by term with its run state, for both model versions. Indices in the model start
// at 0 and ids in the file at 1, so many expected values add one.
TEST(WriteLammpsData, SmallModelLineByLine)
{
    const LammpsModel m = small_model();
    const std::string text = lammps_data_text(m);
    EXPECT_EQ(text.rfind("LAMMPS data file: a small model\n", 0), 0u);
    const DataFile d = parse_data_file(text);
    // The order matters to LAMMPS, which refuses Bonds, Angles or Dihedrals that come before
    // Atoms.
    EXPECT_EQ(d.order, (std::vector<std::string>{"Masses", "Bond Coeffs", "Angle Coeffs", "Dihedral Coeffs", "Atoms",
                                                 "Bonds", "Angles", "Dihedrals"}));
    EXPECT_EQ(header_count(d, "atoms"), 4);
    EXPECT_EQ(header_count(d, "atom types"), 7);
    // One real bond and one native pair: the pair is written as a second bond with a type of its
    // own.
    EXPECT_EQ(header_count(d, "bonds"), 2);
    EXPECT_EQ(header_count(d, "bond types"), 2);
    EXPECT_EQ(header_count(d, "angle types"), 1);
    EXPECT_EQ(header_count(d, "dihedral types"), 1);

    ASSERT_EQ(d.section.at("Masses").size(), 7u);
    EXPECT_EQ(d.section.at("Masses")[6], "7 97.5");
    // With two bond styles in one file each line has to name its style. After the style class2
    // come the rest length and the quadratic, cubic and quartic coefficients, here with no cubic
    // term. 0.3333333333333333 has just the digits needed to read back to the same double.
    EXPECT_EQ(d.section.at("Bond Coeffs"), (std::vector<std::string>{"1 class2 0.3333333333333333 0.184 0 18.4", "2 zero"}));
    EXPECT_EQ(d.section.at("Angle Coeffs"), (std::vector<std::string>{"1 257.6 0.30000000000000004"}));
    EXPECT_EQ(d.section.at("Dihedral Coeffs"), (std::vector<std::string>{"1 5.152 -0.3333333333333333 0 0 0 0"}));
    // The second line is the native pair: bond id 2, type 2, between atoms 1 and 4. It carries on
    // the numbering of the real bonds.
    EXPECT_EQ(d.section.at("Bonds"), (std::vector<std::string>{"1 1 1 2", "2 2 1 4"}));
    EXPECT_EQ(d.section.at("Angles"), (std::vector<std::string>{"1 1 1 2 4"}));
    EXPECT_EQ(d.section.at("Dihedrals"), (std::vector<std::string>{"1 1 1 2 3 4"}));

    // id molecule type charge x y z, coordinates bit for bit
    const std::vector<std::string>& atoms = d.section.at("Atoms");
    ASSERT_EQ(atoms.size(), 4u);
    EXPECT_EQ(atoms[0], "1 1 1 -1 0.30000000000000004 -0 1e-07");
    for (std::size_t s = 0; s < atoms.size(); ++s) {
        const std::vector<std::string> w = words_of(atoms[s]);
        ASSERT_EQ(w.size(), 7u);
        EXPECT_EQ(w[0], std::to_string(s + 1));
        EXPECT_EQ(w[1], std::to_string(m.site[s].molecule));
        EXPECT_EQ(w[2], std::to_string(m.site[s].type));
        // The coordinates are words 4 to 6 of the atom line. They are compared by bits because ==
        // takes -0 and 0 as equal and would miss a lost sign, such as that of the first atom's y.
        const double xyz[3] = {m.site[s].x, m.site[s].y, m.site[s].z};
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(same_bits(read_double(w[std::size_t(4 + c)]), xyz[c])) << w[std::size_t(4 + c)];
    }

    // Every site inside the box.
    const char* axes[] = {"xlo xhi", "ylo yhi", "zlo zhi"};
    for (int c = 0; c < 3; ++c) {
        bool found = false;
        for (const std::string& line : d.header) {
            const std::vector<std::string> w = words_of(line);
            // A bounds line has four words, two numbers and two axis names. The size test comes
            // first so that w[2] and w[3] are not read from shorter lines, such as "4 atoms".
            if (w.size() != 4 || w[2] + " " + w[3] != axes[c])
                continue;
            found = true;
            for (const LammpsSite& s : m.site) {
                const double v = c == 0 ? s.x : c == 1 ? s.y : s.z;
                // Strict on both sides: a site lying exactly on a face of the box fails.
                EXPECT_LT(read_double(w[0]), v);
                EXPECT_GT(read_double(w[1]), v);
            }
        }
        // Without this a missing bounds line would pass unnoticed, as the comparisons above would
        // not run.
        EXPECT_TRUE(found) << axes[c];
    }
}

TEST(WriteLammpsData, NoAngleOrDihedralSectionsWhenThereAreNone)
{
    LammpsModel m = small_model();
    m.angle.clear();
    m.dihedral.clear();
    const DataFile d = parse_data_file(lammps_data_text(m));
    EXPECT_EQ(d.order, (std::vector<std::string>{"Masses", "Bond Coeffs", "Atoms", "Bonds"}));
    EXPECT_EQ(header_count(d, "angles"), 0);
    EXPECT_EQ(header_count(d, "dihedrals"), 0);
    // The counts stay in the header as 0, but the lines for the types are left out; -1 is what
    // header_count gives for those.
    EXPECT_EQ(header_count(d, "angle types"), -1);
    EXPECT_EQ(header_count(d, "dihedral types"), -1);
}

// A built duplex: the counts match the sections, the positions are those
// quenlix evaluates, and each bonded term's reference reads back exactly.
TEST(WriteLammpsData, BuiltDuplexReadsBackToTheSetUp)
{
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        ScratchDir dir;
        const RunState run = built_duplex(dir, "ACGTTGCAAGCT", model);
        // The model is mapped from the same run state that the checks below read, so the two can
        // be compared without any tolerance.
        const LammpsModel m = map_to_lammps(run.params, run.sys, run.contacts, run.settings.model_version, run.settings.solution);
        const DataFile d = parse_data_file(lammps_data_text(m));
        const int nsite = run.sys.box.nsite;
        const int nbond = run.sys.nbond;
        EXPECT_EQ(header_count(d, "atoms"), nsite);
        EXPECT_EQ(header_count(d, "bonds"), long(d.section.at("Bonds").size()));
        EXPECT_EQ(header_count(d, "bonds"), long(nbond + m.native.size()));
        // Each bond has a type of its own, and the natives share one more, however many there are.
        EXPECT_EQ(header_count(d, "bond types"), nbond + 1);
        EXPECT_EQ(header_count(d, "angles"), run.sys.nbend);
        EXPECT_EQ(header_count(d, "angle types"), run.sys.nbend);
        EXPECT_EQ(header_count(d, "dihedrals"), run.sys.ntors);
        // Tied only to the length of its own section and not to ntors, unlike the angle types,
        // which must equal nbend.
        EXPECT_EQ(header_count(d, "dihedral types"), long(d.section.at("Dihedral Coeffs").size()));

        const std::vector<std::string>& atoms = d.section.at("Atoms");
        ASSERT_EQ(atoms.size(), std::size_t(nsite));
        for (int n = 0; n < nsite; ++n) {
            const Atom& a = run.sys.atom[std::size_t(n)];
            const std::vector<std::string> w = words_of(atoms[std::size_t(n)]);
            ASSERT_EQ(w.size(), 7u);
            EXPECT_TRUE(same_bits(read_double(w[4]), a.x) && same_bits(read_double(w[5]), a.y) &&
                        same_bits(read_double(w[6]), a.z))
                << atoms[std::size_t(n)];
            // The charge is compared by value, so 0 and -0 count as equal here, unlike in the
            // coordinates.
            EXPECT_EQ(read_double(w[3]), run.sys.pott[std::size_t(n)].charge);
        }

        const std::vector<std::string>& coeffs = d.section.at("Bond Coeffs");
        const std::vector<std::string>& bonds = d.section.at("Bonds");
        ASSERT_EQ(coeffs.size(), std::size_t(nbond + 1));
        EXPECT_EQ(coeffs.back(), std::to_string(nbond + 1) + " zero");
        for (int n = 0; n < nbond; ++n) {
            const Bond& b = run.sys.bond[std::size_t(n)];
            const std::vector<std::string> c = words_of(coeffs[std::size_t(n)]);
            // Type number, style, rest length and three coefficients. The style pushes the rest
            // length to index 2.
            ASSERT_EQ(c.size(), 6u);
            EXPECT_EQ(c[1], "class2");
            EXPECT_TRUE(same_bits(read_double(c[2]), b.r0)) << coeffs[std::size_t(n)];
            // Bond id and type are the same number: for n = 2 the line begins "3 3", followed by
            // the two atom ids.
            EXPECT_EQ(bonds[std::size_t(n)], std::to_string(n + 1) + " " + std::to_string(n + 1) + " " +
                                                 std::to_string(b.i + 1) + " " + std::to_string(b.j + 1));
        }
        // The natives begin right after the last real bond. With nbond = 10 the first would have
        // id 11, and all of them type 11.
        for (std::size_t n = 0; n < m.native.size(); ++n)
            EXPECT_EQ(bonds[std::size_t(nbond) + n], std::to_string(nbond + n + 1) + " " + std::to_string(nbond + 1) +
                                                         " " + std::to_string(m.native[n].i + 1) + " " +
                                                         std::to_string(m.native[n].j + 1));
    }
}

// One atom type per site: the sites of each model type a contiguous range
// in site order, the ranges in the order of the model types, each type's
// mass that of its site's kind; the bonds without the natives.
TEST(WriteLammpsData, SiteTypesInRangesOfTheModelTypes)
{
    LammpsModel m = small_model();
    m.site.push_back({1, 1, -1, 4, 5, 6});  // a second phosphate, after a site of another type
    m.site.push_back({2, 3, 0, -4, -5, -6}); // a second A
    // Changes the model itself, so it has to come before the text is written. The native pair is
    // no longer written as a bond, which leaves one bond of one type; with a single style left,
    // the coefficient line below drops the name class2.
    use_site_types(m);
    const DataFile d = parse_data_file(lammps_data_text(m));
    EXPECT_EQ(header_count(d, "atom types"), 6);
    EXPECT_EQ(header_count(d, "bonds"), 1);
    EXPECT_EQ(header_count(d, "bond types"), 1);
    EXPECT_EQ(d.section.at("Bond Coeffs"), (std::vector<std::string>{"1 0.3333333333333333 0.184 0 18.4"}));
    EXPECT_EQ(d.section.at("Bonds"), (std::vector<std::string>{"1 1 1 2"}));
    // Sites P, S, S2, A, P, A: P 1-2, S 3, A 4-5, S2 6.
    const int want_type[] = {1, 3, 6, 4, 2, 5};
    const std::vector<std::string>& atoms = d.section.at("Atoms");
    ASSERT_EQ(atoms.size(), 6u);
    for (std::size_t s = 0; s < atoms.size(); ++s)
        EXPECT_EQ(words_of(atoms[s])[2], std::to_string(want_type[s])) << s;
    // first and last are indexed by the model type and hold the file types at the two ends of its
    // range: the two sites of type 1 get the range 1 to 2.
    const SiteTypes t = site_types_of(m);
    EXPECT_EQ(t.type, std::vector<int>(std::begin(want_type), std::end(want_type)));
    EXPECT_EQ(t.first[1], 1);
    EXPECT_EQ(t.last[1], 2);
    // A model type without sites has its last below its first, so a loop from first to last does
    // nothing for it.
    EXPECT_LT(t.last[4], t.first[4]); // no G
    const std::vector<std::string>& masses = d.section.at("Masses");
    ASSERT_EQ(masses.size(), 6u);
    const int kind_of_type[] = {1, 1, 2, 3, 3, 7};
    // Entry k belongs to file type k + 1, and its kind indexes m.mass directly, without
    // subtracting one. File type 6 is of kind 7, so it must carry m.mass[7].
    for (std::size_t k = 0; k < masses.size(); ++k) {
        const std::vector<std::string> w = words_of(masses[k]);
        EXPECT_EQ(w[0], std::to_string(k + 1));
        EXPECT_TRUE(same_bits(read_double(w[1]), m.mass[std::size_t(kind_of_type[k])])) << masses[k];
    }
}

} // namespace
} // namespace quenlix::test
