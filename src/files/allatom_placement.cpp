// allatom_placement: the nucleotides of the all-atom duplex in writing order,
// each at its twist angle and axial position.
#include "files/allatom_placement.h"

#include <cmath>

namespace quenlix {

namespace {

constexpr double rise = 3.38;                 // Å, axial step from one nucleotide to the next
constexpr double twist = 0.6283185307179586;  // rad, pi/5, turn from one nucleotide to the next
constexpr double strand_turn = 1.8;           // rad, added before the second strand starts
constexpr double strand_shift = 4.3;          // Å, subtracted at the same point

} // namespace

// The first strand is centred on x = 0, its 5' end at positive x.
AllatomWalk start_allatom_walk(std::string_view sequence)
{
    AllatomWalk walk;
    walk.sequence = sequence;
    walk.x_axis = rise * (int(sequence.size()) + 1) * 0.5;
    return walk;
}

bool step_walk(AllatomWalk& walk)
{
    const int n = int(walk.sequence.size());
    if (walk.strand == 0 && walk.resid == n) {
        walk.theta = walk.theta + strand_turn;
        walk.x_axis = walk.x_axis - strand_shift;
        walk.strand = 1;
        walk.resid = 0;
    }
    if (walk.strand == 1 && walk.resid == n)
        walk.strand = 2;
    if (walk.strand == 2)
        return false;

    ++walk.resid;
    if (walk.strand == 0) {
        walk.theta = walk.theta + twist;
        walk.x_axis = walk.x_axis - rise;
    } else {
        walk.theta = walk.theta - twist;
        walk.x_axis = walk.x_axis + rise;
    }
    return true;
}

const ResidueKind* walk_residue(const AllatomWalk& walk)
{
    const int n = int(walk.sequence.size());
    const int k = walk.resid;
    if (walk.strand == 0)
        return residue_kind(walk.sequence[std::size_t(k - 1)]);
    // Second strand, 5' end at negative x: nucleotide k pairs with
    // first-strand nucleotide n + 1 - k.
    return residue_kind(residue_kind(walk.sequence[std::size_t(n - k)])->complement);
}

int walk_atom_count(const AllatomWalk& walk)
{
    const int n = int(walk.sequence.size());
    const int k = walk.resid;
    return int(head_group(k == 1).size() + walk_residue(walk)->base.size() + tail_group(k == n).size());
}

bool next_nucleotide(AllatomWalk& walk, PlacedNucleotide& nucleotide)
{
    if (!step_walk(walk))
        return false;
    const int n = int(walk.sequence.size());
    const int k = walk.resid;
    const ResidueKind* kind = walk_residue(walk);
    nucleotide.kind = kind;
    nucleotide.resid = k;
    nucleotide.second_strand = walk.strand == 1;
    nucleotide.group[0] = head_group(k == 1);
    nucleotide.group[1] = kind->base;
    nucleotide.group[2] = tail_group(k == n);
    nucleotide.cos_theta = std::cos(walk.theta);
    nucleotide.sin_theta = std::sin(walk.theta);
    nucleotide.x_axis = walk.x_axis;
    return true;
}

} // namespace quenlix
