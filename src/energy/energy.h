// Energy evaluation: the neighbour list, the energy terms and the energy record.
#pragma once

#include <vector>

#include "energy/solution.h"

namespace quenlix {

struct RunState;

struct BoxEnergy {
    double e_total = 0;           // kJ/mol
    double e_nonbonded = 0;       // kJ/mol
    double e_bond = 0;            // kJ/mol
    double e_bend = 0;            // kJ/mol
    double e_torsion = 0;         // kJ/mol
    double e_electrostatic = 0;   // kJ/mol
    double e_stacking = 0;        // kJ/mol
    double e_excluded_volume = 0; // kJ/mol
    double e_base_pairing = 0;    // kJ/mol
    double e_solvent = 0;         // kJ/mol
};

struct NonbondedSums {
    double e_nonbonded = 0;
    double e_electrostatic = 0;
    double e_stacking = 0;
    double e_excluded_volume = 0;
    double e_base_pairing = 0;
    double e_solvent = 0;
};

void build_nlist(RunState& run);
// True when the contact table is strictly ordered by (first, second),
// first < second, and its hash table holds exactly those entries, each once
// under its own pair: the shape the contact set-up files. build_nlist then
// merges the table with the sorted partner lists instead of hashing each pair.
bool contacts_in_pair_order(const RunState& run);
double bond_energy(const RunState& run);
double bend_energy(const RunState& run);
double torsion_energy(const RunState& run);
NonbondedSums nonbonded_energy(const RunState& run);
// The non-bonded terms under other solution conditions: the
// electrostatic and solvent-induced terms are evaluated again with the
// `dielectric`, `debye_length` and `salt_molar` of `conditions`, the others
// are taken from `fixed` (a result of nonbonded_energy). The result is
// bit-identical to nonbonded_energy run under those conditions.
NonbondedSums nonbonded_solution_terms(const RunState& run, const Solution& conditions, const NonbondedSums& fixed);

// A listed pair within the cut-off that receives electrostatics, with a
// non-zero charge product.
struct ChargedPair {
    double r = 0; // Å, as the full pass forms it from the squared distance
    double K = 0; // kJ·Å/mol, charge product times the electrostatic factor
};

// A pair that receives the solvent-induced term (model 2009).
struct SolventPair {
    double length_factor = 0; // 1 - 1/(1.40418 - 0.268231 n), n the shorter strand's residue count
    double shape = 0;         // (1 - R)² - 1 at the pair's distance, R = exp(-0.1875 (r - 13.38))
};

// The pairs of the box that carry a term depending on the solution
// conditions, each list in neighbour-list order. Pairs that add nothing to
// those terms are left out.
struct SolutionPairs {
    std::vector<ChargedPair> charged;
    std::vector<SolventPair> solvent;
};

// Built once from the neighbour list and positions; a failed allocation
// ends the run with status 11.
SolutionPairs solution_pairs(const RunState& run);
// As the overload above, from the list: the same additions in the same order,
// so bit-identical to nonbonded_energy under `conditions`, at the cost of one
// exponential per charged pair.
NonbondedSums nonbonded_solution_terms(const RunState& run, const SolutionPairs& pairs, const Solution& conditions,
                                       const NonbondedSums& fixed);
// The six non-bonded fields of an energy record, out and back in.
NonbondedSums nonbonded_part(const BoxEnergy& e);
void set_nonbonded_part(BoxEnergy& e, const NonbondedSums& nb);

void reset_energy(RunState& run);
void compute_energy(RunState& run);
void sum_energy(RunState& run);
// The total of a record: the bonded terms, then the non-bonded sum.
double total_energy(const BoxEnergy& e);

} // namespace quenlix
