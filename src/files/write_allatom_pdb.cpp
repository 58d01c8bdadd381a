// write_allatom_pdb: an all-atom ideal double helix rebuilt from the rigid
// nucleotide templates and written as a PDB file.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/allatom_placement.h"
#include "files/files.h"
#include "files/number_format.h"
#include "files/structure_pieces.h"

namespace quenlix {

namespace {

constexpr double occupancy = 1.00;
constexpr double temperature_factor = 0.00;

// One atom record; 66 characters and the newline while every number fits its
// field, each field widened, never cut, when it does not.
//   columns  1-6   "ATOM  "
//            7-11  serial number                         %5d
//           12     blank
//           13-16  atom name, always from column 13      %-4s
//           17     blank
//           18-20  residue name                          %3s
//           21-22  blanks (22: the chain identifier, left empty)
//           23-26  residue number, counted per strand    %4d
//           27-30  blanks
//           31-38  x                                     %8.3f
//           39-46  y                                     %8.3f
//           47-54  z                                     %8.3f
//           55-60  occupancy                             %6.2f
//           61-66  temperature factor                    %6.2f
// Every record ends in the same occupancy and temperature factor, so their
// text and the newline are formatted once.
std::string record_tail()
{
    char text[2 * (number_room + 6) + 1];
    char* p = write_fixed(text, occupancy, 6, 2);
    p = write_fixed(p, temperature_factor, 6, 2);
    *p++ = '\n';
    return std::string(text, p);
}

char* format_atom_record(char* p, int serial, const char* name, std::size_t name_length, const char* resname,
                         std::size_t resname_length, int resid, double x, double y, double z, const std::string& tail)
{
    p = write_chars(p, "ATOM  ");
    p = write_int(p, serial, 5);
    *p++ = ' ';
    p = write_left(p, name, name_length, 4);
    *p++ = ' ';
    p = write_right(p, resname, resname_length, 3);
    p = write_chars(p, "  ");
    p = write_int(p, resid, 4);
    p = write_chars(p, "    ");
    p = write_fixed(p, x, 8, 3);
    p = write_fixed(p, y, 8, 3);
    p = write_fixed(p, z, 8, 3);
    return write_chars(p, tail.data(), tail.size());
}

// Room for a record's numbers, its tail and its fixed text, and for names of
// the usual length beside them; a record with longer names takes a buffer of
// its own.
constexpr std::size_t record_room = 5 * (number_room + 8) + 64;
constexpr std::size_t name_room = 64;

void append_atom_record(std::string& out, int serial, const char* name, const char* resname, int resid, double x,
                        double y, double z)
{
    static const std::string tail = record_tail();
    const std::size_t name_length = std::strlen(name);
    const std::size_t resname_length = std::strlen(resname);
    if (name_length + resname_length <= name_room) {
        char line[record_room + name_room];
        char* end = format_atom_record(line, serial, name, name_length, resname, resname_length, resid, x, y, z, tail);
        out.append(line, std::size_t(end - line));
        return;
    }
    std::vector<char> line(record_room + name_length + resname_length);
    char* end = format_atom_record(line.data(), serial, name, name_length, resname, resname_length, resid, x, y, z, tail);
    out.append(line.data(), std::size_t(end - line.data()));
}

// The first strand of the model, as the walk reads it.
std::string_view walk_sequence(const BuiltModel& model)
{
    return std::string_view(model.sequence.base).substr(0, std::size_t(std::max(model.nbp, 0)));
}

} // namespace

// The walk is stepped once over the whole duplex, keeping where each piece
// starts; stepping computes no placement.
std::vector<TextPiece> allatom_pieces(const BuiltModel& model, const PieceSizes& sizes)
{
    const std::size_t size = std::max<std::size_t>(sizes.nucleotides, 1);
    std::vector<TextPiece> pieces;
    AllatomWalk walk = start_allatom_walk(walk_sequence(model));
    const std::size_t count = 2 * walk.sequence.size();
    int serial = 0;
    for (std::size_t first = 0; first == 0 || first < count; first += size) {
        TextPiece piece;
        piece.section = Section::allatom_atoms;
        piece.begin = first;
        piece.end = std::min(count, first + size);
        piece.walk = walk;
        piece.serial = serial;
        pieces.push_back(piece);
        for (std::size_t n = piece.begin; n < piece.end && step_walk(walk); ++n)
            serial += walk_atom_count(walk);
    }
    return pieces;
}

// The sequence holds only A, C, G and T (the sequence reader keeps no other
// letter). The atoms are placed one at a time as they are written, so the
// whole model is never held in memory.
void format_allatom_piece(const TextPiece& piece, std::string& out)
{
    if (piece.begin == 0)
        out.append("REMARK Created by quenlix. Varrow et al.\nREMARK Use energy minimization to refine structure!\n");
    AllatomWalk walk = piece.walk;
    PlacedNucleotide nucleotide;
    int serial = piece.serial;
    for (std::size_t n = piece.begin; n < piece.end && next_nucleotide(walk, nucleotide); ++n) {
        for (TemplateGroup group : nucleotide.group) {
            for (const TemplateAtom& atom : group) {
                const AtomPlace place = place_atom(nucleotide, atom);
                ++serial;
                append_atom_record(out, serial, atom.name, nucleotide.kind->name, nucleotide.resid, place.x, place.y,
                                   place.z);
            }
        }
    }
}

// A file that cannot be created is reported on standard error and the run
// goes on.
bool write_allatom_pdb(const BuiltModel& model, const std::string& path)
{
    return write_pieced_files(model, {{path, allatom_pieces(model, PieceSizes{})}}, 1)[0];
}

} // namespace quenlix
