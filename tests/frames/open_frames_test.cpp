// open_frames: the format found from the first line that is not blank, and
// the format names of the command line.
#include <string>

#include "export/export.h"
#include "files/files.h"
#include "frames/frames.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {
namespace {

// Stubs with little more than a header line are enough here, because the test opens each file and
// checks the reader's state without reading a frame.
TEST(OpenFrames, FindsTheFormatOfEachWriter)
{
    ScratchDir dir;
    BuiltModel built = duplex_model(fixed_sequence(4));
    write_crd(built, dir.file("dup.crd"));
    write_pdb(built, dir.file("dup.pdb"));
    // These writers report failure by their return value, so a failed write stops the test here
    // instead of surfacing later as a detection error.
    ASSERT_TRUE(write_std_crd(built, dir.file("dup.std.crd"), export_frame_text()));
    ASSERT_TRUE(write_std_pdb(coarse_grain_model(built), dir.file("dup.std.pdb")));
    ASSERT_TRUE(write_mmcif(coarse_grain_model(built), dir.file("dup.cif")));
    // Two empty lines come first, so the third line has to decide the format.
    write_file(dir.file("dup.dump"), "\n\nITEM: TIMESTEP\n0\n");
    write_file(dir.file("commented.cif"), "# a comment\ndata_X\n");
    // A line holding just spaces counts as blank too: MODEL on the second line decides.
    write_file(dir.file("model.pdb"), "  \nMODEL        1\n");
    write_file(dir.file("ext.crd"), "      22  EXT\n");
    const struct {
        const char* file;
        FrameFormat format;
    } cases[] = {
        {"dup.crd", FrameFormat::crd},  {"dup.std.crd", FrameFormat::crd}, {"ext.crd", FrameFormat::crd},
        {"dup.pdb", FrameFormat::pdb},  {"dup.std.pdb", FrameFormat::pdb}, {"model.pdb", FrameFormat::pdb},
        {"dup.cif", FrameFormat::cif},  {"commented.cif", FrameFormat::cif},
        {"dup.dump", FrameFormat::lammps_dump},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FrameReader reader = open_frames(dir.file(c.file), FrameOptions{}, frame_duplex_of(fixed_sequence(4)));
        EXPECT_EQ(reader.format, c.format);
        // Both PDB writers give FrameFormat::pdb; this flag separates them, and it must stay false
        // for dup.std.pdb and the bare model.pdb.
        EXPECT_EQ(reader.quenlix_pdb, std::string(c.file) == "dup.pdb");
        // The line that told the format is read again by the format's reader.
        EXPECT_TRUE(reader.input.held);
    }
}

TEST(OpenFrames, FormatNames)
{
    for (FrameFormat f : {FrameFormat::detect, FrameFormat::crd, FrameFormat::pdb, FrameFormat::cif,
                          FrameFormat::lammps_dump}) {
        // Starting from crd, the comparison below proves the write for the other four formats; for
        // crd itself only the returned true tells.
        FrameFormat back = FrameFormat::crd;
        ASSERT_TRUE(frame_format_from_name(frame_format_name(f), back)) << frame_format_name(f);
        EXPECT_EQ(back, f);
    }
    EXPECT_STREQ(frame_format_name(FrameFormat::lammps_dump), "lammps-dump");
    FrameFormat untouched = FrameFormat::pdb;
    // Matching is exact: "PDB" fails on case, and "lammps_dump" on its underscore where the name
    // has a hyphen.
    for (const char* bad : {"", "PDB", "dump", "xyz", "lammps_dump"})
        EXPECT_FALSE(frame_format_from_name(bad, untouched)) << bad;
    // A refused name must leave the caller's value as it was, here pdb after five refusals.
    EXPECT_EQ(untouched, FrameFormat::pdb);
}

} // namespace
} // namespace quenlix::test
