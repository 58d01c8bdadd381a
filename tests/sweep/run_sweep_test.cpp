// quenlix-sweep as the user runs it: rows that agree with separate quenlix
// runs, tables that other tools read, and the failures with their statuses.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "energy/energy_fixture.h"
#include "fixtures/duplex_fixture.h"
#include "fixtures/plain_model.h"
#include "fixtures/plain_order.h"
#include "frames/frame_refusals.h"
#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Relative names in args, such as "seq" or "t.csv", resolve against cwd, so a test passes its
// scratch directory here and reads the results back from there.
CommandResult run_sweep_binary(const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> argv{QUENLIX_SWEEP_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, cwd);
}

// Keeps empty pieces, which the callers count on: "a\nb\n" split at the newline gives "a", "b" and
// "", so a complete table yields one piece more than its lines. Empty text gives a single empty
// piece.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // The step expression moves begin past the separator just found; when find reaches npos, begin
    // still marks the start of the last piece.
    for (std::size_t at; (at = text.find(separator, begin)) != std::string::npos; begin = at + 1)
        parts.push_back(text.substr(begin, at - begin));
    parts.push_back(text.substr(begin));
    return parts;
}

// Reads a field with from_chars, which ignores the locale and takes the nearest double, so a
// shortest printed form gives back the exact value. The pointer check wants the number to end
// where the field ends: "1.5x" is recorded as a failure, but the test goes on.
double number(const std::string& text)
{
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
    return v;
}

// Brings a table field to the five decimals of quenlix's report so that the two compare as text:
// 0.15 becomes "0.15000".
std::string fixed5(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", v);
    return text;
}

// The printed numbers of the report, from the temperature line on: each
// stands after a 24-character label and before its unit.
std::vector<std::string> report_numbers(const std::string& report)
{
    std::vector<std::string> numbers;
    std::vector<std::string> lines = split(report, '\n');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 matches only at the start of the line, so it works as a prefix
        // test.
        if (lines[i].rfind("Temperature:", 0) != 0)
            continue;
        // Eleven lines: temperature, salt, eight energy terms and the total. The second bound
        // stops a cut-off report from being read past its end; the caller then sees fewer than 11
        // numbers and fails on the count.
        for (std::size_t k = i; k < i + 11 && k < lines.size(); ++k) {
            // substr throws when a line is shorter than the label, so a changed report layout
            // stops the test instead of yielding a wrong number.
            std::string value = lines[k].substr(24);
            value = value.substr(value.find_first_not_of(' '));
            // Cuts at the blank before the unit. A value with no unit has no blank, find returns
            // npos, and the whole rest is taken.
            numbers.push_back(value.substr(0, value.find(' ')));
        }
    }
    return numbers;
}

// Gives each test its own directory with two files in it: a sequence and the parameter file under
// the name the binary looks for when --param is absent. Tests that count entries or remove files
// rely on exactly this start.
struct SweepFixture : ::testing::Test {
    ScratchDir dir;
    void SetUp() override
    {
        // Twelve bases. The number returns below as base_pairs and paired_count 12, as the 6 * 12
        // - 2 sites of a frame, and as the divisor of the paired fraction.
        write_file(dir.file("seq"), "ACGTTGCAAGCT\n");
        std::filesystem::copy_file(source_dir() + "/examples/coarse_grain.param",
                                   dir.file("coarse_grain.param"));
    }
    // Counts files and directories at the top level only, the two set-up files included.
    std::size_t entries() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path))
            ++n;
        return n;
    }
};

