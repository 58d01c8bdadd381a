// quenlix-lammps as the user runs it: the three files and their listing,
// the files of a base in another directory, and the failures with their
// messages on standard error and their statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "lammps/lammps.h"
#include "lammps/lammps_fixture.h"
#include "reliability/sanitizer_build.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Starts the quenlix-lammps program in a scratch directory and compares its exit status, its two
// output streams and the files it leaves with expected values. The fixture first puts a sequence
// and a parameter file there, and each command line names its files relative to the directory the
// program is started in. The expected statuses tell the failures apart: 2 for a wrong command
// line, 1 for refused input, 3 for a directory that cannot be written and 20 for a sequence too
// short for a duplex. The last test calls write_lammps_files directly, so that it can block one
// output name at a time.
CommandResult run_lammps_binary(const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> argv{QUENLIX_LAMMPS_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, cwd);
}

// GoogleTest builds a new object of this type for each test, so dir and its two input files are
// set up anew and a test may rename or add files freely.
struct LammpsFixture : ::testing::Test {
    ScratchDir dir;
    void SetUp() override
    {
        // Twelve bases, which the title of the data file repeats as 12 bp. The line end is not a
        // base.
        write_file(dir.file("seq"), "ACGTTGCAAGCT\n");
        // Without an overwrite option copy_file throws if the target exists, so the directory must
        // not hold a parameter file yet.
        std::filesystem::copy_file(source_dir() + "/examples/coarse_grain.param", dir.file("coarse_grain.param"));
    }
};

