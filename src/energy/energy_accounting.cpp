// The energy record: cleared, filled term by term, totalled.
#include "energy/energy.h"

namespace quenlix {

// Assigning a fresh record puts each term, the non-bonded sums and the total back to zero.
void reset_energy(BoxEnergy& e) { e = BoxEnergy{}; }

// Leaves `e_total` and the non-bonded sums as they were.
void compute_bonded_energy(const SystemState& sys, std::span<const Atom> sites, double epsilon, int model_version,
                           BoxEnergy& e)
{
    e.e_bond = bond_energy(bond_list(sys), sites, epsilon);
    e.e_bend = bend_energy(bend_list(sys), sites, epsilon, model_version);
    e.e_torsion = torsion_energy(torsion_list(sys), sites, epsilon, model_version);
}

// Fills the terms but not `e_total`, so sum_energy has to follow before the total is read.
void compute_energy(const SystemState& sys, double epsilon, int model_version, const Solution& solution,
                    BoxEnergy& e)
{
    compute_bonded_energy(sys, site_list(sys), epsilon, model_version, e);
    e.nonbonded = nonbonded_energy(nonbonded_inputs(sys, epsilon, model_version, solution));
}

double total_energy(const BoxEnergy& e)
{
    // Floating-point addition depends on grouping, so another order could change the last bits.
    double bonded = (e.e_bend + e.e_bond) + e.e_torsion;
    return bonded + e.nonbonded.e_nonbonded;
}

void sum_energy(BoxEnergy& e) { e.e_total = total_energy(e); }

} // namespace quenlix
