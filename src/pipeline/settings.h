// Run settings: set once by the driver, read-only afterwards.
#pragma once

#include <string>

#include "core/capacities.h"
#include "energy/solution.h"

namespace quenlix {

struct RunSettings {
    std::string filename;    // sequence file as typed; base name of the four output files
    std::string parfile;     // "coarse_grain.param", relative to the working directory
    int model_version = 0;   // 2007 or 2009
    Solution solution;       // temperature, salt and their constants under the model
    Capacities capacities;   // quenlix's fixed ones; the companions lift them
};

} // namespace quenlix
