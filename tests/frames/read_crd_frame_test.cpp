// read_crd_frame: the .crd of quenlix and the CHARMM CRD of the export read
// back to the numbers they hold, widened and touching fields included.
#include <algorithm>
#include <regex>
#include <string>

#include "export/export.h"
#include "files/files.h"
#include "frames/frames.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {
namespace {

// 30 base pairs fit every column; at 600 the helix passes -1000 Å along its
// axis, so quenlix's z field widens to touch the y before it and the export
// switches to the EXT layout.
const int lengths[] = {30, 600};

TEST(ReadCrdFrame, QuenlixCrdReadsBackToItsFiveDecimals)
{
    ScratchDir dir;
    for (int nbp : lengths) {
        SCOPED_TRACE(nbp);
        BuiltModel built = duplex_model(fixed_sequence(nbp));
        write_crd(built, dir.file("dup.crd"));
        // The case the sequential reading of numbers is for.
        if (nbp == 600) {
            ASSERT_TRUE(std::regex_search(read_file(dir.file("dup.crd")), std::regex("[0-9]-1[0-9]{3}\\.")));
        }
        for (FrameFormat format : {FrameFormat::detect, FrameFormat::crd}) {
            std::vector<Frame> frames = all_frames(dir.file("dup.crd"), format, nbp);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].number, 1);
            EXPECT_EQ(frames[0].line, 1);
            expect_sites(frames[0], as_written(built.site, 5));
        }
    }
}

TEST(ReadCrdFrame, CharmmCrdStandardAndExtended)
{
    ScratchDir dir;
    for (int nbp : lengths) {
        SCOPED_TRACE(nbp);
        BuiltModel built = duplex_model(fixed_sequence(nbp));
        ASSERT_TRUE(write_std_crd(built, dir.file("dup.std.crd"), export_frame_text()));
        const bool extended = nbp == 600;
        ASSERT_EQ(crd_needs_extended(built), extended);
        std::vector<Frame> frames = all_frames(dir.file("dup.std.crd"), FrameFormat::detect, nbp);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].line, 1); // the first title line
        expect_sites(frames[0], as_written(built.site, extended ? 10 : 5));
    }
}

// Files written one after the other are frames one after the other, each
// with its own title and count; blank lines between them are passed over.
TEST(ReadCrdFrame, ConcatenatedFilesAreFrames)
{
    ScratchDir dir;
    BuiltModel built = duplex_model(fixed_sequence(12));
    write_crd(built, dir.file("dup.crd"));
    ASSERT_TRUE(write_std_crd(built, dir.file("dup.std.crd"), export_frame_text()));
    const std::string quenlix_crd = read_file(dir.file("dup.crd"));
    write_file(dir.file("both.crd"), quenlix_crd + "\n" + read_file(dir.file("dup.std.crd")) + quenlix_crd);
    std::vector<Frame> frames = all_frames(dir.file("both.crd"), FrameFormat::detect, 12);
    ASSERT_EQ(frames.size(), 3u);
    // Each file's lines, its title lines included, then the blank line after the first.
    const auto lines = [](const std::string& text) { return long(std::count(text.begin(), text.end(), '\n')); };
    const long std_lines = lines(read_file(dir.file("dup.std.crd")));
    const long first_lines[] = {1, lines(quenlix_crd) + 2, lines(quenlix_crd) + 2 + std_lines};
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(frames[std::size_t(f)].number, f + 1);
        EXPECT_EQ(frames[std::size_t(f)].line, first_lines[f]);
        expect_sites(frames[std::size_t(f)], as_written(built.site, 5));
    }
}

// Full precision and the forms of a number that C reads: many digits, an
// exponent, a plus sign, a number too small for a double read as 0.
TEST(ReadCrdFrame, NumbersAtFullPrecision)
{
    ScratchDir dir;
    std::string text = "10\n";
    const char* const x[] = {"0.10000000000000001", "1e-3", "+2.5", "-0", "1e-400",
                             "123456.789012345678", "-7.", ".5", "3E+2", "0.30000000000000004"};
    for (int i = 0; i < 10; ++i)
        text += std::to_string(i + 1) + " " + std::to_string(hand_site(i + 1).residue) + " " +
                hand_site(i + 1).residue_name + " " + hand_site(i + 1).site + " " + x[i] + " 0 " + x[9 - i] + "\n";
    write_file(dir.file("f.crd"), text);
    std::vector<Frame> frames = all_frames(dir.file("f.crd"), FrameFormat::crd, 2);
    ASSERT_EQ(frames.size(), 1u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(frames[0].site[std::size_t(i)].x, std::strtod(x[i], nullptr)) << x[i];
        EXPECT_EQ(frames[0].site[std::size_t(i)].z, std::strtod(x[9 - i], nullptr)) << x[9 - i];
    }
    EXPECT_TRUE(std::signbit(frames[0].site[3].x));
}

} // namespace
} // namespace quenlix::test
