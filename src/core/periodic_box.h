// The periodic box of a frame, and the minimum image in it.
#pragma once

#include <cmath>

#include "core/geometry.h"

namespace quenlix {

// An orthogonal box; an axis that is not periodic takes no image.
struct PeriodicBox {
    bool periodic[3] = {false, false, false};
    double length[3] = {0, 0, 0}; // Å, the box's side along x, y, z
};

inline bool any_periodic(const PeriodicBox& box) { return box.periodic[0] || box.periodic[1] || box.periodic[2]; }

// The image of `d` (a difference of two positions) nearest to zero: each
// periodic component brought into [-L/2, L/2] by a whole number of sides.
inline Vec3 minimum_image(Vec3 d, const PeriodicBox& box)
{
    double* c[3] = {&d.x, &d.y, &d.z};
    for (int k = 0; k < 3; ++k)
        if (box.periodic[k] && box.length[k] > 0)
            *c[k] -= box.length[k] * std::nearbyint(*c[k] / box.length[k]);
    return d;
}

} // namespace quenlix
