// Force-field set-up: parameter tables and the system state of the box, its
// molecules and sites.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "core/zeroed_table.h"

namespace quenlix {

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

// The counts repeat the sizes of their tables, as the file gives them; the
// improper, Urey-Bradley and override tables and the second per-type set are
// read and checked with the rest of the file, though no term of this model
// uses them.
struct Parameters {
    std::string filename; // the file they were read from, as named in messages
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

// Site type numbers of the duplex, as the builder gives them.
inline constexpr int type_phosphate = 1;
inline constexpr int type_sugar = 2;
inline constexpr int type_adenine = 3;
inline constexpr int type_guanine = 4;
inline constexpr int type_thymine = 5;
inline constexpr int type_cytosine = 6;

// The molecule counts of MolType and BoxRecord complete the description of
// the box's layout, from which its site and residue counts follow; no stage
// reads them afterwards.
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

// The force on a site. The system state sizes the table with the sites; no
// term of this tool computes forces, so it stays zero, and as a zeroed table
// it takes no memory.
struct Force {
    double x = 0, y = 0, z = 0; // kJ/mol/Å
};

// The bonded records and the per-site records keep the force constants, the
// multiplicities and the mass, radius and depth that the parameter file gives
// each term and site: the records of the force field. The energy terms of
// this model take their constants from its energy unit instead and read only
// the sites, the reference values and the charges.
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

// The most terms the parameter file may give one torsion.
inline constexpr int max_torsion_terms = 6;

// One cosine term of a torsion.
struct TorsionTerm {
    double kchi = 0;  // kJ/mol
    double mult = 0;  // multiplicity
    double delta = 0; // rad
};

// A torsion keeps its first term in place, as a one-element array indexed
// [0] like the terms of the parameter file; the few torsions with more terms
// keep the others in SystemState::torsion_terms, `nmore` of them from index
// `more` on (torsion_term reads any of them).
struct Torsion {
    int i = 0, j = 0, k = 0, l = 0;
    double kchi[1] = {};  // kJ/mol, first term
    double mult[1] = {};
    double delta[1] = {}; // rad, first term; the native phase once the native geometry is set
    int more = 0;         // first further term in torsion_terms
    int nmore = 0;        // further terms, 0 to max_torsion_terms - 1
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
    int kind = 0;     // kind of the two types (pair_type_kind)
    double cut2 = 0;  // Å², reach of the plain repulsion, squared
};

inline constexpr int ljset_size = 300; // type numbers below this index the pair table

// Neighbour list of the box. Partners of site i are entries
// start[i] .. start[i] + count[i] - 1 of the flat arrays, in increasing
// partner index; the storage grows with the pairs listed. Only native
// contacts (contact_native and contact_native_no_elec) carry a sigma, so `sig` holds one value per such
// pair, in list order, and a pass over the list takes them in turn.
inline constexpr int max_num_neighbors = 1000;

struct NeighborList {
    std::vector<int> count;           // partners of each site
    std::vector<std::size_t> start;   // first entry of each site
    std::vector<int> list;            // partner site index (> the site's own)
    std::vector<std::uint8_t> xflag;  // contact kind of the pair, 0 when not in xint
    std::vector<double> sig;          // Å, native sigma of each listed native contact, in list order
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
    ZeroedTable<Force> ff;
    NeighborList nlist;
    std::vector<SiteParams> pott;
    std::vector<Bond> bond;
    std::vector<Bend> bend;
    std::vector<Torsion> tors;
    std::vector<TorsionTerm> torsion_terms; // the terms after the first of the torsions that have several
    int nbond = 0;
    int nbend = 0;
    int ntors = 0;
    std::vector<HashBucket> table;

