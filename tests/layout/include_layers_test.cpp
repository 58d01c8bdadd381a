// The folders of src/ stand on each other in one direction: each may include
// only the folders listed for it here (and the README's layout section says
// the same). A new include that crosses a layer fails this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace quenlix::test {
namespace {

namespace fs = std::filesystem;

// Folder -> the folders of src/ its files may include, besides its own.
const std::map<std::string, std::set<std::string>>& allowed_includes()
{
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"core", {}},
        {"builder", {"core"}},
        {"files", {"core", "builder"}},
        {"forcefield", {"core", "builder"}},
        {"contacts", {"core", "builder", "forcefield"}},
        {"energy", {"core", "builder", "forcefield", "contacts"}},
        {"frames", {"core"}},
        {"analysis", {"core", "builder"}},
        {"pipeline", {"core", "builder", "files", "forcefield", "contacts", "energy"}},
        {"run", {"core", "builder", "files", "forcefield", "contacts", "energy", "pipeline"}},
        {"export", {"core", "builder", "files", "forcefield", "contacts", "energy", "pipeline"}},
        {"sweep", {"core", "builder", "files", "forcefield", "contacts", "energy", "frames", "analysis", "pipeline"}},
        {"lammps", {"core", "builder", "files", "forcefield", "contacts", "energy", "analysis", "pipeline"}},
        {"melt", {"core", "builder", "files", "forcefield", "contacts", "energy", "analysis", "frames", "pipeline",
                  "sweep", "lammps"}},
        {"tools", {"export", "sweep", "lammps", "melt"}},
        // python/src, the Python module's binding: a driver over the tools' libraries.
        {"python",
         {"core", "builder", "files", "forcefield", "contacts", "energy", "frames", "analysis", "pipeline", "sweep",
          "export", "lammps"}},
    };
    return allowed;
}

struct Include {
    std::string file;  // relative to the source root
    std::string owner; // the folder of the table the file is in
    int line = 0;
    std::string folder; // the folder it names
};

// The includes of the files below `root` (src/, or a folder of the table
// that lies outside it); with `as_folder` every file counts as one of that
// folder, else as one of the folder of src/ it is in.
std::vector<Include> project_includes(const fs::path& root, const std::string& as_folder = "")
{
    static const std::regex quoted("^\\s*#\\s*include\\s+\"([a-z_]+)/[^\"]+\"");
    std::vector<Include> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        std::ifstream in(e.path());
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (!std::regex_search(text, m, quoted))
                continue;
            const std::string rel = fs::relative(e.path(), root).string();
            found.push_back({fs::relative(e.path(), source_dir()).string(),
                             as_folder.empty() ? rel.substr(0, rel.find('/')) : as_folder, line, m[1].str()});
        }
    }
    return found;
}

TEST(IncludeLayers, EveryFolderIncludesOnlyTheFoldersBelowIt)
{
    const fs::path src = fs::path(source_dir()) / "src";
    const auto& allowed = allowed_includes();
    for (const fs::directory_entry& e : fs::directory_iterator(src)) {
        if (!e.is_directory())
            continue;
        EXPECT_TRUE(allowed.count(e.path().filename().string()))
            << "src/" << e.path().filename().string() << " has no place in the layer table";
    }
    std::vector<Include> includes = project_includes(src);
    ASSERT_FALSE(includes.empty());
    const std::vector<Include> binding = project_includes(fs::path(source_dir()) / "python" / "src", "python");
    ASSERT_FALSE(binding.empty());
    includes.insert(includes.end(), binding.begin(), binding.end());
    for (const Include& inc : includes) {
        if (inc.folder == inc.owner)
            continue;
        auto it = allowed.find(inc.owner);
        if (it == allowed.end())
            continue; // reported above
        EXPECT_TRUE(it->second.count(inc.folder)) << inc.file << ":" << inc.line << " includes " << inc.folder << "/";
    }
}

// The run state holds every table; only the drivers and the shared run
// sequence may see it, so that a stage's signature says what it touches.
TEST(IncludeLayers, OnlyDriversSeeTheRunState)
{
    const fs::path src = fs::path(source_dir()) / "src";
    const std::set<std::string> drivers = {
        "pipeline/run_sequence.cpp", "export/run_export.cpp", "sweep/run_sweep.cpp", "sweep/set_up_sweep.cpp",
        "sweep/evaluate_sweep.cpp",  "sweep/evaluate_frames.cpp", "lammps/run_lammps.cpp",
    };
    static const std::regex run_state("^\\s*#\\s*include\\s+\"pipeline/run_state\\.h\"");
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file())
            continue;
        const std::string rel = fs::relative(e.path(), src).string();
        if (rel.rfind("run/", 0) == 0 || rel.rfind("pipeline/", 0) == 0 || drivers.count(rel))
            continue;
        std::ifstream in(e.path());
        std::string text;
        while (std::getline(in, text))
            EXPECT_FALSE(std::regex_search(text, run_state)) << "src/" << rel << " includes the run state";
    }
}

} // namespace
} // namespace quenlix::test
