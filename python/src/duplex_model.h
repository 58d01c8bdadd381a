// The duplex of the Python module: one built and set-up model, kept for
// every evaluation, and the stages the module's functions run on it. Nothing
// here knows of Python: the binding hands these plain arrays and turns
// their Failures into exceptions.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/order_parameters.h"
#include "builder/builder.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

// The run state of the duplex after its set-up, as a sweep over frames
// keeps it: the built model (sites and bonded lists) stays, the contact
// table is filed for lookups, and the set-up's neighbour list is gone.
struct DuplexModel {
    RunState run;
    OrderReference order; // the built base pairs and masses
    std::string label;    // the sequence file read, or "" for a sequence given as text
    ContactShape shape;   // of the contact table, found once
};

// The tool name the module's messages start with.
inline constexpr const char* module_tool = "quenlix.Duplex";

// Where the module finds coarse_grain.param when it is not named: the
// working directory, then the installation's share/quenlix/ (beside the
// module's own library, then that of the configured prefix); "" if none.
std::string default_parameter_file();

// Builds the duplex of `sequence` and sets it up under `model_version` with
// `parfile`, as quenlix-sweep sets up a duplex whose frames it evaluates.
// A stage that fails throws its Failure, with the message and status it has
// in the tools.
void set_up_duplex(DuplexModel& duplex, Sequence sequence, int model_version, const std::string& parfile);

// What the energy of a frame reads of the set-up duplex.
NativeState native_state(const DuplexModel& duplex);

// The conditions of `temperatures` (K) by `salts_mM` (mmol/L), temperatures
// outer, with their constants, as the sweep makes them. A condition without
// physical constants fails with status 1 and the sweep's message.
std::vector<SweepRow> duplex_conditions(const DuplexModel& duplex, const std::vector<double>& temperatures,
                                        const std::vector<double>& salts_mM);

// The rows of `nframes` frames (each the duplex's sites in site order, x y z
// in Å, frame after frame in `xyz`) under every one of `conditions`: frame
// after frame, the conditions of each in order, the frames numbered 1, 2, ...
// Evaluated by the sweep's evaluation of a frame, frames side by side on up
// to `threads` threads; the rows, and a failure, are those of one thread.
std::vector<SweepRow> evaluate_frame_array(const DuplexModel& duplex, const double* xyz, std::size_t nframes,
                                           const std::vector<SweepRow>& conditions, int threads);

// The order parameters of each of `nframes` frames, laid out as for
// evaluate_frame_array, with `boxes` null or three box lengths (Å) a frame
// (a length of 0 or less: that axis is not periodic).
std::vector<OrderParameters> frame_order_parameters(const DuplexModel& duplex, const double* xyz, std::size_t nframes,
                                                    const double* boxes, double pair_factor);

// The files of the duplex, through the tools' own writers; each returns the
// paths written, in the order written. A file that could not be written
// (named on standard error by its writer) fails with the tool's status
// once the others are written: quenlix's four structure files (status 2),
// quenlix-export's six (status 3), quenlix-lammps's three, set up at the
// condition (status 3; status 1 for a refused condition, 4 for a term the
// LAMMPS styles cannot carry).
std::vector<std::string> write_structure(const DuplexModel& duplex, const std::string& base);
std::vector<std::string> write_export(const DuplexModel& duplex, const std::string& base);
std::vector<std::string> write_lammps(const DuplexModel& duplex, const std::string& base, double temperature,
                                      double salt_mM, bool site_types, const char* version);

} // namespace quenlix
