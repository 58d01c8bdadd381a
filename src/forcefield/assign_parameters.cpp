// assign_parameters: the sites and residues of the box, every bond, bend and
// torsion with its parameters from the file, the per-site non-bonded records
// and the empty pair table.
#include <array>
#include <cstddef>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "forcefield/forcefield.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/threads.h"

namespace quenlix {

namespace {

constexpr double kcal_to_kj = 4.184;
constexpr int wildcard_type = 100;    // outer types of a dihedral entry that fits any outer sites
constexpr std::size_t spare_records = 100;

std::size_t records(int count) { return count > 0 ? std::size_t(count) : 0; }

// What the search of the parameter tables found for each combination of site
// types met so far: a duplex has a handful of them, so each term's search is
// done once per combination, with the result of searching again. The
// combinations are kept in an open table that grows with them.
template <std::size_t N, class Found>
struct Memo {
    std::vector<std::array<int, N>> key;
    std::vector<Found> found;
    std::vector<int> slot; // into key and found, -1 when free

    static std::size_t hash(const std::array<int, N>& types)
    {
        std::size_t h = 0;
        for (int t : types)
            h = (h ^ std::size_t(unsigned(t))) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }

    // The entry of `types`, or where it would go.
    std::size_t place(const std::array<int, N>& types) const
    {
        std::size_t h = hash(types) & (slot.size() - 1);
        while (slot[h] >= 0 && key[std::size_t(slot[h])] != types)
            h = (h + 1) & (slot.size() - 1);
        return h;
    }

