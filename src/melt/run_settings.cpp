// run_settings: the settings a run of the campaign was started with, read
// back from its job script, and the refusal to resume it with others.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fail.h"
#include "files/number_format.h"
#include "melt/melt.h"

namespace quenlix {

namespace {

bool exists(const std::string& path)
{
    std::ifstream in(path);
    return bool(in);
}

} // namespace

RecordedRun recorded_run(const std::string& run_dir)
{
    RecordedRun r;
    r.started = exists(run_dir + "/log.0.lammps") || exists(run_dir + "/run.restart") || run_complete(run_dir);
    std::ifstream in(run_dir + "/run.sh");
    if (!in)
        return r;
    r.written = true;
    // The -var pairs of the script's lmp line; a value that does not read
    // as a number leaves the setting unknown (0), which no run asks for.
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" -in run.lammps.in ") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string word, name, value;
        while (words >> word) {
            if (word != "-var" || !(words >> name >> value))
                continue;
            char* end = nullptr;
            const double v = std::strtod(value.c_str(), &end);
            const double number = *end == '\0' ? v : 0;
            if (name == "dt")
                r.dt_fs = number;
            else if (name == "damp")
                r.damp_fs = number;
            else if (name == "box")
                r.box_side_A = number;
            else if (name == "steps")
                r.steps = std::llround(number);
        }
    }
    return r;
}

std::string settings_clash(const RecordedRun& recorded, const MeltRun& run, double box_side_A)
{
    if (!recorded.written || !recorded.started)
        return "";
    std::string was, asked;
    auto differs = [&](const std::string& option, const std::string& then, const std::string& now) {
        if (then == now)
            return;
        was += (was.empty() ? "" : " ") + option + " " + then;
        asked += (asked.empty() ? "" : " ") + option + " " + now;
    };
    differs("--dt", printf_g(recorded.dt_fs), printf_g(run.dt_fs));
    differs("--damp", printf_g(recorded.damp_fs), printf_g(run.damp_fs));
    // The box as the concentration that gives it, the time as its steps' ns.
    if (shortest(recorded.box_side_A) != shortest(box_side_A))
        differs("--strands", printf_g(strands_for_box_side(recorded.box_side_A)),
                printf_g(strands_for_box_side(box_side_A)));
    // A longer time extends the run from its last restart; a shorter one
    // would leave it past its end.
    if (recorded.steps > run.steps)
        differs("--time", printf_g(double(recorded.steps) * recorded.dt_fs * 1e-6),
                printf_g(double(run.steps) * run.dt_fs * 1e-6));
    return was.empty() ? "" : was + ", not " + asked;
}

void check_run_settings(const MeltOptions& o, const std::vector<MeltRun>& runs, double box_side_A)
{
    for (const MeltRun& run : runs) {
        const std::string dir = run_directory(o, run);
        const std::string clash = settings_clash(recorded_run(dir), run, box_side_A);
        if (!clash.empty())
            fail(exit_refused,
                 "quenlix-melt: run %s was started with %s: run the campaign with the settings it was started "
                 "with, or in another directory (-o)\n",
                 dir.c_str(), clash.c_str());
    }
}

} // namespace quenlix
