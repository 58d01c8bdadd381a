// set_up_sweep: everything of a quenlix run that does not depend on the
// temperature or the salt, done once for the whole sweep.
#include <cstdio>
#include <string>

#include "builder/builder.h"
#include "contacts/contacts.h"
#include "energy/energy.h"
#include "forcefield/forcefield.h"
#include "run/exit_status.h"
#include "run/fail.h"
#include "run/run.h"
#include "run/run_state.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

// As quenlix tests it: one byte is read, since a directory may open.
bool sequence_file_readable(const std::string& filename)
{
    std::FILE* file = std::fopen(filename.c_str(), "r");
    if (file == nullptr)
        return false;
    std::fgetc(file);
    bool readable = std::ferror(file) == 0;
    std::fclose(file);
    return readable;
}

} // namespace

void set_up_sweep(RunState& run, const SweepOptions& options, const SweepRow& first)
{
    RunSettings& s = run.settings;
    s.filename = options.seqfile;
    s.model_version = options.model_version;
    s.temperature = first.temperature;
    s.salt_molar = first.salt_molar;
    s.parfile = "coarse_grain.param";
    set_solution_constants(run);

    if (options.write_structures) {
        build_and_write(run);
    } else {
        if (!sequence_file_readable(s.filename))
            fail(exit_usage, "The file %s does not exist or cannot be opened.\n", s.filename.c_str());
        load_site_geometry(run);
        read_sequence(run, s.filename);
        build_duplex(run);
        build_topology(run);
    }

    s.nbox = 1;
    s.rcut = 50.0;
    s.rlist = 52.0;
    reset_energy(run);
    read_parameters(run);
    setup_system(run);
    setlj(run);
    setup_golik(run);
    build_nlist(run, 0);
    compute_energy(run, 0);
    sum_energy(run, 0);
    run.params.nbfix_prop.clear();
    run.params.nbfix_prop.shrink_to_fit();
}

} // namespace quenlix
