// The parameter file reader: the lexical rules, the section layout, name
// resolution, and the refusal of files it cannot read safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcefield/forcefield.h"
#include "forcefield/forcefield_fixture.h"
#include "test_support.h"

namespace quenlix {
namespace {

using test::exactly;
using test::ScratchDir;
using test::test_data;
using test::write_file;

Parameters read_file_at(const std::string& path) { return read_parameters(path); }

Parameters read_fixture(const std::string& name) { return read_file_at(test_data("params/" + name)); }

// Many of the checks look at the second record of a table, which comes out right only if the first
// was read to its exact end. Type names are resolved to the declared numbers, so the records hold
// numbers and no names.
TEST(ReadParameters, RecordsOnePerLineFillEveryTable)
{
    const Parameters p = read_fixture("compact.param");
    ASSERT_EQ(p.ntypes, 4);
    ASSERT_EQ(p.atom_type.size(), 4u);
    EXPECT_STREQ(p.atom_type[3].name, "T");
    EXPECT_EQ(p.atom_type[3].type, 7); // type numbers are the file's, not positions
    EXPECT_EQ(p.atom_type[2].mass, 134.12);

    ASSERT_EQ(p.nbond_prop, 2);
    EXPECT_EQ(p.bond_prop[1].t1, 2);
    EXPECT_EQ(p.bond_prop[1].t2, 3);
    EXPECT_EQ(p.bond_prop[1].kb, 15.0); // kcal/mol/Å², unconverted
    EXPECT_EQ(p.bond_prop[1].b0, 6.43);

    ASSERT_EQ(p.nbend_prop, 2);
    EXPECT_EQ(p.bend_prop[1].t1, 2);
    EXPECT_EQ(p.bend_prop[1].t2, 1);
    EXPECT_EQ(p.bend_prop[1].t3, 2);
    EXPECT_EQ(p.bend_prop[0].theta0, 110.8); // degrees, unconverted

    ASSERT_EQ(p.ndihedral_prop, 2);
    EXPECT_EQ(p.dihedral_prop[1].t4, 3);
    EXPECT_EQ(p.dihedral_prop[1].kchi, 0.3);
    EXPECT_EQ(p.dihedral_prop[1].mult, 2.0);
    EXPECT_EQ(p.dihedral_prop[1].delta, 180.0);

    // ntypes - 1 records per set, stored by type number.
    EXPECT_EQ(p.lj_eps[0][1], -0.20);
    EXPECT_EQ(p.lj_rmin_half[0][3], 2.90);
    // Four types leave three records in each set, and the two sets need not leave out the same
    // type. The first has none for type 7 and the second none for type 1, and the missing entries
    // read as zero.
    EXPECT_EQ(p.lj_eps[0][7], 0.0);
    EXPECT_EQ(p.lj_eps[1][1], 0.0);
    EXPECT_EQ(p.lj_rmin_half[1][7], 2.75);
    EXPECT_EQ(p.lj_eps[1][2], -0.25);

    ASSERT_EQ(p.nimproper_prop, 1);
    EXPECT_EQ(p.improper_prop[0].t4, 7);
    EXPECT_EQ(p.improper_prop[0].kpsi, 5.0);
    EXPECT_EQ(p.improper_prop[0].psi0, 30.0); // the middle number 99 is dropped

    ASSERT_EQ(p.nurey_prop, 1);
    EXPECT_EQ(p.urey_prop[0].t3, 3);
    EXPECT_EQ(p.urey_prop[0].kub, 2.5);
    EXPECT_EQ(p.urey_prop[0].s0, 2.2);

    ASSERT_EQ(p.nnbfix_prop, 1);
    EXPECT_EQ(p.nbfix_prop[0].t1, 1);
    EXPECT_EQ(p.nbfix_prop[0].t2, 2);
    EXPECT_EQ(p.nbfix_prop[0].emin, -0.5); // first number
    EXPECT_EQ(p.nbfix_prop[0].rmin, 6.0);  // second number
}

// The sizes are asserted before the loops over the records, so that indexing the second table
// stays in range. A failed assertion returns from this helper only, and the calling test goes on.
// The file names are not compared, since two files with the same tables still have different
// paths.
void expect_same_tables(const Parameters& a, const Parameters& b)
{
    ASSERT_EQ(a.ntypes, b.ntypes);
    for (std::size_t n = 0; n < a.atom_type.size(); ++n) {
        EXPECT_STREQ(a.atom_type[n].name, b.atom_type[n].name);
        EXPECT_EQ(a.atom_type[n].type, b.atom_type[n].type);
        EXPECT_EQ(a.atom_type[n].mass, b.atom_type[n].mass);
    }
    ASSERT_EQ(a.bond_prop.size(), b.bond_prop.size());
    for (std::size_t n = 0; n < a.bond_prop.size(); ++n) {
        const BondProp &x = a.bond_prop[n], &y = b.bond_prop[n];
        // The numbers are compared exactly, so two spellings of one value must be read as the same
        // double.
        EXPECT_TRUE(x.t1 == y.t1 && x.t2 == y.t2 && x.kb == y.kb && x.b0 == y.b0) << "bond " << n;
    }
    ASSERT_EQ(a.bend_prop.size(), b.bend_prop.size());
    for (std::size_t n = 0; n < a.bend_prop.size(); ++n) {
        const BendProp &x = a.bend_prop[n], &y = b.bend_prop[n];
        EXPECT_TRUE(x.t1 == y.t1 && x.t2 == y.t2 && x.t3 == y.t3 && x.ktheta == y.ktheta && x.theta0 == y.theta0)
            << "bend " << n;
    }
    ASSERT_EQ(a.dihedral_prop.size(), b.dihedral_prop.size());
    for (std::size_t n = 0; n < a.dihedral_prop.size(); ++n) {
        const DihedralProp &x = a.dihedral_prop[n], &y = b.dihedral_prop[n];
        EXPECT_TRUE(x.t1 == y.t1 && x.t2 == y.t2 && x.t3 == y.t3 && x.t4 == y.t4 && x.kchi == y.kchi &&
                    x.mult == y.mult && x.delta == y.delta)
            << "dihedral " << n;
    }
    // The whole arrays are compared, including types without a record, so a value stored under the
    // wrong type number shows up too.
    EXPECT_EQ(a.lj_eps, b.lj_eps);
    EXPECT_EQ(a.lj_rmin_half, b.lj_rmin_half);
    ASSERT_EQ(a.improper_prop.size(), b.improper_prop.size());
    for (std::size_t n = 0; n < a.improper_prop.size(); ++n) {
        const ImproperProp &x = a.improper_prop[n], &y = b.improper_prop[n];
        EXPECT_TRUE(x.t1 == y.t1 && x.t2 == y.t2 && x.t3 == y.t3 && x.t4 == y.t4 && x.kpsi == y.kpsi &&
                    x.psi0 == y.psi0);
    }
    ASSERT_EQ(a.urey_prop.size(), b.urey_prop.size());
    for (std::size_t n = 0; n < a.urey_prop.size(); ++n) {
        const UreyProp &x = a.urey_prop[n], &y = b.urey_prop[n];
        EXPECT_TRUE(x.t1 == y.t1 && x.t2 == y.t2 && x.t3 == y.t3 && x.kub == y.kub && x.s0 == y.s0);
    }
    ASSERT_EQ(a.nnbfix_prop, b.nnbfix_prop);
    ASSERT_EQ(a.nbfix_prop.size(), b.nbfix_prop.size());
    for (std::size_t n = 0; n < a.nbfix_prop.size(); ++n) {
        const NbfixProp &x = a.nbfix_prop[n], &y = b.nbfix_prop[n];
        EXPECT_TRUE(x.t1 == y.t1 && x.t2 == y.t2 && x.emin == y.emin && x.rmin == y.rmin);
    }
}

// Records split over lines and sharing lines, comments after every count,
// blank lines before the headers, other spellings of the numbers, "nbfix" in
// lower case and NBFIX not first on its line: the same tables.
TEST(ReadParameters, FieldsAreReadAcrossLinesAsOnOneLine)
{
    // The values of the compact file are checked one by one in the test above, so equality with it
    // is enough to check the scattered one.
    expect_same_tables(read_fixture("scattered.param"), read_fixture("compact.param"));
}

// With one type there are no non-bonded records at all, as a set has one fewer than the types, and
// the reader must go straight on to the next count. The only type here is numbered 2, so the
// number of types says nothing about the highest type number.
TEST(ReadParameters, OneTypeHasEmptyPerTypeSetsAndEmptyOverrideSection)
{
    const Parameters p = read_fixture("one_type.param");
    ASSERT_EQ(p.ntypes, 1);
    ASSERT_EQ(p.nbond_prop, 1);
    EXPECT_EQ(p.bond_prop[0].t1, 2);
    EXPECT_EQ(p.bond_prop[0].t2, 2);
    EXPECT_EQ(p.bond_prop[0].b0, 4.0);
    EXPECT_EQ(p.nbend_prop, 0);
    EXPECT_EQ(p.ndihedral_prop, 0);
    EXPECT_EQ(p.nimproper_prop, 0);
    EXPECT_EQ(p.nurey_prop, 0);
    EXPECT_EQ(p.nnbfix_prop, 0);
    EXPECT_TRUE(p.nbfix_prop.empty());
    // Every entry of both sets is checked, so a record read by mistake is found wherever it was
    // stored. The assertion ends the test at the first wrong entry instead of reporting each of
    // them.
    for (int row = 0; row < 2; ++row)
        for (int t = 0; t < max_type_number; ++t)
            ASSERT_TRUE(p.lj_eps[std::size_t(row)][std::size_t(t)] == 0 &&
                        p.lj_rmin_half[std::size_t(row)][std::size_t(t)] == 0);
}

// A name takes at most four characters, and a fifth begins the next field even without a blank
// between them. The rest of the record moves along by one field, so a name that is too long can
// still give a complete record with other types in it.
TEST(ReadParameters, FiveCharacterNameShiftsTheRecord)
{
    const Parameters p = read_fixture("five_char.param");
    ASSERT_EQ(p.nbond_prop, 1);
    // "PHOSP 20.0 3.75" is the names PHOS and P, then the two numbers.
    EXPECT_EQ(p.bond_prop[0].t1, 1);
    EXPECT_EQ(p.bond_prop[0].t2, 2);
    EXPECT_EQ(p.bond_prop[0].kb, 20.0);
    EXPECT_EQ(p.bond_prop[0].b0, 3.75);
    EXPECT_EQ(p.lj_rmin_half[0][2], 1.5);
    EXPECT_EQ(p.lj_rmin_half[1][1], 1.6);
}

// The override section may be missing. Reaching the end of the file here is accepted, while
// reaching it inside a record or before a required count stops the run.
TEST(ReadParameters, BlankLinesAfterTheLastRecordMeanNoOverrides)
{
    const Parameters p = read_fixture("no_nbfix.param");
    ASSERT_EQ(p.nurey_prop, 1);
    EXPECT_EQ(p.urey_prop[0].s0, 2.0);
    EXPECT_EQ(p.nnbfix_prop, 0);
    EXPECT_TRUE(p.nbfix_prop.empty());
}

// A name that was not declared becomes type 0 in a bonded record and the file is still accepted.
// Non-bonded records are stricter, and an undeclared name there stops the run, as one of the cases
// below shows.
TEST(ReadParameters, UnknownNamesInBondedRecordsResolveToZero)
{
    ScratchDir dir;
    // The text holds two types, two bonds, one bend and no dihedrals, then each non-bonded set
    // with its header line and single record, followed by a zero count. "P X" becomes 1 and 0, "Y
    // S" becomes 0 and 2, and "X Y Z" becomes three zeros.
    write_file(dir.file("p"), "t\n2\n1 P 1.0\n2 S 2.0\n2\nP X 1.0 2.0\nY S 3.0 4.0\n1\nX Y Z 1 2\n0\n"
                              "h\nS -0.1 2.0\n0\nh\nP -0.1 2.0\n0\n");
    const Parameters p = read_file_at(dir.file("p"));
    EXPECT_EQ(p.bond_prop[0].t1, 1);
    EXPECT_EQ(p.bond_prop[0].t2, 0);
    EXPECT_EQ(p.bond_prop[1].t1, 0);
    EXPECT_EQ(p.bond_prop[1].t2, 2);
    // The bitwise OR is zero only if all three types are zero.
    EXPECT_EQ(p.bend_prop[0].t1 | p.bend_prop[0].t2 | p.bend_prop[0].t3, 0);
}

// Valid up to the change each case makes; the base file has two types.
TEST(ReadParametersDeathTest, RefusesFilesItCannotReadSafely)
{
    struct Case {
        const char* text;
        const char* message; // after "ERROR: configuration file <name>"
    };
    // The message gives the line of the field that could not be read, or the last line when the
    // file ends too early. Numbers out of range, such as 99999999999 for a count or 1e999 for a
    // length, are quoted like any other text that is not a number. A count is checked against the
    // rest of the file before its records are read, so even 3 NBFIX records are refused when only
    // "P S 1 2" is left.
    const Case cases[] = {
        {"t\nx\n", ", line 2: expected the number of atom types, found \"x\""},
        {"t\n", ", line 1: expected the number of atom types, found the end of the file"},
        {"t\n99999999999\n", ", line 2: expected the number of atom types, found \"99999999999\""},
        {"t\n2\n1 P 1.0\n2 S 2.0\n-1\n",
         ", line 5: expected the number of bond records, found the negative count -1"},
        {"t\n2\n1 P 1.0\n2 S 2.0\n2000000000 bonds\nP S 1 2\n",
         ", line 5: expected the number of bond records, found 2000000000, more records than the rest of the file "
         "can hold"},
        {"t\n2\n1 P 1.0\n2 S 2.0\n2\nP S 1.0 2.0\nP\n  S 1.0\n",
         ", line 8: expected the length of a bond record, found the end of the file"},
        {"t\n2\n1 P 1.0\n2 S 2.0\n1\nP S abc 2.0\n",
         ", line 6: expected the force constant of a bond record, found \"abc\""},
        {"t\n2\n1 P 1.0\n2 S 2.0\n1\nP S 1.0 1e999\n",
         ", line 6: expected the length of a bond record, found \"1e999\""},
        {"t\n2\n1 P -.e1\n", ", line 3: expected the mass of an atom type, found \"-.e1\""},
        {"t\n2\n1 P 1.0\n300 S 2.0\n", ", line 4: expected a type number from 0 to 299, found 300"},
        {"t\n2\n-1 P 1.0\n", ", line 3: expected a type number from 0 to 299, found -1"},
        {"t\n2\n1 P 1.0\n2 S 2.0\n0\n0\n0\nheader\n",
         ", line 8: expected the type name of a non-bonded record, found the end of the file"},
        {"t\n2\n1 P 1.0\n2 S 2.0\n0\n0\n0\nheader\nQ -0.1 2.0\n",
         ", line 9: expected the name of a declared atom type, found \"Q\""},
        {"t\n2\n1 P 1.0\n2 S 2.0\n0\n0\n0\nh\nS -0.1 2.0\n0\nh\nP -0.1 2.0\n0\nNBFIX\n3\nP S 1 2\n",
         ", line 15: expected the number of NBFIX records, found 3, more records than the rest of the file can hold"},
        {"t\n2\n1 P 1.0\n2 S 2.0\n0\n0\n7\nP S S S 1 1 0\nP S S S 1 2 0\nP S S S 1 3 0\nP S S S 1 4 0\n"
         "P S S S 1 5 0\nP S S S 1 6 0\nP S S S 1 7 0\n",
         ", line 14: expected at most 6 dihedral records for atom types\t1\t2\t2\t2, found one more"},
        {"t\n2\n1 P 1.0\n2 S 2.0\n0\n0\n7\nP S S S 1 1 0\nS S S P 1 2 0\nP S S S 1 3 0\nS S S P 1 4 0\n"
         "P S S S 1 5 0\nS S S P 1 6 0\nP S S S 1 7 0\n",
         ", line 14: expected at most 6 dihedral records for atom types\t1\t2\t2\t2, found one more"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string path = dir.file("bad.param");
        write_file(path, c.text);
        // The reader names the file by the path it was given, so the expected message has to be
        // put together anew for each scratch directory.
        const std::string message = "ERROR: configuration file " + path + c.message + "\n";
        SCOPED_TRACE(c.text);
        EXPECT_FAILURE(read_file_at(path), 1, exactly(message));
    }
}

// The limit is six for one torsion, not six for the file. P S S S and its reverse come to six
// here, and P S S P is a torsion of its own, so the seventh record is accepted.
TEST(ReadParameters, SixExactDihedralsForOneTorsionAreAccepted)
{
    ScratchDir dir;
    // Six entries for one torsion, some written backwards, and one for another.
    write_file(dir.file("p"), "t\n2\n1 P 1.0\n2 S 2.0\n0\n0\n7\nP S S S 1 1 0\nS S S P 1 2 0\nP S S S 1 3 0\n"
                              "S S S P 1 4 0\nP S S P 1 5 0\nP S S S 1 6 0\nS S S P 1 7 0\nh\nS -0.1 2.0\n0\n"
                              "h\nP -0.1 2.0\n0\n");
    // All seven records are kept as they were written. Those of the same torsion are not merged
    // into one.
    EXPECT_EQ(read_file_at(dir.file("p")).ndihedral_prop, 7);
}

// A file that cannot be found has a message of its own, without a line number, and ends the run
// with the same status 1 as a file that cannot be read.
TEST(ReadParametersDeathTest, MissingFileIsReported)
{
    ScratchDir dir;
    const std::string path = dir.file("none.param");
    EXPECT_FAILURE(read_file_at(path), 1, exactly("ERROR: configuration file " + path + " does not exist!!!\n"));
}

// The whole tool, in a directory without the parameter file: the structure
// files are written first, then the run stops.
TEST(ReadParameters, RunWithoutParameterFileStopsAfterTheStructureFiles)
{
    ScratchDir dir;
    write_file(dir.file("seq.txt"), "ACGTA\n");
    // No parameter file is put into the directory, so the run is bound to fail, and what is tested
    // is how far it gets before that.
    const test::CommandResult r = test::run_quenlix_binary({"seq.txt", "300", "100", "2009"}, dir.path);
    EXPECT_EQ(r.status, 1);
    const std::string message = "ERROR: configuration file coarse_grain.param does not exist!!!\n";
    // The subtraction on the next line is unsigned, and with shorter output it would wrap round to
    // a huge position and make substr throw. This check ends the test first.
    ASSERT_GE(r.out.size(), message.size());
    // Only the end of the output is compared, so whatever the tool prints earlier is allowed, but
    // nothing may follow the error message.
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
    // The extensions are added to the full name of the sequence file, so the files are called
    // seq.txt.crd and so on, and the .txt is not replaced.
    for (const char* ext : {".crd", ".psf", ".pdb", ".allatom.pdb"})
        EXPECT_TRUE(test::file_exists(dir.file(std::string("seq.txt") + ext))) << ext;
}

} // namespace
} // namespace quenlix
