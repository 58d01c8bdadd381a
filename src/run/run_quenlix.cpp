// The run sequence: every stage once, in a fixed order.
#include <cstdio>
#include <new>

#include "run/exit_status.h"
#include "run/fail.h"
#include "run/run.h"
#include "run/run_state.h"

namespace quenlix {

namespace {

void run_stages(RunState& run, int argc, char** argv)
{
    print_banner();
    parse_command_line(run, argc, argv);
    build_and_write(run);
    if (run.built.nbp > 2000) {
        // Shown before the long set-up starts, not at the end of the run.
        std::printf("Note: Large sequences may take a while!\n");
        std::fflush(stdout);
    }
    set_up_and_evaluate_energy(run);
    print_report(run);
}

} // namespace

void set_up_energy(RunState& run)
{
    run.settings.nbox = 1;
    run.settings.rcut = 50.0;
    run.settings.rlist = 52.0;
    reset_energy(run);
    read_parameters(run);
    setup_system(run);
    setlj(run);
    setup_golik(run);
    build_nlist(run, 0);
}

void set_up_and_evaluate_energy(RunState& run)
{
    set_up_energy(run);
    compute_energy(run, 0);
    sum_energy(run, 0);

    run.params.nbfix_prop.clear();
    run.params.nbfix_prop.shrink_to_fit();
}

int run_quenlix(int argc, char** argv)
{
    RunState run;
    try {
        run_stages(run, argc, argv);
    } catch (const std::bad_alloc&) {
        // Tables with a message of their own report it where they are made;
        // any other allocation that fails lands here.
        fail(exit_no_memory, "ERROR: cannot allocate memory for run\n");
    }
    // The report is the result of the run: when it could not be written
    // (a full disk, a file-size limit) the run did not complete.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "Could not write the report!\n");
        return exit_usage;
    }
    return exit_ok;
}

} // namespace quenlix
