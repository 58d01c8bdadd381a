// open_frames and read_frame: the coordinates file opened, its format named or
// found from its content, and its frames handed out one at a time.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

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

FrameReader open_frames(const std::string& path, FrameFormat format, int nbp)
{
    FrameReader reader;
    reader.path = path;
    reader.nbp = nbp;
    reader.nsite = 6 * nbp - 2;
    reader.input.file.reset(std::fopen(path.c_str(), "r"));
    if (!reader.input.file)
        fail(exit_bad_coordinates, "%s: cannot open: %s\n", path.c_str(), std::strerror(errno));

    // The first line that is not blank tells the format, and is read again
    // by the format's reader.
    bool have_line = false;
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

bool read_frame(FrameReader& reader, Frame& frame)
{
    frame.number = reader.frames_read + 1;
    frame.line = 0;
    frame.timestep = -1;
    frame.site.clear();
    frame.rows_pending = false;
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
        read = read_lammps_frame(reader, frame);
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

} // namespace quenlix
