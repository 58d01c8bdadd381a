// site_types_of: one LAMMPS atom type per site, the sites of each model type
// in one contiguous range; use_site_types: the switch to those files.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/exit_status.h"
#include "core/fail.h"
#include "lammps/lammps.h"

namespace quenlix {

// Numbers the sites as a counting sort does: they are counted by model type, the counts become
// adjoining ranges, and each site takes the next number of its range. The second function switches
// a model to such types, after checking its native contacts against its bonds.
SiteTypes site_types_of(const LammpsModel& m)
{
    SiteTypes t;
    std::array<int, lammps_type_count + 1> count{};
    for (const LammpsSite& s : m.site)
        ++count[std::size_t(s.type)];
    // Sites of types 1, 2, 1 give the ranges 1 to 2 and 3 to 3, and the numbers 1, 3, 2. A type
    // without sites gets last = first - 1.
    int next = 1;
    for (int k = 1; k <= lammps_type_count; ++k) {
        t.first[std::size_t(k)] = next;
        next += count[std::size_t(k)];
        t.last[std::size_t(k)] = next - 1;
    }
    // A copy, since the counters advance while t.first must keep the range starts.
    std::array<int, lammps_type_count + 1> taken = t.first;
    t.type.reserve(m.site.size());
    for (const LammpsSite& s : m.site)
        t.type.push_back(taken[std::size_t(s.type)]++);
    return t;
}

void use_site_types(LammpsModel& m)
{
    // Smaller index first, so that a pair is found whichever way round it was listed.
    std::vector<std::pair<int, int>> bonded;
    bonded.reserve(m.bond.size());
    for (const LammpsBond& b : m.bond)
        bonded.push_back({std::min(b.i, b.j), std::max(b.i, b.j)});
    std::sort(bonded.begin(), bonded.end());
    for (const LammpsNative& n : m.native)
        if (std::binary_search(bonded.begin(), bonded.end(), std::make_pair(std::min(n.i, n.j), std::max(n.i, n.j))))
            fail(exit_unmappable,
                 "quenlix-lammps: the native contact of sites %d and %d is also a bond; with one atom type per site "
                 "the bond's exclusion would take its stacking\n",
                 n.i + 1, n.j + 1);
    m.site_types = true;
}

} // namespace quenlix
