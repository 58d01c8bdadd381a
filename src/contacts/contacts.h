// Native contacts: the model's native-structure parameters and the contact table.
#pragma once

#include <vector>

namespace quenlix {

struct RunState;

// Contact kinds of a site pair.
inline constexpr int contact_none = 0;           // plain repulsion by pair type
inline constexpr int contact_native = 1;         // native LJ plus electrostatics
inline constexpr int contact_pair_at = 2;        // adenine-thymine pairing
inline constexpr int contact_pair_gc = 3;        // guanine-cytosine pairing
inline constexpr int contact_mismatch = 4;       // mismatched bases: contact repulsion only
inline constexpr int contact_bonded = 5;         // no interaction
inline constexpr int contact_native_no_elec = 6; // native LJ, no electrostatics
inline constexpr int contact_sugar_solvent = 7;  // pair-type kind: sugar-sugar solvent term (2009)
inline constexpr int contact_sugar_far = 8;      // 2009: distant same-strand sugars

struct ContactEntry {
    int first = 0;    // lower site index
    int second = 0;   // higher site index
    int kind = 0;
    double sigma = 0; // Å, for kinds 1 and 6
};

struct GolikParams {
    double epsilon = 0;               // kJ/mol, the model's energy unit
    double contact_cutoff = 0;        // Å
    double mean_contact_distance = 0; // Å
    int site_count = 0;
};

// Bond partners and bend-end partners of every site of the box, each site's
// partners sorted, so that contact_kind answers its membership tests without
// scanning the lists. Present only while read_dnagolik runs; contact_kind
// scans the lists when it is absent.
struct BondedPartners {
    std::vector<int> bond_start;   // per site + 1, into bond_partner
    std::vector<int> bond_partner; // sites bonded to each site
    std::vector<int> bend_start;   // per site + 1, into bend_partner
    std::vector<int> bend_partner; // outer sites of the bends each site ends
};

struct ContactTables {
    GolikParams golik;
    std::vector<ContactEntry> xint; // xintN entries + 100 spare
    int xintN = 0;
    BondedPartners partners;        // only during read_dnagolik
};

inline constexpr double inv_sixth_root_two = 0.8908987181403393; // 2^(-1/6)

void setup_golik(RunState& run);
void set_native_geometry(RunState& run);
void read_dnagolik(RunState& run, const std::vector<double>& rx, const std::vector<double>& ry,
                   const std::vector<double>& rz);
int contact_kind(const RunState& run, double r2, int i, int k, int imol_i, int imol_k, int type_i, int type_k,
                 double bond_reach, double bend_reach);

} // namespace quenlix
