// The all-atom PDB file: record layout, residues and counts, and the geometry
// of the rebuilt helix read back from the file.
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "files/files.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

const std::string remarks = "REMARK Created by quenlix. Varrow et al.\n"
                            "REMARK Use energy minimization to refine structure!\n";

// Writes the all-atom file of `sequence` into `dir` and returns its text.
std::string write_for(const std::string& sequence, const ScratchDir& dir)
{
    BuiltModel model;
    model.sequence.base = sequence;
    model.nbp = int(sequence.size());
    write_allatom_pdb(model, dir.file("seq.txt.allatom.pdb"));
    return read_file(dir.file("seq.txt.allatom.pdb"));
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Atom {
    int serial = 0;
    std::string name;
    std::string resname;
    int resid = 0;
    double x = 0, y = 0, z = 0; // Å
};

std::string trimmed(const std::string& s)
{
    std::size_t first = s.find_first_not_of(' ');
    std::size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// The atom records after the remarks, read by column (every field in range).
std::vector<Atom> atoms_of(const std::string& text)
{
    std::vector<std::string> lines = lines_of(text);
    std::vector<Atom> atoms;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        Atom a;
        a.serial = std::atoi(l.substr(6, 5).c_str());
        a.name = trimmed(l.substr(12, 4));
        a.resname = l.substr(17, 3);
        a.resid = std::atoi(l.substr(22, 4).c_str());
        a.x = std::atof(l.substr(30, 8).c_str());
        a.y = std::atof(l.substr(38, 8).c_str());
        a.z = std::atof(l.substr(46, 8).c_str());
        atoms.push_back(a);
    }
    return atoms;
}

// One nucleotide as read back: its residue and its atoms in file order.
struct Nucleotide {
    std::string resname;
    int resid = 0;
    std::vector<Atom> atoms;

    const Atom& operator[](const std::string& name) const
    {
        for (const Atom& a : atoms)
            if (a.name == name)
                return a;
        ADD_FAILURE() << "no atom " << name << " in " << resname << " " << resid;
        return atoms.front();
    }
};

// The two strands: a strand starts at each H5T, the hydroxyl of a 5' end, and
// a nucleotide there or wherever the residue number changes.
std::vector<std::vector<Nucleotide>> strands_of(const std::vector<Atom>& atoms)
{
    std::vector<std::vector<Nucleotide>> strands;
    for (const Atom& a : atoms) {
        bool five_prime = a.name == "H5T";
        if (five_prime || strands.empty())
            strands.emplace_back();
        if (five_prime || strands.back().empty() || strands.back().back().resid != a.resid)
            strands.back().push_back({a.resname, a.resid, {}});
        strands.back().back().atoms.push_back(a);
    }
    return strands;
}

double distance(const Atom& p, const Atom& q)
{
    double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(WriteAllatomPdb, TwoBasePairsRecordByRecord)
{
    ScratchDir dir;
    std::string text = write_for("AC", dir);
    ASSERT_EQ(text.compare(0, remarks.size(), remarks), 0);
    std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 2u + 125u);
    EXPECT_EQ(lines[2], "ATOM      1 H5T  ADE     1       2.954   7.978   3.365  1.00  0.00");
    EXPECT_EQ(lines[3], "ATOM      2 O5'  ADE     1       2.787   7.387   2.290  1.00  0.00");
    EXPECT_EQ(lines[4], "ATOM      3 C5'  ADE     1       3.727   7.590   1.206  1.00  0.00");

    // The file ends with the last atom record: no END line, no empty line.
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_EQ(text.find("END"), std::string::npos);

    std::vector<Atom> atoms = atoms_of(text);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const std::string& l = lines[i + 2];
        EXPECT_EQ(atoms[i].serial, int(i) + 1);
        EXPECT_EQ(l.size(), 66u) << l;
        EXPECT_EQ(l.compare(0, 6, "ATOM  "), 0) << l;
        EXPECT_EQ(l.substr(54), "  1.00  0.00") << l;
    }
    // Four-character names fill the name field up to column 16.
    EXPECT_NE(text.find(" H5'' ADE     1 "), std::string::npos);

    struct Run {
        std::string resname;
        int resid;
        std::size_t atoms;
    };
    const Run expected[] = {{"ADE", 1, 10 + 14 + 6}, {"CYT", 2, 12 + 12 + 7}, {"GUA", 1, 10 + 15 + 6},
                            {"THY", 2, 12 + 14 + 7}};
    std::vector<std::vector<Nucleotide>> strands = strands_of(atoms);
    ASSERT_EQ(strands.size(), 2u);
    std::size_t r = 0;
    for (const auto& strand : strands)
        for (const Nucleotide& nt : strand) {
            ASSERT_LT(r, std::size(expected));
            EXPECT_EQ(nt.resname, expected[r].resname);
            EXPECT_EQ(nt.resid, expected[r].resid);
            EXPECT_EQ(nt.atoms.size(), expected[r].atoms) << nt.resname << nt.resid;
            ++r;
        }
    EXPECT_EQ(atoms.front().name, "H5T");
    EXPECT_EQ(atoms.back().name, "H3T");
}

