// Rigid all-atom nucleotide templates: head, base and tail groups, and the
// residue kinds that pick a base group and a partner by sequence letter.
#pragma once

#include <span>

namespace quenlix {

// One atom of a rigid group, in the frame of a first-strand nucleotide at
// twist angle 0: `a` runs along the helix axis from the nucleotide's axial
// position (positive towards the 5' end of its own strand); `b` and `c` lie in
// the plane across the axis, measured from it.
struct TemplateAtom {
    const char* name = ""; // at most four characters, written as is
    double a = 0;          // Å
    double b = 0;          // Å
    double c = 0;          // Å
};

// A rigid group: its atoms in the order in which they are written.
using TemplateGroup = std::span<const TemplateAtom>;

// What a sequence letter stands for.
struct ResidueKind {
    char letter = 0;         // A, C, G or T
    const char* name = "";   // residue name: ADE, CYT, GUA, THY
    TemplateGroup base;      // the base group
    char complement = 0;     // letter of the Watson-Crick partner
};

// Phosphate and sugar ring, O5' to C1': the 5' form (H5T in place of the
// phosphate) for the first nucleotide of a strand, else the internal form.
TemplateGroup head_group(bool five_prime_end);

// C2', C3' and O3' with their hydrogens: the 3' form (with H3T) for the last
// nucleotide of a strand, else the internal form.
TemplateGroup tail_group(bool three_prime_end);

// The residue kind of a sequence letter; nullptr for anything but upper-case
// A, C, G, T.
const ResidueKind* residue_kind(char letter);

} // namespace quenlix
