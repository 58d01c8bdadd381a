// The shipped parameter file: it declares the six site types with the masses
// of the site geometry, and it gives every term of a duplex its parameters.
#include <gtest/gtest.h>

#include <string>

#include "builder/builder.h"
#include "forcefield/forcefield.h"
#include "test_support.h"

namespace quenlix {
namespace {

// The path leads to the file in the source tree itself, so a change to the shipped file is tested
// without a copy to keep in step.
std::string shipped_file() { return test::source_dir() + "/examples/coarse_grain.param"; }

// The types are declared in the parameter file and again in the site geometry. Both must list them
// in the same order, with type k + 1 at position k and equal masses.
TEST(ShippedParameters, DeclaresTheSixSiteTypesWithTheirMasses)
{
    const SiteGeometryTable geometry = load_site_geometry();
    const Parameters p = read_parameters(shipped_file());
    ASSERT_EQ(p.ntypes, 6);
    const char* names[] = {"P", "S", "A", "G", "T", "C"};
    for (int k = 0; k < 6; ++k) {
        const AtomType& a = p.atom_type[std::size_t(k)];
        EXPECT_STREQ(a.name, names[k]);
        EXPECT_EQ(a.type, k + 1);
        EXPECT_EQ(a.mass, geometry[std::size_t(k)].mass) << names[k];
        EXPECT_EQ(geometry[std::size_t(k)].type, k + 1);
    }
    // A set holds one record fewer than there are types, so with six types the first set has five,
    // and these are types 1 to 5.
    for (int t = 1; t <= 5; ++t) {
        EXPECT_LT(p.lj_eps[0][std::size_t(t)], 0.0) << t; // depths are written negative
        EXPECT_GT(p.lj_rmin_half[0][std::size_t(t)], 0.0) << t;
    }
    EXPECT_EQ(p.nnbfix_prop, 0);
}

// A term without parameters stops the run inside setup_system, so getting past that call already
// shows that every term found an entry. The loops then check that no force constant is zero or
// negative.
TEST(ShippedParameters, EveryTermOfADuplexOfAllFourBasesFindsParameters)
{
    test::ScratchDir dir;
    test::write_file(dir.file("seq"), "AACGTTGCAGTC\n");
    BuiltModel built = build_duplex(read_sequence(dir.file("seq")), load_site_geometry());
    build_topology(built);
    SystemState sys;
    setup_system(built, read_parameters(shipped_file()), 50.0, sys);

    // A strand of 12 nucleotides has 35 sites joined by 34 bonds, and two strands make 68.
    ASSERT_EQ(sys.nbond, 6 * 12 - 4);
    for (int n = 0; n < sys.nbond; ++n)
        EXPECT_GT(sys.bond[std::size_t(n)].kb, 0.0) << n;
    for (int n = 0; n < sys.nbend; ++n)
        EXPECT_GT(sys.bend[std::size_t(n)].ktheta, 0.0) << n;
    for (int n = 0; n < sys.ntors; ++n) {
        EXPECT_GT(sys.tors[std::size_t(n)].kchi[0], 0.0) << n;
        EXPECT_EQ(sys.tors[std::size_t(n)].nmore, 0) << n; // one entry per combination
    }
}

TEST(ShippedParameters, WholeRunGetsThroughTheSetUp)
{
    test::ScratchDir dir;
    test::write_file(dir.file("seq.txt"), "ACGTTGCA\n");
    // The tool opens coarse_grain.param by its bare name in the working directory, so the copy has
    // to lie beside the sequence file.
    test::write_file(dir.file("coarse_grain.param"), test::read_file(shipped_file()));
    for (const char* model : {"2007", "2009"}) {
        const test::CommandResult r = test::run_quenlix_binary({"seq.txt", "300", "100", model}, dir.path);
        // The output is printed when a check fails, because the status alone would not tell which
        // step of the run stopped.
        EXPECT_EQ(r.status, 0) << model << "\n" << r.out;
        EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << model << "\n" << r.out;
    }
}

} // namespace
} // namespace quenlix
