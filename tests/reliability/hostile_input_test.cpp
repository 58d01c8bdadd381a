// Hostile input through the built binary: sequence files and parameter files
// that are binary, empty, truncated, oversized or malformed. Each run ends
// with its own message and status, never with a signal, and a file is either
// read as it stands or refused, never misread.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "reliability/sanitizer_build.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

const char* const outputs[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};

// The banner as the golden runs hold it: the first twelve lines of a report.
std::string banner_text()
{
    const std::string report = read_file(source_dir() + "/tests/golden/short.seq_300_100_2007.out");
    std::size_t end = 0;
    for (int line = 0; line < 12; ++line)
        end = report.find('\n', end) + 1;
    return report.substr(0, end);
}

std::string shipped_parameters() { return read_file(source_dir() + "/examples/coarse_grain.param"); }

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// The shipped file with line `number` (1-based) replaced by `text`, which
// carries its own line end.
std::string shipped_with_line(int number, const std::string& text)
{
    std::vector<std::string> lines = lines_of(shipped_parameters());
    lines.at(std::size_t(number - 1)) = text;
    std::string joined;
    for (const std::string& l : lines)
        joined += l;
    return joined;
}

// Every byte value once, in order, but for the eight base letters.
std::string all_bytes_but_bases()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (std::string("acgtACGT").find(char(b)) == std::string::npos)
            bytes += char(b);
    return bytes;
}

std::string cannot_open(const std::string& name)
{
    return "The file " + name + " does not exist or cannot be opened.\n";
}

std::string without_date(const std::string& out)
{
    return std::regex_replace(out, std::regex("Date and Time: [^\n]*\n"), "Date and Time: -\n");
}

// A run that hangs is stopped after a minute and ends with status 124.
CommandResult run_in(const ScratchDir& dir, const std::string& sequence_file = "seq")
{
    return run_program({"timeout", "60", QUENLIX_BINARY, sequence_file, "300", "100", "2009"}, dir.path);
}

TEST(HostileInput, SequenceFilesThatHoldNoSequence)
{
    struct Case {
        const char* what;
        std::string argument;
        void (*make)(const ScratchDir&);
        int status;
        std::string message;
        std::string warnings; // on standard error: the letters skipped, each kind once
    };
    const std::string skipped = "quenlix: warning: seq line ";
    const std::string only_bases = " skipped; only a, c, g and t are bases\n";
    const Case cases[] = {
        {"only N", "seq", [](const ScratchDir& d) { write_file(d.file("seq"), "NNNNNNNNNN\nNNNN\r\nnnn\n"); }, 11,
         "ERROR: cannot allocate memory for atom\n", skipped + "1: N" + only_bases},
        // Line 2 starts after byte 10; its first letters other than bases are B, N and U.
        {"binary without base letters", "seq",
         [](const ScratchDir& d) { write_file(d.file("seq"), all_bytes_but_bases()); }, 11,
         "ERROR: cannot allocate memory for atom\n",
         skipped + "2: U skipped, not read as T; only a, c, g and t are bases\n" + skipped + "2: N" + only_bases +
             skipped + "2: B" + only_bases},
        {"a directory", "seq", [](const ScratchDir& d) { ::mkdir(d.file("seq").c_str(), 0755); }, 1,
         cannot_open("seq"), ""},
        // An endless device would be read for ever.
        {"an endless device", "/dev/zero", [](const ScratchDir&) {}, 1, cannot_open("/dev/zero"), ""},
        {"an empty name", "", [](const ScratchDir&) {}, 1, cannot_open(""), ""},
    };
    const std::string banner = banner_text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir.file("coarse_grain.param"), shipped_parameters());
        c.make(dir);
        const CommandResult r = run_in(dir, c.argument);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, banner + c.message);
        EXPECT_EQ(r.err, c.warnings);
        for (const char* ext : outputs)
            EXPECT_FALSE(file_exists(dir.file("seq" + std::string(ext)))) << ext;
    }
}

