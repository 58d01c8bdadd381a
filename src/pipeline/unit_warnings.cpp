// unit_warnings: a temperature or a salt concentration that looks given in
// another unit than the command line takes.
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "files/number_format.h"
#include "pipeline/pipeline.h"

namespace quenlix {

// Below 200 K no DNA is liquid-solvated; a user who typed 25 meant °C.
std::string temperature_unit_problem(double temperature)
{
    const std::string t = printf_g(temperature);
    if (temperature < 200)
        return "temperature " + t + " K is below 200 K; temperatures are in kelvin, not degrees Celsius (" + t +
               " °C would be " + printf_g(temperature + 273.15) + " K)";
    if (temperature > 500)
        return "temperature " + t + " K is above 500 K; temperatures are in kelvin";
    return "";
}

// 0 is no salt in any unit; between 0 and 1 mM a user has usually typed mol/L.
std::string salt_unit_problem(double salt_mM)
{
    const std::string c = printf_g(salt_mM);
    if (salt_mM < 0)
        return "salt " + c + " mM is below 1 mM, and negative; concentrations are in mM (millimoles per litre)";
    if (salt_mM > 0 && salt_mM < 1)
        return "salt " + c + " mM is below 1 mM; concentrations are in mM (millimoles per litre), not mol/L (" + c +
               " mol/L would be " + printf_g(salt_mM * 1000) + " mM)";
    if (salt_mM > 5000)
        return "salt " + c + " mM is above 5000 mM; concentrations are in mM (millimoles per litre)";
    return "";
}

std::string list_unit_problem(const std::vector<double>& values, std::string (*problem)(double), const char* what)
{
    std::size_t count = 0;
    std::string first;
    for (double v : values) {
        std::string p = problem(v);
        if (!p.empty() && count++ == 0)
            first = std::move(p);
    }
    if (count > 1)
        first += "; so are " + std::to_string(count - 1) + " more " + what + " of the list";
    return first;
}

void warn_about_units(const char* tool, double temperature, double salt_mM)
{
    for (const std::string& problem : {temperature_unit_problem(temperature), salt_unit_problem(salt_mM)})
        if (!problem.empty())
            std::fprintf(stderr, "%s: warning: %s\n", tool, problem.c_str());
}

} // namespace quenlix
