// The quenlix-export command: help and version, wrong command lines, sequence
// files it cannot use, FASTA records and named pipes, the files it writes, a
// model too large for PDB files, and output that cannot be written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "builder/builder.h"
#include "export/export.h"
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

TEST(RunExport, HelpAndVersion)
{
    ScratchDir dir;
    for (const char* option : {"-h", "--help"}) {
        CommandResult r = run_export({option, "ignored.seq"}, dir.path);
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out.rfind("Usage: quenlix-export [options] SEQFILE\n", 0), 0u) << option;
        EXPECT_NE(r.out.find("-o, --output BASE"), std::string::npos) << option;
        EXPECT_NE(r.out.find("-r, --record NAME"), std::string::npos) << option;
        EXPECT_EQ(r.err, "");
    }
    for (const char* option : {"-V", "--version"}) {
        CommandResult r = run_export({"s.seq", option}, dir.path);
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out.rfind("quenlix-export ", 0), 0u) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(r.err, "");
    }
}

// Status 2, the wrong argument named on standard error, nothing written.
TEST(RunExport, WrongCommandLines)
{
    ScratchDir dir;
    write_file(dir.file("s.seq"), "ACGT\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no sequence file given"},
        {{"-x", "s.seq"}, "unknown option '-x'"},
        {{"s.seq", "--recod=a"}, "unknown option '--recod=a'"},
        {{"s.seq", "t.seq"}, "more than one sequence file: 't.seq'"},
        {{"s.seq", "-o"}, "option needs a value: '-o'"},
        {{"s.seq", "--record"}, "option needs a value: '--record'"},
        {{"--output=", "s.seq"}, "empty output name ''"},
        {{"-r", "", "s.seq"}, "empty record name ''"},
        {{""}, "empty sequence file name ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CommandResult r = run_export(c.args, dir.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quenlix-export: " + c.message + "\nTry 'quenlix-export --help' for more information.\n");
    }
    for (const char* suffix : outputs)
        EXPECT_FALSE(file_exists(dir.file(std::string("s.seq") + suffix))) << suffix;
}

// Status 1 and a message a user can act on; nothing written.
TEST(RunExport, SequenceFilesThatCannotBeUsed)
{
    struct Case {
        const char* what;
        std::string contents; // of "s.seq"; "-" makes a directory of that name
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"missing", "", {"missing.seq"}, "The file missing.seq does not exist or cannot be opened.\n"},
        {"directory", "-", {"s.seq"}, "The file s.seq does not exist or cannot be opened.\n"},
        {"empty", "", {"s.seq"},
         "quenlix-export: s.seq holds no bases: no letter a, c, g or t outside header and comment lines\n"},
        {"header only", ">chr1 gattaca\n; acgt\n", {"s.seq"},
         "quenlix-export: s.seq holds no bases: no letter a, c, g or t outside header and comment lines\n"},
        {"two records", ">one\nACGT\n>two\nGGCC\n", {"s.seq"},
         "quenlix-export: s.seq holds 2 records (one, two); choose one with --record NAME\n"},
        {"letters before the first header", "ACGT\n>two\nGGCC\n", {"s.seq"},
         "quenlix-export: s.seq holds 2 records ((no name), two); choose one with --record NAME\n"},
        {"no such record", ">one\nACGT\n>two\nGGCC\n", {"-r", "three", "s.seq"},
         "quenlix-export: s.seq has no record named 'three'; its records are one, two\n"},
        {"a record asked of a plain file", "ACGT\n", {"--record=one", "s.seq"},
         "quenlix-export: s.seq has no record named 'one': it holds no FASTA header lines\n"},
        {"the record twice", ">one\nACGT\n>one\nGGCC\n", {"-r", "one", "s.seq"},
         "quenlix-export: s.seq line 3 starts a second record named 'one'; give each record a name of its own\n"},
        {"a record without bases", ">one\nNNNN\n>two\nGGCC\n", {"-r", "one", "s.seq"},
         "quenlix-export: warning: s.seq line 2: N skipped; only a, c, g and t are bases\n"
         "quenlix-export: record 'one' of s.seq holds no bases (a, c, g, t)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.contents == "-")
            std::filesystem::create_directory(dir.file("s.seq"));
        else
            write_file(dir.file("s.seq"), c.contents);
        CommandResult r = run_export(c.args, dir.path);
        EXPECT_EQ(r.status, 1);
        // Warnings come on standard error, the message where the tool's failures go.
        EXPECT_EQ(r.err + r.out, c.message);
        for (const char* suffix : outputs)
            EXPECT_FALSE(file_exists(dir.file(std::string("s.seq") + suffix))) << suffix;
    }
}

// The export's files of a FASTA record are those of a plain file of its bases.
TEST(RunExport, ReadsTheChosenFastaRecord)
{
    ScratchDir dir;
    write_file(dir.file("plain.seq"), "GGCCAATTGA\n");
    write_file(dir.file("two.fa"), "; two records\n>one first record\nACGTACGT\n>two\nGGCCA\r\nattga\n");
    CommandResult plain = run_export({"plain.seq", "-o", "p"}, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    CommandResult chosen = run_export({"--record", "two", "two.fa", "-o", "c"}, dir.path);
    ASSERT_EQ(chosen.status, 0) << chosen.out << chosen.err;
    EXPECT_EQ(chosen.err, "");
    for (const char* suffix : outputs)
        EXPECT_EQ(read_file(dir.file(std::string("c") + suffix)), read_file(dir.file(std::string("p") + suffix)))
            << suffix;
}

// Opened once, by the reader: what the pipe's writer sends is read whole
// (the writer, if the export never read it, is let go at the end).
TEST(RunExport, ReadsASequenceFromANamedPipe)
{
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.file("p.seq").c_str(), 0600), 0);
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        CommandResult r = run_program({"timeout", "20", export_binary(), "p.seq"}, dir.path,
                                      "(printf 'ACGTACGTAC\\n' > p.seq &);");
        int release = ::open(dir.file("p.seq").c_str(), O_RDONLY | O_NONBLOCK);
        if (release >= 0)
            ::close(release);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("p.seq.std.pdb: 58 sites, 20 residues"), std::string::npos) << r.out << r.err;
    }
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

