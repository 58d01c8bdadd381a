// The run sequence: every stage once, in a fixed order.
#include <cstdio>
#include <new>

#include "core/exit_status.h"
#include "core/fail.h"
#include "core/process.h"
#include "pipeline/pipeline.h"
#include "run/run.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

// False if a structure file was not written; the run goes on regardless.
bool run_stages(RunState& run, int argc, char** argv)
{
    print_banner();
    parse_command_line(run, argc, argv);
    const bool written = build_and_write(run);
    // The files are written: the set-up may let the built sites and lists go.
    run.settings.keep_structure = false;
    if (run.built.nbp > 2000) {
        // Shown before the long set-up starts, not at the end of the run.
        std::printf("Note: Large sequences may take a while!\n");
        std::fflush(stdout);
    }
    set_up_and_evaluate_energy(run);
    print_report(run);
    return written;
}

} // namespace

int run_quenlix(int argc, char** argv)
{
    prepare_process();
    RunState run;
    bool structures_written = true;
    try {
        structures_written = run_stages(run, argc, argv);
    } catch (const Failure& failure) {
        // quenlix prints its failures on standard output, after whatever the
        // run has printed so far.
        std::fputs(failure.message.c_str(), stdout);
        std::fflush(stdout);
        return failure.status;
    } catch (const std::bad_alloc&) {
        // Tables with a message of their own report it where they are made;
        // any other allocation that fails lands here.
        std::fputs("ERROR: cannot allocate memory for run\n", stdout);
        std::fflush(stdout);
        return exit_no_memory;
    }
    // The report is the result of the run: when it could not be written
    // (a full disk, a file-size limit) the run did not complete.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "Could not write the report!\n");
        return exit_usage;
    }
    // Each writer has said which file it could not write; the run is not
    // complete without them.
    return structures_written ? exit_ok : exit_structure_file;
}

} // namespace quenlix
