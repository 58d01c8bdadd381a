// The run sequence shared by quenlix and its companions: the build of the
// duplex, its structure files, and the set-up and evaluation of its energy.
#pragma once

#include <string>

#include "builder/builder.h"

namespace quenlix {

struct RunState;

// The built coarse-grain duplex of the sequence file: the file is tested,
// then its bases read, the duplex placed and centred, and its bonded lists
// made. Writes nothing.
BuiltModel build_structure(const std::string& filename);
// The built duplex of `sequence`, read by a companion's own reader:
// build_structure without the file.
BuiltModel build_structure_of(Sequence sequence);
// The built duplex of settings.filename into run.built.
void build_structure(RunState& run);
// build_structure, then the four structure files, each written whatever
// became of the others; false if any of them was not written.
bool build_and_write(RunState& run);

// Everything after the build up to the neighbour list: rcut and rlist, the
// energy record, the parameter file, the system, the contact hash table and
// the native contacts, under run.settings.capacities; without
// run.settings.keep_structure the built model's bonded lists go once the
// system has its own, its sites once the native positions are taken.
void set_up_contacts(RunState& run);
// Its two parts: rcut and rlist, the energy record, the parameter file, the
// system and the contact hash table; and the native contacts. Without
// keep_structure the system takes the built model as it goes
// (setup_system_taking), the torsions' records are made after the
// contacts, when the built torsion list goes too, and the contact table, in
// pair order, is not filed in the hash table.
void set_up_system(RunState& run);
void set_up_native_contacts(RunState& run);
// set_up_contacts, then the neighbour list.
void set_up_energy(RunState& run);
// After set_up_contacts, the energy terms and their total: those of
// set_up_energy and compute_energy, found without the neighbour list (it is
// made only for a contact table of another shape than the set-up's); with
// run.settings.list_solution_pairs the pairs of the solution terms go to
// run.solution_pairs.
void evaluate_set_up_energy(RunState& run);
// set_up_contacts, then evaluate_set_up_energy; nbfix_prop is released after them.
void set_up_and_evaluate_energy(RunState& run);

// What makes a temperature (K) or a salt (mM) look given in another unit, or
// "" if nothing does: a temperature below 200 K or above 500 K, a salt above
// 0 and below 1 mM, negative, or above 5000 mM.
std::string temperature_unit_problem(double temperature);
std::string salt_unit_problem(double salt_mM);
// Each problem of the two as one line on standard error, "<tool>: warning: ...".
// The run goes on as given.
void warn_about_units(const char* tool, double temperature, double salt_mM);

// The installed coarse_grain.param, or "" if none is found.
std::string installed_parameter_file();
// When `parfile` is no regular file, a line on standard error that says where
// the installed one is, for a companion whose set-up is about to fail on it.
void hint_installed_parameters(const char* tool, const std::string& parfile);

} // namespace quenlix
