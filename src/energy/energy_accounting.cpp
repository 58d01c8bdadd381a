// The energy record: cleared, filled term by term, totalled.
#include "energy/energy.h"

namespace quenlix {

void reset_energy(BoxEnergy& e) { e = BoxEnergy{}; }

void compute_bonded_energy(const SystemState& sys, double epsilon, int model_version, BoxEnergy& e)
{
    const std::span<const Atom> sites = site_list(sys);
    e.e_bond = bond_energy(bond_list(sys), sites, epsilon);
    e.e_bend = bend_energy(bend_list(sys), sites, epsilon, model_version);
    e.e_torsion = torsion_energy(torsion_list(sys), sites, epsilon, model_version);
}

void compute_energy(const SystemState& sys, double epsilon, const Solution& solution, BoxEnergy& e)
{
    compute_bonded_energy(sys, epsilon, solution.model_version, e);
    set_nonbonded_part(e, nonbonded_energy(nonbonded_inputs(sys, epsilon, solution)));
}

NonbondedSums nonbonded_part(const BoxEnergy& e)
{
    NonbondedSums nb;
    nb.e_nonbonded = e.e_nonbonded;
    nb.e_electrostatic = e.e_electrostatic;
    nb.e_stacking = e.e_stacking;
    nb.e_excluded_volume = e.e_excluded_volume;
    nb.e_base_pairing = e.e_base_pairing;
    nb.e_solvent = e.e_solvent;
    return nb;
}

void set_nonbonded_part(BoxEnergy& e, const NonbondedSums& nb)
{
    e.e_nonbonded = nb.e_nonbonded;
    e.e_electrostatic = nb.e_electrostatic;
    e.e_stacking = nb.e_stacking;
    e.e_excluded_volume = nb.e_excluded_volume;
    e.e_base_pairing = nb.e_base_pairing;
    e.e_solvent = nb.e_solvent;
}

double total_energy(const BoxEnergy& e)
{
    double bonded = (e.e_bend + e.e_bond) + e.e_torsion;
    return bonded + e.e_nonbonded;
}

void sum_energy(BoxEnergy& e) { e.e_total = total_energy(e); }

} // namespace quenlix
