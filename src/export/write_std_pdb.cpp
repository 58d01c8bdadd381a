// write_std_pdb: a model as a PDB file that structure readers and MD tools
// take as it stands: chains, TER records, elements, CONECT for the bonds.
#include <algorithm>
#include <cstring>

#include "export/export.h"
#include "files/number_format.h"
#include "files/text_output.h"

namespace quenlix {

namespace {

constexpr int max_serial = 99999;
constexpr int max_resid = 9999;
constexpr int min_resid = -999;

// Atom names are aligned as PDB files align them: a name of four characters
// fills columns 13-16, a shorter one starts in column 14, after the column
// that two-letter element symbols use.
void append_atom_name(std::string& out, const char* name)
{
    if (std::strlen(name) < 4)
        out.push_back(' ');
    append_left(out, name, std::strlen(name) < 4 ? 3 : 4);
}

bool fits_columns(double value)
{
    std::string text;
    append_fixed(text, value, 8, 3);
    return text.size() == 8;
}

// Columns 18-26 of the ATOM and TER records: 18-20 residue name, 21 blank,
// 22 chain, 23-26 residue number.
void append_residue(std::string& out, const ModelAtom& atom, const ModelChain& chain)
{
    append_right(out, atom.resname, 3);
    out.push_back(' ');
    out.push_back(chain.id);
    append_int(out, atom.resid, 4);
}

// One ATOM record, 78 columns:
//   1-6 "ATOM  "   7-11 serial   13-16 atom name   17 altLoc (blank)
//   18-20 residue name   22 chain   23-26 residue number   27 iCode (blank)
//   31-38 x   39-46 y   47-54 z   (8.3)   55-60 occupancy 1.00
//   61-66 temperature factor 0.00   73-76 segment   77-78 element
void append_atom(std::string& out, int serial, const ModelAtom& atom, const ModelChain& chain)
{
    out.append("ATOM  ");
    append_int(out, serial, 5);
    out.push_back(' ');
    append_atom_name(out, atom.name);
    out.push_back(' ');
    append_residue(out, atom, chain);
    out.append("    ");
    append_fixed(out, atom.x, 8, 3);
    append_fixed(out, atom.y, 8, 3);
    append_fixed(out, atom.z, 8, 3);
    out.append("  1.00  0.00      ");
    append_left(out, chain.segid.c_str(), 4);
    append_right(out, atom.element, 2);
    out.push_back('\n');
}

// A TER record closes a chain: 1-6 "TER   ", 7-11 serial, 18-20 residue
// name, 22 chain, 23-26 residue number, all of the chain's last atom.
void append_ter(std::string& out, int serial, const ModelAtom& last, const ModelChain& chain)
{
    out.append("TER   ");
    append_int(out, serial, 5);
    out.append("      ");
    append_residue(out, last, chain);
    out.push_back('\n');
}

} // namespace

bool fits_pdb(const ExportModel& model)
{
    if (model.atom.size() + model.chain.size() > std::size_t(max_serial))
        return false;
    for (const ModelAtom& atom : model.atom) {
        if (atom.resid > max_resid || atom.resid < min_resid)
            return false;
        if (!fits_columns(atom.x) || !fits_columns(atom.y) || !fits_columns(atom.z))
            return false;
    }
    return true;
}

// Serial numbers count the TER records too, as the format has it; CONECT
// records use the serials, and list every bonded partner of every atom of a
// bond (four to a record), so that readers find each bond from either end.
void format_std_pdb(const ExportModel& model, TextSink& out)
{
    put(out, "TITLE     %s\n", model.title.c_str());
    // Free text in REMARK 99, which no reader gives a meaning: columns 12-79.
    for (const std::string& line : wrap_words(model.frame, 68))
        put(out, "REMARK  99 %s\n", line.c_str());

    std::vector<int> serial(model.atom.size(), 0);
    int next_serial = 1;
    for (const ModelChain& chain : model.chain) {
        for (int i = chain.first_atom; i < chain.first_atom + chain.natom; ++i) {
            serial[std::size_t(i)] = next_serial;
            append_atom(out.buffer, next_serial++, model.atom[std::size_t(i)], chain);
            flush_if_full(out);
        }
        if (chain.natom > 0)
            append_ter(out.buffer, next_serial++, model.atom[std::size_t(chain.first_atom + chain.natom - 1)],
                       chain);
    }

    std::vector<std::vector<int>> partners(model.atom.size());
    for (const auto& bond : model.bond) {
        partners[std::size_t(bond[0])].push_back(bond[1]);
        partners[std::size_t(bond[1])].push_back(bond[0]);
    }
    for (std::size_t i = 0; i < partners.size(); ++i) {
        std::vector<int>& list = partners[i];
        std::sort(list.begin(), list.end());
        for (std::size_t first = 0; first < list.size(); first += 4) {
            out.buffer.append("CONECT");
            append_int(out.buffer, serial[i], 5);
            for (std::size_t k = first; k < list.size() && k < first + 4; ++k)
                append_int(out.buffer, serial[std::size_t(list[k])], 5);
            out.buffer.push_back('\n');
        }
        flush_if_full(out);
    }
    // The END record in full: readers that match record names by their six
    // columns need the blanks after it.
    put(out, "%-80s\n", "END");
}

// A file that cannot be created or written is reported on standard error.
bool write_std_pdb(const ExportModel& model, const std::string& path)
{
    TextFile out(path);
    if (out.is_open())
        format_std_pdb(model, out.sink);
    return close_text_file(out);
}

} // namespace quenlix
