// The campaign's files: their columns and numbers, NaN where a value has no
// meaning, the refusal of a directory that cannot take them, and the plot
// with or without an interpreter or matplotlib.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "melt/melt_analysis.h"
#include "melt/melt_series.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// Stands for a value that has no meaning; the CSV tables must show it as nan, the JSON files as
// null.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The input shared by the table, failure and plot tests: one condition with a usable ln K, one
// without, and a fit that could not be made. The expected texts below spell these numbers out, so
// a change here must be made there too.
MeltResults two_conditions()
{
    MeltResults r;
    r.system.sequence = "CGATTGCAGCTA";
    r.system.n_base_pairs = 12;
    r.system.box_side_A = 117.5;
    r.system.report_concentration_uM = 1;
    // A quarter of the box side, 117.5 / 4; like 1500.25 and 0.03125 it is exact in binary, so its
    // printed digits are not a matter of rounding.
    r.unbound_separation_A = 29.375;
    MeltPoint a;
    a.salt_mM = 100;
    a.temperature_K = 330;
    a.replicas = 3;
    a.time_ns = 1500.25;
    a.frames = 135000;
    a.bound_fraction = 0.625;
    a.bound_fraction_error = 0.03125;
    a.paired_fraction = 0.4;
    a.associations = 17;
    a.dissociations = 18;
    a.ln_K = 7.375;
    a.ln_K_error = 0.1;
    // Copying keeps the replicas, time, frames and event counts equal, so the two rows differ only
    // in what is set below.
    MeltPoint b = a;
    b.temperature_K = 345;
    b.bound_fraction = 0;
    b.bound_fraction_error = 0;
    // A bound fraction of 0 has no finite ln K, so this condition has nothing to give a fit.
    b.ln_K = nan;
    b.ln_K_error = nan;
    r.points = {a, b};
    MeltFit f;
    f.salt_mM = 100;
    // Only the 330 K condition has an ln K, and one point fixes no line: every fitted figure is
    // NaN, while the salt, the point count and the concentration stay finite.
    f.points = 1;
    f.tm_box_K = nan;
    f.tm_box_error_K = nan;
    f.tm_K = nan;
    f.tm_error_K = nan;
    f.dH_kJ_per_mol = nan;
    f.dS_J_per_mol_K = nan;
    f.concentration_uM = 1;
    f.reduced_chi2 = nan;
    r.fits = {f};
    return r;
}

// Plotting is on unless switched off, and without it the table tests need neither an interpreter
// nor matplotlib.
MeltAnalysisOptions without_plot()
{
    MeltAnalysisOptions o;
    o.plot = false;
    return o;
}

TEST(WriteMeltResults, TablesHoldTheirColumnsInOrder)
{
    ScratchDir dir;
    write_melt_results(dir.path, two_conditions(), without_plot());
    // The whole text is compared, so a renamed or moved column, another number format or a missing
    // last newline fails here.
    EXPECT_EQ(read_file(dir.file("melt.csv")),
              "salt_mM,temperature_K,replicas,time_ns,frames,bound_fraction,bound_fraction_error,paired_fraction,"
              "associations,dissociations,ln_K,ln_K_error\n"
              "100,330,3,1500.25,135000,0.625,0.03125,0.4,17,18,7.375,0.1\n"
              "100,345,3,1500.25,135000,0,0,0.4,17,18,nan,nan\n");
    EXPECT_EQ(read_file(dir.file("tm.csv")),
              "salt_mM,points,tm_box_K,tm_box_error_K,tm_K,tm_error_K,dH_kJ_per_mol,dS_J_per_mol_K,"
              "concentration_uM,reduced_chi2\n"
              "100,1,nan,nan,nan,nan,nan,nan,1,nan\n");
    // JSON has no literal for NaN, hence null where tm.csv has nan.
    EXPECT_EQ(read_file(dir.file("tm.json")),
              "{\n  \"sequence\": \"CGATTGCAGCTA\",\n  \"base_pairs\": 12,\n  \"self_complementary\": false,\n"
              "  \"box_side_A\": 117.5,\n  \"concentration_uM\": 1,\n  \"unbound_separation_A\": 29.375,\n"
              "  \"fits\": [\n    {\"salt_mM\": 100, \"points\": 1, \"tm_box_K\": null, \"tm_box_error_K\": null, "
              "\"tm_K\": null, \"tm_error_K\": null, \"dH_kJ_per_mol\": null, \"dS_J_per_mol_K\": null, "
              "\"concentration_uM\": 1, \"reduced_chi2\": null}\n  ]\n}\n");
    const std::string melt = read_file(dir.file("melt.json"));
    EXPECT_NE(melt.find("\"conditions\": [\n    {\"salt_mM\": 100, \"temperature_K\": 330, \"replicas\": 3,"),
              std::string::npos);
    // The 330 K condition has ln K 7.375, so this null pair closing the list can only be the 345 K
    // one, which also pins the order of the conditions.
    EXPECT_NE(melt.find("\"ln_K\": null, \"ln_K_error\": null}\n  ]\n}\n"), std::string::npos);
}

