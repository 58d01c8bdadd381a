// Every refusal of the frame readers: status 4 and the exact message, with
// the file, the frame and the line.
#include <filesystem>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "frames/frame_refusals.h"
#include "frames/frames.h"
#include "frames/frames_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

class FrameRefusals : public ::testing::TestWithParam<FrameRefusal> {};

TEST_P(FrameRefusals, FailsWithItsMessage)
{
    const FrameRefusal& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file("frames");
    if (c.directory)
        std::filesystem::create_directory(path);
    else if (!c.no_file)
        write_file(path, c.contents);
    // Read frame by frame, and taken as the sweep's evaluating threads take
    // them: the rows of a frame taken apart after the file is let go.
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "take_frame" : "read_frame");
        const Failure failure = failure_of([&] {
            FrameReader reader = open_frames(path, FrameOptions{c.format}, frame_duplex_of(two_bp));
            SharedFrames frames(reader);
            Frame frame;
            while (taken ? take_frame(frames, frame) : read_frame(reader, frame)) {
            }
        });
        EXPECT_EQ(failure.status, exit_bad_coordinates);
        EXPECT_EQ(failure.message, path + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, FrameRefusals, ::testing::ValuesIn(frame_refusals()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace quenlix::test
