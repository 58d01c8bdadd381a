// read_parameters: the atom types, bonded entries, per-type non-bonded values
// and overrides of the force-field parameter file, stored in the file's units.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "forcefield/forcefield.h"
#include "core/exit_status.h"
#include "core/fail.h"

namespace quenlix {

namespace {

constexpr int max_name_length = 4;     // characters of a type name
constexpr int max_shown_length = 24;   // characters of an offending field quoted in a message
constexpr int max_exact_dihedrals = max_torsion_terms;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the bytes of the file. Every field read skips the white space
// before it; `line` follows the cursor and `field_line` is the line on which
// the last field started, for messages.
struct Scanner {
    const char* filename = "";
    std::string text;
    std::size_t pos = 0;
    int line = 1;
    int field_line = 1;

    bool at_end() const { return pos >= text.size(); }

    void skip_space()
    {
        while (!at_end() && is_space(text[pos])) {
            if (text[pos] == '\n')
                ++line;
            ++pos;
        }
    }

    // Discards the rest of the current line, however long, with its line end.
    void skip_line()
    {
        while (!at_end() && text[pos] != '\n')
            ++pos;
        if (!at_end()) {
            ++pos;
            ++line;
        }
    }

    // The field at the cursor as a message shows it.
    std::string shown_field() const
    {
        if (at_end())
            return "the end of the file";
        std::string shown = "\"";
        for (std::size_t p = pos; p < text.size() && !is_space(text[p]); ++p) {
            if (p - pos == std::size_t(max_shown_length)) {
                shown += "...";
                break;
            }
            const unsigned char c = static_cast<unsigned char>(text[p]);
            shown += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
        }
        return shown + "\"";
    }

    [[noreturn]] void refuse(const char* expected) const
    {
        fail(exit_usage, "ERROR: configuration file %s, line %d: expected %s, found %s\n", filename, field_line,
             expected, shown_field().c_str());
    }

    // A field that would start at the end of the file is placed on the
    // file's last line.
    void start_field()
    {
        skip_space();
        field_line = line;
        if (at_end() && line > 1 && !text.empty() && text.back() == '\n')
            field_line = line - 1;
    }

    // A decimal integer with an optional sign, as far as its digits go.
    long long read_integer(const char* expected)
    {
        start_field();
        std::size_t p = pos;
        bool negative = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            negative = text[p++] == '-';
        if (p >= text.size() || !is_digit(text[p]))
            refuse(expected);
        long long value = 0;
        for (; p < text.size() && is_digit(text[p]); ++p) {
            value = value * 10 + (text[p] - '0');
            if (value > INT32_MAX + 1LL)
                refuse(expected);
        }
        value = negative ? -value : value;
        if (value > INT32_MAX)
            refuse(expected);
        pos = p;
        return value;
    }

    // A decimal floating-point number: sign, digits with an optional
    // fraction, and an exponent when digits follow its letter.
    double read_number(const char* expected)
    {
        start_field();
        std::size_t p = pos;
        // from_chars takes a minus sign but not a plus sign.
        const std::size_t first = p < text.size() && text[p] == '+' ? p + 1 : p;
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            ++p;
        std::size_t digits = 0;
        for (; p < text.size() && is_digit(text[p]); ++p)
            ++digits;
        if (p < text.size() && text[p] == '.')
            for (++p; p < text.size() && is_digit(text[p]); ++p)
                ++digits;
        if (digits == 0)
            refuse(expected);
        if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
            std::size_t q = p + 1;
            if (q < text.size() && (text[q] == '+' || text[q] == '-'))
                ++q;
            if (q < text.size() && is_digit(text[q]))
                for (p = q; p < text.size() && is_digit(text[p]); ++p) {
                }
        }
        double value = 0;
        const char* last = text.data() + p;
        const std::from_chars_result got = std::from_chars(text.data() + first, last, value);
        if (got.ec != std::errc() || got.ptr != last)
            refuse(expected);
        pos = p;
        return value;
    }

