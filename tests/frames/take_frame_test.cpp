// take_frame: the frames of one file taken by several threads at once come
// out complete and as read_frame reads them, and the first fault in frame
// order is read_frame's.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/fail.h"
#include "frames/frames.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {
namespace {

constexpr int nbp = 30;
constexpr int nframes = 40;

// A dump of `nframes` frames of displaced sites, every frame in another
// order of ids; the rows of each frame start at the returned offsets.
std::string dump_of_frames(std::vector<std::size_t>& rows_at)
{
    const BuiltModel built = duplex_model(fixed_sequence(nbp));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> shift(-1.0, 1.0);
    std::string text;
    char line[160];
    for (int f = 0; f < nframes; ++f) {
        std::vector<int> order(std::size_t(built.nsite));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        text += "ITEM: TIMESTEP\n" + std::to_string(f * 100) + "\nITEM: NUMBER OF ATOMS\n" +
                std::to_string(built.nsite) + "\nITEM: BOX BOUNDS pp pp pp\n-300 300\n-300 300\n-300 300\n" +
                "ITEM: ATOMS id type x y z\n";
        rows_at.push_back(text.size());
        for (int i : order) {
            const BuiltSite& s = built.site[std::size_t(i)];
            std::snprintf(line, sizeof line, "%d %d %.17g %.17g %.17g\n", i + 1, s.type, s.x + shift(random),
                          s.y + shift(random), s.z + shift(random));
            text += line;
        }
    }
    return text;
}

// What a walk through the file gave: the frames by number, and the first
// failure in frame order (number 0 for none).
struct Walk {
    std::map<int, Frame> frames;
    int failed_frame = 0;
    std::string message;
};

void record_failure(Walk& walk, int number, const Failure& failure)
{
    if (walk.failed_frame == 0 || number < walk.failed_frame) {
        walk.failed_frame = number;
        walk.message = failure.message;
    }
}

Walk read_serially(const std::string& path)
{
    Walk walk;
    FrameReader reader = open_frames(path, FrameOptions{}, frame_duplex_of(fixed_sequence(nbp)));
    Frame frame;
    try {
        while (read_frame(reader, frame))
            walk.frames[frame.number] = frame;
    } catch (const Failure& failure) {
        record_failure(walk, frame.number, failure);
    }
    return walk;
}

Walk take_in_threads(const std::string& path, int threads)
{
    Walk walk;
    std::mutex lock;
    FrameReader reader = open_frames(path, FrameOptions{}, frame_duplex_of(fixed_sequence(nbp)));
    SharedFrames shared(reader);
    auto take = [&] {
        Frame frame;
        for (;;) {
            try {
                if (!take_frame(shared, frame))
                    return;
                std::lock_guard<std::mutex> guard(lock);
                walk.frames[frame.number] = frame;
            } catch (const Failure& failure) {
                std::lock_guard<std::mutex> guard(lock);
                record_failure(walk, frame.number, failure);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(take);
    take();
    for (std::thread& helper : helpers)
        helper.join();
    return walk;
}

TEST(TakeFrame, ThreadsTakeTheFramesOfASerialRead)
{
    std::vector<std::size_t> rows_at;
    const std::string dump = dump_of_frames(rows_at);
    // A row's x that is no number (found when its frame's rows are taken
    // apart, outside the file's lock), a row missing (found by the read),
    // the file cut inside a frame.
    const auto bad_x = [&](std::string text, int frame) {
        const std::size_t x = text.find(' ', text.find(' ', rows_at[std::size_t(frame - 1)]) + 1) + 1;
        text[x] = 'q';
        return text;
    };
    const auto row_missing = [&](std::string text, int frame) {
        const std::size_t row = rows_at[std::size_t(frame - 1)];
        return text.erase(row, text.find('\n', row) + 1 - row);
    };
    const auto cut = [&](std::string text, int frame) { return text.substr(0, rows_at[std::size_t(frame - 1)] + 500); };
    const struct Case {
        const char* name;
        std::string text;
        int failed_frame; // 0 for none
    } cases[] = {
        {"every frame sound", dump, 0},
        {"a bad value in frame 17", bad_x(dump, 17), 17},
        {"a bad value in frame 17, the file cut in frame 25", cut(bad_x(dump, 17), 25), 17},
        {"a row missing in frame 9, a bad value in frame 12", bad_x(row_missing(dump, 9), 12), 9},
        {"a bad value in frame 1", bad_x(dump, 1), 1},
        {"the file cut in the last frame", cut(dump, nframes), nframes},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("frames.dump");
        write_file(path, c.text);
        const Walk serial = read_serially(path);
        ASSERT_EQ(serial.failed_frame, c.failed_frame) << serial.message;
        for (int threads : {1, 4, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const Walk taken = take_in_threads(path, threads);
            EXPECT_EQ(taken.failed_frame, serial.failed_frame);
            EXPECT_EQ(taken.message, serial.message);
            // Every frame before the first failure, each complete.
            const int last = c.failed_frame == 0 ? nframes : c.failed_frame - 1;
            for (int n = 1; n <= last; ++n) {
                const auto got = taken.frames.find(n);
                ASSERT_NE(got, taken.frames.end()) << "frame " << n;
                EXPECT_EQ(got->second.timestep, serial.frames.at(n).timestep);
                expect_sites(got->second, serial.frames.at(n).site);
            }
        }
    }
}

} // namespace
} // namespace quenlix::test
