// The cell grid of the pair searches, its occupied cells sorted by their
// packed coordinates.
#include "core/cell_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quenlix {

namespace {

// Cell coordinates run from 0 to this along each axis, 21 bits each in the
// key; sites farther out share the last cell of the axis, which keeps two
// sites within the radius in the same or in neighbouring cells.
constexpr std::int64_t last_cell = (std::int64_t(1) << 21) - 2;

std::int64_t cell_coordinate(double v, double origin, double cell)
{
    const double c = std::floor((v - origin) / cell);
    if (!(c >= 0))
        return 0; // below the origin by rounding, or not a number
    if (c >= double(last_cell))
        return last_cell;
    return std::int64_t(c);
}

constexpr std::uint64_t key_mask = (std::uint64_t(1) << 21) - 1;

std::uint64_t pack(std::int64_t cx, std::int64_t cy, std::int64_t cz)
{
    return (std::uint64_t(cz) << 42) | (std::uint64_t(cy) << 21) | std::uint64_t(cx);
}

// The smallest finite value of `v`, 0 without one.
double finite_min(const std::vector<double>& v)
{
    double m = 0;
    bool found = false;
    for (double a : v)
        if (std::isfinite(a) && (!found || a < m)) {
            m = a;
            found = true;
        }
    return m;
}

} // namespace

void build_cell_grid(CellGrid& grid, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z, double radius)
{
    const std::size_t n = x.size();
    grid.xmin = finite_min(x);
    grid.ymin = finite_min(y);
    grid.zmin = finite_min(z);
    // A small margin keeps two sites closer than the radius in neighbouring
    // cells whatever the rounding of the cell index.
    grid.cell = radius * (1.0 + 1e-9) + 1e-9;
    if (!(grid.cell > 0) || !std::isfinite(grid.cell))
        grid.cell = 1.0;

    std::vector<std::uint64_t> site_key(n);
    std::int64_t mx = 0, my = 0, mz = 0;
    for (std::size_t s = 0; s < n; ++s) {
        const std::int64_t cx = cell_coordinate(x[s], grid.xmin, grid.cell);
        const std::int64_t cy = cell_coordinate(y[s], grid.ymin, grid.cell);
        const std::int64_t cz = cell_coordinate(z[s], grid.zmin, grid.cell);
        mx = std::max(mx, cx);
        my = std::max(my, cy);
        mz = std::max(mz, cz);
        site_key[s] = pack(cx, cy, cz);
    }

    // Sites by cell, and in increasing index within a cell: counted into the
    // cells of the bounding box when it is a few cells per site, as the
    // sites of a duplex are, else sorted by key. Either way the occupied
    // cells come in increasing key.
    grid.cell_sites.resize(n);
    grid.key.clear();
    grid.cell_start.clear();
    grid.cell_of.assign(n, 0);
    const double box_cells = double(mx + 1) * double(my + 1) * double(mz + 1);
    const bool dense = box_cells <= 4.0 * double(n) + 64.0;
    const std::int64_t nx = mx + 1, ny = my + 1;
    auto dense_index = [nx, ny](std::uint64_t k) {
        return std::size_t((std::int64_t(k >> 42) * ny + std::int64_t((k >> 21) & key_mask)) * nx +
                           std::int64_t(k & key_mask));
    };
    std::vector<int> cell_at; // dense: the occupied cell of each cell of the box, -1 if empty
    if (dense) {
        std::vector<int> start(std::size_t(box_cells) + 1, 0);
        for (std::size_t s = 0; s < n; ++s)
            ++start[dense_index(site_key[s]) + 1];
        cell_at.assign(std::size_t(box_cells), -1);
        for (std::size_t c = 0; c + 1 < start.size(); ++c) {
            if (start[c + 1] > 0) {
                cell_at[c] = int(grid.key.size());
                grid.key.push_back(0);
                grid.cell_start.push_back(start[c]);
            }
            start[c + 1] += start[c];
        }
        for (std::size_t s = 0; s < n; ++s) {
            const std::size_t d = dense_index(site_key[s]);
            const int cell = cell_at[d];
            grid.key[std::size_t(cell)] = site_key[s];
            grid.cell_of[s] = cell;
            grid.cell_sites[std::size_t(start[d]++)] = int(s);
        }
    } else {
        std::vector<std::pair<std::uint64_t, int>> sorted(n);
        for (std::size_t s = 0; s < n; ++s)
            sorted[s] = {site_key[s], int(s)};
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t e = 0; e < n; ++e) {
            const std::uint64_t k = sorted[e].first;
            if (grid.key.empty() || grid.key.back() != k) {
                grid.key.push_back(k);
                grid.cell_start.push_back(int(e));
            }
            grid.cell_sites[e] = sorted[e].second;
            grid.cell_of[std::size_t(sorted[e].second)] = int(grid.key.size()) - 1;
        }
    }
    grid.cell_start.push_back(int(n));

    // The occupied cells around each. As the cells run in increasing key, so
    // does the first key of each row of three cells around them: one cursor
    // per row walks the keys once.
    const std::size_t ncells = grid.key.size();
    grid.around_start.assign(ncells + 1, 0);
    grid.around.clear();
    std::size_t cursor[9] = {};
    for (std::size_t c = 0; c < ncells; ++c) {
        grid.around_start[c] = int(grid.around.size());
        const std::int64_t kx = std::int64_t(grid.key[c] & key_mask);
        const std::int64_t ky = std::int64_t((grid.key[c] >> 21) & key_mask);
        const std::int64_t kz = std::int64_t(grid.key[c] >> 42);
        for (int row = 0; row < 9; ++row) {
            const std::int64_t az = kz + row / 3 - 1, ay = ky + row % 3 - 1;
            if (az < 0 || ay < 0)
                continue;
            const std::uint64_t first = pack(std::max<std::int64_t>(kx - 1, 0), ay, az);
            const std::uint64_t last = pack(kx + 1, ay, az);
            std::size_t& at = cursor[row];
            while (at < ncells && grid.key[at] < first)
                ++at;
            for (std::size_t e = at; e < ncells && grid.key[e] <= last; ++e)
                grid.around.push_back(int(e));
        }
    }
    grid.around_start[ncells] = int(grid.around.size());
}

void cell_candidates(const CellGrid& grid, int i, std::vector<int>& out)
{
    out.clear();
    const std::size_t c = std::size_t(grid.cell_of[std::size_t(i)]);
    for (int a = grid.around_start[c]; a < grid.around_start[c + 1]; ++a) {
        const std::size_t cell = std::size_t(grid.around[std::size_t(a)]);
        for (int e = grid.cell_start[cell]; e < grid.cell_start[cell + 1]; ++e) {
            const int k = grid.cell_sites[std::size_t(e)];
            if (k > i)
                out.push_back(k);
        }
    }
    std::sort(out.begin(), out.end());
}

} // namespace quenlix
