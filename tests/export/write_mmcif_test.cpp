// The mmCIF file: entities, sequences and atom sites of a small model, and
// numbers past the PDB columns written as they are.
#include "export/export.h"
#include "export/export_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Every atom at y = -0.0001 (written as -0.000) and z = 2.5.
ModelAtom atom(const char* name, const char* resname, const char* element, int chain, int resid, double x)
{
    // Rounded to three decimals, -0.0001 becomes zero but keeps its minus sign; a plain 0.0 here
    // would print as 0.000 and no longer match the expected text.
    return model_atom(name, resname, element, chain, resid, x, -0.0001, 2.5);
}

// Compares the file character for character, so a change in item order, quoting, spacing or number
// format fails here. The model has neither a frame nor bonds, so the expected text goes from the
// title straight to the entities and ends after the atom loop; the next two tests cover those two
// optional parts.
TEST(WriteMmcif, WholeFileOfTwoChains)
{
    ExportModel m;
    m.name = "TEST";
    m.title = "TWO CHAINS";
    m.polymer_type = "polydeoxyribonucleotide";
    // Chain B keeps the structure's residue numbers (author numbers); its
    // positions in the entity count from 1.
    m.atom = {atom("P", "DA", "P", 0, 1, 1.0), atom("C5'", "DA", "C", 0, 1, -12345.5),
              atom("O3'", "DC", "O", 0, 2, 3.0), atom("HO5'", "DG", "H", 1, 10000, 4.0)};
    // The last two numbers are the chain's first atom, as a 0-based index into m.atom, and its
    // atom count: A takes atoms 0 to 2, B the single atom 3. The ranges must follow the order of
    // m.atom, and the letters give one base per residue (AC is two residues for three atoms).
    m.chain = {ModelChain{'A', "DNA1", "AC", 0, 3}, ModelChain{'B', "DNA2", "G", 3, 1}};
    ScratchDir dir;
    // Stops the test when the write fails, so that the comparison below never reads a missing or
    // partial file.
    ASSERT_TRUE(write_mmcif(m, dir.file("m.cif")));
    // Three kinds of value to watch in the atom lines. A name with a prime stands in double
    // quotes, while P stays bare. The x of -12345.500 takes ten characters, two more than a PDB
    // coordinate column has. Chain B's residue has position 1 in its entity but keeps 10000 as its
    // author number, which is past four digits.
    const std::string expected = "data_TEST\n"
                                 "#\n"
                                 "_entry.id TEST\n"
                                 "#\n"
                                 "_struct.entry_id TEST\n"
                                 "_struct.title 'TWO CHAINS'\n"
                                 "#\n"
                                 "loop_\n"
                                 "_entity.id\n"
                                 "_entity.type\n"
                                 "_entity.pdbx_description\n"
                                 "1 polymer 'DNA strand A'\n"
                                 "2 polymer 'DNA strand B'\n"
                                 "#\n"
                                 "loop_\n"
                                 "_entity_poly.entity_id\n"
                                 "_entity_poly.type\n"
                                 "_entity_poly.nstd_linkage\n"
                                 "_entity_poly.pdbx_strand_id\n"
                                 "1 polydeoxyribonucleotide no A\n"
                                 "2 polydeoxyribonucleotide no B\n"
                                 "#\n"
                                 "loop_\n"
                                 "_struct_asym.id\n"
                                 "_struct_asym.entity_id\n"
                                 "A 1\n"
                                 "B 2\n"
                                 "#\n"
                                 "loop_\n"
                                 "_entity_poly_seq.entity_id\n"
                                 "_entity_poly_seq.num\n"
                                 "_entity_poly_seq.mon_id\n"
                                 "_entity_poly_seq.hetero\n"
                                 "1 1 DA n\n"
                                 "1 2 DC n\n"
                                 "2 1 DG n\n"
                                 "#\n"
                                 "loop_\n"
                                 "_atom_site.group_PDB\n"
                                 "_atom_site.id\n"
                                 "_atom_site.type_symbol\n"
                                 "_atom_site.label_atom_id\n"
                                 "_atom_site.label_alt_id\n"
                                 "_atom_site.label_comp_id\n"
                                 "_atom_site.label_asym_id\n"
                                 "_atom_site.label_entity_id\n"
                                 "_atom_site.label_seq_id\n"
                                 "_atom_site.pdbx_PDB_ins_code\n"
                                 "_atom_site.Cartn_x\n"
                                 "_atom_site.Cartn_y\n"
                                 "_atom_site.Cartn_z\n"
                                 "_atom_site.occupancy\n"
                                 "_atom_site.B_iso_or_equiv\n"
                                 "_atom_site.auth_seq_id\n"
                                 "_atom_site.auth_comp_id\n"
                                 "_atom_site.auth_asym_id\n"
                                 "_atom_site.auth_atom_id\n"
                                 "_atom_site.pdbx_PDB_model_num\n"
                                 "ATOM 1 P P . DA A 1 1 ? 1.000 -0.000 2.500 1.00 0.00 1 DA A P 1\n"
                                 "ATOM 2 C \"C5'\" . DA A 1 1 ? -12345.500 -0.000 2.500 1.00 0.00 1 DA A \"C5'\" 1\n"
                                 "ATOM 3 O \"O3'\" . DC A 1 2 ? 3.000 -0.000 2.500 1.00 0.00 2 DC A \"O3'\" 1\n"
                                 "ATOM 4 H \"HO5'\" . DG B 2 1 ? 4.000 -0.000 2.500 1.00 0.00 10000 DG B \"HO5'\" 1\n"
                                 "#\n";
    EXPECT_EQ(read_file(dir.file("m.cif")), expected);
}

