// The all-atom templates: group contents, terminal forms, residue kinds, and
// the covalent geometry of every nucleotide put together from them.
#include "files/allatom_templates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace quenlix {
namespace {

TEST(AllatomTemplates, GroupsHoldTheirAtomsInWritingOrder)
{
    struct Case {
        const char* group;
        TemplateGroup atoms;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"internal head", head_group(false), 12, "P", "H1'"},
        {"5' head", head_group(true), 10, "H5T", "H1'"},
        {"internal tail", tail_group(false), 6, "C2'", "O3'"},
        {"3' tail", tail_group(true), 7, "C2'", "H3T"},
        {"ADE", residue_kind('A')->base, 14, "C5", "H62"},
        {"CYT", residue_kind('C')->base, 12, "N1", "H5"},
        {"GUA", residue_kind('G')->base, 15, "N9", "H8"},
        {"THY", residue_kind('T')->base, 14, "N1", "H53"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ASSERT_EQ(c.atoms.size(), c.count);
        EXPECT_STREQ(c.atoms.front().name, c.first);
        EXPECT_STREQ(c.atoms.back().name, c.last);
        for (const TemplateAtom& atom : c.atoms) {
            EXPECT_GE(std::strlen(atom.name), 1u);
            EXPECT_LE(std::strlen(atom.name), 4u) << atom.name;
        }
    }
}

void expect_same_atom(const TemplateAtom& p, const TemplateAtom& q)
{
    EXPECT_STREQ(p.name, q.name);
    EXPECT_EQ(p.a, q.a) << p.name;
    EXPECT_EQ(p.b, q.b) << p.name;
    EXPECT_EQ(p.c, q.c) << p.name;
}

double distance(const TemplateAtom& p, const TemplateAtom& q)
{
    double da = p.a - q.a, db = p.b - q.b, dc = p.c - q.c;
    return std::sqrt(da * da + db * db + dc * dc);
}

TEST(AllatomTemplates, TerminalFormsShareTheInternalAtoms)
{
    TemplateGroup head = head_group(false), head5 = head_group(true);
    // O5' to H1' as in the internal head; H5T stands in for the phosphate.
    for (std::size_t i = 1; i < head5.size(); ++i)
        expect_same_atom(head5[i], head[i + 2]);
    EXPECT_LT(distance(head5[0], head[0]), 0.4);

    TemplateGroup tail = tail_group(false), tail3 = tail_group(true);
    for (std::size_t i = 0; i < tail.size(); ++i)
        expect_same_atom(tail3[i], tail[i]);
}

TEST(AllatomTemplates, ResidueKindsByLetter)
{
    struct Case {
        char letter;
        const char* name;
        std::size_t base_atoms;
        char complement;
    };
    const Case cases[] = {
        {'A', "ADE", 14, 'T'},
        {'C', "CYT", 12, 'G'},
        {'G', "GUA", 15, 'C'},
        {'T', "THY", 14, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const ResidueKind* kind = residue_kind(c.letter);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->letter, c.letter);
        EXPECT_STREQ(kind->name, c.name);
        EXPECT_EQ(kind->base.size(), c.base_atoms);
        EXPECT_EQ(kind->complement, c.complement);
        EXPECT_EQ(residue_kind(kind->complement)->complement, c.letter);
    }
    for (char other : {'a', 't', 'N', 'U', ' ', '\0', char(0xC1)})
        EXPECT_EQ(residue_kind(other), nullptr) << int(other);
}

// Put together from head, base and tail, a nucleotide is one covalent
// structure: every hydrogen sits at a bond length from its nearest atom, and
// every heavy atom at a bond length from its nearest heavy atom. A mistyped
// digit in front of the decimals, or a lost sign, breaks this.
TEST(AllatomTemplates, EveryNucleotideHangsTogether)
{
    auto is_hydrogen = [](const TemplateAtom& atom) { return atom.name[0] == 'H'; };
    for (char letter : {'A', 'C', 'G', 'T'})
        for (bool five_prime : {false, true})
            for (bool three_prime : {false, true}) {
                SCOPED_TRACE(std::string(1, letter) + (five_prime ? " 5'" : "") + (three_prime ? " 3'" : ""));
                std::vector<TemplateAtom> atoms;
                for (TemplateGroup group :
                     {head_group(five_prime), residue_kind(letter)->base, tail_group(three_prime)})
                    atoms.insert(atoms.end(), group.begin(), group.end());
                for (std::size_t i = 0; i < atoms.size(); ++i) {
                    bool hydrogen = is_hydrogen(atoms[i]);
                    double nearest = INFINITY;
                    for (std::size_t j = 0; j < atoms.size(); ++j)
                        if (j != i && (hydrogen || !is_hydrogen(atoms[j])))
                            nearest = std::fmin(nearest, distance(atoms[i], atoms[j]));
                    EXPECT_GE(nearest, hydrogen ? 0.95 : 1.1) << atoms[i].name;
                    EXPECT_LE(nearest, hydrogen ? 1.25 : 1.6) << atoms[i].name;
                }
            }
}

} // namespace
} // namespace quenlix