    // Pair table, ljset_size x ljset_size, row-major: ljset[ti * ljset_size + tj].
    // A zeroed table: only the rows of the types declared take memory.
    ZeroedTable<LjPair> ljset;
};

inline LjPair& ljset_at(ZeroedTable<LjPair>& ljset, int ti, int tj)
{
    return ljset[std::size_t(ti) * ljset_size + std::size_t(tj)];
}
inline const LjPair& ljset_at(std::span<const LjPair> ljset, int ti, int tj)
{
    return ljset[std::size_t(ti) * ljset_size + std::size_t(tj)];
}

// The listed part of the box's tables: its sites, and the bonded terms up to
// their counts; the spare records are left out.
inline std::size_t listed_count(int count, std::size_t size)
{
    return count > 0 ? std::min(std::size_t(count), size) : 0;
}
inline std::span<const Atom> site_list(const SystemState& sys)
{
    return {sys.atom.data(), listed_count(sys.box.nsite, sys.atom.size())};
}
inline std::span<const Bond> bond_list(const SystemState& sys)
{
    return {sys.bond.data(), listed_count(sys.nbond, sys.bond.size())};
}
inline std::span<const Bend> bend_list(const SystemState& sys)
{
    return {sys.bend.data(), listed_count(sys.nbend, sys.bend.size())};
}
inline std::span<const Torsion> torsion_list(const SystemState& sys)
{
    return {sys.tors.data(), listed_count(sys.ntors, sys.tors.size())};
}

// Term c (0 first) of torsion t; a term past its last is all zero.
inline TorsionTerm torsion_term(const SystemState& sys, const Torsion& t, int c)
{
    if (c == 0)
        return {t.kchi[0], t.mult[0], t.delta[0]};
    if (c < 1 || c > t.nmore)
        return {};
    return sys.torsion_terms[std::size_t(t.more + c - 1)];
}

// The tables of the parameter file `parfile` (a regular file), in the file's units.
Parameters read_parameters(const std::string& parfile);
// The molecule and box records of the duplex, the tables of the box
// (allocate), the sites and terms with their parameters (assign_parameters),
// the built coordinates rounded to 0.001 Å, and the square of the non-bonded
// cut-off `rcut` (Å). The terms' parameters are assigned on up to `threads`
// threads, with the records and the failure of one.
void setup_system(const BuiltModel& built, const Parameters& params, double rcut, SystemState& sys,
                  int threads = 1);
// The site, residue and force tables of the box, sized from sys.box (the
// neighbour list makes its own tables when one is made).
void allocate(SystemState& sys);
// From the built sites and bonded lists, laid out by sys.mol, sys.nmolbox and
// sys.box: the sites and residues of the box, its bonds, bends and torsions
// with their parameters, the per-site records and the empty pair table.
void assign_parameters(const BuiltModel& built, const Parameters& params, SystemState& sys, int threads = 1);
// Its parts, in its order: the sites and residues; the bonds; the bends; the
// torsions; the per-site records; the empty pair table. assign_terms does the
// four after the sites side by side on up to `threads` threads, the torsions
// with their records or only checked (check_torsions), with the records and
// the first failure of one part after the other.
enum class TorsionRecords { made, checked };
void assign_terms(const BuiltModel& built, const Parameters& params, SystemState& sys, TorsionRecords torsions,
                  int threads);
void assign_sites(const BuiltModel& built, SystemState& sys);
void assign_bonds(const BuiltModel& built, const Parameters& params, SystemState& sys);
void assign_bends(const BuiltModel& built, const Parameters& params, SystemState& sys);
void assign_torsions(const BuiltModel& built, const Parameters& params, SystemState& sys);
void assign_site_params(const Parameters& params, SystemState& sys);
void assign_pair_table(SystemState& sys);
// The torsions' parameters checked, with the failures of assign_torsions in
// its order, and their count set; no record is made (sys.tors is emptied),
// that is left to assign_torsions.
void check_torsions(const BuiltModel& built, const Parameters& params, SystemState& sys);
// The molecule and box records of the duplex, and the built coordinates of
// its sites rounded to 0.001 Å into the box's sites.
void lay_out_system(const BuiltModel& built, SystemState& sys);
void set_coordinates(const BuiltModel& built, SystemState& sys);
// setup_system, letting the built model go as it is taken: its sites once
// the box has their coordinates, its bonds and bends once the box has their
// records. The torsions are checked (check_torsions) but their records left
// to assign_torsions, which reads the built torsion list, kept. The failures
// and every record made are setup_system's.
void setup_system_taking(BuiltModel& built, const Parameters& params, double rcut, SystemState& sys,
                         int threads = 1);
// The empty native-contact hash table.
void setlj(std::vector<HashBucket>& table);

// Coordinate rounding to 0.001 Å, halves away from zero on the exact value.
double round_coordinate(double v);

// The contact hash contract.
int hash_bucket(int i, int j);
// Files contact `n` under (i, j); returns false when the bucket already holds hashsize entries.
bool hash_insert(std::vector<HashBucket>& table, int i, int j, int n);
// Index into xint of the last entry filed under (p, q) or (q, p), or -1.
int hash_lookup(const std::vector<HashBucket>& table, int p, int q);

} // namespace quenlix