// The frame as the entry's remark 99, a text field of lines up to 78 columns.
TEST(WriteMmcif, FrameAsARemark)
{
    ExportModel m;
    m.name = "TEST";
    m.title = "FRAME";
    m.polymer_type = "other";
    // The words up to 3' take 28 characters; with a blank and the 70 Zs the line would reach 99,
    // past 78, so it breaks at that blank, which is dropped. The run of Zs fits on a line by
    // itself and is not split.
    m.frame = "FRAME: CHAIN A RUNS 5' TO 3' " + std::string(70, 'Z');
    ScratchDir dir;
    ASSERT_TRUE(write_mmcif(m, dir.file("m.cif")));
    const std::string text = read_file(dir.file("m.cif"));
    // Searching for one joined string also fixes the place of the remark: right after the title
    // and before the entity loop. The semicolon that opens the text field shares its line with the
    // first words, the closing one stands alone, and the primes inside need no quotes.
    EXPECT_NE(text.find("_struct.title 'FRAME'\n#\n"
                        "_database_PDB_remark.id 99\n"
                        "_database_PDB_remark.text\n"
                        ";FRAME: CHAIN A RUNS 5' TO 3'\n" +
                        std::string(70, 'Z') + "\n;\n#\nloop_\n_entity.id\n"),
              std::string::npos)
        << text;
}

// Bonds are covalent connections named by both sets of ids: label (chain,
// residue, position in the entity, atom) and author (chain, residue number).
TEST(WriteMmcif, BondsAsStructConn)
{
    ExportModel m;
    m.name = "TEST";
    m.title = "BONDS";
    m.polymer_type = "other";
    // Chain B starts at author number 7, so its residues 7 and 8 become positions 1 and 2; the two
    // numberings differ and a mix-up of the columns would show.
    m.atom = {atom("S", "ADE", "C", 0, 1, 1.0), atom("A", "ADE", "N", 0, 1, 2.0),
              atom("S", "THY", "C", 1, 7, 3.0), atom("O3'", "THY", "O", 1, 8, 4.0)};
    m.chain = {ModelChain{'A', "DNA1", "A", 0, 2}, ModelChain{'B', "DNA2", "TT", 2, 2}};
    // Each pair holds 0-based indices into m.atom, not atom ids or residue numbers: {2, 3} joins S
    // of residue 7 to O3' of residue 8, a bond between residues, while {0, 1} stays within one.
    m.bond = {{0, 1}, {2, 3}};
    ScratchDir dir;
    ASSERT_TRUE(write_mmcif(m, dir.file("m.cif")));
    const std::string text = read_file(dir.file("m.cif"));
    const std::string expected = "loop_\n"
                                 "_struct_conn.id\n"
                                 "_struct_conn.conn_type_id\n"
                                 "_struct_conn.ptnr1_label_asym_id\n"
                                 "_struct_conn.ptnr1_label_comp_id\n"
                                 "_struct_conn.ptnr1_label_seq_id\n"
                                 "_struct_conn.ptnr1_label_atom_id\n"
                                 "_struct_conn.ptnr1_auth_asym_id\n"
                                 "_struct_conn.ptnr1_auth_seq_id\n"
                                 "_struct_conn.ptnr2_label_asym_id\n"
                                 "_struct_conn.ptnr2_label_comp_id\n"
                                 "_struct_conn.ptnr2_label_seq_id\n"
                                 "_struct_conn.ptnr2_label_atom_id\n"
                                 "_struct_conn.ptnr2_auth_asym_id\n"
                                 "_struct_conn.ptnr2_auth_seq_id\n"
                                 "covale1 covale A ADE 1 S A 1 A ADE 1 A A 1\n"
                                 "covale2 covale B THY 1 S B 7 B THY 2 \"O3'\" B 8\n"
                                 "#\n";
    // Sizes are unsigned: with a shorter text the subtraction below would wrap to a huge position
    // and substr would throw instead of giving a readable failure.
    ASSERT_GE(text.size(), expected.size());
    // Comparing the tail alone leaves out the parts checked above, and also requires the bond loop
    // to be the last one in the file.
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

} // namespace
} // namespace quenlix::test
