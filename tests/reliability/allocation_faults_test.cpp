// Every allocation of a small run of each tool made to fail in turn, through
// the failing-allocation preload (tests/reliability/failmalloc): the run
// ends with one of its documented statuses and its message, never with a
// signal or an abort, leaves no temporary file, and a run that still ends
// with status 0 wrote every file exactly as a run without the fault.
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frames/frames_fixture.h"
#include "reliability/sanitizer_build.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

struct ToolRun {
    const char* name;
    std::vector<std::string> argv;    // argv[0] is the binary
    std::vector<std::string> outputs; // files compared with the reference run
    std::set<int> statuses;           // the documented ones
    bool messages_on_stdout;          // quenlix prints its failures on standard output
    bool all_or_none = false;         // a failed run leaves none of the outputs
};

std::string without_date(const std::string& out)
{
    return std::regex_replace(out, std::regex("Date and Time: [^\n]*\n"), "Date and Time: -\n");
}

// Everything in `dir` but the inputs.
std::vector<std::string> made_files(const ScratchDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
        const std::string name = e.path().filename().string();
        if (name != "seq" && name != "coarse_grain.param" && name != "frames.pdb" && name != "frames.pdb.gz")
            names.push_back(name);
    }
    return names;
}

void clear_outputs(const ScratchDir& dir)
{
    for (const std::string& name : made_files(dir))
        std::filesystem::remove(dir.file(name));
}

std::string preload(const std::string& settings)
{
    return std::string("export LD_PRELOAD='") + QUENLIX_FAILMALLOC + "'; " + settings;
}

// A writer that could not open or write its file says so.
bool reported_unwritten(const std::string& err, const std::string& file)
{
    return err.find("Could not open " + file + " for writing!\n") != std::string::npos ||
           err.find("Could not write " + file + "!\n") != std::string::npos;
}

