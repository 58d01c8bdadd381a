// Means over replicas and their errors from blocks of time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "melt/melt_analysis.h"
#include "melt/melt_series.h"

namespace quenlix::test {
namespace {

struct BlockCase {
    const char* name;
    std::vector<std::vector<double>> runs;
    int blocks;
    double mean, error;
    int used;
};

const BlockCase block_cases[] = {
    // Block means 1, 0, 0.5, 0.5 about 0.5: variance 0.5/3, over four blocks.
    {"two_runs_two_blocks", {{1, 1, 0, 0}, {1, 0, 1, 0}}, 2, 0.5, std::sqrt(0.5 / 3 / 4), 4},
    // Five frames in two blocks: [0, 2) and [2, 5). The mean is the frames',
    // 2/5, not the blocks' 1/2.
    {"uneven_blocks", {{1, 1, 0, 0, 0}}, 2, 0.4, std::sqrt(0.5 / 1 / 2), 2},
    // More blocks than frames: only the blocks that hold a frame count.
    {"more_blocks_than_frames", {{1, 0}}, 5, 0.5, std::sqrt(0.5 / 1 / 2), 2},
    {"one_block_has_no_spread", {{1, 0, 1}}, 1, 2.0 / 3, 0, 1},
    {"equal_blocks_have_no_spread", {{1, 0, 1, 0}, {0, 1, 0, 1}}, 2, 0.5, 0, 4},
    {"an_empty_run_adds_nothing", {{}, {0.25, 0.75}}, 2, 0.5, std::sqrt(0.125 / 1 / 2), 2},
};

class BlockMeans : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockMeans, MeanOfFramesSpreadOfBlocks)
{
    const BlockCase& c = GetParam();
    const BlockMean m = block_mean(c.runs, c.blocks);
    EXPECT_NEAR(m.mean, c.mean, 1e-15);
    EXPECT_NEAR(m.error, c.error, 1e-15);
    EXPECT_EQ(m.blocks, c.used);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockMeans, ::testing::ValuesIn(block_cases),
                         case_name<BlockCase>);

TEST(BlockMean, NoFramesHaveNoMean)
{
    const BlockMean m = block_mean({{}, {}}, 3);
    EXPECT_TRUE(std::isnan(m.mean));
    EXPECT_EQ(m.blocks, 0);
}

// Frames of a slowly switching series are far from independent: the error
// of independent frames would be several times too small. Blocks much longer
// than a dwell give the true spread of the mean over many campaigns.
TEST(BlockMean, ErrorOfCorrelatedFramesMatchesTheSpreadOverCampaigns)
{
    FixedDraws draws(2024);
    const int campaigns = 200;
    double sum = 0, sum2 = 0, mean_error2 = 0, naive2 = 0;
    for (int c = 0; c < campaigns; ++c) {
        std::vector<std::vector<double>> runs;
        for (int r = 0; r < 4; ++r) {
            const RunSeries run = telegraph_run(100, 340, r, 20000, 0.3, 100, draws);
            std::vector<double> bound;
            for (int p : run.paired_count)
                bound.push_back(p > 0 ? 1 : 0);
            runs.push_back(bound);
        }
        const BlockMean m = block_mean(runs, 5);
        sum += m.mean;
        sum2 += m.mean * m.mean;
        mean_error2 += m.error * m.error;
        naive2 += m.mean * (1 - m.mean) / 80000;
    }
    const double spread = std::sqrt((sum2 - sum * sum / campaigns) / (campaigns - 1));
    const double block_error = std::sqrt(mean_error2 / campaigns);
    EXPECT_NEAR(sum / campaigns, 0.3, 3 * spread / std::sqrt(double(campaigns)));
    EXPECT_GT(block_error / spread, 0.8);
    EXPECT_LT(block_error / spread, 1.25);
    EXPECT_LT(std::sqrt(naive2 / campaigns), 0.3 * spread); // what independent frames would claim
}

} // namespace
} // namespace quenlix::test