// Temperature, salt and the nine energy lines of each row, to every printed
// digit, against a quenlix run at that condition given as the row states it.
TEST_F(SweepFixture, RowsAgreeWithQuenlixRuns)
{
    // rows is the number of temperatures times the number of salts, since the table has one row
    // per combination.
    struct Grid {
        const char* model;
        const char* temperatures;
        const char* salts;
        std::size_t rows;
        const char* warnings; // standard error
    };
    // The range 280:340:30 includes its stop, giving 280, 310 and 340; with three salts that makes
    // 9 rows. The negative salt stands only in the 2007 grid because model 2009 refuses such a
    // condition. Salt 0 draws no warning in either grid.
    const Grid grids[] = {
        {"2007", "280:340:30", "-20,0,150", 9,
         "quenlix-sweep: warning: salt -20 mM is below 1 mM, and negative; concentrations are in mM (millimoles per "
         "litre)\n"},
        {"2009", "280,310", "0,0.5,150", 6,
         "quenlix-sweep: warning: salt 0.5 mM is below 1 mM; concentrations are in mM (millimoles per litre), not mol/L "
         "(0.5 mol/L would be 500 mM)\n"},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.model);
        // Without -o the table goes to standard output, which leaves standard error for the
        // warnings alone.
        CommandResult r = run_sweep_binary({"-t", g.temperatures, "-s", g.salts, "seq", g.model}, dir.path);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, g.warnings);
        std::vector<std::string> lines = split(r.out, '\n');
        ASSERT_EQ(lines.size(), g.rows + 2); // header, rows, and the empty rest after the last newline
        EXPECT_EQ(lines.back(), "");
        for (std::size_t i = 1; i <= g.rows; ++i) {
            std::vector<std::string> f = split(lines[i], ',');
            // Must stop the test on a short row, as the fields are indexed up to 14 below.
            ASSERT_EQ(f.size(), 18u);
            SCOPED_TRACE(lines[i]);
            // The temperature and the salt in mM are handed over as the row prints them, so
            // quenlix parses the very text of the table and not a value rounded on the way.
            CommandResult q = run_quenlix_binary({"seq", f[0], f[1], g.model}, dir.path);
            ASSERT_EQ(q.status, 0) << q.out;
            std::vector<std::string> printed = report_numbers(q.out);
            ASSERT_EQ(printed.size(), 11u);
            // temperature, salt in mol/L, then the eight terms and the total
            const std::size_t columns[] = {0, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14};
            // Column 2 is used for the salt, not column 1, because the report states mol/L.
            // Columns 3 to 5 (kT, dielectric constant, Debye length) have no line among the eleven
            // and are skipped.
            for (std::size_t k = 0; k < 11; ++k)
                EXPECT_EQ(fixed5(number(f[columns[k]])), printed[k]) << "column " << columns[k];
        }
    }
}

