// Energy evaluation: the neighbour list, the energy terms and the per-box record.
#pragma once

namespace quenlix {

struct RunState;
struct RunSettings;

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

void build_nlist(RunState& run, int box);
// True when the box's contact table is strictly ordered by (first, second),
// first < second, and its hash table holds exactly those entries, each once
// under its own pair: the shape the contact set-up files. build_nlist then
// merges the table with the sorted partner lists instead of hashing each pair.
bool contacts_in_pair_order(const RunState& run, int box);
double bond_energy(const RunState& run, int box);
double bend_energy(const RunState& run, int box);
double torsion_energy(const RunState& run, int box);
NonbondedSums nonbonded_energy(const RunState& run, int box);
// The non-bonded terms of `box` under other solution conditions: the
// electrostatic and solvent-induced terms are evaluated again with the
// `dielectric`, `debye_length` and `salt_molar` of `conditions`, the others
// are taken from `fixed` (a result of nonbonded_energy). The result is
// bit-identical to nonbonded_energy run under those conditions.
NonbondedSums nonbonded_solution_terms(const RunState& run, int box, const RunSettings& conditions,
                                       const NonbondedSums& fixed);
void reset_energy(RunState& run);
void compute_energy(RunState& run, int box);
void sum_energy(RunState& run, int box);

} // namespace quenlix
