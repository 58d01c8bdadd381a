// set_up_duplex: the duplex of the Python module, built and set up once as
// quenlix-sweep sets up a duplex whose frames it evaluates.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "analysis/order_parameters.h"
#include "core/capacities.h"
#include "duplex_model.h"
#include "energy/energy.h"
#include "pipeline/pipeline.h"

namespace quenlix {

namespace {

bool regular_file(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// The installation puts the module in PREFIX/lib/python3.X/.../quenlix/ and
// the parameter file in PREFIX/share/quenlix/: the first folder above the
// module's library that holds share/quenlix/coarse_grain.param.
std::string parameter_file_beside_module()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&parameter_file_beside_module), &info) == 0 || info.dli_fname == nullptr)
        return "";
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::canonical(info.dli_fname, ec).parent_path();
    if (ec)
        return "";
    for (int up = 0; up < 6 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
        const std::filesystem::path p = dir / "share" / "quenlix" / "coarse_grain.param";
        if (regular_file(p))
            return p.string();
    }
    return "";
}

} // namespace

std::string default_parameter_file()
{
    if (regular_file("coarse_grain.param"))
        return "coarse_grain.param";
    std::string beside = parameter_file_beside_module();
    return beside.empty() ? installed_parameter_file() : beside;
}

void set_up_duplex(DuplexModel& duplex, Sequence sequence, int model_version, const std::string& parfile)
{
    RunState& run = duplex.run;
    // The set-up's own evaluation is that of the sweep's default condition;
    // frames are evaluated under the conditions asked for.
    run.settings = RunSettings{.filename = duplex.label,
                               .parfile = parfile,
                               .model_version = model_version,
                               .solution = solution_of(300.0, 0.1, model_version),
                               .capacities = unlimited_capacities};
    // As the sweep with frames: the built model stays, for the files and
    // the order parameters, and neighbour lists at other positions look the
    // contact table up.
    const SetUpNeeds needs{.keep_structure = true, .list_solution_pairs = false, .contact_lookups = true};

    run.built = build_structure_of(std::move(sequence));
    set_up_and_evaluate_energy(run, needs);
    // Each frame has its own list; the set-up's is not needed any more.
    run.sys.nlist = NeighborList{};
    duplex.shape = contact_shape(run.contacts, run.sys.table, site_list(run.sys).size());
    duplex.order = order_reference(run.built);
}

NativeState native_state(const DuplexModel& duplex)
{
    const RunState& run = duplex.run;
    return NativeState{run.sys, run.contacts, run.settings.model_version, run.settings.capacities, duplex.shape,
                       duplex.order};
}

} // namespace quenlix
