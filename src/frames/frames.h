// Frames of site coordinates read from structure and trajectory files: the
// formats, the frame record and the reader that yields one frame at a time.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace quenlix {

// The formats read. `detect` looks at the first line that is not blank.
enum class FrameFormat {
    detect,      // "auto"
    crd,         // "crd": the .crd of quenlix, CHARMM CRD (standard and EXT)
    pdb,         // "pdb": ATOM/HETATM records, one frame or MODEL/ENDMDL blocks
    cif,         // "cif": the _atom_site loop of mmCIF, frames by model number
    lammps_dump, // "lammps-dump": LAMMPS text dumps with id and x y z (or xu yu zu)
};

// The ATOMS rows of a LAMMPS dump's frame, read but not yet taken apart:
// with what their messages name (the file, the frame, the duplex).
struct PendingRows {
    std::string text;       // the rows, each ending with '\n'
    long first_line = 0;    // line of the first row
    int count = 0;          // columns the ATOMS item names
    int id = -1, x = -1, y = -1, z = -1; // the columns read
    std::string path;
    int frame = 0;          // the frame's number
    int nsite = 0, nbp = 0;
};

// One frame: every site of the duplex, in the site order of quenlix's files.
struct Frame {
    int number = 0;          // 1, 2, ... in file order
    long line = 0;           // line of the file where the frame begins
    long long timestep = -1; // the TIMESTEP of a LAMMPS dump; -1 in other formats
    std::vector<Vec3> site;  // Å, the numbers as written, at full precision
    // A LAMMPS dump's rows left to complete_frame (FrameReader::defer_rows),
    // `site` empty until then.
    PendingRows pending;
    bool rows_pending = false;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct BufferFreer {
    void operator()(char* buffer) const { std::free(buffer); }
};

// The file being read, line by line, with a one-line push-back.
struct LineInput {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::unique_ptr<char, BufferFreer> buffer; // getline's, kept from line to line
    std::size_t room = 0;                      // bytes of `buffer`
    std::string line;      // the current line, without its line end
    long number = 0;       // line number of `line`, 1-based
    bool held = false;     // `line` was pushed back and is read again next
    bool at_end = false;   // every line has been read
};

// Columns of the current _atom_site loop of an mmCIF file.
struct CifLoopState {
    bool in_loop = false;
    int ncolumns = 0;
    int x = -1, y = -1, z = -1; // column indices of Cartn_x, Cartn_y, Cartn_z
    int model = -1;             // column of pdbx_PDB_model_num, -1 if absent
    std::vector<std::string> pending; // tokens of a row that runs on
    long pending_line = 0;
    bool have_next = false;     // a row of the next model, read ahead
    Vec3 next_site;
    std::string next_model;
    long next_line = 0;
    std::string model_of_frame;
};

// A coordinates file being read frame by frame. Its memory is that of one
// frame: nothing of an earlier frame is kept.
struct FrameReader {
    std::string path;                          // as given, for messages
    FrameFormat format = FrameFormat::detect;  // the format read (never detect once open)
    int nsite = 0;                             // sites of a frame: 6 nbp - 2
    int nbp = 0;                               // base pairs, for messages
    LineInput input;
    int frames_read = 0;
    bool quenlix_pdb = false;                  // the .pdb of quenlix: blank-separated fields
    CifLoopState cif;
    std::vector<long> line_of_id;              // LAMMPS dumps: line of each id in this frame, 0 if unseen
    // A LAMMPS dump's rows are only split into lines, and taken apart by
    // complete_frame, so that frames read on one thread are taken apart on
    // others; a fault of the frame's lines is found as a read finds it.
    bool defer_rows = false;
};

// Format names on the command line: auto, crd, pdb, cif, lammps-dump.
bool frame_format_from_name(const std::string& name, FrameFormat& format);
const char* frame_format_name(FrameFormat format);

// Opens `path` for frames of a duplex of `nbp` base pairs (6 nbp - 2 sites);
// with FrameFormat::detect the format is found from the first line that is
// not blank. Fails with exit_bad_coordinates on a file that cannot be
// opened or read, an empty file or one of no known format.
FrameReader open_frames(const std::string& path, FrameFormat format, int nbp);

// The next frame into `frame` (its sites replaced); false after the last.
// Every fault of the file fails with exit_bad_coordinates and a message
// "<path>, frame <n>, line <l>: <what>\n"; a file without any frame fails too.
bool read_frame(FrameReader& reader, Frame& frame);
// The sites of a frame whose rows are pending, with the faults and messages
// the read would have given (a read that finds no fault of the frame's lines
// leaves none but those of its values); nothing for another frame.
// `line_of_id` is scratch.
void complete_frame(Frame& frame, std::vector<long>& line_of_id);

} // namespace quenlix