    // The next 1 to 4 non-blank characters.
    void read_name(char (&name)[max_name_length + 1], const char* expected)
    {
        start_field();
        if (at_end())
            refuse(expected);
        std::memset(name, 0, sizeof name);
        for (int n = 0; n < max_name_length && !at_end() && !is_space(text[pos]); ++n)
            name[n] = text[pos++];
    }

    // A count line: the count, then the rest of the line, a comment.
    // No count may exceed the records the rest of the file could hold, at
    // least one byte per field.
    int read_count(const char* expected, int fields_per_record)
    {
        const long long count = read_integer(expected);
        const int count_line = field_line;
        skip_line();
        const std::size_t rest = text.size() - pos;
        if (count < 0)
            fail(exit_usage, "ERROR: configuration file %s, line %d: expected %s, found the negative count %lld\n",
                 filename, count_line, expected, count);
        if (std::uint64_t(count) * std::uint64_t(fields_per_record) > rest)
            fail(exit_usage,
                 "ERROR: configuration file %s, line %d: expected %s, found %lld, more records than the rest of "
                 "the file can hold\n",
                 filename, count_line, expected, count);
        return int(count);
    }
};

// Resolves the names of one record against the atom types in one pass in
// file order: a matching name takes the entry's type number, and the pass
// ends at the first entry by which every name has been matched. A name that
// matches nothing keeps 0. Returns whether every name was matched.
template <std::size_t N>
bool resolve(const Parameters& params, const char (&names)[N][max_name_length + 1], int (&types)[N])
{
    bool matched[N] = {};
    for (std::size_t k = 0; k < N; ++k)
        types[k] = 0;
    for (const AtomType& entry : params.atom_type) {
        bool all = true;
        for (std::size_t k = 0; k < N; ++k) {
            if (std::strcmp(names[k], entry.name) == 0) {
                types[k] = entry.type;
                matched[k] = true;
            }
            all = all && matched[k];
        }
        if (all)
            return true;
    }
    return false;
}

// The N type names that open a bonded or override record, resolved: each
// field takes its name's type number, 0 for a name that matches nothing.
template <std::size_t N>
void read_types(Scanner& in, const Parameters& params, const char* expected, int* const (&fields)[N])
{
    char names[N][max_name_length + 1];
    for (std::size_t k = 0; k < N; ++k)
        in.read_name(names[k], expected);
    int types[N];
    resolve(params, names, types);
    for (std::size_t k = 0; k < N; ++k)
        *fields[k] = types[k];
}

// Only a regular file is read: a device such as /dev/zero would be read
// until the memory runs out, and a pipe without a writer for ever.
void read_file(Scanner& in)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(in.filename, ec))
        fail(exit_usage, "ERROR: configuration file %s does not exist!!!\n", in.filename);
    std::FILE* file = std::fopen(in.filename, "rb");
    if (!file && errno == ENOMEM)
        fail(exit_no_memory, "ERROR: cannot allocate memory for reading %s\n", in.filename);
    if (!file)
        fail(exit_usage, "ERROR: configuration file %s does not exist!!!\n", in.filename);
    char chunk[1 << 16];
    std::size_t got = 0;
    bool no_memory = false;
    try {
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            in.text.append(chunk, got);
    } catch (const std::bad_alloc&) {
        no_memory = true;
    } catch (const std::length_error&) {
        no_memory = true;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (no_memory) {
        in.text.clear();
        in.text.shrink_to_fit();
        fail(exit_no_memory, "ERROR: cannot allocate memory for reading %s\n", in.filename);
    }
    if (failed)
        fail(exit_usage, "ERROR: configuration file %s does not exist!!!\n", in.filename);
}

