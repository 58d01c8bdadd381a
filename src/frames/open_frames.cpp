// open_frames and read_frame: the coordinates file opened, its format named or
// found from its content, and its frames handed out one at a time.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/exit_status.h"
#include "core/fail.h"
#include "frames/frame_text.h"
#include "frames/frames.h"

namespace quenlix {

namespace {

struct FormatName {
    FrameFormat format;
    const char* name;
};

const FormatName format_names[] = {
    {FrameFormat::detect, "auto"}, {FrameFormat::crd, "crd"},
    {FrameFormat::pdb, "pdb"},     {FrameFormat::cif, "cif"},
    {FrameFormat::lammps_dump, "lammps-dump"},
};

// Record names that open PDB files, in columns 1-6.
const char* const pdb_records[] = {"HEADER", "TITLE ", "REMARK", "CRYST1", "MODEL ", "ATOM  ", "HETATM",
                                   "COMPND", "SOURCE", "AUTHOR", "EXPDTA", "KEYWDS", "SEQRES", "ORIGX",
                                   "SCALE",  "JRNL  ", "REVDAT", "OBSLTE", "SPLIT ", "CAVEAT", "NUMMDL"};

// A line of digits alone, or digits and EXT: the count line of a CRD file
// without title.
bool crd_count_line(std::string_view line)
{
    std::size_t at = 0;
    std::string_view count = next_token(line, at);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::string_view rest = next_token(line, at);
    return (rest.empty() || rest == "EXT") && next_token(line, at).empty();
}

// Binary trajectories, known by their first bytes.
struct BinaryFormat {
    const char* name;
    std::size_t offset;
    std::string_view magic;
};

using namespace std::string_view_literals;

const BinaryFormat binary_formats[] = {
    {"a DCD", 4, "CORD"sv},                  // after the first record's length
    {"an XTC", 0, "\0\0\x07\xcb"sv},         // magic 1995, big-endian
    {"a TRR", 0, "\0\0\x07\xc9"sv},          // magic 1993, big-endian
    {"a NetCDF", 0, "CDF\x01"sv},             // classic
    {"a NetCDF", 0, "CDF\x02"sv},             // 64-bit offsets
    {"a NetCDF", 0, "CDF\x05"sv},             // 64-bit data
    {"a NetCDF", 0, "\x89HDF\r\n\x1a\n"sv},   // NetCDF-4, an HDF5 file
};

const char* binary_format_of(std::string_view head)
{
    for (const BinaryFormat& b : binary_formats)
        if (head.size() >= b.offset + b.magic.size() && head.substr(b.offset, b.magic.size()) == b.magic)
            return b.name;
    return nullptr;
}

std::string_view line_at(std::string_view text, std::size_t& at)
{
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end < text.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool is_number(std::string_view token)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    const std::string text(token);
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// An XYZ file (LAMMPS dump xyz, MDAnalysis, Open Babel): a count line, a
// title line of anything, then the atom lines.
bool is_xyz(std::string_view head)
{
    std::size_t at = 0;
    std::string_view first;
    while (at < head.size() && is_blank(first = line_at(head, at))) {
    }
    std::size_t t = 0;
    const std::string_view count = next_token(first, t);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos ||
        !next_token(first, t).empty())
        return false;
    line_at(head, at); // the title
    // An element, a name or (LAMMPS) a type number, then x, y, z, and in
    // extended XYZ further columns after a name; a CRD's atom line holds
    // seven fields or more, the first two numbers.
    const std::string_view atom = line_at(head, at);
    std::size_t a = 0;
    const std::string_view name = next_token(atom, a);
    if (name.empty())
        return false;
    for (int k = 0; k < 3; ++k)
        if (!is_number(next_token(atom, a)))
            return false;
    return !is_number(name) || next_token(atom, a).empty();
}

// The format of a file whose first line that is not blank is `line`.
FrameFormat format_of_line(std::string_view line)
{
    if (starts_with(line, "ITEM:"))
        return FrameFormat::lammps_dump;
    if (starts_with(line, "data_") || starts_with(line, "#"))
        return FrameFormat::cif;
    if (starts_with(line, "*") || crd_count_line(line))
        return FrameFormat::crd;
    std::string record(line.substr(0, 6));
    record.resize(6, ' ');
    for (const char* name : pdb_records)
        if (starts_with(record, name))
            return FrameFormat::pdb;
    return FrameFormat::detect;
}

} // namespace

bool frame_format_from_name(const std::string& name, FrameFormat& format)
{
    for (const FormatName& f : format_names) {
        if (name == f.name) {
            format = f.format;
            return true;
        }
    }
    return false;
}

const char* frame_format_name(FrameFormat format)
{
    for (const FormatName& f : format_names)
        if (f.format == format)
            return f.name;
    return "auto";
}

FrameReader open_frames(const std::string& path, const FrameOptions& options, FrameDuplex duplex)
{
    FrameReader reader;
    reader.path = path;
    reader.strict = options.strict;
    reader.nbp = duplex.nbp;
    reader.nsite = 6 * duplex.nbp - 2;
    reader.duplex = std::make_shared<const FrameDuplex>(std::move(duplex));
    // The sites of each residue, for the formats that name them.
    allocate_table(reader.site_of, std::size_t(2 * reader.nbp), "the sites of each residue");
    for (std::array<int, 3>& sites : reader.site_of)
        sites = {-1, -1, -1};
    for (std::size_t s = 0; s < reader.duplex->site.size(); ++s) {
        const SiteName& site = reader.duplex->site[s];
        const int slot = site.site == 'P' ? 0 : site.site == 'S' ? 1 : 2;
        reader.site_of[std::size_t(site.residue - 1)][std::size_t(slot)] = int(s);
    }
    open_input(reader);
    FrameFormat format = options.format;

    const std::string_view head = input_head(reader);
    if (const char* binary = binary_format_of(head))
        fail(exit_bad_coordinates,
             "%s: %s trajectory, which is binary: the frames read here are text files (CRD, PDB, mmCIF, LAMMPS "
             "dumps, each also gzip-compressed); read DCD, XTC, TRR and NetCDF trajectories with the Python module "
             "(import quenlix, see docs/python.md)\n",
             path.c_str(), binary);
    if ((format == FrameFormat::detect || format == FrameFormat::crd) && is_xyz(head))
        fail(exit_bad_coordinates,
             "%s: an XYZ file, whose atoms have neither residues nor ids to match the sites of the duplex by: "
             "write the frames as PDB, CRD or mmCIF, or as a LAMMPS dump with ids\n",
             path.c_str());

    // The first line that is not blank tells the format, and is read again
    // by the format's reader.
    bool have_line = false;
    reader.format = FrameFormat::detect; // lines before the first frame: no frame named
    while ((have_line = next_line(reader)) && is_blank(reader.input.line)) {
    }
    if (!have_line)
        fail(exit_bad_coordinates, "%s: the file is empty\n", path.c_str());
    unread_line(reader);
    if (format == FrameFormat::detect) {
        format = format_of_line(reader.input.line);
        if (format == FrameFormat::detect)
            fail(exit_bad_coordinates,
                 "%s, line %ld: unknown format: not a CRD, PDB, mmCIF or LAMMPS dump file (found %s)\n",
                 path.c_str(), reader.input.number, shown(reader.input.line.substr(0, 20)).c_str());
    }
    reader.format = format;
    // quenlix's own .pdb widens a field that outgrows its columns, so its
    // records are read by their blank-separated fields.
    reader.quenlix_pdb = format == FrameFormat::pdb && starts_with(reader.input.line, "REMARK Created by quenlix.");
    return reader;
}

bool read_frame_lines(FrameReader& reader, Frame& frame, PendingValues& pending)
{
    frame.number = reader.frames_read + 1;
    frame.line = 0;
    frame.timestep = -1;
    frame.box = FrameBox{};
    frame.periodic = PeriodicBox{};
    frame.site.clear();
    pending = PendingValues{};
    bool read = false;
    switch (reader.format) {
    case FrameFormat::crd:
        read = read_crd_frame(reader, frame);
        break;
    case FrameFormat::pdb:
        read = read_pdb_frame(reader, frame);
        break;
    case FrameFormat::cif:
        read = read_cif_frame(reader, frame);
        break;
    case FrameFormat::lammps_dump:
        read = read_lammps_frame(reader, frame, pending.dump_rows);
        break;
    case FrameFormat::detect: // open_frames has named the format
        break;
    }
    if (!read) {
        if (reader.frames_read == 0)
            fail(exit_bad_coordinates, "%s: no frame in the file (read as %s)\n", reader.path.c_str(),
                 frame_format_name(reader.format));
        return false;
    }
    ++reader.frames_read;
    return true;
}

void complete_frame(Frame& frame, PendingValues& pending)
{
    if (pending.dump_rows)
        take_dump_rows_apart(*pending.dump_rows, frame);
    // The text is not needed any more.
    pending = PendingValues{};
}

bool read_frame(FrameReader& reader, Frame& frame)
{
    PendingValues pending;
    if (!read_frame_lines(reader, frame, pending))
        return false;
    complete_frame(frame, pending);
    return true;
}

} // namespace quenlix
