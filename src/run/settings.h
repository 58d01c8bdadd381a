// Run settings: set once from the command line, read-only afterwards.
#pragma once

#include <string>

namespace quenlix {

struct RunSettings {
    std::string filename;      // sequence file as typed; base name of the four output files
    double temperature = 0;    // K
    double salt_molar = 0;     // mol/L
    int model_version = 0;     // 2007 or 2009
    double kT = 0;             // kJ/mol
    double dielectric = 0;     // relative permittivity
    double debye_length = 0;   // Å
    std::string parfile;       // "coarse_grain.param", relative to the working directory
    int nbox = 0;              // boxes of the system state (always 1)
    double rcut = 0;           // Å, non-bonded cut-off (50)
    double rlist = 0;          // Å, neighbour-list radius (52)
};

} // namespace quenlix