    template <class Search>
    const Found& of(const std::array<int, N>& types, Search search)
    {
        if (slot.empty())
            slot.assign(64, -1);
        std::size_t h = place(types);
        if (slot[h] >= 0)
            return found[std::size_t(slot[h])];
        Found value = search();
        key.push_back(types);
        found.push_back(std::move(value));
        slot[h] = int(key.size() - 1);
        // At half full the table doubles, every combination placed again.
        if (2 * key.size() > slot.size()) {
            slot.assign(2 * slot.size(), -1);
            for (std::size_t k = 0; k < key.size(); ++k)
                slot[place(key[k])] = int(k);
        }
        return found.back();
    }
};

TorsionTerm term_of(const DihedralProp& p)
{
    return {kcal_to_kj * p.kchi, p.mult, p.delta * std::numbers::pi / 180};
}

void set_first_term(Torsion& out, const TorsionTerm& term)
{
    out.kchi[0] = term.kchi;
    out.mult[0] = term.mult;
    out.delta[0] = term.delta;
}

// Every exact entry, forwards or backwards, adds a term in file order; a
// wildcard entry met before any exact one is the torsion's only term. Terms
// after the first go to the end of `more`.
void assign_torsion(const Parameters& params, Torsion& out, std::vector<TorsionTerm>& more, int ti, int tj, int tk,
                    int tl)
{
    int c = 0;
    for (const DihedralProp& p : params.dihedral_prop) {
        const bool exact = (p.t1 == ti && p.t2 == tj && p.t3 == tk && p.t4 == tl) ||
                           (p.t1 == tl && p.t2 == tk && p.t3 == tj && p.t4 == ti);
        if (exact) {
            if (c == max_torsion_terms)
                fail(exit_usage,
                     "ERROR: configuration file %s: more than %d dihedral entries for atom types\t%d\t%d\t%d\t%d!!!\n",
                     params.filename.c_str(), max_torsion_terms, ti, tj, tk, tl);
            if (c == 0) {
                set_first_term(out, term_of(p));
            } else {
                if (c == 1)
                    out.more = int(more.size());
                try {
                    more.push_back(term_of(p));
                } catch (const std::bad_alloc&) {
                    fail(exit_no_memory, "ERROR: cannot allocate memory for tors[k]\n");
                }
                out.nmore = c;
            }
            ++c;
        } else if (p.t1 == wildcard_type && p.t4 == wildcard_type &&
                   ((p.t2 == tj && p.t3 == tk) || (p.t2 == tk && p.t3 == tj))) {
            if (c == 0) {
                set_first_term(out, term_of(p));
                return;
            }
        }
    }
    if (c == 0)
        fail(exit_usage, "ERROR: dihedral parameters not defined for atom types\t%d\t%d\t%d\t%d!!!\n", ti, tj, tk,
             tl);
}

} // namespace

// Sites in built order, strand after strand, each tagged with its molecule.
void assign_sites(const BuiltModel& built, SystemState& sys)
{
    std::vector<Atom>& atom = sys.atom;
    std::vector<Residue>& residue = sys.residue;
    std::size_t s = 0;
    int imol = 0;
    for (int t = 0; t < sys.nmoltype; ++t) {
        for (int m = 0; m < sys.nmolbox[std::size_t(t)]; ++m, ++imol) {
            for (int n = 0; n < sys.mol[std::size_t(t)].nsite; ++n, ++s) {
                const BuiltSite& from = built.site[s];
                atom[s].type = from.type;
                atom[s].charge = from.charge;
                atom[s].resid = from.resid;
                atom[s].imol = imol;
                residue[std::size_t(from.resid)].imol = imol;
            }
        }
    }
}

void assign_bonds(const BuiltModel& built, const Parameters& params, SystemState& sys)
{
    const std::vector<Atom>& atom = sys.atom;
    std::vector<Bond>& bond = sys.bond;
    sys.nbond = built.topo_nbond;
    allocate_table(bond, records(built.topo_nbond) + spare_records, "bond[k]");
    Memo<2, const BondProp*> memo;
    for (std::size_t n = 0; n < records(built.topo_nbond); ++n) {
        Bond& out = bond[n];
        out.i = built.topo_bond[n][0];
        out.j = built.topo_bond[n][1];
        const int ti = atom[std::size_t(out.i)].type;
        const int tj = atom[std::size_t(out.j)].type;
        const BondProp* found = memo.of({ti, tj}, [&]() -> const BondProp* {
            for (const BondProp& p : params.bond_prop)
                if ((p.t1 == ti && p.t2 == tj) || (p.t1 == tj && p.t2 == ti))
                    return &p;
            return nullptr;
        });
        if (!found)
            fail(exit_usage, "ERROR: bond parameters not defined between atoms %i and %i !!!\n", out.i + 1,
                 out.j + 1);
        out.r0 = found->b0;
        out.kb = kcal_to_kj * found->kb;
    }
}

void assign_bends(const BuiltModel& built, const Parameters& params, SystemState& sys)
{
    const std::vector<Atom>& atom = sys.atom;
    std::vector<Bend>& bend = sys.bend;
    sys.nbend = built.topo_nbend;
    allocate_table(bend, records(built.topo_nbend) + spare_records, "bend[i]");
    Memo<3, const BendProp*> memo;
    for (std::size_t n = 0; n < records(built.topo_nbend); ++n) {
        Bend& out = bend[n];
        out.i = built.topo_bend[n][0];
        out.j = built.topo_bend[n][1];
        out.k = built.topo_bend[n][2];
        const int ti = atom[std::size_t(out.i)].type;
        const int tj = atom[std::size_t(out.j)].type;
        const int tk = atom[std::size_t(out.k)].type;
        const BendProp* found = memo.of({ti, tj, tk}, [&]() -> const BendProp* {
            for (const BendProp& p : params.bend_prop)
                if (p.t2 == tj && ((p.t1 == ti && p.t3 == tk) || (p.t1 == tk && p.t3 == ti)))
                    return &p;
            return nullptr;
        });
        if (!found)
            fail(exit_usage, "ERROR: bend parameter not defined between atoms %d, %d, %d !!!\n", out.i + 1,
                 out.j + 1, out.k + 1);
        out.theta0 = found->theta0 * std::numbers::pi / 180;
        out.ktheta = kcal_to_kj * found->ktheta;
    }
}

void assign_torsions(const BuiltModel& built, const Parameters& params, SystemState& sys)
{
    const std::vector<Atom>& atom = sys.atom;
    std::vector<Torsion>& tors = sys.tors;
    sys.ntors = built.topo_ntors;
    allocate_table(tors, records(built.topo_ntors) + spare_records, "tors[k]");
    sys.torsion_terms.clear();
    // Torsions of one combination of types share their further terms.
    Memo<4, Torsion> assigned;
    for (std::size_t n = 0; n < records(built.topo_ntors); ++n) {
        Torsion& out = tors[n];
        out.i = built.topo_tors[n][0];
        out.j = built.topo_tors[n][1];
        out.k = built.topo_tors[n][2];
        out.l = built.topo_tors[n][3];
        const std::array<int, 4> types{atom[std::size_t(out.i)].type, atom[std::size_t(out.j)].type,
                                       atom[std::size_t(out.k)].type, atom[std::size_t(out.l)].type};
        const Torsion& like = assigned.of(types, [&] {
            Torsion first = out;
            assign_torsion(params, first, sys.torsion_terms, types[0], types[1], types[2], types[3]);
            return first;
        });
        out.kchi[0] = like.kchi[0];
        out.mult[0] = like.mult[0];
        out.delta[0] = like.delta[0];
        out.more = like.more;
        out.nmore = like.nmore;
    }
}

// Each combination of types met is assigned once, to a torsion of no
// record, as assign_torsions would assign it, so that its failures come
// where assign_torsions' would.
void check_torsions(const BuiltModel& built, const Parameters& params, SystemState& sys)
{
    const std::vector<Atom>& atom = sys.atom;
    sys.ntors = built.topo_ntors;
    std::vector<Torsion>().swap(sys.tors);
    sys.torsion_terms.clear();
    Memo<4, char> checked;
    std::vector<TorsionTerm> scratch;
    for (std::size_t n = 0; n < records(built.topo_ntors); ++n) {
        const std::array<int, 4>& t = built.topo_tors[n];
        const std::array<int, 4> types{atom[std::size_t(t[0])].type, atom[std::size_t(t[1])].type,
                                       atom[std::size_t(t[2])].type, atom[std::size_t(t[3])].type};
        checked.of(types, [&] {
            Torsion none;
            scratch.clear();
            assign_torsion(params, none, scratch, types[0], types[1], types[2], types[3]);
            return char(1);
        });
    }
}

void assign_pair_table(SystemState& sys)
{
    allocate_table(sys.ljset, std::size_t(ljset_size) * ljset_size, "ljset");
}

void assign_site_params(const Parameters& params, SystemState& sys)
{
    const std::vector<Atom>& atom = sys.atom;
    std::vector<SiteParams>& pott = sys.pott;
    const int nsite = sys.box.nsite;
    allocate_table(pott, records(nsite) + spare_records, "pott[k]");
    Memo<1, double> masses;
    for (std::size_t s = 0; s < records(nsite); ++s) {
        const int t = atom[s].type;
        SiteParams& out = pott[s];
        out.mass = masses.of({t}, [&]() {
            for (const AtomType& a : params.atom_type)
                if (a.type == t)
                    return a.mass;
            return 0.0;
        });
        // Types outside the per-type arrays have no non-bonded values.
        const bool in_range = t >= 0 && t < max_type_number;
        out.rmin = in_range ? 2 * params.lj_rmin_half[0][std::size_t(t)] : 0.0;
        out.eps = in_range ? -kcal_to_kj * params.lj_eps[0][std::size_t(t)] : 0.0;
        out.charge = atom[s].charge;
    }
}


// Each part reads the sites and the built lists and fills tables of its own:
// the parts are done side by side, and the first failure in their order is
// thrown, as one part after the other throws it.
void assign_terms(const BuiltModel& built, const Parameters& params, SystemState& sys, TorsionRecords torsions,
                  int threads)
{
    constexpr std::size_t parts = 4;
    run_in_order<char>(
        parts, built.nsite >= 2048 ? threads : 1, parts,
        [&](std::size_t part, char&) {
            switch (part) {
            case 0: assign_bonds(built, params, sys); break;
            case 1: assign_bends(built, params, sys); break;
            case 2:
                if (torsions == TorsionRecords::made)
                    assign_torsions(built, params, sys);
                else
                    check_torsions(built, params, sys);
                break;
            default: assign_site_params(params, sys); break;
            }
        },
        [](std::size_t, char&) {});
}

void assign_parameters(const BuiltModel& built, const Parameters& params, SystemState& sys, int threads)
{
    assign_sites(built, sys);
    assign_terms(built, params, sys, TorsionRecords::made, threads);
    assign_pair_table(sys);
}

} // namespace quenlix