void read_atom_types(Scanner& in, Parameters& p)
{
    p.ntypes = in.read_count("the number of atom types", 3);
    // Type numbers are unique and below ljset_size, so no file declares more
    // types; a longer list would only cost time in every per-type search.
    if (p.ntypes > ljset_size)
        fail(exit_usage,
             "ERROR: configuration file %s, line %d: expected the number of atom types, found %d, more than the %d "
             "type numbers\n",
             in.filename, in.field_line, p.ntypes, ljset_size);
    allocate_table(p.atom_type, std::size_t(p.ntypes), "atom_type");
    for (AtomType& a : p.atom_type) {
        const long long type = in.read_integer("the type number of an atom type");
        // Every declared type indexes the pair table as well as the per-type arrays.
        if (type < 0 || type >= ljset_size)
            fail(exit_usage,
                 "ERROR: configuration file %s, line %d: expected a type number from 0 to %d, found %lld\n",
                 in.filename, in.field_line, ljset_size - 1, type);
        a.type = int(type);
        in.read_name(a.name, "the name of an atom type");
        a.mass = in.read_number("the mass of an atom type");
        in.skip_space();
    }
}

// One of the two per-type sections: a header line, then ntypes - 1 records
// of name, well depth and half minimum distance.
void read_per_type(Scanner& in, Parameters& p, int row)
{
    in.skip_line();
    for (int n = 0; n < p.ntypes - 1; ++n) {
        char name[1][max_name_length + 1];
        in.read_name(name[0], "the type name of a non-bonded record");
        const int name_line = in.field_line;
        int type[1];
        if (!resolve(p, name, type)) {
            std::string shown(name[0]);
            for (char& c : shown)
                c = (c >= 0x20 && c < 0x7f) ? c : '?';
            fail(exit_usage,
                 "ERROR: configuration file %s, line %d: expected the name of a declared atom type, found \"%s\"\n",
                 in.filename, name_line, shown.c_str());
        }
        const std::size_t t = std::size_t(type[0]);
        p.lj_eps[std::size_t(row)][t] = in.read_number("the well depth of a non-bonded record");
        p.lj_rmin_half[std::size_t(row)][t] = in.read_number("the half minimum distance of a non-bonded record");
        in.skip_space();
    }
}

void read_bonds(Scanner& in, Parameters& p)
{
    p.nbond_prop = in.read_count("the number of bond records", 4);
    allocate_table(p.bond_prop, std::size_t(p.nbond_prop), "bond_prop");
    for (BondProp& r : p.bond_prop) {
        read_types(in, p, "a type name of a bond record", {&r.t1, &r.t2});
        r.kb = in.read_number("the force constant of a bond record");
        r.b0 = in.read_number("the length of a bond record");
        in.skip_space();
    }
}

void read_bends(Scanner& in, Parameters& p)
{
    p.nbend_prop = in.read_count("the number of bend records", 5);
    allocate_table(p.bend_prop, std::size_t(p.nbend_prop), "bend_prop");
    for (BendProp& r : p.bend_prop) {
        read_types(in, p, "a type name of a bend record", {&r.t1, &r.t2, &r.t3});
        r.ktheta = in.read_number("the force constant of a bend record");
        r.theta0 = in.read_number("the angle of a bend record");
        in.skip_space();
    }
}

// Entries for the same four types, in either direction, all become terms of
// one torsion, and a torsion holds at most max_torsion_terms of them. The
// entries are counted under the smaller of the two directions.
using TypeQuad = std::array<int, 4>;

void count_dihedral(const Scanner& in, std::map<TypeQuad, int>& seen, const DihedralProp& r, int record_line)
{
    const TypeQuad forward{r.t1, r.t2, r.t3, r.t4};
    const TypeQuad backward{r.t4, r.t3, r.t2, r.t1};
    if (++seen[std::min(forward, backward)] > max_exact_dihedrals)
        fail(exit_usage,
             "ERROR: configuration file %s, line %d: expected at most %d dihedral records for atom "
             "types\t%d\t%d\t%d\t%d, found one more\n",
             in.filename, record_line, max_exact_dihedrals, r.t1, r.t2, r.t3, r.t4);
}

