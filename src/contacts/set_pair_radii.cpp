// set_pair_radii: the excluded-volume radius of every site type from the mean
// native contact distance, and the pair table of every two declared types.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "contacts/contacts.h"

namespace quenlix {

namespace {

constexpr int excluded_type_a = 190; // types that keep their own radius
constexpr int excluded_type_b = 195;

bool radius_slot(int t) { return t >= 0 && t < max_type_number; }
bool pair_slot(int t) { return t >= 0 && t < ljset_size; }

} // namespace

void set_pair_radii(double mean_contact_distance, int model_version, Parameters& params, ZeroedTable<LjPair>& ljset)
{
    const int ntypes = std::min(params.ntypes, int(params.atom_type.size()));
    auto& half = params.lj_rmin_half[0];

    // Every entry of the type list in file order; a type listed twice is
    // taken twice.
    const double m = mean_contact_distance * inv_sixth_root_two;
    for (int n = 0; n < ntypes; ++n) {
        const int t = params.atom_type[std::size_t(n)].type;
        if (!radius_slot(t))
            continue;
        if (t == excluded_type_a || t == excluded_type_b)
            half[std::size_t(t)] *= inv_sixth_root_two;
        else
            half[std::size_t(t)] = 0.5 * m;
    }

    // A table too small for every pair of type numbers is made anew, all zero.
    if (ljset.size() < std::size_t(ljset_size) * ljset_size)
        ljset.make(std::size_t(ljset_size) * ljset_size);
    for (int na = 0; na < ntypes; ++na) {
        const int ta = params.atom_type[std::size_t(na)].type;
        for (int nt = 0; nt < ntypes; ++nt) {
            const int tb = params.atom_type[std::size_t(nt)].type;
            if (!pair_slot(ta) || !pair_slot(tb))
                continue;
            LjPair& pair = ljset_at(ljset, ta, tb);
            pair.sigma = 0.5 * (2 * half[std::size_t(ta)] + 2 * half[std::size_t(tb)]);
            pair.cut2 = pair.sigma * pair.sigma / (inv_sixth_root_two * inv_sixth_root_two);
            pair.kind = pair_type_kind(ta, tb, model_version);
        }
    }
}

} // namespace quenlix
