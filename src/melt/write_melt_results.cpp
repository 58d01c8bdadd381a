// write_melt_results: the campaign's tables as CSV and JSON, and their plot.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/exit_status.h"
#include "core/fail.h"
#include "files/number_format.h"
#include "files/output_file.h"
#include "melt/melt_analysis.h"
#include "pipeline/pipeline.h"

#ifndef QUENLIX_SOURCE_DIR
#define QUENLIX_SOURCE_DIR ""
#endif

extern char** environ;

namespace quenlix {

namespace {

constexpr int plot_without_matplotlib = 4; // plot_melt.py's status when matplotlib cannot be imported

// A number as the sweep writes its tables; NaN (no value) as "nan" in CSV
// and null in JSON, which has no NaN.
void append_csv_number(std::string& out, double v) { append_shortest(out, v); }

// Infinities become null as well as NaN, since JSON has a literal for neither; a finite value gets
// the same text as in the CSV table.
void append_json_number(std::string& out, double v)
{
    if (std::isfinite(v))
        append_shortest(out, v);
    else
        out += "null";
}

// The sequence is letters; quotes, backslashes and control bytes are escaped
// all the same.
void append_json_string(std::string& out, const std::string& text)
{
    out += '"';
    // Read as unsigned so that the bytes of a multi-byte UTF-8 character, 0x80 and above, fail the
    // control test below and pass through unchanged; as a signed char they would be negative and
    // count as below 0x20.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
            out += esc;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// One cell of a table. The same list of these feeds the CSV header, the CSV rows and the JSON
// keys, so a column added or renamed in point_columns or fit_columns changes both formats
// together. Counts are carried as doubles, which hold integers exactly up to 2^53.
struct Column {
    const char* name;
    double value;
};

// The columns of melt.csv, one condition: units in the names.
std::vector<Column> point_columns(const MeltPoint& p)
{
    return {
        {"salt_mM", p.salt_mM},
        {"temperature_K", p.temperature_K},
        {"replicas", double(p.replicas)},
        {"time_ns", p.time_ns},
        {"frames", double(p.frames)},
        {"bound_fraction", p.bound_fraction},
        {"bound_fraction_error", p.bound_fraction_error},
        {"paired_fraction", p.paired_fraction},
        {"associations", double(p.associations)},
        {"dissociations", double(p.dissociations)},
        {"ln_K", p.ln_K},
        {"ln_K_error", p.ln_K_error},
    };
}

// The columns of tm.csv, one salt.
std::vector<Column> fit_columns(const MeltFit& f)
{
    return {
        {"salt_mM", f.salt_mM},
        {"points", double(f.points)},
        {"tm_box_K", f.tm_box_K},
        {"tm_box_error_K", f.tm_box_error_K},
        {"tm_K", f.tm_K},
        {"tm_error_K", f.tm_error_K},
        {"dH_kJ_per_mol", f.dH_kJ_per_mol},
        {"dS_J_per_mol_K", f.dS_J_per_mol_K},
        {"concentration_uM", f.concentration_uM},
        {"reduced_chi2", f.reduced_chi2},
    };
}

// The header takes its names from the columns of `blank`, whose values are ignored, so a table
// without rows still has its header line. This holds only while a column function returns the same
// names in the same order for every row.
template <class Row>
std::string csv_table(const std::vector<Row>& rows, std::vector<Column> (*columns)(const Row&), const Row& blank)
{
    std::string out;
    bool first = true;
    for (const Column& c : columns(blank)) {
        out += first ? "" : ",";
        out += c.name;
        first = false;
    }
    out += '\n';
    for (const Row& row : rows) {
        first = true;
        for (const Column& c : columns(row)) {
            if (!first)
                out += ',';
            // No quoting is needed here: the cells are all numbers, and the names are fixed words
            // without commas.
            append_csv_number(out, c.value);
            first = false;
        }
        out += '\n';
    }
    return out;
}

// Opens the JSON object and leaves it open after the last value, without a comma or newline.
// append_json_rows must follow on the same string: it begins with the comma and writes the closing
// brace.
void append_json_system(std::string& out, const MeltResults& results)
{
    const MeltSystem& s = results.system;
    out += "{\n  \"sequence\": ";
    append_json_string(out, s.sequence);
    out += ",\n  \"base_pairs\": " + std::to_string(s.n_base_pairs);
    out += ",\n  \"self_complementary\": ";
    out += s.self_complementary ? "true" : "false";
    out += ",\n  \"box_side_A\": ";
    append_json_number(out, s.box_side_A);
    out += ",\n  \"concentration_uM\": ";
    append_json_number(out, s.report_concentration_uM);
    out += ",\n  \"unbound_separation_A\": ";
    append_json_number(out, results.unbound_separation_A);
}

// Adds the array under `key` and closes the object that append_json_system opened, so it can be
// called once per text and nothing may be appended afterwards. `key` and the column names go in
// unescaped and must stay plain words.
template <class Row>
void append_json_rows(std::string& out, const char* key, const std::vector<Row>& rows,
                      std::vector<Column> (*columns)(const Row&))
{
    out += ",\n  \"";
    out += key;
    out += "\": [";
    bool first_row = true;
    for (const Row& row : rows) {
        // The separator is written before a row rather than after it, so the last row has no
        // trailing comma, which JSON forbids.
        out += first_row ? "\n    {" : ",\n    {";
        bool first = true;
        for (const Column& c : columns(row)) {
            out += first ? "\"" : ", \"";
            out += c.name;
            out += "\": ";
            append_json_number(out, c.value);
            first = false;
        }
        out += '}';
        first_row = false;
    }
    // With no rows the bracket closes on its own line of text as [], otherwise on a new line below
    // the last row; both forms end the object.
    out += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

// The whole text under `path` through the file owner: "" when written,
// else the path and the reason.
std::string write_whole(const std::string& path, const std::string& text)
{
    OutputFile file;
    // The text counts as written only when the close succeeds too; the first step that fails stops
    // the chain, and its reason is read from file.error below.
    if (open_output(file, path) && write_output(file, text.data(), text.size()) && close_output(file, false))
        return "";
    // Running out of memory is reported at once under exit_no_memory. Other reasons are returned
    // as text, which write_melt_results gathers under exit_write_failed.
    if (file.error == ENOMEM)
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", path.c_str());
    return path + ": " + std::strerror(file.error);
}

// Installed, or else in the source tree the tool was built from.
std::string installed_plot_script()
{
    const std::string installed = installed_data_file("plot_melt.py");
    // An empty QUENLIX_SOURCE_DIR must be ruled out before the path is built: joined to nothing,
    // it would become docs/plot_melt.py relative to the working directory, and a stray script
    // there would be run.
    if (!installed.empty() || QUENLIX_SOURCE_DIR[0] == '\0')
        return installed;
    std::error_code ec;
    const std::filesystem::path in_source = std::filesystem::path(QUENLIX_SOURCE_DIR) / "docs" / "plot_melt.py";
    // The error_code overload gives false for a path that is absent or cannot be examined instead
    // of throwing, so the caller sees only "" and warns.
    return std::filesystem::is_regular_file(in_source, ec) ? in_source.string() : "";
}

// The plot script draws DIR/melt.png from DIR's JSON files. Without an
// interpreter or matplotlib there is no picture, which the tables do not need.
void draw_plot(const std::string& dir, const MeltAnalysisOptions& options)
{
    // A script named in the options is not checked here: if the interpreter cannot open it, the
    // nonzero status ends in the failure at the bottom, while a missing installed script only
    // gives a warning.
    const std::string script = options.plot_script.empty() ? installed_plot_script() : options.plot_script;
    if (script.empty()) {
        std::fprintf(stderr, "quenlix-melt: warning: plot_melt.py is not installed: %s/melt.png not drawn "
                             "(the tables are written)\n",
                     dir.c_str());
        return;
    }
    // posix_spawnp wants pointers to mutable characters, so the arguments are copied into strings
    // of their own; argv points into them, and they must outlive the call. The order is
    // interpreter, script, then the directory as the script's one argument.
    std::string args[] = {options.python, script, dir};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
    pid_t pid = 0;
    // The interpreter is looked up on PATH when its name has no slash. The child inherits the
    // environment and the standard streams, so the script's own messages reach the user.
    const int spawned = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
    int status = 0;
    if (spawned == 0) {
        // A signal caught during the wait interrupts waitpid with EINTR; without the retry, status
        // would be judged before the child had ended.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A program that cannot be executed shows up in one of two ways, depending on the C library:
    // as an error returned by posix_spawnp, or as a child that exits with 127. Both lead to the
    // same warning.
    const bool ran = spawned == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    if (!ran) {
        std::fprintf(stderr, "quenlix-melt: warning: %s cannot be run: %s/melt.png not drawn (the tables are "
                             "written)\n",
                     options.python.c_str(), dir.c_str());
        return;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == plot_without_matplotlib) {
        std::fprintf(stderr, "quenlix-melt: warning: matplotlib is not installed for %s: %s/melt.png not drawn "
                             "(the tables are written)\n",
                     options.python.c_str(), dir.c_str());
        return;
    }
    // Here the interpreter ran and matplotlib was not the trouble, so an exit status such as 1, or
    // death by a signal, is a real failure of the plot. The tables are already on disk by then and
    // stay there.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(exit_write_failed, "quenlix-melt: cannot write %s/melt.png: %s %s failed\n", dir.c_str(),
             options.python.c_str(), script.c_str());
}

} // namespace

// Builds all four texts in memory first, then writes them into `dir`, then draws the plot. The
// order matters because the plot script reads the JSON files from the directory, so it is started
// only when every table has been written.
void write_melt_results(const std::string& dir, const MeltResults& results, const MeltAnalysisOptions& options)
{
    std::string melt_json, tm_json;
    append_json_system(melt_json, results);
    append_json_rows(melt_json, "conditions", results.points, point_columns);
    append_json_system(tm_json, results);
    append_json_rows(tm_json, "fits", results.fits, fit_columns);
    const std::pair<const char*, std::string> files[] = {
        {"melt.csv", csv_table(results.points, point_columns, MeltPoint{})},
        {"tm.csv", csv_table(results.fits, fit_columns, MeltFit{})},
        {"melt.json", melt_json},
        {"tm.json", tm_json},
    };
    // A file that cannot be written does not stop the others: each failure adds a line of its own,
    // and one Failure at the end carries them all. The lines already begin with the tool's name
    // because the text is thrown as it stands.
    std::string failed;
    for (const auto& [name, text] : files) {
        const std::string error = write_whole(dir + "/" + name, text);
        if (!error.empty())
            failed += "quenlix-melt: cannot write " + error + "\n";
    }
    if (!failed.empty())
        throw Failure(exit_write_failed, failed);
    if (options.plot)
        draw_plot(dir, options);
}

} // namespace quenlix
