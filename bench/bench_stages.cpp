// Times the stages of one run in-process: build, the structure files (on
// QUENLIX_THREADS threads, default every core), the set-up up to the native
// contacts, and the neighbour check with the energy terms.
//
//   quenlix-bench-stages SEQFILE T N MODEL   (in a directory holding coarse_grain.param)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "contacts/contacts.h"
#include "core/threads.h"
#include "energy/energy.h"
#include "files/files.h"
#include "forcefield/forcefield.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Peak resident set size of the process so far, MB.
double peak_rss_mb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SEQFILE T N MODEL\n", argv[0]);
        return 2;
    }
    quenlix::RunState run;
    run.settings.filename = argv[1];
    run.settings.model_version = std::atoi(argv[4]);
    run.settings.solution =
        quenlix::solution_of(std::atof(argv[2]), std::atof(argv[3]) * 0.001, run.settings.model_version);
    run.settings.parfile = "coarse_grain.param";

    // Each stage's line is printed as soon as it ends, so a run that stops
    // in a later stage (model 2009 on a long sequence) still shows the earlier ones.
    std::printf("%-22s %10s %14s\n", "stage", "seconds", "peak RSS MB");
    double total = 0;
    auto report = [&total](const char* stage, double seconds) {
        total += seconds;
        std::printf("%-22s %10.3f %14.1f\n", stage, seconds, peak_rss_mb());
        std::fflush(stdout);
    };

    auto t0 = clock_type::now();
    quenlix::build_structure(run);
    report("build", seconds_since(t0));

    t0 = clock_type::now();
    quenlix::write_structure_files(run.built, run.settings.filename, quenlix::thread_count());
    report("structure files", seconds_since(t0));

    // The set-up and the energy as quenlix runs them, which lets the built
    // model go once the set-up has taken it.
    t0 = clock_type::now();
    const quenlix::SetUpNeeds needs{.keep_structure = false};
    quenlix::set_up_contacts(run, needs);
    report("set-up and contacts", seconds_since(t0));

    t0 = clock_type::now();
    quenlix::evaluate_set_up_energy(run, needs);
    report("energy", seconds_since(t0));

    std::printf("%-22s %10.3f\n", "total", total);
    std::printf("(total energy %.5f kJ/mol)\n", run.energy.e_total);
    return 0;
}
