// Shared by the frame-reader tests: fixed sequences, every frame of a file,
// and the coordinates that a file written with a given number of decimals
// holds.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/duplex_fixture.h"
#include "frames/frames.h"
#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {

// A fixed sequence of `nbp` bases, the same on every run.
inline std::string fixed_sequence(int nbp) { return congruential_bases(nbp, 12345); }

// `text` written gzip-compressed to `path`.
inline void write_gzip_file(const std::string& path, const std::string& text)
{
    gzFile file = gzopen(path.c_str(), "wb9");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(gzwrite(file, text.data(), unsigned(text.size())), int(text.size()));
    ASSERT_EQ(gzclose(file), Z_OK);
}

// The duplex that the frames of a file of `sequence` are matched against.
inline FrameDuplex frame_duplex_of(const std::string& sequence) { return frame_duplex(duplex_sites(sequence)); }

// The two base pairs of the files written by hand: ten sites, each named as
// quenlix's files name it (residue, site, residue name).
inline const std::string two_bp = "AC";
struct HandSite {
    int residue;
    const char* site;
    const char* residue_name;
};
inline const HandSite two_bp_sites[10] = {{1, "S", "ADE"}, {1, "A", "ADE"}, {2, "P", "CYT"}, {2, "S", "CYT"},
                                          {2, "C", "CYT"}, {3, "S", "GUA"}, {3, "G", "GUA"}, {4, "P", "THY"},
                                          {4, "S", "THY"}, {4, "T", "THY"}};
// Site `i` (1-based) of the ten; past the tenth the names start again.
inline const HandSite& hand_site(int i) { return two_bp_sites[(i - 1) % 10]; }

inline std::vector<Frame> all_frames(const std::string& path, const FrameOptions& options,
                                     const std::string& sequence)
{
    std::vector<Frame> frames;
    FrameReader reader = open_frames(path, options, frame_duplex_of(sequence));
    Frame frame;
    while (read_frame(reader, frame))
        frames.push_back(std::move(frame));
    return frames;
}

// The frames of a file of the duplex of fixed_sequence(nbp), or of two_bp
// for the hand-written files of two base pairs.
inline std::vector<Frame> all_frames(const std::string& path, FrameFormat format, int nbp)
{
    return all_frames(path, FrameOptions{format}, nbp == 2 ? two_bp : fixed_sequence(nbp));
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
