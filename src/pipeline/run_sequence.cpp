// The run sequence: the build of the duplex, its structure files, and the
// set-up and evaluation of its energy.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "builder/builder.h"
#include "files/files.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "contacts/contacts.h"
#include "energy/energy.h"
#include "forcefield/forcefield.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

// Opening is not enough: a directory opens for reading and fails only at the
// first read. Nothing is read here, so a pipe keeps its contents for the
// reader; a read that fails later is the reader's to report.
bool sequence_file_readable(const std::string& filename)
{
    std::error_code ec;
    const std::filesystem::file_status kind = std::filesystem::status(filename, ec);
    if (std::filesystem::is_directory(kind))
        return false;
    // A named pipe is opened once, by the reader: an open and close here
    // would lose what its writer sends to it, and the reader would then wait
    // for a writer that has gone. The reader reports a pipe it cannot open.
    if (std::filesystem::is_fifo(kind))
        return true;
    std::FILE* file = std::fopen(filename.c_str(), "r");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

void build_structure(RunState& run)
{
    const std::string& filename = run.settings.filename;
    if (!sequence_file_readable(filename))
        fail(exit_usage, "The file %s does not exist or cannot be opened.\n", filename.c_str());

    load_site_geometry(run);
    read_sequence(run, filename);
    build_duplex(run);
    build_topology(run);
}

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
