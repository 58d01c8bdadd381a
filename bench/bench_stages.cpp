// Times the stages of one run in-process: build and write, parameter set-up,
// native contacts, neighbour list, energy.
//
//   quenlix-bench-stages SEQFILE T N MODEL   (in a directory holding coarse_grain.param)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "run/run.h"
#include "run/run_state.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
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
    run.settings.temperature = std::atof(argv[2]);
    run.settings.salt_molar = std::atof(argv[3]) * 0.001;
    run.settings.model_version = std::atoi(argv[4]);
    run.settings.parfile = "coarse_grain.param";
    quenlix::set_solution_constants(run);

    auto t0 = clock_type::now();
    quenlix::build_and_write(run);
    double t_build = seconds_since(t0);

    t0 = clock_type::now();
    run.settings.nbox = 1;
    run.settings.rcut = 50.0;
    run.settings.rlist = 52.0;
    quenlix::reset_energy(run);
    quenlix::read_parameters(run);
    quenlix::setup_system(run);
    quenlix::setlj(run);
    double t_setup = seconds_since(t0);

    t0 = clock_type::now();
    quenlix::setup_golik(run);
    double t_contacts = seconds_since(t0);

    t0 = clock_type::now();
    quenlix::build_nlist(run, 0);
    double t_nlist = seconds_since(t0);

    t0 = clock_type::now();
    quenlix::compute_energy(run, 0);
    quenlix::sum_energy(run, 0);
    double t_energy = seconds_since(t0);

    std::printf("%-22s %10s\n", "stage", "seconds");
    std::printf("%-22s %10.3f\n", "build and write", t_build);
    std::printf("%-22s %10.3f\n", "parameter set-up", t_setup);
    std::printf("%-22s %10.3f\n", "native contacts", t_contacts);
    std::printf("%-22s %10.3f\n", "neighbour list", t_nlist);
    std::printf("%-22s %10.3f\n", "energy", t_energy);
    std::printf("%-22s %10.3f\n", "total", t_build + t_setup + t_contacts + t_nlist + t_energy);
    std::printf("(total energy %.5f kJ/mol)\n", run.energy[0].e_total);
    return 0;
}
