// run_lammps: the quenlix-lammps driver, from the command line to the LAMMPS files.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "analysis/order_parameters.h"
#include "builder/sequence_file.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/process.h"
#include "energy/solution.h"
#include "files/number_format.h"
#include "lammps/lammps.h"
#include "pipeline/companion.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// One line for the head of each file: control characters of the file name
// shown as '?'.
std::string title_of(const LammpsOptions& o, int nbp, const char* version)
{
    std::string name = o.seqfile;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return "coarse-grain DNA duplex of " + name + ", " + std::to_string(nbp) + " bp, model " +
           std::to_string(o.model_version) + ", " + shortest(o.temperature) + " K, " + shortest(o.salt_mM) +
           " mM Na+ (quenlix-lammps " + version + ")";
}

} // namespace

LammpsModel lammps_model(const LammpsOptions& o, const char* version, bool hint_parameters)
{
    // The file is read as the companions read it, FASTA records understood.
    Sequence sequence = read_sequence_record(o.seqfile, o.record, "quenlix-lammps");
    // One base pair has no bonded chain (quenlix's status 20, with its
    // message of the bond count): say what is needed instead.
    if (sequence.base.size() == 1)
        fail(exit_bond_count, "quenlix-lammps: %s holds one base pair; a duplex needs at least two\n",
             o.seqfile.c_str());
    RunState run;
    run.built = build_structure_of(std::move(sequence));
    // The base pairs of the thermo lines' order parameters, before the set-up lets the sites go.
    const OrderReference order = order_reference(run.built);
    // mmol/L to mol/L, as quenlix converts it
    run.settings = RunSettings{.filename = o.seqfile,
                               .parfile = hint_parameters ? companion_parameter_file("quenlix-lammps", o.parfile)
                                                          : o.parfile,
                               .model_version = o.model_version,
                               .solution = solution_of(o.temperature, o.salt_mM * 0.001, o.model_version),
                               .capacities = unlimited_capacities};
    const RunSettings& s = run.settings;
    // The mapping reads the system and the contact table, never the
    // neighbour list, which is not made. It reads the system's own sites and
    // lists, and the contact table in its order: neither the built model nor
    // the hash table is needed once the set-up has them.
    set_up_contacts(run, SetUpNeeds{.keep_structure = false, .contact_lookups = false});
    LammpsModel model = map_to_lammps_taking(run.params, run.sys, run.contacts, s.model_version, s.solution);
    model.title = title_of(o, run.built.nbp, version);
    if (o.site_types)
        use_site_types(model);
    for (std::size_t k = 0; k < order.base_first.size(); ++k)
        model.base_pair.push_back({order.base_first[k], order.base_partner[k], order.built_distance[k]});
    return model;
}

namespace {

int lammps(int argc, char** argv, const char* version)
{
    LammpsCommand command = parse_lammps_command_line(argc, argv);
    if (command.action != CommandAction::run)
        return answer_command("quenlix-lammps", command.action, command.error, lammps_help_text().c_str(), version);
    const LammpsOptions& o = command.options;

    // mmol/L to mol/L, as quenlix converts it
    const std::string problem = condition_problem(solution_of(o.temperature, o.salt_mM * 0.001, o.model_version));
    if (!problem.empty()) {
        std::fprintf(stderr, "quenlix-lammps: refused condition temperature %s K, salt %s mM: %s\n",
                     shortest(o.temperature).c_str(), shortest(o.salt_mM).c_str(), problem.c_str());
        return exit_refused;
    }
    // The files are written as asked; the user hears of a value that looks given in another unit.
    warn_about_units("quenlix-lammps", o.temperature, o.salt_mM);
    const std::string directory = directory_of(o.base);
    if (::access(directory.c_str(), W_OK | X_OK) != 0)
        return cannot_write("quenlix-lammps", "into directory " + directory);

    // The run's tables go with the model's making, before the files are written.
    const LammpsModel model = lammps_model(o, version, true);

    // Made before the files, so that nothing after them can fail for memory.
    std::string listing;
    for (const std::string& extension : lammps_file_extensions(model))
        listing += o.base + extension + "\n";
    std::string error;
    if (!write_lammps_files(model, o.base, error))
        return cannot_write("quenlix-lammps", error);
    if (std::fputs(listing.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
        return cannot_write("quenlix-lammps", "standard output");
    return exit_ok;
}

} // namespace

int run_lammps(int argc, char** argv, const char* version)
{
    return run_named_tool("quenlix-lammps", "the LAMMPS files", [&] { return lammps(argc, argv, version); });
}

} // namespace quenlix
