// The banner: twelve lines, every framed line 79 characters, centred texts
// placed by the frame's rule.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run/run.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

TEST(PrintBanner, FrameAndLayout)
{
    const std::string text = banner_text();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');

    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 12u);

    const std::string rule(79, '@');
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[11], rule);
    for (std::size_t i = 2; i <= 10; ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(lines[i].size(), 79u);
        EXPECT_EQ(lines[i].substr(0, 2), "@@");
        EXPECT_EQ(lines[i].substr(77), "@@");
    }
    // Title, authors and institution centred: floor((75 - n) / 2) blanks before.
    for (std::size_t i = 2; i <= 4; ++i) {
        std::string field = lines[i].substr(2, 75);
        std::size_t first = field.find_first_not_of(' ');
        std::size_t last = field.find_last_not_of(' ');
        ASSERT_NE(first, std::string::npos);
        std::size_t n = last - first + 1;
        EXPECT_EQ(first, (75 - n) / 2) << field;
    }
    EXPECT_NE(lines[3].find("Varrow et al."), std::string::npos);
    EXPECT_EQ(lines[5], "@@" + std::string(75, ' ') + "@@");
    // Citations: the first line of each indented by 2, continuations by 6.
    const std::size_t indents[] = {2, 6, 2, 6, 6};
    for (std::size_t i = 0; i < 5; ++i) {
        std::string field = lines[6 + i].substr(2, 75);
        EXPECT_EQ(field.find_first_not_of(' '), indents[i]) << field;
    }
    EXPECT_NE(lines[7].find("2007"), std::string::npos);
    EXPECT_NE(lines[10].find("2009"), std::string::npos);
}

} // namespace
} // namespace quenlix::test
