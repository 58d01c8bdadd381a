// The solution a duplex sits in, one condition of a run: temperature and
// salt, and the constants the model's energy terms take from them.
#pragma once

namespace quenlix {

struct Solution {
    double temperature = 0;  // K
    double salt_molar = 0;   // mol/L
    double kT = 0;           // kJ/mol
    double dielectric = 0;   // relative permittivity
    double debye_length = 0; // Å
};

// The solution of `temperature` (K) and `salt_molar` (mol/L) with kT, and the
// dielectric constant and the Debye length as model `model_version` (2007 or
// 2009) has them.
Solution solution_of(double temperature, double salt_molar, int model_version);

// What keeps a solution from having physical constants, tested in this order:
// a temperature that is not finite and positive, a concentration that is not
// finite, a dielectric constant or a Debye length that is not finite and
// positive. quenlix refuses any but `none` with its usage text.
enum class SolutionFault { none, temperature, salt, dielectric, debye_length };
SolutionFault solution_fault(const Solution& solution);

} // namespace quenlix
