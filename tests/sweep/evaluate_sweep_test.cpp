// The sweep's rows against the library's own full evaluation of each
// condition: set up afresh, every term computed, the total summed.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/run_state.h"
#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// The parameter file is read from the working directory.
struct InDirectory {
    // The member initializer saves the old directory before the body changes it. If the change
    // throws, the destructor does not run, as the object was never completed.
    explicit InDirectory(const std::string& dir) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    // Runs on an early return or an exception too, so the tests that follow in this process start
    // from the directory they expect.
    ~InDirectory() { std::filesystem::current_path(previous); }
    std::filesystem::path previous;
};

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN matches a NaN of the same bits.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EvaluateSweep, EveryRowIsTheFullEvaluationOfItsCondition)
{
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGTTGCAAGCT\n");
    std::filesystem::copy_file(source_dir() + "/examples/coarse_grain.param", dir.file("coarse_grain.param"));
    // Declared after the scratch directory and so destroyed before it: the process has left the
    // directory by the time that object goes. From here on the relative name "seq" resolves.
    InDirectory in(dir.path);

    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        SweepOptions o;
        o.seqfile = "seq";
        o.model_version = model;
        o.temperatures = {275, 300, 342.5};
        // Under model 2007 negative salt is taken as 1e-7 mol/L; under 2009
        // zero salt has its fixed Debye length.
        o.salts_mM = model == 2007 ? std::vector<double>{-50, 0, 10, 150, 1000}
                                   : std::vector<double>{0, 0.001, 10, 150, 1000};
        std::vector<SweepRow> rows = sweep_conditions(o);
        RunState run;
        // The shared state is set up once, with the first row's conditions, and then serves all
        // rows. Anything left over from that first row would show as a difference in a later one.
        set_up_sweep(run, o, rows.front());
        evaluate_sweep(run.energy, run.solution_pairs, rows, false);

        for (const SweepRow& row : rows) {
            SCOPED_TRACE(testing::Message() << row.solution.temperature << " K, " << row.salt_mM << " mM");
            // A new state for each row, so nothing carries over from the sweep or from the row
            // before.
            RunState fresh;
            set_up_sweep(fresh, o, row);
            const BoxEnergy& want = fresh.energy;
            const BoxEnergy& got = row.energy;
            const struct {
                const char* name;
                double got, want;
            } terms[] = {
                {"e_total", got.e_total, want.e_total},
                {"e_nonbonded", got.nonbonded.e_nonbonded, want.nonbonded.e_nonbonded},
                {"e_bond", got.e_bond, want.e_bond},
                {"e_bend", got.e_bend, want.e_bend},
                {"e_torsion", got.e_torsion, want.e_torsion},
                {"e_electrostatic", got.nonbonded.e_electrostatic, want.nonbonded.e_electrostatic},
                {"e_stacking", got.nonbonded.e_stacking, want.nonbonded.e_stacking},
                {"e_excluded_volume", got.nonbonded.e_excluded_volume, want.nonbonded.e_excluded_volume},
                {"e_base_pairing", got.nonbonded.e_base_pairing, want.nonbonded.e_base_pairing},
                {"e_solvent", got.nonbonded.e_solvent, want.nonbonded.e_solvent},
            };
            for (const auto& t : terms) {
                // Equality to the last bit means the sweep must also add its terms in the same
                // order as the full evaluation, since floating-point sums depend on order.
                EXPECT_TRUE(same_bits(t.got, t.want)) << t.name << ": " << t.got << " != " << t.want;
                // Adds no strictness for finite values, but on a failure it shows whether the gap
                // is mere rounding. The tolerance is relative: a term of -250 may be off by
                // 2.5e-10, a term of 0 by nothing.
                EXPECT_NEAR(t.got, t.want, 1e-12 * std::abs(t.want)) << t.name;
            }
            // Two zeros would pass the comparisons above without testing anything, so the terms
            // that depend on the solution must be present where the model has them.
            EXPECT_NE(got.nonbonded.e_electrostatic, 0.0);
            if (model == 2009)
                EXPECT_NE(got.nonbonded.e_solvent, 0.0);
            else
                EXPECT_EQ(got.nonbonded.e_solvent, 0.0);
        }
        // The solution does change the terms built on it.
        EXPECT_NE(rows[0].energy.nonbonded.e_electrostatic, rows[3].energy.nonbonded.e_electrostatic);
        // The loop would also pass if both evaluations ignored the conditions. Comparing rows with
        // each other rules that out for the electrostatic term.
        EXPECT_NE(rows[0].energy.nonbonded.e_electrostatic, rows[5].energy.nonbonded.e_electrostatic);
    }
}

} // namespace
} // namespace quenlix::test
