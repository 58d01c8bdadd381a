// The standard CRD file: title, count and atom lines with segment, residue
// id and weighting, and the extended layout past the standard columns.
#include "export/export.h"
#include "export/export_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::string crd_of(const BuiltModel& built, const std::string& frame = "")
{
    ScratchDir dir;
    EXPECT_TRUE(write_std_crd(built, dir.file("m.std.crd"), frame));
    return read_file(dir.file("m.std.crd"));
}

// The frame in title lines of up to 78 columns, before the title's closing "*".
TEST(WriteStdCrd, FrameInTheTitle)
{
    const std::string crd = crd_of(two_base_pair_model(), "FRAME: " + std::string(70, 'Y') + " AND MORE");
    EXPECT_EQ(crd.rfind("* COARSE-GRAIN DNA DUPLEX, 2 BASE PAIRS\n"
                        "* FRAME:\n"
                        "* " + std::string(70, 'Y') + " AND\n"
                        "* MORE\n"
                        "*\n"
                        "   10\n",
                        0),
              0u)
        << crd;
}

TEST(WriteStdCrd, TwoBasePairsWholeFile)
{
    const std::string expected =
        "* COARSE-GRAIN DNA DUPLEX, 2 BASE PAIRS\n"
        "*\n"
        "   10\n"
        "    1    1 ADE  S     -3.25000   6.50000   2.12500 DNA1 1      0.00000\n"
        "    2    1 ADE  A     -1.00000   0.37500   1.75000 DNA1 1      0.00000\n"
        "    3    2 CYT  P     -2.00000   8.50000   0.50000 DNA1 2      0.00000\n"
        "    4    2 CYT  S      1.00000   6.25000  -0.37500 DNA1 2      0.00000\n"
        "    5    2 CYT  C     -1.12500   1.87500  -1.50000 DNA1 2      0.00000\n"
        "    6    3 GUA  S      1.00000  -7.00000  -3.00000 DNA2 3      0.00000\n"
        "    7    3 GUA  G     -0.75000  -0.87500  -1.75000 DNA2 3      0.00000\n"
        "    8    4 THY  P      3.37500  -8.00000  -0.50000 DNA2 4      0.00000\n"
        "    9    4 THY  S      4.50000  -4.25000  -0.00000 DNA2 4      0.00000\n"
        "   10    4 THY  T      0.12500  -2.25000   1.50000 DNA2 4      0.00000\n";
    EXPECT_EQ(crd_of(two_base_pair_model()), expected);
}

TEST(WriteStdCrd, ExtendedLayoutWhenAFieldOutgrowsItsColumns)
{
    struct Case {
        double z;   // Å, of the last site
        int resid;  // 0-based, of the last site
        bool extended;
    };
    // A coordinate keeps the standard layout while its text leaves a blank
    // in its ten columns: -99.99999 and 999.99999 do, -100.00000 and
    // 1000.00000 would touch the field before them.
    const Case cases[] = {
        {-99.99999, 3, false},   {-99.999996, 3, true}, {-100.0, 3, true},   {-999.99999, 3, true},
        {999.99999, 3, false},   {999.999996, 3, true}, {1000.0, 3, true},   {9999.99999, 3, true},
        {1.5, 9998, false},      {1.5, 9999, true},
    };
    for (const Case& c : cases) {
        BuiltModel built = two_base_pair_model();
        built.site[9].z = c.z;
        built.site[9].resid = c.resid;
        EXPECT_EQ(crd_needs_extended(built), c.extended) << c.z << " " << c.resid;
    }

    BuiltModel many = two_base_pair_model();
    many.nsite = 100000;
    many.site.resize(100000, many.site[9]);
    EXPECT_TRUE(crd_needs_extended(many));

    BuiltModel built = two_base_pair_model();
    built.site[9].z = -1234.5;
    std::string crd = crd_of(built);
    // (2I10,2X,A8,2X,A8,3F20.10,2X,A8,2X,A8,F20.10)
    EXPECT_NE(crd.find("\n        10  EXT\n"), std::string::npos);
    EXPECT_NE(crd.find("\n        10         4  THY       T               0.1250000000       -2.2500000000"
                       "    -1234.5000000000  DNA2      4               0.0000000000\n"),
              std::string::npos);
}

} // namespace
} // namespace quenlix::test
