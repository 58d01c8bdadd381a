// The tree of boxes over runs of consecutive sites.
#include "core/site_tree.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quenlix {

namespace {

// The float at or below v, and at or above it.
float down(double v)
{
    float f = float(v);
    return double(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}
float up(double v)
{
    float f = float(v);
    return double(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}

// The box of the sites at p[0] .. p[n - 1]: the floats at or outside their
// least and greatest coordinates (rounding outwards keeps the order, so the
// least float at or below every coordinate is the one at or below the least),
// all of space with a coordinate not finite.
template <class Position>
void leaf_box(SiteBox& b, std::size_t n, Position p)
{
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool finite = true;
    for (std::size_t e = 0; e < n; ++e) {
        const std::array<double, 3> q = p(e);
        for (int a = 0; a < 3; ++a) {
            finite = finite && std::isfinite(q[std::size_t(a)]);
            lo[a] = std::min(lo[a], q[std::size_t(a)]);
            hi[a] = std::max(hi[a], q[std::size_t(a)]);
        }
    }
    if (n == 0)
        return;
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = finite ? down(lo[a]) : -HUGE_VALF;
        b.hi[a] = finite ? up(hi[a]) : HUGE_VALF;
    }
}

void add_box(SiteBox& b, const SiteBox& c)
{
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = std::min(b.lo[a], c.lo[a]);
        b.hi[a] = std::max(b.hi[a], c.hi[a]);
    }
}

} // namespace

namespace {

// The boxes of the tree's entries, entry e at (x[at(e)], y[at(e)], z[at(e)]).
template <class At>
void fill_boxes(SiteTree& tree, const std::vector<double>& x, const std::vector<double>& y,
                const std::vector<double>& z, At at)
{
    const std::size_t n = tree.site.size();
    const std::size_t leaves = std::max<std::size_t>(1, (n + SiteTree::leaf_size - 1) / SiteTree::leaf_size);
    tree.first_leaf = 1;
    while (tree.first_leaf < leaves)
        tree.first_leaf *= 2;
    tree.box.assign(2 * tree.first_leaf, SiteBox{});
    for (std::size_t first = 0; first < n; first += SiteTree::leaf_size)
        leaf_box(tree.box[tree.first_leaf + first / SiteTree::leaf_size], std::min(SiteTree::leaf_size, n - first),
                 [&](std::size_t e) {
                     const std::size_t s = at(first + e);
                     return std::array<double, 3>{x[s], y[s], z[s]};
                 });
    for (std::size_t node = tree.first_leaf; node-- > 1;) {
        add_box(tree.box[node], tree.box[2 * node]);
        add_box(tree.box[node], tree.box[2 * node + 1]);
    }
}

} // namespace

void build_site_tree(SiteTree& tree, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z, const std::vector<int>& sites, bool all, bool keep_positions)
{
    tree.site.clear();
    if (all) {
        tree.site.resize(x.size());
        for (std::size_t s = 0; s < x.size(); ++s)
            tree.site[s] = int(s);
    } else {
        tree.site = sites;
    }
    fill_boxes(tree, x, y, z, [&tree](std::size_t e) { return std::size_t(tree.site[e]); });
    tree.x.clear();
    tree.y.clear();
    tree.z.clear();
    if (!keep_positions)
        return;
    const std::size_t n = tree.site.size();
    tree.x.resize(n);
    tree.y.resize(n);
    tree.z.resize(n);
    for (std::size_t e = 0; e < n; ++e) {
        const std::size_t s = std::size_t(tree.site[e]);
        tree.x[e] = x[s];
        tree.y[e] = y[s];
        tree.z[e] = z[s];
    }
}

void set_tree_boxes(SiteTree& tree)
{
    fill_boxes(tree, tree.x, tree.y, tree.z, [](std::size_t e) { return e; });
}

} // namespace quenlix
