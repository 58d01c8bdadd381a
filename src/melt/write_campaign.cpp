// write_campaign: every run of the campaign that is not complete written
// under DIR/runs/ (the LAMMPS files of its condition and its job script),
// with the list of runs and the array job. A complete run of fewer steps
// than asked for is made incomplete again, to go on from its restart.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/fail.h"
#include "files/output_file.h"
#include "lammps/lammps.h"
#include "melt/melt.h"
#include "melt/melt_campaign.h"

namespace quenlix {

namespace {

void fail_to_write(const std::string& what)
{
    fail(exit_write_failed, "quenlix-melt: cannot write %s\n", what.c_str());
}

void make_directory(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
        fail(exit_write_failed, "quenlix-melt: cannot make the directory %s: %s\n", path.c_str(),
             ec.message().c_str());
}

} // namespace

void write_whole_file(const std::string& path, const std::string& text)
{
    OutputFile out;
    if (!open_output(out, path) || !write_output(out, text.data(), text.size()) || !close_output(out, false))
        fail_to_write(path + ": " + std::strerror(out.error != 0 ? out.error : EIO));
}

void write_campaign(const MeltOptions& o, const std::vector<MeltRun>& runs, double box_side_A, const char* version)
{
    make_directory(o.dir + "/runs");
    // Replicas of a condition share its files.
    std::map<std::pair<double, double>, LammpsModel> models;
    std::string list;
    for (const MeltRun& run : runs) {
        list += run.name + "\n";
        const std::string dir = run_directory(o, run);
        if (run_complete(dir)) {
            // A complete run asked for more time goes on from its last restart.
            if (recorded_run(dir).steps >= run.steps)
                continue;
            std::error_code gone;
            if (!std::filesystem::remove(dir + "/done", gone) && gone)
                fail_to_write(dir + "/done: " + gone.message());
        }
        make_directory(dir);
        auto found = models.find({run.salt_mM, run.temperature_K});
        if (found == models.end()) {
            LammpsOptions lo;
            lo.seqfile = o.seqfile;
            lo.parfile = o.param;
            lo.temperature = run.temperature_K;
            lo.salt_mM = run.salt_mM;
            lo.model_version = o.model_version;
            // Every run is in a periodic box: the natives must be measured by the minimum image.
            lo.site_types = true;
            found = models.emplace(std::make_pair(run.salt_mM, run.temperature_K), lammps_model(lo, version, false))
                        .first;
        }
        std::string error;
        if (!write_lammps_files(found->second, dir + "/run", error))
            fail_to_write(error);
        write_whole_file(dir + "/run.sh", run_script_text(o, run, box_side_A));
    }
    write_whole_file(o.dir + "/runs.txt", list);
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(o.dir, ec).lexically_normal().string();
    write_whole_file(o.dir + "/melt.sbatch", sbatch_script_text(o, ec ? o.dir : absolute, runs.size()));
}

} // namespace quenlix
