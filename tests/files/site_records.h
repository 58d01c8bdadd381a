// Hand-made site records for the writer tests, and a long array of them over
// coordinates that round half-way, sit at the edges of the fast conversions or
// need the library's own.
#pragma once

#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <vector>

#include "builder/builder.h"

namespace quenlix::test {

inline BuiltSite site_record(const char* name, const char* resname, int resid, double x, double y, double z)
{
    BuiltSite s;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    std::snprintf(s.resname, sizeof s.resname, "%s", resname);
    s.resid = resid;
    s.x = x;
    s.y = y;
    s.z = z;
    return s;
}

inline std::vector<BuiltSite> awkward_site_records(const char* resname)
{
    const double awkward[] = {0.0,          -0.0,        1e-7,        -1e-7,        2.0005,       -2.0005,
                              0.0015,       4294.967295, 42949.67295, 42949.672957, 99999.999995, -123456.78901,
                              4294967.2957, 5e6,         1.5e9,       1e15,         1e20,         -1e300,
                              NAN,          INFINITY,    -INFINITY};
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> coordinate(-2000.0, 2000.0);
    std::vector<double> values(std::begin(awkward), std::end(awkward));
    for (int n = 0; n < 3000; ++n)
        values.push_back(coordinate(rng));

    const char* names[] = {"P", "S", "A", "G"};
    std::vector<BuiltSite> sites;
    for (std::size_t v = 0; v < values.size(); ++v)
        sites.push_back(site_record(names[v % 4], resname, int(v % 7) * 1000, values[v],
                                    values[(v + 1) % values.size()], values[(v + 5) % values.size()]));
    return sites;
}

} // namespace quenlix::test
