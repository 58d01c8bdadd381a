// read_lammps_frame: one frame of a LAMMPS text dump (dump atom or custom):
// ITEM: TIMESTEP, ITEM: NUMBER OF ATOMS, ITEM: BOX BOUNDS, then ITEM: ATOMS
// with its columns named, in any order. Rows come in any order and are
// placed by their id, 1 to 6N - 2 in the site order of quenlix's files; a
// type column is checked against the sites' types.
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fail.h"
#include "frames/frame_text.h"

namespace quenlix {

// The ATOMS rows of a frame, read but not yet taken apart: with what their
// messages name (the file, the frame, the duplex).
struct DumpRows {
    std::string text;       // the rows, each ending with '\n'
    long first_line = 0;    // line of the first row
    int count = 0;          // columns the ATOMS item names
    int id = -1, x = -1, y = -1, z = -1; // the columns read
    int type = -1;          // the type column, -1 if the dump has none
    std::string path;
    int frame = 0;          // the frame's number
    int nsite = 0, nbp = 0;
    std::shared_ptr<const FrameDuplex> duplex; // the reader's
};

void DumpRowsFreer::operator()(DumpRows* rows) const { delete rows; }

namespace {

// Columns of the ATOMS item that are read.
struct AtomColumns {
    int count = 0; // columns named
    int id = -1;
    int x = -1, y = -1, z = -1;
    int type = -1;
};

bool integer_of(std::string_view token, long long& value)
{
    const char* end = token.data() + token.size();
    const std::from_chars_result r = std::from_chars(token.data(), end, value);
    return !token.empty() && r.ec == std::errc() && r.ptr == end;
}

// The column names after "ITEM: ATOMS". Unwrapped coordinates (xu yu zu) are
// taken over wrapped ones (x y z) when a dump has both.
AtomColumns atom_columns(const FrameReader& reader)
{
    const std::string& line = reader.input.line;
    AtomColumns c;
    int x = -1, y = -1, z = -1, xu = -1, yu = -1, zu = -1;
    bool scaled = false;
    std::size_t at = std::string_view("ITEM: ATOMS").size();
    for (std::string_view name; !(name = next_token(line, at)).empty(); ++c.count) {
        int* column = name == "id" ? &c.id : name == "type" ? &c.type : name == "x" ? &x : name == "y" ? &y : name == "z" ? &z
                    : name == "xu" ? &xu : name == "yu" ? &yu : name == "zu" ? &zu : nullptr;
        if (column != nullptr && *column < 0)
            *column = c.count;
        scaled |= name == "xs" || name == "xsu";
    }
    const bool unwrapped = xu >= 0 && yu >= 0 && zu >= 0;
    c.x = unwrapped ? xu : x;
    c.y = unwrapped ? yu : y;
    c.z = unwrapped ? zu : z;
    if (c.id < 0)
        frame_fault(reader, reader.input.number, "the ATOMS item names no id column");
    if (c.x < 0 || c.y < 0 || c.z < 0)
        frame_fault(reader, reader.input.number,
                    scaled ? "the ATOMS item holds scaled coordinates only; dump x y z or xu yu zu"
                           : "the ATOMS item names no x, y and z (or xu, yu and zu) columns");
    return c;
}

// The line after an item's name, as one integer (the timestep or the count).
long long item_integer(FrameReader& reader, const char* item)
{
    if (!next_line(reader))
        frame_fault(reader, reader.input.number, truncation_problem(reader, 0));
    std::size_t at = 0;
    const std::string_view token = next_token(reader.input.line, at);
    long long value = 0;
    if (!integer_of(token, value) || !next_token(reader.input.line, at).empty())
        frame_fault(reader, reader.input.number, std::string("expected the ") + item + ", found " +
                                                      shown(reader.input.line));
    return value;
}

std::string first_missing_id(const std::vector<long>& line_of_id)
{
    for (std::size_t i = 0; i < line_of_id.size(); ++i)
        if (line_of_id[i] == 0)
            return "id " + std::to_string(i + 1) + " is missing";
    return "no id is missing";
}

// The first `nrows` rows of `rows`, each placed by its id into `site`, with
// the line of each id in `line_of_id`; every fault of a row's values fails
// as the file's read fails, naming the frame and the row's line.
void take_rows_apart(const DumpRows& rows, int nrows, std::vector<long>& line_of_id, std::vector<Vec3>& site)
{
    const FrameDuplex& duplex = *rows.duplex;
    FrameReader context; // what the messages name
    context.path = rows.path;
    context.frames_read = rows.frame - 1;
    context.nsite = rows.nsite;
    context.nbp = rows.nbp;
    line_of_id.assign(std::size_t(rows.nsite), 0);
    site.assign(std::size_t(rows.nsite), Vec3{});
    std::vector<std::string_view> values;
    const std::string_view text = rows.text;
    std::size_t begin = 0;
    for (int row = 0; row < nrows; ++row) {
        const std::size_t end = text.find('\n', begin);
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        const long number = rows.first_line + row;
        values.clear();
        std::size_t at = 0;
        for (std::string_view v; !(v = next_token(line, at)).empty();)
            values.push_back(v);
        if (int(values.size()) != rows.count)
            frame_fault(context, number,
                        "the row has " + std::to_string(values.size()) + " values; the ATOMS item names " +
                            std::to_string(rows.count) + " columns");
        long long id = 0;
        const std::string_view id_text = values[std::size_t(rows.id)];
        if (!integer_of(id_text, id))
            frame_fault(context, number, "expected an integer id, found " + shown(id_text));
        if (id < 1 || id > rows.nsite)
            frame_fault(context, number,
                        "id " + std::string(id_text) + " is not a site of the duplex (ids 1 to " +
                            std::to_string(rows.nsite) + ")");
        long& seen = line_of_id[std::size_t(id - 1)];
        if (seen != 0)
            frame_fault(context, number, "id " + std::to_string(id) + " appears twice, first on line " +
                                             std::to_string(seen));
        seen = number;
        if (rows.type >= 0) {
            // quenlix's site types, or those of quenlix-lammps's data file.
            const SiteName& s = duplex.site[std::size_t(id - 1)];
            const std::string_view type_text = values[std::size_t(rows.type)];
            long long type = 0;
            if (!integer_of(type_text, type) || (type != s.type && type != s.dump_type))
                frame_fault(context, number,
                            "expected type " + std::to_string(s.type) +
                                (s.dump_type != s.type ? " or " + std::to_string(s.dump_type) : std::string()) +
                                " for id " + std::to_string(id) + " (site " + s.site + " of residue " +
                                std::to_string(s.residue) + "), found " + shown(type_text));
        }
        Vec3& r = site[std::size_t(id - 1)];
        r.x = coordinate_of(context, number, values[std::size_t(rows.x)], "x");
        r.y = coordinate_of(context, number, values[std::size_t(rows.y)], "y");
        r.z = coordinate_of(context, number, values[std::size_t(rows.z)], "z");
    }
}

// "ITEM: BOX BOUNDS [xy xz yz] FLAGS" and its three lines: lo hi, and the
// tilt of a triclinic box after them. An orthogonal box (or one whose tilts
// are zero) gives `periodic` its sides along the axes flagged periodic.
void read_box(FrameReader& reader, FrameBox& box, PeriodicBox& periodic)
{
    const std::string& line = reader.input.line;
    std::size_t at = std::string_view("ITEM: BOX BOUNDS").size();
    box = FrameBox{};
    box.triclinic = line.find(" xy ") != std::string::npos;
    box.boundary = line.substr(box.triclinic ? line.find(" xy ") + 10 : at);
    box.boundary.erase(0, std::min(box.boundary.find_first_not_of(' '), box.boundary.size()));
    for (int k = 0; k < 3; ++k) {
        if (!next_line(reader))
            frame_fault(reader, reader.input.number, truncation_problem(reader, 0));
        std::size_t t = 0;
        box.low[k] = coordinate_of(reader, reader.input.number, next_token(line, t), "the box's low bound");
        box.high[k] = coordinate_of(reader, reader.input.number, next_token(line, t), "the box's high bound");
        if (box.triclinic)
            box.tilt[k] = coordinate_of(reader, reader.input.number, next_token(line, t), "the box's tilt");
    }
    box.given = true;
    periodic = PeriodicBox{};
    if (box.tilt[0] != 0 || box.tilt[1] != 0 || box.tilt[2] != 0)
        return;
    std::size_t f = 0;
    for (int k = 0; k < 3; ++k) {
        const std::string_view flags = next_token(box.boundary, f);
        periodic.periodic[k] = starts_with(flags, "p");
        periodic.length[k] = box.high[k] - box.low[k];
    }
}

} // namespace

void take_dump_rows_apart(const DumpRows& rows, Frame& frame)
{
    std::vector<long> line_of_id;
    take_rows_apart(rows, rows.nsite, line_of_id, frame.site);
}

bool read_lammps_frame(FrameReader& reader, Frame& frame, std::unique_ptr<DumpRows, DumpRowsFreer>& pending)
{
    const std::string& line = reader.input.line;
    // Items before the TIMESTEP (the UNITS and TIME of dump_modify) are
    // passed over with their lines.
    bool in_other_item = false;
    while (true) {
        if (!next_line(reader))
            return false;
        if (starts_with(line, "ITEM: TIMESTEP"))
            break;
        if (starts_with(line, "ITEM:"))
            in_other_item = true;
        else if (!in_other_item && !is_blank(line))
            frame_fault(reader, reader.input.number, "expected ITEM: TIMESTEP, found " + shown(line));
    }
    frame.line = reader.input.number;
    frame.timestep = item_integer(reader, "timestep");

    bool have_count = false;
    while (true) {
        if (!next_line(reader))
            frame_fault(reader, reader.input.number, truncation_problem(reader, 0));
        if (starts_with(line, "ITEM: NUMBER OF ATOMS")) {
            const long long count = item_integer(reader, "number of atoms");
            if (count != reader.nsite)
                frame_fault(reader, reader.input.number, site_count_problem(reader, std::to_string(count)));
            have_count = true;
        } else if (starts_with(line, "ITEM: ATOMS")) {
            break;
        } else if (starts_with(line, "ITEM: BOX BOUNDS")) {
            read_box(reader, frame.box, frame.periodic);
        } else if (starts_with(line, "ITEM: TIMESTEP")) {
            frame_fault(reader, reader.input.number, "a new TIMESTEP before the ATOMS item of this frame");
        }
        // Any other item: its lines are passed over.
    }
    if (!have_count)
        frame_fault(reader, reader.input.number, "ITEM: ATOMS before ITEM: NUMBER OF ATOMS");
    const AtomColumns columns = atom_columns(reader);

    // The rows are split into lines here and taken apart after, in order:
    // a fault of their values comes before a fault of the lines after them.
    pending.reset(new DumpRows);
    DumpRows& rows = *pending;
    rows.duplex = reader.duplex;
    rows.first_line = reader.input.number + 1;
    rows.count = columns.count;
    rows.id = columns.id;
    rows.x = columns.x;
    rows.y = columns.y;
    rows.z = columns.z;
    rows.type = columns.type;
    rows.path = reader.path;
    rows.frame = reader.frames_read + 1;
    rows.nsite = reader.nsite;
    rows.nbp = reader.nbp;
    for (int row = 0; row < reader.nsite; ++row) {
        bool more = false;
        try {
            more = next_line(reader);
        } catch (const Failure&) {
            // A file that cannot be read further: the rows before first.
            take_rows_apart(rows, row, reader.line_of_id, frame.site);
            throw;
        }
        if (!more || starts_with(line, "ITEM:")) {
            take_rows_apart(rows, row, reader.line_of_id, frame.site);
            const std::string what = !more ? truncation_problem(reader, row)
                                           : "the ATOMS item ends after " + std::to_string(row) + " of its " +
                                                 std::to_string(reader.nsite) + " rows";
            frame_fault(reader, reader.input.number, what + "; " + first_missing_id(reader.line_of_id));
        }
        rows.text.append(line);
        rows.text.push_back('\n');
    }
    return true;
}

} // namespace quenlix
