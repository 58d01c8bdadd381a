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
// The built duplex of settings.filename into run.built.
void build_structure(RunState& run);
// build_structure, then the four structure files, each written whatever
// became of the others; false if any of them was not written.
bool build_and_write(RunState& run);

// Everything after the build up to the neighbour list: rcut and rlist, the
// energy record, the parameter file, the system, the contact hash table, the
// native contacts and the neighbour list, under run.settings.capacities;
// without run.settings.keep_structure the built model's bonded lists go once
// the system has its own, its sites once the native positions are taken.
void set_up_energy(RunState& run);
// set_up_energy, then the energy terms and their total; nbfix_prop is
// released after them.
void set_up_and_evaluate_energy(RunState& run);

} // namespace quenlix
