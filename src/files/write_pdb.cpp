// write_pdb: the built coarse-grain duplex as a PDB file, one ATOM record per site.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/number_format.h"
#include "files/structure_pieces.h"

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
char* format_site_record(char* p, int index, const BuiltSite& s)
{
    p = write_chars(p, "ATOM  ");
    p = write_int(p, index + 1, 5);
    p = write_chars(p, "  ");
    p = write_left(p, s.name, strnlen(s.name, sizeof s.name), 3);
    *p++ = ' ';
    p = write_right(p, s.resname, strnlen(s.resname, sizeof s.resname), 3);
    p = write_chars(p, "  ");
    p = write_int(p, s.resid + 1, 4);
    p = write_chars(p, "    ");
    p = write_fixed(p, s.x, 8, 3);
    p = write_fixed(p, s.y, 8, 3);
    p = write_fixed(p, s.z, 8, 3);
    p = write_fixed(p, occupancy, 6, 2);
    p = write_fixed(p, temperature_factor, 6, 2);
    *p++ = '\n';
    return p;
}

// Room for one record: its five real numbers at their longest, and the rest.
constexpr std::size_t record_room = 5 * (number_room + 8) + 64;

} // namespace

std::vector<TextPiece> pdb_pieces(const BuiltModel& model, const PieceSizes& sizes)
{
    std::vector<TextPiece> pieces;
    add_pieces(pieces, Section::pdb_sites, std::size_t(std::max(model.nsite, 0)), sizes.sites);
    return pieces;
}

// Both strands in record order; they are told apart only by their residue
// numbers (no chain, no TER).
void format_pdb_piece(const BuiltModel& model, const TextPiece& piece, std::string& out)
{
    if (piece.begin == 0)
        out.append("REMARK Created by quenlix. Varrow et al.\nREMARK \n");
    for (std::size_t i = piece.begin; i < piece.end; ++i) {
        char line[record_room];
        char* end = format_site_record(line, int(i), model.site[i]);
        out.append(line, std::size_t(end - line));
    }
    if (piece.end == std::size_t(std::max(model.nsite, 0)))
        out.append("END\n\n");
}

// A file that cannot be created is reported on standard error and the run
// goes on.
bool write_pdb(const BuiltModel& model, const std::string& path)
{
    return write_pieced_files(model, {{path, pdb_pieces(model, PieceSizes{})}}, 1)[0];
}

} // namespace quenlix
