// append_round_trip: a double in the fewest digits that read back to it.
#include <charconv>
#include <string>

#include "lammps/lammps.h"

namespace quenlix {

void append_round_trip(std::string& out, double value)
{
    char text[32]; // the longest such form, "-2.2250738585072014e-308", has 24
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

} // namespace quenlix
