// write_crd: the coordinates of the built coarse-grain duplex as a CRD file.
#include <cstring>
#include <string>

#include "files/files.h"
#include "files/number_format.h"
#include "files/text_output.h"
#include "run/run_state.h"

namespace quenlix {

namespace {

// A name field of the site record: blank, then the name left-justified in four.
void append_name_field(std::string& out, const char (&name)[4])
{
    const std::size_t length = strnlen(name, sizeof name);
    out.push_back(' ');
    out.append(name, length);
    out.append(length < 4 ? 4 - length : 0, ' ');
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
void append_site_record(std::string& out, int index, const BuiltSite& s)
{
    append_int(out, index + 1, 5);
    append_int(out, s.resid + 1, 5);
    append_name_field(out, s.resname);
    append_name_field(out, s.name);
    append_fixed(out, s.x, 10, 5);
    append_fixed(out, s.y, 10, 5);
    append_fixed(out, s.z, 10, 5);
    append_name_field(out, s.resname);
    append_name_field(out, s.resname);
    out.push_back('\n');
}

} // namespace

// The site count alone on the first line (no title lines), then one record per
// site in array order. A file that cannot be created is reported on standard
// error and the run goes on.
void write_crd(const RunState& run)
{
    TextFile out;
    if (!open_text_file(out, run.settings.filename + ".crd"))
        return;
    put(out, "%d\n", run.built.nsite);
    for (int i = 0; i < run.built.nsite; ++i) {
        append_site_record(out.buffer, i, run.built.site[std::size_t(i)]);
        flush_if_full(out);
    }
    close_text_file(out);
}

} // namespace quenlix
