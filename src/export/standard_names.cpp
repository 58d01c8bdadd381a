// Standard residue and atom names for the all-atom records: the four
// deoxynucleotides DA, DC, DG, DT and the nucleic-acid atom names of current
// PDB files, which structure readers and force-field tools map to their own.
#include <cstring>

#include "export/export.h"

namespace quenlix {

namespace {

struct Rename {
    const char* from;
    const char* to;
};

constexpr Rename residue_names[] = {{"ADE", "DA"}, {"CYT", "DC"}, {"GUA", "DG"}, {"THY", "DT"}};

// Phosphate oxygens, the thymine methyl group and the terminal hydroxyl
// hydrogens; every other template name is already the standard one.
constexpr Rename atom_names[] = {
    {"O1P", "OP1"}, {"O2P", "OP2"}, {"C5M", "C7"},   {"H51", "H71"},
    {"H52", "H72"}, {"H53", "H73"}, {"H5T", "HO5'"}, {"H3T", "HO3'"},
};

template <std::size_t N>
const char* renamed(const Rename (&table)[N], const char* name)
{
    for (const Rename& r : table) {
        if (std::strcmp(r.from, name) == 0)
            return r.to;
    }
    return name;
}

} // namespace

const char* standard_residue_name(const char* resname) { return renamed(residue_names, resname); }

const char* standard_atom_name(const char* name) { return renamed(atom_names, name); }

} // namespace quenlix
