// The run sequence as the user sees it: the note for long sequences.
#include <string>

#include "test_support.h"

namespace quenlix::test {
namespace {

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Printed once after the structure files, only above 2000 base pairs.
TEST(RunQuenlix, NoteForLongSequences)
{
    const std::string note = "Note: Large sequences may take a while!\n";
    for (std::size_t nbp : {2000u, 2001u}) {
        SCOPED_TRACE(nbp);
        ScratchDir dir;
        std::string bases;
        for (std::size_t i = 0; i < nbp; ++i)
            bases += "ACGTTGCA"[i % 8];
        write_file(dir.file("seq"), bases + "\n");
        CommandResult r = run_quenlix_binary({"seq", "300", "100", "2007"}, dir.path);
        EXPECT_EQ(count_of(r.out, note), nbp > 2000 ? 1u : 0u);
        EXPECT_TRUE(file_exists(dir.file("seq.allatom.pdb")));
    }
}

} // namespace
} // namespace quenlix::test
