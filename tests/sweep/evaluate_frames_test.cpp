// The threads that evaluate the frames: as many as keep the frames' working
// memory within the budget, what a frame holds decided by the pass that
// serves the contact table.
#include <string>

#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

TEST(EvaluateFrames, ThreadsWithinTheMemoryOfTheFramePass)
{
    // 512 MB hold the trees of about 2.8 million sites (192 bytes a site) or
    // the lists of about 0.84 million (640 bytes a site). A table the trees
    // serve may still be one a list would not merge with: the trees decide.
    const ContactShape trees_only{.by_trees = true, .in_pair_order = false};
    const ContactShape trees{.by_trees = true, .in_pair_order = true};
    const ContactShape merged_list{.by_trees = false, .in_pair_order = true};
    const ContactShape hashed_list{.by_trees = false, .in_pair_order = false};
    const struct Case {
        int nsite;
        ContactShape shape;
        int threads, want;
        const char* what;
    } cases[] = {
        {1000000, trees_only, 8, 2, "trees, a table the list would hash"},
        {1000000, trees, 8, 2, "trees"},
        {1000000, merged_list, 8, 1, "list merged with the table"},
        {1000000, hashed_list, 8, 1, "list looking the table up"},
        {100000, trees_only, 64, 27, "trees, many threads asked"},
        {100000, merged_list, 64, 8, "list, many threads asked"},
        {100000, trees_only, 8, 8, "fewer asked than fit"},
        {5000000, trees, 8, 1, "not even one fits: one"},
        {0, hashed_list, 4, 4, "no sites"},
    };
    const ContactTables contacts;
    for (const Case& c : cases) {
        SystemState sys;
        sys.box.nsite = c.nsite;
        const NativeState native{sys, contacts, 2007, unlimited_capacities, c.shape};
        EXPECT_EQ(frame_threads(native, c.threads), c.want) << c.what;
    }
}

} // namespace
} // namespace quenlix::test
