// write_std_crd: the coarse-grain coordinates as a CHARMM CRD file with a
// title, segment and residue identifiers and the weighting column.
#include "export/export.h"
#include "files/number_format.h"
#include "files/text_output.h"

namespace quenlix {

namespace {

// Readers split the atom line on blanks, so a coordinate must leave at least
// one blank in front of it in its ten columns: "-100.89642" would run into the
// field before it.
bool keeps_its_blank(double value)
{
    std::string text;
    append_fixed(text, value, 0, 5);
    return text.size() < 10;
}

// Atom lines, standard layout (2I5,1X,A4,1X,A4,3F10.5,1X,A4,1X,A4,F10.5):
//   1-5 atom number   6-10 residue number over the system   12-15 residue name
//   17-20 site name   21-50 x, y, z   52-55 segment   57-60 residue id in the
//   segment   61-70 weighting (0)
// extended layout (2I10,2X,A8,2X,A8,3F20.10,2X,A8,2X,A8,F20.10).
void append_atom(std::string& out, int number, const char* segid, const BuiltSite& site, bool extended)
{
    const int int_width = extended ? 10 : 5;
    const int name_width = extended ? 8 : 4;
    const int real_width = extended ? 20 : 10;
    const int decimals = extended ? 10 : 5;
    const char* gap = extended ? "  " : " ";
    append_int(out, number, int_width);
    append_int(out, site.resid + 1, int_width);
    out.append(gap);
    append_left(out, site.resname, name_width);
    out.append(gap);
    append_left(out, site.name, name_width);
    append_fixed(out, site.x, real_width, decimals);
    append_fixed(out, site.y, real_width, decimals);
    append_fixed(out, site.z, real_width, decimals);
    out.append(gap);
    append_left(out, segid, name_width);
    out.append(gap);
    append_int_left(out, site.resid + 1, name_width);
    append_fixed(out, 0.0, real_width, decimals);
    out.push_back('\n');
}

} // namespace

bool crd_needs_extended(const BuiltModel& built)
{
    if (built.nsite > 99999)
        return true;
    for (const BuiltSite& site : built.site) {
        if (site.resid + 1 > 9999 || !keeps_its_blank(site.x) || !keeps_its_blank(site.y) ||
            !keeps_its_blank(site.z))
            return true;
    }
    return false;
}

void format_std_crd(const BuiltModel& built, const std::string& frame, TextSink& out)
{
    const bool extended = crd_needs_extended(built);
    put(out, "* COARSE-GRAIN DNA DUPLEX, %d BASE PAIRS\n", built.nbp);
    for (const std::string& line : wrap_words(frame, 76))
        put(out, "* %s\n", line.c_str());
    put(out, "*\n");
    if (extended)
        put(out, "%10d  EXT\n", built.nsite);
    else
        put(out, "%5d\n", built.nsite);
    for (int i = 0; i < built.nsite; ++i) {
        append_atom(out.buffer, i + 1, i < built.nsite_strand ? "DNA1" : "DNA2", built.site[std::size_t(i)],
                    extended);
        flush_if_full(out);
    }
}

// A file that cannot be created or written is reported on standard error.
bool write_std_crd(const BuiltModel& built, const std::string& path, const std::string& frame)
{
    TextFile out(path);
    if (out.is_open())
        format_std_crd(built, frame, out.sink);
    return close_text_file(out);
}

} // namespace quenlix
