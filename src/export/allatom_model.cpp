// allatom_model: the all-atom duplex placed as the library's all-atom writer
// places it, in the export frame, renamed to standard names.
#include <string_view>

#include "export/export.h"
#include "files/allatom_placement.h"
#include "core/fail.h"

namespace quenlix {

namespace {

// Into a zero-filled field, which keeps its terminator.
void copy_name(char* to, std::size_t size, const char* from) { std::string_view(from).copy(to, size - 1); }

} // namespace

ExportModel allatom_model(const BuiltModel& built)
{
    const std::string_view sequence = std::string_view(built.sequence.base).substr(0, std::size_t(built.nbp));
    const int n = int(sequence.size());

    std::size_t natom = 0;
    PlacedNucleotide nucleotide;
    for (AllatomWalk walk = start_allatom_walk(sequence); next_nucleotide(walk, nucleotide);)
        for (TemplateGroup group : nucleotide.group)
            natom += group.size();

    ExportModel model;
    model.name = "ALLATOM_DUPLEX";
    model.title = "DNA DUPLEX, " + std::to_string(n) + " BASE PAIRS, ALL ATOMS";
    model.polymer_type = "polydeoxyribonucleotide";
    const AllatomFrame frame = allatom_export_frame(n);
    allocate_table(model.atom, natom, "export atoms");
    model.chain.resize(2);
    for (int s = 0; s < 2; ++s) {
        model.chain[std::size_t(s)].id = s == 0 ? 'A' : 'B';
        model.chain[std::size_t(s)].segid = s == 0 ? "DNA1" : "DNA2";
    }

    // The atoms in the writer's order: the first strand, then the second.
    std::size_t next = 0;
    for (AllatomWalk walk = start_allatom_walk(sequence); next_nucleotide(walk, nucleotide);) {
        for (TemplateGroup& group : nucleotide.group)
            group = regularised_group(group, nucleotide.kind->letter);
        const int s = nucleotide.second_strand ? 1 : 0;
        ModelChain& chain = model.chain[std::size_t(s)];
        if (nucleotide.resid == 1)
            chain.first_atom = int(next);
        chain.sequence += nucleotide.kind->letter;
        for (TemplateGroup group : nucleotide.group) {
            for (const TemplateAtom& t : group) {
                const AtomPlace place = place_atom(nucleotide, t);
                ModelAtom& atom = model.atom[next];
                copy_name(atom.name, sizeof atom.name, standard_atom_name(t.name));
                copy_name(atom.resname, sizeof atom.resname, standard_residue_name(nucleotide.kind->name));
                // Every template name starts with its element letter.
                atom.element[0] = t.name[0];
                atom.chain = s;
                atom.resid = nucleotide.resid;
                to_export_frame(frame, place.x, place.y, place.z, atom.x, atom.y, atom.z);
                ++next;
            }
        }
        chain.natom = int(next) - chain.first_atom;
    }
    return model;
}

} // namespace quenlix
