// Synthetic runs for the melting analysis's tests: frames drawn bound or
// unbound by a fixed generator, so that the tests see the same series on
// every machine.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "melt/melt_analysis.h"

namespace quenlix::test {

// The name of a case of a table, for the parameterised suites.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& c)
{
    return c.param.name;
}

// The C++ standard fixes mt19937_64's sequence; the draws are made from its
// raw output so that no library's distributions enter.
struct FixedDraws {
    explicit FixedDraws(std::uint64_t seed) : state(seed) {}
    std::uint64_t state;
    std::uint64_t next()
    {
        // splitmix64: short, and fully specified here.
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * 0x1p-53; } // [0, 1)
    double normal()
    {
        const double u = 1 - uniform(), v = uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
};

// A two-state run: each frame the state flips with a probability that keeps
// the stationary bound fraction at `theta` and the mean dwell in the bound
// state at `bound_dwell` frames. Bound frames have `pairs` pairs and the
// strands 3 Å apart; unbound ones none and 60 Å. `flips` counts the changes.
inline RunSeries telegraph_run(double salt_mM, double temperature_K, int replica, std::size_t frames, double theta,
                               double bound_dwell, FixedDraws& draws, int pairs = 6, int* flips = nullptr)
{
    RunSeries run;
    run.salt_mM = salt_mM;
    run.temperature_K = temperature_K;
    run.replica = replica;
    const double p_unbind = 1 / bound_dwell;
    const double p_bind = theta >= 1 ? 1 : p_unbind * theta / (1 - theta);
    bool bound = draws.uniform() < theta;
    for (std::size_t f = 0; f < frames; ++f) {
        run.time_ns.push_back(0.01 * double(f + 1));
        run.paired_count.push_back(bound ? pairs : 0);
        run.strand_separation.push_back(bound ? 3.0 : 60.0);
        const bool next = bound ? draws.uniform() >= p_unbind : draws.uniform() < p_bind;
        if (flips != nullptr && next != bound && f + 1 < frames)
            ++*flips;
        bound = next;
    }
    return run;
}

} // namespace quenlix::test
