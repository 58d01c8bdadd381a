// lammps_input_text: the LAMMPS input script. It reads the data file and the
// native-pair list, sets every pair style of the model on its type pairs,
// then either evaluates the energy once or runs Langevin dynamics, and
// prints the nine energy terms in kJ/mol.
#include <cstddef>
#include <string>

#include "files/number_format.h"
#include "lammps/lammps.h"

namespace quenlix {

namespace {

std::string type_pair_ids(const LammpsTypePair& p) { return std::to_string(p.ti) + " " + std::to_string(p.tj); }

bool has_solvent(const LammpsModel& m)
{
    for (const LammpsTypePair& p : m.type_pair)
        if (p.solvent)
            return true;
    return false;
}

// "pair_coeff I J <style> <coefficients>" for every style a type pair has,
// "none" for a pair with none.
void put_pair_coeffs(std::string& out, const LammpsModel& m)
{
    out += "pair_coeff * * list\n";
    for (const LammpsTypePair& p : m.type_pair) {
        const std::string ids = "pair_coeff " + type_pair_ids(p);
        bool any = false;
        if (p.repulsion) {
            out += ids + " lj/cut " + shortest(p.rep_epsilon) + " " + shortest(p.rep_sigma) + " " + shortest(p.rep_cut) + "\n";
            any = true;
        }
        if (p.pairing) {
            out += ids + " nm/cut " + shortest(p.pair_e0) + " " + shortest(p.pair_r0) + " 12 10\n";
            any = true;
        }
        if (p.electrostatics) {
            out += ids + " coul/debye\n";
            any = true;
        }
        if (p.solvent) {
            out += ids + " morse " + shortest(p.solvent_d0) + " " + shortest(p.solvent_alpha) + " " + shortest(p.solvent_r0) + "\n";
            any = true;
        }
        if (!any)
            out += ids + " none\n";
    }
}

} // namespace

std::string lammps_input_text(const LammpsModel& m, const std::string& file_base)
{
    const bool solvent = has_solvent(m);
    const std::string cut = shortest(m.cutoff);
    const std::string data = file_base + ".lammps.data";
    const std::string pairs = file_base + ".lammps.pairs";
    const std::string dump = file_base + ".lammps.dump";
    const std::string temperature = shortest(m.temperature);
    std::string out;
    out.reserve(8192);

    out += "# LAMMPS input: " + m.title + "\n";
    out += "# Run it in the directory of " + data + " and " + pairs + ":\n";
    out += "#   lmp -in " + file_base + ".lammps.in                   the nine energy terms, kJ/mol\n";
    out += "#   lmp -in " + file_base + ".lammps.in -var steps 10000  Langevin dynamics at " + temperature +
           " K, frames in " + dump + "\n";
    out += "# Variables (-var NAME VALUE): steps (0: evaluate only), dt (fs), damp (fs), seed,\n";
    out += "# every (steps between frames), perturb (Å: displace every site at random by up to\n";
    out += "# this much per coordinate first, then write the evaluated frame).\n";
    out += "variable steps index 0\n";
    out += "variable dt index 10\n";
    out += "variable damp index 1000\n";
    out += "variable seed index 20261222\n";
    out += "variable every index 1000\n";
    out += "variable perturb index 0\n";
    out += "\n";
    out += "units real\n";
    out += "atom_style full\n";
    out += "boundary s s s\n";
    out += "bond_style hybrid class2 zero\n";
    out += "angle_style harmonic\n";
    out += "dihedral_style class2\n";
    out += "# Bonded pairs and natives (zero-energy bonds) take no other pair term.\n";
    out += "special_bonds lj 0 1 1 coul 0 1 1\n";
    out += "pair_style hybrid/overlay list " + pairs + " " + cut + " check lj/cut " + cut + " nm/cut " + cut +
           " coul/debye " + shortest(m.kappa) + " " + cut + (solvent ? " morse " + cut : std::string()) + "\n";
    out += "read_data " + data + "\n";
    out += "\n";
    if (!m.dihedral.empty()) {
        out += "# Torsions: the first cosine term alone, no cross terms.\n";
        out += "dihedral_coeff * mbt 0 0 0 0\n";
        out += "dihedral_coeff * ebt 0 0 0 0 0 0 0 0\n";
        out += "dihedral_coeff * at 0 0 0 0 0 0 0 0\n";
        out += "dihedral_coeff * aat 0 0 0\n";
        out += "dihedral_coeff * bb13 0 0 0\n";
        out += "\n";
    }
    out += "# Excluded volume lj/cut, base pairing nm/cut (both shifted to zero at their\n";
    out += "# cut-off), screened electrostatics coul/debye";
    out += solvent ? ", solvent-induced term morse.\n" : ".\n";
    put_pair_coeffs(out, m);
    out += "pair_modify pair lj/cut shift yes\n";
    out += "pair_modify pair nm/cut shift yes\n";
    out += "# The model's Coulomb constant in place of the engine's.\n";
    out += "dielectric " + shortest(m.dielectric) + "\n";
    out += "neighbor " + shortest(lammps_skin) + " bin\n";
    out += "neigh_modify every 1 delay 0 check yes\n";
    out += "\n";
    out += "compute stacking all pair list\n";
    out += "compute pairing all pair nm/cut\n";
    out += "compute exvol all pair lj/cut\n";
    out += "compute elec all pair coul/debye\n";
    if (solvent)
        out += "compute solvent all pair morse\n";
    out += "thermo_style custom step atoms temp pe ebond eangle edihed c_stacking c_pairing c_exvol c_elec";
    out += solvent ? " c_solvent\n" : "\n";
    out += "thermo_modify norm no lost error\n";
    out += "\n";
    out += "if \"${perturb} > 0\" then \"displace_atoms all random ${perturb} ${perturb} ${perturb} ${seed} units box\"\n";
    out += "if \"${steps} > 0\" then \"jump SELF dynamics\"\n";
    out += "if \"${perturb} > 0\" then \"dump frames all custom 1 " + dump +
           " id x y z\" \"dump_modify frames sort id format float %.17g\"\n";
    // A run of no steps moves nothing: the fix is there so that LAMMPS does
    // not warn that no fix is defined.
    out += "fix evaluate all nve\n";
    out += "run 0\n";
    out += "jump SELF energies\n";
    out += "\n";
    out += "label dynamics\n";
    out += "velocity all create " + temperature + " ${seed} dist gaussian mom yes rot yes\n";
    out += "fix integrate all nve\n";
    out += "fix thermostat all langevin " + temperature + " " + temperature + " ${damp} ${seed}\n";
    out += "timestep ${dt}\n";
    out += "thermo ${every}\n";
    out += "dump frames all custom ${every} " + dump + " id x y z\n";
    out += "dump_modify frames sort id format float %.17g\n";
    out += "run ${steps}\n";
    out += "\n";
    out += "label energies\n";
    out += "print \"e_bond $(4.184*ebond:%.12f)\"\n";
    out += "print \"e_bend $(4.184*eangle:%.12f)\"\n";
    out += "print \"e_torsion $(4.184*edihed:%.12f)\"\n";
    out += "print \"e_stacking $(4.184*c_stacking:%.12f)\"\n";
    out += "print \"e_base_pairing $(4.184*c_pairing:%.12f)\"\n";
    out += "print \"e_excluded_volume $(4.184*c_exvol:%.12f)\"\n";
    out += "print \"e_electrostatic $(4.184*c_elec:%.12f)\"\n";
    out += solvent ? "print \"e_solvent $(4.184*c_solvent:%.12f)\"\n" : "print \"e_solvent 0.000000000000\"\n";
    out += "print \"e_total $(4.184*pe:%.12f)\"\n";
    return out;
}

} // namespace quenlix
