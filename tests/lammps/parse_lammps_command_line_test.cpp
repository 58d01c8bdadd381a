// parse_lammps_command_line: the operands, the options in their spellings,
// and a message naming the wrong argument.
#include "lammps/lammps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlix::test {
namespace {

// Feeds short argument lists to the command-line parser and compares the returned action, options
// and error text with tables of expected values. The helper gives each list the shape that main
// receives, so options, operands and the "--" separator go in as a shell would pass them. The
// operands stand in the order SEQFILE T N MODEL, with options before, between or after them. The
// last test leaves the parser aside and measures the help text line by line.
LammpsCommand parse(std::vector<std::string> args)
{
    // Index 0 is the program's place in argv. The insertion has to come before any pointer is
    // taken, because it can move the strings in memory.
    args.insert(args.begin(), "quenlix-lammps");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The closing null pointer is what main guarantees at argv[argc]. It is not counted: four
    // arguments give an argc of 5 and an argv of 6 pointers.
    argv.push_back(nullptr);
    // The pointers lead into args, which is destroyed on return, so the result may not keep any of
    // them.
    return parse_lammps_command_line(int(args.size()), argv.data());
}

TEST(ParseLammpsCommandLine, OperandsAndOptions)
{
    // Without -o the base is the sequence file name, and without --param parfile stays empty. The
    // fourth row gives the output twice, as -ob and then -o c, and the later one counts. A
    // negative number such as -20 is an operand, not an option, and after "--" so is -seq.
    struct Case {
        std::vector<std::string> args;
        const char* base;
        const char* parfile;
        double temperature, salt_mM;
        int model;
    } cases[] = {
        {{"seq.txt", "300", "100", "2009"}, "seq.txt", "", 300, 100, 2009},
        {{"-o", "out/run", "seq", "+280.5", "0", "2007"}, "out/run", "", 280.5, 0, 2007},
        {{"seq", "310", "-20", "2007", "--output=b", "--param", "p/x.param"}, "b", "p/x.param", 310, -20, 2007},
        {{"-ob", "--param=q", "-o", "c", "seq", "1e2", "1.5e2", "2009"}, "c", "q", 100, 150, 2009},
        {{"--", "-seq", "300", "100", "2009"}, "-seq", "", 300, 100, 2009},
        {{"-o", "my runs/b", "my seq", "300", "100", "2009"}, "my runs/b", "", 300, 100, 2009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        LammpsCommand r = parse(c.args);
        // An assertion, so that a refused command line ends the test with the parser's own message
        // instead of a row of mismatched options.
        ASSERT_EQ(r.action, CommandAction::run) << r.error;
        EXPECT_EQ(r.options.base, c.base);
        EXPECT_EQ(r.options.parfile, c.parfile);
        // Exact comparison works here because the numbers in the table, 280.5 included, have exact
        // binary values.
        EXPECT_EQ(r.options.temperature, c.temperature);
        EXPECT_EQ(r.options.salt_mM, c.salt_mM);
        EXPECT_EQ(r.options.model_version, c.model);
        EXPECT_EQ(r.options.record, "");
    }
    // A FASTA record, by either spelling.
    EXPECT_EQ(parse({"-r", "chr2", "seq.fa", "300", "100", "2009"}).options.record, "chr2");
    EXPECT_EQ(parse({"seq.fa", "300", "100", "2009", "--record=chr2"}).options.record, "chr2");
    // One atom type per site, anywhere on the line; off by default.
    EXPECT_FALSE(parse({"seq", "300", "100", "2009"}).options.site_types);
    EXPECT_TRUE(parse({"--site-types", "seq", "300", "100", "2009"}).options.site_types);
    EXPECT_TRUE(parse({"seq", "300", "100", "2009", "--site-types", "-o", "b"}).options.site_types);
}

TEST(ParseLammpsCommandLine, HelpAndVersionActAtOnce)
{
    // The unknown option after --help is not reported. In the next line -h wins although three
    // operands are missing, so the operand count cannot be judged before -h has been seen.
    EXPECT_EQ(parse({"--help", "--bogus"}).action, CommandAction::help);
    EXPECT_EQ(parse({"seq", "-h"}).action, CommandAction::help);
    EXPECT_EQ(parse({"-V"}).action, CommandAction::version);
    EXPECT_EQ(parse({"--version", "x"}).action, CommandAction::version);
}

TEST(ParseLammpsCommandLine, ErrorsNameTheArgument)
{
    // The message is compared whole, without the tool's name, which the program puts in front when
    // it prints it. The name check looks at the last path component of the base: runs/a$b is
    // refused as 'a$b', while the table of good lines accepts "my runs/b", and also "my seq" as a
    // sequence file once -o names the output.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "expected SEQFILE T N MODEL"},
        {{"seq", "300", "100"}, "expected SEQFILE T N MODEL"},
        {{"seq", "300", "100", "2009", "extra"}, "too many arguments: expected SEQFILE T N MODEL"},
        {{"seq", "300K", "100", "2009"}, "T must be a temperature in K, not '300K'"},
        {{"seq", "300", "", "2009"}, "N must be a salt concentration in mM, not ''"},
        {{"seq", "300", "100", "2008"}, "MODEL must be 2007 or 2009, not '2008'"},
        {{"--bogus", "seq", "300", "100", "2009"}, "unknown option '--bogus'"},
        {{"-x", "seq", "300", "100", "2009"}, "unknown option '-x'"},
        {{"seq", "300", "100", "2009", "-o"}, "option '-o' needs a value"},
        {{"--param=", "seq", "300", "100", "2009"}, "option '--param' needs a non-empty value"},
        {{"--record=", "seq", "300", "100", "2009"}, "option '--record' needs a non-empty value"},
        {{"seq", "300", "100", "2009", "-r"}, "option '-r' needs a value"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"-o", "dir/", "seq", "300", "100", "2009"}, "--output: 'dir/' names a directory, not a base name"},
        {{"", "300", "100", "2009"}, "empty sequence file name"},
        {{"my seq", "300", "100", "2009"},
         "SEQFILE: a LAMMPS input script cannot name 'my seq' (blanks, quotes, '#', '$' and '&' are not allowed); "
         "name the files with -o BASE"},
        {{"-o", "runs/a$b", "seq", "300", "100", "2009"},
         "--output: a LAMMPS input script cannot name 'a$b' (blanks, quotes, '#', '$' and '&' are not allowed)"},
    };
    for (const Case& c : cases) {
        LammpsCommand r = parse(c.args);
        EXPECT_EQ(r.action, CommandAction::usage_error) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
}

// The help fits a terminal of 80 columns: no line over 79 characters (Å is
// one), and no line of a paragraph broken far short of the margin (one
// that ends a sentence or an introduction may be short).
TEST(ParseLammpsCommandLine, HelpWrapsWithinSeventyNineColumns)
{
    const std::string help = lammps_help_text();
    // Holds the line before only if it was prose. A blank or indented line empties it, so lines of
    // different paragraphs are not compared.
    std::string previous;
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = help.find('\n', at);
        // Must stop the test: with end at npos, end + 1 would wrap to 0 and the loop would start
        // over for ever.
        ASSERT_NE(end, std::string::npos) << "the help ends with a line end";
        const std::string line = help.substr(at, end - at);
        std::size_t columns = 0;
        // Counts the bytes that begin a UTF-8 character. Å is C3 85: C3 counts, while 85 has the
        // top bits 10 of a continuation byte and is passed over.
        for (unsigned char c : line)
            columns += (c & 0xC0) != 0x80;
        EXPECT_LE(columns, 79u) << line;
        const bool prose = !line.empty() && line[0] != ' ';
        // The length is in bytes. A line of 49 that ends in a plain word and is followed by more
        // prose is reported, one of 50 is not.
        if (prose && !previous.empty() && previous.size() < 50 && previous.back() != '.' && previous.back() != ':') {
            ADD_FAILURE() << "broken early: \"" << previous << "\" before \"" << line << "\"";
        }
        previous = prose ? line : "";
        at = end + 1;
    }
}

} // namespace
} // namespace quenlix::test
