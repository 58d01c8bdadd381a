// Shared by the frame-reader tests: fixed sequences, every frame of a file,
// and the coordinates that a file written with a given number of decimals
// holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/duplex_fixture.h"
#include "frames/frames.h"
#include "test_support.h"

namespace quenlix::test {

// A fixed sequence of `nbp` bases, the same on every run.
inline std::string fixed_sequence(int nbp) { return congruential_bases(nbp, 12345); }

inline std::vector<Frame> all_frames(const std::string& path, FrameFormat format, int nbp)
{
    std::vector<Frame> frames;
    FrameReader reader = open_frames(path, format, nbp);
    Frame frame;
    while (read_frame(reader, frame))
        frames.push_back(frame);
    return frames;
}

// What printf "%.<decimals>f" writes of each site, read back by strtod.
inline std::vector<Vec3> as_written(const std::vector<BuiltSite>& sites, int decimals)
{
    const auto written = [decimals](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return std::strtod(text, nullptr);
    };
    std::vector<Vec3> r;
    for (const BuiltSite& s : sites)
        r.push_back({written(s.x), written(s.y), written(s.z)});
    return r;
}

// Every coordinate equal bit for bit; the first difference is reported.
inline void expect_sites(const Frame& frame, const std::vector<Vec3>& expected)
{
    ASSERT_EQ(frame.site.size(), expected.size()) << "frame " << frame.number;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Vec3& a = frame.site[i];
        const Vec3& b = expected[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z) {
            ADD_FAILURE() << "frame " << frame.number << ", site " << i + 1 << ": read (" << a.x << ", " << a.y
                          << ", " << a.z << "), expected (" << b.x << ", " << b.y << ", " << b.z << ")";
            return;
        }
    }
}

} // namespace quenlix::test
