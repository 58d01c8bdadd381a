// The run sequence shared by quenlix and its companions: the build of the
// duplex, its structure files, and the set-up and evaluation of its energy.
#pragma once

#include <string>
#include <vector>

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

// What a driver asks of the set-up and the evaluation besides its settings.
struct SetUpNeeds {
    // The built model's sites and bonded lists stay for the whole run;
    // without, a driver that has written its structure files and evaluates
    // the native duplex alone lets the model go as the set-up takes it (only
    // the sequence and the counts stay).
    bool keep_structure = true;
    // The evaluation lists the pairs of the solution terms (the sweep's).
    bool list_solution_pairs = false;
    // The contact table is filed in the hash table, for neighbour lists at
    // other positions that look its entries up; without, they merge with it
    // (its order is checked), and the buckets are only counted.
    bool contact_lookups = true;
    // Threads the set-up's stages may use; 0: thread_count().
    int threads = 0;
};

// Everything after the build up to the neighbour list: the energy record,
// the parameter file, the system, the contact hash table and the native
// contacts, under run.settings.capacities; without needs.keep_structure the
// built model's bonded lists go once the system has its own, its sites once
// the native positions are taken.
void set_up_contacts(RunState& run, const SetUpNeeds& needs = {});
// Its two parts: the energy record, the parameter file, the system and the
// contact hash table; and the native contacts. Without keep_structure the
// system takes the built model as it goes (setup_system_taking), the
// torsions' records are made after the contacts, when the built torsion list
// goes too, and the contact table, in pair order, is not filed in the hash
// table.
void set_up_system(RunState& run, const SetUpNeeds& needs = {});
void set_up_native_contacts(RunState& run, const SetUpNeeds& needs = {});
// set_up_contacts, then the neighbour list.
void set_up_energy(RunState& run);
// After set_up_contacts, the energy terms and their total, by
// evaluate_nonbonded (the neighbour list is made only for a contact table of
// another shape than the set-up's); with needs.list_solution_pairs the pairs
// of the solution terms go to run.solution_pairs.
void evaluate_set_up_energy(RunState& run, const SetUpNeeds& needs = {});
// set_up_contacts, then evaluate_set_up_energy; nbfix_prop is released after them.
void set_up_and_evaluate_energy(RunState& run, const SetUpNeeds& needs = {});

// What makes a temperature (K) or a salt (mM) look given in another unit, or
// "" if nothing does: a temperature below 200 K or above 500 K, a salt above
// 0 and below 1 mM, negative, or above 5000 mM.
std::string temperature_unit_problem(double temperature);
std::string salt_unit_problem(double salt_mM);
// The problem of the values of a list that look given in another unit, or
// "" if none does: the first one's, and how many more `what` there are.
std::string list_unit_problem(const std::vector<double>& values, std::string (*problem)(double), const char* what);
// Each problem of the two as one line on standard error, "<tool>: warning: ...".
// The run goes on as given.
void warn_about_units(const char* tool, double temperature, double salt_mM);

// A file the installation puts in share/quenlix/ (the parameter file, the
// plot scripts), or "" if none is found.
std::string installed_data_file(const std::string& name);

// The installed coarse_grain.param, or "" if none is found.
std::string installed_parameter_file();
// The parameter file a companion reads: `named` when --param named one (not
// empty); otherwise coarse_grain.param in the working directory, or, when it
// has none, the installed one, which a line on standard error names. With
// neither, a line on standard error says how --param names one, and the
// default name is returned for the set-up to fail on as quenlix does.
std::string companion_parameter_file(const char* tool, const std::string& named);
// When `parfile` is no regular file, a line on standard error that says where
// the installed one is, for quenlix, whose set-up has failed on it.
void note_missing_parameter_file(const char* tool, const std::string& parfile);

} // namespace quenlix
