// lammps_input_text: the LAMMPS input script. It reads the data file and the
// native-pair list, sets every pair style of the model on its type pairs,
// then evaluates the energy once, runs Langevin dynamics (in an open or a
// periodic box, from the built duplex or a restart file) or evaluates every
// frame of a dump, and prints the nine energy terms in kJ/mol.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/order_parameters.h"
#include "energy/energy.h"
#include "files/number_format.h"
#include "lammps/lammps.h"

namespace quenlix {

namespace {

// What LAMMPS computes for each printed term, kJ/mol, in the order of
// energy_terms (whose keys name the printed lines), and the variable that
// holds it for the lines of a rerun's frames.
struct LammpsTerm {
    const char* variable;
    const char* value;
};
constexpr LammpsTerm lammps_terms[] = {
    {"t_bond", "4.184*ebond"},        {"t_bend", "4.184*eangle"},   {"t_torsion", "v_e_torsion"},
    {"t_stacking", "4.184*c_stacking"}, {"t_pairing", "4.184*c_pairing"}, {"t_exvol", "4.184*c_exvol"},
    {"t_elec", "4.184*c_elec"},       {"t_solvent", "4.184*c_solvent"}, {"t_total", "v_e_total"},
};
static_assert(std::size(lammps_terms) == std::size(energy_terms));

std::string type_pair_ids(const LammpsTypePair& p) { return std::to_string(p.ti) + " " + std::to_string(p.tj); }

bool has_solvent(const LammpsModel& m)
{
    for (const LammpsTypePair& p : m.type_pair)
        if (p.solvent)
            return true;
    return false;
}

// A range of atom types as pair_coeff takes it.
std::string type_range(int first, int last)
{
    return first == last ? std::to_string(first) : std::to_string(first) + "*" + std::to_string(last);
}

// "pair_coeff I J <style> <coefficients>" for every style a type pair has,
// "none" for a pair with none. With one atom type per site, I and J are the
// ranges of the two model types (the lower first, as pair_coeff fills
// I <= J), a model type without sites has no line, the excluded volume is
// the first lj/cut, and each native then clears its own type pair and sets
// the second lj/cut there alone: its 12-6 with the pair's sigma, shifted to
// zero at the cut-off.
void put_pair_coeffs(std::string& out, const LammpsModel& m)
{
    SiteTypes types;
    if (m.site_types)
        types = site_types_of(m);
    else
        out += "pair_coeff * * list\n";
    const std::string repulsion = m.site_types ? " lj/cut 1 " : " lj/cut ";
    for (const LammpsTypePair& p : m.type_pair) {
        const std::size_t a = std::size_t(p.ti), b = std::size_t(p.tj);
        if (m.site_types && (types.last[a] < types.first[a] || types.last[b] < types.first[b]))
            continue;
        const std::string ids = "pair_coeff " + (m.site_types ? type_range(types.first[a], types.last[a]) + " " +
                                                                    type_range(types.first[b], types.last[b])
                                                              : type_pair_ids(p));
        bool any = false;
        if (p.repulsion) {
            out += ids + repulsion + shortest(p.rep_epsilon) + " " + shortest(p.rep_sigma) + " " + shortest(p.rep_cut) + "\n";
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
    if (!m.site_types)
        return;
    out += "# Natives: each its own type pair, cleared and given the second lj/cut alone.\n";
    const std::string cut = shortest(m.cutoff);
    for (const LammpsNative& n : m.native) {
        const int ti = types.type[std::size_t(n.i)], tj = types.type[std::size_t(n.j)];
        const std::string ids = "pair_coeff " + std::to_string(std::min(ti, tj)) + " " + std::to_string(std::max(ti, tj));
        out += ids + " none\n";
        out += ids + " lj/cut 2 " + shortest(n.epsilon) + " " + shortest(n.sigma) + " " + cut + "\n";
    }
}

// The order parameters of the thermo lines as equal-style variables: each
// native base pair formed (its bases within pair_factor times their built
// distance, by the minimum image in a periodic box) and the distance between
// the strands' centres of mass (xcm unwraps the strands by their image flags).
// Sums run over blocks of pairs, so that no line grows with the duplex.
void put_order_variables(std::string& out, const LammpsModel& m)
{
    out += "group strand1 molecule 1\n";
    out += "group strand2 molecule 2\n";
    out += "if \"${box} > 0\" then \"variable ibox equal 1/${box}\" else \"variable ibox equal 0\"\n";
    auto image = [](const std::string& d) { return "(" + d + "-v_box*round((" + d + ")*v_ibox))"; };
    constexpr std::size_t block = 32;
    std::vector<std::string> blocks;
    std::string sum;
    for (std::size_t k = 0; k < m.base_pair.size(); ++k) {
        const LammpsBasePair& p = m.base_pair[k];
        const std::string a = std::to_string(p.i + 1), b = std::to_string(p.j + 1);
        const std::string name = "bp" + std::to_string(k + 1);
        std::string r2;
        for (const char* c : {"x", "y", "z"}) {
            const std::string d = std::string(c) + "[" + a + "]-" + c + "[" + b + "]";
            if (!r2.empty())
                r2 += '+';
            r2 += image(d) + "^2";
        }
        out += "variable " + name + " equal \"sqrt(" + r2 + ") <= v_pair_factor*" + shortest(p.built_distance) + "\"\n";
        sum += sum.empty() ? "v_" : "+v_";
        sum += name;
        if ((k + 1) % block == 0 || k + 1 == m.base_pair.size()) {
            blocks.push_back("bps" + std::to_string(blocks.size() + 1));
            out += "variable " + blocks.back() + " equal \"" + sum + "\"\n";
            sum.clear();
        }
    }
    std::string total;
    for (const std::string& b : blocks) {
        total += total.empty() ? "v_" : "+v_";
        total += b;
    }
    out += "variable paired equal \"" + (total.empty() ? std::string("0") : total) + "\"\n";
    std::string r2;
    for (const char* c : {"x", "y", "z"}) {
        const std::string d = std::string("xcm(strand1,") + c + ")-xcm(strand2," + c + ")";
        if (!r2.empty())
            r2 += '+';
        r2 += image(d) + "^2";
    }
    out += "variable separation equal \"sqrt(" + r2 + ")\"\n";
}

// The dump of a run, every `every` steps, unless dump_every is 0. Its file is
// the one the user names, else the first of BASE.lammps.dump,
// BASE.lammps.1.dump, … that does not exist: a run never overwrites another's
// trajectory. `at` tells this use's labels apart, since a jump finds the
// first label of its name from the top of the script.
void put_dump(std::string& out, const std::string& file_base, const std::string& at, const std::string& every)
{
    const std::string named = "dump_named_" + at, free = "dump_free_" + at, done = "dump_done_" + at;
    out += "if \"${dump_every} == 0\" then \"jump SELF " + done + "\"\n";
    out += "if \"$(is_defined(variable,dump))\" then \"variable dumpfile string ${dump}\" \"jump SELF " + named + "\"\n";
    out += "variable dumpfile string " + file_base + ".lammps.dump\n";
    out += "variable dumpk loop 999\n";
    out += "label " + free + "\n";
    out += "variable dumpseen equal is_file(${dumpfile})\n";
    out += "if \"${dumpseen} == 0\" then \"jump SELF " + named + "\"\n";
    out += "variable dumpfile string " + file_base + ".lammps.${dumpk}.dump\n";
    out += "next dumpk\n";
    out += "jump SELF " + free + "\n";
    out += "label " + named + "\n";
    out += "variable dumpk delete\n";
    out += "dump frames all custom " + every + " ${dumpfile} id ${coords}\n";
    out += "dump_modify frames sort id format float %.17g\n";
    out += "label " + done + "\n";
}

// The torsions as two charmm terms each, the same energy at a fraction of
// class2's cost (which computes its cross terms even when they are zero):
// K1 (1 - cos(phi - phi1)) = Ka (1 + cos phi) + Kb (1 + cos(phi - 90)) + K1 - Ka - Kb
// with Ka = -K1 cos phi1 and Kb = -K1 sin phi1. Each torsion keeps its type
// for the first term and takes the type N + its own for the second, created
// here, so that the data file stays as it is. Returns the constant, the sum
// of K1 - Ka - Kb in list order (kcal/mol), which the printed terms add back.
double put_charmm_torsions(std::string& out, const LammpsModel& m)
{
    const std::size_t n = m.dihedral.size();
    double shift = 0;
    std::string second;
    out += "dihedral_style charmm\n";
    for (std::size_t t = 0; t < n; ++t) {
        const LammpsDihedral& d = m.dihedral[t];
        const double phase = d.phi1 * std::numbers::pi / 180;
        const double ka = -d.k1 * std::cos(phase), kb = -d.k1 * std::sin(phase);
        shift += d.k1 - ka - kb;
        out += "dihedral_coeff " + std::to_string(t + 1) + " " + shortest(ka) + " 1 0 0\n";
        second += "dihedral_coeff " + std::to_string(n + t + 1) + " " + shortest(kb) + " 1 90 0\n";
        second += "create_bonds single/dihedral " + std::to_string(n + t + 1) + " " + std::to_string(d.i + 1) + " " +
                  std::to_string(d.j + 1) + " " + std::to_string(d.k + 1) + " " + std::to_string(d.l + 1) + "\n";
    }
    out += second;
    return shift;
}

// The most torsions one site takes part in.
int torsions_per_site(const LammpsModel& m)
{
    std::vector<int> count(m.site.size(), 0);
    int most = 0;
    for (const LammpsDihedral& d : m.dihedral)
        for (int s : {d.i, d.j, d.k, d.l})
            most = std::max(most, ++count[std::size_t(s)]);
    return most;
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
    const std::string min_box = shortest(lammps_min_box(m));
    // One atom type a site: the natives as a second lj/cut on their own type
    // pairs; else the natives' pair list.
    const std::string natives = m.site_types ? "lj/cut " + cut + " lj/cut " + cut
                                             : "list " + pairs + " " + cut + " check lj/cut " + cut;
    const std::string pair_style = "pair_style hybrid/overlay " + natives + " nm/cut " + cut + " coul/debye " + shortest(m.kappa) + " " + cut +
                                   (solvent ? " morse " + cut : std::string()) + "\n";
    std::string out;
    out.reserve(8192 + 256 * m.base_pair.size() + 160 * m.dihedral.size() + (m.site_types ? 96 * m.native.size() : 0));
    double torsion_shift = 0; // kcal/mol, of the charmm torsions

    out += "# LAMMPS input: " + m.title + "\n";
    if (m.site_types) {
        out += "# One atom type per site: the natives are type pairs of their own, on the\n";
        out += "# neighbour lists, measured by the minimum image in a periodic box.\n";
        out += "# Run it in the directory of " + data + ":\n";
    } else {
        out += "# Run it in the directory of " + data + " and " + pairs + ":\n";
    }
    out += "#   lmp -in " + file_base + ".lammps.in                   the nine energy terms, kJ/mol\n";
    out += "#   lmp -in " + file_base + ".lammps.in -var steps 10000  Langevin dynamics at " + temperature +
           " K, frames in " + dump + "\n";
    out += "# Temperature and salt are those the files were written for: the model's\n";
    out += "# energy depends on them, so another condition needs files of its own.\n";
    out += "# Variables (-var NAME VALUE):\n";
    out += "#   steps         0: evaluate only; N > 0: dynamics up to step N\n";
    out += "#   dt, damp      time step and damping time of the thermostat, fs\n";
    out += "#   seed          of the velocities, the thermostat and the displacements\n";
    out += "#   every         steps between frames and thermo lines, unless set apart by\n";
    out += "#   dump_every, thermo_every\n";
    out += "#   dump          the trajectory's file, written over; unset: the first of\n";
    out += "#                 " + dump + ", " + file_base + ".lammps.1.dump, ... that does not exist\n";
    out += "#                 (dump_every 0: no trajectory)\n";
    if (m.site_types)
        out += "#   box           L > 0: a periodic cubic box of side L Å (at least " + min_box + ")\n";
    else
        out += "#   box           refused: a periodic box needs the files of quenlix-lammps --site-types\n";
    out += "#   restart       a restart file, written every restart_every steps and at the end\n";
    out += "#   continue      a restart file to go on from instead of the built duplex\n";
    out += "#   rerun         a dump: the nine terms of each of its frames, kJ/mol\n";
    out += "#   (dump, restart, continue and rerun have no default: unset, they are off)\n";
    out += "#   perturb       A > 0: displace every site at random by up to A Å per\n";
    out += "#                 coordinate first, then write the evaluated frame\n";
    out += "#   pair_factor   a base pair is formed within this times its built distance\n";
    out += "#   fast_torsions 1: the torsions as two charmm terms each, the same energy\n";
    out += "#                 (the thermo lines' E_dihed and PotEng less a constant), faster\n";
    out += "variable steps index 0\n";
    out += "variable dt index 10\n";
    out += "variable damp index 1000\n";
    out += "variable seed index 20261222\n";
    out += "variable every index 1000\n";
    out += "variable dump_every index ${every}\n";
    out += "variable thermo_every index ${every}\n";
    out += "variable box index 0\n";
    out += "variable restart_every index 10000\n";
    out += "variable perturb index 0\n";
    out += "variable fast_torsions index 0\n";
    out += "variable pair_factor index " + shortest(default_pair_factor) + "\n";
    out += "if \"${box} != 0 && ${box} < " + min_box + "\" then &\n";
    out += "  \"print 'ERROR: box ${box} is below " + min_box +
           " A, twice the cut-off and the neighbour skin: a site would meet two images of another'\" &\n";
    out += "  \"quit 1\"\n";
    // This LAMMPS measures the pairs of pair style list without periodic
    // images: a native across the boundary would lose its stacking, silently.
    if (!m.site_types) {
        out += "if \"${box} > 0\" then &\n";
        out += "  \"print 'ERROR: box ${box} refused: these files give the natives to pair style list, which this "
               "LAMMPS measures without periodic images (a native across the boundary would lose its stacking); "
               "write the files with quenlix-lammps --site-types for a periodic box'\" &\n";
        out += "  \"quit 1\"\n";
    }
    out += "\n";
    out += "units real\n";
    out += "atom_style full\n";
    out += "if \"$(is_defined(variable,continue))\" then \"jump SELF resume\"\n";
    out += "if \"${box} > 0\" then \"boundary p p p\" else \"boundary s s s\"\n";
    out += m.site_types ? "bond_style class2\n" : "bond_style hybrid class2 zero\n";
    out += "angle_style harmonic\n";
    out += "dihedral_style class2\n";
    out += m.site_types ? "# Bonded pairs take no pair term.\n"
                        : "# Bonded pairs and natives (zero-energy bonds) take no other pair term.\n";
    out += "special_bonds lj 0 1 1 coul 0 1 1\n";
    out += pair_style;
    // The charmm torsions' second terms need room for their types.
    out += "variable extra_types equal " + std::to_string(m.dihedral.size()) + "*${fast_torsions}\n";
    out += "variable extra_per_site equal " + std::to_string(torsions_per_site(m)) + "*${fast_torsions}\n";
    out += "read_data " + data + " extra/dihedral/types ${extra_types} extra/dihedral/per/atom ${extra_per_site}\n";
    out += "if \"${box} > 0\" then &\n";
    out += "  \"change_box all x final -$(v_box/2) $(v_box/2) y final -$(v_box/2) $(v_box/2) z final -$(v_box/2) $(v_box/2) units box\"\n";
    out += "\n";
    if (!m.dihedral.empty()) {
        out += "# Torsions: the first cosine term alone, no cross terms.\n";
        out += "dihedral_coeff * mbt 0 0 0 0\n";
        out += "dihedral_coeff * ebt 0 0 0 0 0 0 0 0\n";
        out += "dihedral_coeff * at 0 0 0 0 0 0 0 0\n";
        out += "dihedral_coeff * aat 0 0 0\n";
        out += "dihedral_coeff * bb13 0 0 0\n";
        out += "if \"${fast_torsions} > 0\" then \"jump SELF charmm_torsions\"\n";
        out += "jump SELF torsions_set\n";
        out += "label charmm_torsions\n";
        torsion_shift = put_charmm_torsions(out, m);
        out += "label torsions_set\n";
        out += "\n";
    }
    out += "jump SELF styles\n";
    out += "\n";
    out += "# A restart holds the sites, their velocities and images, the box, the angle\n";
    out += "# and dihedral coefficients; the hybrid bond style's coefficients (those of\n";
    out += "# the data file) and the pair styles are set again.\n";
    out += "label resume\n";
    out += "read_restart ${continue}\n";
    for (std::size_t n = 0; n < m.bond.size(); ++n)
        out += "bond_coeff " + std::to_string(n + 1) + (m.site_types ? " " : " class2 ") + shortest(m.bond[n].r0) + " " +
               shortest(m.bond[n].k2) + " 0 " + shortest(m.bond[n].k4) + "\n";
    if (!m.site_types)
        out += "bond_coeff " + std::to_string(m.bond.size() + 1) + " zero\n";
    out += pair_style;
    out += "\n";
    out += "label styles\n";
    out += "# Excluded volume lj/cut, base pairing nm/cut (both shifted to zero at their\n";
    out += "# cut-off), screened electrostatics coul/debye";
    out += solvent ? ", solvent-induced term morse.\n" : ".\n";
    put_pair_coeffs(out, m);
    if (m.site_types) {
        out += "pair_modify pair lj/cut 1 shift yes\n";
        out += "pair_modify pair lj/cut 2 shift yes\n";
    } else {
        out += "pair_modify pair lj/cut shift yes\n";
    }
    out += "pair_modify pair nm/cut shift yes\n";
    out += "# The model's Coulomb constant in place of the engine's.\n";
    out += "dielectric " + shortest(m.dielectric) + "\n";
    out += "neighbor " + shortest(lammps_skin) + " bin\n";
    out += "neigh_modify every 1 delay 0 check yes\n";
    out += "\n";
    out += m.site_types ? "compute stacking all pair lj/cut 2\n" : "compute stacking all pair list\n";
    out += "compute pairing all pair nm/cut\n";
    out += m.site_types ? "compute exvol all pair lj/cut 1\n" : "compute exvol all pair lj/cut\n";
    out += "compute elec all pair coul/debye\n";
    if (solvent)
        out += "compute solvent all pair morse\n";
    put_order_variables(out, m);
    out += "thermo_style custom step atoms temp pe ebond eangle edihed c_stacking c_pairing c_exvol c_elec";
    out += solvent ? " c_solvent" : "";
    out += " v_paired v_separation\n";
    out += "thermo_modify norm no lost error\n";
    out += "print \"Thermo columns: Temp K; PotEng to c_" + std::string(solvent ? "solvent" : "elec") +
           " kcal/mol; v_paired native base pairs formed; v_separation A between the strands' centres of mass\"\n";
    out += "\n";
    // The torsion term and the total as formulas, the charmm torsions' constant added back.
    const std::string shift = shortest(torsion_shift);
    out += "if \"${fast_torsions} > 0\" then \"variable e_torsion equal 4.184*(edihed+" + shift +
           ")\" \"variable e_total equal 4.184*(pe+" + shift + ")\" &\n";
    out += "  else \"variable e_torsion equal 4.184*edihed\" \"variable e_total equal 4.184*pe\"\n";
    out += "if \"${box} > 0\" then \"variable coords string 'xu yu zu'\" else \"variable coords string 'x y z'\"\n";
    out += "if \"$(is_defined(variable,rerun))\" then \"jump SELF frames\"\n";
    out += "if \"${perturb} > 0\" then \"displace_atoms all random ${perturb} ${perturb} ${perturb} ${seed} units box\"\n";
    out += "if \"${steps} > 0\" then \"jump SELF dynamics\"\n";
    out += "if \"${perturb} > 0\" then \"jump SELF perturbed\"\n";
    // A run of no steps moves nothing: the fix is there so that LAMMPS does
    // not warn that no fix is defined.
    out += "fix evaluate all nve\n";
    out += "run 0\n";
    out += "jump SELF energies\n";
    out += "\n";
    out += "label perturbed\n";
    put_dump(out, file_base, "perturbed", "1");
    out += "fix evaluate all nve\n";
    out += "run 0\n";
    out += "jump SELF energies\n";
    out += "\n";
    out += "# Langevin dynamics. zero yes: the random forces sum to zero, so the centre of\n";
    out += "# mass, at rest from the start, stays where it is, and the temperature's three\n";
    out += "# degrees of freedom fewer are those the thermostat leaves.\n";
    out += "label dynamics\n";
    out += "if \"$(is_defined(variable,continue)) == 0\" then \"velocity all create " + temperature +
           " ${seed} dist gaussian mom yes rot yes\"\n";
    out += "fix integrate all nve\n";
    out += "# A resumed run draws other random forces than the run it resumes.\n";
    out += "fix thermostat all langevin " + temperature + " " + temperature + " ${damp} $(v_seed+step) zero yes\n";
    out += "timestep ${dt}\n";
    out += "thermo ${thermo_every}\n";
    put_dump(out, file_base, "dynamics", "${dump_every}");
    out += "if \"$(is_defined(variable,restart))\" then \"jump SELF restarts\"\n";
    out += "run ${steps} upto\n";
    out += "jump SELF energies\n";
    out += "\n";
    out += "# In pieces of restart_every steps, the restart file written after each under\n";
    out += "# a temporary name and renamed: a run killed at any moment leaves the last\n";
    out += "# complete one.\n";
    out += "label restarts\n";
    // The next multiple of restart_every, or the last step: min(next, steps).
    out += "variable piece_next equal (floor(step/${restart_every})+1)*${restart_every}\n";
    out += "variable piece_end equal ${steps}+(v_piece_next-${steps})*(v_piece_next<${steps})\n";
    out += "run ${piece_end} upto\n";
    out += "write_restart ${restart}.tmp\n";
    out += "shell mv ${restart}.tmp ${restart}\n";
    out += "if \"$(step) < ${steps}\" then \"jump SELF restarts\"\n";
    out += "# The terms printed below need the computes of a step, which the restart let go.\n";
    out += "run 0 post no\n";
    out += "jump SELF energies\n";
    out += "\n";
    out += "# Every frame of a dump evaluated, the nine terms printed for each.\n";
    out += "label frames\n";
    std::string line = "fix frame_terms all print 1 \"frame $(step)";
    for (std::size_t t = 0; t < std::size(energy_terms); ++t) {
        const LammpsTerm& term = lammps_terms[t];
        const bool absent = !solvent && energy_terms[t].field == &NonbondedSums::e_solvent;
        out += "variable " + std::string(term.variable) + " equal " + (absent ? "0" : term.value) + "\n";
        line += std::string(" ") + energy_terms[t].key + " $(v_" + term.variable + ":%.12f)";
    }
    out += line + " paired $(v_paired) separation $(v_separation:%.12f)\"\n";
    out += "if \"${box} > 0\" then \"variable unwrapped string 'wrapped no'\" else \"variable unwrapped string ''\"\n";
    out += "rerun ${rerun} dump x y z ${unwrapped}\n";
    out += "\n";
    out += "label energies\n";
    for (std::size_t t = 0; t < std::size(energy_terms); ++t) {
        const bool absent = !solvent && energy_terms[t].field == &NonbondedSums::e_solvent;
        out += std::string("print \"") + energy_terms[t].key +
               (absent ? std::string(" 0.000000000000") : " $(" + std::string(lammps_terms[t].value) + ":%.12f)") + "\"\n";
    }
    return out;
}

} // namespace quenlix
