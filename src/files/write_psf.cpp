// write_psf: the topology of the built coarse-grain duplex as a PSF file.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/number_format.h"
#include "files/text_output.h"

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

// The first `count` entries of a list, each index + 1 as "%8d", `per_line`
// entries to a line. The last entry ends its line and adds one empty line;
// an empty list writes nothing.
template <std::size_t N>
void put_list(TextFile& out, const std::vector<std::array<int, N>>& list, int count, int per_line)
{
    for (int k = 1; k <= count; ++k) {
        char line[N * 16 + number_room];
        char* p = line;
        for (int index : list[std::size_t(k - 1)])
            p = write_int(p, index + 1, 8);
        if (k == count)
            p = write_chars(p, "\n\n");
        else if (k % per_line == 0)
            *p++ = '\n';
        out.buffer.append(line, std::size_t(p - line));
        flush_if_full(out);
    }
}

} // namespace

// Sections in order: title, atoms, bonds, bends, torsions, the four empty
// sections and the exclusion-pointer block of zeros. A file that cannot be
// created is reported on standard error and the run goes on.
bool write_psf(const BuiltModel& b, const std::string& path)
{
    TextFile out(path);
    if (!out.is_open())
        return false;

    static const char title[] = "* Created by quenlix. Varrow et al.\n*\n*\n*\n*\n\n";
    put_text(out, title, sizeof title - 1);

    put(out, "%7d !NATOMS\n", b.nsite);
    const int half = b.nsite / 2;
    ChargeMassText cache;
    for (int i = 0; i < b.nsite; ++i) {
        append_atom_line(out.buffer, i, i < half ? "DNA1" : "DNA2", b.site[std::size_t(i)], cache);
        flush_if_full(out);
    }

    put(out, "\n%8d !NBONDS\n", b.topo_nbond);
    put_list(out, b.topo_bond, b.topo_nbond, 4);
    put(out, "%8d !NTHETA: angles\n", b.topo_nbend);
    put_list(out, b.topo_bend, b.topo_nbend, 3);
    put(out, "%8d !NPHI: dihedrals\n", b.topo_ntors);
    put_list(out, b.topo_tors, b.topo_ntors, 2);

    put(out, "%8d !NIMPR\n\n", 0);
    put(out, "%8d !HDON\n\n", 0);
    put(out, "%8d !HACC\n\n", 0);
    put(out, "%8d !NNB\n\n", 0);

    // One zero per site, eight to a line, a break before the 9th, 17th, ...
    for (int k = 0; k < b.nsite; ++k) {
        if (k > 0 && k % 8 == 0)
            out.buffer.push_back('\n');
        out.buffer.append("       0");
        flush_if_full(out);
    }
    put_text(out, "\n\n", 2);
    return close_text_file(out);
}

} // namespace quenlix
