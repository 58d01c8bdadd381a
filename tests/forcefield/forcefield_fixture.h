// Helpers of the force-field set-up tests: a built model filled by hand with
// its parameters and the system it is set up into, and a pattern for a
// failure's message.
#pragma once

#include <cstddef>
#include <string>

#include "builder/builder.h"
#include "fixtures/duplex_fixture.h"
#include "forcefield/forcefield.h"

namespace quenlix::test {

// What the system set-up reads and fills.
struct SystemSetUp {
    BuiltModel built;
    Parameters params;
    SystemState sys;
};

// The site layout of a duplex of nbp base pairs, every site of one type, no
// bonded terms, and no parameters until a test adds them, as if read from
// "coarse_grain.param".
inline SystemSetUp hand_built_model(int nbp, int type = 2)
{
    SystemSetUp run;
    run.params.filename = "coarse_grain.param";
    BuiltModel& b = run.built;
    size_duplex(b, nbp);
    // Per strand: S, B of nucleotide 0, then P, S, B of every further one.
    for (int strand = 0; strand < 2; ++strand) {
        for (int s = 0; s < b.nsite_strand; ++s) {
            BuiltSite& site = b.site[std::size_t(strand * b.nsite_strand + s)];
            site.resid = strand * nbp + (s + 1) / 3;
            site.type = type;
        }
    }
    return run;
}

// The system set-up with the run's cut-off of 50 Å.
inline void set_up_system(SystemSetUp& run) { setup_system(run.built, run.params, 50.0, run.sys); }

// A regular expression that matches exactly the message, nothing around it.
inline std::string exactly(const std::string& message)
{
    std::string re = "^";
    for (char c : message) {
        if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos)
            re += '\\';
        re += c;
    }
    re += '$';
    return re;
}

} // namespace quenlix::test
