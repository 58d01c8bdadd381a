// run_sweep: the quenlix-sweep driver, from the command line to the table.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/exit_status.h"
#include "core/fail.h"
#include "core/process.h"
#include "core/threads.h"
#include "files/files.h"
#include "files/number_format.h"
#include "pipeline/companion.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

constexpr std::size_t progress_threshold = 10; // conditions: shorter sweeps show no progress
constexpr std::size_t refusals_listed = 10;
constexpr std::size_t output_chunk = std::size_t(1) << 20; // bytes

// Every refused condition is named, up to a handful; false if any was refused.
bool check_conditions(const std::vector<SweepRow>& rows)
{
    std::size_t refused = 0;
    for (const SweepRow& row : rows) {
        std::string problem = condition_problem(row.solution);
        if (problem.empty())
            continue;
        if (++refused <= refusals_listed)
            std::fprintf(stderr, "quenlix-sweep: refused condition temperature %s K, salt %s mM: %s\n",
                         shortest(row.solution.temperature).c_str(), shortest(row.salt_mM).c_str(), problem.c_str());
    }
    if (refused > refusals_listed)
        std::fprintf(stderr, "quenlix-sweep: %zu more conditions refused\n", refused - refusals_listed);
    return refused == 0;
}

// The values of a list that look given in another unit: one warning.
void warn_about_list(const std::vector<double>& values, std::string (*problem)(double), const char* what)
{
    const std::string warning = list_unit_problem(values, problem, what);
    if (!warning.empty())
        std::fprintf(stderr, "quenlix-sweep: warning: %s\n", warning.c_str());
}

bool write_table(const SweepOptions& o, const RunState& run, const std::vector<SweepRow>& rows, int data_fd,
                 std::string& error)
{
    SweepOutput out;
    if (!open_sweep_output(out, o.output, data_fd)) {
        error = out.error;
        return false;
    }
    std::string text;
    text.reserve(output_chunk + 4096);
    const bool with_frame = !o.coordinates.empty();
    if (o.format == SweepFormat::json)
        append_json_head(text, o.seqfile, o.model_version, run.built.nbp, o.coordinates);
    else
        append_csv_header(text, with_frame);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (o.format == SweepFormat::json)
            append_json_row(text, rows[i], i == 0, with_frame);
        else
            append_csv_row(text, rows[i], with_frame);
        if (text.size() >= output_chunk) {
            write_sweep_output(out, text);
            text.clear();
        }
    }
    if (o.format == SweepFormat::json)
        append_json_tail(text);
    write_sweep_output(out, text);
    if (!close_sweep_output(out)) {
        error = out.error;
        return false;
    }
    return true;
}

int sweep(int argc, char** argv, const char* version)
{
    SweepCommand command = parse_sweep_command_line(argc, argv);
    if (command.action != CommandAction::run)
        return answer_command("quenlix-sweep", command.action, command.error, sweep_help_text().c_str(), version);
    const SweepOptions& o = command.options;

    // Every condition is checked, and the output place, before the set-up.
    std::vector<SweepRow> rows = sweep_conditions(o);
    if (!check_conditions(rows))
        return exit_refused;
    warn_about_list(o.temperatures, temperature_unit_problem, "temperatures");
    warn_about_list(o.salts_mM, salt_unit_problem, "salts");
    std::string error;
    if (!o.output.empty() && !output_writable(o.output, error))
        return cannot_write("quenlix-sweep", error);

    const bool show_progress = rows.size() >= progress_threshold && ::isatty(STDERR_FILENO) == 1;
    if (show_progress)
        std::fprintf(stderr, "quenlix-sweep: setting up the duplex of %s\n", o.seqfile.c_str());
    RunState run;
    const SweepSetUp set_up = set_up_sweep(run, o, rows.front());
    bool structures_written = set_up.structures_written;
    if (o.coordinates.empty()) {
        // The conditions read only the set-up's energy and the pairs it
        // listed: its tables are let go beside them.
        struct SetUpTables {
            Parameters params;
            SystemState sys;
            ContactTables contacts;
        };
        auto tables = std::make_unique<SetUpTables>(
            SetUpTables{std::move(run.params), std::move(run.sys), std::move(run.contacts)});
        // The task owns them from here: it deletes them once, wherever it runs.
        BackgroundTask release([owned = tables.release()] { delete owned; });
        evaluate_sweep(run.energy, run.solution_pairs, rows, show_progress);
        release.join();
        for (SweepRow& row : rows)
            row.order = set_up.built_order;
    } else {
        rows = evaluate_frames(run, o, rows, thread_count());
        if (o.write_structures)
            structures_written = write_structure_files(run.built, o.seqfile, thread_count());
    }
    if (!write_table(o, run, rows, STDOUT_FILENO, error))
        return cannot_write("quenlix-sweep", error);
    // A structure file that could not be written fails the sweep as the
    // table would; the table is written all the same.
    return structures_written ? exit_ok : exit_write_failed;
}

} // namespace

int run_sweep(int argc, char** argv, const char* version)
{
    return run_tool(stderr, "sweep", [&] { return sweep(argc, argv, version); });
}

} // namespace quenlix
