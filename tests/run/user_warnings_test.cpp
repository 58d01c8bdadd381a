// quenlix's warnings as the user sees them: one line each on standard error
// for a FASTA header, a second record, the letters skipped and a temperature
// or salt that looks given in another unit, while standard output, the four
// files and the status stay those of the same run without the warning.
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace quenlix::test {
namespace {

// Each suffix is added to the whole sequence file name, so seq.fa gives seq.fa.crd and not
// seq.crd.
const char* const structure_files[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};

// Two runs may fall in different seconds, so the date line is replaced by a fixed text before
// their outputs are compared. Output without such a line comes back unchanged.
std::string without_date(const std::string& out)
{
    static const std::regex date("\nDate and Time: [^\n]*\n");
    return std::regex_replace(out, date, "\nDate and Time: (date)\n");
}

// The contents always go to seq.fa, so args must name that file. The run starts inside the
// directory, which lets it find the parameter file by its bare name and makes the warnings show
// the short file name.
CommandResult run_in(const ScratchDir& dir, const std::string& contents, const std::vector<std::string>& args)
{
    write_file(dir.file("coarse_grain.param"), read_file(source_dir() + "/examples/coarse_grain.param"));
    write_file(dir.file("seq.fa"), contents);
    return run_quenlix_binary(args, dir.path);
}

// Each file against a plain file of the bases quenlix reads from it.
TEST(UserWarnings, SequenceFileHeadersRecordsAndSkippedLetters)
{
    struct Case {
        std::string contents;
        // Worked example: ">one" has none of the four letters and ">two" gives one T, so ACGT, T
        // and TTGG join to ACGTTTTGG.
        std::string bases; // as quenlix reads them: every a, c, g, t, header letters included
        std::string warnings;
    };
    // The warnings are put together from these pieces, and the line number goes between the first
    // and the rest.
    const std::string w = "quenlix: warning: seq.fa line ";
    const std::string header = " as a FASTA header or comment does; its letters a, c, g and t are read as bases all "
                               "the same\n";
    const std::string only = " skipped; only a, c, g and t are bases\n";
    const Case cases[] = {
        {"ACGTTGCA\n", "ACGTTGCA", ""},
        {">chr1\nGATTACA\n", "CGATTACA", w + "1 starts with '>'," + header},
        {"; made by hand\nGATTACA\n", "AAGATTACA", w + "1 starts with ';'," + header},
        {">one\nACGT\n>two\nTTGG\n", "ACGTTTTGG",
         w + "1 starts with '>'," + header + w + "3 starts a second FASTA record; the records are read as one "
                                             "sequence\n"},
        {"ACGU\nGGNNC\nAURY\n", "ACGGGCA",
         w + "1: U skipped, not read as T; only a, c, g and t are bases\n" + w + "2: N" + only + w + "3: R" + only},
        {"acgt\nacgn\n", "ACGTACG", w + "2: n" + only},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        // Both runs use the name seq.fa, because the report prints it, so they need separate
        // directories to keep one from overwriting the other's files.
        ScratchDir dir, plain;
        const std::vector<std::string> args{"seq.fa", "300", "100", "2007"};
        CommandResult r = run_in(dir, c.contents, args);
        CommandResult p = run_in(plain, c.bases + "\n", args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.warnings);
        // The plain file must warn of nothing, or it would be no baseline for the run with
        // warnings.
        EXPECT_EQ(p.err, "");
        EXPECT_EQ(without_date(r.out), without_date(p.out));
        for (const char* suffix : structure_files)
            EXPECT_TRUE(read_file(dir.file(std::string("seq.fa") + suffix)) ==
                        read_file(plain.file(std::string("seq.fa") + suffix)))
                << suffix;
    }
}

// The limits themselves, 200 and 500 K, 1 and 5000 mM, give no warning; the values just past them
// do. Zero salt is accepted silently under model 2009.
TEST(UserWarnings, TemperatureAndSaltInAnotherUnit)
{
    struct Case {
        const char* t;
        const char* n;
        const char* model;
        std::string warnings;
    };
    const std::string w = "quenlix: warning: ";
    // The suggested values follow from the input: 25 + 273.15 = 298.15 K, and 0.1 mol/L times 1000
    // = 100 mM. Negative salt gets no such suggestion, and it is tried under model 2007 because
    // model 2009 refuses it with the usage text. When both values look wrong, the temperature
    // warning comes first.
    const Case cases[] = {
        {"200", "1", "2007", ""},
        {"500", "5000", "2007", ""},
        {"300", "0", "2009", ""},
        {"25", "100", "2007",
         w + "temperature 25 K is below 200 K; temperatures are in kelvin, not degrees Celsius (25 °C would be 298.15 K)\n"},
        {"199.5", "100", "2009",
         w + "temperature 199.5 K is below 200 K; temperatures are in kelvin, not degrees Celsius (199.5 °C would be "
             "472.65 K)\n"},
        {"500.5", "100", "2007", w + "temperature 500.5 K is above 500 K; temperatures are in kelvin\n"},
        {"300", "0.1", "2007",
         w + "salt 0.1 mM is below 1 mM; concentrations are in mM (millimoles per litre), not mol/L (0.1 mol/L would "
             "be 100 mM)\n"},
        {"300", "-5", "2007", w + "salt -5 mM is below 1 mM, and negative; concentrations are in mM (millimoles per "
                                  "litre)\n"},
        {"300", "5001", "2007", w + "salt 5001 mM is above 5000 mM; concentrations are in mM (millimoles per litre)\n"},
        {"37", "0.15", "2009",
         w + "temperature 37 K is below 200 K; temperatures are in kelvin, not degrees Celsius (37 °C would be 310.15 "
             "K)\n" + w + "salt 0.15 mM is below 1 mM; concentrations are in mM (millimoles per litre), not mol/L "
                          "(0.15 mol/L would be 150 mM)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.t) + " K " + c.n + " mM " + c.model);
        ScratchDir dir;
        CommandResult r = run_in(dir, "ACGTTGCAAG\n", {"seq.fa", c.t, c.n, c.model});
        // A warning must not stop the run: the status stays 0 and the report still reaches its
        // total.
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.err, c.warnings);
        EXPECT_NE(r.out.find("Total potential energy:"), std::string::npos);
    }
}

} // namespace
} // namespace quenlix::test
