// The command line of quenlix-melt: options in their forms, the defaults, the
// usage errors as the user sees them, and the box a strand concentration
// gives, with the refusal of one too small for the model's pairs.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "melt/melt.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Runs parse_melt_command_line on argument lists written as in a shell and compares the resulting
// options, action or error text. Each list passes through parsed, which supplies the program name
// and the argv form. The last test checks the conversion between strand concentration and box side
// in both directions, then uses it to probe the parser just inside and just outside the smallest
// box allowed, with digits carrying the numbers over as text.
std::string digits(double v)
{
    char text[32];
    // Seventeen significant digits bring a double back unchanged. With the usual six, the factor 1
    // - 1e-9 used below would be rounded away.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

MeltCommand parsed(std::vector<std::string> args)
{
    // The name goes in before any pointer is taken, since inserting moves the strings and would
    // leave earlier pointers dangling.
    args.insert(args.begin(), "quenlix-melt");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // As for a real main, argv ends in a null pointer that argc does not count.
    argv.push_back(nullptr);
    return parse_melt_command_line(int(args.size()), argv.data());
}

TEST(ParseMeltCommandLine, OptionsAndDefaults)
{
    const MeltCommand plain = parsed({"seq", "2009"});
    ASSERT_EQ(plain.action, CommandAction::run) << plain.error;
    const MeltOptions& d = plain.options;
    EXPECT_EQ(d.dir, "melt");
    EXPECT_EQ(d.temperatures, (std::vector<double>{300, 310, 320, 330, 340, 350, 360}));
    EXPECT_EQ(d.salts_mM, std::vector<double>{100});
    EXPECT_EQ(d.strands_mM, 1.0);
    EXPECT_EQ(d.time_ns, 100.0);
    EXPECT_EQ(d.dt_fs, 10.0);
    EXPECT_EQ(d.damp_fs, 10000.0);
    EXPECT_EQ(d.replicas, 1);
    // 0 is outside what --jobs accepts, whole numbers from 1 up, so it stands for the option not
    // being given.
    EXPECT_EQ(d.jobs, 0);
    EXPECT_EQ(d.ranks, 1);
    EXPECT_EQ(d.lmp, "lmp");
    EXPECT_FALSE(d.plan || d.analyse);
    EXPECT_EQ(d.report_concentration_uM, 1.0);

    // Mixes the ways of giving a value: apart, after an equals sign, and joined to a short option
    // as in -s100,500. The damping time equals the time step here, the lowest value allowed, since
    // only one below it is refused.
    const MeltCommand full =
        parsed({"-o", "camp", "--param=p.param", "-t", "310:330:10", "-s100,500", "--strands", "0.5", "--time=2.5", "--dt", "12.5", "--damp=12.5",
                "--replicas", "3", "--jobs=4", "--ranks", "2", "--lmp", "lmp -sf omp", "--plan",
                "--report-concentration=50", "dir/s.seq", "2007"});
    ASSERT_EQ(full.action, CommandAction::run) << full.error;
    const MeltOptions& o = full.options;
    EXPECT_EQ(o.dir, "camp");
    EXPECT_EQ(o.param, "p.param");
    // The stop of a range is included: 310:330:10 gives three temperatures.
    EXPECT_EQ(o.temperatures, (std::vector<double>{310, 320, 330}));
    EXPECT_EQ(o.salts_mM, (std::vector<double>{100, 500}));
    EXPECT_EQ(o.strands_mM, 0.5);
    EXPECT_EQ(o.time_ns, 2.5);
    EXPECT_EQ(o.dt_fs, 12.5);
    EXPECT_EQ(o.damp_fs, 12.5);
    EXPECT_EQ(o.replicas, 3);
    EXPECT_EQ(o.jobs, 4);
    EXPECT_EQ(o.ranks, 2);
    EXPECT_EQ(o.lmp, "lmp -sf omp");
    EXPECT_TRUE(o.plan);
    EXPECT_EQ(o.report_concentration_uM, 50.0);
    EXPECT_EQ(o.seqfile, "dir/s.seq");
    EXPECT_EQ(o.model_version, 2007);

    // Asking for help wins over the unknown option after it, which would otherwise be a usage
    // error.
    EXPECT_EQ(parsed({"--help", "--bogus"}).action, CommandAction::help);
    EXPECT_EQ(parsed({"-V"}).action, CommandAction::version);
    EXPECT_TRUE(parsed({"--analyse", "seq", "2009"}).options.analyse);
}

TEST(ParseMeltCommandLine, UsageErrors)
{
    // Messages are compared whole. Short options are reported by their long names, and a value may
    // begin with a dash, so -s -5 is a salt below 0 and not an unknown option. A --damp of 5 is
    // refused without any --dt because it is measured against the default of 10 fs. At 2 mM the
    // side is 118.418 Å over the cube root of 2, or 93.988 Å.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "expected SEQFILE and MODEL"},
        {{"seq", "2009", "more"}, "too many arguments: 'more' after SEQFILE and MODEL"},
        {{"seq", "2008"}, "MODEL must be 2007 or 2009, not '2008'"},
        {{"--frobnicate", "seq", "2009"}, "unknown option '--frobnicate'"},
        {{"-x", "seq", "2009"}, "unknown option '-x'"},
        {{"seq", "2009", "--time"}, "option '--time' needs a value"},
        {{"--plan=yes", "seq", "2009"}, "option '--plan' takes no value"},
        {{"--plan", "--analyse", "seq", "2009"}, "--plan and --analyse exclude each other"},
        {{"--time", "0", "seq", "2009"}, "--time: '0' is not a number above 0"},
        {{"--strands=-1", "seq", "2009"}, "--strands: '-1' is not a number above 0"},
        {{"--report-concentration=x", "seq", "2009"}, "--report-concentration: 'x' is not a number above 0"},
        {{"--dt", "-10", "seq", "2009"}, "--dt: '-10' is not a number above 0"},
        {{"--dt=inf", "seq", "2009"}, "--dt: 'inf' is not a number above 0"},
        {{"--damp", "3e3fs", "seq", "2009"}, "--damp: '3e3fs' is not a number above 0"},
        {{"--dt", "20", "--damp", "19.5", "seq", "2009"}, "--damp: 19.5 fs is below the time step (--dt 20 fs)"},
        {{"--damp", "5", "seq", "2009"}, "--damp: 5 fs is below the time step (--dt 10 fs)"},
        {{"--replicas", "0", "seq", "2009"}, "--replicas: '0' is not a whole number from 1 up"},
        {{"--jobs=2.5", "seq", "2009"}, "--jobs: '2.5' is not a whole number from 1 up"},
        {{"--ranks=", "seq", "2009"}, "--ranks: '' is not a whole number from 1 up"},
        {{"-o", "", "seq", "2009"}, "--output: empty file name"},
        {{"--lmp=", "seq", "2009"}, "--lmp: empty command"},
        {{"-t", "280:360", "seq", "2009"}, "--temperature: range '280:360' is not start:stop:step"},
        {{"-t", "0,300", "seq", "2009"}, "--temperature: 0 K is not above 0 K"},
        {{"-s", "-5", "seq", "2009"}, "--salt: -5 mM is below 0"},
        {{"--strands", "2", "seq", "2009"},
         "--strands: 2 mM gives a box of 93.9881 Å, below 104 Å (twice the cut-off and the neighbour skin); "
         "the highest allowed is 1.47621 mM"},
    };
    for (const auto& c : cases) {
        // The cases have no names, so a failure is told apart by its printed arguments.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const MeltCommand cmd = parsed(c.args);
        EXPECT_EQ(cmd.action, CommandAction::usage_error);
        EXPECT_EQ(cmd.error, c.message);
    }
}

