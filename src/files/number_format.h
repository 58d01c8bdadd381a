// Fast number formatting with the digits of C printf, for the structure files.
#pragma once

#include <string>

namespace quenlix {

// Appends `value` as printf "%<width>.<precision>f" would (precision 0 to 9):
// rounding on the exact binary value, "-0.000" for negative values that round
// to zero, the field widened and never cut.
void append_fixed(std::string& out, double value, int width, int precision);

// Appends `value` as printf "%<width>d".
void append_int(std::string& out, long long value, int width);

// Appends `value` as printf "%-<width>d".
void append_int_left(std::string& out, long long value, int width);

// Appends `text` as printf "%<width>s" (right-justified) or "%-<width>s".
void append_right(std::string& out, const char* text, int width);
void append_left(std::string& out, const char* text, int width);

} // namespace quenlix
