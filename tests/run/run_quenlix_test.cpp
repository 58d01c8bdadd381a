// The run sequence as the user sees it: the note for long sequences, the
// warning of a run stopped by its fixed capacity.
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

// Model 2009 stops at its capacity as it always has, and one warning on
// standard error points to the companions, which have none; a run within
// the capacity warns of nothing.
TEST(RunQuenlix, CapacityStopPointsToTheCompanions)
{
    ScratchDir dir;
    write_file(dir.file("coarse_grain.param"), read_file(source_dir() + "/examples/coarse_grain.param"));
    write_file(dir.file("long"), park_miller_bases(61, 11) + "\n");
    write_file(dir.file("short"), park_miller_bases(20, 11) + "\n");
    const CommandResult stopped = run_quenlix_binary({"long", "300", "100", "2009"}, dir.path);
    EXPECT_EQ(stopped.status, 12);
    EXPECT_NE(stopped.out.find("\nIncrease TMPSIZE in read_dnagolik. a="), std::string::npos) << stopped.out;
    EXPECT_EQ(stopped.err, "quenlix: warning: the native contacts of this duplex of 61 base pairs do not fit "
                           "quenlix's fixed arrays; quenlix-sweep and quenlix-lammps have none, and evaluate it "
                           "at any length\n");
    const CommandResult complete = run_quenlix_binary({"short", "300", "100", "2009"}, dir.path);
    EXPECT_EQ(complete.status, 0);
    EXPECT_EQ(complete.err, "");
}

} // namespace
} // namespace quenlix::test
