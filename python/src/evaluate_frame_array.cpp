// evaluate_frame_array: the sweep's rows of frames held in memory, frames
// side by side on the toolkit's threads, and their order parameters.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/order_parameters.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/periodic_box.h"
#include "core/threads.h"
#include "duplex_model.h"
#include "files/number_format.h"
#include "frames/frames.h"

namespace quenlix {

namespace {

// One frame on its way through a thread: its sites, the thread's working
// tables and the rows it gave. Slots are used again frame after frame, so
// their tables keep their room.
struct FrameSlot {
    Frame frame;
    FrameWork work;
    std::vector<SweepRow> rows;
};

void fill_frame(Frame& frame, const double* xyz, std::size_t nsite, int number)
{
    frame.number = number;
    frame.site.resize(nsite);
    // Vec3 is three doubles, the layout of a row of the array.
    static_assert(sizeof(Vec3) == 3 * sizeof(double));
    std::memcpy(static_cast<void*>(frame.site.data()), xyz, nsite * sizeof(Vec3));
}

} // namespace

std::vector<SweepRow> duplex_conditions(const DuplexModel& duplex, const std::vector<double>& temperatures,
                                        const std::vector<double>& salts_mM)
{
    SweepOptions options;
    options.model_version = duplex.run.settings.model_version;
    options.temperatures = temperatures;
    options.salts_mM = salts_mM;
    std::vector<SweepRow> rows = sweep_conditions(options);
    for (const SweepRow& row : rows) {
        const std::string problem = condition_problem(row.solution);
        if (!problem.empty())
            fail(exit_refused, "%s: refused condition temperature %s K, salt %s mM: %s\n", module_tool,
                 shortest(row.solution.temperature).c_str(), shortest(row.salt_mM).c_str(), problem.c_str());
    }
    return rows;
}

std::vector<SweepRow> evaluate_frame_array(const DuplexModel& duplex, const double* xyz, std::size_t nframes,
                                           const std::vector<SweepRow>& conditions, int threads)
{
    std::vector<SweepRow> rows;
    if (nframes == 0 || conditions.empty())
        return rows;
    const NativeState native = native_state(duplex);
    const std::size_t nsite = site_list(native.sys).size();
    reserve_table(rows, nframes * conditions.size(), "the rows of the frames");
    const int used = frame_threads(native, threads);
    // A few frames ahead of the one whose rows are taken, as the sweep reads ahead.
    const std::size_t window = std::size_t(used) + 2;
    run_in_order<FrameSlot>(
        nframes, used, window,
        [&](std::size_t f, FrameSlot& slot) {
            fill_frame(slot.frame, xyz + f * nsite * 3, nsite, int(f + 1));
            evaluate_frame(native, slot.frame, conditions, slot.work, slot.rows);
        },
        [&](std::size_t, FrameSlot& slot) { rows.insert(rows.end(), slot.rows.begin(), slot.rows.end()); });
    return rows;
}

std::vector<OrderParameters> frame_order_parameters(const DuplexModel& duplex, const double* xyz, std::size_t nframes,
                                                    const double* boxes, double pair_factor)
{
    std::vector<OrderParameters> out;
    reserve_table(out, nframes, "the order parameters of the frames");
    const std::size_t nsite = duplex.order.mass.size();
    Frame frame;
    for (std::size_t f = 0; f < nframes; ++f) {
        PeriodicBox box;
        for (int k = 0; boxes != nullptr && k < 3; ++k) {
            box.length[k] = boxes[3 * f + std::size_t(k)];
            box.periodic[k] = box.length[k] > 0;
        }
        fill_frame(frame, xyz + f * nsite * 3, nsite, int(f + 1));
        out.push_back(order_parameters(duplex.order, frame.site, box, pair_factor));
    }
    return out;
}

} // namespace quenlix
