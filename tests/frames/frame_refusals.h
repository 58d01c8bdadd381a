// Every refusal of the frame readers, with the file that shows it and the
// exact message after the file's name: read by the readers' tests and, with
// the sweep's name before it, by the tests of quenlix-sweep --coordinates.
// The files are of a duplex of two base pairs (ten sites).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frames/frames.h"
#include "frames/frames_fixture.h"

namespace quenlix::test {

// Builds in memory the bad inputs for the frame readers and pairs each with the text the reader
// must answer. Small writers produce CRD, PDB, mmCIF and dump text for the ten sites; their
// arguments, appended text or with_line put in the fault, and frame_refusals gathers the results
// as rows of this struct. The expected messages quote line numbers, so the number of lines a
// writer puts before its first atom is part of every expectation built on it: one more header line
// would shift them. The rows are filled by position, so a new field belongs at the end, with a
// default.
struct FrameRefusal {
    const char* name;            // test label
    // A named format instead of detect tests what the request changes. The TRR row asks for pdb
    // and still expects to be told of a binary trajectory, so that finding must come before any
    // attempt to read the file as asked.
    FrameFormat format;          // as given to the reader
    // A string with its own length, not a C string, because some rows hold zero bytes.
    std::string contents;        // the file
    // Starts with its own punctuation, a colon when the whole file is refused or a comma before a
    // line or frame number, and ends with a newline, so it joins the file's name with nothing in
    // between.
    const char* message;         // after the file's name
    // With this or directory set, contents stays empty and plays no part: the failure comes from
    // opening or reading the path. The default lets the other rows stop after the message.
    bool no_file = false;        // no file at all
    // Follows no_file in the positional initialisers, so a row that sets it must first write out
    // false for no_file.
    bool directory = false;      // a directory of that name
};

// Two pairs give 6 * 2 - 2 = 10 sites in 4 residues. The writers and messages below carry 10, 4
// and the residue names as literals, so changing this value alone would put them out of step.
inline constexpr int refusal_nbp = 2;

namespace refusal_files {

using namespace std::string_view_literals;

// %g drops trailing zeros, so 1.0 is written as 1, 1.5 as 1.5 and -3.0 as -3. It keeps six
// significant digits, plenty for the small coordinates used here.
inline std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// CRD: the count line, then `lines` atom lines; site `odd` (1-based) gets the
// coordinates given as text.
inline std::string crd(int count, int lines, int odd = 0, const char* x = "", const char* y = "", const char* z = "")
{
    std::string text = std::to_string(count) + "\n";
    for (int i = 1; i <= lines; ++i) {
        char names[32];
        // Padding the residue number to five places also keeps it apart from the atom number
        // written just before it, which has no blank of its own after it.
        std::snprintf(names, sizeof names, "%5d %-4s %-4s", hand_site(i).residue, hand_site(i).residue_name,
                      hand_site(i).site);
        text += "    " + std::to_string(i) + names;
        // The default odd of 0 matches no site, since i starts at 1, and leaves every line good.
        if (i == odd) {
            // The values go in unchecked, so they can be words, nan or out of range. An empty one
            // leaves only its blank: with x 1, y 2 and an empty z the line ends early, which the
            // reader must report as finding nothing for z.
            for (const char* value : {x, y, z}) {
                text += ' ';
                text += value;
            }
        } else {
            // Good sites get values made from their number, site 3 for instance 3 3.5 -3, so no
            // two sites share a point.
            for (double value : {double(i), i + 0.5, double(-i)}) {
                text += ' ';
                text += number(value);
            }
        }
        // The last line is ended too, so a truncated file lacks whole lines and never stops in the
        // middle of one.
        text += '\n';
    }
    return text;
}

// PDB: `n` ATOM records by the standard columns; record `odd` gets the three
// eight-column fields given.
inline std::string pdb(int n, int odd = 0, const char* fields = "")
{
    std::string text;
    // Record i is line i of the text, as there is no header. n may exceed ten: the rows with 11
    // and 12 records expect the eleventh to be site S of residue 1 again, and so to be refused as
    // a repeat and not by the count.
    for (int i = 1; i <= n; ++i) {
        char line[96];
        const HandSite& site = hand_site(i);
        // The widths put the residue name in columns 18-20, the chain in 22, the residue number in
        // 23-26 and the coordinates in 31-54. The text in fields must therefore be exactly 24
        // characters, blanks included, or a bad value would land in another column. Residues 1 and
        // 2 are chain A, 3 and 4 chain B. A record takes 66 characters, well within the buffer.
        std::snprintf(line, sizeof line, "ATOM  %5d  %-3s %-3s %c%4d    %s  1.00  0.00\n", i, site.site,
                      site.residue_name, site.residue <= 2 ? 'A' : 'B', site.residue,
                      i == odd ? fields : "   1.000   2.000   3.000");
        text += line;
    }
    return text;
}

// mmCIF: a loop of id and the three Cartn columns, `n` rows, then `#`.
inline std::string cif(int n, const char* tail = "#\n")
{
    std::string text = "data_T\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n";
    for (int i = 1; i <= n; ++i)
        text += std::to_string(i) + " 1.5 2.5 3.5\n";
    // The tail takes the place of the closing mark. An empty one leaves the loop open, as in a
    // file cut off between rows; others add a faulty row, such as one that stops after two of its
    // four values.
    return text + tail;
}

// A LAMMPS dump frame: its header with `count` atoms and the ATOMS columns,
// then one row per id of `ids` (nothing else when `ids` is empty).
inline std::string dump(int count, const std::vector<int>& ids, const char* columns = "id x y z")
{
    std::string text = "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n" + std::to_string(count) +
                       "\nITEM: BOX BOUNDS ff ff ff\n-9 9\n-9 9\n-9 9\nITEM: ATOMS " + columns + "\n";
    // The id serves as x as well, so id 7 gives 7 7 0.25 -0.5 and a row can be told from the
    // others by its x wherever it stands.
    for (int id : ids)
        text += std::to_string(id) + " " + number(id) + " 0.25 -0.5\n";
    return text;
}

inline std::vector<int> ids(std::initializer_list<int> list) { return list; }

// `text` with its line `n` (1-based) replaced by `line`.
inline std::string with_line(const std::string& text, int n, const std::string& line)
{
    std::size_t begin = 0;
    // Each step moves begin just past one newline, so n - 1 steps reach line n. The text must have
    // that many lines: a failed search gives npos, and adding one wraps it to 0, back at the
    // start.
    for (int i = 1; i < n; ++i)
        begin = text.find('\n', begin) + 1;
    const std::size_t end = text.find('\n', begin);
    // The old newline stays with the remainder, so line must come without one and the later lines
    // keep their numbers. Line n must itself end in a newline, or substr would throw on npos.
    return text.substr(0, begin) + line + text.substr(end);
}

// A PDB record of the ten by the standard columns, with its names given.
inline std::string pdb_record(int serial, const char* site, const char* residue_name, char chain, int residue,
                              const char* segment = "")
{
    char line[96];
    // The columns agree with those of pdb, with the segment added in columns 73-76. There is no
    // newline at the end, as with_line needs. One row relies on the layout by overwriting four
    // characters from index 22, which are the residue number in columns 23-26.
    std::snprintf(line, sizeof line, "ATOM  %5d  %-3s %-3s %c%4d       1.000   2.000   3.000  1.00  0.00      %-4s",
                  serial, site, residue_name, chain, residue, segment);
    return line;
}

// A dump of the ten with a type column, site `odd` given `type`.
inline std::string typed_dump(int odd, const char* type)
{
    static const int types[10] = {2, 3, 1, 2, 6, 7, 4, 1, 2, 5};
    std::string text = "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n10\nITEM: BOX BOUNDS ff ff ff\n-9 9\n-9 9\n-9 9\n"
                       "ITEM: ATOMS id type x y z\n";
    // The type is text so that it can be something other than a number. The temporary string
    // behind c_str() lives until the whole expression is done, so the pointer is still valid when
    // it is appended.
    for (int id = 1; id <= 10; ++id)
        text += std::to_string(id) + " " + (id == odd ? type : std::to_string(types[id - 1]).c_str()) + " 1 2 3\n";
    return text;
}

// Takes a view because its length counts zero bytes. Built from a plain C string, the DCD row
// would shrink to its first letter, so these literals need the sv suffix.
inline std::string bytes(std::string_view text) { return std::string(text); }
// Each id from 1 to 10 once, out of order, so frames that should pass also show that rows are
// placed by id and not by position.
inline const std::vector<int> all_ids{4, 2, 9, 1, 10, 3, 7, 5, 8, 6};

} // namespace refusal_files

// Makes a new list at each call, which the caller owns. A new row needs its line number worked out
// from the line counts of the writers it uses, and its fault must be the first one the reader
// meets, since only one message is expected.
inline std::vector<FrameRefusal> frame_refusals()
{
    using namespace refusal_files;
    using namespace std::string_view_literals;
    const FrameFormat any = FrameFormat::detect;
    const std::string models = "MODEL        1\n" + pdb(10) + "ENDMDL\n";
    return {
        // The file itself.
        {"empty", any, "", ": the file is empty\n"},
        {"only_blank_lines", any, "\n   \n\t\n", ": the file is empty\n"},
        {"unknown_format", any, "hello world\n", ", line 1: unknown format: not a CRD, PDB, mmCIF or LAMMPS dump file (found \"hello world\")\n"},
        {"missing", any, "", ": cannot open: No such file or directory\n", true},
        {"directory", any, "", ": cannot read: Is a directory\n", false, true},
        {"pdb_asked_of_a_dump", FrameFormat::pdb, dump(10, all_ids), ": no frame in the file (read as pdb)\n"},
        {"dump_asked_of_a_crd", FrameFormat::lammps_dump, crd(10, 10), ", frame 1, line 1: expected ITEM: TIMESTEP, found \"10\"\n"},

        // CRD.
        {"crd_count", any, crd(9, 9), ", frame 1, line 1: expected 10 sites (6N - 2 with N = 2 base pairs), found 9\n"},
        {"crd_truncated", any, crd(10, 7), ", frame 1, line 8: the file ends inside the frame, after 7 of its 10 sites\n"},
        {"crd_second_frame_truncated", any, crd(10, 10) + crd(10, 3), ", frame 2, line 15: the file ends inside the frame, after 3 of its 10 sites\n"},
        {"crd_not_a_number", any, crd(10, 10, 3, "1", "abc", "2"), ", frame 1, line 4: expected a number for y, found \"abc\"\n"},
        {"crd_two_points", any, crd(10, 10, 5, "1.5.2", "0", "2"), ", frame 1, line 6: expected a number for x, found \"1.5.2\"\n"},
        {"crd_missing_z", any, crd(10, 10, 10, "1", "2", ""), ", frame 1, line 11: expected a number for z, found nothing\n"},
        {"crd_nan", any, crd(10, 10, 2, "1", "2", "nan"), ", frame 1, line 3: the z coordinate \"nan\" is not finite\n"},
        {"crd_infinity", any, crd(10, 10, 1, "-inf", "2", "3"), ", frame 1, line 2: the x coordinate \"-inf\" is not finite\n"},
        {"crd_beyond_double", any, crd(10, 10, 1, "1", "1e999", "3"), ", frame 1, line 2: the y coordinate \"1e999\" is beyond the range of a double\n"},
        {"crd_title_only", any, "* TITLE\n*\n", ", frame 1, line 2: the file ends after the title, before the site count\n"},
        {"crd_count_not_a_number", any, "* TITLE\n ten\n", ", frame 1, line 2: expected the site count (and EXT), found \" ten\"\n"},

        // PDB.
        {"pdb_too_few", any, pdb(9) + "END\n", ", frame 1, line 10: expected 10 sites (6N - 2 with N = 2 base pairs), found 9; site T of residue 4 is missing\n"},
        {"pdb_too_many", any, pdb(11) + "END\n", ", frame 1, line 11: site S of residue 1 appears twice, first on line 1\n"},
        {"pdb_model_count", any, models + "MODEL        2\n" + pdb(12) + "ENDMDL\n", ", frame 2, line 24: site S of residue 1 appears twice, first on line 14\n"},
        {"pdb_last_model_truncated", any, models + "MODEL        2\n" + pdb(4), ", frame 2, line 17: the file ends inside the frame, after 4 of its 10 sites\n"},
        {"pdb_no_endmdl", any, "MODEL        1\n" + pdb(10), ", frame 1, line 11: the file ends inside the MODEL of line 1, with no ENDMDL\n"},
        {"pdb_model_in_model", any, "MODEL        1\n" + pdb(3) + "MODEL        2\n", ", frame 1, line 5: MODEL inside the MODEL of line 1: ENDMDL missing\n"},
        {"pdb_short_record", any, pdb(2) + pdb(1).substr(0, 40) + "\n", ", frame 1, line 3: the record ends in column 40, before its coordinates in columns 31-54\n"},
        {"pdb_not_a_number", any, pdb(10, 6, "   1.000  1.2x45   3.000"), ", frame 1, line 6: expected a number for y, found \"1.2x45\"\n"},
        {"pdb_blank_column", any, pdb(10, 2, "   1.000   2.000        "), ", frame 1, line 2: expected a number for z, found nothing\n"},
        {"pdb_nan", any, pdb(10, 7, "     nan   2.000   3.000"), ", frame 1, line 7: the x coordinate \"nan\" is not finite\n"},
        {"pdb_pqr_fields", any, pdb(1) + "ATOM  2 A ADE A 1 -5.774 3.924 3.720 0.0000 1.8000\n", ", frame 1, line 2: a PQR record whose coordinates are not in PDB's columns 31-54: PQR files are read only when they keep to them; write the frames as PDB\n"},

        // Sites matched by name.
        {"pdb_another_base", any, with_line(pdb(10), 3, pdb_record(3, "P", "GUA", 'A', 2)), ", frame 1, line 3: expected residue 2 to be CYT (the sequence's C), found \"GUA\"\n"},
        {"pdb_strand_by_chain", any, with_line(pdb(10), 1, pdb_record(1, "S", "ADE", 'B', 1)), ", frame 1, line 1: expected residue 1 on the first strand (chain A, segment DNA1), found chain \"B\"\n"},
        {"pdb_strand_by_segment", any, with_line(pdb(10), 9, pdb_record(9, "S", "THY", 'B', 4, "DNA1")), ", frame 1, line 9: expected residue 4 on the second strand (chain B, segment DNA2), found segment \"DNA1\"\n"},
        {"pdb_residue_past_the_duplex", any, with_line(pdb(10), 10, pdb_record(10, "T", "THY", 'B', 5)), ", frame 1, line 10: expected a residue of the duplex, 1 to 4, found \"5\"\n"},
        {"pdb_residue_not_a_number", any, with_line(pdb(10), 2, pdb_record(2, "A", "ADE", 'A', 1).replace(22, 4, "  1x")), ", frame 1, line 2: expected a residue number, found \"1x\"\n"},
        {"pdb_p_of_a_five_prime_end", any, with_line(pdb(10), 6, pdb_record(6, "P", "GUA", 'B', 3)), ", frame 1, line 6: expected site S or G of residue 3 (a strand's 5' end has no P), found \"P\"\n"},
        {"pdb_another_site_name", any, with_line(pdb(10), 4, pdb_record(4, "O5'", "CYT", 'A', 2)), ", frame 1, line 4: expected site P, S or C of residue 2, found \"O5'\"\n"},
        {"pdb_only_other_atoms", any, "HETATM    1 NA    NA C   1       1.000   2.000   3.000  1.00  0.00\nEND\n", ", frame 1, line 2: expected 10 sites (6N - 2 with N = 2 base pairs), found 0; site S of residue 1 is missing\n"},
        {"crd_another_base", any, with_line(crd(10, 10), 8, "    7    3 CYT  C    1 2 3"), ", frame 1, line 8: expected residue 3 to be GUA (the sequence's G), found \"CYT\"\n"},
        {"crd_strand_by_segment", any, with_line(crd(10, 10), 2, "    1    1 ADE  S         1.00000   2.00000   3.00000 DNA2 1      0.00000"), ", frame 1, line 2: expected residue 1 on the first strand (chain A, segment DNA1), found segment \"DNA2\"\n"},
        {"crd_twice", any, with_line(crd(10, 10), 11, "   10    4 THY  P    1 2 3"), ", frame 1, line 11: site P of residue 4 appears twice, first on line 9\n"},
        {"cif_named_missing", any, "data_T\nloop_\n_atom_site.auth_atom_id\n_atom_site.auth_comp_id\n_atom_site.auth_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\nS ADE 1 1 2 3\nA ADE 1 1 2 3\n#\n", ", frame 1, line 11: expected 10 sites (6N - 2 with N = 2 base pairs), found 2; site P of residue 2 is missing\n"},
        {"dump_type", any, typed_dump(9, "5"), ", frame 1, line 18: expected type 2 or 7 for id 9 (site S of residue 4), found \"5\"\n"},
        {"dump_type_not_a_number", any, typed_dump(1, "S"), ", frame 1, line 10: expected type 2 for id 1 (site S of residue 1), found \"S\"\n"},

        // Files that are no text frames.
        {"line_without_end", any, std::string(70000, '\0'), ", line 1: the line is longer than 65536 bytes, more than any line of the formats read (it begins \"\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000...\")\n"},
        {"line_too_long_in_a_frame", any, pdb(3) + "REMARK " + std::string(70000, 'x') + "\n", ", frame 1, line 4: the line is longer than 65536 bytes, more than any line of the formats read (it begins \"REMARK xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\")\n"},
        {"unknown_bytes", any, bytes("\x02\0\"ab\\\xff\n"sv), ", line 1: unknown format: not a CRD, PDB, mmCIF or LAMMPS dump file (found \"\\002\\000\\\"ab\\\\\\377\")\n"},
        {"dcd", any, bytes("T\0\0\0CORD\0\0\0\0"sv), ": a DCD trajectory, which is binary: the frames read here are text files (CRD, PDB, mmCIF, LAMMPS dumps, each also gzip-compressed); read DCD, XTC, TRR and NetCDF trajectories with the Python module (import quenlix, see docs/python.md)\n"},
        {"xtc", any, bytes("\0\0\x07\xcb\0\0\0\x0a"sv), ": an XTC trajectory, which is binary: the frames read here are text files (CRD, PDB, mmCIF, LAMMPS dumps, each also gzip-compressed); read DCD, XTC, TRR and NetCDF trajectories with the Python module (import quenlix, see docs/python.md)\n"},
        {"trr", FrameFormat::pdb, bytes("\0\0\x07\xc9\0\0\0\x0d"sv), ": a TRR trajectory, which is binary: the frames read here are text files (CRD, PDB, mmCIF, LAMMPS dumps, each also gzip-compressed); read DCD, XTC, TRR and NetCDF trajectories with the Python module (import quenlix, see docs/python.md)\n"},
        {"netcdf", any, bytes("CDF\x02\0\0\0\x01"sv), ": a NetCDF trajectory, which is binary: the frames read here are text files (CRD, PDB, mmCIF, LAMMPS dumps, each also gzip-compressed); read DCD, XTC, TRR and NetCDF trajectories with the Python module (import quenlix, see docs/python.md)\n"},
        {"xyz", any, "10\nframe 0\n  S 1.0 2.0 3.0\n", ": an XYZ file, whose atoms have neither residues nor ids to match the sites of the duplex by: write the frames as PDB, CRD or mmCIF, or as a LAMMPS dump with ids\n"},
        {"xyz_blank_title", FrameFormat::crd, "10\n\nC -1.5 2 3e1\n", ": an XYZ file, whose atoms have neither residues nor ids to match the sites of the duplex by: write the frames as PDB, CRD or mmCIF, or as a LAMMPS dump with ids\n"},
        {"gzip_cut_short", any, bytes("\x1f\x8b\x08\0\0\0\0\0\0\x03"sv), ": the gzip-compressed data ends before its end: the file is cut short\n"},
        {"gzip_damaged", any, bytes("\x1f\x8b\x08\0\0\0\0\0\0\x03\xff\xff\xff\xff\xff\xff"sv), ": the gzip-compressed data is damaged\n"},

        {"pdb_no_atoms", any, "REMARK nothing here\nEND\n", ": no frame in the file (read as pdb)\n"},

        // mmCIF.
        {"cif_no_cartn", any, "data_T\nloop_\n_atom_site.id\n_atom_site.x\n1 2\n", ", frame 1, line 3: the _atom_site loop has no Cartn_x, Cartn_y and Cartn_z columns\n"},
        {"cif_count", any, cif(9), ", frame 1, line 16: expected 10 sites (6N - 2 with N = 2 base pairs), found 9\n"},
        {"cif_truncated", any, cif(8, ""), ", frame 1, line 14: the file ends inside the frame, after 8 of its 10 sites\n"},
        {"cif_unknown_value", any, cif(3, "4 1.5 ? 3.5\n#\n"), ", frame 1, line 10: expected a number for Cartn_y, found \"?\"\n"},
        {"cif_row_cut", any, cif(9, "10 1.5"), ", frame 1, line 16: the _atom_site loop ends inside a row, after 2 of its 4 values\n"},
        {"cif_open_quote", any, cif(2, "3 '1.5 2.5 3.5\n"), ", frame 1, line 9: a quoted value is not closed\n"},
        {"cif_no_atom_site", any, "data_T\n_entry.id T\n", ": no frame in the file (read as cif)\n"},

        // LAMMPS dumps.
        {"dump_count", any, dump(9, {}), ", frame 1, line 4: expected 10 sites (6N - 2 with N = 2 base pairs), found 9\n"},
        {"dump_repeated_id", any, dump(10, ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 3})), ", frame 1, line 19: id 3 appears twice, first on line 12\n"},
        {"dump_missing_id", any, dump(10, ids({1, 2, 3, 5, 6, 7, 8, 9, 10})) + dump(10, all_ids), ", frame 1, line 19: the ATOMS item ends after 9 of its 10 rows; id 4 is missing\n"},
        {"dump_truncated", any, dump(10, ids({7, 1, 3, 4, 5, 6})), ", frame 1, line 15: the file ends inside the frame, after 6 of its 10 sites; id 2 is missing\n"},
        {"dump_second_frame_truncated", any, dump(10, all_ids) + "ITEM: TIMESTEP\n100\n", ", frame 2, line 21: the file ends inside the frame, after 0 of its 10 sites\n"},
        {"dump_id_past_the_duplex", any, dump(10, ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 11})), ", frame 1, line 19: id 11 is not a site of the duplex (ids 1 to 10)\n"},
        {"dump_id_zero", any, dump(10, ids({0})), ", frame 1, line 10: id 0 is not a site of the duplex (ids 1 to 10)\n"},
        {"dump_id_not_an_integer", any, dump(10, {}) + "3.0 1 2 3\n", ", frame 1, line 10: expected an integer id, found \"3.0\"\n"},
        {"dump_not_a_number", any, dump(10, ids({1})) + "2 1 1,5 3\n", ", frame 1, line 11: expected a number for y, found \"1,5\"\n"},
        {"dump_infinite", any, dump(10, ids({1})) + "2 1 2 inf\n", ", frame 1, line 11: the z coordinate \"inf\" is not finite\n"},
        {"dump_row_short", any, dump(10, ids({1})) + "2 1 2\n", ", frame 1, line 11: the row has 3 values; the ATOMS item names 4 columns\n"},
        {"dump_scaled_only", any, dump(10, {}, "id type xs ys zs"), ", frame 1, line 9: the ATOMS item holds scaled coordinates only; dump x y z or xu yu zu\n"},
        {"dump_no_id", any, dump(10, {}, "x y z"), ", frame 1, line 9: the ATOMS item names no id column\n"},
        {"dump_no_z", any, dump(10, {}, "id x y zu"), ", frame 1, line 9: the ATOMS item names no x, y and z (or xu, yu and zu) columns\n"},
        {"dump_atoms_before_count", any, "ITEM: TIMESTEP\n0\nITEM: ATOMS id x y z\n", ", frame 1, line 3: ITEM: ATOMS before ITEM: NUMBER OF ATOMS\n"},
        {"dump_timestep_not_a_number", any, "ITEM: TIMESTEP\nzero\n", ", frame 1, line 2: expected the timestep, found \"zero\"\n"},
    };
}

} // namespace quenlix::test