TEST(AllocationFaults, EveryAllocationOfEachToolFailsCleanly)
{
    if (address_sanitizer_build)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced by a preload";
    const std::set<int> quenlix_statuses{0, 1, 2, 5, 11, 12, 15, 20};
    const ToolRun tools[] = {
        {"quenlix",
         {QUENLIX_BINARY, "seq", "300", "100", "2007"},
         {"seq.crd", "seq.psf", "seq.pdb", "seq.allatom.pdb"},
         quenlix_statuses,
         true},
        {"quenlix-export",
         {QUENLIX_EXPORT_BINARY, "-o", "out", "seq"},
         {"out.std.pdb", "out.std.psf", "out.std.crd", "out.cif", "out.allatom.std.pdb", "out.allatom.cif"},
         {0, 1, 3, 11, 20},
         false},
        {"quenlix-sweep",
         {QUENLIX_SWEEP_BINARY, "-f", "json", "-o", "out.json", "-t", "290,300", "seq", "2009"},
         {"out.json"},
         {0, 1, 2, 3, 5, 11, 12, 15, 20},
         false},
        // Memory that runs out is status 11 wherever it does, the opening
        // of a file included (1 for the set-up's bucket array, as quenlix);
        // the three files appear together or not at all.
        {"quenlix-lammps",
         {QUENLIX_LAMMPS_BINARY, "-o", "out", "seq", "300", "100", "2007"},
         {"out.lammps.data", "out.lammps.pairs", "out.lammps.in"},
         {0, 1, 11},
         false,
         true},
        // Two frames of the duplex, as a PDB file and gzip-compressed: the
        // readers' buffers, the inflater and the frames' tables.
        {"quenlix-sweep --coordinates",
         {QUENLIX_SWEEP_BINARY, "--coordinates", "frames.pdb", "-o", "out.csv", "seq", "2007"},
         {"out.csv"},
         {0, 1, 2, 3, 11, 20},
         false},
        {"quenlix-sweep --coordinates of a .gz",
         {QUENLIX_SWEEP_BINARY, "--coordinates", "frames.pdb.gz", "-o", "out.csv", "seq", "2007"},
         {"out.csv"},
         {0, 1, 2, 3, 11, 20},
         false},
    };
    // "residue" is the one table whose message has no line end.
    const std::regex allocation_message("(ERROR: cannot allocate memory for [^\n]+|Cannot allocate nb in "
                                        "read_dnagolik\\.)\n?$");
    for (const ToolRun& tool : tools) {
        SCOPED_TRACE(tool.name);
        ScratchDir dir;
        write_file(dir.file("seq"), "ACGTTGCA\n");
        write_file(dir.file("coarse_grain.param"), read_file(source_dir() + "/examples/coarse_grain.param"));
        ASSERT_EQ(run_quenlix_binary({"seq", "300", "100", "2007"}, dir.path).status, 0);
        const std::string pdb = read_file(dir.file("seq.pdb"));
        write_file(dir.file("frames.pdb"), "MODEL 1\n" + pdb + "ENDMDL\nMODEL 2\n" + pdb + "ENDMDL\n");
        write_gzip_file(dir.file("frames.pdb.gz"), read_file(dir.file("frames.pdb")));
        clear_outputs(dir);

        const CommandResult reference =
            run_program(tool.argv, dir.path, preload("export QUENLIX_FAILMALLOC_COUNT=count;"));
        ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
        const unsigned long points = std::stoul(read_file(dir.file("count")));
        ASSERT_GT(points, 50u);
        std::vector<std::string> expected;
        for (const std::string& file : tool.outputs)
            expected.push_back(read_file(dir.file(file)));
        std::filesystem::remove(dir.file("count"));
        clear_outputs(dir);

        int problems = 0;
        auto problem = [&](unsigned long at, const CommandResult& r, const std::string& what) {
            if (++problems <= 10)
                ADD_FAILURE() << "allocation " << at << " of " << points << ": " << what << " (status " << r.status
                              << ")\nstdout tail: " << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0)
                              << "\nstderr: " << r.err;
        };
        int completed = 0;
        for (unsigned long at = 1; at <= points; ++at) {
            const CommandResult r =
                run_program(tool.argv, dir.path, preload("export QUENLIX_FAILMALLOC_AT=" + std::to_string(at) + ";"));
            if (tool.statuses.count(r.status) == 0) {
                problem(at, r, "undocumented status");
            } else if (r.status == 0) {
                ++completed;
                for (std::size_t k = 0; k < tool.outputs.size(); ++k) {
                    const std::string& file = tool.outputs[k];
                    if (read_file(dir.file(file)) != expected[k])
                        problem(at, r, file + " differs from the reference run");
                }
                if (without_date(r.out) != without_date(reference.out))
                    problem(at, r, "standard output differs from the reference run");
            } else if (r.status == 2) {
                // The files that were written are whole, the others absent.
                for (std::size_t k = 0; k < tool.outputs.size(); ++k) {
                    const std::string& file = tool.outputs[k];
                    if (reported_unwritten(r.err, file) ? file_exists(dir.file(file))
                                                        : read_file(dir.file(file)) != expected[k])
                        problem(at, r, file + (file_exists(dir.file(file)) ? " is cut or left" : " is missing"));
                }
            } else {
                const std::string& message = tool.messages_on_stdout ? r.out : r.err;
                if (message.empty())
                    problem(at, r, "no message");
                // Both files are there: a file that could not be opened for
                // lack of memory is an allocation failure.
                if (message.find("does not exist") != std::string::npos)
                    problem(at, r, "an allocation failure reported as a missing file");
                if (r.status == 11 && !std::regex_search(message, allocation_message))
                    problem(at, r, "status 11 without an allocation message");
                for (const std::string& file : tool.outputs)
                    if (tool.all_or_none && file_exists(dir.file(file)))
                        problem(at, r, file + " written by a run that failed");
            }
            for (const std::string& name : made_files(dir)) {
                if (name[0] == '.')
                    problem(at, r, "temporary file " + name + " left");
            }
            clear_outputs(dir);
        }
        EXPECT_EQ(problems, 0) << problems << " of " << points << " runs went wrong";
        std::printf("[          ] %s: %lu allocation points, %d runs completed\n", tool.name, points, completed);
    }
}

// A parameter file larger than the memory the run may have: the reading
// fails for lack of memory, which is said as such, not as a missing file.
TEST(AllocationFaults, ParameterFileLargerThanTheMemory)
{
    if (address_sanitizer_build)
        GTEST_SKIP() << "a memory limit cannot bind a binary built with AddressSanitizer";
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGTTGCA\n");
    write_file(dir.file("coarse_grain.param"), read_file(source_dir() + "/examples/coarse_grain.param"));
    std::filesystem::resize_file(dir.file("coarse_grain.param"), 200u << 20); // sparse: 200 MB
    const std::string message = "ERROR: cannot allocate memory for reading coarse_grain.param\n";
    const CommandResult q = run_program({QUENLIX_BINARY, "seq", "300", "100", "2007"}, dir.path, "ulimit -v 150000;");
    EXPECT_EQ(q.status, 11);
    EXPECT_TRUE(q.out.size() >= message.size() && q.out.substr(q.out.size() - message.size()) == message) << q.out;
    const CommandResult s = run_program({QUENLIX_SWEEP_BINARY, "seq", "2007"}, dir.path, "ulimit -v 150000;");
    EXPECT_EQ(s.status, 11);
    EXPECT_EQ(s.err, message);
}

} // namespace
} // namespace quenlix::test
