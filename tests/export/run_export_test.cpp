// The quenlix-export command: help, wrong command lines, the files it writes,
// a model too large for PDB files, and output that cannot be written.
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "files/files.h"
#include "pipeline/pipeline.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::string export_binary()
{
    std::string quenlix = QUENLIX_BINARY;
    return quenlix.substr(0, quenlix.rfind('/') + 1) + "quenlix-export";
}

CommandResult run_export(const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> argv{export_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, cwd);
}

const char* const outputs[] = {".std.pdb", ".std.psf", ".std.crd", ".cif", ".allatom.std.pdb", ".allatom.cif"};

TEST(RunExport, HelpPrintsUsage)
{
    ScratchDir dir;
    for (const char* option : {"-h", "--help"}) {
        CommandResult r = run_export({option}, dir.path);
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out.rfind("Usage: quenlix-export [options] SEQFILE\n", 0), 0u) << option;
        EXPECT_NE(r.out.find("-o, --output BASE"), std::string::npos) << option;
    }
}

TEST(RunExport, WrongCommandLines)
{
    ScratchDir dir;
    write_file(dir.file("s.seq"), "ACGT\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "quenlix-export: no sequence file given\n"},
        {{"-x", "s.seq"}, "quenlix-export: unknown option '-x'\n"},
        {{"s.seq", "t.seq"}, "quenlix-export: more than one sequence file: 't.seq'\n"},
        {{"s.seq", "-o"}, "quenlix-export: option needs a file name: '-o'\n"},
        {{"--output=", "s.seq"}, "quenlix-export: empty output name ''\n"},
        {{"missing.seq"}, "The file missing.seq does not exist or cannot be opened.\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = run_export(c.args, dir.path);
        EXPECT_EQ(r.status, 1) << c.message;
        // A companion's failures go to standard error.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    for (const char* suffix : outputs)
        EXPECT_FALSE(file_exists(dir.file(std::string("s.seq") + suffix))) << suffix;
}

TEST(RunExport, WritesTheSixFilesUnderTheBaseName)
{
    ScratchDir dir;
    write_file(dir.file("s.seq"), "ACGT\nTGCA\n");
    CommandResult r = run_export({"s.seq"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    for (const char* suffix : outputs) {
        std::string name = std::string("s.seq") + suffix;
        EXPECT_TRUE(file_exists(dir.file(name))) << name;
        EXPECT_NE(r.out.find(name + ": "), std::string::npos) << name;
    }
    EXPECT_NE(r.out.find("s.seq.std.pdb: 46 sites, 16 residues, chains A and B"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("s.seq.allatom.std.pdb: 506 atoms, 16 residues"), std::string::npos) << r.out;

    // -o, after the file or before it, and with the long form.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"s.seq", "-o", "out/x"}, {"--output=out/y", "--", "s.seq"}}) {
        std::filesystem::create_directories(dir.file("out"));
        CommandResult o = run_export(args, dir.path);
        EXPECT_EQ(o.status, 0) << o.out;
        std::string base = args[0] == "s.seq" ? "out/x" : "out/y";
        for (const char* suffix : outputs)
            EXPECT_TRUE(file_exists(dir.file(base + suffix))) << base << suffix;
    }
}

// Columns 31-54 (x, y, z) of the ATOM records of a PDB file, in order.
std::vector<std::string> coordinates_of(const std::string& text)
{
    std::vector<std::string> xyz;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ATOM  ", 0) == 0)
            xyz.push_back(line.substr(30, 24));
    }
    return xyz;
}

// The export builds the same duplexes as quenlix: its PDB files hold, atom
// for atom, the coordinates of the library's own PDB files.
TEST(RunExport, SameCoordinatesAsTheFixedFiles)
{
    ScratchDir dir;
    write_file(dir.file("s.seq"), "GATTACAGCCGTA\n");
    const BuiltModel built = build_structure(dir.file("s.seq"));
    write_pdb(built, dir.file("s.seq.pdb"));
    write_allatom_pdb(built, dir.file("s.seq.allatom.pdb"));

    CommandResult r = run_export({"s.seq"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* model : {"", ".allatom"}) {
        std::vector<std::string> fixed = coordinates_of(read_file(dir.file(std::string("s.seq") + model + ".pdb")));
        std::vector<std::string> exported =
            coordinates_of(read_file(dir.file(std::string("s.seq") + model + ".std.pdb")));
        EXPECT_FALSE(fixed.empty()) << model;
        EXPECT_EQ(exported, fixed) << model;
    }
}

// 600 base pairs reach below -1000 Å along the helix axis in both models:
// the PDB files are left out, with a note, an older one of the same name is
// removed, and the mmCIF files hold the models.
TEST(RunExport, ModelsPastThePdbColumnsGoToMmcifOnly)
{
    ScratchDir dir;
    write_file(dir.file("long.seq"), std::string(600, 'A') + "\n");
    write_file(dir.file("long.seq.std.pdb"), "an earlier model\n");
    CommandResult r = run_export({"long.seq"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("long.seq.std.pdb: not written, the model does not fit the PDB format; see long.seq.cif\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("long.seq.allatom.std.pdb: not written, the model does not fit the PDB format; "
                         "see long.seq.allatom.cif\n"),
              std::string::npos);
    EXPECT_FALSE(file_exists(dir.file("long.seq.std.pdb")));
    EXPECT_FALSE(file_exists(dir.file("long.seq.allatom.std.pdb")));
    EXPECT_TRUE(file_exists(dir.file("long.seq.cif")));
    EXPECT_TRUE(file_exists(dir.file("long.seq.allatom.cif")));
    EXPECT_NE(r.out.find("long.seq.std.crd: 3598 sites, extended layout"), std::string::npos) << r.out;
}

// A named pipe is read whole, as quenlix reads it: the test of the sequence
// file must neither wait for a writer nor take the bytes it sends. A run that
// hangs is stopped after a minute.
TEST(RunExport, ReadsASequenceFromANamedPipe)
{
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.file("s.fifo").c_str(), 0600), 0);
    CommandResult r = run_program({"timeout", "60", export_binary(), "s.fifo"}, dir.path,
                                  "(printf 'ACGTACGTAC\\n' > s.fifo &);");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("s.fifo.std.crd: 58 sites\n"), std::string::npos) << r.out;
}

TEST(RunExport, UnwritableOutputEndsWithStatusTwo)
{
    ScratchDir dir;
    write_file(dir.file("s.seq"), "ACGT\n");
    CommandResult r = run_export({"-o", "no/such/dir/x", "s.seq"}, dir.path);
    EXPECT_EQ(r.status, 2);
    for (const char* suffix : outputs)
        EXPECT_NE(r.err.find(std::string("Could not open no/such/dir/x") + suffix + " for writing!\n"),
                  std::string::npos)
            << suffix;
}

} // namespace
} // namespace quenlix::test