// The JSON must be JSON to a reader that is not ours.
TEST(WriteMeltResults, JsonReadsBack)
{
    if (!file_exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3 to read the JSON back";
    ScratchDir dir;
    MeltResults r = two_conditions();
    // A quote, a backslash and a newline each need an escape inside a JSON string.
    r.system.sequence = "A\"B\\C\n";
    // No fits at all must still give a valid, empty list.
    r.fits.clear();
    write_melt_results(dir.path, r, without_plot());
    // Python's json module also accepts a bare NaN, so loading alone would not catch one; the
    // check that ln_K is None does. A failed assert ends Python with a nonzero status and its
    // traceback on standard error.
    const CommandResult read = run_program(
        {"/usr/bin/python3", "-c",
         "import json,sys\n"
         "m=json.load(open('melt.json')); t=json.load(open('tm.json'))\n"
         "assert m['sequence']=='A\"B\\\\C\\n', m['sequence']\n"
         "assert [c['temperature_K'] for c in m['conditions']]==[330,345]\n"
         "assert m['conditions'][1]['ln_K'] is None and t['fits']==[]\n"},
        dir.path);
    EXPECT_EQ(read.status, 0) << read.err;
}

TEST(WriteMeltResults, DirectoryThatCannotTakeThemIsStatusThree)
{
    ScratchDir dir;
    const std::string missing = dir.file("no/such/dir");
    const Failure f = failure_of([&] { write_melt_results(missing, two_conditions(), without_plot()); });
    EXPECT_EQ(f.status, 3);
    // All four names must be in the one message, so the writer has to go on after the first file
    // it cannot write.
    for (const char* name : {"melt.csv", "tm.csv", "melt.json", "tm.json"})
        EXPECT_NE(f.message.find("quenlix-melt: cannot write " + missing + "/" + name + ": No such file or directory\n"),
                  std::string::npos)
            << f.message;

    // One file that cannot be replaced: the others are still written, and
    // nothing temporary is left.
    std::filesystem::create_directory(dir.file("tm.csv"));
    const Failure one = failure_of([&] { write_melt_results(dir.path, two_conditions(), without_plot()); });
    EXPECT_EQ(one.status, 3);
    // Equality, not a search: the three files that could be written must add nothing to the
    // message.
    EXPECT_EQ(one.message, "quenlix-melt: cannot write " + dir.file("tm.csv") + ": Is a directory\n");
    EXPECT_TRUE(file_exists(dir.file("melt.csv")));
    EXPECT_TRUE(file_exists(dir.file("tm.json")));
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".quenlix."), std::string::npos) << e.path();
}

