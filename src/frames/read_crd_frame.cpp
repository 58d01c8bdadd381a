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
// point (a coordinate that fills its columns touches the one before it),
// then the segment of a CHARMM file (quenlix's writes the residue name
// there), its residue id and weighting, which are not read. The atom goes to
// the site its names give.
void read_atom_line(FrameReader& reader, Frame& frame, int atom, int decimals, long long& placed)
{
    const std::string& line = reader.input.line;
    const long number = reader.input.number;
    std::size_t at = 0;
    std::string_view token = next_token(line, at);
    if (!all_digits(token))
        frame_fault(reader, number, "expected an atom number, found " + shown(token));
    AtomLabel label;
    const std::size_t before = at;
    label.residue = next_token(line, at);
    if (!all_digits(label.residue)) {
        // The residue number ran into the atom number: what follows the
        // atom's number in file order, else the last five digits.
        at = before;
        const std::string expected = std::to_string(atom);
        label.residue = token.size() > expected.size() && starts_with(token, expected)
                            ? token.substr(expected.size())
                            : token.substr(token.size() > 5 ? token.size() - 5 : 0);
    }
    label.residue_name = next_token(line, at);
    label.name = next_token(line, at);
    if (label.residue_name.empty())
        frame_fault(reader, number, "expected a residue name, found the end of the line");
    if (label.name.empty())
        frame_fault(reader, number, "expected a site name, found the end of the line");
    std::size_t after = 0;
    const std::string_view rest = std::string_view(line).substr(at);
    const Vec3 r = fixed_coordinates(reader, number, rest, decimals, &after);
    label.segment = next_token(rest, after);
    const int site = match_site(reader, number, label);
    if (site < 0)
        return;
    place_site(reader, frame, number, site, r);
    ++placed;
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
    // A count beyond the sites holds other atoms (ions, water), passed over.
    const std::size_t digits = count.find_first_not_of('0');
    const std::string_view significant = digits == std::string_view::npos ? "0" : count.substr(digits);
    const std::string nsite = std::to_string(reader.nsite);
    if (significant.size() < nsite.size() || (significant.size() == nsite.size() && significant < nsite))
        frame_fault(reader, reader.input.number, site_count_problem(reader, count));
    if (significant.size() > 10)
        frame_fault(reader, reader.input.number, "expected the site count (and EXT), found " + shown(line));
    const long long natom = std::stoll(std::string(significant));

    // F10.5 in the standard layout and in quenlix's file, F20.10 in EXT.
    const int decimals = ext.empty() ? 5 : 10;
    begin_matched_frame(reader, frame);
    long long placed = 0;
    for (long long i = 0; i < natom; ++i) {
        if (!next_line(reader))
            frame_fault(reader, reader.input.number,
                        natom == reader.nsite ? truncation_problem(reader, i)
                                              : "the file ends inside the frame, after " + std::to_string(i) +
                                                    " of its " + std::to_string(natom) + " atoms");
        read_atom_line(reader, frame, int(i + 1), decimals, placed);
    }
    finish_matched_frame(reader, reader.input.number, placed);
    return true;
}

} // namespace quenlix
