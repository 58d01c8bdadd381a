// write_std_psf: the coarse-grain topology as a CHARMM PSF file that PSF
// readers take: header, title, every site, bond, angle and dihedral, the
// empty sections, and one group per residue.
#include "export/export.h"
#include "files/number_format.h"
#include "files/text_output.h"

namespace quenlix {

namespace {

constexpr int max_standard_resid = 9999; // four columns

// Integer lists: `per_line` entries of `width` columns each to a line.
template <std::size_t N>
void put_list(TextSink& out, const std::vector<std::array<int, N>>& list, int count, int per_line, int width)
{
    for (int k = 0; k < count; ++k) {
        for (int index : list[std::size_t(k)])
            append_int(out.buffer, index + 1, width);
        if ((k + 1) % per_line == 0 || k + 1 == count)
            out.buffer.push_back('\n');
        flush_if_full(out);
    }
    out.buffer.push_back('\n');
}

// Atom lines, standard layout (I8,1X,A4,1X,A4,1X,A4,1X,A4,1X,I4,1X,2G14.6,I8):
//   1-8 atom number   10-13 segment   15-18 residue number   20-23 residue name
//   25-28 site name   30-33 type number   35-48 charge   49-62 mass   63-70 fixed flag 0
// extended layout (I10,1X,A8,1X,A8,1X,A8,1X,A8,1X,I4,1X,2G14.6,I8): the same
// fields, ten columns for the number and eight for each name.
void append_atom(std::string& out, int number, const char* segid, const BuiltSite& site, bool extended)
{
    int name_width = extended ? 8 : 4;
    append_int(out, number, extended ? 10 : 8);
    out.push_back(' ');
    append_left(out, segid, name_width);
    out.push_back(' ');
    append_int_left(out, site.resid + 1, name_width);
    out.push_back(' ');
    append_left(out, site.resname, name_width);
    out.push_back(' ');
    append_left(out, site.name, name_width);
    out.push_back(' ');
    append_int(out, site.type, 4);
    out.push_back(' ');
    append_fixed(out, site.charge, 14, 6);
    append_fixed(out, site.mass, 14, 6);
    append_int(out, 0, 8);
    out.push_back('\n');
}

} // namespace

bool psf_needs_extended(const BuiltModel& built)
{
    for (const BuiltSite& site : built.site) {
        if (site.resid + 1 > max_standard_resid)
            return true;
    }
    return built.nsite > 99999999;
}

// The extended layout is marked EXT, and NAMD as well: its fields are
// separated by blanks, and that flag lets a reader split on them instead of
// counting columns (some readers take the mass from the wrong columns of the
// extended layout).
void format_std_psf(const BuiltModel& built, TextSink& out)
{
    const bool extended = psf_needs_extended(built);
    const int w = extended ? 10 : 8;

    put(out, "%s\n\n", extended ? "PSF EXT NAMD" : "PSF");
    put(out, "%*d !NTITLE\n", w, 2);
    put(out, "* COARSE-GRAIN DNA DUPLEX, %d BASE PAIRS\n", built.nbp);
    put(out, "* SEGMENTS DNA1 AND DNA2, ONE PER STRAND\n\n");

    put(out, "%*d !NATOM\n", w, built.nsite);
    for (int i = 0; i < built.nsite; ++i) {
        append_atom(out.buffer, i + 1, i < built.nsite_strand ? "DNA1" : "DNA2", built.site[std::size_t(i)],
                    extended);
        flush_if_full(out);
    }
    out.buffer.push_back('\n');

    put(out, "%*d !NBOND: bonds\n", w, built.topo_nbond);
    put_list(out, built.topo_bond, built.topo_nbond, 4, w);
    put(out, "%*d !NTHETA: angles\n", w, built.topo_nbend);
    put_list(out, built.topo_bend, built.topo_nbend, 3, w);
    put(out, "%*d !NPHI: dihedrals\n", w, built.topo_ntors);
    put_list(out, built.topo_tors, built.topo_ntors, 2, w);
    put(out, "%*d !NIMPHI: impropers\n\n", w, 0);
    put(out, "%*d !NDON: donors\n\n", w, 0);
    put(out, "%*d !NACC: acceptors\n\n", w, 0);

    // No explicit exclusions: the exclusion pointer of every site is 0.
    put(out, "%*d !NNB\n\n", w, 0);
    for (int i = 0; i < built.nsite; ++i) {
        append_int(out.buffer, 0, w);
        if ((i + 1) % 8 == 0 || i + 1 == built.nsite)
            out.buffer.push_back('\n');
        flush_if_full(out);
    }
    out.buffer.push_back('\n');

    // Groups: first site (0-based), kind (0 no charge, 1 neutral with
    // charges, 2 charged), not fixed. Each nucleotide is a group.
    std::vector<std::array<int, 3>> group;
    for (int i = 0; i < built.nsite; ++i) {
        const BuiltSite& site = built.site[std::size_t(i)];
        if (i == 0 || site.resid != built.site[std::size_t(i - 1)].resid)
            group.push_back({i, 0, 0});
        if (site.charge != 0)
            group.back()[1] = 2;
    }
    put(out, "%*d%*d !NGRP NST2\n", w, int(group.size()), w, 0);
    for (std::size_t g = 0; g < group.size(); ++g) {
        for (int value : group[g])
            append_int(out.buffer, value, w);
        if ((g + 1) % 3 == 0 || g + 1 == group.size())
            out.buffer.push_back('\n');
        flush_if_full(out);
    }
    out.buffer.push_back('\n');
}

// A file that cannot be created or written is reported on standard error.
bool write_std_psf(const BuiltModel& built, const std::string& path)
{
    TextFile out(path);
    if (out.is_open())
        format_std_psf(built, out.sink);
    return close_text_file(out);
}

} // namespace quenlix
