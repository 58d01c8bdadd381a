// evaluate_frames: the rows of every frame of the coordinates file. The file
// is read one frame at a time, by each evaluating thread in turn, while the
// others evaluate the frames they read; the rows are taken in frame order.
#include <cstddef>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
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

// One frame on its way: read, then evaluated by the thread that read it.
struct FrameTask {
    Frame frame;
    std::vector<SweepRow> rows;
    std::exception_ptr error; // what its evaluation threw
};

// The walk through the file shared by the evaluating threads: each reads the
// next frame, one thread at a time, and evaluates it while the others read
// theirs. Guarded by `lock`.
struct FrameWalk {
    explicit FrameWalk(FrameReader& r) : reader(r) {}
    FrameReader& reader;
    std::mutex lock;
    std::deque<std::unique_ptr<FrameTask>> tasks; // every frame read, in frame order
    std::exception_ptr read_error;                // the failure that ended the reading
    bool ended = false; // the end of the file, a read that failed, or a frame that failed
};

void evaluate_task(const NativeState& native, const std::vector<SweepRow>& conditions, FrameWork& work,
                   FrameTask& task)
{
    try {
        // Rows left by the reader are taken apart here, with its messages.
        reading([&] { complete_frame(task.frame); });
        evaluate_frame(native, task.frame, conditions, work, task.rows);
    } catch (...) {
        task.error = std::current_exception();
    }
    // The sites are not needed once evaluated.
    task.frame.site.clear();
    task.frame.site.shrink_to_fit();
}

// The next frame of the file, read by the calling thread; null once the walk
// has ended. No later frame is read after a frame that failed.
FrameTask* read_next(FrameWalk& walk)
{
    std::lock_guard<std::mutex> guard(walk.lock);
    if (walk.ended)
        return nullptr;
    try {
        auto task = std::make_unique<FrameTask>();
        if (!reading([&] { return read_frame(walk.reader, task->frame); })) {
            walk.ended = true;
            return nullptr;
        }
        walk.tasks.push_back(std::move(task));
    } catch (...) {
        walk.read_error = std::current_exception();
        walk.ended = true;
        return nullptr;
    }
    return walk.tasks.back().get();
}

// What each evaluating thread does, the caller among them: read a frame,
// evaluate it, until the walk ends.
void walk_frames(FrameWalk& walk, const NativeState& native, const std::vector<SweepRow>& conditions)
{
    FrameWork work;
    while (FrameTask* task = read_next(walk)) {
        evaluate_task(native, conditions, work, *task);
        if (task->error) {
            std::lock_guard<std::mutex> guard(walk.lock);
            walk.ended = true;
        }
    }
}

// Reads every frame, each evaluated on the pool's threads and the caller's,
// `threads` in all; the tasks in frame order. A read that fails ends the
// reading; its failure is what `read_error` holds. False when the pool gives
// no thread (nothing read).
bool evaluate_in_threads(FrameReader& reader, const NativeState& native, const std::vector<SweepRow>& conditions,
                         int threads, std::deque<std::unique_ptr<FrameTask>>& tasks, std::exception_ptr& read_error)
{
    FrameWalk walk(reader);
    HelperGroup helpers;
    // Rows of a LAMMPS dump are taken apart by the thread that evaluates them.
    reader.defer_rows = true;
    if (helpers.start(std::size_t(threads - 1), [&] { walk_frames(walk, native, conditions); }) == 0) {
        reader.defer_rows = false;
        return false;
    }
    walk_frames(walk, native, conditions);
    helpers.close();
    tasks = std::move(walk.tasks);
    read_error = walk.read_error;
    return true;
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
    std::vector<SweepRow> rows;
    std::vector<SweepRow> frame_rows;
    std::deque<std::unique_ptr<FrameTask>> tasks;
    std::exception_ptr read_error;
    threads = frame_threads(native, threads);
    if (threads > 1 && evaluate_in_threads(reader, native, conditions, threads, tasks, read_error)) {
        // As a serial run: every frame before the first failure, then that failure.
        for (const std::unique_ptr<FrameTask>& task : tasks) {
            if (task->error)
                std::rethrow_exception(task->error);
            rows.insert(rows.end(), task->rows.begin(), task->rows.end());
        }
        if (read_error)
            std::rethrow_exception(read_error);
        warn_about_passed_over(reader);
        return rows;
    }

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
