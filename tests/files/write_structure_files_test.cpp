// The structure files in pieces: each file is its pieces' text whatever the
// piece sizes, and the files written on several threads are those of the
// writers called one after the other, with the same messages in the same
// order when some of them cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "files/files.h"
#include "files/structure_pieces.h"
#include "fixtures/duplex_fixture.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

std::string mixed_sequence(std::size_t nbp) { return park_miller_bases(nbp, 11); }

// What `write` prints on standard error, read back from a file put in its place.
template <class Write>
std::string standard_error_of(Write write)
{
    ScratchDir dir;
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* capture = std::fopen(dir.file("stderr").c_str(), "w");
    ::dup2(::fileno(capture), 2);
    write();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(capture);
    return read_file(dir.file("stderr"));
}

struct FileKind {
    const char* extension;
    std::vector<TextPiece> (*pieces)(const BuiltModel&, const PieceSizes&);
    bool (*write)(const BuiltModel&, const std::string&);
};

const FileKind kinds[] = {
    {".crd", crd_pieces, write_crd},
    {".psf", psf_pieces, write_psf},
    {".pdb", pdb_pieces, write_pdb},
    {".allatom.pdb", allatom_pieces, write_allatom_pdb},
};

// Sizes of one record a piece, of sizes that split the PSF lists inside
// their lines and the zeros inside theirs, and the writers' own.
const PieceSizes piece_sizes[] = {{1, 1, 1, 1}, {3, 5, 7, 2}, {7, 4, 9, 3}, {5000, 5000, 5000, 500}, PieceSizes{}};

TEST(StructurePieces, EveryFileIsItsPiecesText)
{
    for (const std::string& sequence : {std::string("AC"), std::string("GGCAT"), mixed_sequence(61)}) {
        SCOPED_TRACE(sequence);
        const BuiltModel model = duplex_model(sequence);
        ScratchDir dir;
        for (const FileKind& kind : kinds) {
            SCOPED_TRACE(kind.extension);
            const std::string path = dir.file(std::string("seq") + kind.extension);
            ASSERT_TRUE(kind.write(model, path));
            const std::string expected = read_file(path);
            for (const PieceSizes& sizes : piece_sizes) {
                const std::vector<TextPiece> pieces = kind.pieces(model, sizes);
                ASSERT_FALSE(pieces.empty());
                std::string text;
                std::size_t next = 0;
                for (const TextPiece& piece : pieces) {
                    // The pieces of a section follow each other without a gap.
                    if (piece.begin != 0) {
                        EXPECT_EQ(piece.begin, next);
                    }
                    next = piece.end;
                    format_piece(model, piece, text);
                }
                EXPECT_TRUE(text == expected) << "pieces of " << sizes.sites << ", " << sizes.list_entries << ", "
                                              << sizes.zeros << ", " << sizes.nucleotides;
            }
        }
    }
}

// The four files of a duplex in small pieces, some of them in the way of a
// directory or on a full device: every thread count writes the same files,
// says the same of the ones it cannot write, in the same order, and gives
// the same results as one thread.
TEST(StructurePieces, FilesOnSeveralThreadsAreThoseOfOne)
{
    const BuiltModel model = duplex_model(mixed_sequence(120));
    const PieceSizes sizes{37, 50, 300, 9};
    const struct {
        const char* what;
        std::vector<std::string> directories; // file names made directories first
        std::vector<std::string> full;        // file names linked to /dev/full
    } cases[] = {
        {"every file written", {}, {}},
        {"the first two in the way of directories", {"seq.crd", "seq.psf"}, {}},
        {"the last one in the way of a directory", {"seq.allatom.pdb"}, {}},
        {"two on a full device", {}, {"seq.psf", "seq.allatom.pdb"}},
        {"a directory and a full device", {"seq.pdb"}, {"seq.crd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> reference_written;
        std::string reference_err;
        std::vector<std::string> reference_text;
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            ScratchDir dir;
            for (const std::string& name : c.directories)
                ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0755), 0);
            for (const std::string& name : c.full)
                ASSERT_EQ(::symlink("/dev/full", dir.file(name).c_str()), 0);
            std::vector<PiecedFile> files;
            for (const FileKind& kind : kinds)
                files.push_back({dir.file(std::string("seq") + kind.extension), kind.pieces(model, sizes)});
            std::vector<bool> written;
            std::string err = standard_error_of([&] { written = write_pieced_files(model, files, threads); });
            // The messages name the files by their paths in this directory.
            for (std::size_t at; (at = err.find(dir.path + "/")) != std::string::npos;)
                err.erase(at, dir.path.size() + 1);
            std::vector<std::string> text;
            for (const FileKind& kind : kinds) {
                const std::string path = dir.file(std::string("seq") + kind.extension);
                struct stat st {};
                text.push_back(::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? read_file(path) : "-");
            }
            if (threads == 1) {
                reference_written = written;
                reference_err = err;
                reference_text = text;
                continue;
            }
            EXPECT_EQ(written, reference_written);
            EXPECT_EQ(err, reference_err);
            for (std::size_t k = 0; k < text.size(); ++k)
                EXPECT_TRUE(text[k] == reference_text[k]) << kinds[k].extension << " differs";
        }
        // One thread is the writers called in turn, each saying what it could not write.
        std::string expected_err;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string name = std::string("seq") + kinds[k].extension;
            auto named = [&name](const std::vector<std::string>& names) {
                return std::find(names.begin(), names.end(), name) != names.end();
            };
            if (named(c.directories))
                expected_err += "Could not open " + name + " for writing!\n";
            if (named(c.full))
                expected_err += "Could not write " + name + "!\n";
            EXPECT_EQ(reference_written[k], !named(c.directories) && !named(c.full)) << name;
            EXPECT_EQ(reference_text[k] == "-", named(c.directories) || named(c.full)) << name;
        }
        EXPECT_EQ(reference_err, expected_err);
    }
}

// The four files by write_structure_files on one thread and on four, for a
// duplex large enough to use them, against each writer alone.
TEST(StructurePieces, WriteStructureFilesOnFourThreads)
{
    const BuiltModel model = duplex_model(mixed_sequence(400));
    ASSERT_GE(model.nsite, 2048);
    ScratchDir alone, one, four;
    for (const FileKind& kind : kinds)
        ASSERT_TRUE(kind.write(model, alone.file(std::string("seq") + kind.extension)));
    ASSERT_TRUE(write_structure_files(model, one.file("seq"), 1));
    ASSERT_TRUE(write_structure_files(model, four.file("seq"), 4));
    for (const FileKind& kind : kinds) {
        SCOPED_TRACE(kind.extension);
        const std::string expected = read_file(alone.file(std::string("seq") + kind.extension));
        EXPECT_TRUE(read_file(one.file(std::string("seq") + kind.extension)) == expected);
        EXPECT_TRUE(read_file(four.file(std::string("seq") + kind.extension)) == expected);
    }
}

} // namespace
} // namespace quenlix::test
