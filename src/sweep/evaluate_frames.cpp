// evaluate_frames: the rows of every frame of the coordinates file, read one
// frame at a time, and evaluate_frame, the energy at one frame's sites.
#include <string>
#include <vector>

#include "core/fail.h"
#include "frames/frames.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

bool evaluate_frame(const RunState& run, const Frame& frame, const std::vector<SweepRow>& conditions,
                    std::vector<SweepRow>& rows)
{
    // The evaluation at given coordinates is not built yet: the native state
    // of run (contacts, reference geometry) with the neighbour list and every
    // term evaluated again at frame.site, one row per condition.
    (void)run;
    (void)frame;
    (void)conditions;
    (void)rows;
    return false;
}

namespace {

// The readers' messages name the file, the frame and the line; the sweep puts
// its name before them, as before its own.
template <class Read>
auto reading(Read&& read)
{
    try {
        return read();
    } catch (Failure& failure) {
        failure.message.insert(0, "quenlix-sweep: ");
        throw;
    }
}

} // namespace

std::vector<SweepRow> evaluate_frames(const RunState& run, const SweepOptions& options,
                                      const std::vector<SweepRow>& conditions)
{
    std::vector<SweepRow> rows;
    bool evaluated = true;
    FrameReader reader =
        reading([&] { return open_frames(options.coordinates, options.coordinates_format, run.built.nbp); });
    Frame frame;
    while (reading([&] { return read_frame(reader, frame); }))
        evaluated &= evaluate_frame(run, frame, conditions, rows);
    if (!evaluated)
        fail(sweep_exit_usage,
             "quenlix-sweep: %s: %d frame%s read; the energy at given coordinates is not evaluated yet\n",
             options.coordinates.c_str(), reader.frames_read, reader.frames_read == 1 ? "" : "s");
    return rows;
}

} // namespace quenlix
