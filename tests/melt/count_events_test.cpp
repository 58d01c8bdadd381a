// The events of a run: a pair that flickers, or strands that part only a
// little, are not a dissociation followed by an association.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "melt/melt_analysis.h"
#include "melt/melt_series.h"

namespace quenlix::test {
namespace {

struct EventCase {
    const char* name;
    std::vector<int> pairs;
    std::vector<double> separation; // Å
    std::size_t first;
    int bound_pairs;
    int associations, dissociations;
};

RunSeries series_of(const EventCase& c)
{
    RunSeries run;
    for (std::size_t f = 0; f < c.pairs.size(); ++f)
        run.time_ns.push_back(double(f));
    run.paired_count = c.pairs;
    run.strand_separation = c.separation;
    return run;
}

// The unbound threshold is 30 Å throughout.
const EventCase event_cases[] = {
    {"parts_and_comes_back", {6, 5, 0, 0, 0, 4, 6}, {3, 4, 12, 45, 50, 8, 3}, 0, 1, 1, 1},
    {"pair_flickers_while_close", {1, 0, 1, 0, 1, 0, 2}, {8, 9, 8, 10, 9, 12, 6}, 0, 1, 0, 0},
    {"strands_hover_at_the_threshold", {3, 0, 0, 0, 0, 0, 0}, {5, 31, 29, 31, 29, 31, 29}, 0, 1, 0, 1},
    {"broken_but_close_is_still_bound", {6, 0, 0, 0, 6}, {3, 12, 25, 29.9, 3}, 0, 1, 0, 0},
    {"starts_apart_then_binds", {0, 0, 2, 6}, {70, 40, 9, 3}, 0, 1, 1, 0},
    {"starts_undecided_then_binds", {0, 0, 3, 6}, {10, 12, 6, 3}, 0, 1, 0, 0},
    {"starts_undecided_then_parts", {0, 0, 0, 1}, {10, 40, 45, 9}, 0, 1, 1, 0},
    {"frames_before_first_are_left_out", {6, 0, 6, 0, 6, 0, 6}, {3, 50, 3, 50, 3, 50, 3}, 4, 1, 1, 1},
    {"fewer_pairs_than_bound_is_not_bound", {3, 2, 2, 0, 3}, {3, 5, 40, 50, 4}, 0, 3, 1, 1},
    {"few_pairs_far_apart_is_unbound", {4, 1, 4}, {3, 35, 3}, 0, 2, 1, 1},
    {"never_bound", {0, 0, 0}, {40, 60, 80}, 0, 1, 0, 0},
    {"one_frame", {6}, {3}, 0, 1, 0, 0},
};

class CountEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(CountEvents, CountsOnlyCrossingsOfBothThresholds)
{
    const EventCase& c = GetParam();
    const MeltEvents events = count_events(series_of(c), c.first, c.bound_pairs, 30.0);
    EXPECT_EQ(events.associations, c.associations);
    EXPECT_EQ(events.dissociations, c.dissociations);
}

INSTANTIATE_TEST_SUITE_P(Series, CountEvents, ::testing::ValuesIn(event_cases),
                         case_name<EventCase>);

// A clean two-state series (states 3 Å and 60 Å apart): every change of
// state is an event, alternately of each kind.
TEST(CountEvents, EveryChangeOfAClearStateIsAnEvent)
{
    FixedDraws draws(11);
    int flips = 0;
    const RunSeries run = telegraph_run(100, 340, 0, 20000, 0.5, 40, draws, 6, &flips);
    const MeltEvents events = count_events(run, 0, 1, 30.0);
    ASSERT_GT(flips, 100);
    EXPECT_EQ(events.associations + events.dissociations, flips);
    EXPECT_LE(std::abs(events.associations - events.dissociations), 1);
}

} // namespace
} // namespace quenlix::test
