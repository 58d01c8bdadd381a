// Native contacts: the model's native-structure parameters, the kinds of site
// pairs, and the contact table with its set-up.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "builder/builder.h"
#include "core/capacities.h"
#include "forcefield/forcefield.h"

namespace quenlix {

// Contact kinds of a site pair.
inline constexpr int contact_none = 0;           // plain repulsion by pair type
inline constexpr int contact_native = 1;         // native LJ plus electrostatics
inline constexpr int contact_pair_at = 2;        // adenine-thymine pairing
inline constexpr int contact_pair_gc = 3;        // guanine-cytosine pairing
inline constexpr int contact_mismatch = 4;       // mismatched bases: contact repulsion only
inline constexpr int contact_bonded = 5;         // no interaction
inline constexpr int contact_native_no_elec = 6; // native LJ, no electrostatics
inline constexpr int contact_sugar_solvent = 7;  // pair-type kind: sugar-sugar solvent term (2009)
inline constexpr int contact_sugar_far = 8;      // 2009: distant same-strand sugars

// The two native-contact kinds, the only ones that carry a sigma.
inline bool is_native_contact(int kind) { return kind == contact_native || kind == contact_native_no_elec; }

// The kind a pair of site types has by its types alone, whatever the two
// sites: base pairing of complementary bases, mismatched bases, the
// sugar-sugar pair of model 2009 (contact_sugar_solvent), else contact_none.
int pair_type_kind(int type_a, int type_b, int model_version);

struct ContactEntry {
    int first = 0;    // lower site index
    int second = 0;   // higher site index
    int kind = 0;
    double sigma = 0; // Å, for the native contacts
};

struct GolikParams {
    double epsilon = 0;               // kJ/mol, the model's energy unit
    double contact_cutoff = 0;        // Å
    double mean_contact_distance = 0; // Å
    int site_count = 0;
};

struct ContactTables {
    GolikParams golik;
    std::vector<ContactEntry> xint; // xintN entries + 100 spare
    int xintN = 0;
    // Model 2009 without an entry for every sugar pair of one strand: such a
    // pair without an entry is a contact_sugar_far pair (unlisted_kind).
    bool distant_sugars_by_rule = false;
    // The entries are strictly in pair order and were left out of the hash
    // table (file_contacts without a lookup table): lists merge with them.
    bool unfiled_in_pair_order = false;
};

// The kind of a site pair that has no entry in the contact table: the kind
// its entry would have had when the table leaves the distant sugars of one
// strand to this rule, else contact_none.
inline int unlisted_kind(const ContactTables& contacts, int type_i, int type_k, int imol_i, int imol_k)
{
    return contacts.distant_sugars_by_rule && imol_i == imol_k &&
                   pair_type_kind(type_i, type_k, 2009) == contact_sugar_solvent
               ? contact_sugar_far
               : contact_none;
}

inline constexpr double inv_sixth_root_two = 0.8908987181403393; // 2^(-1/6)

// The native positions of the box's sites: the built positions rounded as the
// box's own, indexed by site.
struct NativePositions {
    std::vector<double> x, y, z; // Å
};

// Bond partners and bend-end partners of every site, found by index
// arithmetic: bit d - 1 of near[i] is set when sites i and i + d are paired,
// for d up to near_reach (the pairs of a chain's topology all are), and the
// rarer pairs farther apart in index are listed, sorted, as (lower, higher).
// Pairs with a site outside 0 .. nsite - 1 are left out.
struct PartnerSet {
    static constexpr int near_reach = 16;
    std::vector<std::uint16_t> near;       // per site
    std::vector<std::pair<int, int>> far;  // sorted
};

struct BondedPartners {
    PartnerSet bond; // the two sites of each bond
    PartnerSet bend; // the outer sites of each bend
};

// What decides the kind of a site pair besides its native distance, its
// strands and its types.
struct ContactRules {
    BondedPartners partners;
    double contact_cutoff = 0; // Å: closer pairs of one strand are native contacts
    double bond_reach = 0;     // Å: only closer pairs can be bonded
    double bend_reach = 0;     // Å: only closer pairs can be the ends of a bend
    int model_version = 0;
};

// The rules of a box of `sites`: its partner lists, bond_reach the longest
// reference bond + 0.01, bend_reach the widest bend measured on the site
// positions + 0.01 (contact_cutoff + 1 without bends).
ContactRules contact_rules(std::span<const Atom> sites, std::span<const Bond> bonds, std::span<const Bend> bends,
                           double contact_cutoff, int model_version);
int contact_kind(const ContactRules& rules, double r2, int i, int k, int imol_i, int imol_k, int type_i, int type_k);

// The pairs the contact search keeps, in the order of the double loop over
// all site pairs (by first, then second site).
struct FoundContacts {
    std::vector<ContactEntry> entry;  // the `count` found; with fixed capacities, room for TMPSIZE made first
    int count = 0;
    double mean_contact_distance = 0; // Å, over the native contacts; 0 without any
    bool distant_sugars_by_rule = false; // model 2009, the distant sugars of one strand left out
};

// What the contact stage reads of the box and the run besides the positions.
struct ContactInputs {
    std::span<const Atom> sites; // strand and type of each site; positions for the bend reach
    std::span<const Bond> bonds; // with their native lengths
    std::span<const Bend> bends;
    int nbp = 0;                 // base pairs, for the size of the temporary array
    int model_version = 0;
    Capacities capacities;       // quenlix's fixed ones, or none
    int threads = 1;             // threads the search may use; the result is that of one
    bool lookup_table = true;    // file the entries in the hash table (see file_contacts)
};

// Classifies every pair of the sites at native positions `r` by contact_kind,
// under the rules of the box and `contact_cutoff` (Å), and keeps the native
// contacts, the bonded pairs and the distant sugars of one strand. With
// fixed capacities the temporary array holds 50 nbp + 1000 entries: it is
// made first (status 15 without the memory), and when it is full while pairs
// remain the run fails with status 12. Without them the entries grow with
// what is found, and under model 2009 a sugar pair of one strand that is
// neither a native contact nor bonded is left to unlisted_kind unless
// capacities.every_sugar_pair; the entries kept are those of the fixed
// capacities, in their order. The sites are searched in blocks on up to
// in.threads threads; the entries, the mean and the failures are those of
// the double loop, taken block after block.
FoundContacts classify_contacts(const NativePositions& r, const ContactInputs& in, double contact_cutoff);

// The excluded-volume radius of every declared site type from the mean native
// contact distance (types 190 and 195 keep their own, turned into a half
// sigma), then the sigma, the reach of the plain repulsion and the kind of
// every pair of declared types in the pair table.
void set_pair_radii(double mean_contact_distance, int model_version, Parameters& params, ZeroedTable<LjPair>& ljset);

// The found entries as the contact table (their storage taken over), with
// 100 spare entries, each filed in the emptied hash table; with fixed
// capacities a full bucket fails with status 12, else the buckets grow.
// Without `lookup_table` a table in pair order is not filed, since lists
// merge with it rather than look it up: the buckets stay empty and are only
// counted, with the failure of a full one, and unfiled_in_pair_order is set.
void file_contacts(FoundContacts found, const Capacities& capacities, ContactTables& contacts,
                   std::vector<HashBucket>& table, bool lookup_table = true);

// The contact stage: classify the pairs of the native duplex (with the
// contact cut-off of contacts.golik), set the pair radii and file the table;
// the mean native distance goes to contacts.golik.
void read_dnagolik(const NativePositions& r, const ContactInputs& in, Parameters& params, ZeroedTable<LjPair>& ljset,
                   std::vector<HashBucket>& table, ContactTables& contacts);

// The model's native-structure record for a duplex of `site_count` sites.
GolikParams golik_params(int model_version, int site_count);
// The native positions of the built model: its first min(site_count, nsite,
// sites built) sites rounded as the box's positions (round_coordinate), the
// rest zero, `nsite` each.
NativePositions native_positions(const BuiltModel& built, int site_count, int nsite);
// The box's own positions as the native positions: those setup_system gives
// its sites, which are the built sites rounded, the same values as
// native_positions of the model it was set up from.
NativePositions native_positions_of_box(std::span<const Atom> sites);
// The native phase of each torsion (its native dihedral plus half a turn),
// measured on `r`, on up to `threads` threads; set_native_geometry sets them
// for the box's torsion records.
void set_torsion_phases(const NativePositions& r, std::span<Torsion> torsions, int threads);
// The record, then the native geometry, under `capacities` (quenlix's fixed
// ones unless a companion lifts them); the contact search and the native
// angles on up to `threads` threads, with the result of one.
void setup_golik(const BuiltModel& built, int model_version, Parameters& params, SystemState& sys,
                 ContactTables& contacts, const Capacities& capacities = fixed_capacities, int threads = 1);
// As above, from the native positions of a model of `nbp` base pairs and
// `nsite` sites, taken before (the model's sites need not stay); without
// `lookup_table` the hash table is left empty (file_contacts).
void setup_golik(const NativePositions& r, int nbp, int nsite, int model_version, Parameters& params,
                 SystemState& sys, ContactTables& contacts, const Capacities& capacities, int threads,
                 bool lookup_table = true);
// The reference lengths, angles and phases of the box's bonded terms
// measured on the native positions, and the contact stage.
void set_native_geometry(const BuiltModel& built, int model_version, const Capacities& capacities,
                         Parameters& params, SystemState& sys, ContactTables& contacts, int threads = 1);
void set_native_geometry(const NativePositions& r, int nbp, int model_version, const Capacities& capacities,
                         Parameters& params, SystemState& sys, ContactTables& contacts, int threads,
                         bool lookup_table = true);

} // namespace quenlix
