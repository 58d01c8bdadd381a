// Where the tools look for the parameter file when the working directory has
// none: the companions read the installed one and say which, quenlix stops as
// it always has and names the installed one on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace quenlix::test {
namespace {

const std::string no_parameters = "ERROR: configuration file coarse_grain.param does not exist!!!\n";

// An installation of one tool: PREFIX/bin/<tool> and, unless `parameters` is
// empty, PREFIX/share/quenlix/coarse_grain.param holding it.
struct Installed {
    ScratchDir prefix;
    std::string tool;
    std::string parameters_path;
    Installed(const std::string& binary, const std::string& parameters)
    {
        std::filesystem::create_directories(prefix.file("bin"));
        tool = prefix.file("bin/" + std::filesystem::path(binary).filename().string());
        std::filesystem::copy_file(binary, tool);
        std::filesystem::create_directories(prefix.file("share/quenlix"));
        parameters_path = prefix.file("share/quenlix/coarse_grain.param");
        write_file(parameters_path, parameters);
    }
};

struct Companion {
    const char* name;
    const char* binary;
    std::vector<std::string> args;    // in a directory holding seq
    std::vector<std::string> outputs; // files the run writes
    const char* failure_prefix;       // before the set-up's message of a missing file
};

const Companion companions[] = {
    {"quenlix-sweep", QUENLIX_SWEEP_BINARY, {"-s", "0,150", "seq", "2009"}, {}, ""},
    {"quenlix-lammps",
     QUENLIX_LAMMPS_BINARY,
     {"-o", "run", "seq", "300", "100", "2009"},
     {"run.lammps.data", "run.lammps.pairs", "run.lammps.in"},
     "quenlix-lammps: "},
};

std::vector<std::string> with_tool(const std::string& tool, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::string example_parameters() { return read_file(source_dir() + "/examples/coarse_grain.param"); }

// Without --param and without a file in the working directory, the installed
// one is read and named; the results are those of the file in the working
// directory. A file in the working directory comes first, and a file that
// --param names is the only one read.
TEST(ParameterFile, CompanionsReadTheInstalledOneAndSaySo)
{
    for (const Companion& c : companions) {
        SCOPED_TRACE(c.name);
        ScratchDir here, bare;
        for (const ScratchDir* d : {&here, &bare})
            write_file(d->file("seq"), "ACGTTGCAAGCT\n");
        write_file(here.file("coarse_grain.param"), example_parameters());
        const CommandResult reference = run_program(with_tool(c.binary, c.args), here.path);
        ASSERT_EQ(reference.status, 0) << reference.err;
        ASSERT_EQ(reference.err, "");

        Installed installed(c.binary, example_parameters());
        const CommandResult found = run_program(with_tool(installed.tool, c.args), bare.path);
        EXPECT_EQ(found.status, 0) << found.err;
        EXPECT_EQ(found.out, reference.out);
        EXPECT_EQ(found.err, std::string(c.name) +
                                 ": no coarse_grain.param in the working directory: reading the installed " +
                                 installed.parameters_path + "\n");
        for (const std::string& file : c.outputs)
            EXPECT_EQ(read_file(bare.file(file)), read_file(here.file(file))) << file;

        // The working directory's file comes first: the installed one here
        // is of no use, and is not read.
        Installed unusable(c.binary, "not a parameter file\n");
        const CommandResult local = run_program(with_tool(unusable.tool, c.args), here.path);
        EXPECT_EQ(local.status, 0) << local.err;
        EXPECT_EQ(local.out, reference.out);
        EXPECT_EQ(local.err, "");

        // A file named by --param is the user's: when it is missing the run
        // fails on it, without looking further.
        std::vector<std::string> named{"--param", "missing.param"};
        named.insert(named.end(), c.args.begin(), c.args.end());
        const CommandResult missing = run_program(with_tool(installed.tool, named), bare.path);
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.out, "");
        EXPECT_EQ(missing.err,
                  std::string(c.failure_prefix) + "ERROR: configuration file missing.param does not exist!!!\n");
    }
}

// Neither here nor installed: the companion says how to name one, and stops
// with quenlix's message and status.
TEST(ParameterFile, CompanionsWithoutAnyNameTheOption)
{
    for (const Companion& c : companions) {
        SCOPED_TRACE(c.name);
        ScratchDir bare;
        write_file(bare.file("seq"), "ACGTTGCAAGCT\n");
        const CommandResult r = run_program(with_tool(c.binary, c.args), bare.path);
        if (r.err.find("reading the installed") != std::string::npos)
            GTEST_SKIP() << "the prefix this build was configured with holds an installed parameter file";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.name) +
                             ": no coarse_grain.param in the working directory and none installed; name one with "
                             "--param FILE (the source tree has examples/coarse_grain.param)\n" +
                             c.failure_prefix + no_parameters);
        for (const std::string& file : c.outputs)
            EXPECT_FALSE(file_exists(bare.file(file))) << file;
    }
}

// quenlix reads only the working directory's file: without it the run stops
// as before, its report and status unchanged, and one line on standard error
// names the installed file.
TEST(ParameterFile, QuenlixStopsAsBeforeAndNamesTheInstalledOne)
{
    Installed installed(QUENLIX_BINARY, example_parameters());
    ScratchDir bare, built;
    for (const ScratchDir* d : {&bare, &built})
        write_file(d->file("seq"), "ACGTTGCAAGCT\n");
    const CommandResult r = run_program({installed.tool, "seq", "300", "100", "2007"}, bare.path);
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.out.size(), no_parameters.size());
    EXPECT_EQ(r.out.substr(r.out.size() - no_parameters.size()), no_parameters);
    EXPECT_EQ(r.err, "quenlix: coarse_grain.param is read from the working directory; the installed one is " +
                         installed.parameters_path + ": copy it here\n");
    EXPECT_TRUE(file_exists(bare.file("seq.allatom.pdb")));

    // From the build tree, where nothing is installed beside it: the same
    // report, and a line that says where one is to be found.
    const CommandResult b = run_quenlix_binary({"seq", "300", "100", "2007"}, built.path);
    EXPECT_EQ(b.status, 1);
    const std::regex date("Date and Time: [^\n]*\n");
    EXPECT_EQ(std::regex_replace(b.out, date, ""), std::regex_replace(r.out, date, ""));
    EXPECT_EQ(b.err.rfind("quenlix: coarse_grain.param is read from the working directory; ", 0), 0u) << b.err;
    EXPECT_EQ(b.err.find('\n'), b.err.size() - 1) << "one line: " << b.err;
}

} // namespace
} // namespace quenlix::test
