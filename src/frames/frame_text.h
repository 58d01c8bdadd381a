// What the format readers share: lines with their numbers, coordinates at
// full precision, and the messages about a bad frame.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "frames/frames.h"

namespace quenlix {

// Opens reader.path and reads its first bytes (inflating a gzip file's);
// fails as open_frames says.
void open_input(FrameReader& reader);
// The bytes not yet cut into lines: after open_input, the file's first ones.
std::string_view input_head(const FrameReader& reader);
// The next line into in.line (a carriage return before the line end is
// dropped); false at the end of the file. A read error fails, and so does a
// line longer than any format writes.
bool next_line(FrameReader& reader);
// The current line is read again by the next call of next_line.
void unread_line(FrameReader& reader);

bool is_blank(std::string_view text);
bool starts_with(std::string_view text, std::string_view prefix);

// The next blank-separated token of `text` from `at` on, `at` moved past it;
// empty at the end.
std::string_view next_token(std::string_view text, std::size_t& at);

// A whole token as one coordinate, at full precision; a token that is not
// one number, or not a finite one, fails with a message naming `what`.
double coordinate_of(const FrameReader& reader, long line, std::string_view token, const char* what);

// x, y and z from the blank-separated numbers at the start of `text`. Files
// of fixed columns write every number with `decimals` digits after the
// point and let a number that fills its field touch the one before it
// ("3.941751013.59206"); such a token is split after those digits.
// With `after`, the offset in `text` after z.
Vec3 fixed_coordinates(const FrameReader& reader, long line, std::string_view text, int decimals,
                       std::size_t* after = nullptr);

// Fails with exit_bad_coordinates and "<path>, frame <n>, line <l>: <what>\n",
// the frame being the one read now.
[[noreturn]] void frame_fault(const FrameReader& reader, long line, const std::string& what);

// "expected 178 sites (6N - 2 with N = 30 base pairs), found 177"
std::string site_count_problem(const FrameReader& reader, std::string_view found);
// "the file ends inside the frame, after 120 of its 178 sites"
std::string truncation_problem(const FrameReader& reader, long long found);
// Bytes as a message shows them: printable ASCII as it stands, a quote and
// a backslash escaped, every other byte as \ooo.
std::string printable(std::string_view bytes);
// The text shown for what was found: the token in quotes (its first 40
// bytes, printable), or "nothing".
std::string shown(std::string_view token);

// What an atom record names of its site, blanks trimmed; empty where the
// format or the file gives nothing.
struct AtomLabel {
    std::string_view name;         // site name: P, S or the base letter
    std::string_view residue_name; // ADE, CYT, GUA, THY (or DA, A, ...)
    std::string_view residue;      // residue number as written
    std::string_view chain;        // A or B
    std::string_view segment;      // DNA1 or DNA2
};

// The site of the duplex that `label` names (its index in site order), or
// -1 for an atom of a residue that is no nucleotide (counted in
// reader.passed_over; refused when reader.strict). A nucleotide that is no
// residue of the duplex, of another base than the sequence's, on the other
// strand, or a site name the residue has not, fails.
int match_site(FrameReader& reader, long line, const AtomLabel& label);
// Starts a frame whose sites are placed by match_site: every site unseen.
void begin_matched_frame(FrameReader& reader, Frame& frame);
// Places `r` at `site` of the frame; a site met twice fails.
void place_site(FrameReader& reader, Frame& frame, long line, int site, const Vec3& r);
// Fails at `line` unless every site of the frame has been placed: the count
// of sites found, and the first missing one.
void finish_matched_frame(const FrameReader& reader, long line, long long found);

// The rows of a LAMMPS dump's frame, split into lines but not yet taken
// apart, with what their messages name (read_lammps_frame.cpp).
struct DumpRows;
struct DumpRowsFreer {
    void operator()(DumpRows* rows) const;
};
// What a read leaves of its frame to be done without the file; null when
// the frame is complete.
struct PendingValues {
    std::unique_ptr<DumpRows, DumpRowsFreer> dump_rows;
};

// The next frame's lines into `frame` and `pending`: read_frame but for
// what it leaves in `pending`, which complete_frame does.
bool read_frame_lines(FrameReader& reader, Frame& frame, PendingValues& pending);
// The values left in `pending` into `frame`, with the faults and messages
// of read_frame (a read that found no fault of the frame's lines leaves
// none but those of its values); `pending` is empty after. Frames of one
// reader may be completed on several threads at once.
void complete_frame(Frame& frame, PendingValues& pending);

// The format readers. Each reads the next frame into `frame` (its number and
// first line already set, its sites cleared) and returns false at the end.
bool read_crd_frame(FrameReader& reader, Frame& frame);
bool read_pdb_frame(FrameReader& reader, Frame& frame);
bool read_cif_frame(FrameReader& reader, Frame& frame);
// A dump's rows are split into lines and left in `rows`, to be taken apart
// by take_dump_rows_apart: a fault of the lines is found here, after a
// fault of the values of the rows before it.
bool read_lammps_frame(FrameReader& reader, Frame& frame, std::unique_ptr<DumpRows, DumpRowsFreer>& rows);
void take_dump_rows_apart(const DumpRows& rows, Frame& frame);

} // namespace quenlix
