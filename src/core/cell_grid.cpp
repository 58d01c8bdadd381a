// Uniform cell grid for the pair searches.
#include "core/cell_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quenlix {

namespace {

int clamp_cell(double v, double origin, double cell, int ncell)
{
    double c = std::floor((v - origin) / cell);
    if (!(c >= 0))
        return 0;
    if (c >= ncell)
        return ncell - 1;
    return int(c);
}

} // namespace

void build_cell_grid(CellGrid& grid, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z, double radius)
{
    const std::size_t n = x.size();
    grid.cell_of.assign(n, 0);
    grid.cell_sites.assign(n, 0);
    if (n == 0) {
        grid.nx = grid.ny = grid.nz = 1;
        grid.cell_start.assign(2, 0);
        return;
    }
    double xmax = x[0], ymax = y[0], zmax = z[0];
    grid.xmin = x[0];
    grid.ymin = y[0];
    grid.zmin = z[0];
    for (std::size_t s = 1; s < n; ++s) {
        grid.xmin = std::min(grid.xmin, x[s]);
        grid.ymin = std::min(grid.ymin, y[s]);
        grid.zmin = std::min(grid.zmin, z[s]);
        xmax = std::max(xmax, x[s]);
        ymax = std::max(ymax, y[s]);
        zmax = std::max(zmax, z[s]);
    }
    // A small margin keeps two sites closer than the radius in neighbouring
    // cells whatever the rounding of the cell index.
    double cell = radius * (1.0 + 1e-9) + 1e-9;
    auto count_cells = [](double extent, double edge) {
        double c = std::floor(extent / edge) + 1.0;
        return c > 1e6 ? 1000000 : int(c);
    };
    // Keep the grid no larger than a few cells per site; positions that are
    // not finite all go to one cell.
    bool finite = std::isfinite(xmax - grid.xmin) && std::isfinite(ymax - grid.ymin) && std::isfinite(zmax - grid.zmin) &&
                  std::isfinite(cell);
    for (;;) {
        if (!finite) {
            grid.nx = grid.ny = grid.nz = 1;
            break;
        }
        grid.nx = count_cells(xmax - grid.xmin, cell);
        grid.ny = count_cells(ymax - grid.ymin, cell);
        grid.nz = count_cells(zmax - grid.zmin, cell);
        double total = double(grid.nx) * double(grid.ny) * double(grid.nz);
        if (total <= 4.0 * double(n) + 64.0)
            break;
        cell *= 1.5;
    }
    grid.cell = cell;
    const std::size_t ncells = std::size_t(grid.nx) * std::size_t(grid.ny) * std::size_t(grid.nz);
    grid.cell_start.assign(ncells + 1, 0);
    for (std::size_t s = 0; s < n; ++s) {
        int cx = clamp_cell(x[s], grid.xmin, cell, grid.nx);
        int cy = clamp_cell(y[s], grid.ymin, cell, grid.ny);
        int cz = clamp_cell(z[s], grid.zmin, cell, grid.nz);
        int c = (cz * grid.ny + cy) * grid.nx + cx;
        grid.cell_of[s] = c;
        ++grid.cell_start[std::size_t(c) + 1];
    }
    for (std::size_t c = 0; c < ncells; ++c)
        grid.cell_start[c + 1] += grid.cell_start[c];
    std::vector<int> fill(grid.cell_start.begin(), grid.cell_start.end() - 1);
    for (std::size_t s = 0; s < n; ++s)
        grid.cell_sites[std::size_t(fill[std::size_t(grid.cell_of[s])]++)] = int(s);
}

void cell_candidates(const CellGrid& grid, int i, std::vector<int>& out)
{
    out.clear();
    int c = grid.cell_of[std::size_t(i)];
    int cx = c % grid.nx;
    int cy = (c / grid.nx) % grid.ny;
    int cz = c / (grid.nx * grid.ny);
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, grid.nz - 1); ++z)
        for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, grid.ny - 1); ++y)
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, grid.nx - 1); ++x) {
                std::size_t cell = (std::size_t(z) * std::size_t(grid.ny) + std::size_t(y)) * std::size_t(grid.nx) +
                                   std::size_t(x);
                for (int e = grid.cell_start[cell]; e < grid.cell_start[cell + 1]; ++e) {
                    int k = grid.cell_sites[std::size_t(e)];
                    if (k > i)
                        out.push_back(k);
                }
            }
    std::sort(out.begin(), out.end());
}

} // namespace quenlix
