// The run sequence: every stage once, in a fixed order; the set-up beside
// the writing of the structure files where nothing can tell.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "core/exit_status.h"
#include "core/fail.h"
#include "core/process.h"
#include "core/threads.h"
#include "files/files.h"
#include "pipeline/companion.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "run/run.h"

namespace quenlix {

namespace {

// Shown once the structure files are written, before the long set-up ends.
void note_long_run(const RunState& run)
{
    if (run.built.nbp > 2000) {
        std::printf("Note: Large sequences may take a while!\n");
        std::fflush(stdout);
    }
}

// The set-up runs beside the writing of the files when it gains by it and
// cannot tell: on several threads, for a duplex whose files are written on
// several, and when the files cannot touch the parameter file, which the
// set-up reads. The set-up prints nothing and writes no file; its failure is
// thrown after the files, as a run one stage after the other throws it.
bool set_up_beside_files(const RunState& run, int threads)
{
    return threads > 1 && run.built.nsite >= 2048 &&
           !structure_files_may_touch(run.settings.filename, run.settings.parfile);
}

// The files of the sites are written first; then the all-atom file, which
// reads only the model's sequence, beside the whole set-up, which lets the
// model's sites and lists go as it takes them. A failure of the writing
// thread is the run's, before any of the set-up's.
bool write_beside_set_up(RunState& run, int threads)
{
    const std::string& base = run.settings.filename;
    // The thread that writes is the run's slowest part: its formatting
    // threads keep cores of their own, the set-up has the others.
    const int writing = std::min(threads / 2, 6);
    const SetUpNeeds needs{.keep_structure = false, .threads = std::max(threads - writing - 1, 1)};
    bool site_files = false, allatom_file = false;
    Latch sites_written;
    BackgroundTask writer([&run, &base, writing, &site_files, &allatom_file, &sites_written] {
        struct OpenAtEnd {
            Latch& latch;
            ~OpenAtEnd() { latch.open(); }
        } open_at_end{sites_written};
        site_files = write_site_files(run.built, base, writing);
        sites_written.open();
        allatom_file = write_allatom_file(run.built, base, writing);
        note_long_run(run);
    });
    std::exception_ptr failed;
    sites_written.wait();
    try {
        set_up_and_evaluate_energy(run, needs);
    } catch (...) {
        failed = std::current_exception();
    }
    writer.join();
    if (failed)
        std::rethrow_exception(failed);
    return site_files && allatom_file;
}

// False if a structure file was not written; the run goes on regardless.
// `setting_up` is set once the files are written and the set-up begins.
bool run_stages(RunState& run, int argc, char** argv, bool& setting_up)
{
    print_banner();
    parse_command_line(run, argc, argv);
    build_structure(run);
    const int threads = thread_count();
    bool written = true;
    setting_up = true;
    if (set_up_beside_files(run, threads)) {
        written = write_beside_set_up(run, threads);
    } else {
        written = write_structure_files(run.built, run.settings.filename, threads);
        note_long_run(run);
        // The files are written: the set-up may let the built sites and lists go.
        set_up_and_evaluate_energy(run, SetUpNeeds{.keep_structure = false});
    }
    print_report(run);
    return written;
}

// What a user may do about a failed set-up, on standard error after the
// failure's own message: where the installed parameter file is, when the
// working directory has none; the companions, when the native contacts
// outgrow quenlix's fixed arrays.
void explain_set_up_failure(const RunState& run, int status)
{
    if (status == exit_usage) {
        note_missing_parameter_file("quenlix", run.settings.parfile);
    } else if (status == exit_contacts_full) {
        std::fprintf(stderr,
                     "quenlix: warning: the native contacts of this duplex of %d base pairs do not fit "
                     "quenlix's fixed arrays; quenlix-sweep and quenlix-lammps have none, and evaluate "
                     "it at any length\n",
                     run.built.nbp);
    }
    std::fflush(stderr);
}

} // namespace

int run_quenlix(int argc, char** argv)
{
    // quenlix prints its failures on standard output, after whatever the run
    // has printed so far.
    return run_tool(stdout, "run", [&] {
        RunState run;
        bool setting_up = false;
        bool structures_written = false;
        try {
            structures_written = run_stages(run, argc, argv, setting_up);
        } catch (const Failure& failure) {
            const int status = report_failure(stdout, failure);
            if (setting_up)
                explain_set_up_failure(run, status);
            return status;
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
    });
}

} // namespace quenlix
