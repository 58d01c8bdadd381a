// The standard PSF file: the whole file of a two-base-pair duplex, and the
// extended layout that long duplexes need.
#include "export/export.h"
#include "export/export_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Writes built models to PSF files and compares the text read back: one whole file, the line ends
// after a full list, and the switch to wider columns. Each test starts from two_base_pair_model,
// alters its own object where needed and gets the text through psf_of. The width rule is also
// asked of psf_needs_extended directly, with no file written.
std::string psf_of(const BuiltModel& built)
{
    ScratchDir dir;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so need
    // a void function.
    EXPECT_TRUE(write_std_psf(built, dir.file("m.std.psf")));
    return read_file(dir.file("m.std.psf"));
}

TEST(WriteStdPsf, TwoBasePairsWholeFile)
{
    // Each strand's first residue has no P, so it gives 2 sites and the next one 3, and no bond
    // joins 5 to 6 across the strands. Full lines hold four bonds, three angles or two dihedrals.
    // After !NNB comes one zero per atom. The groups are the residues: each triple begins with the
    // number of atoms before it, 0, 2, 5 and 7, and its second number is 2 where a P brings a
    // charge of -1, else 0.
    const std::string expected =
        "PSF\n"
        "\n"
        "       2 !NTITLE\n"
        "* COARSE-GRAIN DNA DUPLEX, 2 BASE PAIRS\n"
        "* SEGMENTS DNA1 AND DNA2, ONE PER STRAND\n"
        "\n"
        "      10 !NATOM\n"
        "       1 DNA1 1    ADE  S       2       0.000000     83.110400       0\n"
        "       2 DNA1 1    ADE  A       3       0.000000    134.122000       0\n"
        "       3 DNA1 2    CYT  P       1      -1.000000     94.969600       0\n"
        "       4 DNA1 2    CYT  S       2       0.000000     83.110400       0\n"
        "       5 DNA1 2    CYT  C       6       0.000000    110.096400       0\n"
        "       6 DNA2 3    GUA  S       2       0.000000     83.110400       0\n"
        "       7 DNA2 3    GUA  G       4       0.000000    150.121400       0\n"
        "       8 DNA2 4    THY  P       1      -1.000000     94.969600       0\n"
        "       9 DNA2 4    THY  S       2       0.000000     83.110400       0\n"
        "      10 DNA2 4    THY  T       5       0.000000    125.107800       0\n"
        "\n"
        "       8 !NBOND: bonds\n"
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
        "\n"
        "       0 !NIMPHI: impropers\n"
        "\n"
        "       0 !NDON: donors\n"
        "\n"
        "       0 !NACC: acceptors\n"
        "\n"
        "       0 !NNB\n"
        "\n"
        "       0       0       0       0       0       0       0       0\n"
        "       0       0\n"
        "\n"
        "       4       0 !NGRP NST2\n"
        "       0       0       0       2       2       0       5       0       0\n"
        "       7       2       0\n"
        "\n";
    EXPECT_EQ(psf_of(two_base_pair_model()), expected);
}

// Lists that fill their last line still end with one empty line.
TEST(WriteStdPsf, FullLastLineEndsWithOneEmptyLine)
{
    BuiltModel built = two_base_pair_model();
    // Four bonds make eight numbers, exactly one line. The list and its separate count must be
    // shortened together.
    built.topo_bond.resize(4);
    built.topo_nbond = 4;
    std::string psf = psf_of(built);
    EXPECT_NE(psf.find("       4 !NBOND: bonds\n"
                       "       1       2       1       3       3       4       4       5\n"
                       "\n"
                       "       6 !NTHETA: angles\n"),
              std::string::npos);
}

// Residue numbers of five digits do not fit the standard four columns: the
// file switches to the extended layout, and says so in its header.
TEST(WriteStdPsf, ResidueNumbersPastFourDigitsTakeTheExtendedLayout)
{
    struct Case {
        int last_resid; // 0-based, as stored
        bool extended;
    };
    for (Case c : {Case{9998, false}, Case{9999, true}}) {
        BuiltModel built = two_base_pair_model();
        // A single site past the limit is enough: 9998 prints as 9999 and fits, 9999 prints as
        // 10000.
        built.site[9].resid = c.last_resid;
        EXPECT_EQ(psf_needs_extended(built), c.extended) << c.last_resid;
    }

    BuiltModel built = two_base_pair_model();
    // These sites are the whole last residue, atoms 8 to 10 in the file, so the group count stays
    // 4.
    for (int i : {7, 8, 9})
        built.site[std::size_t(i)].resid = 12344;
    std::string psf = psf_of(built);
    EXPECT_EQ(psf.substr(0, psf.find('\n')), "PSF EXT NAMD");
    // The leading newline ties the match to the line start, so the count must fill exactly ten
    // columns.
    EXPECT_NE(psf.find("\n        10 !NATOM\n"), std::string::npos);
    // (I10,1X,A8,1X,A8,1X,A8,1X,A8,1X,I4,1X,2G14.6,I8)
    EXPECT_NE(psf.find("\n        10 DNA2     12345    THY      T           5       0.000000    125.107800       0\n"),
              std::string::npos);
    EXPECT_NE(psf.find("\n         8 !NBOND: bonds\n         1         2         1         3"), std::string::npos);
    EXPECT_NE(psf.find("\n         4         0 !NGRP NST2\n"), std::string::npos);
}

} // namespace
} // namespace quenlix::test
