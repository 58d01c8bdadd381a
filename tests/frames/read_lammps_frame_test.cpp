// read_lammps_frame: LAMMPS text dumps with the rows in any order, placed by
// id, extra columns in any order, at the full precision written.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>

#include "frames/frames.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {
namespace {

// Two frames of a ten-site duplex as LAMMPS writes them: ids shuffled, the
// columns of `dump custom` in another order in each frame, a triclinic box in
// the second, the units and time items of dump_modify, and both wrapped and
// unwrapped coordinates in the second (the unwrapped ones are read). The
// types are the sites' (the second strand's sugars as quenlix's files type
// them, 2, or as quenlix-lammps's data does, 7).
const char small_dump[] = R"(ITEM: UNITS
real
ITEM: TIMESTEP
0
ITEM: NUMBER OF ATOMS
10
ITEM: BOX BOUNDS ff ff ff
-5.0 5.0
-5.0 5.0
-5.0 5.0
ITEM: ATOMS type id x y z q
4 7 0.1234567890123456 -7.000000000000001 1e-5 0
1 3 3.0 3.5 -3.25 -1
5 10 10.000000000000002 10.5 -10.25 0
2 1 1.0 1.5 -1.25 0
7 9 9.0 9.5 -9.25 0
3 2 2.0 2.5 -2.25 -1
6 5 5.0 5.5 -5.25 0
2 4 4.0 4.5 -4.25 0
1 8 8.0 8.5 -8.25 -1
2 6 6.0 6.5 -6.25 0
ITEM: TIME
1000.0
ITEM: TIMESTEP
100
ITEM: NUMBER OF ATOMS
10
ITEM: BOX BOUNDS xy xz yz pp pp pp
-5.0 5.0 0.0
-5.0 5.0 0.0
-5.0 5.0 0.0
ITEM: ATOMS x y z id xu yu zu vx
0 0 0 4 40.0 40.5 -40.25 1
0 0 0 1 10.0 10.5 -10.25 1
0 0 0 2 20.0 20.5 -20.25 1
0 0 0 3 30.0 30.5 -30.25 1
0 0 0 10 100.0 100.5 -100.25 1
0 0 0 9 90.0 90.5 -90.25 1
0 0 0 8 80.0 80.5 -80.25 1
0 0 0 7 70.0 70.5 -70.25 1
0 0 0 6 60.0 60.5 -60.25 1
0 0 0 5 50.0 50.5 -50.25 1
)";

TEST(ReadLammpsFrame, ShuffledIdsAndExtraColumns)
{
    ScratchDir dir;
    write_file(dir.file("small.dump"), small_dump);
    std::vector<Frame> frames = all_frames(dir.file("small.dump"), FrameFormat::detect, 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].timestep, 0);
    EXPECT_EQ(frames[0].line, 3);
    EXPECT_EQ(frames[1].timestep, 100);
    EXPECT_EQ(frames[1].line, 24);
    std::vector<Vec3> first, second;
    for (int i = 1; i <= 10; ++i) {
        first.push_back({i * 1.0, i + 0.5, -i - 0.25});
        second.push_back({i * 10.0, i * 10 + 0.5, -i * 10 - 0.25});
    }
    first[6] = {0.1234567890123456, -7.000000000000001, 1e-5};
    first[9].x = 10.000000000000002;
    expect_sites(frames[0], first);
    expect_sites(frames[1], second);
}