struct PlotCase {
    const char* name;
    const char* script;      // a shell script standing for the plot script; null: no script file
    const char* interpreter; // null: /bin/sh
    int status;              // of write_melt_results: 0, or the Failure's
    // Searched for in the captured standard error when the status is 0, in the Failure's message
    // otherwise; an empty text matches anything.
    const char* said;        // on standard error
};

// The script gets the output directory as its first argument. Exit status 4 means matplotlib is
// missing and, like an interpreter that cannot be run, costs only a warning; exit status 1 is a
// failure with status 3.
const PlotCase plot_cases[] = {
    {"drawn", "touch \"$1/melt.png\"\n", nullptr, 0, ""},
    {"without_matplotlib", "exit 4\n", nullptr, 0, "warning: matplotlib is not installed for /bin/sh"},
    {"without_interpreter", "exit 0\n", "/no/such/python3", 0, "warning: /no/such/python3 cannot be run"},
    {"script_fails", "exit 1\n", nullptr, 3, "cannot write"},
};

class MeltPlot : public ::testing::TestWithParam<PlotCase> {};

TEST_P(MeltPlot, TablesAreWrittenWhateverThePlotDoes)
{
    const PlotCase& c = GetParam();
    ScratchDir dir;
    // The script is kept outside the output directory, which starts empty, so whatever is found
    // there was put there during the call.
    const std::string out = dir.file("out");
    std::filesystem::create_directory(out);
    write_file(dir.file("plot.sh"), c.script);
    MeltAnalysisOptions options;
    // The shell takes Python's place, so these cases run on machines without Python; the warnings
    // name whichever interpreter was set.
    options.python = c.interpreter ? c.interpreter : "/bin/sh";
    options.plot_script = dir.file("plot.sh");
    ::testing::internal::CaptureStderr();
    const Failure f = failure_of([&] { write_melt_results(out, two_conditions(), options); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    // failure_of reports -1 when nothing was thrown, which is what a case of status 0 expects.
    EXPECT_EQ(c.status == 0 ? -1 : c.status, f.status) << f.message;
    const std::string said = c.status == 0 ? err : f.message;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // Checked in the failing case too: a plot that goes wrong must not cost the user the tables.
    EXPECT_TRUE(file_exists(out + "/melt.csv"));
    EXPECT_TRUE(file_exists(out + "/tm.json"));
    EXPECT_EQ(file_exists(out + "/melt.png"), std::string(c.name) == "drawn");
}

INSTANTIATE_TEST_SUITE_P(Cases, MeltPlot, ::testing::ValuesIn(plot_cases),
                         case_name<PlotCase>);

// The shipped plot script on real tables, where matplotlib is installed.
TEST(MeltPlot, ShippedScriptDrawsAPng)
{
    // Tries the import itself, since an interpreter may be there without the package.
    if (run_program({"/usr/bin/python3", "-c", "import matplotlib"}, "/").status != 0)
        GTEST_SKIP() << "matplotlib is not installed for /usr/bin/python3";
    ScratchDir dir;
    MeltResults r = two_conditions();
    // Finite figures replace the fixture's NaNs to give the script a fitted line to draw. The bulk
    // temperature is the lower one because 1 µM is far more dilute than the box: one strand in a
    // cube of 117.5 Å, about 1.62e-21 L, is about 1.02 mM.
    r.fits[0].tm_box_K = 335;
    r.fits[0].tm_box_error_K = 1.5;
    r.fits[0].tm_K = 318;
    r.fits[0].tm_error_K = 2.5;
    r.fits[0].dH_kJ_per_mol = -360;
    r.fits[0].dS_J_per_mol_K = -1020;
    MeltAnalysisOptions options;
    options.plot_script = source_dir() + "/docs/plot_melt.py";
    write_melt_results(dir.path, r, options);
    const std::string png = read_file(dir.file("melt.png"));
    ASSERT_GT(png.size(), 1000u);
    // The eight bytes every PNG file starts with.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

} // namespace
} // namespace quenlix::test
