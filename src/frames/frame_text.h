// What the format readers share: lines with their numbers, coordinates at
// full precision, and the messages about a bad frame.
#pragma once

#include <string>
#include <string_view>

#include "frames/frames.h"

namespace quenlix {

// The next line into in.line (a carriage return before the line end is
// dropped); false at the end of the file. A read error fails.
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
Vec3 fixed_coordinates(const FrameReader& reader, long line, std::string_view text, int decimals);

// Fails with exit_bad_coordinates and "<path>, frame <n>, line <l>: <what>\n",
// the frame being the one read now.
[[noreturn]] void frame_fault(const FrameReader& reader, long line, const std::string& what);

// "expected 178 sites (6N - 2 with N = 30 base pairs), found 177"
std::string site_count_problem(const FrameReader& reader, std::string_view found);
// "the file ends inside the frame, after 120 of its 178 sites"
std::string truncation_problem(const FrameReader& reader, long long found);
// The text shown for what was found: the token in quotes, or "nothing".
std::string shown(std::string_view token);

// The format readers. Each reads the next frame into `frame` (its number and
// first line already set, its sites cleared) and returns false at the end.
bool read_crd_frame(FrameReader& reader, Frame& frame);
bool read_pdb_frame(FrameReader& reader, Frame& frame);
bool read_cif_frame(FrameReader& reader, Frame& frame);
bool read_lammps_frame(FrameReader& reader, Frame& frame);

} // namespace quenlix
