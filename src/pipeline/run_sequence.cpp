// The run sequence: the build of the duplex, its structure files, and the
// set-up and evaluation of its energy.
#include <string>

#include "builder/builder.h"
#include "files/files.h"
#include "contacts/contacts.h"
#include "energy/energy.h"
#include "forcefield/forcefield.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"

namespace quenlix {

BuiltModel build_structure(const std::string& filename)
{
    check_sequence_file(filename);
    BuiltModel built = build_duplex(read_sequence(filename), load_site_geometry());
    build_topology(built);
    return built;
}

void build_structure(RunState& run) { run.built = build_structure(run.settings.filename); }

void build_and_write(RunState& run)
{
    build_structure(run);
    write_crd(run);
    write_psf(run);
    write_pdb(run);
    write_allatom_pdb(run);
}

void set_up_energy(RunState& run)
{
    run.settings.rcut = 50.0;
    run.settings.rlist = 52.0;
    reset_energy(run);
    read_parameters(run);
    setup_system(run);
    setlj(run);
    setup_golik(run);
    build_nlist(run);
}

void set_up_and_evaluate_energy(RunState& run)
{
    set_up_energy(run);
    compute_energy(run);
    sum_energy(run);

    run.params.nbfix_prop.clear();
    run.params.nbfix_prop.shrink_to_fit();
}

} // namespace quenlix
