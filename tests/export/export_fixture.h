// Inputs of the export's writers filled by hand: one atom of a model, and a
// two-base-pair coarse-grain duplex (sequence AC) with the structure's names,
// masses and charges, the bonded lists of two nucleotides per strand, and
// simple coordinates.
#pragma once

#include <cstring>

#include "builder/builder.h"
#include "export/export.h"

namespace quenlix::test {

inline ModelAtom model_atom(const char* name, const char* resname, const char* element, int chain, int resid,
                            double x, double y, double z)
{
    ModelAtom a;
    std::strcpy(a.name, name);
    std::strcpy(a.resname, resname);
    std::strcpy(a.element, element);
    a.chain = chain;
    a.resid = resid;
    a.x = x;
    a.y = y;
    a.z = z;
    return a;
}

inline BuiltModel two_base_pair_model()
{
    struct Row {
        const char* name;
        const char* resname;
        int resid;
        int type;
        double mass;   // amu
        double charge; // e
        double x, y, z; // Å
    };
    static const Row rows[] = {
        {"S", "ADE", 0, 2, 83.1104, 0.0, -3.25, 6.5, 2.125},
        {"A", "ADE", 0, 3, 134.122, 0.0, -1.0, 0.375, 1.75},
        {"P", "CYT", 1, 1, 94.9696, -1.0, -2.0, 8.5, 0.5},
        {"S", "CYT", 1, 2, 83.1104, 0.0, 1.0, 6.25, -0.375},
        {"C", "CYT", 1, 6, 110.0964, 0.0, -1.125, 1.875, -1.5},
        {"S", "GUA", 2, 2, 83.1104, 0.0, 1.0, -7.0, -3.0},
        {"G", "GUA", 2, 4, 150.1214, 0.0, -0.75, -0.875, -1.75},
        {"P", "THY", 3, 1, 94.9696, -1.0, 3.375, -8.0, -0.5},
        {"S", "THY", 3, 2, 83.1104, 0.0, 4.5, -4.25, -0.000001},
        {"T", "THY", 3, 5, 125.1078, 0.0, 0.125, -2.25, 1.5},
    };
    BuiltModel b;
    b.sequence.base = "AC";
    b.nbp = 2;
    b.nsite = 10;
    b.nsite_strand = 5;
    for (const Row& r : rows) {
        BuiltSite s;
        std::strcpy(s.name, r.name);
        std::strcpy(s.resname, r.resname);
        s.resid = r.resid;
        s.type = r.type;
        s.mass = r.mass;
        s.charge = r.charge;
        s.x = r.x;
        s.y = r.y;
        s.z = r.z;
        b.site.push_back(s);
    }
    // Per strand S0 B0 P1 S1 B1 from its 5' end.
    b.topo_bond = {{0, 1}, {0, 2}, {2, 3}, {3, 4}, {5, 6}, {5, 7}, {7, 8}, {8, 9}};
    b.topo_bend = {{1, 0, 2}, {0, 2, 3}, {2, 3, 4}, {6, 5, 7}, {5, 7, 8}, {7, 8, 9}};
    b.topo_tors = {{1, 0, 2, 3}, {0, 2, 3, 4}, {6, 5, 7, 8}, {5, 7, 8, 9}};
    b.topo_nbond = 8;
    b.topo_nbend = 6;
    b.topo_ntors = 4;
    return b;
}

} // namespace quenlix::test
