// read_cif_frame: one frame of an mmCIF file, from its _atom_site loop. Rows
// of one pdbx_PDB_model_num are a frame (the whole loop when the column is
// absent); each further data block with an _atom_site loop holds more frames.
#include <string>
#include <string_view>
#include <vector>

#include "frames/frame_text.h"

namespace quenlix {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The values of one line: blank-separated, or quoted with ' or " up to the
// same quote before a blank or the line end. False if a quote is not closed.
bool split_values(const std::string& line, std::vector<std::string>& values)
{
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i >= line.size())
            return true;
        const char quote = line[i];
        if (quote == '\'' || quote == '"') {
            std::size_t j = i + 1;
            while (j < line.size() && !(line[j] == quote && (j + 1 == line.size() || blank(line[j + 1]))))
                ++j;
            if (j >= line.size())
                return false;
            values.push_back(line.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < line.size() && !blank(line[j]))
                ++j;
            values.push_back(line.substr(i, j - i));
            i = j;
        }
    }
}

bool ends_loop(const std::string& line)
{
    return starts_with(line, "#") || starts_with(line, "_") || starts_with(line, "loop_") ||
           starts_with(line, "data_") || starts_with(line, "global_") || starts_with(line, "save_");
}

// Passes over the file up to the rows of the next _atom_site loop; false at
// the end of the file. A loop without the three Cartn columns fails.
bool find_atom_site_loop(FrameReader& reader)
{
    CifLoopState& c = reader.cif;
    const std::string& line = reader.input.line;
    while (next_line(reader)) {
        if (!starts_with(line, "loop_"))
            continue;
        std::vector<std::string> tags;
        long first_tag = 0;
        while (next_line(reader) && starts_with(line, "_")) {
            if (tags.empty())
                first_tag = reader.input.number;
            std::size_t at = 0;
            tags.emplace_back(next_token(line, at));
        }
        unread_line(reader);
        if (tags.empty() || !starts_with(tags.front(), "_atom_site."))
            continue;
        c = CifLoopState{};
        c.ncolumns = int(tags.size());
        for (int k = 0; k < c.ncolumns; ++k) {
            const std::string& tag = tags[std::size_t(k)];
            if (tag == "_atom_site.Cartn_x")
                c.x = k;
            else if (tag == "_atom_site.Cartn_y")
                c.y = k;
            else if (tag == "_atom_site.Cartn_z")
                c.z = k;
            else if (tag == "_atom_site.pdbx_PDB_model_num")
                c.model = k;
        }
        if (c.x < 0 || c.y < 0 || c.z < 0)
            frame_fault(reader, first_tag, "the _atom_site loop has no Cartn_x, Cartn_y and Cartn_z columns");
        c.in_loop = true;
        return true;
    }
    return false;
}

} // namespace

bool read_cif_frame(FrameReader& reader, Frame& frame)
{
    CifLoopState& c = reader.cif;
    const std::string& line = reader.input.line;
    long long count = 0;
    const auto finish = [&](long at) {
        if (count != reader.nsite)
            frame_fault(reader, at, site_count_problem(reader, std::to_string(count)));
        return true;
    };
    const auto add = [&](const Vec3& r) {
        if (++count <= reader.nsite)
            frame.site.push_back(r);
    };
    frame.site.reserve(std::size_t(reader.nsite));
    if (c.have_next) {
        // The first row of this frame ended the one before.
        c.have_next = false;
        frame.line = c.next_line;
        c.model_of_frame = c.next_model;
        add(c.next_site);
    }
    std::vector<std::string> values;
    while (true) {
        if (!c.in_loop) {
            if (count > 0)
                return finish(reader.input.number);
            if (!find_atom_site_loop(reader))
                return false;
        }
        const bool more = next_line(reader);
        if (!more || ends_loop(line)) {
            if (!c.pending.empty())
                frame_fault(reader, c.pending_line,
                            "the _atom_site loop ends inside a row, after " + std::to_string(c.pending.size()) +
                                " of its " + std::to_string(c.ncolumns) + " values");
            c.in_loop = false;
            if (!more) {
                if (count > 0 && count < reader.nsite)
                    frame_fault(reader, reader.input.number, truncation_problem(reader, count));
            } else {
                unread_line(reader);
            }
            continue;
        }
        if (is_blank(line))
            continue;
        if (starts_with(line, ";"))
            frame_fault(reader, reader.input.number, "a text field in the _atom_site loop");
        values.clear();
        if (!split_values(line, values))
            frame_fault(reader, reader.input.number, "a quoted value is not closed");
        if (c.pending.empty())
            c.pending_line = reader.input.number;
        for (std::string& v : values) {
            c.pending.push_back(std::move(v));
            if (int(c.pending.size()) < c.ncolumns)
                continue;
            const long at = c.pending_line;
            const Vec3 r{coordinate_of(reader, at, c.pending[std::size_t(c.x)], "Cartn_x"),
                         coordinate_of(reader, at, c.pending[std::size_t(c.y)], "Cartn_y"),
                         coordinate_of(reader, at, c.pending[std::size_t(c.z)], "Cartn_z")};
            std::string model = c.model >= 0 ? c.pending[std::size_t(c.model)] : "";
            c.pending.clear();
            c.pending_line = reader.input.number;
            if (count == 0) {
                frame.line = at;
                c.model_of_frame = std::move(model);
                add(r);
            } else if (model != c.model_of_frame) {
                // A row of the next model: kept for the next frame. Rows
                // after it on the same line would be lost, so they are refused.
                if (&v != &values.back())
                    frame_fault(reader, at, "a new model starts inside a line of the _atom_site loop");
                c.have_next = true;
                c.next_site = r;
                c.next_model = std::move(model);
                c.next_line = at;
                return finish(at);
            } else {
                add(r);
            }
        }
    }
}

} // namespace quenlix
