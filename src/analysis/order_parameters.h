// Order parameters of a frame of the duplex: how many of its native base
// pairs are formed and how far apart its two strands are.
#pragma once

#include <span>
#include <vector>

#include "builder/builder.h"
#include "core/geometry.h"
#include "core/periodic_box.h"

namespace quenlix {

inline constexpr double default_pair_factor = 1.2; // a pair is formed within 1.2 × its built distance

// What a frame is compared with, made once from the built duplex.
struct OrderReference {
    std::vector<int> base_first;        // site of the base of nucleotide i of the first strand, 5' to 3'
    std::vector<int> base_partner;      // site of the base it pairs with on the second strand
    std::vector<double> built_distance; // Å, between the two bases in the built duplex
    std::vector<double> mass;           // amu, of every site, as the PSF gives them
    int nsite_strand = 0;               // sites of the first strand; the second's follow
};

struct OrderParameters {
    double paired_fraction = 0;   // paired_count / base pairs
    int paired_count = 0;         // native base pairs within pair_factor × their built distance
    double strand_separation = 0; // Å, between the strands' centres of mass
};

// Reads the sequence, counts and placed sites of `built`.
OrderReference order_reference(const BuiltModel& built);

// The order parameters at `positions` (every site of the duplex, in site
// order). In a box with periodic axes the pair distances and the separation
// are taken by the minimum image, and each strand is made whole first (every
// site at the image nearest the site before it), so wrapped and unwrapped
// coordinates give the same values.
OrderParameters order_parameters(const OrderReference& reference, std::span<const Vec3> positions,
                                 const PeriodicBox& box, double pair_factor);

} // namespace quenlix
