// read_cif_frame: the mmCIF of the export, and atom_site loops of many
// models, with columns in any order, quoted values and rows over two lines.
#include <string>

#include "export/export.h"
#include "frames/frames.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {
namespace {

// mmCIF has no column limits: the 600-base-pair model, which no PDB file
// holds, reads back whole.
TEST(ReadCifFrame, ExportCifReadsBack)
{
    ScratchDir dir;
    for (int nbp : {30, 600}) {
        SCOPED_TRACE(nbp);
        BuiltModel built = duplex_model(fixed_sequence(nbp));
        ExportModel model = coarse_grain_model(built);
        EXPECT_EQ(fits_pdb(model), nbp == 30);
        ASSERT_TRUE(write_mmcif(model, dir.file("dup.cif")));
        std::vector<Frame> frames = all_frames(dir.file("dup.cif"), FrameFormat::detect, nbp);
        ASSERT_EQ(frames.size(), 1u);
        expect_sites(frames[0], as_written(built.site, 3));
    }
}

// Two models in one loop, then a second data block with one more: three
// frames. The model column comes first, a name holds a quoted blank, and one
// row runs on to the next line.
TEST(ReadCifFrame, ModelsAndDataBlocksAreFrames)
{
    ScratchDir dir;
    const std::string loop_head = "loop_\n_atom_site.pdbx_PDB_model_num\n_atom_site.id\n_atom_site.label_atom_id\n"
                                  "_atom_site.Cartn_z\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n";
    const auto rows = [](int model, double shift) {
        std::string text;
        for (int i = 1; i <= 10; ++i) {
            text += std::to_string(model) + " " + std::to_string(i) + (i == 4 ? " \"O5' X\"" : " S") + " " +
                    std::to_string(i + shift) + (i == 7 ? "\n" : " ") + std::to_string(-i - shift) + " 0.5\n";
        }
        return text;
    };
    write_file(dir.file("m.cif"), "data_A\n#\n_entry.id A\n#\n" + loop_head + rows(1, 0.25) + rows(2, 0.5) +
                                      "#\ndata_B\n" + loop_head + rows(7, 0.75) + "#\n");
    std::vector<Frame> frames = all_frames(dir.file("m.cif"), FrameFormat::detect, 2);
    ASSERT_EQ(frames.size(), 3u);
    const double shifts[] = {0.25, 0.5, 0.75};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        std::vector<Vec3> expected;
        for (int i = 1; i <= 10; ++i)
            expected.push_back({-i - shifts[f], 0.5, i + shifts[f]});
        expect_sites(frames[std::size_t(f)], expected);
    }
    EXPECT_EQ(frames[0].line, 12);
    EXPECT_EQ(frames[1].line, 12 + 11);
}

} // namespace
} // namespace quenlix::test