// Columns 31-54 (x, y, z) of the ATOM records of a PDB file, in order; the
// library's all-atom file widens x past its eight columns.
std::vector<std::array<double, 3>> coordinates_of(const std::string& text)
{
    std::vector<std::array<double, 3>> xyz;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ATOM  ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(30));
        std::array<double, 3> p{};
        fields >> p[0] >> p[1] >> p[2];
        xyz.push_back(p);
    }
    return xyz;
}

// The export builds the same duplexes as quenlix: its PDB files hold, atom
// for atom, the coordinates of the library's own PDB files moved into the
// export frame (each file to three decimals; the all-atom atoms within the
// 0.91 Å the regularised templates move them).
TEST(RunExport, CoordinatesOfTheFixedFilesInTheExportFrame)
{
    ScratchDir dir;
    write_file(dir.file("s.seq"), "GATTACAGCCGTA\n");
    const BuiltModel built = build_structure(dir.file("s.seq"));
    write_pdb(built, dir.file("s.seq.pdb"));
    write_allatom_pdb(built, dir.file("s.seq.allatom.pdb"));
    const std::array<double, 3> origin = helix_origin(load_site_geometry(), built);
    const double top = export_frame_floor + 3.38 * (built.nbp - 1);
    const AllatomFrame frame = allatom_export_frame(built.nbp);

    CommandResult r = run_export({"s.seq"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* model : {"", ".allatom"}) {
        SCOPED_TRACE(model);
        std::vector<std::array<double, 3>> fixed = coordinates_of(read_file(dir.file(std::string("s.seq") + model + ".pdb")));
        std::vector<std::array<double, 3>> exported =
            coordinates_of(read_file(dir.file(std::string("s.seq") + model + ".std.pdb")));
        ASSERT_FALSE(fixed.empty());
        ASSERT_EQ(exported.size(), fixed.size());
        for (std::size_t i = 0; i < fixed.size(); ++i) {
            const auto& [x, y, z] = fixed[i];
            double want[3];
            if (model[0] == '\0') {
                want[0] = x - origin[0];
                want[1] = -(y - origin[1]);
                want[2] = top - (z - origin[2]);
            } else {
                to_export_frame(frame, x, y, z, want[0], want[1], want[2]);
            }
            if (model[0] == '\0') {
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(exported[i][k], want[k], 1.5e-3) << i << " " << k;
            } else {
                EXPECT_LT(std::hypot(exported[i][0] - want[0], exported[i][1] - want[1], exported[i][2] - want[2]),
                          0.92)
                    << i;
            }
        }
    }
}

// Along the axis the frame keeps the coarse-grain model positive, so its
// PDB file holds 2957 base pairs (the top sugar at 9997.560 Å), not 2958; the
// all-atom model of 1600 base pairs has more than 99 999 atoms. A model left
// out has a note, an older file of the name is removed, the mmCIF file holds it.
TEST(RunExport, ModelsPastThePdbColumnsGoToMmcifOnly)
{
    struct Case {
        int nbp;
        bool cg_pdb;
        bool allatom_pdb;
    };
    for (const Case& c : {Case{1500, true, true}, Case{1600, true, false}, Case{2957, true, false},
                          Case{2958, false, false}}) {
        SCOPED_TRACE(c.nbp);
        ScratchDir dir;
        write_file(dir.file("long.seq"), std::string(std::size_t(c.nbp), 'A') + "\n");
        write_file(dir.file("long.seq.std.pdb"), "an earlier model\n");
        write_file(dir.file("long.seq.allatom.std.pdb"), "an earlier model\n");
        CommandResult r = run_export({"long.seq"}, dir.path);
        EXPECT_EQ(r.status, 0) << r.out;
        for (const auto& [stem, fits] : {std::pair<std::string, bool>{"long.seq", c.cg_pdb},
                                         std::pair<std::string, bool>{"long.seq.allatom", c.allatom_pdb}}) {
            const std::string note = stem + ".std.pdb: not written, the model does not fit the PDB format; see " +
                                     stem + ".cif\n";
            EXPECT_EQ(r.out.find(note) == std::string::npos, fits) << r.out;
            EXPECT_EQ(file_exists(dir.file(stem + ".std.pdb")), fits) << stem;
            if (fits) {
                EXPECT_EQ(read_file(dir.file(stem + ".std.pdb")).rfind("TITLE", 0), 0u) << stem;
            }
            EXPECT_TRUE(file_exists(dir.file(stem + ".cif"))) << stem;
        }
    }
}

TEST(RunExport, UnwritableOutputEndsWithStatusThree)
{
    ScratchDir dir;
    write_file(dir.file("s.seq"), "ACGT\n");
    CommandResult r = run_export({"-o", "no/such/dir/x", "s.seq"}, dir.path);
    EXPECT_EQ(r.status, 3);
    for (const char* suffix : outputs)
        EXPECT_NE(r.err.find(std::string("Could not open no/such/dir/x") + suffix + " for writing!\n"),
                  std::string::npos)
            << suffix;
}

} // namespace
} // namespace quenlix::test
