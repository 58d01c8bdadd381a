// Frames of site coordinates read from structure and trajectory files: the
// formats, the frame record and the reader that yields one frame at a time.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/periodic_box.h"

namespace quenlix {

// The formats read. `detect` looks at the first line that is not blank.
enum class FrameFormat {
    detect,      // "auto"
    crd,         // "crd": the .crd of quenlix, CHARMM CRD (standard and EXT)
    pdb,         // "pdb": ATOM/HETATM records, one frame or MODEL/ENDMDL blocks
    cif,         // "cif": the _atom_site loop of mmCIF, frames by model number
    lammps_dump, // "lammps-dump": LAMMPS text dumps with id and x y z (or xu yu zu)
};

// What a frame is matched against: one record per site of the duplex, in
// the site order of quenlix's files, as the files name the site.
struct SiteName {
    int residue = 0;   // 1 ... 2 nbp: the first strand 1 ... nbp 5' to 3', then the second
    char site = 0;     // 'P', 'S' or the base letter
    char base = 0;     // the residue's base: 'A', 'C', 'G' or 'T'
    int type = 0;      // type number of quenlix's files: 1 P, 2 S, 3 A, 4 G, 5 T, 6 C
    int dump_type = 0; // the type a dump of quenlix-lammps's data gives the site
};

struct FrameDuplex {
    int nbp = 0;                // base pairs
    std::vector<SiteName> site; // 6 nbp - 2
};

struct FrameOptions {
    FrameFormat format = FrameFormat::detect;
    bool strict = false; // atoms that are no site of the duplex are refused, not passed over
};

// The periodic box of a frame, as a LAMMPS dump's BOX BOUNDS give it.
struct FrameBox {
    bool given = false;          // the format has a box and the frame gave it
    double low[3] = {0, 0, 0};   // Å: xlo, ylo, zlo as written (a triclinic box's bounding box)
    double high[3] = {0, 0, 0};  // Å: xhi, yhi, zhi
    double tilt[3] = {0, 0, 0};  // Å: xy, xz, yz; 0 for an orthogonal box
    bool triclinic = false;
    std::string boundary;        // the boundary flags as written: "pp pp pp", "ff ff ff", ...
};

// One frame: every site of the duplex, in the site order of quenlix's files.
struct Frame {
    int number = 0;          // 1, 2, ... in file order
    long line = 0;           // line of the file where the frame begins
    long long timestep = -1; // the TIMESTEP of a LAMMPS dump; -1 in other formats
    FrameBox box;            // a LAMMPS dump's box; not given in other formats
    // The box for minimum images: the periodic axes ("p" flags) of an
    // orthogonal box and its sides; none for another format or a tilted box.
    PeriodicBox periodic;
    std::vector<Vec3> site;  // Å, the numbers as written, at full precision
};

// A file descriptor, closed by its owner.
struct OwnedFd {
    int fd = -1;
    OwnedFd() = default;
    explicit OwnedFd(int f) : fd(f) {}
    OwnedFd(OwnedFd&& other) noexcept : fd(other.fd) { other.fd = -1; }
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();
};

struct Inflater; // a gzip stream being inflated (zlib's state)
struct InflaterFreer {
    void operator()(Inflater* inflater) const;
};

// The file being read, line by line, with a one-line push-back. Lines are
// cut from `text`, which holds the file's bytes (inflated when the file is
// gzip-compressed) from `begin` to `end`.
struct LineInput {
    OwnedFd file;
    std::unique_ptr<Inflater, InflaterFreer> inflater; // null for a file that is not compressed
    std::vector<char> raw;  // compressed bytes read and not yet inflated
    std::vector<char> text; // bytes of the file not yet cut into lines
    std::size_t begin = 0, end = 0;
    bool source_done = false; // the file has no more bytes
    std::string line;      // the current line, without its line end
    long number = 0;       // line number of `line`, 1-based
    bool held = false;     // `line` was pushed back and is read again next
    bool at_end = false;   // every line has been read
};

// What the mmCIF reader keeps from one frame to the next (read_cif_frame.cpp).
struct CifReading;
struct CifReadingFreer {
    void operator()(CifReading* cif) const;
};

// Atoms of the file that are no site of the duplex, passed over.
struct PassedOver {
    long long atoms = 0;
    std::vector<std::string> residue_names; // in the order first met
};

// A coordinates file being read frame by frame. Its memory is that of one
// frame: nothing of an earlier frame is kept.
struct FrameReader {
    std::string path;                          // as given, for messages
    FrameFormat format = FrameFormat::detect;  // the format read (never detect once open)
    bool strict = false;                       // FrameOptions::strict
    int nsite = 0;                             // sites of a frame: 6 nbp - 2
    int nbp = 0;                               // base pairs, for messages
    std::shared_ptr<const FrameDuplex> duplex; // what each frame's atoms are matched against
    std::vector<std::array<int, 3>> site_of;   // per residue (0-based): the sites P, S and base, -1 for none
    LineInput input;
    int frames_read = 0;
    bool quenlix_pdb = false;                  // the .pdb of quenlix: blank-separated fields
    std::unique_ptr<CifReading, CifReadingFreer> cif; // made by the first frame of an mmCIF file
    std::vector<long> line_of_id;              // line of each site's atom in this frame, 0 if unseen
    PassedOver passed_over;
};

// One file's frames handed out to several threads at once. A take reads the
// next frame's lines while it holds the file, one thread at a time, and
// takes the frame's values apart (a dump's rows) on the calling thread once
// it has let the file go, so that the threads parse side by side.
struct SharedFrames {
    explicit SharedFrames(FrameReader& r) : reader(r) {}
    FrameReader& reader;
    std::mutex lock;    // held while the file is read
    bool ended = false; // the end of the file, a failure or stop_frames: nothing is read after it
};

// Format names on the command line: auto, crd, pdb, cif, lammps-dump.
bool frame_format_from_name(const std::string& name, FrameFormat& format);
const char* frame_format_name(FrameFormat format);

// Opens `path` for frames of `duplex` (6 nbp - 2 sites), gzip-compressed or
// not (told by its first bytes); with FrameFormat::detect the format is
// found from the first line that is not blank. Fails with
// exit_bad_coordinates on a file that cannot be opened or read, an empty
// file, a binary trajectory, an XYZ file or one of no known format, and with
// exit_no_memory when the line buffers cannot be had.
FrameReader open_frames(const std::string& path, const FrameOptions& options, FrameDuplex duplex);

// The next frame into `frame` (its sites replaced); false after the last.
// Where the format names its atoms (CRD, PDB, mmCIF with the site's
// columns), each atom is placed by its strand, residue number and site name,
// in any order, and its residue's name is checked against the sequence;
// atoms of other residues (ions, water) are passed over and counted in
// reader.passed_over. A dump's rows are placed by id, a type column checked.
// Every fault of the file fails with exit_bad_coordinates and a message
// "<path>, frame <n>, line <l>: <what>\n"; a file without any frame fails too.
bool read_frame(FrameReader& reader, Frame& frame);
// As read_frame, from any of several threads: the next frame of the file,
// complete, into `frame`; false once the frames have ended. A failure is
// read_frame's, with frame.number the frame it belongs to; no frame is read
// after it. Frames are taken in file order, and may come out of their takes
// in another.
bool take_frame(SharedFrames& frames, Frame& frame);
// No frame is read after this (one that was taken has failed in its
// taker's hands).
void stop_frames(SharedFrames& frames);

} // namespace quenlix
