// Run settings: set once by the driver, read-only afterwards.
#pragma once

#include <string>

#include "core/capacities.h"
#include "energy/solution.h"

namespace quenlix {

struct RunSettings {
    std::string filename;    // sequence file as typed; base name of the four output files
    std::string parfile;     // "coarse_grain.param", relative to the working directory
    Solution solution;       // temperature, salt, model version and their constants
    double rcut = 0;         // Å, non-bonded cut-off (50)
    double rlist = 0;        // Å, neighbour-list radius (52)
    Capacities capacities;   // quenlix's fixed ones; the companions lift them
};

} // namespace quenlix
