// read_crd_frame: one frame of a CRD file, the .crd of quenlix (the count
// line, then one line per site) or a CHARMM CRD, standard or EXT (title lines
// starting with '*', the count, the atom lines). Files of several frames one
// after the other are read frame by frame.
#include <string>
#include <string_view>

#include "frames/frame_text.h"

namespace quenlix {

namespace {

bool all_digits(std::string_view token)
{
    return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

// An atom line: atom number and residue number (quenlix's file widens a
// number that outgrows its five columns, so the two may run together),
// residue name, site name, then x, y and z with `decimals` digits after the
// point; a coordinate that fills its columns touches the one before it.
// What follows z (segment, residue id, weighting) is not read.
Vec3 read_atom_line(const FrameReader& reader, int decimals)
{
    const std::string& line = reader.input.line;
    const long number = reader.input.number;
    std::size_t at = 0;
    std::string_view token = next_token(line, at);
    if (!all_digits(token))
        frame_fault(reader, number, "expected an atom number, found " + shown(token));
    std::size_t before = at;
    token = next_token(line, at);
    if (!all_digits(token))
        at = before; // the residue number ran into the atom number
    for (const char* field : {"a residue name", "a site name"}) {
        token = next_token(line, at);
        if (token.empty())
            frame_fault(reader, number, std::string("expected ") + field + ", found the end of the line");
    }
    return fixed_coordinates(reader, number, std::string_view(line).substr(at), decimals);
}

} // namespace

bool read_crd_frame(FrameReader& reader, Frame& frame)
{
    const std::string& line = reader.input.line;
    // Title lines, then the count; blank lines between frames are passed over.
    bool title = false;
    while (true) {
        if (!next_line(reader)) {
            if (title)
                frame_fault(reader, reader.input.number, "the file ends after the title, before the site count");
            return false;
        }
        if (!title && is_blank(line))
            continue;
        if (frame.line == 0)
            frame.line = reader.input.number;
        if (line[0] != '*')
            break;
        title = true;
    }
    std::size_t at = 0;
    const std::string_view count = next_token(line, at);
    const std::string_view ext = next_token(line, at);
    if (!all_digits(count) || !(ext.empty() || ext == "EXT") || !next_token(line, at).empty())
        frame_fault(reader, reader.input.number, "expected the site count (and EXT), found " + shown(line));
    if (count.find_first_not_of('0') == std::string_view::npos ||
        count.substr(count.find_first_not_of('0')) != std::to_string(reader.nsite))
        frame_fault(reader, reader.input.number, site_count_problem(reader, count));

    // F10.5 in the standard layout and in quenlix's file, F20.10 in EXT.
    const int decimals = ext.empty() ? 5 : 10;
    frame.site.reserve(std::size_t(reader.nsite));
    for (int i = 0; i < reader.nsite; ++i) {
        if (!next_line(reader))
            frame_fault(reader, reader.input.number, truncation_problem(reader, i));
        frame.site.push_back(read_atom_line(reader, decimals));
    }
    return true;
}

} // namespace quenlix
