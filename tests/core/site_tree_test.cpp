// The tree of boxes over runs of sites: every entry within the radius of a
// point is visited, in increasing order and once, whatever the layout of the
// sites (a chain, scattered, coincident, far or not finite ones; the boxes
// in floats rounded outwards), for the whole tree and for a tree of some of
// the sites, with or without its copy of the positions.
#include "core/site_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace quenlix {
namespace {

struct Layout {
    const char* what;
    std::vector<double> x, y, z;
};

std::vector<Layout> layouts()
{
    std::vector<Layout> all;
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(-30.0, 30.0);
    Layout helix{"helix", {}, {}, {}};
    for (int s = 0; s < 700; ++s) {
        helix.x.push_back(9.0 * std::cos(0.6 * s));
        helix.y.push_back(9.0 * std::sin(0.6 * s));
        helix.z.push_back(1.1 * s - (s % 3) * 2.0);
    }
    all.push_back(helix);
    Layout scattered{"scattered", {}, {}, {}};
    for (int s = 0; s < 400; ++s) {
        scattered.x.push_back(u(gen));
        scattered.y.push_back(u(gen));
        scattered.z.push_back(u(gen));
    }
    all.push_back(scattered);
    Layout odd{"coincident, far and not finite", {}, {}, {}};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int s = 0; s < 37; ++s) {
        const double v[] = {0.0, 0.0, 1e300, -1e300, inf, nan, 2.5, 2.5 + 1e-12};
        odd.x.push_back(v[s % 8]);
        odd.y.push_back(s % 5 == 0 ? nan : 0.5 * (s % 3));
        odd.z.push_back(s % 7 == 0 ? -inf : 0.0);
    }
    all.push_back(odd);
    Layout one{"one site", {1.0}, {2.0}, {3.0}};
    all.push_back(one);
    all.push_back(Layout{"no site", {}, {}, {}});
    return all;
}

TEST(SiteTree, VisitsEveryEntryWithinTheRadiusInOrder)
{
    for (const Layout& l : layouts()) {
        SCOPED_TRACE(l.what);
        const std::size_t n = l.x.size();
        // The whole tree, and a tree of every third site and the last one.
        std::vector<int> some;
        for (std::size_t s = 0; s < n; s += 3)
            some.push_back(int(s));
        if (n > 0 && (n - 1) % 3 != 0)
            some.push_back(int(n - 1));
        for (bool all : {true, false})
            for (bool keep : {true, false}) {
                SiteTree tree;
                build_site_tree(tree, l.x, l.y, l.z, some, all, keep);
                ASSERT_EQ(tree.site.size(), all ? n : some.size());
                ASSERT_EQ(tree.x.size(), keep ? tree.site.size() : 0u);
                // The position of entry e, from the sites' own tables.
                auto at = [&](const std::vector<double>& v, std::size_t e) { return v[std::size_t(tree.site[e])]; };
                for (std::size_t q = 0; q < tree.site.size(); q += 7)
                    for (double r : {0.0, 1e-9, 1.0, 5.0, 20.0, 1e4}) {
                        const double r2 = r * r;
                        for (std::size_t first : {std::size_t(0), q + 1}) {
                            std::vector<std::size_t> visited;
                            for_each_entry_near(tree, at(l.x, q), at(l.y, q), at(l.z, q), r2, first,
                                                [&visited](std::size_t e) { visited.push_back(e); });
                            for (std::size_t v = 1; v < visited.size(); ++v)
                                ASSERT_LT(visited[v - 1], visited[v]);
                            std::size_t next = 0;
                            for (std::size_t e = first; e < tree.site.size(); ++e) {
                                const double dx = at(l.x, q) - at(l.x, e), dy = at(l.y, q) - at(l.y, e),
                                             dz = at(l.z, q) - at(l.z, e);
                                if (!(dx * dx + dy * dy + dz * dz < r2))
                                    continue;
                                while (next < visited.size() && visited[next] < e)
                                    ++next;
                                ASSERT_TRUE(next < visited.size() && visited[next] == e)
                                    << "entry " << e << " within " << r << " of entry " << q << " was not visited";
                            }
                            for (std::size_t e : visited)
                                ASSERT_GE(e, first);
                        }
                    }
                // Each leaf's box, site by site: every coordinate's float at or
                // outside it (all of space with one not finite); each node's the
                // union of its children's.
                for (std::size_t leaf = 0; leaf < tree.first_leaf; ++leaf) {
                    SiteBox want;
                    for (std::size_t e = leaf * SiteTree::leaf_size;
                         e < std::min(tree.site.size(), (leaf + 1) * SiteTree::leaf_size); ++e) {
                        const double p[3] = {at(l.x, e), at(l.y, e), at(l.z, e)};
                        const bool finite = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
                        for (int a = 0; a < 3; ++a) {
                            float lo = float(p[a]), hi = float(p[a]);
                            if (double(lo) > p[a])
                                lo = std::nextafter(lo, -HUGE_VALF);
                            if (double(hi) < p[a])
                                hi = std::nextafter(hi, HUGE_VALF);
                            want.lo[a] = finite ? std::min(want.lo[a], lo) : -HUGE_VALF;
                            want.hi[a] = finite ? std::max(want.hi[a], hi) : HUGE_VALF;
                        }
                    }
                    ASSERT_EQ(std::memcmp(&tree.box[tree.first_leaf + leaf], &want, sizeof want), 0) << "leaf " << leaf;
                }
                for (std::size_t node = 1; node < tree.first_leaf; ++node)
                    for (int a = 0; a < 3; ++a) {
                        ASSERT_EQ(tree.box[node].lo[a],
                                  std::min(tree.box[2 * node].lo[a], tree.box[2 * node + 1].lo[a]));
                        ASSERT_EQ(tree.box[node].hi[a],
                                  std::max(tree.box[2 * node].hi[a], tree.box[2 * node + 1].hi[a]));
                    }
                // The tree's positions are the sites' own, bit for bit.
                for (std::size_t e = 0; e < tree.x.size(); ++e) {
                    const double mine = tree.x[e], theirs = l.x[std::size_t(tree.site[e])];
                    ASSERT_EQ(std::memcmp(&mine, &theirs, sizeof mine), 0);
                }
            }
    }
}

} // namespace
} // namespace quenlix
