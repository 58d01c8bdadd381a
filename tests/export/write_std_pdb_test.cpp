// The standard PDB file: record columns, chains and TER records, CONECT by
// serial number, and the limits past which a model does not fit the format.
#include "export/export.h"
#include "export/export_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Two chains: a residue of three atoms with names of one, three and four
// characters, and a residue of one atom; two bonds.
ExportModel small_model()
{
    ExportModel m;
    m.name = "TEST";
    m.title = "TWO CHAINS";
    m.polymer_type = "polydeoxyribonucleotide";
    m.atom = {model_atom("P", "DA", "P", 0, 1, 1.0, -2.5, 3.25),
              model_atom("C5'", "DA", "C", 0, 1, -0.0001, 10.0, -999.5),
              model_atom("H5''", "DA", "H", 0, 1, 9999.25, 0.0, 0.0),
              model_atom("S", "THY", "C", 1, 31, 0.5, 0.5, 0.5)};
    m.chain = {ModelChain{'A', "DNA1", "A", 0, 3}, ModelChain{'B', "DNA2", "T", 3, 1}};
    m.bond = {{0, 1}, {1, 3}};
    return m;
}

TEST(WriteStdPdb, RecordsChainsTerAndConect)
{
    ScratchDir dir;
    ASSERT_TRUE(write_std_pdb(small_model(), dir.file("m.pdb")));
    // TER takes the next serial number, so the second chain starts at 5 and
    // CONECT refers to it by that number.
    const std::string expected =
        "TITLE     TWO CHAINS\n"
        "ATOM      1  P    DA A   1       1.000  -2.500   3.250  1.00  0.00      DNA1 P\n"
        "ATOM      2  C5'  DA A   1      -0.000  10.000-999.500  1.00  0.00      DNA1 C\n"
        "ATOM      3 H5''  DA A   1    9999.250   0.000   0.000  1.00  0.00      DNA1 H\n"
        "TER       4       DA A   1\n"
        "ATOM      5  S   THY B  31       0.500   0.500   0.500  1.00  0.00      DNA2 C\n"
        "TER       6      THY B  31\n"
        "CONECT    1    2\n"
        "CONECT    2    1    5\n"
        "CONECT    5    2\n"
        "END" + std::string(77, ' ') + "\n";
    EXPECT_EQ(read_file(dir.file("m.pdb")), expected);
}

// The frame in REMARK 99 records after the title, its text in columns 12-79.
TEST(WriteStdPdb, FrameInRemarkRecords)
{
    ExportModel m = small_model();
    m.frame = "FRAME: " + std::string(60, 'X') + " TWO WORDS";
    ScratchDir dir;
    ASSERT_TRUE(write_std_pdb(m, dir.file("m.pdb")));
    const std::string pdb = read_file(dir.file("m.pdb"));
    EXPECT_EQ(pdb.rfind("TITLE     TWO CHAINS\n"
                        "REMARK  99 FRAME: " + std::string(60, 'X') + "\n"
                        "REMARK  99 TWO WORDS\n"
                        "ATOM      1  P    DA A   1",
                        0),
              0u)
        << pdb;
}

TEST(WriteStdPdb, ConectHoldsFourPartnersARecord)
{
    ExportModel m = small_model();
    m.atom.resize(1);
    m.chain = {ModelChain{'A', "DNA1", "A", 0, 6}};
    m.bond.clear();
    for (int k = 1; k <= 5; ++k) {
        m.atom.push_back(m.atom[0]);
        m.bond.push_back({0, k});
    }
    ScratchDir dir;
    ASSERT_TRUE(write_std_pdb(m, dir.file("m.pdb")));
    std::string pdb = read_file(dir.file("m.pdb"));
    EXPECT_NE(pdb.find("CONECT    1    2    3    4    5\nCONECT    1    6\nCONECT    2    1\n"), std::string::npos);
}

TEST(FitsPdb, LimitsOfTheColumns)
{
    struct Case {
        const char* what;
        double x;  // Å, of one atom
        int resid; // of one atom
        bool fits;
    };
    const Case cases[] = {
        {"in range", 1.0, 1, true},
        {"lowest x", -999.999, 1, true},
        {"x below", -1000.0, 1, false},
        {"x rounding below", -999.9996, 1, false},
        {"highest x", 9999.999, 1, true},
        {"x above", 10000.0, 1, false},
        {"highest residue number", 1.0, 9999, true},
        {"residue number above", 1.0, 10000, false},
        {"lowest residue number", 1.0, -999, true},
        {"residue number below", 1.0, -1000, false},
    };
    for (const Case& c : cases) {
        ExportModel m = small_model();
        m.atom[3].x = c.x;
        m.atom[3].resid = c.resid;
        m.atom[2].x = 0; // the fixture's 9999.25 stays in range
        EXPECT_EQ(fits_pdb(m), c.fits) << c.what;
    }

    // Serial numbers count a TER record per chain: 99 997 atoms in two
    // chains end at serial 99 999.
    for (int natom : {99997, 99998}) {
        ExportModel m = small_model();
        m.atom.assign(std::size_t(natom), m.atom[0]);
        m.chain = {ModelChain{'A', "DNA1", "", 0, natom / 2}, ModelChain{'B', "DNA2", "", natom / 2, natom - natom / 2}};
        EXPECT_EQ(fits_pdb(m), natom == 99997) << natom;
    }
}

} // namespace
} // namespace quenlix::test
