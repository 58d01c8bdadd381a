// write_psf: the topology of the built coarse-grain duplex as a PSF file.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/number_format.h"
#include "files/structure_pieces.h"

namespace quenlix {

namespace {

// Sites share a handful of charges and masses, so their text is kept for the
// last few values met, keyed by the exact bits of both.
struct ChargeMassText {
    struct Entry {
        std::uint64_t charge_bits = 0;
        std::uint64_t mass_bits = 0;
        std::string text;
    };
    std::array<Entry, 8> entry;
    std::size_t used = 0;
    std::size_t next = 0;
};

std::uint64_t bits_of(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The charge ("%13.6e" with a three-digit exponent), three blanks, the mass
// ("%07.3f", zero-padded after the sign to seven characters).
const std::string& charge_and_mass(ChargeMassText& cache, double charge, double mass)
{
    const std::uint64_t c = bits_of(charge), m = bits_of(mass);
    for (std::size_t k = 0; k < cache.used; ++k)
        if (cache.entry[k].charge_bits == c && cache.entry[k].mass_bits == m)
            return cache.entry[k].text;
    ChargeMassText::Entry& e = cache.entry[cache.next];
    cache.next = (cache.next + 1) % cache.entry.size();
    if (cache.used < cache.entry.size())
        ++cache.used;
    e.charge_bits = c;
    e.mass_bits = m;
    char text[2 * number_room + 32];
    char* p = write_exponent3(text, charge, 13, 6);
    p = write_chars(p, "   ");
    p = write_fixed_zero_padded(p, mass, 7, 3);
    e.text.assign(text, p);
    return e.text;
}

// One atom line; every field widens, never cut, and shifts what follows.
//   atom number, site index + 1          "%8d "
//   segment name, by strand half         "DNA1 " or "DNA2 "
//   residue number, resid + 1            "%-4d "
//   residue name                         "%s  "
//   site name                            "%-5s "
//   site type                            "%3d  "
//   charge, e (three-digit exponent)     "%13.6e   "
//   mass, amu, zero-padded               "%07.3f"
//   fixed trailing field                 "           0\n"
char* format_atom_line(char* p, int index, const char* segment, const BuiltSite& s, const std::string& charge_mass)
{
    p = write_int(p, index + 1, 8);
    *p++ = ' ';
    p = write_chars(p, segment, std::strlen(segment));
    *p++ = ' ';
    p = write_int_left(p, s.resid + 1, 4);
    *p++ = ' ';
    p = write_chars(p, s.resname, strnlen(s.resname, sizeof s.resname));
    p = write_chars(p, "  ");
    p = write_left(p, s.name, strnlen(s.name, sizeof s.name), 5);
    *p++ = ' ';
    p = write_int(p, s.type, 3);
    p = write_chars(p, "  ");
    p = write_chars(p, charge_mass.data(), charge_mass.size());
    p = write_chars(p, "           0\n");
    return p;
}

// Room for an atom line beside its charge and mass text.
constexpr std::size_t atom_line_room = 128;

void append_atom_line(std::string& out, int index, const char* segment, const BuiltSite& s, ChargeMassText& cache)
{
    const std::string& charge_mass = charge_and_mass(cache, s.charge, s.mass);
    char line[atom_line_room + 2 * number_room];
    if (charge_mass.size() <= 2 * number_room) {
        char* end = format_atom_line(line, index, segment, s, charge_mass);
        out.append(line, std::size_t(end - line));
        return;
    }
    std::vector<char> big(atom_line_room + charge_mass.size());
    char* end = format_atom_line(big.data(), index, segment, s, charge_mass);
    out.append(big.data(), std::size_t(end - big.data()));
}

// Entries begin .. end - 1 of a list, each index + 1 as "%8d", `per_line`
// entries to a line, counted from the list's first entry. The last entry of
// the list (entry count - 1) ends its line and adds one empty line; an empty
// list writes nothing.
template <std::size_t N>
void append_list(std::string& out, const std::vector<std::array<int, N>>& list, std::size_t begin, std::size_t end,
                 std::size_t count, std::size_t per_line)
{
    for (std::size_t k = begin + 1; k <= end; ++k) {
        char line[N * 16 + number_room];
        char* p = line;
        for (int index : list[k - 1])
            p = write_int(p, index + 1, 8);
        if (k == count)
            p = write_chars(p, "\n\n");
        else if (k % per_line == 0)
            *p++ = '\n';
        out.append(line, std::size_t(p - line));
    }
}

// "%8d" and the text after it.
void append_count(std::string& out, long long count, const char* text)
{
    append_int(out, count, 8);
    out.append(text);
}

std::size_t records(int count) { return count > 0 ? std::size_t(count) : 0; }

} // namespace

std::vector<TextPiece> psf_pieces(const BuiltModel& b, const PieceSizes& sizes)
{
    std::vector<TextPiece> pieces;
    add_pieces(pieces, Section::psf_atoms, records(b.nsite), sizes.sites);
    add_pieces(pieces, Section::psf_bonds, records(b.topo_nbond), sizes.list_entries);
    add_pieces(pieces, Section::psf_bends, records(b.topo_nbend), sizes.list_entries);
    add_pieces(pieces, Section::psf_torsions, records(b.topo_ntors), sizes.list_entries);
    add_pieces(pieces, Section::psf_tail, records(b.nsite), sizes.zeros);
    return pieces;
}

// Sections in order: title, atoms, bonds, bends, torsions, the four empty
// sections and the exclusion-pointer block of zeros.
void format_psf_piece(const BuiltModel& b, const TextPiece& piece, std::string& out)
{
    switch (piece.section) {
    case Section::psf_atoms: {
        if (piece.begin == 0) {
            out.append("* Created by quenlix. Varrow et al.\n*\n*\n*\n*\n\n");
            append_int(out, b.nsite, 7);
            out.append(" !NATOMS\n");
        }
        const std::size_t half = records(b.nsite) / 2;
        ChargeMassText cache;
        for (std::size_t i = piece.begin; i < piece.end; ++i)
            append_atom_line(out, int(i), i < half ? "DNA1" : "DNA2", b.site[i], cache);
        break;
    }
    case Section::psf_bonds:
        if (piece.begin == 0) {
            out.push_back('\n');
            append_count(out, b.topo_nbond, " !NBONDS\n");
        }
        append_list(out, b.topo_bond, piece.begin, piece.end, records(b.topo_nbond), 4);
        break;
    case Section::psf_bends:
        if (piece.begin == 0)
            append_count(out, b.topo_nbend, " !NTHETA: angles\n");
        append_list(out, b.topo_bend, piece.begin, piece.end, records(b.topo_nbend), 3);
        break;
    case Section::psf_torsions:
        if (piece.begin == 0)
            append_count(out, b.topo_ntors, " !NPHI: dihedrals\n");
        append_list(out, b.topo_tors, piece.begin, piece.end, records(b.topo_ntors), 2);
        break;
    case Section::psf_tail:
        if (piece.begin == 0)
            out.append("       0 !NIMPR\n\n       0 !HDON\n\n       0 !HACC\n\n       0 !NNB\n\n");
        // One zero per site, eight to a line, a break before the 9th, 17th, ...
        for (std::size_t k = piece.begin; k < piece.end; ++k) {
            if (k > 0 && k % 8 == 0)
                out.push_back('\n');
            out.append("       0");
        }
        if (piece.end == records(b.nsite))
            out.append("\n\n");
        break;
    default:
        break;
    }
}

// A file that cannot be created is reported on standard error and the run
// goes on.
bool write_psf(const BuiltModel& b, const std::string& path)
{
    return write_pieced_files(b, {{path, psf_pieces(b, PieceSizes{})}}, 1)[0];
}

} // namespace quenlix
