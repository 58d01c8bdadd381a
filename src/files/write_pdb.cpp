// write_pdb: the built coarse-grain duplex as a PDB file, one ATOM record per site.
#include <string>

#include "files/files.h"
#include "files/number_format.h"
#include "files/text_output.h"
#include "run/run_state.h"

namespace quenlix {

namespace {

constexpr double occupancy = 1.00;
constexpr double temperature_factor = 0.00;

// One site record; 66 characters and the newline while every number fits its
// field, each field widened, never cut, when it does not.
//   columns  1-6   "ATOM  "
//            7-11  serial number, site index + 1          %5d
//           12     blank
//           13-16  blank, then the site name              " %-3s"
//           17     blank
//           18-20  residue name                           %3s
//           21-22  blanks (22: the chain identifier, left empty)
//           23-26  residue number, resid + 1              %4d
//           27-30  blanks
//           31-38  x                                      %8.3f
//           39-46  y                                      %8.3f
//           47-54  z                                      %8.3f
//           55-60  occupancy                              %6.2f
//           61-66  temperature factor                     %6.2f
void append_site_record(std::string& out, int index, const BuiltSite& s)
{
    out.append("ATOM  ");
    append_int(out, index + 1, 5);
    out.append("  ");
    append_left(out, s.name, 3);
    out.push_back(' ');
    append_right(out, s.resname, 3);
    out.append("  ");
    append_int(out, s.resid + 1, 4);
    out.append("    ");
    append_fixed(out, s.x, 8, 3);
    append_fixed(out, s.y, 8, 3);
    append_fixed(out, s.z, 8, 3);
    append_fixed(out, occupancy, 6, 2);
    append_fixed(out, temperature_factor, 6, 2);
    out.push_back('\n');
}

} // namespace

// Both strands in record order; they are told apart only by their residue
// numbers (no chain, no TER). A file that cannot be created is reported on
// standard error and the run goes on.
void write_pdb(const RunState& run)
{
    TextFile out;
    if (!open_text_file(out, run.settings.filename + ".pdb"))
        return;
    static const char remarks[] = "REMARK Created by quenlix. Varrow et al.\nREMARK \n";
    put_text(out, remarks, sizeof remarks - 1);
    const std::vector<BuiltSite>& site = run.built.site;
    for (int i = 0; i < run.built.nsite; ++i) {
        append_site_record(out.buffer, i, site[std::size_t(i)]);
        flush_if_full(out);
    }
    static const char end[] = "END\n\n";
    put_text(out, end, sizeof end - 1);
    close_text_file(out);
}

} // namespace quenlix
