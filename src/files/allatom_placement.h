// Placement of the all-atom duplex: a walk over the nucleotides of both
// strands in writing order, and the coordinates of a template atom of the
// nucleotide the walk stands on.
#pragma once

#include <string_view>

#include "files/allatom_templates.h"

namespace quenlix {

// Where the walk stands. The twist angle and the axial position are running
// sums, stepped once per nucleotide, so that every build gives the same last
// bits.
struct AllatomWalk {
    std::string_view sequence; // first strand, 5' to 3': A, C, G, T only
    int strand = 0;            // 0 first, 1 second, 2 past the end
    int resid = 0;             // residue number of the last nucleotide given, 1-based per strand
    double theta = 0;          // rad, running twist angle
    double x_axis = 0;         // Å, running axial position
};

// One nucleotide as it is written: its residue, its groups in writing order
// (head, base, tail) and its place on the helix.
struct PlacedNucleotide {
    const ResidueKind* kind = nullptr;
    int resid = 0;              // counted per strand, 1-based
    bool second_strand = false;
    TemplateGroup group[3];     // head, base, tail
    double cos_theta = 1;
    double sin_theta = 0;
    double x_axis = 0;          // Å
};

// A walk over the duplex of `sequence`, before its first nucleotide. The
// sequence must outlive the walk.
AllatomWalk start_allatom_walk(std::string_view sequence);

// Steps to the next nucleotide, first strand 5' to 3', then the second strand
// 5' to 3'; false, leaving `nucleotide` as it was, past the last one.
bool next_nucleotide(AllatomWalk& walk, PlacedNucleotide& nucleotide);

// The step of next_nucleotide alone: the running sums and the strand, with the
// same arithmetic, so that a walk stepped over some nucleotides stands where
// next_nucleotide would have left it. False past the last nucleotide.
bool step_walk(AllatomWalk& walk);
// The residue kind and the atom count of the nucleotide the walk stands on
// (after a step that returned true).
const ResidueKind* walk_residue(const AllatomWalk& walk);
int walk_atom_count(const AllatomWalk& walk);

struct AtomPlace {
    double x = 0; // Å
    double y = 0; // Å
    double z = 0; // Å
};

// A template atom placed on its nucleotide. A first-strand template is turned
// by -theta about the x axis; a second-strand template is first turned half a
// turn about its b axis, (a, b, c) becoming (-a, b, -c). Each expression is
// evaluated as written, in the writer's hot loop.
inline AtomPlace place_atom(const PlacedNucleotide& nucleotide, const TemplateAtom& atom)
{
    const double cos_theta = nucleotide.cos_theta;
    const double sin_theta = nucleotide.sin_theta;
    AtomPlace place;
    if (nucleotide.second_strand) {
        place.x = nucleotide.x_axis - atom.a;
        place.y = atom.b * cos_theta - atom.c * sin_theta;
        place.z = -atom.b * sin_theta - atom.c * cos_theta;
    } else {
        place.x = nucleotide.x_axis + atom.a;
        place.y = atom.b * cos_theta + atom.c * sin_theta;
        place.z = -atom.b * sin_theta + atom.c * cos_theta;
    }
    return place;
}

} // namespace quenlix
