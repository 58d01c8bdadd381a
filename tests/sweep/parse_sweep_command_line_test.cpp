// The command line of quenlix-sweep: options in their long and short forms,
// the two operands, and the usage errors as the user sees them.
#include <string>
#include <vector>

#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Builds an argc and argv as main would receive them. The arguments come by value because the
// parser takes pointers to mutable characters.
SweepCommand parsed(std::vector<std::string> args)
{
    // The program name goes in before any pointer is taken: inserting afterwards moves the strings
    // and would leave the pointers in argv stale.
    args.insert(args.begin(), "quenlix-sweep");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The terminating null is part of argv but not of argc, which is why the count passed on comes
    // from args and not from argv.
    argv.push_back(nullptr);
    return parse_sweep_command_line(int(args.size()), argv.data());
}

// Covers the spellings of an option's value: a separate argument, after an equals sign, or
// attached to the short letter as in "-s-20". Options may stand before, between or after the
// operands.
TEST(ParseSweepCommandLine, OptionsAndOperands)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<double> temperatures, salts;
        SweepFormat format;
        std::string output;
        bool structures;
        std::string seqfile;
        int model;
    };
    // A row without options shows the defaults: 300 K, 100 mM, csv, no output name. The range
    // 280:300:10 takes two steps of 10 from 280 and so gives three values. In "-s", "-5" the
    // second argument is the option's value although it starts with a dash.
    const Case cases[] = {
        {{"seq", "2007"}, {300}, {100}, SweepFormat::csv, "", false, "seq", 2007},
        {{"--temperature", "280:300:10", "--salt=0,50", "seq", "2009"},
         {280, 290, 300}, {0, 50}, SweepFormat::csv, "", false, "seq", 2009},
        {{"-t", "310", "-s-20", "-f", "json", "-o", "out.json", "dir/a.seq", "2007"},
         {310}, {-20}, SweepFormat::json, "out.json", false, "dir/a.seq", 2007},
        {{"seq", "--format=csv", "2007", "--write-structures", "--output", "t.csv"},
         {300}, {100}, SweepFormat::csv, "t.csv", true, "seq", 2007},
        // The last of a repeated option holds.
        {{"-t", "1", "-t", "2", "seq", "2007"}, {2}, {100}, SweepFormat::csv, "", false, "seq", 2007},
        // After "--" everything is an operand; "-" alone is one anyway.
        {{"-s", "-5", "--", "-seq", "2007"}, {300}, {-5}, SweepFormat::csv, "", false, "-seq", 2007},
        {{"-", "2009"}, {300}, {100}, SweepFormat::csv, "", false, "-", 2009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        SweepCommand cmd = parsed(c.args);
        // A failed parse leaves no options worth comparing, so the test ends here and shows the
        // parser's message. The remaining cases are then not run.
        ASSERT_EQ(cmd.action, CommandAction::run) << cmd.error;
        const SweepOptions& o = cmd.options;
        EXPECT_EQ(o.temperatures, c.temperatures);
        EXPECT_EQ(o.salts_mM, c.salts);
        EXPECT_EQ(o.format, c.format);
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.write_structures, c.structures);
        EXPECT_EQ(o.model_version, c.model);
        EXPECT_EQ(o.seqfile, c.seqfile);
    }
}

TEST(ParseSweepCommandLine, CoordinatesAndParameterFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string coordinates;
        FrameFormat format;
        std::string param;
        // The default lets rows that do not ask for strictness leave the field out.
        bool strict = false;
    };
    // The format may come before the file it describes, so whether the two belong together can be
    // judged only after the whole line is read. In the row with crd and then auto, the later auto
    // brings back detection.
    const Case cases[] = {
        {{"seq", "2007"}, "", FrameFormat::detect, ""},
        {{"--strict", "--coordinates", "run.pdb", "seq", "2007"}, "run.pdb", FrameFormat::detect, "", true},
        {{"--coordinates", "run.dump", "seq", "2007"}, "run.dump", FrameFormat::detect, ""},
        {{"--coordinates=a.pdb", "--coordinates-format=pdb", "seq", "2007"}, "a.pdb", FrameFormat::pdb,
         ""},
        {{"seq", "2009", "--coordinates-format", "lammps-dump", "--coordinates", "x", "--param", "../p.param"}, "x",
         FrameFormat::lammps_dump, "../p.param"},
        {{"--coordinates-format=crd", "--coordinates-format=auto", "--coordinates=c", "seq", "2007"}, "c",
         FrameFormat::detect, ""},
        {{"--coordinates-format=cif", "--coordinates", "c", "--param=q", "seq", "2007"}, "c", FrameFormat::cif, "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        SweepCommand cmd = parsed(c.args);
        ASSERT_EQ(cmd.action, CommandAction::run) << cmd.error;
        EXPECT_EQ(cmd.options.coordinates, c.coordinates);
        EXPECT_EQ(cmd.options.coordinates_format, c.format);
        EXPECT_EQ(cmd.options.param, c.param);
        EXPECT_EQ(cmd.options.strict, c.strict);
    }
}

