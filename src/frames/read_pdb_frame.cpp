// read_pdb_frame: one frame of a PDB file. The ATOM and HETATM records of a
// MODEL ... ENDMDL block are a frame; a file without MODEL records is one
// frame, ended by END or by the end of the file. Other records are passed
// over. Each record is placed at the site its residue and name give.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/fail.h"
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

bool is_number(std::string_view token)
{
    const std::string text(token);
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// A PQR record: ATOM or HETATM, serial, name, residue name, chain (or not),
// residue number, x, y, z, charge and radius, blank-separated wherever
// they stand.
bool pqr_record(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    for (std::string_view f; !(f = next_token(line, at)).empty();)
        fields.push_back(f);
    if (fields.size() != 10 && fields.size() != 11)
        return false;
    // x, y, z, charge and radius, each written with a decimal point.
    for (std::size_t k = fields.size() - 5; k < fields.size(); ++k)
        if (!is_number(fields[k]) || fields[k].find('.') == std::string_view::npos)
            return false;
    return true;
}

Vec3 read_columns(const FrameReader& reader);

// read_columns, and a record that fails there but has the fields of a PQR
// file named as such: a PQR file is read where it keeps PDB's columns.
Vec3 read_columns_or_pqr(const FrameReader& reader)
{
    try {
        return read_columns(reader);
    } catch (const Failure&) {
        if (pqr_record(reader.input.line))
            frame_fault(reader, reader.input.number,
                        "a PQR record whose coordinates are not in PDB's columns 31-54: PQR files are read only "
                        "when they keep to them; write the frames as PDB");
        throw;
    }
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

std::string_view trimmed(std::string_view line, std::size_t first, std::size_t count)
{
    if (first >= line.size())
        return {};
    std::string_view field = line.substr(first, count);
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    return field;
}

// The site's names in their columns: 13-16 atom name, 18-21 residue name
// (three columns, a fourth used by some writers), 22 chain, 23-26 residue
// number, 73-76 segment.
AtomLabel label_of_columns(std::string_view line)
{
    return {.name = trimmed(line, 12, 4),
            .residue_name = trimmed(line, 17, 4),
            .residue = trimmed(line, 22, 4),
            .chain = trimmed(line, 21, 1),
            .segment = trimmed(line, 72, 4)};
}

// quenlix's own records: "ATOM", serial, site name, residue name, residue
// number, then x, y, z (8.3), each field widened when its number outgrows
// it, so a coordinate may touch the one before it.
AtomLabel label_of_fields(std::string_view line, std::size_t& at)
{
    AtomLabel label;
    next_token(line, at);
    next_token(line, at);
    label.name = next_token(line, at);
    label.residue_name = next_token(line, at);
    label.residue = next_token(line, at);
    return label;
}

} // namespace

bool read_pdb_frame(FrameReader& reader, Frame& frame)
{
    const std::string& line = reader.input.line;
    bool in_frame = false;
    bool in_model = false;
    long long count = 0; // sites placed
    const auto finish = [&](long at) {
        finish_matched_frame(reader, at, count);
        return true;
    };
    while (next_line(reader)) {
        const long number = reader.input.number;
        if (record_is(line, "ATOM") || record_is(line, "HETATM")) {
            if (!in_frame) {
                in_frame = true;
                frame.line = number;
                begin_matched_frame(reader, frame);
            }
            std::size_t at = 0;
            const AtomLabel label = reader.quenlix_pdb ? label_of_fields(line, at) : label_of_columns(line);
            const Vec3 r = reader.quenlix_pdb ? fixed_coordinates(reader, number, std::string_view(line).substr(at), 3)
                                              : read_columns_or_pqr(reader);
            const int site = match_site(reader, number, label);
            if (site < 0)
                continue;
            place_site(reader, frame, number, site, r);
            ++count;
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
            begin_matched_frame(reader, frame);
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
