// A tree of boxes over runs of consecutive sites, for pair searches that must
// meet the partners of each site in increasing index. Sites of a chain lie
// near the sites next to them in the chain, so the sites within a radius of
// a site are a few runs of consecutive indices, and the tree finds each run
// in a few steps, in index order, without sorting anything.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace quenlix {

// The box of the sites below a node, its bounds rounded outwards to floats
// (the box holds the sites, never less). Without a site it is empty (lo
// above hi), and with a site whose coordinates are not all finite it is all
// of space, so that it is never passed over.
struct SiteBox {
    float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};    // Å, smallest x, y, z of the sites below
    float hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}; // Å, largest
};

// The entries of the tree are its sites in increasing index, `leaf_size` to
// a leaf; node 1 is the root, node n has children 2n and 2n + 1, and the
// leaves are nodes `first_leaf` on.
struct SiteTree {
    static constexpr std::size_t leaf_size = 8;
    std::vector<int> site;       // the sites, increasing
    std::vector<double> x, y, z; // Å, their positions, in that order (unless left out)
    std::vector<SiteBox> box;    // per node
    std::size_t first_leaf = 1;
};

// The tree of `sites` (increasing indices into x, y, z), or of every site
// when `sites` is empty and `all` is set; without `keep_positions` the tree
// holds no copy of the positions (its user reads its own).
void build_site_tree(SiteTree& tree, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z, const std::vector<int>& sites, bool all,
                     bool keep_positions = true);
// The boxes of a tree whose sites and positions are filled.
void set_tree_boxes(SiteTree& tree);

// Squared distance from (px, py, pz) to the box, rounded down far enough
// that a site in the box is never closer than it says: each axis gives the
// gap between the point and the box along it, and the sum is taken down by
// far more than the rounding of any squared distance.
inline double box_distance2(const SiteBox& box, double px, double py, double pz)
{
    const double lx = box.lo[0], ly = box.lo[1], lz = box.lo[2];
    const double hx = box.hi[0], hy = box.hi[1], hz = box.hi[2];
    const double gx = px < lx ? lx - px : (px > hx ? px - hx : 0.0);
    const double gy = py < ly ? ly - py : (py > hy ? py - hy : 0.0);
    const double gz = pz < lz ? lz - pz : (pz > hz ? pz - hz : 0.0);
    return (gx * gx + gy * gy + gz * gz) * (1 - 1e-9);
}

// Calls visit(e) for the entries e >= first of the tree, in increasing e,
// that may lie within squared distance r2 of (px, py, pz): every entry that
// does is visited; visit applies the exact test.
template <class Visit>
void for_each_entry_near(const SiteTree& tree, double px, double py, double pz, double r2, std::size_t first,
                         Visit visit)
{
    const std::size_t entries = tree.site.size();
    if (first >= entries)
        return;
    // Depth-first, left to right, from the root; node n covers the entries
    // of the leaves under it.
    std::size_t stack[64];
    std::size_t depth = 0;
    stack[depth++] = 1;
    const int leaf_level = 63 - __builtin_clzll((unsigned long long)tree.first_leaf);
    while (depth > 0) {
        const std::size_t node = stack[--depth];
        const SiteBox& b = tree.box[node];
        // The entries under the node end where the leaves under node + 1 begin.
        const int shift = leaf_level - (63 - __builtin_clzll((unsigned long long)node));
        const std::size_t end = (((node + 1) << shift) - tree.first_leaf) * SiteTree::leaf_size;
        if (end <= first)
            continue;
        if (box_distance2(b, px, py, pz) > r2)
            continue;
        if (node >= tree.first_leaf) {
            std::size_t e = (node - tree.first_leaf) * SiteTree::leaf_size;
            const std::size_t last = end < entries ? end : entries;
            for (e = e < first ? first : e; e < last; ++e)
                visit(e);
            continue;
        }
        stack[depth++] = 2 * node + 1;
        stack[depth++] = 2 * node;
    }
}

} // namespace quenlix
