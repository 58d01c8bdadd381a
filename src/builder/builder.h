// The coarse-grain duplex: sequence, built sites, site geometry and bonded lists.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace quenlix {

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

// Where a site kind sits in the frame of its base pair. The builder reads r,
// phi and z0; x0 and y0 are the same point in Cartesian form, the frame
// position r and phi were derived from, kept so the two can be checked
// against each other.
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

// Index of each site kind in the site geometry table.
enum SiteKind { kind_P = 0, kind_S = 1, kind_A = 2, kind_G = 3, kind_T = 4, kind_C = 5 };

using SiteGeometryTable = std::array<SiteGeometry, 6>;

struct Sequence {
    std::string base; // first strand, 5' to 3', upper-case A/C/G/T
};

// The most bases a duplex can hold: its 6 nbp - 2 sites must fit an int.
inline constexpr std::size_t max_duplex_bases = std::size_t((INT_MAX - 2) / 6);

// The counts follow from the sequence (nbp is its length, nsite 6 nbp - 2,
// nsite_strand 3 nbp - 1, and nsite is the size of `site`). They are kept as
// fields because every stage after the build and every writer counts in them.
// Each list holds its entries; the counts topo_nbond, topo_nbend and
// topo_ntors equal their sizes after build_topology and are kept so that the
// lists are read by count, as every stage reads them.
struct BuiltModel {
    Sequence sequence;
    int nbp = 0;          // base pairs
    int nsite = 0;        // 6 nbp - 2
    int nsite_strand = 0; // 3 nbp - 1; also the first site of the second strand
    std::vector<BuiltSite> site;

    std::vector<std::array<int, 2>> topo_bond; // site indices, first < second
    std::vector<std::array<int, 3>> topo_bend; // middle index is the apex
    std::vector<std::array<int, 4>> topo_tors; // chain order
    int topo_nbond = 0;
    int topo_nbend = 0;
    int topo_ntors = 0;
};

// Refuses a sequence file the reader cannot read (status 1, the reader's
// message): one that does not exist or cannot be opened, or a directory.
// Nothing is read, and a named pipe is not opened, so it keeps its contents
// for the reader.
void check_sequence_file(const std::string& filename);

// The base letters of the sequence file, upper-cased, every other byte
// skipped. A file without bases, or with more than a duplex can hold, stops
// the run (status 11); so does a read that fails part-way (status 1).
Sequence read_sequence(const std::string& filename);

// Where each kind of site sits in the frame of its base pair, with its mass,
// charge and type number; indexed by SiteKind.
SiteGeometryTable load_site_geometry();

// The duplex of `sequence` before its sites are placed: the counts and the
// zero-filled site array. A sequence of no bases or of more than
// max_duplex_bases stops the run (status 11).
BuiltModel unplaced_duplex(Sequence sequence);

// Places every site of `built` from the table, then centres the duplex.
// Reads the sequence and counts of `built`; fills its sites. The sites are
// placed on up to `threads` threads, with the result of one.
void place_duplex(const SiteGeometryTable& geometry, BuiltModel& built, int threads = 1);

// unplaced_duplex, then place_duplex: the placed and centred sites of the
// duplex of `sequence`, without bonded lists.
BuiltModel build_duplex(Sequence sequence, const SiteGeometryTable& geometry, int threads = 1);

// Where the helix frame of place_duplex has its origin in the built (centred)
// duplex: before centring the helix axis is the z axis and base pair k lies
// in the plane z = 3.38 k Å, the first strand's 5' end in the highest pair.
// Reads the sugar's geometry and the first site of `built` (one base pair or
// more).
std::array<double, 3> helix_origin(const SiteGeometryTable& geometry, const BuiltModel& built);

// Moves the mass-weighted centre of the sites to the origin.
void center_duplex(std::vector<BuiltSite>& site);

// The bond, bend and torsion lists of the duplex. Reads nbp and nsite_strand
// of `built`; fills its topo_ lists and counts. Fewer than two base pairs
// stop the run (status 20).
void build_topology(BuiltModel& built);

// Let the bonded lists, or the sites, of a model go (their memory freed);
// the sequence and every count stay as they were.
void release_topology(BuiltModel& built);
void release_sites(BuiltModel& built);

} // namespace quenlix