// Bytes outside the ASCII letters, NUL among them, are skipped one by one.
TEST(HostileInput, BinarySequenceFileGivesItsBaseLetters)
{
    ScratchDir dir;
    write_file(dir.file("coarse_grain.param"), shipped_parameters());
    std::string bytes;
    for (int b = 255; b >= 0; --b)
        bytes += char(b);
    write_file(dir.file("seq"), bytes);
    const CommandResult r = run_in(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Sequence (8 bp):\nTGCAT GCA\n\n"), std::string::npos) << r.out;
}

// Each case is the shipped file with one change; the structure files are
// written before the parameter file is read.
TEST(HostileInput, MalformedParameterFilesAreRefusedWithTheirLine)
{
    struct Case {
        const char* what;
        std::string contents;
        std::string message;
    };
    const std::string file = "ERROR: configuration file coarse_grain.param";
    const std::string bytes = all_bytes_but_bases();
    const Case cases[] = {
        {"empty", "", file + ", line 1: expected the number of atom types, found the end of the file\n"},
        // The title ends at byte 10; \v \f \r are blanks; the field shows 18 unprintable bytes.
        {"binary", bytes,
         file + ", line 2: expected the number of atom types, found \"" + std::string(18, '?') + "\"\n"},
        {"more types than type numbers", shipped_with_line(2, "301 site types\n"),
         file + ", line 2: expected the number of atom types, found 301, more than the 300 type numbers\n"},
        {"huge type count", shipped_with_line(2, "2147483647 site types\n"),
         file + ", line 2: expected the number of atom types, found 2147483647, more records than the rest of the file "
                "can hold\n"},
        {"count beyond 32 bits", shipped_with_line(9, "99999999999999999999 bonds\n"),
         file + ", line 9: expected the number of bond records, found \"99999999999999999999\"\n"},
        {"negative count", shipped_with_line(15, "-5 bends\n"),
         file + ", line 15: expected the number of bend records, found the negative count -5\n"},
        {"non-numeric count", shipped_with_line(22, "five dihedrals\n"),
         file + ", line 22: expected the number of dihedral records, found \"five\"\n"},
        {"type number 300", shipped_with_line(8, "300  C  110.0964\n"),
         file + ", line 8: expected a type number from 0 to 299, found 300\n"},
        {"negative type number", shipped_with_line(3, "-1  P   94.9696\n"),
         file + ", line 3: expected a type number from 0 to 299, found -1\n"},
        {"type number beyond 32 bits", shipped_with_line(4, "4294967298  S   83.1104\n"),
         file + ", line 4: expected the type number of an atom type, found \"4294967298\"\n"},
        {"non-numeric mass", shipped_with_line(5, "3  A  heavy\n"),
         file + ", line 5: expected the mass of an atom type, found \"heavy\"\n"},
        {"non-numeric force constant", shipped_with_line(11, "S  A   fifteen   6.43\n"),
         file + ", line 11: expected the force constant of a bond record, found \"fifteen\"\n"},
        {"NaN angle", shipped_with_line(20, "S  P  S   12.0   NaN\n"),
         file + ", line 20: expected the angle of a bend record, found \"NaN\"\n"},
        {"infinite phase", shipped_with_line(27, "P  S  P  S   0.8  1.0 -inf\n"),
         file + ", line 27: expected the phase of a dihedral record, found \"-inf\"\n"},
        {"number beyond double", shipped_with_line(32, "A  -0.40  2.9e400\n"),
         file + ", line 32: expected the half minimum distance of a non-bonded record, found \"2.9e400\"\n"},
        {"undeclared per-type name", shipped_with_line(38, "X  -0.15  3.10\n"),
         file + ", line 38: expected the name of a declared atom type, found \"X\"\n"},
    };
    const std::string banner = banner_text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir.file("seq"), "ACGT\n");
        write_file(dir.file("coarse_grain.param"), c.contents);
        const CommandResult r = run_in(dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner + c.message);
        EXPECT_EQ(r.err, "");
        for (const char* ext : outputs)
            EXPECT_TRUE(file_exists(dir.file("seq" + std::string(ext)))) << ext;
    }
}

// Only a regular file is read: a device would never end, a pipe without a
// writer would never start.
TEST(HostileInput, ParameterFileThatIsNoRegularFile)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a directory", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }},
        {"an endless device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"a pipe without a writer", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    };
    const std::string banner = banner_text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir.file("seq"), "ACGT\n");
        c.make(dir.file("coarse_grain.param"));
        const CommandResult r = run_in(dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner + "ERROR: configuration file coarse_grain.param does not exist!!!\n");
    }
}

