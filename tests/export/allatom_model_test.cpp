// The all-atom model of the export: the library writer's atoms, in its order
// and at its coordinates, under standard residue and atom names and chains.
#include <set>
#include <sstream>

#include "export/export.h"
#include "run/run_state.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

ExportModel model_of(const std::string& sequence)
{
    RunState run;
    run.built.sequence.base = sequence;
    run.built.nbp = int(sequence.size());
    return allatom_model(run);
}

TEST(AllatomModel, SequenceACAtomsChainsAndNames)
{
    ExportModel m = model_of("AC");
    ASSERT_EQ(m.atom.size(), 125u);
    ASSERT_EQ(m.chain.size(), 2u);
    // DA 1 (30 atoms) and DC 2 (31) on chain A; DG 1 (31) and DT 2 (33) on B.
    EXPECT_EQ(m.chain[0].id, 'A');
    EXPECT_EQ(m.chain[0].first_atom, 0);
    EXPECT_EQ(m.chain[0].natom, 61);
    EXPECT_EQ(m.chain[0].sequence, "AC");
    EXPECT_EQ(m.chain[1].id, 'B');
    EXPECT_EQ(m.chain[1].first_atom, 61);
    EXPECT_EQ(m.chain[1].natom, 64);
    EXPECT_EQ(m.chain[1].sequence, "GT");

    // The first records of the library's file for AC, renamed.
    const ModelAtom& first = m.atom[0];
    EXPECT_STREQ(first.name, "HO5'");
    EXPECT_STREQ(first.resname, "DA");
    EXPECT_STREQ(first.element, "H");
    EXPECT_EQ(first.resid, 1);
    EXPECT_DOUBLE_EQ(first.x, 2.954);
    EXPECT_DOUBLE_EQ(first.y, 7.978);
    EXPECT_DOUBLE_EQ(first.z, 3.365);
    EXPECT_STREQ(m.atom[1].name, "O5'");
    EXPECT_DOUBLE_EQ(m.atom[2].x, 3.727);

    const ModelAtom& last = m.atom.back();
    EXPECT_STREQ(last.name, "HO3'");
    EXPECT_STREQ(last.resname, "DT");
    EXPECT_EQ(last.chain, 1);
    EXPECT_EQ(last.resid, 2);

    std::set<std::string> names;
    for (const ModelAtom& a : m.atom) {
        names.insert(a.name);
        EXPECT_EQ(a.element[0], a.name[0]) << a.name;
    }
    for (const char* old_name : {"O1P", "O2P", "C5M", "H51", "H5T", "H3T"})
        EXPECT_EQ(names.count(old_name), 0u) << old_name;
    for (const char* standard : {"OP1", "OP2", "C7", "H71", "H72", "H73", "H5''", "H2''"})
        EXPECT_EQ(names.count(standard), 1u) << standard;
}

TEST(AllatomModel, ResidueNumbersPerChain)
{
    ExportModel m = model_of("AAAA");
    std::vector<std::pair<int, int>> residues; // chain, number
    for (std::size_t i = 0; i < m.atom.size(); ++i) {
        if (i == 0 || m.atom[i].resid != m.atom[i - 1].resid || m.atom[i].chain != m.atom[i - 1].chain)
            residues.push_back({m.atom[i].chain, m.atom[i].resid});
    }
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {0, 3}, {0, 4},
                                                       {1, 1}, {1, 2}, {1, 3}, {1, 4}};
    EXPECT_EQ(residues, expected);
    EXPECT_STREQ(m.atom.back().resname, "DT");
}

TEST(StandardNames, RenamedAndKept)
{
    struct Case {
        const char* from;
        const char* to;
    };
    const Case atoms[] = {{"O1P", "OP1"}, {"O2P", "OP2"}, {"C5M", "C7"},  {"H51", "H71"}, {"H52", "H72"},
                          {"H53", "H73"}, {"H5T", "HO5'"}, {"H3T", "HO3'"}, {"H5''", "H5''"}, {"P", "P"},
                          {"H5", "H5"},   {"C5", "C5"}};
    for (const Case& c : atoms)
        EXPECT_STREQ(standard_atom_name(c.from), c.to) << c.from;
    const Case residues[] = {{"ADE", "DA"}, {"CYT", "DC"}, {"GUA", "DG"}, {"THY", "DT"}};
    for (const Case& c : residues)
        EXPECT_STREQ(standard_residue_name(c.from), c.to) << c.from;
}

TEST(ReadAllatomRecords, FieldsAndWidenedNumbers)
{
    const std::string text = "REMARK Created\n"
                             "ATOM      1 H5T  ADE     1       2.954   7.978   3.365  1.00  0.00\n"
                             "ATOM  100000 H5'' THY  10000    -1000.125-100.000  -0.000  1.00  0.00\n";
    std::vector<AllatomRecord> records;
    int bad_line = -1;
    std::istringstream in(text);
    ASSERT_TRUE(read_allatom_records(in, records, bad_line));
    EXPECT_EQ(bad_line, 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].name, "H5T");
    EXPECT_STREQ(records[0].resname, "ADE");
    EXPECT_EQ(records[0].resid, 1);
    EXPECT_DOUBLE_EQ(records[0].z, 3.365);
    EXPECT_STREQ(records[1].name, "H5''");
    EXPECT_STREQ(records[1].resname, "THY");
    EXPECT_EQ(records[1].resid, 10000);
    EXPECT_DOUBLE_EQ(records[1].x, -1000.125);
    EXPECT_DOUBLE_EQ(records[1].y, -100.0);
}

TEST(ReadAllatomRecords, BadLinesAreNamed)
{
    const char* const bad[] = {
        "HETATM    1 H5T  ADE     1       2.954   7.978   3.365  1.00  0.00",
        "ATOM      1 H5T  ADE     1       2.954   7.978",
        "ATOM      1      ADE     1       2.954   7.978   3.365  1.00  0.00",
        "ATOM  ",
        "",
    };
    for (const char* line : bad) {
        std::vector<AllatomRecord> records;
        int bad_line = 0;
        std::string text = "REMARK x\nATOM      1 H5T  ADE     1       2.954   7.978   3.365  1.00  0.00\n";
        text += line;
        text += "\n";
        std::istringstream in(text);
        EXPECT_FALSE(read_allatom_records(in, records, bad_line)) << line;
        EXPECT_EQ(bad_line, 3) << line;
    }
}

} // namespace
} // namespace quenlix::test
