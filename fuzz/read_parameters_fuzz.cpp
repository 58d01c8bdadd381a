// Fuzz target: the parameter-file reader on a file holding the input, then
// the set-up and the energy of a fixed four-base-pair duplex with what it
// read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "builder/builder.h"
#include "contacts/contacts.h"
#include "energy/energy.h"
#include "energy/model_constants.h"
#include "forcefield/forcefield.h"
#include "fuzz_support.h"
#include "core/exit_status.h"
#include "core/fail.h"

using namespace quenlix;

namespace {

// The duplex of ACGT under model 2009, built once.
const BuiltModel& fixed_duplex()
{
    static const BuiltModel built = [] {
        const std::string& path = fuzz::scratch_file();
        const char sequence[] = "ACGT\n";
        fuzz::put_input(path, reinterpret_cast<const std::uint8_t*>(sequence), sizeof sequence - 1);
        BuiltModel duplex = build_duplex(read_sequence(path), load_site_geometry());
        build_topology(duplex);
        return duplex;
    }();
    return built;
}

// Parameter file, set-up, neighbour list and energy, as the run does them,
// each stage given only its tables. Returns the energy record.
BoxEnergy run_with(const std::string& parfile)
{
    const BuiltModel& built = fixed_duplex();
    const int model_version = 2009;
    const Solution solution = solution_of(300, 0.1, model_version);
    Parameters params = read_parameters(parfile);
    SystemState sys;
    setup_system(built, params, nonbonded_cutoff, sys);
    setlj(sys.table);
    ContactTables contacts;
    setup_golik(built, model_version, params, sys, contacts);
    build_nlist(site_list(sys), contacts, sys.table, neighbour_list_radius, sys.nlist);
    BoxEnergy energy;
    compute_energy(sys, contacts.golik.epsilon, model_version, solution, energy);
    sum_energy(energy);
    return energy;
}

// The energy with the shipped parameter file. Every term takes its constants
// from the model and its reference geometry from the duplex, so any file that
// passes the set-up must give this same record.
const BoxEnergy& reference_energy()
{
    static const BoxEnergy energy = [] {
        try {
            return run_with(QUENLIX_SOURCE_DIR "/examples/coarse_grain.param");
        } catch (const Failure&) {
            fuzz::finding("the shipped parameter file does not set up the duplex");
        }
    }();
    return energy;
}

bool same(const BoxEnergy& a, const BoxEnergy& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reference_energy();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::scratch_file();
    fuzz::put_input(path, data, size);
    BoxEnergy energy;
    try {
        energy = run_with(path);
    } catch (const Failure& e) {
        // A malformed file or a missing parameter stops the run with 1; an
        // input this small must never need more memory than there is.
        if (e.status != exit_usage)
            fuzz::finding("a parameter file stopped the set-up with a status other than 1");
        return 0;
    }
    if (!same(energy, reference_energy()))
        fuzz::finding("a parameter file that passed the set-up changed the energy");
    return 0;
}
