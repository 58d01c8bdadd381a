// A grid of cells over a set of sites, for pair searches whose cost grows
// with the pairs found rather than with the square of the sites. Only the
// cells that hold a site are stored, so a site far from the others costs one
// cell, not a grid spanning the distance.
#pragma once

#include <cstdint>
#include <vector>

namespace quenlix {

struct CellGrid {
    double cell = 0;                     // Å, edge of a cell, at least the search radius
    double xmin = 0, ymin = 0, zmin = 0; // Å, corner of cell (0, 0, 0)
    std::vector<std::uint64_t> key;      // each occupied cell's packed (z, y, x) cell coordinates, increasing
    std::vector<int> cell_of;            // occupied cell of each site
    std::vector<int> cell_start;         // first entry of each occupied cell in cell_sites (cells + 1)
    std::vector<int> cell_sites;         // sites of each occupied cell, in increasing index
    std::vector<int> around_start;       // first entry of each occupied cell in around (cells + 1)
    std::vector<int> around;             // the occupied cells among the 27 around each, itself included
};

// Sorts the sites (x[s], y[s], z[s]) into cells of edge at least `radius`.
// Two sites closer than `radius` are in the same cell or in cells around
// each other, whatever their coordinates (far or not finite ones included).
void build_cell_grid(CellGrid& grid, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z, double radius);

// Replaces `out` by every site k > i in the cells around site i's cell, in
// increasing k. Every site within `radius` of site i is among them; the caller
// applies its own distance test.
void cell_candidates(const CellGrid& grid, int i, std::vector<int>& out);

} // namespace quenlix