TEST_F(LammpsFixture, WritesTheThreeFilesAndListsThem)
{
    CommandResult r = run_lammps_binary({"seq", "300", "100", "2009"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "seq.lammps.data\nseq.lammps.pairs\nseq.lammps.in\n");
    EXPECT_EQ(r.err, "");
    const std::string data = read_file(dir.file("seq.lammps.data"));
    // A search backwards from position 0 can match only at the very start, so this tests a prefix.
    // It stops after the tool's name and leaves the rest of the title line open.
    EXPECT_EQ(data.rfind("LAMMPS data file: coarse-grain DNA duplex of seq, 12 bp, model 2009, 300 K, 100 mM Na+ "
                         "(quenlix-lammps ", 0), 0u);
    EXPECT_EQ(header_count(parse_data_file(data), "atoms"), 70);
    EXPECT_NE(read_file(dir.file("seq.lammps.in")).find("read_data seq.lammps.data "), std::string::npos);
    EXPECT_NE(read_file(dir.file("seq.lammps.pairs")).find(" lj126 "), std::string::npos);
    // Files under these names would not show in the listing checked above, so they are looked for
    // on disk.
    for (const char* quenlix_file : {"seq.crd", "seq.psf", "seq.pdb", "seq.allatom.pdb"})
        EXPECT_FALSE(file_exists(dir.file(quenlix_file))) << quenlix_file;
}

// With one atom type per site there is no pair list: two files, listed.
TEST_F(LammpsFixture, SiteTypesWriteTwoFiles)
{
    CommandResult r = run_lammps_binary({"--site-types", "seq", "300", "100", "2009"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "seq.lammps.data\nseq.lammps.in\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(file_exists(dir.file("seq.lammps.pairs")));
    // The same 70 as the atom count of this sequence in the test before: with one type for each
    // site the two numbers are equal.
    EXPECT_EQ(header_count(parse_data_file(read_file(dir.file("seq.lammps.data"))), "atom types"), 70);
}

// The files go where BASE says; the script names them as they lie beside it.
TEST_F(LammpsFixture, BaseInAnotherDirectoryWithItsParameterFile)
{
    std::filesystem::create_directory(dir.file("out"));
    std::filesystem::create_directory(dir.file("work"));
    // Moved and renamed, so no coarse_grain.param is left in the scratch directory and the run
    // depends on the file that --param names.
    std::filesystem::rename(dir.file("coarse_grain.param"), dir.file("out/cg.param"));
    CommandResult r = run_lammps_binary({"--param", "../out/cg.param", "-o", "../out/run1", "../seq", "300", "0", "2007"},
                                        dir.file("work"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "../out/run1.lammps.data\n../out/run1.lammps.pairs\n../out/run1.lammps.in\n");
    // The listing gives the paths as seen from work, the script only the last component:
    // ../out/run1 becomes run1.lammps.data. LAMMPS resolves such names against its own working
    // directory, so the script is meant to be run from out.
    const std::string script = read_file(dir.file("out/run1.lammps.in"));
    EXPECT_NE(script.find("read_data run1.lammps.data "), std::string::npos);
    EXPECT_NE(script.find(" list run1.lammps.pairs "), std::string::npos);
    EXPECT_NE(script.find("variable dumpfile string run1.lammps.dump\n"), std::string::npos);
    // A file opened under its bare name would land in work, where the program was started.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("work")));
}

TEST_F(LammpsFixture, HelpVersionAndUsageErrors)
{
    // The expected text comes from the function whose line lengths the parser test measures, which
    // ties that check to what the user sees.
    CommandResult help = run_lammps_binary({"--help"}, dir.path);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, lammps_help_text());
    EXPECT_EQ(help.err, "");
    CommandResult version = run_lammps_binary({"-V"}, dir.path);
    EXPECT_EQ(version.status, 0);
    // regex_match has to cover the whole output, so text before the name or after the one line end
    // fails too.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("quenlix-lammps [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;

    // A word that is no number fails in the parser: status 2 and the hint at --help. A number that
    // parses but cannot be used, such as a temperature of 0, gets status 1 and no hint, as the
    // next test shows.
    CommandResult r = run_lammps_binary({"seq", "hot", "100", "2009"}, dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quenlix-lammps: T must be a temperature in K, not 'hot'\n"
                     "Try 'quenlix-lammps --help' for more information.\n");
}

// Each failure: its status, its message on standard error, nothing on
// standard output and no LAMMPS file.
TEST_F(LammpsFixture, FailuresLeaveNoFiles)
{
    // Mode 0500 lets the owner read and enter the directory but not create files in it. The mode
    // is put back at the end of the test.
    std::filesystem::create_directory(dir.file("locked"));
    ::chmod(dir.file("locked").c_str(), 0500);
    write_file(dir.file("one.seq"), "G\n");
    const bool root = ::geteuid() == 0; // root writes into any directory
    // The salts -5 and inf both parse as numbers, so they are refused later, by the check of the
    // condition, with status 1 and not 2. The last two rows expect the same wording for a
    // directory that is absent and for one that is write-protected.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"seq", "0", "100", "2009"}, 1,
         "quenlix-lammps: refused condition temperature 0 K, salt 100 mM: the temperature must be finite and above 0 K\n"},
        {{"seq", "300", "-5", "2009"}, 1,
         "quenlix-lammps: refused condition temperature 300 K, salt -5 mM: the Debye length would not be a number; it must be "
         "finite and positive\n"},
        {{"seq", "300", "inf", "2007"}, 1,
         "quenlix-lammps: refused condition temperature 300 K, salt inf mM: the salt concentration must be finite\n"},
        {{"--param", "none.param", "seq", "300", "100", "2007"}, 1,
         "quenlix-lammps: ERROR: configuration file none.param does not exist!!!\n"},
        {{"one.seq", "300", "100", "2007"}, 20,
         "quenlix-lammps: one.seq holds one base pair; a duplex needs at least two\n"},
        {{"-o", "missing/run", "seq", "300", "100", "2007"}, 3, "quenlix-lammps: cannot write into directory missing\n"},
        {{"-o", "locked/run", "seq", "300", "100", "2007"}, 3, "quenlix-lammps: cannot write into directory locked\n"},
    };
    for (const Case& c : cases) {
        // args[1] is the value of -o in the last row and does not begin with "locked" in the
        // others, so only that row is left out for root.
        if (root && c.args[1].rfind("locked", 0) == 0)
            continue;
        SCOPED_TRACE(c.err);
        CommandResult r = run_lammps_binary(c.args, dir.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(file_exists(dir.file("seq.lammps.data")));
        EXPECT_FALSE(file_exists(dir.file("seq.lammps.in")));
    }
    ::chmod(dir.file("locked").c_str(), 0700);
}

// The sequence file read as the companions read it: a chosen FASTA record
// gives the files of a plain file of its bases, and the user is told of a
// file of several records, a file without bases and a condition that looks
// given in another unit (the parameter file: parameter_hint_test).
TEST_F(LammpsFixture, FastaRecordsAndWarnings)
{
    write_file(dir.file("plain.seq"), "ACGTTGCAAGCT\n");
    // The second record holds the bases of plain.seq in mixed case and over two lines: acgttgca
    // and AGCT join to ACGTTGCAAGCT. It is chosen by "second", the first word of its header.
    write_file(dir.file("two.fa"), ">first\nGGGG\n>second of two\nacgttgca\nAGCT\n");
    // The header and the comment both contain letters that would be bases elsewhere, and neither
    // may count.
    write_file(dir.file("empty.fa"), ">nothing here\n; a comment acgt\n");
    CommandResult plain = run_lammps_binary({"-o", "p", "plain.seq", "300", "100", "2007"}, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    CommandResult chosen = run_lammps_binary({"-o", "c", "--record", "second", "two.fa", "300", "100", "2007"}, dir.path);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.err, "");
    // Cuts the first line, which in the data file names the sequence and so differs between the
    // two runs. A text without a line end makes substr throw, as npos lies past its end.
    const auto without_title = [](const std::string& text) { return text.substr(text.find('\n')); };
    // The input script is not compared, because it names its files after the base and so differs
    // between c and p.
    for (const char* suffix : {".lammps.data", ".lammps.pairs"})
        EXPECT_TRUE(without_title(read_file(dir.file(std::string("c") + suffix))) ==
                    without_title(read_file(dir.file(std::string("p") + suffix))))
            << suffix;

    // The last row expects status 0: warnings do not stop the run, and both appear, temperature
    // first. Their hints convert the given values: 25 + 273.15 = 298.15 K, and 0.1 mol/L times
    // 1000 is 100 mM.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"two.fa", "300", "100", "2007"}, 1,
         "quenlix-lammps: two.fa holds 2 records (first, second); choose one with --record NAME\n"},
        {{"-r", "third", "two.fa", "300", "100", "2007"}, 1,
         "quenlix-lammps: two.fa has no record named 'third'; its records are first, second\n"},
        {{"empty.fa", "300", "100", "2007"}, 1,
         "quenlix-lammps: empty.fa holds no bases: no letter a, c, g or t outside header and comment lines\n"},
        {{"-o", "w", "plain.seq", "25", "0.1", "2007"}, 0,
         "quenlix-lammps: warning: temperature 25 K is below 200 K; temperatures are in kelvin, not degrees Celsius "
         "(25 °C would be 298.15 K)\nquenlix-lammps: warning: salt 0.1 mM is below 1 mM; concentrations are in mM "
         "(millimoles per litre), not mol/L (0.1 mol/L would be 100 mM)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        CommandResult r = run_lammps_binary(c.args, dir.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

// Every line on standard error begins with the tool's name, the stages'
// failures included: here the allocations of a run made to fail in turn,
// every seventh (the fault tests of every allocation: tests/reliability).
TEST_F(LammpsFixture, EveryMessageBeginsWithTheToolName)
{
    if (address_sanitizer_build)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced by a preload";
    // Shell text that sets the environment for the program. The single quotes keep a library path
    // with blanks in one piece.
    const std::string preload = std::string("export LD_PRELOAD='") + QUENLIX_FAILMALLOC + "'; ";
    const std::vector<std::string> argv{QUENLIX_LAMMPS_BINARY, "-o", "run", "seq", "300", "100", "2009"};
    // The first run asks for no failure and must succeed. It leaves the number of allocations in
    // the file count, which bounds the loop below.
    ASSERT_EQ(run_program(argv, dir.path, preload + "export QUENLIX_FAILMALLOC_COUNT=count;").status, 0);
    const unsigned long points = std::stoul(read_file(dir.file("count")));
    // Keeps the sample from shrinking to almost nothing: in steps of seven, 51 points would still
    // give eight runs, at 1, 8 and so on up to 50.
    ASSERT_GT(points, 50u);
    // Finds a line that does not begin with the tool's name. The lookahead rejects named lines,
    // and the last [^\n] asks for one more character, so empty lines and the end of the text do
    // not match.
    const std::regex unnamed_line("(^|\n)(?!quenlix-lammps: )[^\n]");
    int failed = 0, unnamed = 0;
    for (unsigned long at = 1; at <= points; at += 7) {
        const CommandResult r =
            run_program(argv, dir.path, preload + "export QUENLIX_FAILMALLOC_AT=" + std::to_string(at) + ";");
        // A run can get over a failed allocation and still succeed. It then has no failure message
        // to judge and is not counted.
        if (r.status == 0)
            continue;
        ++failed;
        EXPECT_NE(r.err, "") << "allocation " << at << ": status " << r.status << " without a message";
        // The counter goes up only when an unnamed line is found. The first five are printed in
        // full, and the later ones show only in the total checked at the end.
        if (std::regex_search(r.err, unnamed_line) && ++unnamed <= 5)
            ADD_FAILURE() << "allocation " << at << ", status " << r.status << ":\n" << r.err;
    }
    // If no run failed, the loop would have examined no message at all and the next check would
    // pass for nothing.
    EXPECT_GT(failed, 0);
    EXPECT_EQ(unnamed, 0);
}

TEST_F(LammpsFixture, SequenceFileThatCannotBeRead)
{
    CommandResult r = run_lammps_binary({"absent.seq", "300", "100", "2007"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Only the file name is required, so the wording around it may change without breaking the
    // test.
    EXPECT_NE(r.err.find("absent.seq"), std::string::npos) << r.err;
}

// The three files appear together or not at all: any one that cannot be
// opened or written leaves the older set exactly as it was, with no
// temporary file beside it, and names the file that failed.
TEST(WriteLammpsFiles, TheSetIsReplacedWholeOrNotAtAll)
{
    LammpsModel m;
    m.title = "a small model";
    m.model_version = 2007;
    // Two sites and one native pair, set by hand, so that this test needs neither a sequence nor a
    // parameter file. The pair refers to its sites by index from 0.
    m.site = {{1, lammps_type_p, -1, 0, 0, 0}, {2, lammps_type_sugar_second, 0, 1.5, 0, 0}};
    m.native = {{0, 1, 0.5, 4.0, -0.01}};
    const char* const names[] = {"out.lammps.data", "out.lammps.pairs", "out.lammps.in"};
    {
        ScratchDir dir;
        std::string error;
        ASSERT_TRUE(write_lammps_files(m, dir.file("out"), error)) << error;
        EXPECT_EQ(read_file(dir.file(names[0])), lammps_data_text(m));
        EXPECT_EQ(read_file(dir.file(names[1])), lammps_pairs_text(m));
        // The script gets the base without its directory, since it names the files as they lie
        // beside it.
        EXPECT_EQ(read_file(dir.file(names[2])), lammps_input_text(m, "out"));
    }
    // The two kinds of obstacle fail at different steps: a directory cannot be opened for writing
    // or replaced by a file, while /dev/full can be opened but refuses the written data with
    // ENOSPC. The reasons are the system's texts for these errors.
    const struct {
        const char* what;
        int faulty;        // index into names
        bool directory;    // the name is a directory; otherwise a link to the full device
        const char* reason;
    } cases[] = {
        {"data file is a directory", 0, true, "Is a directory"},
        {"pair list is a directory", 1, true, "Is a directory"},
        {"input script cannot be written", 2, false, "No space left on device"},
        {"pair list cannot be written", 1, false, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the system has no /dev/full the two write cases are passed over, and the two
        // directory cases still run.
        if (!c.directory && !file_exists("/dev/full"))
            continue;
        ScratchDir dir;
        for (int k = 0; k < 3; ++k) {
            if (k == c.faulty && c.directory)
                ASSERT_EQ(::mkdir(dir.file(names[k]).c_str(), 0755), 0);
            else if (k == c.faulty)
                ASSERT_EQ(::symlink("/dev/full", dir.file(names[k]).c_str()), 0);
            else
                write_file(dir.file(names[k]), std::string("an older ") + names[k] + "\n");
        }
        std::string error;
        EXPECT_FALSE(write_lammps_files(m, dir.file("out"), error));
        // The message must give the final name of the file, path included, and not that of a
        // temporary one.
        EXPECT_EQ(error, dir.file(names[c.faulty]) + ": " + c.reason);
        for (int k = 0; k < 3; ++k) {
            // The faulty name is a directory or a device link and has no older text to compare.
            // The other two must still hold theirs, whether they come before or after it in the
            // set.
            if (k != c.faulty) {
                EXPECT_EQ(read_file(dir.file(names[k])), std::string("an older ") + names[k] + "\n");
            }
        }
        // A leading dot marks a leftover temporary file. The iterator itself leaves out "." and
        // "..", so these cannot raise a false alarm.
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " is left";
    }
}

} // namespace
} // namespace quenlix::test