void read_dihedrals(Scanner& in, Parameters& p)
{
    p.ndihedral_prop = in.read_count("the number of dihedral records", 7);
    allocate_table(p.dihedral_prop, std::size_t(p.ndihedral_prop), "dihedral_prop");
    std::map<TypeQuad, int> seen;
    for (DihedralProp& r : p.dihedral_prop) {
        in.start_field();
        const int record_line = in.field_line;
        read_types(in, p, "a type name of a dihedral record", {&r.t1, &r.t2, &r.t3, &r.t4});
        r.kchi = in.read_number("the force constant of a dihedral record");
        r.mult = in.read_number("the multiplicity of a dihedral record");
        r.delta = in.read_number("the phase of a dihedral record");
        count_dihedral(in, seen, r, record_line);
        in.skip_space();
    }
}

void read_impropers(Scanner& in, Parameters& p)
{
    p.nimproper_prop = in.read_count("the number of improper records", 7);
    allocate_table(p.improper_prop, std::size_t(p.nimproper_prop), "improper_prop");
    for (ImproperProp& r : p.improper_prop) {
        read_types(in, p, "a type name of an improper record", {&r.t1, &r.t2, &r.t3, &r.t4});
        r.kpsi = in.read_number("the force constant of an improper record");
        in.read_number("the second number of an improper record"); // read and dropped
        r.psi0 = in.read_number("the angle of an improper record");
        in.skip_space();
    }
}

void read_urey_bradley(Scanner& in, Parameters& p)
{
    p.nurey_prop = in.read_count("the number of Urey-Bradley records", 5);
    allocate_table(p.urey_prop, std::size_t(p.nurey_prop), "urey_prop");
    for (UreyProp& r : p.urey_prop) {
        read_types(in, p, "a type name of a Urey-Bradley record", {&r.t1, &r.t2, &r.t3});
        r.kub = in.read_number("the force constant of a Urey-Bradley record");
        r.s0 = in.read_number("the distance of a Urey-Bradley record");
        in.skip_space();
    }
}

// The override section starts at the first line whose first word is NBFIX;
// without one there are no overrides.
void read_overrides(Scanner& in, Parameters& p)
{
    p.nnbfix_prop = 0;
    p.nbfix_prop.clear();
    for (;;) {
        in.skip_space();
        if (in.at_end())
            return;
        const std::size_t word = in.pos;
        while (!in.at_end() && !is_space(in.text[in.pos]))
            ++in.pos;
        const bool found = in.text.compare(word, in.pos - word, "NBFIX") == 0;
        in.skip_line();
        if (found)
            break;
    }
    p.nnbfix_prop = in.read_count("the number of NBFIX records", 4);
    allocate_table(p.nbfix_prop, std::size_t(p.nnbfix_prop), "nbfix_prop");
    for (NbfixProp& r : p.nbfix_prop) {
        read_types(in, p, "a type name of an NBFIX record", {&r.t1, &r.t2});
        r.emin = in.read_number("the well depth of an NBFIX record");
        r.rmin = in.read_number("the distance of an NBFIX record");
        in.skip_space();
    }
}

} // namespace

Parameters read_parameters(const std::string& parfile)
{
    Scanner in;
    in.filename = parfile.c_str();
    read_file(in);
    Parameters p;
    p.filename = parfile;

    in.skip_line(); // title
    read_atom_types(in, p);
    read_bonds(in, p);
    read_bends(in, p);
    read_dihedrals(in, p);
    read_per_type(in, p, 0);
    read_impropers(in, p);
    read_per_type(in, p, 1);
    read_urey_bradley(in, p);
    read_overrides(in, p);
    return p;
}

} // namespace quenlix