TEST(WriteAllatomPdb, RecordCountAndResiduesOfBothStrands)
{
    struct Case {
        std::string sequence;
        std::size_t records;     // 36 N - 2 + 28 per A or T + 27 per C or G
        std::string complement;  // second strand, 5' to 3'
    };
    const Case cases[] = {
        {"G", 36 * 1 - 2 + 27 * 1, "C"},
        {"AAAA", 36 * 4 - 2 + 28 * 4, "TTTT"},
        {"ACG", 36 * 3 - 2 + 28 * 1 + 27 * 2, "CGT"},
        {"GGCAT", 36 * 5 - 2 + 28 * 2 + 27 * 3, "ATGCC"},
        {"TTACCG", 36 * 6 - 2 + 28 * 3 + 27 * 3, "CGGTAA"},
    };
    const std::map<char, std::string> resname = {{'A', "ADE"}, {'C', "CYT"}, {'G', "GUA"}, {'T', "THY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        ScratchDir dir;
        std::vector<Atom> atoms = atoms_of(write_for(c.sequence, dir));
        EXPECT_EQ(atoms.size(), c.records);
        std::vector<std::vector<Nucleotide>> strands = strands_of(atoms);
        ASSERT_EQ(strands.size(), 2u);
        const std::string letters[2] = {c.sequence, c.complement};
        for (int s = 0; s < 2; ++s) {
            const int n = int(letters[s].size());
            ASSERT_EQ(strands[s].size(), letters[s].size());
            for (int k = 1; k <= n; ++k) {
                const Nucleotide& nt = strands[s][std::size_t(k - 1)];
                EXPECT_EQ(nt.resid, k);
                EXPECT_EQ(nt.resname, resname.at(letters[s][std::size_t(k - 1)]));
                // Terminal forms at the ends, both of them on a one-nucleotide strand.
                EXPECT_EQ(nt.atoms.front().name, k == 1 ? "H5T" : "P");
                EXPECT_EQ(nt.atoms.back().name, k == n ? "H3T" : "O3'");
            }
        }
    }
}

TEST(WriteAllatomPdb, BackboneJoinsAndWatsonCrickPairs)
{
    const std::string sequence = "ACGTTGCAAGCT";
    ScratchDir dir;
    std::vector<std::vector<Nucleotide>> strands = strands_of(atoms_of(write_for(sequence, dir)));
    ASSERT_EQ(strands.size(), 2u);
    const std::size_t n = sequence.size();

    // Coordinates are rounded to 0.0005 Å each, so a distance to within
    // sqrt(3) * 0.001 Å.
    const double rounding = 0.0018;
    for (const auto& strand : strands) {
        ASSERT_EQ(strand.size(), n);
        for (std::size_t k = 0; k + 1 < n; ++k)
            EXPECT_NEAR(distance(strand[k]["O3'"], strand[k + 1]["P"]), 1.575, rounding)
                << strand[k].resname << strand[k].resid;
    }
    // The first strand runs from positive to negative x, the second back.
    EXPECT_GT(strands[0].front()["C1'"].x, 0);
    EXPECT_LT(strands[0].back()["C1'"].x, 0);
    EXPECT_LT(strands[1].front()["C1'"].x, 0);
    EXPECT_GT(strands[1].back()["C1'"].x, 0);

    // First-strand nucleotide k (1-based) pairs with second-strand nucleotide
    // n + 1 - k: N1 of the purine faces N3 of the pyrimidine. The pair's axial
    // positions are 3.38 (n + 1 - 2 k) / 2 and 0.92 Å less; C1' has the same
    // offset along the axis in both templates, mirrored on the second strand,
    // so the two C1' x add up to the two axial positions.
    for (std::size_t k = 0; k < n; ++k) {
        const Nucleotide& first = strands[0][k];
        const Nucleotide& second = strands[1][n - 1 - k];
        double axial = 3.38 * (double(n) + 1 - 2 * (double(k) + 1)) / 2;
        EXPECT_NEAR(first["C1'"].x + second["C1'"].x, axial + (axial - 0.92), 0.001);
        bool purine_first = first.resname == "ADE" || first.resname == "GUA";
        const Nucleotide& purine = purine_first ? first : second;
        const Nucleotide& pyrimidine = purine_first ? second : first;
        double d = distance(purine["N1"], pyrimidine["N3"]);
        SCOPED_TRACE(first.resname + " " + std::to_string(first.resid));
        if (purine.resname == "ADE") {
            EXPECT_EQ(pyrimidine.resname, "THY");
            EXPECT_NEAR(d, 2.88, 0.01);
        } else {
            EXPECT_EQ(pyrimidine.resname, "CYT");
            EXPECT_GE(d, 2.8);
            EXPECT_LE(d, 2.95);
        }
    }
}

TEST(WriteAllatomPdb, SerialsAbove99999WidenTheLine)
{
    std::string sequence;
    for (int i = 0; i < 1600; ++i)
        sequence += (i % 3 == 0) ? 'T' : 'A';
    ScratchDir dir;
    std::vector<std::string> lines = lines_of(write_for(sequence, dir));
    ASSERT_EQ(lines.size(), 2u + 64u * 1600u - 2u);
    // Past 99999 the serial takes a sixth column and the atom name moves on.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::string record;
        long serial = 0;
        fields >> record >> serial;
        ASSERT_EQ(serial, long(i) - 1) << lines[i];
    }
    EXPECT_EQ(lines[2 + 99998].compare(0, 12, "ATOM  99999 "), 0) << lines[2 + 99998];
    EXPECT_EQ(lines[2 + 99999].compare(0, 13, "ATOM  100000 "), 0) << lines[2 + 99999];
    EXPECT_EQ(lines.back().compare(0, 18, "ATOM  102398 H3T  "), 0) << lines.back();
}

} // namespace
} // namespace quenlix::test
