// write_structure_files: the four structure files of the built model, their
// text formatted in pieces on several threads and written in order by one.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/threads.h"
#include "files/files.h"
#include "files/structure_pieces.h"
#include "files/text_output.h"

namespace quenlix {

namespace {

// Below this many sites the files are a few hundred kilobytes, written
// faster than threads start.
constexpr int least_sites_for_threads = 2048;

// The one writing thread is the limit beyond a few formatting threads: more
// of them only take cores from it.
constexpr int most_threads = 6;

// Pieces formatted ahead of the writer, per thread: enough to keep the
// threads busy while the writer writes, few enough to hold little memory.
constexpr std::size_t pieces_ahead_per_thread = 2;

// The text of a piece on its way to the writer. Its room, above any piece of
// the usual sizes, is made when the slots are, on the writing thread, so
// that a slot never grows and its memory goes when the files are written.
struct PieceText {
    static constexpr std::size_t room = std::size_t(1) << 17;
    std::string text;
    PieceText() { text.reserve(room); }
};

// Where task t of the files' pieces, taken file after file, lies.
struct PieceAt {
    std::size_t file = 0;
    std::size_t piece = 0;
};

std::vector<PieceAt> piece_order(const std::vector<PiecedFile>& files)
{
    std::vector<PieceAt> order;
    for (std::size_t f = 0; f < files.size(); ++f)
        for (std::size_t p = 0; p < files[f].pieces.size(); ++p)
            order.push_back({f, p});
    return order;
}

std::vector<bool> write_serially(const BuiltModel& model, const std::vector<PiecedFile>& files)
{
    std::vector<bool> written(files.size(), false);
    for (std::size_t f = 0; f < files.size(); ++f) {
        TextFile out(files[f].path);
        if (!out.is_open())
            continue;
        for (const TextPiece& piece : files[f].pieces) {
            format_piece(model, piece, out.sink.buffer);
            flush_if_full(out.sink);
        }
        written[f] = close_text_file(out);
    }
    return written;
}

} // namespace

void add_pieces(std::vector<TextPiece>& pieces, Section section, std::size_t count, std::size_t size)
{
    size = std::max<std::size_t>(size, 1);
    std::size_t first = 0;
    do {
        TextPiece piece;
        piece.section = section;
        piece.begin = first;
        piece.end = std::min(count, first + size);
        pieces.push_back(piece);
        first = piece.end;
    } while (first < count);
}

void format_piece(const BuiltModel& model, const TextPiece& piece, std::string& out)
{
    switch (piece.section) {
    case Section::crd_sites:
        format_crd_piece(model, piece, out);
        break;
    case Section::pdb_sites:
        format_pdb_piece(model, piece, out);
        break;
    case Section::allatom_atoms:
        format_allatom_piece(piece, out);
        break;
    default:
        format_psf_piece(model, piece, out);
        break;
    }
}

// The writing thread takes each piece as it is ready: it opens a file at its
// first piece (a file that cannot be opened is reported then, and its pieces
// are passed over), writes each piece, and closes the file after its last.
std::vector<bool> write_pieced_files(const BuiltModel& model, const std::vector<PiecedFile>& files, int threads)
{
    if (threads <= 1)
        return write_serially(model, files);
    const std::vector<PieceAt> order = piece_order(files);
    std::vector<bool> written(files.size(), false);
    std::optional<TextFile> out;
    run_in_order<PieceText>(
        order.size(), threads, pieces_ahead_per_thread * std::size_t(threads),
        [&model, &files, &order](std::size_t t, PieceText& piece) {
            piece.text.clear();
            format_piece(model, files[order[t].file].pieces[order[t].piece], piece.text);
        },
        [&files, &order, &written, &out](std::size_t t, PieceText& piece) {
            const PieceAt at = order[t];
            if (at.piece == 0)
                out.emplace(files[at.file].path);
            if (out->is_open())
                write_text(out->sink, piece.text);
            piece.text.clear();
            if (at.piece + 1 == files[at.file].pieces.size()) {
                written[at.file] = close_text_file(*out);
                out.reset();
            }
        });
    return written;
}

namespace {

bool write_files_of(const BuiltModel& model, const std::vector<PiecedFile>& files, int threads)
{
    const std::vector<bool> written =
        write_pieced_files(model, files, model.nsite >= least_sites_for_threads ? std::min(threads, most_threads) : 1);
    return std::all_of(written.begin(), written.end(), [](bool w) { return w; });
}

// The file name and the directory it lies in as the system finds it: the
// final component of `path` is kept as it stands (a file written under a
// temporary name and renamed replaces that entry, whatever it is).
std::string entry_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(dir.c_str(), resolved) == nullptr)
        return "";
    return std::string(resolved) + "/" + name;
}

} // namespace

bool write_site_files(const BuiltModel& model, const std::string& base, int threads)
{
    const PieceSizes sizes;
    return write_files_of(model,
                          {{base + ".crd", crd_pieces(model, sizes)},
                           {base + ".psf", psf_pieces(model, sizes)},
                           {base + ".pdb", pdb_pieces(model, sizes)}},
                          threads);
}

bool write_allatom_file(const BuiltModel& model, const std::string& base, int threads)
{
    return write_files_of(model, {{base + ".allatom.pdb", allatom_pieces(model, PieceSizes{})}}, threads);
}

bool write_structure_files(const BuiltModel& model, const std::string& base, int threads)
{
    bool written = write_site_files(model, base, threads);
    written &= write_allatom_file(model, base, threads);
    return written;
}

// A file of another name is touched by the writing of a structure file when
// both are one file (a link or another name of it, written in place), when
// its name leads to the entry the structure file's temporary file is renamed
// to, or when it is one of the temporary names.
bool structure_files_may_touch(const std::string& base, const std::string& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return true;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return true;
    const std::string target(resolved);
    const std::size_t slash = target.rfind('/');
    if (target.compare(slash + 1, 9, ".quenlix.") == 0)
        return true;
    for (const char* ext : {".crd", ".psf", ".pdb", ".allatom.pdb"}) {
        const std::string out = base + ext;
        struct stat st {};
        if (::stat(out.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
            return true;
        const std::string entry = entry_of(out);
        if (entry.empty() || entry == target)
            return true;
    }
    return false;
}

} // namespace quenlix
