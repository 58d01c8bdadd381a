// The run report: layout of the sequence, the model's labels, the number fields.
#include "run/run.h"

#include <gtest/gtest.h>

#include <string>

#include "pipeline/run_state.h"

namespace quenlix::test {
namespace {

// Sets the fields that the expected texts below depend on, without building a duplex. The base
// count is taken from the string, so the two cannot disagree, and the energies are left for a test
// to assign.
RunState reported(const std::string& sequence, int model)
{
    RunState run;
    run.built.sequence.base = sequence;
    run.built.nbp = int(sequence.size());
    run.settings.filename = "seq.txt";
    run.settings.parfile = "coarse_grain.param";
    run.settings.model_version = model;
    run.settings.solution.temperature = 300;
    // The salt is held in mol/L: 150 mM becomes 0.15 and is printed as 0.15000 M.
    run.settings.solution.salt_molar = 150 * 0.001;
    return run;
}

// The lines between "Sequence (N bp):\n" and "Model used:".
std::string sequence_block(const std::string& report)
{
    // The 5 steps over the marker itself, so the block starts at the first base. It runs up to
    // "Model used:" and so keeps the blank line before it, which is why the expected blocks end in
    // two newlines.
    std::size_t from = report.find("bp):\n") + 5;
    return report.substr(from, report.find("Model used:") - from);
}

TEST(PrintReport, WholeReportUnderModel2007)
{
    RunState run = reported("ACGTTGCAAGCT", 2007);
    BoxEnergy& e = run.energy;
    // The inner braces hold, from their second place on, the electrostatic, stacking, excluded
    // volume, base pairing and solvent terms; after them come total, bond, bend and torsion. The
    // printed order is different. The total is not the sum of these terms, so the report must
    // print the stored value. A term of 1e-7 rounds to 0.00000, and -1e-7 keeps its sign as
    // -0.00000.
    e = BoxEnergy{{0, 0.629815, -41.123456, 1.015625, -2.5, 0}, -1234.5, 0, 1e-7, -1e-7};
    // The date is passed in as text, so the report can be compared whole, date line included.
    EXPECT_EQ(report_text(run, "Tue Mar  5 09:04:01 2024"),
              "\n"
              "Date and Time: Tue Mar  5 09:04:01 2024 \n"
              "Parameter file name: coarse_grain.param \n"
              "\n"
              "Sequence (12 bp):\n"
              "ACGTT GCAAG CT\n"
              "\n"
              "Model used: 2007\n"
              "Temperature:               300.00000 K\n"
              "Salt concentration:          0.15000 M\n"
              "Bond energy:                 0.00000 kJ/mol\n"
              "Angle energy:                0.00000 kJ/mol\n"
              "Dihedral energy:            -0.00000 kJ/mol\n"
              "Stacking energy:           -41.12346 kJ/mol\n"
              "Base pairing energy:        -2.50000 kJ/mol\n"
              "Excluded volume energy:      1.01562 kJ/mol\n" // an exact tie goes to even
              "Coulombic energy:            0.62982 kJ/mol\n"
              "Solvent-induced energy:      0.00000 kJ/mol\n"
              "Total potential energy:  -1234.50000 kJ/mol\n"
              "\n"
              "Outputted files:\n"
              "seq.txt.pdb\n"
              "seq.txt.psf\n"
              "seq.txt.crd\n"
              "seq.txt.allatom.pdb\n");
}

TEST(PrintReport, Model2009LabelsAndWideValues)
{
    RunState run = reported("GATTACA", 2009);
    // The seven small terms have different values, so two swapped labels or fields would show. The
    // two large values need 15 characters where the number field has 12: they must push the unit
    // to the right and lose no digits.
    run.energy = BoxEnergy{{0, 4, 5, 6, 7, -98765432.5}, 123456789.125, 1, 2, 3};
    std::string r = report_text(run, "Sun Dec 31 23:59:59 2023");
    EXPECT_NE(r.find("Model used: 2009\n"
                     "Temperature:               300.00000 K\n"
                     "Salt concentration:          0.15000 M\n"
                     "Bond energy:                 1.00000 kJ/mol\n"
                     "Bend energy:                 2.00000 kJ/mol\n"
                     "Torsion energy:              3.00000 kJ/mol\n"
                     "Stacking energy:             5.00000 kJ/mol\n"
                     "Base pairing energy:         7.00000 kJ/mol\n"
                     "Non-native energy:           6.00000 kJ/mol\n"
                     "Electrostatic energy:        4.00000 kJ/mol\n"
                     "Solvent-induced energy: -98765432.50000 kJ/mol\n"
                     "Total potential energy: 123456789.12500 kJ/mol\n\n"),
              std::string::npos)
        << r;
}

// A blank separates groups within a line but never ends one. Exactly 50 or 100 bases must not
// leave an empty line behind, while the 51st base starts a line of its own.
TEST(PrintReport, SequenceInGroupsOfFiveAndLinesOfFifty)
{
    const std::string ten = "ACGTTGCAAG";
    const std::string fifty = ten + ten + ten + ten + ten;
    const std::string groups = "ACGTT GCAAG ACGTT GCAAG ACGTT GCAAG ACGTT GCAAG ACGTT GCAAG";
    struct Case {
        std::string sequence, block;
    } cases[] = {
        {"ACGTT", "ACGTT\n\n"},
        {"ACGTTG", "ACGTT G\n\n"},
        {fifty, groups + "\n\n"},
        {fifty + "T", groups + "\nT\n\n"},
        {fifty + fifty, groups + "\n" + groups + "\n\n"},
        {fifty + fifty + "CCCCCG", groups + "\n" + groups + "\nCCCCC G\n\n"},
        {"A", "A\n\n"},
    };
    for (const Case& c : cases) {
        std::string r = report_text(reported(c.sequence, 2007), "Mon Jan  1 00:00:00 2024");
        EXPECT_EQ(sequence_block(r), c.block) << c.sequence.size();
        EXPECT_NE(r.find("Sequence (" + std::to_string(c.sequence.size()) + " bp):\n"), std::string::npos);
    }
}

} // namespace
} // namespace quenlix::test