TEST(ParseSweepCommandLine, PairFactor)
{
    // The first row gives the default, 1.2. Of 0.75 followed by 2, the later value holds.
    const struct {
        std::vector<std::string> args;
        double factor;
    } cases[] = {
        {{"seq", "2007"}, 1.2},
        {{"--pair-factor", "1.5", "seq", "2007"}, 1.5},
        {{"seq", "2009", "--pair-factor=0.75", "--pair-factor=2"}, 2.0},
        {{"--pair-factor=1e0", "seq", "2009"}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        SweepCommand cmd = parsed(c.args);
        ASSERT_EQ(cmd.action, CommandAction::run) << cmd.error;
        // Exact comparison: the text must be read to the same double that the compiler makes of
        // the literal.
        EXPECT_EQ(cmd.options.pair_factor, c.factor);
    }
}

TEST(ParseSweepCommandLine, HelpAndVersionActAtOnce)
{
    EXPECT_EQ(parsed({"--help"}).action, CommandAction::help);
    // The unknown option after -h is not reported, because reading stops at the request for help.
    // Likewise, the surplus operands after -V below are no error.
    EXPECT_EQ(parsed({"seq", "2007", "-h", "--bogus"}).action, CommandAction::help);
    EXPECT_EQ(parsed({"--version"}).action, CommandAction::version);
    EXPECT_EQ(parsed({"-V", "too", "many", "args"}).action, CommandAction::version);
}

TEST(ParseSweepCommandLine, UsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        // Only a part of the expected message, searched for in the whole error, so text around it
        // may change freely.
        const char* message;
    };
    // The row on too many conditions needs both lists: 1:1000:0.001 gives 999001 temperatures,
    // still under the million, and only the product with 1000 salts goes over it. For the pair
    // factor, nan needs its own row because it fails no test of the form "x <= 0", and 1.2x
    // because a number must use up its whole text.
    const Case cases[] = {
        {{}, "expected SEQFILE and MODEL"},
        {{"seq"}, "expected SEQFILE and MODEL"},
        {{"seq", "2007", "extra"}, "too many arguments: 'extra' after SEQFILE and MODEL"},
        {{"--record=", "seq", "2007"}, "--record: empty record name"},
        {{"seq", "2008"}, "MODEL must be 2007 or 2009, not '2008'"},
        {{"seq", "2009b"}, "MODEL must be 2007 or 2009, not '2009b'"},
        {{"", "2007"}, "empty sequence file name"},
        {{"--frobnicate", "seq", "2007"}, "unknown option '--frobnicate'"},
        {{"-x", "seq", "2007"}, "unknown option '-x'"},
        {{"seq", "2007", "--salt"}, "option '--salt' needs a value"},
        {{"seq", "2007", "-t"}, "option '-t' needs a value"},
        {{"--help=yes", "seq", "2007"}, "option '--help' takes no value"},
        {{"--write-structures=1", "seq", "2007"}, "option '--write-structures' takes no value"},
        {{"--format", "xml", "seq", "2007"}, "--format: 'xml' is neither csv nor json"},
        {{"--output=", "seq", "2007"}, "--output: empty file name"},
        {{"-t", "280:360", "seq", "2007"}, "--temperature: range '280:360' is not start:stop:step"},
        {{"--salt", "0,,5", "seq", "2007"}, "--salt: empty item"},
        {{"-t", "1:1000:0.001", "-s", "1:1000:1", "seq", "2007"}, "more than 1000000 conditions"},
        {{"--coordinates=", "seq", "2007"}, "--coordinates: empty file name"},
        {{"--param", "", "seq", "2007"}, "--param: empty file name"},
        {{"--coordinates", "c", "--coordinates-format", "xyz", "seq", "2007"},
         "--coordinates-format: 'xyz' is not one of auto, crd, pdb, cif, lammps-dump"},
        {{"--coordinates-format=pdb", "seq", "2007"}, "--coordinates-format without --coordinates"},
        {{"--strict", "seq", "2007"}, "--strict without --coordinates"},
        {{"--strict=yes", "--coordinates", "c", "seq", "2007"}, "option '--strict' takes no value"},
        {{"seq", "2007", "--coordinates"}, "option '--coordinates' needs a value"},
        {{"--pair-factor", "0", "seq", "2007"}, "--pair-factor: '0' is not a number above 0"},
        {{"--pair-factor=-1.2", "seq", "2007"}, "--pair-factor: '-1.2' is not a number above 0"},
        {{"--pair-factor=1.2x", "seq", "2007"}, "--pair-factor: '1.2x' is not a number above 0"},
        {{"--pair-factor=", "seq", "2007"}, "--pair-factor: '' is not a number above 0"},
        {{"--pair-factor=nan", "seq", "2007"}, "--pair-factor: 'nan' is not a number above 0"},
        {{"--pair-factor=inf", "seq", "2007"}, "--pair-factor: 'inf' is not a number above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        SweepCommand cmd = parsed(c.args);
        // Not an ASSERT, unlike in the tests above: the message is still worth seeing when the
        // action is wrong, and the other cases go on.
        EXPECT_EQ(cmd.action, CommandAction::usage_error);
        EXPECT_NE(cmd.error.find(c.message), std::string::npos) << cmd.error;
    }
}

} // namespace
} // namespace quenlix::test
