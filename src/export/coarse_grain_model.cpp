// coarse_grain_model: the built sites as two chains of the standard files.
#include <cstring>
#include <string_view>

#include "export/export.h"
#include "core/fail.h"

namespace quenlix {

namespace {

// Readers want a chemical element on every atom. A phosphate site stands for
// its phosphorus, a sugar site for the carbons of the ring, a base site for a
// nitrogenous base; the site name still tells the kinds apart.
const char* site_element(const char* name)
{
    if (std::strcmp(name, "P") == 0)
        return "P";
    if (std::strcmp(name, "S") == 0)
        return "C";
    return "N";
}

char one_letter(const char* resname)
{
    if (std::strcmp(resname, "ADE") == 0)
        return 'A';
    if (std::strcmp(resname, "CYT") == 0)
        return 'C';
    if (std::strcmp(resname, "GUA") == 0)
        return 'G';
    if (std::strcmp(resname, "THY") == 0)
        return 'T';
    return 'N';
}

} // namespace

ExportModel coarse_grain_model(const BuiltModel& built)
{
    ExportModel model;
    model.name = "CG_DUPLEX";
    model.title = "COARSE-GRAIN DNA DUPLEX, " + std::to_string(built.nbp) + " BASE PAIRS";
    model.polymer_type = "other";
    allocate_table(model.atom, std::size_t(built.nsite), "export atoms");

    for (int s = 0; s < 2; ++s) {
        ModelChain chain;
        chain.id = s == 0 ? 'A' : 'B';
        chain.segid = s == 0 ? "DNA1" : "DNA2";
        chain.first_atom = s * built.nsite_strand;
        chain.natom = built.nsite_strand;
        model.chain.push_back(chain);
    }

    int previous_resid = -1;
    for (int i = 0; i < built.nsite; ++i) {
        const BuiltSite& site = built.site[std::size_t(i)];
        ModelAtom& atom = model.atom[std::size_t(i)];
        // The records start zero-filled, so each copy keeps its terminator.
        std::string_view(site.name).copy(atom.name, sizeof atom.name - 1);
        std::string_view(site.resname).copy(atom.resname, sizeof atom.resname - 1);
        std::string_view(site_element(site.name)).copy(atom.element, sizeof atom.element - 1);
        atom.chain = i < built.nsite_strand ? 0 : 1;
        atom.resid = site.resid + 1;
        atom.x = site.x;
        atom.y = site.y;
        atom.z = site.z;
        if (site.resid != previous_resid)
            model.chain[std::size_t(atom.chain)].sequence.push_back(one_letter(site.resname));
        previous_resid = site.resid;
    }

    allocate_table(model.bond, std::size_t(built.topo_nbond), "export bonds");
    for (int b = 0; b < built.topo_nbond; ++b)
        model.bond[std::size_t(b)] = built.topo_bond[std::size_t(b)];
    return model;
}

} // namespace quenlix
