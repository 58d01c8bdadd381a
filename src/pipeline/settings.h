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
    // driver that has written its structure files and evaluates the native
    // duplex alone lets the model go as the set-up takes it (only the
    // sequence and the counts stay).
    bool keep_structure = true;
    // The set-up lists the pairs of the solution terms (the sweep's).
    bool list_solution_pairs = false;
    // The contact table is filed in the hash table, for neighbour lists at
    // other positions that look its entries up; without, they merge with it
    // (its order is checked), and the buckets are only counted.
    bool contact_lookups = true;
    // Threads the set-up's stages may use; 0: thread_count().
    int threads = 0;
};

} // namespace quenlix
