// The coordinate file: the two-base-pair layout over an old file, fields that
// widen or keep a signed zero, and every record against printf.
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

// Names and residues from the builder, coordinates set to exact binary values
// so that only the layout is under test.
TEST(WriteCrd, TwoBasePairDuplexOverwritingAnOldFile)
{
    ScratchDir dir;
    BuiltModel b = duplex_sites("AC");
    for (int i = 0; i < 10; ++i) {
        BuiltSite& s = b.site[std::size_t(i)];
        s.x = i + 0.25;
        s.y = -1.5 * (i + 1);
        s.z = 0.125 * i;
    }
    write_file(dir.file("ac.seq.crd"), std::string(5000, 'x'));

    write_crd(b, dir.file("ac.seq.crd"));
    EXPECT_EQ(read_file(dir.file("ac.seq.crd")),
              "10\n"
              "    1    1 ADE  S      0.25000  -1.50000   0.00000 ADE  ADE \n"
              "    2    1 ADE  A      1.25000  -3.00000   0.12500 ADE  ADE \n"
              "    3    2 CYT  P      2.25000  -4.50000   0.25000 CYT  CYT \n"
              "    4    2 CYT  S      3.25000  -6.00000   0.37500 CYT  CYT \n"
              "    5    2 CYT  C      4.25000  -7.50000   0.50000 CYT  CYT \n"
              "    6    3 GUA  S      5.25000  -9.00000   0.62500 GUA  GUA \n"
              "    7    3 GUA  G      6.25000 -10.50000   0.75000 GUA  GUA \n"
              "    8    4 THY  P      7.25000 -12.00000   0.87500 THY  THY \n"
              "    9    4 THY  S      8.25000 -13.50000   1.00000 THY  THY \n"
              "   10    4 THY  T      9.25000 -15.00000   1.12500 THY  THY \n");
}

BuiltSite site_at(const char* name, int resid, double x, double y, double z)
{
    return site_record(name, "ADE", resid, x, y, z);
}

// The example record, signed zeros, and numbers too wide for their field,
// which widen the line and shift what follows.
TEST(WriteCrd, SignedZeroAndWidenedFields)
{
    ScratchDir dir;
    BuiltModel b;
    b.site = {
        site_at("S", 0, 1.234, -5.678, 10.5),
        site_at("P", 1, -0.000004, 0.000004, -0.0),
        site_at("A", 99999, 10000.0, -1000.0, 99999.999996),
        site_at("S", 99998, 9999.999994, -999.999996, -0.000006),
    };
    b.site.resize(100000, site_at("S", 0, 0, 0, 0));
    b.nsite = int(b.site.size());

    write_crd(b, dir.file("edge.crd"));
    std::string text = read_file(dir.file("edge.crd"));
    const std::string expected_head =
        "100000\n"
        "    1    1 ADE  S      1.23400  -5.67800  10.50000 ADE  ADE \n"
        "    2    2 ADE  P     -0.00000   0.00000  -0.00000 ADE  ADE \n"
        "    3100000 ADE  A   10000.00000-1000.00000100000.00000 ADE  ADE \n"
        "    499999 ADE  S   9999.99999-1000.00000  -0.00001 ADE  ADE \n"
        "    5    1 ADE  S      0.00000   0.00000   0.00000 ADE  ADE \n";
    EXPECT_EQ(text.substr(0, expected_head.size()), expected_head);
    const std::string expected_tail =
        "99999    1 ADE  S      0.00000   0.00000   0.00000 ADE  ADE \n"
        "100000    1 ADE  S      0.00000   0.00000   0.00000 ADE  ADE \n";
    ASSERT_GE(text.size(), expected_tail.size());
    EXPECT_EQ(text.substr(text.size() - expected_tail.size()), expected_tail);
}

// Every record is the line printf makes of the record's format, over
// coordinates that round half-way, sit at the edges of the fast conversions
// or need the library's own: the fast writer against the plain one.
TEST(WriteCrd, EveryRecordIsItsPrintfLine)
{
    ScratchDir dir;
    BuiltModel b;
    b.site = awkward_site_records("ADE");
    b.nsite = int(b.site.size());

    write_crd(b, dir.file("edge.crd"));
    std::string want = std::to_string(b.nsite) + "\n";
    for (int i = 0; i < b.nsite; ++i) {
        const BuiltSite& s = b.site[std::size_t(i)];
        char line[2048];
        std::snprintf(line, sizeof line, "%5d%5d %-4s %-4s%10.5f%10.5f%10.5f %-4s %-4s\n", i + 1, s.resid + 1, s.resname, s.name, s.x, s.y, s.z, s.resname, s.resname);
        want += line;
    }
    EXPECT_EQ(read_file(dir.file("edge.crd")), want);
}

} // namespace
} // namespace quenlix::test
