// The binary starts and ends.
#include "test_support.h"

namespace quenlix::test {
namespace {

TEST(Binary, RunsWithoutArguments)
{
    ScratchDir dir;
    CommandResult r = run_quenlix_binary({}, dir.path);
    EXPECT_GE(r.status, 0);
    EXPECT_LT(r.status, 128);
}

} // namespace
} // namespace quenlix::test
