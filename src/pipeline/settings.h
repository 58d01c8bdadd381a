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
    // The built model's sites and bonded lists stay for the whole run; a
    // driver that has written its structure files lets them go once the
    // set-up has taken what it needs of them (only the sequence and the
    // counts stay).
    bool keep_structure = true;
};

} // namespace quenlix