// Runs the sweep twice in one directory: first without --write-structures, where a count of
// entries shows that nothing but the table was added, then with it, where the four files must
// appear under the sequence file's name.
TEST_F(SweepFixture, StructureFilesOnlyWhenAsked)
{
    CommandResult r = run_sweep_binary({"seq", "2007", "-o", "t.csv"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The sequence, the parameter file and t.csv.
    EXPECT_EQ(entries(), 3u);
    r = run_sweep_binary({"--write-structures", "seq", "2007"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* suffix : {".crd", ".psf", ".pdb", ".allatom.pdb"})
        EXPECT_TRUE(file_exists(dir.file(std::string("seq") + suffix))) << suffix;
}

// A structure file that cannot be written fails the sweep as its table
// would: status 3, the file named (in quenlix's words), the table and the
// other structure files written all the same; with frames as without.
TEST_F(SweepFixture, StructureFileThatCannotBeWrittenFailsTheSweep)
{
    {
        // quenlix runs in a second directory so that the structure files it writes do not mix with
        // those under test; only its .crd is carried over, as the frame for the second round.
        ScratchDir other;
        write_file(other.file("seq"), read_file(dir.file("seq")));
        write_file(other.file("coarse_grain.param"), read_file(dir.file("coarse_grain.param")));
        ASSERT_EQ(run_quenlix_binary({"seq", "300", "100", "2007"}, other.path).status, 0);
        write_file(dir.file("frame.crd"), read_file(other.file("seq.crd")));
    }
    // The order matters only through the index faulty, which picks the one file to block in each
    // run.
    const std::vector<std::string> suffixes{".crd", ".psf", ".pdb", ".allatom.pdb"};
    for (const bool frames : {false, true}) {
        std::vector<std::string> args{"--write-structures", "-o", "t.csv", "seq", "2007"};
        // Options go in front here, but the positional arguments stay last and in order either
        // way.
        if (frames)
            args.insert(args.begin(), {"--coordinates", "frame.crd"});
        // An undisturbed run with the same arguments supplies the reference table and files. It is
        // repeated for each round because frames change the table.
        const CommandResult whole = run_sweep_binary(args, dir.path);
        ASSERT_EQ(whole.status, 0) << whole.err;
        std::vector<std::string> expected;
        for (const std::string& suffix : suffixes)
            expected.push_back(read_file(dir.file("seq" + suffix)));
        const std::string table = read_file(dir.file("t.csv"));
        for (std::size_t faulty = 0; faulty < suffixes.size(); ++faulty) {
            const std::string name = "seq" + suffixes[faulty];
            SCOPED_TRACE(name + (frames ? ", with frames" : ""));
            // Clears the results of the run before, so that a file which matches below can only
            // come from this run. remove does not complain about a name that is already gone.
            for (const std::string& suffix : suffixes)
                std::filesystem::remove(dir.file("seq" + suffix));
            std::filesystem::remove(dir.file("t.csv"));
            // A directory under the file's name makes opening it for writing fail, even for a user
            // whom file permissions would not stop.
            std::filesystem::create_directory(dir.file(name));

            const CommandResult r = run_sweep_binary(args, dir.path);
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "Could not open " + name + " for writing!\n");
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole tables.
            EXPECT_TRUE(read_file(dir.file("t.csv")) == table) << "the table differs";
            for (std::size_t k = 0; k < suffixes.size(); ++k) {
                // The blocked name is a directory and has no contents to compare.
                if (k != faulty) {
                    EXPECT_TRUE(read_file(dir.file("seq" + suffixes[k])) == expected[k]) << suffixes[k];
                }
            }
            // remove also deletes an empty directory. Left in place after the last suffix, it
            // would make the next round's undisturbed run fail.
            std::filesystem::remove(dir.file(name));
        }
    }
}

// Python's csv module reads the documented columns, the JSON parses, and
// both carry the same doubles.
TEST_F(SweepFixture, TablesReadBackInPython)
{
    if (!file_exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    // Two runs with the same grid, 3 temperatures by 2 salts, write t.csv and t.json with 6
    // conditions each, so that the script can compare them entry by entry.
    for (const char* format : {"csv", "json"}) {
        CommandResult r = run_sweep_binary({"-t", "290:310:10", "-s", "0,100", "-f", format, "-o",
                                            std::string("t.") + format, "seq", "2009"}, dir.path);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The script compares floats with ==, which holds only if both formats print enough digits to
    // restore the same double. The list of keys checks the column order too, since Python
    // dictionaries keep insertion order. The sum of the eight terms gets a relative tolerance of
    // 1e-9, because adding the printed terms again may round differently from the program's own
    // total.
    const std::string script = R"(
import csv, json, sys
columns = ["temperature", "salt_mM", "salt_molar", "kT", "dielectric", "debye_length",
           "e_bond", "e_bend", "e_torsion", "e_stacking", "e_base_pairing",
           "e_excluded_volume", "e_electrostatic", "e_solvent", "e_total",
           "paired_fraction", "paired_count", "strand_separation"]
with open("t.csv", newline="") as f:
    reader = csv.DictReader(f)
    assert reader.fieldnames == columns, reader.fieldnames
    rows = [{k: float(v) for k, v in row.items()} for row in reader]
with open("t.json") as f:
    doc = json.load(f)
assert doc["sequence_file"] == "seq" and doc["model"] == 2009 and doc["base_pairs"] == 12, doc
assert [list(c.keys()) for c in doc["conditions"]] == [columns] * 6
assert rows == doc["conditions"], (rows, doc["conditions"])
assert [(r["temperature"], r["salt_mM"]) for r in rows] == [(t, s) for t in (290, 300, 310) for s in (0, 100)]
assert rows[0]["debye_length"] == 78.0
for r in rows:
    terms = ["e_bond", "e_bend", "e_torsion", "e_stacking", "e_base_pairing",
             "e_excluded_volume", "e_electrostatic", "e_solvent"]
    assert abs(sum(r[t] for t in terms) - r["e_total"]) < 1e-9 * abs(r["e_total"]), r
    assert r["paired_count"] == 12 and r["paired_fraction"] == 1, r
assert all(isinstance(c["paired_count"], int) for c in doc["conditions"])
print("ok")
)";
    // A failed assert ends Python with a nonzero status and its traceback on standard error, which
    // becomes the failure message here.
    CommandResult py = run_program({"/usr/bin/python3", "-c", script}, dir.path);
    EXPECT_EQ(py.status, 0) << py.err;
    // The last statement prints this, so it shows that the script ran to its end.
    EXPECT_EQ(py.out, "ok\n");
}

// Help and version must succeed on standard output; each usage error must end with status 2, an
// empty standard output, and two lines on standard error: its own message and a shared hint.
TEST_F(SweepFixture, HelpVersionAndUsageErrors)
{
    CommandResult help = run_sweep_binary({"--help"}, dir.path);
    EXPECT_EQ(help.status, 0);
    // Compared with the text the library function returns, so editing the help needs no change
    // here.
    EXPECT_EQ(help.out, sweep_help_text());
    EXPECT_EQ(help.err, "");
    CommandResult version = run_sweep_binary({"-V"}, dir.path);
    EXPECT_EQ(version.status, 0);
    // regex_match has to cover the whole output, the final newline included, so an extra line
    // would fail; the version number itself is left open.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("quenlix-sweep [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;

    struct Case {
        std::vector<std::string> args;
        const char* first_line;
    };
    // A range needs a step that leads towards its stop: from 300 a step of +10 never reaches 200.
    const Case cases[] = {
        {{"--bogus", "seq", "2007"}, "quenlix-sweep: unknown option '--bogus'\n"},
        {{"-t", "300:200:10", "seq", "2007"}, "quenlix-sweep: --temperature: range '300:200:10' steps away from its stop\n"},
        {{"seq", "2008"}, "quenlix-sweep: MODEL must be 2007 or 2009, not '2008'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        CommandResult r = run_sweep_binary(c.args, dir.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.first_line) + "Try 'quenlix-sweep --help' for more information.\n");
    }
}

// A refused condition, a failing stage or an unwritable place: a message on
// standard error, the status, nothing on standard output, and an earlier
// table left as it was with no temporary file beside it.
TEST_F(SweepFixture, FailuresLeaveNoOutput)
{
    // Stands for the result of an earlier sweep; each case must leave these bytes as they are.
    write_file(dir.file("old.csv"), "earlier table\n");
    // message need only be the beginning of standard error, so a case can leave out the end of a
    // long text or, with "", leave the wording open.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
        bool remove_parameters;
    };
    // The order counts: remove_parameters has a lasting effect, so the cases that need the
    // parameter file come first. In the first two cases one condition of the grid is good and one
    // is refused, and the good one must not produce a table either.
    const Case cases[] = {
        {{"-t", "300,0", "-s", "100", "-o", "old.csv", "seq", "2007"}, 1,
         "quenlix-sweep: refused condition temperature 0 K, salt 100 mM: the temperature must be finite and above 0 K\n",
         false},
        {{"-s", "50,-10", "-o", "old.csv", "seq", "2009"}, 1,
         "quenlix-sweep: refused condition temperature 300 K, salt -10 mM: the Debye length would not be a number",
         false},
        {{"-o", "old.csv", "missing.seq", "2007"}, 1, "The file missing.seq does not exist or cannot be opened.\n", false},
        {{"-o", "old.csv", "seq", "2007"}, 1, "", true},
        // Found before the set-up: status 3 although the parameter file is gone.
        {{"-o", "no/such/dir/t.csv", "seq", "2007"}, 3, "quenlix-sweep: cannot write no/such/dir: No such file or directory\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The file is not put back for later cases. Removing it a second time does nothing and
        // raises no error.
        if (c.remove_parameters)
            std::filesystem::remove(dir.file("coarse_grain.param"));
        CommandResult r = run_sweep_binary(c.args, dir.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // Needed beside the prefix test, which an empty expected message passes whatever was
        // printed.
        EXPECT_NE(r.err, "");
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(read_file(dir.file("old.csv")), "earlier table\n");
        // Looks for leftovers by the ".tmp" in their names, at the top level of the directory,
        // where old.csv and its temporary file would stand.
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// --param names the parameter file: the same rows from a copy elsewhere, and
// the reader's own message when it is missing.
TEST_F(SweepFixture, ParameterFileByOption)
{
    CommandResult plain = run_sweep_binary({"-s", "0,100", "seq", "2009"}, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::filesystem::create_directory(dir.file("p"));
    // Moved rather than copied: with no coarse_grain.param left in the working directory, the
    // second run can succeed only by reading the file named by --param.
    std::filesystem::rename(dir.file("coarse_grain.param"), dir.file("p/model.param"));
    CommandResult moved = run_sweep_binary({"--param", "p/model.param", "-s", "0,100", "seq", "2009"}, dir.path);
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(moved.out, plain.out);
    // The option is spelled with "=" here and with a separate argument above, so both forms are
    // exercised.
    CommandResult missing = run_sweep_binary({"--param=p/none.param", "seq", "2009"}, dir.path);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "ERROR: configuration file p/none.param does not exist!!!\n");
}

// Every refusal of the frame readers through the binary, with the format
// given as the table gives it: status 4, the reader's message after the
// sweep's name, and nothing written, neither the table nor the structure
// files.
TEST_F(SweepFixture, CoordinateRefusalsWriteNothing)
{
    // A two-base sequence under its own name, so that structure files written by mistake would be
    // called ac.seq.crd and so on, and could be told from other files.
    write_file(dir.file("ac.seq"), "AC\n");
    write_file(dir.file("old.csv"), "earlier table\n");
    for (const FrameRefusal& c : frame_refusals()) {
        SCOPED_TRACE(c.name);
        // The name "frames" is reused by each refusal and may be a file or a directory from the
        // round before; remove_all handles both, and also a name that does not exist.
        std::filesystem::remove_all(dir.file("frames"));
        // Three situations: a directory where a file is expected, nothing at that name, or a file
        // with the refused contents.
        if (c.directory)
            std::filesystem::create_directory(dir.file("frames"));
        else if (!c.no_file)
            write_file(dir.file("frames"), c.contents);
        CommandResult r = run_sweep_binary({"--coordinates", "frames", "--coordinates-format",
                                            frame_format_name(c.format), "--write-structures", "-o", "old.csv",
                                            "ac.seq", "2007"},
                                           dir.path);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        // c.message follows the file name directly, so it has to bring its own separator and final
        // newline for the exact comparison to hold.
        std::string expected = "quenlix-sweep: frames";
        expected += c.message;
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(read_file(dir.file("old.csv")), "earlier table\n");
        for (const char* suffix : {".crd", ".psf", ".pdb", ".allatom.pdb"})
            EXPECT_FALSE(file_exists(dir.file(std::string("ac.seq") + suffix))) << suffix;
    }
}

// Files of quenlix, of quenlix-export, a PDB of several models and a LAMMPS
// dump: one row per frame and condition, the frames numbered in file order.
// The set-up's own coordinates (quenlix's .pdb) give the rows of the plain
// sweep; the export's files hold them moved rigidly into the export frame and
// taken to three decimals there, which gives the plain rows to rounding.
TEST_F(SweepFixture, CoordinatesOfEveryFormatGiveOneRowPerFrame)
{
    // What a frame's rows are held to: the plain sweep's, those to rounding, or only their number.
    enum class Rows { plain, near_plain, any };
    // Leaves seq.pdb and seq.crd in the directory for the cases below.
    CommandResult q = run_quenlix_binary({"seq", "300", "100", "2007"}, dir.path);
    ASSERT_EQ(q.status, 0) << q.out;
    std::string quenlix = QUENLIX_BINARY;
    // quenlix-export is expected beside the quenlix binary: the path up to and including the last
    // slash is kept. Without a slash, npos + 1 wraps to 0 and the bare name remains.
    CommandResult e = run_program({quenlix.substr(0, quenlix.rfind('/') + 1) + "quenlix-export", "seq"}, dir.path);
    ASSERT_EQ(e.status, 0) << e.err;
    const std::string pdb = read_file(dir.file("seq.std.pdb"));
    // Takes the text after the first line and before the first CONECT record, leaving the part
    // that can be repeated between MODEL and ENDMDL.
    const std::string atoms = pdb.substr(pdb.find('\n') + 1, pdb.find("CONECT") - pdb.find('\n') - 1);
    std::string models;
    // The three models are identical, so each frame must give the same near-plain rows and only
    // the frame number tells them apart.
    for (int m = 1; m <= 3; ++m)
        models += "MODEL     " + std::to_string(m) + "\n" + atoms + "ENDMDL\n";
    write_file(dir.file("models.pdb"), models);
    std::string dump;
    // 70 sites, the number a frame must have to fit the 12-base sequence.
    const int nsite = 6 * 12 - 2;
    // Timesteps run 0, 10, 20, 30, 40 while the expected frame numbers are 1 to 5, so a number
    // taken from the timestep would show up in the first column.
    for (int f = 0; f < 5; ++f) {
        dump += "ITEM: TIMESTEP\n" + std::to_string(f * 10) + "\nITEM: NUMBER OF ATOMS\n" + std::to_string(nsite) +
                "\nITEM: BOX BOUNDS ff ff ff\n-50 50\n-50 50\n-50 50\nITEM: ATOMS id mol xu yu zu\n";
        for (int i = nsite; i >= 1; --i)
            dump += std::to_string(i) + " 1 " + std::to_string(i * 0.1) + " 0.123456789012 -1.5\n";
    }
    write_file(dir.file("run.lammps.dump"), dump);
    // Two temperatures at the default salt: the header in plain_lines[0], then the two rows that
    // each frame is compared with.
    CommandResult plain = run_sweep_binary({"-t", "290,300", "seq", "2007"}, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<std::string> plain_lines = split(plain.out, '\n');
    const struct {
        const char* file;
        const char* format;
        int frames;
        Rows rows;
    } cases[] = {
        {"seq.pdb", "pdb", 1, Rows::plain},         {"seq.std.pdb", "auto", 1, Rows::near_plain},
        {"seq.cif", "cif", 1, Rows::near_plain},    {"models.pdb", "auto", 3, Rows::near_plain},
        {"seq.crd", "auto", 1, Rows::any},          {"seq.std.crd", "auto", 1, Rows::any},
        {"run.lammps.dump", "auto", 5, Rows::any}, {"run.lammps.dump", "lammps-dump", 5, Rows::any},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CommandResult r = run_sweep_binary({"--coordinates", c.file, "--coordinates-format", c.format, "-t", "290,300",
                                            "-o", "t.csv", "seq", "2007"},
                                           dir.path);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = split(read_file(dir.file("t.csv")), '\n');
        // Two conditions per frame, the header, and the empty piece after the last newline:
        // models.pdb with 3 frames gives 2 * 3 + 2 = 8.
        ASSERT_EQ(lines.size(), std::size_t(2 * c.frames + 2));
        EXPECT_EQ(lines[0], "frame," + plain_lines[0]);
        for (int f = 0; f < c.frames; ++f)
            for (int k = 0; k < 2; ++k) {
                // A frame's conditions stand together before the next frame begins. For f = 1 and
                // k = 1, the second frame at 300 K, this is lines[4].
                const std::string& line = lines[std::size_t(1 + 2 * f + k)];
                EXPECT_EQ(line.substr(0, line.find(',')), std::to_string(f + 1));
                // Without the frame number the row has the same columns as the plain sweep's.
                const std::string row = line.substr(line.find(',') + 1);
                const std::string& plain_row = plain_lines[std::size_t(1 + k)];
                if (c.rows == Rows::plain) {
                    // Compared as text, so every printed digit has to agree.
                    EXPECT_EQ(row, plain_row);
                }
                if (c.rows == Rows::near_plain) {
                    const std::vector<std::string> got = split(row, ',');
                    const std::vector<std::string> want = split(plain_row, ',');
                    ASSERT_EQ(got.size(), want.size());
                    // The column in the message counts from 1 in the full row, where the frame
                    // number is column 1; hence i + 2.
                    for (std::size_t i = 0; i < got.size(); ++i)
                        EXPECT_NEAR(std::stod(got[i]), std::stod(want[i]), 0.01) << "column " << i + 2;
                }
            }
    }
}

// A perturbed duplex of each model, 100 frames in a LAMMPS dump with every
// digit: one row per frame, each term as the plain evaluation of the tests
// gives it, to the last bit of the shortest printed form.
TEST_F(SweepFixture, PerturbedFramesAsThePlainEvaluation)
{
    const std::string sequence = "ACGTTGCAAGCTTAGCGCATGCAATCGGATCCAGT";
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        write_file(dir.file("seq"), sequence + "\n");
        // Built at 300 K and 100 mM. The sweep below is given neither -t nor -s, so the comparison
        // depends on its defaults being these same values.
        const RunState run = built_duplex(dir, sequence, model, 300, 100, unlimited_capacities);
        std::vector<Vec3> native;
        // The order of site_list fixes the atom ids written below (index + 1) and the order of the
        // positions passed to plain_energy; the two must stay the same.
        for (const Atom& a : site_list(run.sys))
            native.push_back({a.x, a.y, a.z});
        // A fixed seed for each model makes the frames repeat from run to run. Another standard
        // library may draw other offsets, which does no harm, as both sides use the same
        // positions.
        std::mt19937_64 rng{unsigned(model)};
        std::string dump;
        std::vector<std::vector<Vec3>> frames;
        char line[128];
        for (int f = 0; f < 100; ++f) {
            // Grows evenly from 0.1 in the first frame to 0.1 + 1.4 = 1.5 in the last, so the set
            // runs from nearly built to strongly distorted.
            const double amplitude = 0.1 + 1.4 * f / 99.0;
            std::uniform_real_distribution<double> d(-amplitude, amplitude);
            std::vector<Vec3> sites = native;
            for (Vec3& v : sites)
                v = {v.x + d(rng), v.y + d(rng), v.z + d(rng)};
            dump += "ITEM: TIMESTEP\n" + std::to_string(f) + "\nITEM: NUMBER OF ATOMS\n" +
                    std::to_string(sites.size()) + "\nITEM: BOX BOUNDS ff ff ff\n-99 99\n-99 99\n-99 99\n" +
                    "ITEM: ATOMS id x y z\n";
            for (std::size_t s = 0; s < sites.size(); ++s) {
                // Seventeen significant digits are enough to restore any double exactly. With
                // fewer, the sweep would evaluate slightly different positions and the exact
                // comparison below would fail.
                std::snprintf(line, sizeof line, "%zu %.17g %.17g %.17g\n", s + 1, sites[s].x, sites[s].y, sites[s].z);
                dump += line;
            }
            frames.push_back(sites);
        }
        write_file(dir.file("perturbed.dump"), dump);
        CommandResult r = run_sweep_binary({"--coordinates", "perturbed.dump", "seq", std::to_string(model)}, dir.path);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = split(r.out, '\n');
        // The header, 100 rows and the empty piece after the last newline.
        ASSERT_EQ(lines.size(), 102u);
        for (int f = 0; f < 100; ++f) {
            const std::vector<std::string> field = split(lines[std::size_t(f + 1)], ',');
            ASSERT_EQ(field.size(), 19u);
            EXPECT_EQ(field[0], std::to_string(f + 1));
            const BoxEnergy want = plain_energy(run, frames[std::size_t(f)], run.settings.solution);
            // Listed in the order of the table's energy columns. The leading frame number moves
            // them up by one, so e_bond is field 7 and e_total field 15.
            const double terms[] = {want.e_bond,                    want.e_bend,
                                    want.e_torsion,                 want.nonbonded.e_stacking,
                                    want.nonbonded.e_base_pairing,  want.nonbonded.e_excluded_volume,
                                    want.nonbonded.e_electrostatic, want.nonbonded.e_solvent,
                                    want.e_total};
            // Exact equality is intended: the printed form restores the same double, so a
            // difference in the last bit, such as from adding terms in another order, fails.
            for (std::size_t t = 0; t < 9; ++t)
                EXPECT_EQ(number(field[7 + t]), terms[t]) << "frame " << f + 1 << ", column " << 7 + t;
        }
    }
}

// The order parameters of a dump's frames, against the plain computation:
// pairs stretched, strands apart, a periodic box where the nearest image of
// the second strand lies beside the first, the same frame in a box that is
// not periodic, and coordinates wrapped into the box; under two pair factors.
TEST_F(SweepFixture, OrderParametersOfFramesAsThePlainComputation)
{
    const BuiltModel built = duplex_sites("ACGTTGCAAGCT");
    const double side = 104;
    // Holds each frame twice, since the file may place a strand at a distant image or wrap it,
    // while the plain computation gets positions that already lie together.
    struct FrameCase {
        const char* name;
        const char* flags;      // of the BOX BOUNDS item
        double lo, hi;          // its bounds, every axis
        std::vector<Vec3> r;    // as written
        std::vector<Vec3> whole; // the same frame at the nearest images, for the plain computation
    };
    // The checks at the end pick cases by index (1 stretched, 3 nearest_image, 4
    // no_periodic_axis), so a new case belongs at the end.
    std::vector<FrameCase> cases;
    const std::vector<Vec3> r0 = built_positions(built);
    cases.push_back({"built", "ff ff ff", -99, 99, r0, r0});
    std::vector<Vec3> r = r0;
    // The two stretches lie on either side of the second factor: 1.5 exceeds both 1.2 and 1.3,
    // while 1.25 exceeds only 1.2. Of 12 pairs, 10 count as paired under 1.2 and 11 under 1.3.
    stretch_pair(built, r, 2, 1.5);
    stretch_pair(built, r, 7, 1.25);
    cases.push_back({"stretched", "ff ff ff", -99, 99, r, r});
    r = r0;
    // 35 is less than half the side, 104 / 2 = 52, so the strand is compared where it stands even
    // though the box is periodic.
    shift_strand(built, r, 1, {35, 0, 0});
    cases.push_back({"apart", "pp pp pp", -side / 2, side / 2, r, r});
    r = r0;
    // Moved by exactly one side along x and back one along z, so the nearest image falls on the
    // built place. That is why the plain computation gets r0.
    shift_strand(built, r, 1, {side, 0, -side});
    cases.push_back({"nearest_image", "pp pp pp", -side / 2, side / 2, r, r0});
    // The same positions without periodic axes have no images: the strands really are a box length
    // apart, and the plain computation gets r itself.
    cases.push_back({"no_periodic_axis", "ff ff ff", -side / 2, side / 2, r, r});
    r = r0;
    // Both strands are moved by about the same amount, the second 3 further along x, so they stay
    // close together while the frame shifts towards the middle of the box from 0 to 104.
    shift_strand(built, r, 0, {50, 50, 50});
    shift_strand(built, r, 1, {53, 50, 50});
    std::vector<Vec3> wrapped = r;
    // Subtracting whole sides brings each coordinate into the range from 0 to 104: 107 would
    // become 3, and -1 would become 103. The unwrapped r is kept for the plain computation.
    for (Vec3& p : wrapped)
        p = {p.x - side * std::floor(p.x / side), p.y - side * std::floor(p.y / side),
             p.z - side * std::floor(p.z / side)};
    cases.push_back({"wrapped", "pp pp pp", 0, side, wrapped, r});

    std::string dump;
    char line[160];
    for (std::size_t f = 0; f < cases.size(); ++f) {
        const FrameCase& c = cases[f];
        // line first holds the bounds, used once for each axis; they must be appended to dump
        // before the atom loop overwrites the buffer.
        std::snprintf(line, sizeof line, "%.17g %.17g\n", c.lo, c.hi);
        dump += "ITEM: TIMESTEP\n" + std::to_string(f) + "\nITEM: NUMBER OF ATOMS\n" + std::to_string(c.r.size()) +
                "\nITEM: BOX BOUNDS " + c.flags + "\n" + line + line + line + "ITEM: ATOMS id xu yu zu\n";
        for (std::size_t k = 0; k < c.r.size(); ++k) {
            std::snprintf(line, sizeof line, "%zu %.17g %.17g %.17g\n", k + 1, c.r[k].x, c.r[k].y, c.r[k].z);
            dump += line;
        }
    }
    write_file(dir.file("order.dump"), dump);
    for (double factor : {1.2, 1.3}) {
        SCOPED_TRACE(factor);
        std::vector<std::string> args{"--coordinates", "order.dump", "seq", "2009"};
        // The factor 1.2 is run without the option, so that round also pins the default. Comparing
        // with != is exact here because both sides come from the same literal.
        if (factor != 1.2)
            args.push_back("--pair-factor=1.3");
        CommandResult result = run_sweep_binary(args, dir.path);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> lines = split(result.out, '\n');
        // One condition, so one row per frame, plus the header and the empty last piece.
        ASSERT_EQ(lines.size(), cases.size() + 2);
        EXPECT_EQ(lines[0].substr(lines[0].rfind("e_total")),
                  "e_total,paired_fraction,paired_count,strand_separation");
        for (std::size_t f = 0; f < cases.size(); ++f) {
            SCOPED_TRACE(cases[f].name);
            const std::vector<std::string> field = split(lines[f + 1], ',');
            ASSERT_EQ(field.size(), 19u);
            const PlainOrder want = plain_order(built, cases[f].whole, factor);
            // Compared as text, which also requires the count to be printed as an integer.
            EXPECT_EQ(field[17], std::to_string(want.paired));
            // The same division of a whole number by 12, so the doubles must be equal.
            EXPECT_EQ(number(field[16]), want.paired / 12.0);
            // The tolerance is absolute near zero and relative for large distances: at a
            // separation of 35 it is 3.6e-8.
            EXPECT_NEAR(number(field[18]), want.separation, 1e-9 * (1 + want.separation));
        }
    }
    // The cases themselves: what each shows.
    EXPECT_EQ(plain_order(built, cases[1].whole, 1.2).paired, 10);
    EXPECT_EQ(plain_order(built, cases[1].whole, 1.3).paired, 11);
    // Together with the next line, this shows that the box flags decide the result: the same
    // written positions give 12 pairs through the nearest image and none without periodic axes.
    EXPECT_EQ(plain_order(built, cases[3].whole, 1.2).paired, 12);
    EXPECT_EQ(plain_order(built, cases[4].whole, 1.2).paired, 0);
}

// A FASTA record gives the rows of a plain file of its bases; a file of
// several records needs the choice.
TEST_F(SweepFixture, ReadsTheChosenFastaRecord)
{
    write_file(dir.file("plain.seq"), "ACGTTGCAAGCT\n");
    // The second record holds the bases of plain.seq in lower case and over two lines, with
    // further words after its name. The first record differs, so choosing the wrong one would
    // change the rows.
    write_file(dir.file("two.fa"), ">first\nGGGG\n>second of two\nacgttgca\nAGCT\n");
    CommandResult plain = run_sweep_binary({"-s", "0,150", "plain.seq", "2009"}, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The record is chosen by the first word of its header line, "second", not by the full text
    // "second of two".
    CommandResult chosen = run_sweep_binary({"-s", "0,150", "--record", "second", "two.fa", "2009"}, dir.path);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.err, "");
    EXPECT_EQ(chosen.out, plain.out);

    // Without --record the sweep does not fall back on the first record; it stops with status 1
    // and lists the names to choose from.
    CommandResult both = run_sweep_binary({"two.fa", "2009"}, dir.path);
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err, "quenlix-sweep: two.fa holds 2 records (first, second); choose one with --record NAME\n");
}

} // namespace
} // namespace quenlix::test
