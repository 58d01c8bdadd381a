// The grid of conditions: its order, its solution constants (those quenlix
// derives from the same numbers), and the refusals, which must match the
// ones quenlix makes of its own command line.
#include <cmath>
#include <string>
#include <vector>

#include "files/number_format.h"
#include "pipeline/run_state.h"
#include "run/run.h"
#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

Solution quenlix_solution(double t, double n_mM, int model)
{
    std::vector<std::string> args{"quenlix", "seq", shortest(t), shortest(n_mM), std::to_string(model)};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    RunState run;
    parse_command_line(run, 5, argv.data());
    return run.settings.solution;
}

TEST(SweepConditions, GridOrderAndConstantsAsQuenlix)
{
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        SweepOptions o;
        o.model_version = model;
        o.temperatures = {280, 300.5, 360};
        o.salts_mM = {0, 0.001, 150, 1000};
        std::vector<SweepRow> rows = sweep_conditions(o);
        ASSERT_EQ(rows.size(), 12u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const SweepRow& r = rows[i];
            EXPECT_EQ(r.solution.temperature, o.temperatures[i / 4]);
            EXPECT_EQ(r.salt_mM, o.salts_mM[i % 4]);
            const Solution q = quenlix_solution(r.solution.temperature, r.salt_mM, model);
            EXPECT_EQ(r.solution.salt_molar, q.salt_molar);
            EXPECT_EQ(r.solution.kT, q.kT);
            EXPECT_EQ(r.solution.dielectric, q.dielectric);
            EXPECT_EQ(r.solution.debye_length, q.debye_length);
            EXPECT_EQ(r.energy.e_total, 0.0);
        }
    }
}

// Each condition is refused exactly when quenlix refuses it (its usage text),
// with a reason naming the quantity at fault.
TEST(SweepConditions, RefusedExactlyAsQuenlixRefuses)
{
    struct Case {
        double t, n_mM;
        int model;
        const char* problem; // "" when accepted
    };
    const Case cases[] = {
        {300, 100, 2007, ""},
        {300, -5, 2007, ""}, // model 2007 takes it as 1e-7 mol/L
        {300, 0, 2009, ""},  // the fixed 78 Å
        {1e-300, 100, 2007, ""},
        {0, 100, 2007, "the temperature must be finite and above 0 K"},
        {-5, 100, 2009, "the temperature must be finite and above 0 K"},
        {INFINITY, 100, 2007, "the temperature must be finite and above 0 K"},
        {NAN, 100, 2009, "the temperature must be finite and above 0 K"},
        {300, NAN, 2007, "the salt concentration must be finite"},
        {300, INFINITY, 2009, "the salt concentration must be finite"},
        {300, -INFINITY, 2007, "the salt concentration must be finite"},
        {300, -5, 2009, "the Debye length would not be a number; it must be finite and positive"},
        {300, 1e5, 2009, "the dielectric constant would be -"},
        {1e300, 100, 2009, "the dielectric constant would be inf; it must be finite and positive"},
        {1e-320, 100, 2009, "the Debye length would be 0 Å; it must be finite and positive"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " K, " << c.n_mM << " mM, model " << c.model);
        SweepOptions o;
        o.model_version = c.model;
        o.temperatures = {c.t};
        o.salts_mM = {c.n_mM};
        std::string problem = condition_problem(sweep_conditions(o).front().solution);
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;

        // quenlix on a missing file: its usage text if it refuses the
        // solution, else the message about the file.
        CommandResult q = run_quenlix_binary({"missing.seq", shortest(c.t), shortest(c.n_mM), std::to_string(c.model)},
                                             dir.path);
        EXPECT_EQ(q.status, 1);
        EXPECT_EQ(q.out.find("Usage:") != std::string::npos, !problem.empty()) << q.out;
    }
}

} // namespace
} // namespace quenlix::test
