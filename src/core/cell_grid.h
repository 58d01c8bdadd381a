// A uniform grid of cells over a set of sites, for pair searches whose cost
// grows with the pairs found rather than with the square of the sites.
#pragma once

#include <vector>

namespace quenlix {

struct CellGrid {
    double cell = 0;                 // Å, edge of a cell, at least the search radius
    double xmin = 0, ymin = 0, zmin = 0; // Å, corner of cell (0, 0, 0)
    int nx = 0, ny = 0, nz = 0;      // cells along each axis
    std::vector<int> cell_of;        // cell of each site
    std::vector<int> cell_start;     // first entry of each cell in cell_sites (nx*ny*nz + 1)
    std::vector<int> cell_sites;     // sites of each cell, in increasing index
};

// Sorts the sites (x[s], y[s], z[s]) into cells of edge at least `radius`.
void build_cell_grid(CellGrid& grid, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z, double radius);

// Replaces `out` by every site k > i in the cells around site i's cell, in
// increasing k. Every site within `radius` of site i is among them; the caller
// applies its own distance test.
void cell_candidates(const CellGrid& grid, int i, std::vector<int>& out);

} // namespace quenlix
