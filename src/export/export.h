// The export: the built models as chains of atoms, and the writers of their
// standard PDB, CHARMM PSF and CRD, and mmCIF files.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "files/allatom_templates.h"
#include "files/text_output.h"

namespace quenlix {

// One atom (or coarse-grain site) as the standard files show it.
struct ModelAtom {
    char name[5] = {};    // atom name, up to four characters
    char resname[4] = {}; // residue name, up to three characters
    char element[3] = {}; // element symbol, one or two characters
    int chain = 0;        // index into ExportModel::chain
    int resid = 0;        // residue number as written, 1-based
    double x = 0;         // Å
    double y = 0;         // Å
    double z = 0;         // Å
};

// One strand. Its atoms are a run of ExportModel::atom, residue after residue.
struct ModelChain {
    char id = 'A';         // PDB chain identifier and mmCIF asym id
    std::string segid;     // segment name, "DNA1" or "DNA2"
    std::string sequence;  // one-letter codes, 5' to 3'
    int first_atom = 0;    // index of the strand's first atom
    int natom = 0;         // atoms of the strand
};

// A built model ready to be written: atoms in file order, first strand first.
struct ExportModel {
    std::string name;                    // mmCIF block name and entry id, no blanks
    std::string title;                   // one line, for TITLE and the mmCIF title
    std::string polymer_type;            // mmCIF _entity_poly.type
    std::vector<ModelAtom> atom;
    std::vector<ModelChain> chain;
    std::vector<std::array<int, 2>> bond; // atom indices, written as CONECT and _struct_conn; may be empty
    std::string frame;                   // the coordinate frame, for the header records; may be empty
};

// The frame both exported models are written in: the helix axis is the z
// axis, chain A runs from its 5' end towards +z, and the base pair of its
// residue i lies in the plane z = export_frame_floor + 3.38 (i - 1) Å, so that
// every coordinate along the axis is positive and the PDB columns (up to
// 9999.999 Å) hold models of up to about 2 950 base pairs. The coarse-grain
// sites and the all-atom model overlay in it.
inline constexpr double export_frame_floor = 5.0; // Å
// The frame in words, for the header records of the files.
std::string export_frame_text();
// Moves the built coarse-grain sites from the centred frame of build_duplex
// into the export frame.
void move_to_export_frame(BuiltModel& built);

// The all-atom placement's frame (files/allatom_placement.h) into the export
// frame, for a duplex of `nbp` base pairs: a turn about the all-atom axis and
// the shift along it.
struct AllatomFrame {
    double cos_turn = 1;
    double sin_turn = 0;
    double z_at_origin = 0; // Å: the export z of the all-atom origin
};
AllatomFrame allatom_export_frame(int nbp);
inline void to_export_frame(const AllatomFrame& f, double x, double y, double z, double& fx, double& fy,
                            double& fz)
{
    fx = f.cos_turn * y - f.sin_turn * z;
    fy = -(f.sin_turn * y + f.cos_turn * z);
    fz = f.z_at_origin - x;
}

// `text` in lines of at most `width` characters, broken at blanks (a longer
// word has a line of its own).
std::vector<std::string> wrap_words(const std::string& text, std::size_t width);

// The coarse-grain duplex of the built sites: chains A and B at the strand
// split, the structure's names and residue numbers, and its bond list.
ExportModel coarse_grain_model(const BuiltModel& built);

// The all-atom duplex of the built model's sequence, placed as the library's
// all-atom writer places it and moved into the export frame: chains A and B,
// residues DA, DC, DG, DT with standard nucleic-acid atom names.
ExportModel allatom_model(const BuiltModel& built);

// The export's regularised twin of a group of the library's all-atom
// templates in a nucleotide of base `letter` (same atoms, same order, bond
// lengths and angles near an MD force field's); any other group as it is.
TemplateGroup regularised_group(TemplateGroup group, char letter);

// Renames one all-atom record: residue ADE to DA and so on, and the old-style
// atom names (O1P, C5M, H5T, ...) to the standard ones (OP1, C7, HO5', ...).
const char* standard_residue_name(const char* resname);
const char* standard_atom_name(const char* name);

// Whether every serial number (TER records included), residue number and
// coordinate of the model fits the fixed columns of a PDB file.
bool fits_pdb(const ExportModel& model);

// The formats, each into the sink it is handed.
void format_std_pdb(const ExportModel& model, TextSink& out);
void format_mmcif(const ExportModel& model, TextSink& out);
void format_std_psf(const BuiltModel& built, TextSink& out);
// The CRD title states `frame` (which may be empty).
void format_std_crd(const BuiltModel& built, const std::string& frame, TextSink& out);

// Each format into its file at `path`. Each returns false when its file
// could not be created or written (the file's owner has said so on
// standard error).
bool write_std_pdb(const ExportModel& model, const std::string& path);
bool write_mmcif(const ExportModel& model, const std::string& path);
bool write_std_psf(const BuiltModel& built, const std::string& path);
// The CRD title states `frame` (which may be empty).
bool write_std_crd(const BuiltModel& built, const std::string& path, const std::string& frame);

// Whether the coarse-grain topology or coordinates need the extended (EXT)
// layout of the CHARMM formats: residue numbers past 9999, coordinates past
// the ten columns of the standard CRD with a blank before each, more than 99 999 sites.
bool psf_needs_extended(const BuiltModel& built);
bool crd_needs_extended(const BuiltModel& built);

// The export's six files of `built` (moved into the export frame here):
// BASE.std.pdb, BASE.cif, BASE.std.psf, BASE.std.crd, BASE.allatom.std.pdb
// and BASE.allatom.cif, a model's PDB file left out (and an older one
// removed) where the model does not fit the format. Each file written, or
// left out, is named on `listing` with what it holds as it is done; a file
// that cannot be written is named on standard error by its writer and the
// others are still written. False if any was not written (or an older PDB
// file could not be removed); memory that runs out fails with status 11.
bool write_export_files(BuiltModel built, const std::string& base, std::FILE* listing);

// The quenlix-export command: options, the build, the files; returns the exit
// status. `version` is what --version prints.
int run_export(int argc, char** argv, const char* version);

} // namespace quenlix
