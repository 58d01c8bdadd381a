// The per-box energy record: cleared, filled term by term, totalled.
#include <cstddef>

#include "energy/energy.h"
#include "core/fail.h"
#include "pipeline/run_state.h"

namespace quenlix {

void reset_energy(RunState& run)
{
    allocate_table(run.energy, std::size_t(run.settings.nbox), "energy");
}

void compute_energy(RunState& run, int box)
{
    BoxEnergy& e = run.energy[std::size_t(box)];
    e.e_bond = bond_energy(run, box);
    e.e_bend = bend_energy(run, box);
    e.e_torsion = torsion_energy(run, box);
    set_nonbonded_part(e, nonbonded_energy(run, box));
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

void sum_energy(RunState& run, int box)
{
    BoxEnergy& e = run.energy[std::size_t(box)];
    e.e_total = total_energy(e);
}

} // namespace quenlix
