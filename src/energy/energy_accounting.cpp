// The energy record: cleared, filled term by term, totalled.
#include "energy/energy.h"
#include "pipeline/run_state.h"

namespace quenlix {

void reset_energy(RunState& run) { run.energy = BoxEnergy{}; }

void compute_energy(RunState& run)
{
    BoxEnergy& e = run.energy;
    e.e_bond = bond_energy(run);
    e.e_bend = bend_energy(run);
    e.e_torsion = torsion_energy(run);
    set_nonbonded_part(e, nonbonded_energy(run));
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

void sum_energy(RunState& run)
{
    BoxEnergy& e = run.energy;
    e.e_total = total_energy(e);
}

} // namespace quenlix
