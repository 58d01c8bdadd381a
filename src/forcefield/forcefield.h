// Force-field set-up: parameter tables and the system state of the box, its
// molecules and sites.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlix {

struct RunState;

// ---- Parameter tables, as read from the parameter file (file units) ----

struct AtomType {
    char name[5] = {}; // 1 to 4 characters
    int type = 0;      // type number
    double mass = 0;   // amu
};

struct BondProp {
    int t1 = 0, t2 = 0;
    double kb = 0; // kcal/mol/Å²
    double b0 = 0; // Å
};

struct BendProp {
    int t1 = 0, t2 = 0, t3 = 0; // t2 is the apex
    double ktheta = 0;          // kcal/mol/rad²
    double theta0 = 0;          // degrees
};

struct DihedralProp {
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    double kchi = 0;  // kcal/mol
    double mult = 0;  // multiplicity
    double delta = 0; // degrees
};

struct ImproperProp {
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    double kpsi = 0;
    double psi0 = 0;
};

struct UreyProp {
    int t1 = 0, t2 = 0, t3 = 0;
    double kub = 0;
    double s0 = 0;
};

struct NbfixProp {
    int t1 = 0, t2 = 0;
    double rmin = 0; // Å
    double emin = 0; // kcal/mol
};

inline constexpr int max_type_number = 2000; // per-type arrays are indexed below this

struct Parameters {
    int ntypes = 0;
    int nbond_prop = 0;
    int nbend_prop = 0;
    int ndihedral_prop = 0;
    int nimproper_prop = 0;
    int nurey_prop = 0;
    int nnbfix_prop = 0;
    std::vector<AtomType> atom_type;
    std::vector<BondProp> bond_prop;
    std::vector<BendProp> bend_prop;
    std::vector<DihedralProp> dihedral_prop;
    std::vector<ImproperProp> improper_prop;
    std::vector<UreyProp> urey_prop;
    std::vector<NbfixProp> nbfix_prop;
    // Indexed [section][type number]: well depth (kcal/mol, negative in the
    // file) and half the distance of the minimum (Å).
    std::array<std::array<double, max_type_number>, 2> lj_eps{};
    std::array<std::array<double, max_type_number>, 2> lj_rmin_half{};
};

// ---- System state ----

struct MolType {
    int nmol = 0;  // molecules of this type
    int nsite = 0; // sites per molecule
    int nres = 0;  // residues per molecule
};

struct BoxRecord {
    int nmol = 0;
    int nsite = 0;
    int nres = 0;
    double rc2 = 0; // Å², square of the non-bonded cut-off
};

struct Atom {
    double x = 0, y = 0, z = 0; // Å, built position rounded to 0.001 Å
    double charge = 0;          // e
    int resid = 0;              // index into the residues
    int imol = 0;               // molecule of the box: 0 first strand, 1 second
    int type = 0;               // site type number
};

struct Residue {
    int imol = 0;
};

struct Force {
    double x = 0, y = 0, z = 0; // kJ/mol/Å
};

struct Bond {
    int i = 0, j = 0;
    double r0 = 0; // Å
    double kb = 0; // kJ/mol/Å²
};

struct Bend {
    int i = 0, j = 0, k = 0; // j is the apex
    double theta0 = 0;       // rad
    double ktheta = 0;       // kJ/mol/rad²
};

inline constexpr int max_torsion_terms = 6;

struct Torsion {
    int i = 0, j = 0, k = 0, l = 0;
    double kchi[max_torsion_terms] = {};  // kJ/mol
    double mult[max_torsion_terms] = {};
    double delta[max_torsion_terms] = {}; // rad
};

// Per-site non-bonded record.
struct SiteParams {
    double mass = 0;   // amu
    double rmin = 0;   // Å
    double eps = 0;    // kJ/mol
    double charge = 0; // e
};

// Pair record of the site-type pair table.
struct LjPair {
    double sigma = 0; // Å
    int kind = 0;     // interaction kind of the two types
    double cut2 = 0;  // Å², reach of the plain repulsion, squared
};

inline constexpr int ljset_size = 300; // type numbers below this index the pair table

// Neighbour list of the box. Partners of site i are entries
// start[i] .. start[i] + count[i] - 1 of the flat arrays, in increasing
// partner index; the storage grows with the pairs listed. Only native
// contacts (kinds 1 and 6) carry a sigma, so `sig` holds one value per such
// pair, in list order, and a pass over the list takes them in turn.
inline constexpr int max_num_neighbors = 1000;

struct NeighborList {
    std::vector<int> count;           // partners of each site
    std::vector<std::size_t> start;   // first entry of each site
    std::vector<int> list;            // partner site index (> the site's own)
    std::vector<std::uint8_t> xflag;  // contact kind of the pair, 0 when not in xint
    std::vector<double> sig;          // Å, native sigma of each listed pair of kind 1 or 6, in list order
};

// Native-contact hash table of the box: 1010 buckets, pairs filed under
// (i * j) mod 1009, at most `hashsize` entries per bucket. A bucket's storage
// grows with what it holds.
inline constexpr int hash_buckets = 1010;
inline constexpr int hash_modulus = 1009;
inline constexpr int hashsize = 1000;

struct HashEntry {
    int first = 0;
    int second = 0;
    int contact = 0; // index into xint
};

struct HashBucket {
    std::vector<HashEntry> entry; // the bucket's count is entry.size()
};

struct SystemState {
    int nmoltype = 0;
    std::array<int, 2> nmolbox{}; // molecules of each type in the box
    std::vector<MolType> mol;
    BoxRecord box;

    std::vector<Atom> atom;
    std::vector<Residue> residue;
    std::vector<Force> ff;
    NeighborList nlist;
    std::vector<SiteParams> pott;
    std::vector<Bond> bond;
    std::vector<Bend> bend;
    std::vector<Torsion> tors;
    int nbond = 0;
    int nbend = 0;
    int ntors = 0;
    std::vector<HashBucket> table;

    // Pair table, ljset_size x ljset_size, row-major: ljset[ti * ljset_size + tj].
    std::vector<LjPair> ljset;
};

inline LjPair& ljset_at(SystemState& sys, int ti, int tj) { return sys.ljset[std::size_t(ti) * ljset_size + std::size_t(tj)]; }
inline const LjPair& ljset_at(const SystemState& sys, int ti, int tj) { return sys.ljset[std::size_t(ti) * ljset_size + std::size_t(tj)]; }

void read_parameters(RunState& run);
void setup_system(RunState& run);
void allocate(RunState& run);
void assign_parameters(RunState& run);
void setlj(RunState& run);

// Coordinate rounding to 0.001 Å, halves away from zero on the exact value.
double round_coordinate(double v);

// The contact hash contract.
int hash_bucket(int i, int j);
// Files contact `n` under (i, j); returns false when the bucket already holds hashsize entries.
bool hash_insert(std::vector<HashBucket>& table, int i, int j, int n);
// Index into xint of the last entry filed under (p, q) or (q, p), or -1.
int hash_lookup(const std::vector<HashBucket>& table, int p, int q);

} // namespace quenlix
