// The run state: every table of one run, owned in one place by the driver,
// which hands each stage the tables it reads and fills.
#pragma once

#include "builder/builder.h"
#include "contacts/contacts.h"
#include "energy/energy.h"
#include "forcefield/forcefield.h"
#include "pipeline/settings.h"

namespace quenlix {

struct RunState {
    RunSettings settings;
    BuiltModel built;
    Parameters params;
    SystemState sys;
    ContactTables contacts;
    BoxEnergy energy;
    SolutionPairs solution_pairs; // when the evaluation is asked to list them
};

} // namespace quenlix