// The shipped file cut after every line and in the middle of every line: the
// run stops at the first field the file no longer holds, on a line no later
// than the cut, or, where the cut leaves a complete file, goes through.
TEST(HostileInput, TruncatedParameterFiles)
{
    const std::string shipped = shipped_parameters();
    const std::vector<std::string> lines = lines_of(shipped);
    ASSERT_GT(lines.size(), 40u);
    struct Cut {
        std::size_t bytes; // kept from the start of the file
        int line;          // the line the cut falls on (1-based)
    };
    std::vector<Cut> cuts;
    std::size_t at = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        cuts.push_back({at, int(n) + (n == 0 ? 1 : 0)});        // after line n (before line n + 1)
        cuts.push_back({at + lines[n].size() / 2, int(n) + 1}); // inside line n + 1
        at += lines[n].size();
    }
    const std::string last = lines.back();
    const std::size_t last_start = shipped.size() - last.size();
    const std::regex refusal("ERROR: configuration file coarse_grain\\.param, line ([0-9]+): expected [^\n]+, "
                             "found [^\n]+\n");
    const std::string banner = banner_text();
    for (const Cut& cut : cuts) {
        const std::string kept = shipped.substr(0, cut.bytes);
        SCOPED_TRACE(testing::Message() << cut.bytes << " bytes, ending ..."
                                        << kept.substr(kept.size() > 40 ? kept.size() - 40 : 0));
        ScratchDir dir;
        write_file(dir.file("seq"), "ACGT\n");
        write_file(dir.file("coarse_grain.param"), kept);
        const CommandResult r = run_in(dir);
        // Only a cut after the last count leaves every section in place.
        if (cut.bytes > last_start) {
            EXPECT_EQ(r.status, 0);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(r.out.substr(0, banner.size()), banner);
        const std::string message = r.out.substr(banner.size());
        std::smatch m;
        ASSERT_TRUE(std::regex_match(message, m, refusal)) << message;
        const int line = std::stoi(m[1]);
        EXPECT_GE(line, 1);
        EXPECT_LE(line, cut.line);
    }
}

// A line of any length is skipped whole: whatever stands after its first
// characters is never read as a field.
TEST(HostileInput, OverlongSkippedLinesAreSkippedWhole)
{
    // Past any line buffer, text that would read as valid records.
    const std::string tail = std::string(100000, 'x') + " 3 1 P 1.0 2 S 2.0 NBFIX 1 P S 1 1";
    struct Case {
        const char* what;
        int line;
        std::string text;
    };
    const Case cases[] = {
        {"title", 1, "title " + tail + "\n"},
        {"comment after a count", 9, "5 " + tail + "\n"},
        {"header of the first per-type set", 29, "header " + tail + "\n"},
        {"header of the second per-type set", 36, "header " + tail + "\n"},
        {"comment after the last count", 42, "0 " + tail + "\n"},
    };
    ScratchDir reference;
    write_file(reference.file("seq"), "ACGTTGCA\n");
    write_file(reference.file("coarse_grain.param"), shipped_parameters());
    const CommandResult expected = run_in(reference);
    ASSERT_EQ(expected.status, 0) << expected.out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir.file("seq"), "ACGTTGCA\n");
        write_file(dir.file("coarse_grain.param"), shipped_with_line(c.line, c.text));
        const CommandResult r = run_in(dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(without_date(r.out), without_date(expected.out));
    }
}


// Coordinates files of one endless line: a device of zeros under a memory
// limit, and a sparse file of 5 GB. Each is refused at once, at the first
// line longer than any format writes, its bytes shown printably; nothing
// reads on until memory runs out, and nothing says "empty".
TEST(HostileInput, CoordinatesFilesOfOneEndlessLine)
{
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGTTGCA\n");
    write_file(dir.file("coarse_grain.param"), shipped_parameters());
    write_file(dir.file("sparse"), "");
    ASSERT_EQ(::truncate(dir.file("sparse").c_str(), off_t(5) << 30), 0);
    std::string zeros;
    for (int k = 0; k < 40; ++k)
        zeros += "\\000";
    const std::string refusal = ", line 1: the line is longer than 65536 bytes, more than any line of the formats "
                                "read (it begins \"" + zeros + "...\")\n";
    for (const char* file : {"/dev/zero", "sparse"}) {
        SCOPED_TRACE(file);
        // A limit of 2 GB binds the plain build; a sanitizer build reserves
        // more address space than that, and runs without it.
        const CommandResult r = run_program({QUENLIX_SWEEP_BINARY, "--coordinates", file, "seq", "2007"}, dir.path,
                                            address_sanitizer_build ? "" : "ulimit -v 2000000;");
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("quenlix-sweep: ") + file + refusal);
    }
}
} // namespace
} // namespace quenlix::test
