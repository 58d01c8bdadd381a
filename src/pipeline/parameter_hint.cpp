// parameter_hint: where the installed parameter file is, for a run in a
// directory that has none.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "pipeline/pipeline.h"

#ifndef QUENLIX_DATADIR
#define QUENLIX_DATADIR ""
#endif

namespace quenlix {

namespace {

constexpr const char* default_parameter_file = "coarse_grain.param";

// Follows symbolic links. A path that is absent or cannot be examined counts as no file, without
// an exception.
bool is_regular_file(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

// The installation puts the tools in PREFIX/bin and their data in
// PREFIX/share/quenlix: first where this executable stands, then the prefix
// the build was configured with.
std::string installed_data_file(const std::string& name)
{
    std::error_code ec;
    // The link is Linux's name for the running program. Where it cannot be read, ec is set, the
    // first candidate stays empty and the loop below skips it.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path candidates[2];
    if (!ec)
        candidates[0] = exe.parent_path().parent_path() / "share" / "quenlix" / name;
    if (QUENLIX_DATADIR[0] != '\0')
        candidates[1] = std::filesystem::path(QUENLIX_DATADIR) / name;
    for (const std::filesystem::path& p : candidates)
        if (!p.empty() && is_regular_file(p.string()))
            return p.lexically_normal().string();
    return "";
}

std::string installed_parameter_file() { return installed_data_file(default_parameter_file); }

// The order of choice is the file named by the user, the one in the working directory, then the
// installed one. A named file is returned without a check, so a mistyped name is not silently
// replaced by another file. Falling back on the installed file is announced on standard error,
// because it decides the parameters of the run.
std::string companion_parameter_file(const char* tool, const std::string& named)
{
    if (!named.empty())
        return named;
    if (is_regular_file(default_parameter_file))
        return default_parameter_file;
    const std::string installed = installed_parameter_file();
    if (!installed.empty()) {
        std::fprintf(stderr, "%s: no %s in the working directory: reading the installed %s\n", tool,
                     default_parameter_file, installed.c_str());
        return installed;
    }
    std::fprintf(stderr,
                 "%s: no %s in the working directory and none installed; name one with --param FILE "
                 "(the source tree has examples/%s)\n",
                 tool, default_parameter_file, default_parameter_file);
    // The plain name is returned even though no such file was found: this function only prints the
    // hint and leaves the failure to whoever opens the file.
    return default_parameter_file;
}

// Only prints advice and changes nothing: unlike companion_parameter_file, it does not put the
// installed file in place of the missing one, so the user has to copy it. Silent when parfile
// exists.
void note_missing_parameter_file(const char* tool, const std::string& parfile)
{
    if (is_regular_file(parfile))
        return;
    const std::string installed = installed_parameter_file();
    if (!installed.empty())
        std::fprintf(stderr, "%s: %s is read from the working directory; the installed one is %s: copy it here\n",
                     tool, parfile.c_str(), installed.c_str());
    else
        std::fprintf(stderr,
                     "%s: %s is read from the working directory; an installation puts one in share/quenlix/ "
                     "under its prefix, and the source tree has examples/%s\n",
                     tool, parfile.c_str(), default_parameter_file);
}

} // namespace quenlix
