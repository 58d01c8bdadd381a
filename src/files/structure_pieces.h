// The structure files as pieces of text, each formatted on its own: a file
// is its pieces' text, one after the other, so pieces can be formatted side
// by side and written in order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "files/allatom_placement.h"

namespace quenlix {

// The sections of the files, in the order each file has them.
enum class Section {
    crd_sites,     // the site count, then one record per site
    psf_atoms,     // title, atom count, one line per site
    psf_bonds,     // bond count, then the bonds four to a line
    psf_bends,     // bend count, then the bends three to a line
    psf_torsions,  // torsion count, then the torsions two to a line
    psf_tail,      // the empty sections, then one zero per site
    pdb_sites,     // remarks, one record per site, END
    allatom_atoms, // remarks, then the atoms of each nucleotide
};

// Records begin .. end - 1 of a section. The piece that starts a section
// (begin 0) writes what comes before its records, the one that ends it
// (end = the section's count) what comes after them; every section has at
// least one piece, even without records. An all-atom piece's records are
// nucleotides, and it keeps the walk before its first one and the atoms
// written before it.
struct TextPiece {
    Section section = Section::crd_sites;
    std::size_t begin = 0;
    std::size_t end = 0;
    AllatomWalk walk;  // all-atom pieces only
    int serial = 0;    // all-atom pieces only: atoms before the piece
};

// Records per piece, chosen so that a piece is some 64 kilobytes: large
// enough to be written at once, small enough that the pieces held ahead of
// the writer take little memory.
struct PieceSizes {
    std::size_t sites = 1024;        // CRD and PDB records, PSF atom lines
    std::size_t list_entries = 4096; // PSF bonds, bends and torsions
    std::size_t zeros = 8192;        // PSF zeros
    std::size_t nucleotides = 48;    // all-atom nucleotides
};

// The pieces of each file of `model`, in file order.
std::vector<TextPiece> crd_pieces(const BuiltModel& model, const PieceSizes& sizes);
std::vector<TextPiece> psf_pieces(const BuiltModel& model, const PieceSizes& sizes);
std::vector<TextPiece> pdb_pieces(const BuiltModel& model, const PieceSizes& sizes);
std::vector<TextPiece> allatom_pieces(const BuiltModel& model, const PieceSizes& sizes);

// Appends the text of `piece` of a file of `model` to `out`. Reads only
// `model` and the piece, so pieces may be formatted on several threads. An
// all-atom piece reads only its walk, which holds the sequence: the
// all-atom model is rebuilt from the bases alone.
void format_crd_piece(const BuiltModel& model, const TextPiece& piece, std::string& out);
void format_psf_piece(const BuiltModel& model, const TextPiece& piece, std::string& out);
void format_pdb_piece(const BuiltModel& model, const TextPiece& piece, std::string& out);
void format_allatom_piece(const TextPiece& piece, std::string& out);
void format_piece(const BuiltModel& model, const TextPiece& piece, std::string& out);

// Pieces of `count` records of `section`, `size` to a piece (at least one piece).
void add_pieces(std::vector<TextPiece>& pieces, Section section, std::size_t count, std::size_t size);

// One file to write: its name and its pieces.
struct PiecedFile {
    std::string path;
    std::vector<TextPiece> pieces;
};

// Writes each file in turn, as the file's own writer would: opened (or
// reported), its pieces written in order, closed; each whatever became of
// the others. The pieces are formatted by up to `threads` threads, while the
// calling thread opens, writes and closes the files in order, so files,
// messages and their order are those of a serial run. Returns, per file,
// whether it was written.
std::vector<bool> write_pieced_files(const BuiltModel& model, const std::vector<PiecedFile>& files, int threads);

} // namespace quenlix
