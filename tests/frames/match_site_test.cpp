// match_site: the files that modelling tools wrote of the duplex ACG (made by
// tests/data/frames/make_fixtures.sh) matched to its sites by name, through
// the reader and through quenlix-sweep: another order of the sites gives the
// original's energies, other atoms are passed over with one warning (refused
// by --strict), and another sequence, swapped strands and files without
// names are refused.
#include <filesystem>
#include <string>
#include <vector>

#include "frames/frames.h"
#include "frames/frames_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::string fixture(const std::string& name) { return test_data("frames/" + name); }

// What a file of the tools holds of its sites, at the precision written:
// the export's three decimals for the PDB and mmCIF writers.
TEST(MatchSite, EveryOrderOfTheSitesGivesTheExportsSites)
{
    const std::vector<Frame> reference = all_frames(fixture("export.pdb"), FrameOptions{}, "ACG");
    ASSERT_EQ(reference.size(), 1u);
    for (const char* name : {"pymol.pdb", "pymol.cif", "pymol.pdb.gz", "mda.pdb", "gemmi_ions.pdb"}) {
        SCOPED_TRACE(name);
        const std::vector<Frame> frames = all_frames(fixture(name), FrameOptions{}, "ACG");
        ASSERT_EQ(frames.size(), 1u);
        expect_sites(frames[0], reference[0].site);
    }
    // The export's records last to first: the second strand before the
    // first, each residue's sites backwards.
    std::vector<std::string> records;
    const std::string text = read_file(fixture("export.pdb"));
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (text.compare(at, 4, "ATOM") == 0)
            records.push_back(text.substr(at, end - at + 1));
    }
    ASSERT_EQ(records.size(), 16u);
    ScratchDir dir;
    std::string reversed;
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        reversed += *r;
    write_file(dir.file("reversed.pdb"), reversed);
    const std::vector<Frame> frames = all_frames(dir.file("reversed.pdb"), FrameOptions{}, "ACG");
    ASSERT_EQ(frames.size(), 1u);
    expect_sites(frames[0], reference[0].site);
}

// The sites of PyMOL's file, in its order (A before S, C before P and S),
// are the export's sites read in the export's order, and the reader's
// passed-over count names the ions of gemmi's file and nothing else.
TEST(MatchSite, OtherAtomsAreCountedByResidueName)
{
    for (const auto& [name, atoms] : {std::pair{"pymol.pdb", 0}, std::pair{"gemmi_ions.pdb", 2}}) {
        SCOPED_TRACE(name);
        FrameReader reader = open_frames(fixture(name), FrameOptions{}, frame_duplex_of("ACG"));
        Frame frame;
        ASSERT_TRUE(read_frame(reader, frame));
        EXPECT_EQ(reader.passed_over.atoms, atoms);
        EXPECT_EQ(reader.passed_over.residue_names, atoms == 0 ? std::vector<std::string>{}
                                                               : std::vector<std::string>{"NA"});
    }
    const Failure strict = failure_of([] {
        FrameReader reader = open_frames(fixture("gemmi_ions.pdb"), FrameOptions{.strict = true},
                                         frame_duplex_of("ACG"));
        Frame frame;
        read_frame(reader, frame);
    });
    EXPECT_EQ(strict.status, 4);
    EXPECT_EQ(strict.message, fixture("gemmi_ions.pdb") +
                                  ", frame 1, line 25: atom \"NA\" of residue \"NA\" 1 is no site of the duplex "
                                  "(refused by --strict)\n");
}

struct SweepCase {
    const char* file;
    std::vector<std::string> options;
    int status;
    const char* reference; // the file whose rows these are, or nullptr
    std::string err;       // standard error after "quenlix-sweep: <file>"
};

// The binary on every file: status, the message, and rows equal to the
// reference file's to the last digit.
TEST(MatchSite, QuenlixSweepOnTheToolsFiles)
{
    ScratchDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(test_data("frames")))
        std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    std::filesystem::copy_file(source_dir() + "/examples/coarse_grain.param", dir.file("coarse_grain.param"));
    const std::string xyz = ": an XYZ file, whose atoms have neither residues nor ids to match the sites of the "
                            "duplex by: write the frames as PDB, CRD or mmCIF, or as a LAMMPS dump with ids\n";
    const std::vector<SweepCase> cases = {
        {"export.pdb", {}, 0, nullptr, ""},
        {"pymol.pdb", {}, 0, "export.pdb", ""},
        {"pymol.cif", {}, 0, "export.pdb", ""},
        {"pymol.pdb.gz", {}, 0, "export.pdb", ""},
        {"mda.pdb", {}, 0, "export.pdb", ""},
        {"gemmi_ions.pdb", {}, 0, "export.pdb",
         ": 2 atoms that are no site of the duplex passed over (residues NA); --strict refuses them\n"},
        {"gemmi_ions.pdb", {"--strict"}, 4, nullptr,
         ", frame 1, line 25: atom \"NA\" of residue \"NA\" 1 is no site of the duplex (refused by --strict)\n"},
        {"mda.crd", {}, 0, nullptr, ""},
        {"lammps_typed.dump", {}, 0, nullptr, ""},
        {"lammps_typed.dump.gz", {}, 0, "lammps_typed.dump", ""},
        {"gemmi_swapped.pdb", {}, 4, nullptr,
         ", frame 1, line 7: expected residue 1 on the first strand (chain A, segment DNA1), found chain \"B\"\n"},
        {"complement.pdb", {}, 4, nullptr,
         ", frame 1, line 6: expected residue 1 to be ADE (the sequence's A), found \"CYT\"\n"},
        {"other_sequence.pdb", {}, 4, nullptr,
         ", frame 1, line 8: expected residue 2 to be CYT (the sequence's C), found \"ADE\"\n"},
        {"mda.xyz", {}, 4, nullptr, xyz},
        {"obabel.xyz", {}, 4, nullptr, xyz},
        {"lammps.xyz", {}, 4, nullptr, xyz},
        {"mda.pqr", {}, 4, nullptr,
         ", frame 1, line 4: a PQR record whose coordinates are not in PDB's columns 31-54: PQR files are read "
         "only when they keep to them; write the frames as PDB\n"},
        {"mda.dcd", {}, 4, nullptr,
         ": a DCD trajectory, which is binary: the frames read here are text files (CRD, PDB, mmCIF, LAMMPS "
         "dumps, each also gzip-compressed); read DCD, XTC, TRR and NetCDF trajectories with the Python module "
         "(import quenlix, see docs/python.md)\n"},
    };
    std::vector<std::pair<std::string, std::string>> tables;
    const auto table_of = [&](const std::string& file) {
        for (const auto& [f, out] : tables)
            if (f == file)
                return out;
        ADD_FAILURE() << "no table of " << file;
        return std::string();
    };
    const std::string sweep = QUENLIX_SWEEP_BINARY;
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> argv{sweep, "--coordinates", c.file, "-t", "290,300", "-s", "0,100"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"acg.seq", "2009"});
        const CommandResult r = run_program(argv, dir.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err.empty() ? "" : (c.status == 0 ? "quenlix-sweep: warning: " : "quenlix-sweep: ") +
                                                  std::string(c.file) + c.err);
        if (c.status != 0) {
            EXPECT_EQ(r.out, "");
            continue;
        }
        EXPECT_NE(r.out.find("\n1,290,0,"), std::string::npos) << r.out;
        if (c.reference != nullptr) {
            EXPECT_EQ(r.out, table_of(c.reference));
        }
        tables.emplace_back(c.file, r.out);
    }
}

} // namespace
} // namespace quenlix::test
