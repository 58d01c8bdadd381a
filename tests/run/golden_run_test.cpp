// Whole runs of the binary against checked-in outputs: the console text (the
// date line aside) and the four structure files, byte for byte.
//
// To write the files anew after an intended change, run this test with
// QUENLIX_WRITE_GOLDEN=1 and review the diff under tests/golden/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace quenlix::test {
namespace {

std::string golden(const std::string& name) { return source_dir() + "/tests/golden/" + name; }

// Sequence files: the shipped example and the ones under tests/golden/.
std::string sequence_path(const std::string& name)
{
    return name == "example.seq" ? source_dir() + "/examples/example.seq" : golden(name);
}

// The date line is the one part of a run's output that changes.
std::string without_date(const std::string& out)
{
    static const std::regex date("\nDate and Time: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
                                 "[0-9]{4} \n");
    std::smatch m;
    if (!std::regex_search(out, m, date))
        return out;
    return m.prefix().str() + "\nDate and Time: (date) \n" + m.suffix().str();
}

// The printed total against the sum of the eight printed terms: each is
// rounded to 0.000005, so they may differ by nine such halves.
void expect_total_is_sum_of_terms(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    double sum = 0, total = NAN;
    int terms = 0;
    while (std::getline(lines, line)) {
        if (line.size() < 36 || line.compare(line.size() - 7, 7, " kJ/mol") != 0)
            continue;
        double v = std::strtod(line.c_str() + 24, nullptr);
        if (line.rfind("Total potential energy:", 0) == 0) {
            total = v;
        } else {
            sum += v;
            ++terms;
        }
        if (line.rfind("Bond energy:", 0) == 0 || line.rfind("Angle energy:", 0) == 0 ||
            line.rfind("Bend energy:", 0) == 0 || line.rfind("Dihedral energy:", 0) == 0 ||
            line.rfind("Torsion energy:", 0) == 0) {
            EXPECT_LT(std::abs(v), 1e-9) << "the built duplex is at its native bonded geometry: " << line;
        }
    }
    EXPECT_EQ(terms, 8);
    EXPECT_NEAR(total, sum, 9 * 0.5e-5);
}

struct GoldenRun {
    const char* sequence; // file name
    const char* t;        // K
    const char* n;        // mM
    const char* y;        // model
    int status;
};

// The run's name in test listings: sequence, temperature, salt and model,
// as in example_300K_100mM_2007.
std::string name_of(const GoldenRun& g)
{
    std::string sequence = g.sequence;
    sequence = sequence.substr(0, sequence.rfind(".seq"));
    return sequence + "_" + g.t + "K_" + g.n + "mM_" + g.y;
}

// Failure messages show the run by its name, not by its bytes.
void PrintTo(const GoldenRun& g, std::ostream* os) { *os << name_of(g); }

class GoldenRunTest : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenRunTest, ReportAndFilesMatch)
{
    const GoldenRun& g = GetParam();
    const std::string seq = g.sequence;
    ScratchDir dir;
    write_file(dir.file("coarse_grain.param"), read_file(source_dir() + "/examples/coarse_grain.param"));
    write_file(dir.file(seq), read_file(sequence_path(seq)));
    CommandResult r = run_quenlix_binary({seq, g.t, g.n, g.y}, dir.path);
    const std::string report = seq + "_" + g.t + "_" + g.n + "_" + g.y + ".out";
    const char* suffixes[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};

    if (std::getenv("QUENLIX_WRITE_GOLDEN") != nullptr) {
        write_file(golden(report), without_date(r.out));
        for (const char* s : suffixes)
            write_file(golden(seq + s), read_file(dir.file(seq + s)));
    }

    EXPECT_EQ(r.status, g.status);
    // A run stopped by the capacity of its contact arrays points to the
    // companions (the line itself: run_quenlix_test).
    if (g.status == 12)
        EXPECT_TRUE(
            std::regex_match(r.err, std::regex("quenlix: warning: [^\n]*quenlix-sweep and quenlix-lammps[^\n]*\n")))
            << r.err;
    else
        EXPECT_EQ(r.err, "");
    if (g.status == 0) {
        EXPECT_NE(without_date(r.out), r.out) << "no date line in the form Www Mmm dd hh:mm:ss yyyy";
        expect_total_is_sum_of_terms(r.out);
    }
    EXPECT_EQ(without_date(r.out), read_file(golden(report))) << report;
    for (const char* s : suffixes) {
        ASSERT_TRUE(file_exists(dir.file(seq + s))) << seq + s;
        EXPECT_TRUE(read_file(dir.file(seq + s)) == read_file(golden(seq + s))) << seq + s << " differs";
    }
}

// A two-base-pair duplex, the shipped example, a palindrome, and 61 base
// pairs of all four letters (beyond what model 2009 holds), under both
// models, at several temperatures and salts including none.
INSTANTIATE_TEST_SUITE_P(Runs, GoldenRunTest,
                         ::testing::Values(GoldenRun{"short.seq", "300", "100", "2007", 0},
                                           GoldenRun{"short.seq", "300", "0", "2009", 0},
                                           GoldenRun{"example.seq", "300", "100", "2007", 0},
                                           GoldenRun{"example.seq", "300", "100", "2009", 0},
                                           GoldenRun{"example.seq", "350", "0", "2009", 0},
                                           GoldenRun{"palindrome.seq", "280", "150", "2009", 0},
                                           GoldenRun{"palindrome.seq", "310", "0", "2007", 0},
                                           GoldenRun{"mixed61.seq", "300", "50", "2007", 0},
                                           GoldenRun{"mixed61.seq", "300", "100", "2009", 12}),
                         [](const ::testing::TestParamInfo<GoldenRun>& run) { return name_of(run.param); });

} // namespace
} // namespace quenlix::test
