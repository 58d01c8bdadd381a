// evaluate_frames: the rows of every frame of the coordinates file. Each
// evaluating thread takes the next frame of the file, complete, while the
// others evaluate the frames they took; the rows are taken in frame order.
#include <cstddef>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/fail.h"
#include "core/threads.h"
#include "frames/frames.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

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

// What the evaluation of one frame gave: its rows, or what it threw.
struct FrameResult {
    std::vector<SweepRow> rows;
    std::exception_ptr error;
};

// The frames of the file shared by the evaluating threads, and what each
// frame gave, by frame number; `results` guarded by `lock`.
struct FrameWalk {
    explicit FrameWalk(FrameReader& reader) : frames(reader) {}
    SharedFrames frames;
    std::mutex lock;
    std::deque<FrameResult> results; // frame n at n - 1
    std::exception_ptr unrecorded;   // a result that could not be kept (no memory)
};

// What each evaluating thread does, the caller among them: take the next
// frame, evaluate it, until the frames end. After a frame that failed, no
// later frame is read.
void walk_frames(FrameWalk& walk, const NativeState& native, const std::vector<SweepRow>& conditions)
{
    FrameWork work;
    for (;;) {
        // A frame of its own each time: its sites are let go once evaluated,
        // before the next frame is read.
        Frame frame;
        FrameResult result;
        try {
            if (!reading([&] { return take_frame(walk.frames, frame); }))
                return;
            evaluate_frame(native, frame, conditions, work, result.rows);
        } catch (...) {
            result.error = std::current_exception();
            stop_frames(walk.frames);
        }
        std::lock_guard<std::mutex> guard(walk.lock);
        try {
            const std::size_t at = std::size_t(frame.number - 1);
            if (walk.results.size() <= at)
                walk.results.resize(at + 1);
            walk.results[at] = std::move(result);
        } catch (...) {
            if (!walk.unrecorded)
                walk.unrecorded = std::current_exception();
            stop_frames(walk.frames);
            return;
        }
    }
}

// Every frame, evaluated on the pool's threads and the caller's, `threads`
// in all (the caller alone when the pool gives none); the rows in frame
// order, as a serial run gives them: every frame before the first failure,
// then that failure.
std::vector<SweepRow> evaluate_in_threads(FrameReader& reader, const NativeState& native,
                                          const std::vector<SweepRow>& conditions, int threads)
{
    FrameWalk walk(reader);
    HelperGroup helpers;
    helpers.start(std::size_t(threads - 1), [&] { walk_frames(walk, native, conditions); });
    walk_frames(walk, native, conditions);
    helpers.close();
    if (walk.unrecorded)
        std::rethrow_exception(walk.unrecorded);
    std::vector<SweepRow> rows;
    for (const FrameResult& result : walk.results) {
        if (result.error)
            std::rethrow_exception(result.error);
        rows.insert(rows.end(), result.rows.begin(), result.rows.end());
    }
    return rows;
}

// Each evaluating thread holds a frame's sites and its site trees, about
// this many bytes a site, or with a contact table out of pair order its grid
// and neighbour list (90 partners a site within the list radius). The
// threads are as many as keep them under the budget.
constexpr double frame_bytes_per_site_by_trees = 192;
constexpr double frame_bytes_per_site_by_list = 640;
constexpr double frame_memory_budget = 512.0 * 1024 * 1024; // bytes

int threads_within_budget(int threads, int nsite, bool by_trees)
{
    const double per_thread = (by_trees ? frame_bytes_per_site_by_trees : frame_bytes_per_site_by_list) *
                              double(nsite > 0 ? nsite : 1);
    const double fit = frame_memory_budget / per_thread;
    return fit < 1 ? 1 : (fit < double(threads) ? int(fit) : threads);
}

// One line for the atoms of the whole file that were no sites of the duplex.
void warn_about_passed_over(const FrameReader& reader)
{
    const PassedOver& p = reader.passed_over;
    if (p.atoms == 0)
        return;
    std::string names;
    for (const std::string& name : p.residue_names)
        names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr,
                 "quenlix-sweep: warning: %s: %lld %s no site of the duplex passed over (residues %s%s); --strict "
                 "refuses them\n",
                 reader.path.c_str(), p.atoms, p.atoms == 1 ? "atom that is" : "atoms that are", names.c_str(),
                 p.residue_names.size() >= 16 ? ", ..." : "");
}

} // namespace

int frame_threads(const NativeState& native, int threads)
{
    return threads_within_budget(threads, native.sys.box.nsite, native.shape.by_trees);
}

std::vector<SweepRow> evaluate_frames(RunState& run, const SweepOptions& options,
                                      const std::vector<SweepRow>& conditions, int threads)
{
    // Each frame has its own list; the set-up's is not needed any more.
    run.sys.nlist = NeighborList{};
    NativeState native{run.sys, run.contacts, run.settings.model_version, run.settings.capacities,
                       contact_shape(run.contacts, run.sys.table, site_list(run.sys).size())};
    // With frames the set-up keeps the built sites.
    native.order = order_reference(run.built);
    native.pair_factor = options.pair_factor;

    FrameReader reader = reading([&] {
        return open_frames(options.coordinates, FrameOptions{options.coordinates_format, options.strict},
                           frame_duplex(run.built));
    });
    threads = frame_threads(native, threads);
    if (threads > 1) {
        std::vector<SweepRow> rows = evaluate_in_threads(reader, native, conditions, threads);
        warn_about_passed_over(reader);
        return rows;
    }

    std::vector<SweepRow> rows;
    std::vector<SweepRow> frame_rows;
    FrameWork work;
    Frame frame;
    while (reading([&] { return read_frame(reader, frame); })) {
        evaluate_frame(native, frame, conditions, work, frame_rows);
        rows.insert(rows.end(), frame_rows.begin(), frame_rows.end());
    }
    warn_about_passed_over(reader);
    return rows;
}

} // namespace quenlix
