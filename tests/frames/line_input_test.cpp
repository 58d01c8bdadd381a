// The coordinates file as lines: every line read back as written, plain and
// gzip-compressed (one member or several joined), across the pieces it is
// read in, and the longest line a format may have taken while a longer one
// is refused.
#include <string>
#include <vector>

#include "frames/frame_text.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {
namespace {

std::vector<std::string> lines_read(const std::string& path)
{
    FrameReader reader;
    reader.path = path;
    open_input(reader);
    reader.format = FrameFormat::pdb;
    std::vector<std::string> lines;
    while (next_line(reader)) {
        lines.push_back(reader.input.line);
        EXPECT_EQ(reader.input.number, long(lines.size()));
    }
    return lines;
}

// Lines of every length from 0 to about 3 000 bytes, some ending in "\r\n",
// the last without a line end: well over the 256 KiB read at a time.
TEST(LineInput, EveryLineAsWrittenPlainAndCompressed)
{
    std::vector<std::string> expected;
    std::string text;
    for (int i = 0; i < 800; ++i) {
        std::string line(std::size_t(i * 7 % 2999), char('a' + i % 26));
        expected.push_back(line);
        text += line + (i % 5 == 0 ? "\r\n" : "\n");
    }
    expected.push_back("last line, no line end");
    text += expected.back();
    ASSERT_GT(text.size(), std::size_t(3) << 18);

    ScratchDir dir;
    write_file(dir.file("plain"), text);
    write_gzip_file(dir.file("one.gz"), text);
    // gzip files joined one after the other read as the joined texts.
    const std::size_t half = text.size() / 2 + 12345;
    write_gzip_file(dir.file("a.gz"), text.substr(0, half));
    write_gzip_file(dir.file("b.gz"), text.substr(half));
    write_file(dir.file("joined.gz"), read_file(dir.file("a.gz")) + read_file(dir.file("b.gz")));
    for (const char* name : {"plain", "one.gz", "joined.gz"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lines_read(dir.file(name)), expected);
    }
}

TEST(LineInput, LinesUpToTheLongestAFormatWrites)
{
    ScratchDir dir;
    const std::string longest(65536, 'x');
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const std::string path = dir.file(compressed ? "f.gz" : "f");
        const auto write = [&](const std::string& text) {
            if (compressed)
                write_gzip_file(path, text);
            else
                write_file(path, text);
        };
        write("short\n" + longest + "\nafter");
        EXPECT_EQ(lines_read(path), (std::vector<std::string>{"short", longest, "after"}));
        write("short\n" + longest + "\r\n");
        EXPECT_EQ(lines_read(path), (std::vector<std::string>{"short", longest}));
        for (const std::string& text : {"short\n" + longest + "y\n", "short\n" + longest + "y"}) {
            write(text);
            const Failure failure = failure_of([&] { lines_read(path); });
            EXPECT_EQ(failure.status, 4);
            EXPECT_EQ(failure.message, path + ", frame 1, line 2: the line is longer than 65536 bytes, more than any "
                                              "line of the formats read (it begins \"" +
                                              std::string(40, 'x') + "...\")\n");
        }
    }
}

} // namespace
} // namespace quenlix::test
