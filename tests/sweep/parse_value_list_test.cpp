// Lists and ranges of temperatures and salts: the values they give, exactly,
// and every malformed form refused with a message saying what is wrong.
#include <cmath>
#include <string>
#include <vector>

#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// For texts that must parse. ASSERT is not possible in a function that returns a value, so after a
// failure the caller gets whatever was filled in and has to check the size itself.
std::vector<double> values_of(const std::string& text)
{
    std::vector<double> values;
    std::string error;
    EXPECT_TRUE(parse_value_list(text, values, error)) << text << ": " << error;
    return values;
}

TEST(ParseValueList, ListsAndRanges)
{
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    // The expected values are written as the products the parser should form, since 3.0 * 0.3 and
    // the literal 0.9 need not be the same double. In 0:1:0.3 the next value would be 1.2, past
    // the stop.
    const Case cases[] = {
        {"300", {300}},
        {"0,50,100,150", {0, 50, 100, 150}},
        {"280:360:10", {280, 290, 300, 310, 320, 330, 340, 350, 360}},
        {"360:280:-40", {360, 320, 280}},
        {"5:5:1", {5}},
        {"0:1:0.3", {0, 0.3, 2.0 * 0.3, 0.0 + 3.0 * 0.3}}, // stops short of 1
        {"0:0.3:0.1", {0, 0.1, 2.0 * 0.1, 0.3}},           // 3 * 0.1 is a hair above 0.3: taken as 0.3
        {"300.5:301:0.25", {300.5, 300.75, 301}},
        {" 270, 280:300:10 ,350 ", {270, 280, 290, 300, 350}},
        {"+300,-50,1e2,-0", {300, -50, 100, -0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<double> got = values_of(c.text);
        // Guards the indexing below, which would run past the shorter list.
        ASSERT_EQ(got.size(), c.values.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], c.values[i]) << "value " << i;
            // The comparison above takes -0.0 and 0.0 as equal; only the sign bit shows that "-0"
            // kept its sign.
            EXPECT_EQ(std::signbit(got[i]), std::signbit(c.values[i])) << "value " << i;
        }
    }
}

// Each value is start + i * step: a long range does not drift.
TEST(ParseValueList, LongRangeDoesNotDrift)
{
    std::vector<double> got = values_of("250:350:0.1");
    // 100 K in steps of 0.1 are 1000 steps, and both ends count.
    ASSERT_EQ(got.size(), 1001u);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(got[i], 250.0 + double(i) * 0.1) << i;
    // The last value must be the stop itself, so it is checked apart from the formula.
    EXPECT_EQ(got[1000], 350.0);
}

// Not finite single values are numbers here; they are refused as conditions.
TEST(ParseValueList, NonFiniteValuesReadAsSuch)
{
    std::vector<double> got = values_of("inf,-inf,nan");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], INFINITY);
    EXPECT_EQ(got[1], -INFINITY);
    // A NaN is unequal even to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(got[2]));
}

TEST(ParseValueList, MalformedListsAreRefused)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // The last row asks for about 1e12 values. The two rows that step away from their stop cover
    // both signs of the step.
    const Case cases[] = {
        {"", "empty list"},
        {"1,,2", "empty item in list '1,,2'"},
        {"1,", "empty item"},
        {"abc", "'abc' is not a number"},
        {"300K", "'300K' is not a number"},
        {"+-5", "is not a number"},
        {"0x10", "is not a number"},
        {"1e999", "'1e999' is out of range"},
        {"1:2", "range '1:2' is not start:stop:step"},
        {"1:2:3:4", "is not start:stop:step"},
        {"1::1", "'' is not a number"},
        {"1:5:0", "range '1:5:0' has a step of zero"},
        {"5:1:1", "steps away from its stop"},
        {"1:5:-1", "steps away from its stop"},
        {"0:inf:1", "not finite"},
        {"1:2:nan", "not finite"},
        {"0:1e9:1e-3", "has too many values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<double> values;
        std::string error;
        // The return value and the message are checked separately: a refusal with the wrong reason
        // fails too.
        EXPECT_FALSE(parse_value_list(c.text, values, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
} // namespace quenlix::test
