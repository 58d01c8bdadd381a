// The topology file: atom lines at the edges of their fields, and the whole
// layout for two and three base pairs.
#include <cstdio>
#include <string>

#include "builder/builder.h"
#include "files/files.h"
#include "fixtures/duplex_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

BuiltSite site_of(const char* name, const char* resname, int resid, int type, double charge, double mass)
{
    BuiltSite s;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    std::snprintf(s.resname, sizeof s.resname, "%s", resname);
    s.resid = resid;
    s.type = type;
    s.charge = charge;
    s.mass = mass;
    return s;
}

const std::string title = "* Created by quenlix. Varrow et al.\n*\n*\n*\n*\n\n";
const std::string empty_sections = "       0 !NIMPR\n\n       0 !HDON\n\n       0 !HACC\n\n       0 !NNB\n\n";

// Hand-made sites: the sugar and phosphate lines of a sequence starting AA,
// then numbers that widen or fill their fields; no bonded lists, so each list
// writes its count line alone.
TEST(WritePsf, AtomLinesAndEmptyLists)
{
    ScratchDir dir;
    BuiltModel b;
    b.site = {
        site_of("S", "ADE", 0, 2, 0.0, 83.1104),
        site_of("P", "ADE", 1, 1, -1.0, 94.9696),
        site_of("ABC", "GUA", 12344, 1234, 0.5, 1000.0),
        site_of("G", "GUA", 99, 4, -0.0, 5.0),
    };
    b.nsite = 4;

    write_psf(b, dir.file("hand.psf"));
    EXPECT_EQ(read_file(dir.file("hand.psf")),
              title +
              "      4 !NATOMS\n"
              "       1 DNA1 1    ADE  S       2  0.000000e+000   083.110           0\n"
              "       2 DNA1 2    ADE  P       1  -1.000000e+000   094.970           0\n"
              "       3 DNA2 12345 GUA  ABC   1234  5.000000e-001   1000.000           0\n"
              "       4 DNA2 100  GUA  G       4  -0.000000e+000   005.000           0\n"
              "\n       0 !NBONDS\n"
              "       0 !NTHETA: angles\n"
              "       0 !NPHI: dihedrals\n" +
              empty_sections +
              "       0       0       0       0\n\n");
}

// Two base pairs: every list is two full lines, each followed by one empty line.
TEST(WritePsf, TwoBasePairFile)
{
    ScratchDir dir;
    write_file(dir.file("ac.seq.psf"), std::string(5000, 'x'));
    write_psf(duplex_model("AC"), dir.file("ac.seq.psf"));
    EXPECT_EQ(read_file(dir.file("ac.seq.psf")),
              title +
              "     10 !NATOMS\n"
              "       1 DNA1 1    ADE  S       2  0.000000e+000   083.110           0\n"
              "       2 DNA1 1    ADE  A       3  0.000000e+000   134.122           0\n"
              "       3 DNA1 2    CYT  P       1  -1.000000e+000   094.970           0\n"
              "       4 DNA1 2    CYT  S       2  0.000000e+000   083.110           0\n"
              "       5 DNA1 2    CYT  C       6  0.000000e+000   110.096           0\n"
              "       6 DNA2 3    GUA  S       2  0.000000e+000   083.110           0\n"
              "       7 DNA2 3    GUA  G       4  0.000000e+000   150.121           0\n"
              "       8 DNA2 4    THY  P       1  -1.000000e+000   094.970           0\n"
              "       9 DNA2 4    THY  S       2  0.000000e+000   083.110           0\n"
              "      10 DNA2 4    THY  T       5  0.000000e+000   125.108           0\n"
              "\n"
              "       8 !NBONDS\n"
              "       1       2       1       3       3       4       4       5\n"
              "       6       7       6       8       8       9       9      10\n"
              "\n"
              "       6 !NTHETA: angles\n"
              "       2       1       3       1       3       4       3       4       5\n"
              "       7       6       8       6       8       9       8       9      10\n"
              "\n"
              "       4 !NPHI: dihedrals\n"
              "       2       1       3       4       1       3       4       5\n"
              "       7       6       8       9       6       8       9      10\n"
              "\n" +
              empty_sections +
              "       0       0       0       0       0       0       0       0\n"
              "       0       0\n"
              "\n");
}

// Three base pairs: bonds and bends end on a short line, torsions and the
// zero block on a full one; one empty line after each either way.
TEST(WritePsf, ThreeBasePairFile)
{
    ScratchDir dir;
    write_psf(duplex_model("ACG"), dir.file("acg.psf"));
    EXPECT_EQ(read_file(dir.file("acg.psf")), read_file(test_data("topology/acg.psf")));
}

} // namespace
} // namespace quenlix::test
