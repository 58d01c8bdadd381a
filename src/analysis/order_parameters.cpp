// order_parameters: the native base pairs formed in a frame and the distance
// between the centres of mass of its strands.
#include "analysis/order_parameters.h"

#include <cmath>
#include <cstddef>

namespace quenlix {

namespace {

// Base pair k of the builder joins nucleotide nbp - 1 - k of the first strand
// and nucleotide k of the second; a nucleotide's base follows its sugar,
// which is the strand's site 3 j.
int base_site(int strand_first_site, int nucleotide) { return strand_first_site + 3 * nucleotide + 1; }

// The centre of mass of sites [first, last), the strand made whole in the box.
Vec3 strand_centre(std::span<const Vec3> r, std::span<const double> mass, std::size_t first, std::size_t last,
                   const PeriodicBox& box)
{
    Vec3 sum;
    double total = 0;
    Vec3 at = r[first];
    for (std::size_t s = first; s < last; ++s) {
        if (s > first) {
            const Vec3 step = minimum_image(sub(r[s], r[s - 1]), box);
            at = {at.x + step.x, at.y + step.y, at.z + step.z};
        }
        sum = {sum.x + mass[s] * at.x, sum.y + mass[s] * at.y, sum.z + mass[s] * at.z};
        total += mass[s];
    }
    return {sum.x / total, sum.y / total, sum.z / total};
}

} // namespace

OrderReference order_reference(const BuiltModel& built)
{
    OrderReference ref;
    ref.nsite_strand = built.nsite_strand;
    const int nbp = built.nbp;
    ref.base_first.resize(std::size_t(nbp));
    ref.base_partner.resize(std::size_t(nbp));
    ref.built_distance.resize(std::size_t(nbp));
    for (int i = 0; i < nbp; ++i) {
        const int a = base_site(0, i);
        const int b = base_site(built.nsite_strand, nbp - 1 - i);
        const BuiltSite& sa = built.site[std::size_t(a)];
        const BuiltSite& sb = built.site[std::size_t(b)];
        ref.base_first[std::size_t(i)] = a;
        ref.base_partner[std::size_t(i)] = b;
        ref.built_distance[std::size_t(i)] = norm(sub({sa.x, sa.y, sa.z}, {sb.x, sb.y, sb.z}));
    }
    ref.mass.reserve(built.site.size());
    for (const BuiltSite& s : built.site)
        ref.mass.push_back(s.mass);
    return ref;
}

OrderParameters order_parameters(const OrderReference& ref, std::span<const Vec3> r, const PeriodicBox& box,
                                 double pair_factor)
{
    OrderParameters op;
    const std::size_t nbp = ref.base_first.size();
    for (std::size_t i = 0; i < nbp; ++i) {
        const Vec3 d = minimum_image(sub(r[std::size_t(ref.base_first[i])], r[std::size_t(ref.base_partner[i])]), box);
        if (norm(d) <= pair_factor * ref.built_distance[i])
            ++op.paired_count;
    }
    op.paired_fraction = nbp > 0 ? double(op.paired_count) / double(nbp) : 0.0;
    const std::size_t split = std::size_t(ref.nsite_strand);
    const Vec3 first = strand_centre(r, ref.mass, 0, split, box);
    const Vec3 second = strand_centre(r, ref.mass, split, r.size(), box);
    op.strand_separation = norm(minimum_image(sub(first, second), box));
    return op;
}

} // namespace quenlix