// One strand of each kind in a box of volume V is a concentration 1/(N_A V)
// of each: 1 mM is a box of 1.66e6 Å³.
TEST(BoxFromConcentration, OneStrandOfEachKindPerBox)
{
    // A litre is 1e27 Å³ and 1 mM is 6.022e20 strands per litre, which leaves 1.66e6 Å³ for one
    // strand, a cube of 118.4 Å. The last row goes the other way, from a side of 104 Å to about
    // 1.476 mM.
    const struct {
        double mM;
        double side_A;
    } cases[] = {
        {1.0, std::cbrt(1e27 / 6.02214076e20)},
        {0.001, 10 * std::cbrt(1e27 / 6.02214076e20)}, // a thousandth: ten times the side
        {1e27 / 6.02214076e23 / (104.0 * 104.0 * 104.0) * 1e3, 104.0},
    };
    for (const auto& c : cases) {
        // Tolerances are relative because the concentrations range from 0.001 to about 1.5 mM.
        EXPECT_NEAR(box_side_for_strands(c.mM), c.side_A, 1e-9 * c.side_A) << c.mM;
        EXPECT_NEAR(strands_for_box_side(c.side_A), c.mM, 1e-12 * c.mM) << c.side_A;
    }
    // A plain number, so that a slip shared by the table's formula and the function would still
    // show.
    EXPECT_NEAR(box_side_for_strands(1.0), 118.418, 1e-3);
    // The highest concentration taken gives the smallest box the model allows.
    const double highest = strands_for_box_side(104);
    // The side goes as the inverse cube root, so a third of the relative change reaches it: 1e-9
    // less leaves the box about 3.5e-8 Å above 104 Å and is taken, 1e-6 more leaves it about
    // 3.5e-5 Å short and is refused.
    EXPECT_EQ(parsed({"--strands", digits(highest * (1 - 1e-9)), "seq", "2009"}).action, CommandAction::run);
    EXPECT_EQ(parsed({"--strands", digits(highest * (1 + 1e-6)), "seq", "2009"}).action,
              CommandAction::usage_error);
}

} // namespace
} // namespace quenlix::test
