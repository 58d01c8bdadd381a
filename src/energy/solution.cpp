// solution_of: kT, the dielectric constant and the Debye length of a solution.
#include "energy/solution.h"

#include <cmath>

namespace quenlix {

namespace {

bool finite_positive(double v) { return std::isfinite(v) && v > 0; }

} // namespace

Solution solution_of(double temperature, double salt_molar, int model_version)
{
    Solution s;
    s.temperature = temperature;
    s.salt_molar = salt_molar;
    const double t = temperature;
    const double c = salt_molar;
    s.kT = t * 8.31440869379 * 0.001; // gas constant in J/(mol K), to kJ/mol
    if (model_version == 2009) {
        s.dielectric = (249.4 - 0.788 * t + 7.2e-4 * (t * t)) *
                       (1 - 0.2551 * c + 0.05151 * (c * c) - 0.006889 * (c * c * c));
        if (c == 0)
            s.debye_length = 78.0;
        else
            s.debye_length = std::sqrt(s.kT * s.dielectric / (c * 2.1027611900373723e31) * 1e30);
    } else {
        s.dielectric = 78.0;
        // Below 1e-7 mol/L (zero and negative included) the salt is taken as 1e-7 mol/L.
        double salt_term = c > 1e-7 ? c * 18618242508.813437 : 1861.8242508813437;
        s.debye_length = std::sqrt(t * 5.742153847849380e-9 / salt_term * 1e17);
    }
    return s;
}

SolutionFault solution_fault(const Solution& s)
{
    if (!finite_positive(s.temperature))
        return SolutionFault::temperature;
    if (!std::isfinite(s.salt_molar))
        return SolutionFault::salt;
    if (!finite_positive(s.dielectric))
        return SolutionFault::dielectric;
    if (!finite_positive(s.debye_length))
        return SolutionFault::debye_length;
    return SolutionFault::none;
}

} // namespace quenlix
