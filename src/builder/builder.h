// The coarse-grain duplex: sequence, built sites, site geometry and bonded lists.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quenlix {

struct RunState;

// One coarse-grain site of the built duplex.
struct BuiltSite {
    double x = 0;          // Å
    double y = 0;          // Å
    double z = 0;          // Å, along the helix axis
    double mass = 0;       // amu
    double charge = 0;     // e: -1 for a phosphate, 0 otherwise
    char name[4] = {};     // "P", "S" or the base letter
    char resname[4] = {};  // "ADE", "CYT", "GUA", "THY"
    int resid = 0;         // 0-based over both strands
    int type = 0;          // 1 P, 2 S, 3 A, 4 G, 5 T, 6 C
};

// Where a site kind sits in the frame of its base pair.
struct SiteGeometry {
    double x0 = 0;     // Å
    double y0 = 0;     // Å
    double z0 = 0;     // Å, height above the base-pair plane
    double r = 0;      // Å, distance from the helix axis
    double phi = 0;    // rad, azimuth from the frame's x axis
    double mass = 0;   // amu
    double charge = 0; // e
    int type = 0;      // site type number
};

// Index of each site kind in `site_geometry`.
enum SiteKind { kind_P = 0, kind_S = 1, kind_A = 2, kind_G = 3, kind_T = 4, kind_C = 5 };

struct Sequence {
    std::string base; // first strand, 5' to 3', upper-case A/C/G/T
};

struct BuiltModel {
    Sequence sequence;
    int nbp = 0;          // base pairs
    int nsite = 0;        // 6 nbp - 2
    int nsite_strand = 0; // 3 nbp - 1; also the first site of the second strand
    std::vector<BuiltSite> site;
    std::array<SiteGeometry, 6> site_geometry{};

    std::vector<std::array<int, 2>> topo_bond; // site indices, first < second
    std::vector<std::array<int, 3>> topo_bend; // middle index is the apex
    std::vector<std::array<int, 4>> topo_tors; // chain order
    int topo_nbond = 0;
    int topo_nbend = 0;
    int topo_ntors = 0;
};

void load_site_geometry(RunState& run);
void read_sequence(RunState& run, const std::string& filename);
void build_duplex(RunState& run);
void center_duplex(RunState& run);
void build_topology(RunState& run);

} // namespace quenlix
