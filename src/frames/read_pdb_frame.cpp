// read_pdb_frame: one frame of a PDB file. The ATOM and HETATM records of a
// MODEL ... ENDMDL block are a frame; a file without MODEL records is one
// frame, ended by END or by the end of the file. Other records are passed over.
#include <string>
#include <string_view>

#include "frames/frame_text.h"

namespace quenlix {

namespace {

bool record_is(std::string_view line, std::string_view name)
{
    // The record name fills columns 1-6, padded with blanks.
    if (!starts_with(line, name))
        return false;
    for (std::size_t i = name.size(); i < 6 && i < line.size(); ++i)
        if (line[i] != ' ')
            return false;
    return true;
}

// x, y, z in columns 31-38, 39-46, 47-54 (8.3 each).
Vec3 read_columns(const FrameReader& reader)
{
    const std::string& line = reader.input.line;
    const long number = reader.input.number;
    if (line.size() < 54)
        frame_fault(reader, number,
                    "the record ends in column " + std::to_string(line.size()) +
                        ", before its coordinates in columns 31-54");
    double value[3];
    const char* names[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
        std::string_view field = std::string_view(line).substr(30 + 8 * std::size_t(k), 8);
        while (!field.empty() && field.front() == ' ')
            field.remove_prefix(1);
        while (!field.empty() && field.back() == ' ')
            field.remove_suffix(1);
        value[k] = coordinate_of(reader, number, field, names[k]);
    }
    return {value[0], value[1], value[2]};
}

// quenlix's own records: "ATOM", serial, site name, residue name, residue
// number, then x, y, z (8.3), each field widened when its number outgrows
// it, so a coordinate may touch the one before it.
Vec3 read_fields(const FrameReader& reader)
{
    const std::string& line = reader.input.line;
    std::size_t at = 0;
    for (int k = 0; k < 5; ++k)
        next_token(line, at);
    return fixed_coordinates(reader, reader.input.number, std::string_view(line).substr(at), 3);
}

} // namespace

bool read_pdb_frame(FrameReader& reader, Frame& frame)
{
    const std::string& line = reader.input.line;
    bool in_frame = false;
    bool in_model = false;
    long long count = 0;
    const auto finish = [&](long at) {
        if (count != reader.nsite)
            frame_fault(reader, at, site_count_problem(reader, std::to_string(count)));
        return true;
    };
    frame.site.reserve(std::size_t(reader.nsite));
    while (next_line(reader)) {
        const long number = reader.input.number;
        if (record_is(line, "ATOM") || record_is(line, "HETATM")) {
            if (!in_frame) {
                in_frame = true;
                frame.line = number;
            }
            // Sites past the duplex's are counted, for the message, not kept.
            if (++count <= reader.nsite)
                frame.site.push_back(reader.quenlix_pdb ? read_fields(reader) : read_columns(reader));
        } else if (record_is(line, "MODEL")) {
            if (in_model)
                frame_fault(reader, number,
                            "MODEL inside the MODEL of line " + std::to_string(frame.line) + ": ENDMDL missing");
            if (in_frame) {
                // Records without a MODEL are a frame of their own.
                unread_line(reader);
                return finish(number);
            }
            in_frame = in_model = true;
            frame.line = number;
        } else if (record_is(line, "ENDMDL") || record_is(line, "END")) {
            if (in_frame)
                return finish(number);
        }
    }
    if (!in_frame)
        return false;
    if (count < reader.nsite)
        frame_fault(reader, reader.input.number, truncation_problem(reader, count));
    if (in_model)
        frame_fault(reader, reader.input.number,
                    "the file ends inside the MODEL of line " + std::to_string(frame.line) + ", with no ENDMDL");
    return finish(reader.input.number);
}

} // namespace quenlix
