// parameter_hint: where the installed parameter file is, for a companion run
// in a directory that has none.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "pipeline/pipeline.h"

#ifndef QUENLIX_DATADIR
#define QUENLIX_DATADIR ""
#endif

namespace quenlix {

// The installation puts the tools in PREFIX/bin and the parameter file in
// PREFIX/share/quenlix: first where this executable stands, then the prefix
// the build was configured with.
std::string installed_parameter_file()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path candidates[2];
    if (!ec)
        candidates[0] = exe.parent_path().parent_path() / "share" / "quenlix" / "coarse_grain.param";
    if (QUENLIX_DATADIR[0] != '\0')
        candidates[1] = std::filesystem::path(QUENLIX_DATADIR) / "coarse_grain.param";
    for (const std::filesystem::path& p : candidates) {
        std::error_code kind_ec;
        if (!p.empty() && std::filesystem::is_regular_file(p, kind_ec))
            return p.lexically_normal().string();
    }
    return "";
}

void hint_installed_parameters(const char* tool, const std::string& parfile)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(parfile, ec))
        return;
    const std::string installed = installed_parameter_file();
    if (!installed.empty())
        std::fprintf(stderr, "%s: %s is read from the working directory; the installed one is %s: copy it here\n",
                     tool, parfile.c_str(), installed.c_str());
    else
        std::fprintf(stderr,
                     "%s: %s is read from the working directory; an installation puts one in share/quenlix/ "
                     "under its prefix, and the source tree has examples/coarse_grain.param\n",
                     tool, parfile.c_str());
}

} // namespace quenlix
