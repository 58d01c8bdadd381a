// write_crd: the coordinates of the built coarse-grain duplex as a CRD file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/number_format.h"
#include "files/structure_pieces.h"

namespace quenlix {

namespace {

// A name field of the site record: blank, then the name left-justified in four.
char* write_name_field(char* p, const char (&name)[4])
{
    *p++ = ' ';
    return write_left(p, name, strnlen(name, sizeof name), 4);
}

// One site record; 60 characters and the newline while every number fits its
// field, each field widened, never cut, when it does not.
//   columns  1-5   atom number, site index + 1            %5d
//            6-10  residue number, resid + 1              %5d
//           11-15  blank, residue name                    " %-4s"
//           16-20  blank, site name                       " %-4s"
//           21-30  x, Å                                   %10.5f
//           31-40  y, Å                                   %10.5f
//           41-50  z, Å                                   %10.5f
//           51-55  blank, residue name as segment id      " %-4s"
//           56-60  blank, residue name as residue id      " %-4s"
char* format_site_record(char* p, int index, const BuiltSite& s)
{
    p = write_int(p, index + 1, 5);
    p = write_int(p, s.resid + 1, 5);
    p = write_name_field(p, s.resname);
    p = write_name_field(p, s.name);
    p = write_fixed(p, s.x, 10, 5);
    p = write_fixed(p, s.y, 10, 5);
    p = write_fixed(p, s.z, 10, 5);
    p = write_name_field(p, s.resname);
    p = write_name_field(p, s.resname);
    *p++ = '\n';
    return p;
}

// Room for one record: its three real numbers at their longest, and the rest.
constexpr std::size_t record_room = 3 * (number_room + 10) + 128;

} // namespace

std::vector<TextPiece> crd_pieces(const BuiltModel& model, const PieceSizes& sizes)
{
    std::vector<TextPiece> pieces;
    add_pieces(pieces, Section::crd_sites, std::size_t(std::max(model.nsite, 0)), sizes.sites);
    return pieces;
}

// The site count alone on the first line (no title lines), then one record per
// site in array order.
void format_crd_piece(const BuiltModel& model, const TextPiece& piece, std::string& out)
{
    if (piece.begin == 0) {
        append_int(out, model.nsite, 0);
        out.push_back('\n');
    }
    for (std::size_t i = piece.begin; i < piece.end; ++i) {
        char line[record_room];
        char* end = format_site_record(line, int(i), model.site[i]);
        out.append(line, std::size_t(end - line));
    }
}

// A file that cannot be created is reported on standard error and the run
// goes on.
bool write_crd(const BuiltModel& model, const std::string& path)
{
    return write_pieced_files(model, {{path, crd_pieces(model, PieceSizes{})}}, 1)[0];
}

} // namespace quenlix
