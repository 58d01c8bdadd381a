// Energy evaluation: the neighbour list, the energy terms and the energy record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "contacts/contacts.h"
#include "energy/solution.h"
#include "forcefield/forcefield.h"

namespace quenlix {

// The non-bonded terms, each summed over the pairs in list order.
struct NonbondedSums {
    double e_nonbonded = 0;       // kJ/mol, the total of the five below
    double e_electrostatic = 0;   // kJ/mol
    double e_stacking = 0;        // kJ/mol
    double e_excluded_volume = 0; // kJ/mol
    double e_base_pairing = 0;    // kJ/mol
    double e_solvent = 0;         // kJ/mol
};

// The energy record of the box: the non-bonded sums, the three bonded terms
// and the total.
struct BoxEnergy {
    NonbondedSums nonbonded;
    double e_total = 0;   // kJ/mol
    double e_bond = 0;    // kJ/mol
    double e_bend = 0;    // kJ/mol
    double e_torsion = 0; // kJ/mol
};

// Where a term of the record is: a field of the record's own or one of its
// non-bonded sums.
struct EnergyField {
    constexpr EnergyField(double BoxEnergy::*field) : own(field) {}
    constexpr EnergyField(double NonbondedSums::*field) : sum(field) {}
    double BoxEnergy::*own = nullptr;
    double NonbondedSums::*sum = nullptr;

    constexpr bool operator==(const EnergyField&) const = default;
};

// The terms of the record as the tools show them, in the order of quenlix's
// report and the sweep's columns: the key names a column of the sweep's
// tables (and the line the LAMMPS script prints), the labels a line of the
// report under each model.
struct EnergyTerm {
    const char* key;        // "e_stacking"
    const char* label_2007; // "Stacking energy"
    const char* label_2009;
    EnergyField field;

