// write_lammps_pairs: the native contacts for pair style list, two lines each:
// the 12-6 pair and, as a Morse line of zero steepness (energy -D0 inside
// the cut-off, nothing beyond), the shift that takes it to zero at the cut-off.
#include <cstddef>
#include <string>
#include <utility>

#include "files/number_format.h"
#include "files/text_output.h"
#include "lammps/lammps.h"

namespace quenlix {

// Lines, atom ids first:
//   i j lj126 epsilon sigma cutoff
//   i j morse D0 alpha r0 cutoff      (D0 = the 12-6 energy at the cut-off, alpha = r0 = 0)
void write_lammps_pairs(const LammpsModel& m, TextSink& sink)
{
    std::string& out = sink.buffer;
    out += "# ";
    out += m.title;
    out += "\n# native contacts: 12-6 pair, then its shift to zero at the cut-off\n";
    std::string cut;
    append_shortest(cut, m.cutoff);
    for (const LammpsNative& n : m.native) {
        std::string ids = std::to_string(n.i + 1) + " " + std::to_string(n.j + 1);
        out += ids;
        out += " lj126 ";
        append_shortest(out, n.epsilon);
        out += ' ';
        append_shortest(out, n.sigma);
        out += ' ';
        out += cut;
        out += '\n';
        out += ids;
        out += " morse ";
        append_shortest(out, n.shift);
        out += " 0 0 ";
        out += cut;
        out += '\n';
        flush_if_full(sink);
    }
}

std::string lammps_pairs_text(const LammpsModel& m)
{
    TextSink text;
    write_lammps_pairs(m, text);
    return std::move(text.buffer);
}

} // namespace quenlix
