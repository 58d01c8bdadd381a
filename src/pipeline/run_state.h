// The run state: every program-wide table of one run, owned in one place and
// passed to every stage.
#pragma once

#include <vector>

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
    std::vector<BoxEnergy> energy; // per box
};

} // namespace quenlix