    double value(const BoxEnergy& e) const { return field.own ? e.*field.own : e.nonbonded.*field.sum; }
};

inline constexpr EnergyTerm energy_terms[] = {
    {"e_bond", "Bond energy", "Bond energy", &BoxEnergy::e_bond},
    {"e_bend", "Angle energy", "Bend energy", &BoxEnergy::e_bend},
    {"e_torsion", "Dihedral energy", "Torsion energy", &BoxEnergy::e_torsion},
    {"e_stacking", "Stacking energy", "Stacking energy", &NonbondedSums::e_stacking},
    {"e_base_pairing", "Base pairing energy", "Base pairing energy", &NonbondedSums::e_base_pairing},
    {"e_excluded_volume", "Excluded volume energy", "Non-native energy", &NonbondedSums::e_excluded_volume},
    {"e_electrostatic", "Coulombic energy", "Electrostatic energy", &NonbondedSums::e_electrostatic},
    {"e_solvent", "Solvent-induced energy", "Solvent-induced energy", &NonbondedSums::e_solvent},
    {"e_total", "Total potential energy", "Total potential energy", &BoxEnergy::e_total},
};

// Every site's partners of higher index closer than `rlist` (Å), in
// increasing index, each tagged with the kind and native sigma of its entry in
// the contact table, found through the hash table `table`, or with
// unlisted_kind without one. With fixed capacities (quenlix's) a site with
// more than max_num_neighbors partners ends the run with status 5.
void build_nlist(std::span<const Atom> sites, const ContactTables& contacts, const std::vector<HashBucket>& table,
                 double rlist, NeighborList& nlist, const Capacities& capacities = fixed_capacities);
// As build_nlist, for a contact table whose shape is known: `in_pair_order`
// is what contacts_in_pair_order gives for it, found once for the lists of
// many frames.
void build_nlist(std::span<const Atom> sites, const ContactTables& contacts, const std::vector<HashBucket>& table,
                 double rlist, NeighborList& nlist, const Capacities& capacities, bool in_pair_order);
// True when the contact table is strictly ordered by (first, second),
// first < second, and its hash table holds exactly those entries, each once
// under its own pair, or was left unfiled in that order: the shapes the
// contact set-up files. build_nlist then
// merges the table with the sorted partner lists instead of hashing each pair.
bool contacts_in_pair_order(const ContactTables& contacts, const std::vector<HashBucket>& table);

// The bonded terms over their lists, in list order, with the constants of
// the model's energy unit `epsilon` (kJ/mol).
double bond_energy(std::span<const Bond> bonds, std::span<const Atom> sites, double epsilon);
double bend_energy(std::span<const Bend> bends, std::span<const Atom> sites, double epsilon, int model_version);
double torsion_energy(std::span<const Torsion> torsions, std::span<const Atom> sites, double epsilon,
                      int model_version);

// What the pass over a neighbour list reads: the sites and their records,
// the list, the pair table, the cut-off, the energy unit, the model and the
// solution.
struct NonbondedInputs {
    std::span<const Atom> sites;        // positions, types and residues
    std::span<const SiteParams> pott;   // charges
    std::span<const Residue> residue;   // the strand of each residue
    std::span<const MolType> mol;       // the residue count of each strand
    const NeighborList& nlist;
    std::span<const LjPair> ljset;      // ljset_size x ljset_size
    double rc2 = 0;                     // Å², square of the cut-off
    double epsilon = 0;                 // kJ/mol, the model's energy unit
    int model_version = 0;              // 2007 or 2009
    Solution solution;                  // salt, dielectric constant and Debye length
};

// The list pass's inputs of the box's tables.
NonbondedInputs nonbonded_inputs(const SystemState& sys, double epsilon, int model_version, const Solution& solution);

NonbondedSums nonbonded_energy(const NonbondedInputs& in);
// The non-bonded terms under other solution conditions: the
// electrostatic and solvent-induced terms are evaluated again with the
// `dielectric`, `debye_length` and `salt_molar` of `conditions`, the others
// are taken from `fixed` (a result of nonbonded_energy). The result is
// bit-identical to nonbonded_energy run under those conditions.
NonbondedSums nonbonded_solution_terms(const NonbondedInputs& in, const Solution& conditions,
                                       const NonbondedSums& fixed);

// A listed pair within the cut-off that receives electrostatics, with a
// non-zero charge product.
struct ChargedPair {
    double r = 0; // Å, as the full pass forms it from the squared distance
    double K = 0; // kJ·Å/mol, charge product times the electrostatic factor
};

// A pair that receives the solvent-induced term (model 2009).
struct SolventPair {
    double length_factor = 0; // strand_length_factor(n), n the shorter strand's residue count
    double shape = 0;         // (1 - R)² - 1 at the pair's distance, R = exp(-solvent_alpha (r - solvent_r0))
};

// The pairs of the box that carry a term depending on the solution
// conditions, each list in neighbour-list order, with the model and energy
// unit they were listed under. Pairs that add nothing to those terms are left
// out.
struct SolutionPairs {
    int model_version = 0;
    double epsilon = 0; // kJ/mol
    std::vector<ChargedPair> charged;
    std::vector<SolventPair> solvent;
    // Indexed: the charged pairs' distinct (r, K), and for each charged pair,
    // in order, the index of its own among them. The pairs are then these
    // alone (`charged` may be left empty) and number charged_value.size().
    std::vector<ChargedPair> distinct_charged;
    std::vector<std::uint32_t> charged_value;
};

inline bool charged_indexed(const SolutionPairs& pairs) { return !pairs.charged_value.empty(); }
inline std::size_t charged_count(const SolutionPairs& pairs)
{
    return charged_indexed(pairs) ? pairs.charged_value.size() : pairs.charged.size();
}

// Lists the distinct (r, K) of the charged pairs, bit for bit, numbered as
// first met: the sites of a built duplex repeat a few distances, so that
// under each condition an exponential per distinct pair gives every pair's
// term. Pairs already indexed stay as they are.
void index_charged_pairs(SolutionPairs& pairs);

// Built once from the neighbour list and positions; a failed allocation
// ends the run with status 11.
SolutionPairs solution_pairs(const NonbondedInputs& in);
// As the overload above, from the list: the same additions in the same order,
// so bit-identical to nonbonded_energy under `conditions`, at the cost of one
// exponential per charged pair, or per distinct one once they are indexed
// (each term is then the one its pair would give: the same expression of the
// same numbers).
NonbondedSums nonbonded_solution_terms(const SolutionPairs& pairs, const Solution& conditions,
                                       const NonbondedSums& fixed);
// The same for several conditions in one pass over the pairs: out[c] is
// nonbonded_solution_terms(pairs, conditions[c], fixed), bit for bit.
void nonbonded_solution_terms(const SolutionPairs& pairs, std::span<const Solution> conditions,
                              const NonbondedSums& fixed, std::span<NonbondedSums> out);
// How the contact table is laid out, found once for every evaluation that
// reads it.
struct ContactShape {
    bool by_trees = false;      // native_pass_applies: the native pass serves
    bool in_pair_order = false; // contacts_in_pair_order, found only when the trees do not serve
};
ContactShape contact_shape(const ContactTables& contacts, const std::vector<HashBucket>& table,
                           std::size_t site_count);

// What the non-bonded sums read, whichever pass evaluates them: the sites, at
// the positions the contact table was found at or at others, their records,
// the contact table with its hash table and shape, the pair table, the
// cut-off, the energy unit, the model, the solution and the neighbour list's
// capacity.
struct NonbondedSystem {
    std::span<const Atom> sites;
    std::span<const SiteParams> pott;
    std::span<const Residue> residue;
    std::span<const MolType> mol;
    const ContactTables& contacts;
    const std::vector<HashBucket>& table; // the contact hash table a neighbour list looks up
    ContactShape shape;
    std::span<const LjPair> ljset;        // ljset_size x ljset_size
    double rc2 = 0;                       // Å², square of the cut-off
    double epsilon = 0;                   // kJ/mol
    int model_version = 0;                // 2007 or 2009
    Solution solution;
    Capacities capacities;                // the neighbour list's: fixed_neighbor_count
};

// The box's records and contact tables with the sites at `sites` (the box's
// own or a frame's, in site order), under `solution`.
NonbondedSystem nonbonded_system(const SystemState& sys, const ContactTables& contacts, std::span<const Atom> sites,
                                 const ContactShape& shape, int model_version, const Solution& solution,
                                 const Capacities& capacities);

// What a caller needs besides the sums.
struct NonbondedNeeds {
    bool solution_pairs = false; // the pairs of the solution terms, as solution_pairs lists them
    int threads = 1;             // threads the sums may use; the result is that of one
};

struct NonbondedResult {
    NonbondedSums sums;
    SolutionPairs pairs; // with needs.solution_pairs
};

// The neighbour list's check (status 5 under fixed capacities) and every
// non-bonded term of the sites, with the pairs of the solution terms when
// asked. A contact table the trees serve is evaluated by nonbonded_native
// without a list; any other makes the neighbour list into `nlist` and takes
// the pass over it. Both give the sums of build_nlist and nonbonded_energy,
// bit for bit.
NonbondedResult evaluate_nonbonded(const NonbondedSystem& in, const NonbondedNeeds& needs, NeighborList& nlist);

// True when the contact table's entries are strictly in pair order, each
// (first, second) with first < second < the site count: the shape the
// contact set-up files, which nonbonded_native needs.
bool native_pass_applies(const ContactTables& contacts, std::size_t site_count);
// The neighbour list's check and the non-bonded terms of build_nlist and
// nonbonded_energy at these positions, bit for bit, with the list's failure
// (status 5) where it has it, and, when asked, the pairs of solution_pairs;
// without making the neighbour list. Needs native_pass_applies.
NonbondedResult nonbonded_native(const NonbondedSystem& in, const NonbondedNeeds& needs);

void reset_energy(BoxEnergy& e);
// The three bonded terms of the box's lists into `e`, with the sites at
// `sites` (the box's own or a frame's, in site order).
void compute_bonded_energy(const SystemState& sys, std::span<const Atom> sites, double epsilon, int model_version,
                           BoxEnergy& e);
// Every term of the box's tables into `e`, over its neighbour list: the
// bonded terms, then the non-bonded ones, with the energy unit `epsilon`
// (kJ/mol) under `solution`.
void compute_energy(const SystemState& sys, double epsilon, int model_version, const Solution& solution,
                    BoxEnergy& e);
void sum_energy(BoxEnergy& e);
// The total of a record: the bonded terms, then the non-bonded sum.
double total_energy(const BoxEnergy& e);

} // namespace quenlix
