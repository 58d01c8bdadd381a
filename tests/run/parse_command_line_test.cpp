// The command line and the solution constants: the worked values of both
// models, what is accepted and how, and every refusal as the user sees it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run.h"
#include "pipeline/run_state.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

RunState parsed(std::vector<std::string> args)
{
    args.insert(args.begin(), "quenlix");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    RunState run;
    parse_command_line(run, int(args.size()), argv.data());
    return run;
}

TEST(SolutionConstants, WorkedValuesAt300K)
{
    struct Row {
        double salt_mm;
        int model;
        double kT, dielectric, debye_length;  // kJ/mol, -, Å, as tabulated
        double dielectric_tol, debye_tol;     // half a unit of the last digit given
    };
    const Row rows[] = {
        {100, 2009, 2.494322608, 75.85486082, 9.485779892, 5e-9, 5e-10},
        {100, 2007, 2.494322608, 78, 9.618972831, 0, 5e-10},
        {0, 2009, 2.494322608, 77.8, 78, 5e-12, 0},
        {0, 2007, 2.494322608, 78, 9618.972831, 0, 5e-7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.salt_mm << " mM, model " << r.model);
        RunState run = parsed({"seq", "300", std::to_string(r.salt_mm), std::to_string(r.model)});
        const Solution& s = run.settings.solution;
        EXPECT_EQ(s.temperature, 300.0);
        EXPECT_EQ(s.salt_molar, r.salt_mm * 0.001);
        EXPECT_NEAR(s.kT, r.kT, 5e-10);
        EXPECT_NEAR(s.dielectric, r.dielectric, r.dielectric_tol);
        EXPECT_NEAR(s.debye_length, r.debye_length, r.debye_tol);
        EXPECT_EQ(run.settings.parfile, "coarse_grain.param");
    }
}

TEST(SolutionConstants, DilutionLimits)
{
    // Model 2009: 78 Å only at exactly zero salt; any trace of salt takes the formula.
    RunState trace = parsed({"seq", "300", "0.001", "2009"});
    const Solution& t = trace.settings.solution;
    EXPECT_DOUBLE_EQ(t.debye_length, std::sqrt(t.kT * t.dielectric / (21.027611900373723 * 1e-6)));
    EXPECT_GT(t.debye_length, 3000);
    EXPECT_LT(t.debye_length, 3100);
    // A salt too small for a double reads as zero: 78 Å exactly.
    RunState underflow = parsed({"seq", "300", "1e-400", "2009"});
    EXPECT_EQ(underflow.settings.solution.salt_molar, 0.0);
    EXPECT_EQ(underflow.settings.solution.debye_length, 78.0);
    // Model 2007: zero and negative salt are both taken as 1e-7 mol/L, and so
    // are salts too small for a double or below its normal range.
    for (const char* salt : {"0", "-5", "0.0001", "1e-400", "1e-310"}) {
        SCOPED_TRACE(salt);
        RunState run = parsed({"seq", "300", salt, "2007"});
        EXPECT_NEAR(run.settings.solution.debye_length, 9618.972831, 5e-7);
    }
}

TEST(ParseCommandLine, ReadsTheNumberAtTheStartOfEachArgument)
{
    struct Case {
        std::vector<std::string> args;
        double temperature; // K
        double salt_molar;  // mol/L
        int model;
    };
    const Case cases[] = {
        {{"seq.txt", "300.5", "150", "2007"}, 300.5, 150 * 0.001, 2007},
        {{"seq.txt", "300K", "100mM", "2009b"}, 300, 100 * 0.001, 2009},
        {{"seq.txt", "  310", "\t25", " 2007.9"}, 310, 25 * 0.001, 2007},
        {{"seq.txt", "+3e2", ".5", "+2009"}, 300, 0.5 * 0.001, 2009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args[3]);
        RunState run = parsed(c.args);
        EXPECT_EQ(run.settings.filename, "seq.txt");
        EXPECT_EQ(run.settings.solution.temperature, c.temperature);
        EXPECT_EQ(run.settings.solution.salt_molar, c.salt_molar);
        EXPECT_EQ(run.settings.model_version, c.model);
    }
}

TEST(ParseCommandLine, LongFileNameKeptAsTyped)
{
    std::string name = "dir/" + std::string(300, 'n') + ".seq";
    RunState run = parsed({name, "300", "100", "2007"});
    EXPECT_EQ(run.settings.filename, name);
}

std::string usage_text(const std::string& program)
{
    return "\nUsage:\n"
           "  " + program + " filename t n y\n"
           "\n"
           "filename = Name of file containing a single DNA sequence\n"
           "t        = Temperature in K\n"
           "n        = Salt (Na+) concentration in mM\n"
           "y        = the model version, either 2007 or 2009\n";
}

// The banner, then the usage text with the program's name as invoked, status
// 1, and no file written.
TEST(ParseCommandLine, RefusalsPrintTheUsageText)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"seq", "300", "100"},
        {"seq", "300", "100", "2007", "extra"},
        {"seq", "abc", "100", "2007"},
        {"seq", "", "100", "2007"},
        {"seq", "K300", "100", "2007"},
        {"seq", "300", "mM", "2007"},
        {"seq", "300", "100", "2008"},
        {"seq", "300", "100", "abc"},
        {"seq", "300", "100", ""},
        {"seq", "300", "100", "99999999999999999999"},
        // No physical solution behind these.
        {"seq", "0", "100", "2007"},
        {"seq", "-300", "100", "2009"},
        {"seq", "nan", "100", "2007"},
        {"seq", "inf", "100", "2009"},
        {"seq", "1e400", "100", "2007"},
        {"seq", "1e200", "100", "2009"},
        {"seq", "300", "nan", "2007"},
        {"seq", "300", "-inf", "2007"},
        {"seq", "300", "-1", "2009"},
        {"seq", "300", "1e6", "2009"},
    };
    const std::string expected = banner_text() + usage_text(QUENLIX_BINARY);
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        ScratchDir dir;
        write_file(dir.file("seq"), "ACGT\n");
        CommandResult r = run_quenlix_binary(args, dir.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(file_exists(dir.file("seq.pdb")));
        EXPECT_FALSE(file_exists(dir.file("seq.crd")));
        EXPECT_FALSE(file_exists(dir.file("seq.psf")));
        EXPECT_FALSE(file_exists(dir.file("seq.allatom.pdb")));
    }
}

} // namespace
} // namespace quenlix::test
