// read_cif_frame: one frame of an mmCIF file, from its _atom_site loop. Rows
// of one pdbx_PDB_model_num are a frame (the whole loop when the column is
// absent); each further data block with an _atom_site loop holds more frames.
// A loop that names each atom's site (atom, residue name and number; the
// author's columns before the label's) has its rows placed by those names,
// a loop without them its rows taken as the sites in order.
#include <string>
#include <string_view>
#include <vector>

#include "core/fail.h"
#include "frames/frame_text.h"

namespace quenlix {

// Columns of the current _atom_site loop, and a row of the next model read
// ahead of its frame.
struct CifReading {
    bool in_loop = false;
    int ncolumns = 0;
    int x = -1, y = -1, z = -1; // column indices of Cartn_x, Cartn_y, Cartn_z
    int model = -1;             // column of pdbx_PDB_model_num, -1 if absent
    // Columns naming the site (the author's, else the label's); without
    // all of atom, residue name and number the rows are sites in order.
    int atom = -1, residue_name = -1, residue = -1, chain = -1;
    std::vector<std::string> pending; // tokens of a row that runs on
    long pending_line = 0;
    bool have_next = false;     // a row of the next model, read ahead
    std::vector<std::string> next_row;
    std::string next_model;
    long next_line = 0;
    std::string model_of_frame;
};

void CifReadingFreer::operator()(CifReading* cif) const { delete cif; }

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
    CifReading& c = *reader.cif;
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
        c = CifReading{};
        c.ncolumns = int(tags.size());
        int label_atom = -1, label_residue_name = -1, label_residue = -1, label_chain = -1;
        for (int k = 0; k < c.ncolumns; ++k) {
            const std::string& tag = tags[std::size_t(k)];
            int* column = tag == "_atom_site.Cartn_x"              ? &c.x
                          : tag == "_atom_site.Cartn_y"            ? &c.y
                          : tag == "_atom_site.Cartn_z"            ? &c.z
                          : tag == "_atom_site.pdbx_PDB_model_num" ? &c.model
                          : tag == "_atom_site.auth_atom_id"       ? &c.atom
                          : tag == "_atom_site.auth_comp_id"       ? &c.residue_name
                          : tag == "_atom_site.auth_seq_id"        ? &c.residue
                          : tag == "_atom_site.auth_asym_id"       ? &c.chain
                          : tag == "_atom_site.label_atom_id"      ? &label_atom
                          : tag == "_atom_site.label_comp_id"      ? &label_residue_name
                          : tag == "_atom_site.label_seq_id"       ? &label_residue
                          : tag == "_atom_site.label_asym_id"      ? &label_chain
                                                                   : nullptr;
            if (column != nullptr)
                *column = k;
        }
        for (auto [own, label] : {std::pair{&c.atom, label_atom}, std::pair{&c.residue_name, label_residue_name},
                                  std::pair{&c.residue, label_residue}, std::pair{&c.chain, label_chain}})
            if (*own < 0)
                *own = label;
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
    if (!reader.cif)
        reader.cif.reset(new CifReading);
    CifReading& c = *reader.cif;
    const std::string& line = reader.input.line;
    bool by_name = c.atom >= 0 && c.residue_name >= 0 && c.residue >= 0;
    long long count = 0; // sites placed
    long long rows = 0;  // rows of the frame
    const auto finish = [&](long at) {
        if (by_name)
            finish_matched_frame(reader, at, count);
        else if (count != reader.nsite)
            frame_fault(reader, at, site_count_problem(reader, std::to_string(count)));
        return true;
    };
    // A complete row of the frame, read at `at`.
    const auto take = [&](const std::vector<std::string>& row, long at) {
        if (rows++ == 0) {
            frame.line = at;
            if (by_name)
                begin_matched_frame(reader, frame);
            else
                reserve_table(frame.site, std::size_t(reader.nsite), "the sites of a frame");
        }
        int site = int(count);
        if (by_name) {
            const AtomLabel label{.name = row[std::size_t(c.atom)],
                                  .residue_name = row[std::size_t(c.residue_name)],
                                  .residue = row[std::size_t(c.residue)],
                                  .chain = c.chain >= 0 ? std::string_view(row[std::size_t(c.chain)]) : "",
                                  .segment = {}};
            site = match_site(reader, at, label);
            if (site < 0)
                return;
        }
        const Vec3 r{coordinate_of(reader, at, row[std::size_t(c.x)], "Cartn_x"),
                     coordinate_of(reader, at, row[std::size_t(c.y)], "Cartn_y"),
                     coordinate_of(reader, at, row[std::size_t(c.z)], "Cartn_z")};
        if (by_name)
            place_site(reader, frame, at, site, r);
        else if (count < reader.nsite)
            frame.site.push_back(r); // rows past the duplex's are counted, for the message
        ++count;
    };
    if (c.have_next) {
        // The first row of this frame ended the one before.
        c.have_next = false;
        c.model_of_frame = c.next_model;
        take(c.next_row, c.next_line);
    }
    std::vector<std::string> values;
    while (true) {
        if (!c.in_loop) {
            if (rows > 0)
                return finish(reader.input.number);
            if (!find_atom_site_loop(reader))
                return false;
            by_name = c.atom >= 0 && c.residue_name >= 0 && c.residue >= 0;
        }
        const bool more = next_line(reader);
        if (!more || ends_loop(line)) {
            if (!c.pending.empty())
                frame_fault(reader, c.pending_line,
                            "the _atom_site loop ends inside a row, after " + std::to_string(c.pending.size()) +
                                " of its " + std::to_string(c.ncolumns) + " values");
            c.in_loop = false;
            if (!more) {
                if (rows > 0 && count < reader.nsite)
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
            std::string model = c.model >= 0 ? c.pending[std::size_t(c.model)] : "";
            if (rows > 0 && model != c.model_of_frame) {
                // A row of the next model: kept for the next frame. Rows
                // after it on the same line would be lost, so they are refused.
                if (&v != &values.back())
                    frame_fault(reader, at, "a new model starts inside a line of the _atom_site loop");
                c.have_next = true;
                c.next_row.swap(c.pending);
                c.pending.clear();
                c.next_model = std::move(model);
                c.next_line = at;
                return finish(at);
            }
            if (rows == 0)
                c.model_of_frame = std::move(model);
            take(c.pending, at);
            c.pending.clear();
            c.pending_line = reader.input.number;
        }
    }
}

} // namespace quenlix
