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

// Printed once after the structure files, only above 2000 base pairs, and
// before the parameter file is read (there is none here: the run stops there).
TEST(RunQuenlix, NoteForLongSequences)
{
    const std::string note = "Note: Large sequences may take a while!\n";
    const std::string no_parameters = "ERROR: configuration file coarse_grain.param does not exist!!!\n";
    for (std::size_t nbp : {2000u, 2001u}) {
        SCOPED_TRACE(nbp);
        ScratchDir dir;
        std::string bases;
        for (std::size_t i = 0; i < nbp; ++i)
            bases += "ACGTTGCA"[i % 8];
        write_file(dir.file("seq"), bases + "\n");
        CommandResult r = run_quenlix_binary({"seq", "300", "100", "2007"}, dir.path);
        EXPECT_EQ(count_of(r.out, note), nbp > 2000 ? 1u : 0u);
        const std::string tail = (nbp > 2000 ? note : "") + no_parameters;
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(file_exists(dir.file("seq.allatom.pdb")));
    }
}

} // namespace
} // namespace quenlix::test
