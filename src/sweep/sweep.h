// quenlix-sweep: the energy terms of one built duplex over a grid of
// temperatures and salt concentrations, as CSV or JSON.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/order_parameters.h"
#include "core/exit_status.h"
#include "energy/energy.h"
#include "files/output_file.h"
#include "frames/frames.h"
#include "pipeline/companion.h"

namespace quenlix {

struct RunState;

// More conditions than this are refused as a usage error: every one costs a
// pass over the charged and solvent-induced pairs and a row held in memory.
inline constexpr std::size_t max_sweep_conditions = 1000000;

enum class SweepFormat { csv, json };

struct SweepOptions {
    std::string seqfile;                       // as typed; base name of the structure files
    int model_version = 0;                     // 2007 or 2009
    std::vector<double> temperatures{300.0};   // K, in sweep order
    std::vector<double> salts_mM{100.0};       // mmol/L, in sweep order
    SweepFormat format = SweepFormat::csv;
    std::string output;                        // empty: standard output
    bool write_structures = false;             // the four structure files of quenlix
    std::string param;                         // --param FILE; empty: coarse_grain.param here, or the installed one
    std::string coordinates;                   // frames to evaluate; empty: the built duplex alone
    FrameFormat coordinates_format = FrameFormat::detect;
    bool strict = false;                       // refuse atoms of the frames that are no site of the duplex
    std::string record;                        // FASTA record to read; empty: the file's only one
    double pair_factor = default_pair_factor;  // a base pair is formed within this × its built distance
};

struct SweepCommand {
    CommandAction action = CommandAction::run;
    SweepOptions options;
    std::string error; // for usage_error: what is wrong, without the program name
};

// One condition of the sweep and, once evaluated, its energy.
struct SweepRow {
    int frame = 0;      // frame of the coordinates file, 1, 2, ...; 0 without one
    double salt_mM = 0; // mmol/L, as given
    Solution solution;  // temperature, salt in mol/L and their constants
    BoxEnergy energy;   // kJ/mol, every field
    OrderParameters order; // of the frame, or of the set-up duplex without one
};

// A comma-separated list of numbers and ranges start:stop:step, appended to
// `values` in the order written. False, with `error` set, if it is malformed.
bool parse_value_list(const std::string& text, std::vector<double>& values, std::string& error);

SweepCommand parse_sweep_command_line(int argc, char** argv);
std::string sweep_help_text();

// Every (temperature, salt) pair, temperatures outer, with the solution
// constants each gives under `model_version`; energies still zero.
std::vector<SweepRow> sweep_conditions(const SweepOptions& options);

// Builds the duplex of options.seqfile and sets up everything that does not
// depend on the solution, then evaluates it fully under `first` (the first
// condition), leaving the result in run.energy. A stage that fails throws
// its Failure, with the message and status it has in quenlix. Writes the
// structure files when asked, and without a coordinates file (with one they
// wait until its frames have been read).
struct SweepSetUp {
    bool structures_written = true; // false if one could not be written (its writer has named it on standard error)
    OrderParameters built_order;    // of the set-up duplex, at the positions its energy is evaluated at
};
SweepSetUp set_up_sweep(RunState& run, const SweepOptions& options, const SweepRow& first);

// Fills the energy of every row: the electrostatic and solvent-induced terms
// are evaluated again per condition over `pairs`, those that carry them (as
// set_up_sweep lists them without frames; their charged pairs are indexed
// here); the others come from `full`, the energy of the set-up's condition.
// With `show_progress`, a progress line is kept on standard error.
void evaluate_sweep(const BoxEnergy& full, SolutionPairs& pairs, std::vector<SweepRow>& rows, bool show_progress);

// What the energy of a frame reads of the set-up: the native state of the
// duplex. The sites' records (types, charges, strands), the bonded lists with
// their native lengths, angles and phases, the pair table and the cut-off
// come from `sys`; the native contacts, their sigma and the energy unit from
// `contacts`, filed in `sys.table`.
struct NativeState {
    const SystemState& sys;
    const ContactTables& contacts;
    int model_version = 0; // 2007 or 2009, the run's
    Capacities capacities; // of the neighbour list
    ContactShape shape;    // of the contact table, found once
    OrderReference order{}; // the built duplex's base pairs and masses; empty: no order parameters
    double pair_factor = default_pair_factor;
};

// The threads that evaluate the frames: at most `threads`, no more than
// keep their working memory, which the contact table's shape decides, within
// about 512 MB.
int frame_threads(const NativeState& native, int threads);

// What one evaluating thread keeps from frame to frame.
struct FrameWork {
    std::vector<Atom> sites; // the model's sites at the frame's positions
    NeighborList nlist;      // the frame's neighbour list, when one is made
};

// The energy of the set-up duplex at the sites of `frame` (used as given,
// 6N - 2 of them in site order), under every one of `conditions`: `rows` is
// replaced by one row per condition, with frame.number. The pairs are those a
// neighbour list at the frame's positions holds, tagged from the native
// contacts (found by the sites' trees, or by the list itself for a contact
// table out of pair order); every term is the model's, as quenlix evaluates it.
// Each row also carries the frame's order parameters, in its periodic box.
void evaluate_frame(const NativeState& native, const Frame& frame, const std::vector<SweepRow>& conditions,
                    FrameWork& work, std::vector<SweepRow>& rows);

// The names and types of each site of `built` as the coordinate files give
// them, in site order: what the frames are matched against.
FrameDuplex frame_duplex(const BuiltModel& built);

// Reads every frame of options.coordinates, in order, and evaluates each: the
// rows of the whole file, frame after frame. Frames are evaluated in up to
// `threads` threads while the file is read (1: serially; serially too if no
// thread can be started), no more than keep the frames' working memory
// within about 512 MB, with the rows, the failure and its message of a
// serial run. A bad file fails with exit_bad_coordinates before anything is
// written. The set-up's own neighbour list is released first.
std::vector<SweepRow> evaluate_frames(RunState& run, const SweepOptions& options,
                                      const std::vector<SweepRow>& conditions, int threads);

// With `with_frame` (a coordinates file given) the column `frame` comes first.
void append_csv_header(std::string& out, bool with_frame);
void append_csv_row(std::string& out, const SweepRow& row, bool with_frame);

// JSON: an object with the sequence file, the model, the number of base pairs,
// the coordinates file when one is given, and the array "conditions", one
// object per row, keys as the CSV columns.
void append_json_head(std::string& out, const std::string& seqfile, int model_version, int nbp,
                      const std::string& coordinates);
void append_json_row(std::string& out, const SweepRow& row, bool first, bool with_frame);
void append_json_tail(std::string& out);

// Where the table goes: standard output, or a file through the tools' file
// owner (written under a temporary name and renamed over `path` only once
// complete; see files/output_file.h).
struct SweepOutput {
    std::string path;      // empty: standard output
    OutputFile file;       // the file of `path`
    int stdout_fd = -1;    // without a path
    bool failed = false;
    std::string error;     // first failure, as "<what>: <reason>"
};

// False, with `error` set, if `path` cannot be written into (its directory
// missing or not writable); checked before the long set-up.
bool output_writable(const std::string& path, std::string& error);
bool open_sweep_output(SweepOutput& out, const std::string& path, int stdout_fd);
void write_sweep_output(SweepOutput& out, const std::string& text);
// Completes the output: closes and renames a file into place, or removes the
// temporary file after a failure. False if any step failed.
bool close_sweep_output(SweepOutput& out);
// Gives up an output that was not completed: the temporary file is removed.
void abandon_sweep_output(SweepOutput& out);

int run_sweep(int argc, char** argv, const char* version);

} // namespace quenlix
