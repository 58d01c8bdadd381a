// The coarse-grain PDB file: the two-base-pair duplex record by record,
// numbers at the edges of their fields, and every record against printf.
#include <cstdio>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "files/files.h"
#include "files/site_records.h"
#include "fixtures/duplex_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

const std::string remarks = "REMARK Created by quenlix. Varrow et al.\nREMARK \n";

TEST(WritePdb, TwoBasePairDuplexOverwritingAnOldFile)
{
    ScratchDir dir;
    write_file(dir.file("ac.seq.pdb"), std::string(5000, 'x'));

    write_pdb(duplex_sites("AC"), dir.file("ac.seq.pdb"));
    EXPECT_EQ(read_file(dir.file("ac.seq.pdb")),
              remarks +
              "ATOM      1  S   ADE     1      -3.316   6.316   2.976  1.00  0.00\n"
              "ATOM      2  A   ADE     1      -1.207   0.368   1.747  1.00  0.00\n"
              "ATOM      3  P   CYT     2      -1.997   8.508   0.502  1.00  0.00\n"
              "ATOM      4  S   CYT     2       0.996   6.180  -0.404  1.00  0.00\n"
              "ATOM      5  C   CYT     2      -1.170   1.899  -1.497  1.00  0.00\n"
              "ATOM      6  S   GUA     3       0.996  -6.956  -2.964  1.00  0.00\n"
              "ATOM      7  G   GUA     3      -0.741  -0.928  -1.737  1.00  0.00\n"
              "ATOM      8  P   THY     4       3.352  -7.954  -0.490  1.00  0.00\n"
              "ATOM      9  S   THY     4       4.405  -4.311   0.416  1.00  0.00\n"
              "ATOM     10  T   THY     4       0.137  -2.191   1.505  1.00  0.00\n"
              "END\n\n");
}

BuiltSite site_at(const char* name, int resid, double x, double y, double z)
{
    return site_record(name, "GUA", resid, x, y, z);
}

// Values that round to zero from below keep their sign; numbers too wide for
// their field widen the line and shift what follows.
TEST(WritePdb, SignedZeroAndWidenedFields)
{
    ScratchDir dir;
    BuiltModel b;
    b.site = {
        site_at("P", 1, 1.234, -5.678, 10.5),
        site_at("S", 0, -0.0004, 0.0004, -0.0),
        site_at("G", 12344, 12345.678, -1234.5, 999.9995),
        site_at("S", 9998, -999.9994, 9999.9996, -99.9996),
    };
    b.site.resize(100000, site_at("S", 0, 0, 0, 0));
    b.nsite = int(b.site.size());

    write_pdb(b, dir.file("edge.pdb"));
    std::string text = read_file(dir.file("edge.pdb"));
    const std::string expected_head = remarks +
        "ATOM      1  P   GUA     2       1.234  -5.678  10.500  1.00  0.00\n"
        "ATOM      2  S   GUA     1      -0.000   0.000  -0.000  1.00  0.00\n"
        "ATOM      3  G   GUA  12345    12345.678-1234.5001000.000  1.00  0.00\n"
        "ATOM      4  S   GUA  9999    -999.99910000.000-100.000  1.00  0.00\n"
        "ATOM      5  S   GUA     1       0.000   0.000   0.000  1.00  0.00\n";
    EXPECT_EQ(text.substr(0, expected_head.size()), expected_head);
    const std::string expected_tail =
        "ATOM  99999  S   GUA     1       0.000   0.000   0.000  1.00  0.00\n"
        "ATOM  100000  S   GUA     1       0.000   0.000   0.000  1.00  0.00\n"
        "END\n\n";
    ASSERT_GE(text.size(), expected_tail.size());
    EXPECT_EQ(text.substr(text.size() - expected_tail.size()), expected_tail);
}

// Every record is the line printf makes of the record's format, over
// coordinates that round half-way, sit at the edges of the fast conversions
// or need the library's own: the fast writer against the plain one.
TEST(WritePdb, EveryRecordIsItsPrintfLine)
{
    ScratchDir dir;
    BuiltModel b;
    b.site = awkward_site_records("GUA");
    b.nsite = int(b.site.size());

    write_pdb(b, dir.file("edge.pdb"));
    std::string want = remarks;
    for (int i = 0; i < b.nsite; ++i) {
        const BuiltSite& s = b.site[std::size_t(i)];
        char line[2048];
        std::snprintf(line, sizeof line, "ATOM  %5d  %-3s %3s  %4d    %8.3f%8.3f%8.3f%6.2f%6.2f\n", i + 1, s.name, s.resname, s.resid + 1, s.x, s.y, s.z, 1.00, 0.00);
        want += line;
    }
    want += "END\n\n";
    EXPECT_EQ(read_file(dir.file("edge.pdb")), want);
}

} // namespace
} // namespace quenlix::test