// Each frame's box as its BOX BOUNDS give it: an orthogonal one, then a
// triclinic one with its tilts, and the periodic box each gives.
TEST(ReadLammpsFrame, TheBoxOfEachFrame)
{
    ScratchDir dir;
    write_file(dir.file("boxes.dump"),
               "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n10\nITEM: BOX BOUNDS pp ff pp\n-5 5.5\n-6.25 6\n"
               "-7 7e1\nITEM: ATOMS id x y z\n1 0 0 0\n2 0 0 0\n3 0 0 0\n4 0 0 0\n5 0 0 0\n6 0 0 0\n"
               "7 0 0 0\n8 0 0 0\n9 0 0 0\n10 0 0 0\nITEM: TIMESTEP\n1\nITEM: NUMBER OF ATOMS\n10\n"
               "ITEM: BOX BOUNDS xy xz yz pp pp pp\n-5 5 0.5\n-4 4 -0.25\n-3 3 0\nITEM: ATOMS id x y z\n"
               "1 0 0 0\n2 0 0 0\n3 0 0 0\n4 0 0 0\n5 0 0 0\n6 0 0 0\n7 0 0 0\n8 0 0 0\n9 0 0 0\n"
               "10 0 0 0\n");
    std::vector<Frame> frames = all_frames(dir.file("boxes.dump"), FrameFormat::detect, 2);
    ASSERT_EQ(frames.size(), 2u);
    const FrameBox& a = frames[0].box;
    EXPECT_TRUE(a.given);
    EXPECT_FALSE(a.triclinic);
    EXPECT_EQ(a.boundary, "pp ff pp");
    EXPECT_EQ(std::vector<double>(a.low, a.low + 3), (std::vector<double>{-5, -6.25, -7}));
    EXPECT_EQ(std::vector<double>(a.high, a.high + 3), (std::vector<double>{5.5, 6, 70}));
    EXPECT_EQ(std::vector<double>(a.tilt, a.tilt + 3), (std::vector<double>{0, 0, 0}));
    const FrameBox& b = frames[1].box;
    EXPECT_TRUE(b.given);
    EXPECT_TRUE(b.triclinic);
    EXPECT_EQ(b.boundary, "pp pp pp");
    EXPECT_EQ(std::vector<double>(b.tilt, b.tilt + 3), (std::vector<double>{0.5, -0.25, 0}));
    EXPECT_EQ(std::vector<double>(b.high, b.high + 3), (std::vector<double>{5, 4, 3}));
    // The minimum image: the periodic axes of the orthogonal box, none of the tilted one.
    const PeriodicBox& p = frames[0].periodic;
    EXPECT_EQ(std::vector<bool>(p.periodic, p.periodic + 3), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(std::vector<double>(p.length, p.length + 3), (std::vector<double>{10.5, 12.25, 77}));
    EXPECT_FALSE(any_periodic(frames[1].periodic));
}

// A dump of 200 base pairs as a LAMMPS run would leave it: displaced sites
// written with 17 significant digits, every frame in another order of ids.
TEST(ReadLammpsFrame, GeneratedDumpReadsBackBitForBit)
{
    ScratchDir dir;
    const int nbp = 200;
    BuiltModel built = duplex_model(fixed_sequence(nbp));
    const int nsite = built.nsite;
    std::mt19937 random(15);
    std::uniform_real_distribution<double> shift(-1.5, 1.5);
    std::vector<std::vector<Vec3>> expected;
    std::string text;
    char line[160];
    for (int f = 0; f < 4; ++f) {
        std::vector<Vec3> sites;
        for (const BuiltSite& s : built.site)
            sites.push_back({s.x + shift(random), s.y + shift(random), s.z + shift(random)});
        std::vector<int> order(static_cast<std::size_t>(nsite));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        text += "ITEM: TIMESTEP\n" + std::to_string(f * 500) + "\nITEM: NUMBER OF ATOMS\n" + std::to_string(nsite) +
                "\nITEM: BOX BOUNDS ff ff ff\n-400 400\n-400 400\n-400 400\nITEM: ATOMS id type mol z y x\n";
        for (int i : order) {
            const Vec3& r = sites[std::size_t(i)];
            std::snprintf(line, sizeof line, "%d %d 1 %.17g %.17g %.17g\n", i + 1, built.site[std::size_t(i)].type,
                          r.z, r.y, r.x);
            text += line;
        }
        expected.push_back(sites);
    }
    write_file(dir.file("run.lammps.dump"), text);
    std::vector<Frame> frames = all_frames(dir.file("run.lammps.dump"), FrameFormat::lammps_dump, nbp);
    ASSERT_EQ(frames.size(), 4u);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(frames[std::size_t(f)].timestep, f * 500);
        expect_sites(frames[std::size_t(f)], expected[std::size_t(f)]);
    }
}

} // namespace
} // namespace quenlix::test
