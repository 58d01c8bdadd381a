// read_pdb_frame: the .pdb of quenlix, the .std.pdb of the export and PDB
// files of many models read back to the numbers they hold.
#include <regex>
#include <string>

#include "export/export.h"
#include "files/files.h"
#include "frames/frames.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {
namespace {

// The ATOM and TER records of a .std.pdb, without its title, CONECT and END.
std::string atom_records(const std::string& pdb)
{
    std::string records;
    std::size_t at = 0;
    while (at < pdb.size()) {
        const std::size_t end = pdb.find('\n', at) + 1;
        const std::string line = pdb.substr(at, end - at);
        if (line.rfind("ATOM", 0) == 0 || line.rfind("TER", 0) == 0)
            records += line;
        at = end;
    }
    return records;
}

// At 600 base pairs z passes -1000 Å and quenlix's z field widens to touch
// the y before it; its file is read by its blank-separated fields.
TEST(ReadPdbFrame, QuenlixPdbReadsBackToItsThreeDecimals)
{
    ScratchDir dir;
    for (int nbp : {30, 600}) {
        SCOPED_TRACE(nbp);
        BuiltModel built = duplex_model(fixed_sequence(nbp));
        write_pdb(built, dir.file("dup.pdb"));
        if (nbp == 600) {
            ASSERT_TRUE(std::regex_search(read_file(dir.file("dup.pdb")), std::regex("[0-9]-1[0-9]{3}\\.")));
        }
        std::vector<Frame> frames = all_frames(dir.file("dup.pdb"), FrameFormat::detect, nbp);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].line, 3); // after the two REMARK lines
        expect_sites(frames[0], as_written(built.site, 3));
    }
}

TEST(ReadPdbFrame, ExportPdbReadsBack)
{
    ScratchDir dir;
    BuiltModel built = duplex_model(fixed_sequence(30));
    ASSERT_TRUE(write_std_pdb(coarse_grain_model(built), dir.file("dup.std.pdb")));
    std::vector<Frame> frames = all_frames(dir.file("dup.std.pdb"), FrameFormat::detect, 30);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].line, 2);
    expect_sites(frames[0], as_written(built.site, 3));
}

// Models as MODEL ... ENDMDL blocks, and frames that end with END alone, as
// some viewers write trajectories: each is a frame with its own coordinates.
TEST(ReadPdbFrame, ModelsAndEndSeparatedFramesAreFrames)
{
    ScratchDir dir;
    BuiltModel built = duplex_model(fixed_sequence(12));
    ExportModel model = coarse_grain_model(built);
    std::vector<std::vector<Vec3>> expected;
    std::string models = "TITLE     THREE MODELS\n";
    std::string ends;
    for (int m = 0; m < 3; ++m) {
        for (ModelAtom& a : model.atom)
            a.x += 1.25; // each model moved on along x
        ASSERT_TRUE(write_std_pdb(model, dir.file("m.pdb")));
        const std::string records = atom_records(read_file(dir.file("m.pdb")));
        models += "MODEL     " + std::to_string(m + 1) + "\n" + records + "ENDMDL\n";
        ends += records + "END\n";
        std::vector<Vec3> sites;
        for (const ModelAtom& a : model.atom)
            sites.push_back({a.x, a.y, a.z});
        for (Vec3& r : sites) { // as %8.3f writes them
            char text[3][32];
            std::snprintf(text[0], 32, "%.3f", r.x);
            std::snprintf(text[1], 32, "%.3f", r.y);
            std::snprintf(text[2], 32, "%.3f", r.z);
            r = {std::strtod(text[0], nullptr), std::strtod(text[1], nullptr), std::strtod(text[2], nullptr)};
        }
        expected.push_back(sites);
    }
    write_file(dir.file("models.pdb"), models + "END\n");
    write_file(dir.file("ends.pdb"), ends);
    for (const char* name : {"models.pdb", "ends.pdb"}) {
        SCOPED_TRACE(name);
        std::vector<Frame> frames = all_frames(dir.file(name), FrameFormat::pdb, 12);
        ASSERT_EQ(frames.size(), 3u);
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(frames[std::size_t(m)].number, m + 1);
            expect_sites(frames[std::size_t(m)], expected[std::size_t(m)]);
        }
    }
}

// Standard files keep to their columns: a coordinate that fills its eight
// touches its neighbours, and what stands after column 54 is not read.
TEST(ReadPdbFrame, CoordinatesByTheirColumns)
{
    ScratchDir dir;
    std::string text;
    for (int i = 1; i <= 10; ++i) {
        char names[32];
        std::snprintf(names, sizeof names, "  %-3s %-3s %c%4d", hand_site(i).site, hand_site(i).residue_name,
                      hand_site(i).residue <= 2 ? 'A' : 'B', hand_site(i).residue);
        text += "HETATM" + std::string(i < 10 ? "    " : "   ") + std::to_string(i) + names +
                "    -999.999-999.9989999.999  1.00  0.00      " + (hand_site(i).residue <= 2 ? "DNA1" : "DNA2") +
                " C\n";
    }
    write_file(dir.file("edge.pdb"), text);
    std::vector<Frame> frames = all_frames(dir.file("edge.pdb"), FrameFormat::detect, 2);
    ASSERT_EQ(frames.size(), 1u);
    for (const Vec3& r : frames[0].site) {
        EXPECT_EQ(r.x, -999.999);
        EXPECT_EQ(r.y, -999.998);
        EXPECT_EQ(r.z, 9999.999);
    }
}

} // namespace
} // namespace quenlix::test
