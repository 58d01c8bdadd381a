// A skipped test says why: ctest prints the reason of every GTEST_SKIP after
// the run, and a skip without one would leave a gap in the suite unexplained.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "test_support.h"

namespace quenlix::test {
namespace {

namespace fs = std::filesystem;

TEST(SkipReasons, EveryGtestSkipStreamsItsReason)
{
    // The macro and then the end of the statement, with no "<< reason" between.
    static const std::regex bare("GTEST_SKIP\\(\\)\\s*;");
    const fs::path tests = fs::path(source_dir()) / "tests";
    ASSERT_TRUE(fs::is_directory(tests)) << tests;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tests)) {
        if (!e.is_regular_file() || (e.path().extension() != ".cpp" && e.path().extension() != ".h"))
            continue;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), bare); m != std::sregex_iterator(); ++m) {
            const auto line = 1 + std::count(text.begin(), text.begin() + m->position(), '\n');
            ADD_FAILURE() << fs::relative(e.path(), source_dir()).string() << ":" << line << " skips without a reason";
        }
    }
}

} // namespace
} // namespace quenlix::test
