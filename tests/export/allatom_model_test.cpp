// The all-atom model of the export: the library writer's atoms, in its order
// and moved into the export frame, under standard residue and atom names and
// chains.
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "export/export.h"
#include "files/files.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

ExportModel model_of(const std::string& sequence)
{
    BuiltModel built;
    built.sequence.base = sequence;
    built.nbp = int(sequence.size());
    return allatom_model(built);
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
    EXPECT_STREQ(m.atom[1].name, "O5'");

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

// The model is the library's all-atom file atom for atom: the same order,
// residues and numbers, each atom near where the export frame puts the atom
// of the file (the regularised templates move none by more than 0.91 Å), on
// both sides of the point where the file's x outgrows the PDB columns.
TEST(AllatomModel, SameAtomsAsTheAllatomFile)
{
    std::string long_sequence;
    for (int i = 0; i < 600; ++i)
        long_sequence += "ACGTTGCA"[(i * 7 + i / 5) % 8];
    for (const std::string& sequence : {std::string("G"), std::string("AC"), std::string("TTACCG"), long_sequence}) {
        SCOPED_TRACE(sequence.substr(0, 12));
        ScratchDir dir;
        BuiltModel built;
        built.sequence.base = sequence;
        built.nbp = int(sequence.size());
        write_allatom_pdb(built, dir.file("seq.txt.allatom.pdb"));
        std::istringstream file(read_file(dir.file("seq.txt.allatom.pdb")));
        ExportModel m = allatom_model(built);
        const AllatomFrame frame = allatom_export_frame(built.nbp);

        std::string line;
        std::getline(file, line);
        std::getline(file, line);
        std::size_t i = 0;
        for (; std::getline(file, line); ++i) {
            ASSERT_LT(i, m.atom.size());
            std::istringstream fields(line);
            std::string record, name, resname;
            int serial = 0, resid = 0;
            fields >> record >> serial >> name >> resname >> resid;
            // y and z keep to their eight columns; x from column 31 widens
            // past -999.999.
            const std::size_t yz = line.size() - 12 - 16;
            const double x = std::strtod(line.substr(30, yz - 30).c_str(), nullptr);
            const double y = std::strtod(line.substr(yz, 8).c_str(), nullptr);
            const double z = std::strtod(line.substr(yz + 8, 8).c_str(), nullptr);
            const ModelAtom& a = m.atom[i];
            EXPECT_STREQ(a.name, standard_atom_name(name.c_str())) << line;
            EXPECT_STREQ(a.resname, standard_residue_name(resname.c_str())) << line;
            EXPECT_EQ(a.resid, resid) << line;
            EXPECT_EQ(a.chain, i < std::size_t(m.chain[1].first_atom) ? 0 : 1) << line;
            double fx = 0, fy = 0, fz = 0;
            to_export_frame(frame, x, y, z, fx, fy, fz);
            EXPECT_LT(std::hypot(a.x - fx, a.y - fy, a.z - fz), 0.92) << line;
        }
        EXPECT_EQ(i, m.atom.size());
        EXPECT_EQ(m.chain[0].natom + m.chain[1].natom, int(m.atom.size()));
    }
}

// Every group of the library has a twin for each letter it stands in: the
// same atoms in the same order, none moved by more than 0.91 Å; any other
// group is given back as it is.
TEST(RegularisedTemplates, TwinsOfEveryLibraryGroup)
{
    for (char letter : {'A', 'C', 'G', 'T'}) {
        SCOPED_TRACE(letter);
        for (TemplateGroup group : {head_group(false), head_group(true), tail_group(false), tail_group(true),
                                    residue_kind(letter)->base}) {
            TemplateGroup twin = regularised_group(group, letter);
            EXPECT_NE(twin.data(), group.data());
            ASSERT_EQ(twin.size(), group.size());
            for (std::size_t i = 0; i < group.size(); ++i) {
                EXPECT_STREQ(twin[i].name, group[i].name);
                EXPECT_LT(std::hypot(twin[i].a - group[i].a, twin[i].b - group[i].b, twin[i].c - group[i].c), 0.91)
                    << group[i].name;
            }
        }
        // A base group stands only in its own letter.
        const char other = letter == 'A' ? 'C' : 'A';
        EXPECT_EQ(regularised_group(residue_kind(other)->base, letter).data(), residue_kind(other)->base.data());
    }
}

} // namespace
} // namespace quenlix::test
