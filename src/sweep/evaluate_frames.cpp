// evaluate_frames: the rows of every frame of the coordinates file. The file
// is read one frame at a time on the calling thread while other threads
// evaluate the frames already read; the rows are taken in frame order.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/fail.h"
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

// One frame on its way: read, then evaluated by some thread.
struct FrameTask {
    Frame frame;
    std::vector<SweepRow> rows;
    std::exception_ptr error; // what its evaluation threw
};

// The frames read and not yet taken by an evaluating thread, and how many
// are read and not yet evaluated; guarded by `lock`.
struct FrameQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<FrameTask*> waiting;
    std::size_t unfinished = 0;
    bool closed = false; // no frame comes any more
    bool failed = false; // an evaluation threw: no later frame is needed
};

void evaluate_task(const NativeState& native, const std::vector<SweepRow>& conditions, FrameWork& work,
                   FrameTask& task)
{
    try {
        // Rows left by the reader are taken apart here, with its messages.
        reading([&] { complete_frame(task.frame, work.line_of_id); });
        evaluate_frame(native, task.frame, conditions, work, task.rows);
    } catch (...) {
        task.error = std::current_exception();
    }
    // The sites are not needed once evaluated.
    task.frame.site.clear();
    task.frame.site.shrink_to_fit();
}

void evaluate_queued(FrameQueue& queue, const NativeState& native, const std::vector<SweepRow>& conditions)
{
    FrameWork work;
    std::unique_lock<std::mutex> hold(queue.lock);
    for (;;) {
        queue.changed.wait(hold, [&queue] { return queue.failed || queue.closed || !queue.waiting.empty(); });
        if (queue.failed || queue.waiting.empty())
            return;
        FrameTask* task = queue.waiting.front();
        queue.waiting.pop_front();
        hold.unlock();
        evaluate_task(native, conditions, work, *task);
        hold.lock();
        if (task->error)
            queue.failed = true;
        --queue.unfinished;
        queue.changed.notify_all();
    }
}

// Closes the queue and joins the evaluating threads on every way out.
struct Evaluators {
    FrameQueue& queue;
    std::vector<std::thread> thread;
    explicit Evaluators(FrameQueue& q) : queue(q) {}
    Evaluators(const Evaluators&) = delete;
    Evaluators& operator=(const Evaluators&) = delete;
    ~Evaluators() { finish(); }
    void finish()
    {
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            queue.closed = true;
        }
        queue.changed.notify_all();
        for (std::thread& t : thread)
            if (t.joinable())
                t.join();
    }
};

// Reads every frame, each evaluated by one of the threads; the tasks in frame
// order. A read that fails ends the reading; its failure is what `read_error`
// holds. False when no evaluating thread could be started (nothing read).
bool evaluate_in_threads(FrameReader& reader, const NativeState& native, const std::vector<SweepRow>& conditions,
                         int threads, std::deque<std::unique_ptr<FrameTask>>& tasks, std::exception_ptr& read_error)
{
    FrameQueue queue;
    Evaluators evaluators(queue);
    try {
        evaluators.thread.reserve(std::size_t(threads));
        for (int t = 0; t < threads; ++t)
            evaluators.thread.emplace_back(evaluate_queued, std::ref(queue), std::cref(native), std::cref(conditions));
    } catch (const std::system_error&) {
        // Fewer threads, or none.
    }
    if (evaluators.thread.empty())
        return false;

    // A few frames read ahead of the evaluating threads, which take their
    // rows apart.
    const std::size_t ahead = evaluators.thread.size() + 2;
    reader.defer_rows = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(queue.lock);
            queue.changed.wait(hold, [&] { return queue.failed || queue.unfinished < ahead; });
            if (queue.failed)
                break;
        }
        auto task = std::make_unique<FrameTask>();
        try {
            if (!reading([&] { return read_frame(reader, task->frame); }))
                break;
        } catch (...) {
            read_error = std::current_exception();
            break;
        }
        std::lock_guard<std::mutex> guard(queue.lock);
        queue.waiting.push_back(task.get());
        ++queue.unfinished;
        tasks.push_back(std::move(task));
        queue.changed.notify_one();
    }
    evaluators.finish();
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
    const NativeState native{run.sys, run.contacts, run.settings.model_version, run.settings.capacities,
                             contact_shape(run.contacts, run.sys.table, site_list(run.sys).size())};

    FrameReader reader =
        reading([&] { return open_frames(options.coordinates, options.coordinates_format, run.built.nbp); });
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
        return rows;
    }

    FrameWork work;
    Frame frame;
    while (reading([&] { return read_frame(reader, frame); })) {
        evaluate_frame(native, frame, conditions, work, frame_rows);
        rows.insert(rows.end(), frame_rows.begin(), frame_rows.end());
    }
    return rows;
}

} // namespace quenlix
