// map_to_lammps: every term of the set-up duplex as LAMMPS styles and
// coefficients, in kcal/mol, Å and degrees (units real).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

#include "contacts/contacts.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "energy/model_constants.h"
#include "energy/solution.h"
#include "forcefield/forcefield.h"
#include "lammps/lammps.h"

namespace quenlix {

namespace {

constexpr double kj_to_kcal = 1 / 4.184;

// The depth of the solvent-induced well of the duplex's sugar pairs, kJ/mol,
// grouped as the energy term groups it.
double solvent_depth(double eps, int model_version, double salt_molar, double shorter_strand)
{
    return salt_factor(model_version, salt_molar) * solvent_epsilon(model_version, eps) *
           strand_length_factor(shorter_strand);
}

// The tables of the duplex that the mapping reads: the listed sites and
// bonded terms, the per-site records and residues, and the contact table.
struct BoxView {
    std::span<const Atom> atom;
    std::span<const SiteParams> pott;
    std::span<const Residue> residue;
    std::span<const MolType> mol;
    std::span<const Bond> bond;
    std::span<const Bend> bend;
    std::span<const Torsion> tors;
    std::span<const LjPair> ljset;
    double rc2;                         // Å²
    std::span<const ContactEntry> xint; // the filed entries, without the spare ones
    double epsilon;                     // kJ/mol
};

BoxView box_view(const SystemState& sys, const ContactTables& contacts)
{
    return BoxView{.atom = site_list(sys),
                   .pott = sys.pott,
                   .residue = sys.residue,
                   .mol = sys.mol,
                   .bond = bond_list(sys),
                   .bend = bend_list(sys),
                   .tors = torsion_list(sys),
                   .ljset = sys.ljset,
                   .rc2 = sys.box.rc2,
                   .xint = {contacts.xint.data(), listed_count(contacts.xintN, contacts.xint.size())},
                   .epsilon = contacts.golik.epsilon};
}

// The model's site type of a LAMMPS type.
int model_type(int lammps_type) { return lammps_type == lammps_type_sugar_second ? lammps_type_sugar : lammps_type; }

double degrees(double radians) { return radians * (180.0 / std::numbers::pi); }

// Every site has a LAMMPS type; checked before anything is mapped, so that
// this failure comes first whatever the mapping's order.
int lammps_type_of(const Atom& a) { return a.type == lammps_type_sugar && a.imol == 1 ? lammps_type_sugar_second : a.type; }

void check_site_types(const BoxView& box)
{
    for (std::size_t s = 0; s < box.atom.size(); ++s) {
        const int type = lammps_type_of(box.atom[s]);
        if (type < 1 || type > lammps_type_count)
            fail(exit_unmappable, "quenlix-lammps: site %zu has type %d, which has no LAMMPS type\n", s + 1,
                 box.atom[s].type);
    }
}

void map_sites(const BoxView& box, LammpsModel& m)
{
    m.site.resize(box.atom.size());
    for (std::size_t s = 0; s < box.atom.size(); ++s) {
        const Atom& a = box.atom[s];
        LammpsSite& out = m.site[s];
        out.molecule = a.imol + 1;
        out.type = lammps_type_of(a);
        out.charge = box.pott[s].charge;
        out.x = a.x;
        out.y = a.y;
        out.z = a.z;
    }
}

void map_masses(const Parameters& params, LammpsModel& m)
{
    for (int t = 1; t <= lammps_type_count; ++t) {
        for (const AtomType& a : params.atom_type)
            if (a.type == model_type(t)) {
                m.mass[std::size_t(t)] = a.mass;
                break;
            }
        if (!(m.mass[std::size_t(t)] > 0))
            fail(exit_unmappable, "quenlix-lammps: site type %d has no positive mass in the parameter file\n",
                 model_type(t));
    }
}

// Each list made at its size: grown by doubling, the largest would hold up
// to twice the room, and both copies while it grows.
void map_bonds(const BoxView& box, LammpsModel& m)
{
    const double eps = box.epsilon;
    m.bond.reserve(box.bond.size());
    for (const Bond& b : box.bond)
        m.bond.push_back(LammpsBond{b.i, b.j, b.r0, bond_k2(eps) * kj_to_kcal, bond_k4(eps) * kj_to_kcal});
}

void map_angles(const BoxView& box, int model_version, LammpsModel& m)
{
    const double eps = box.epsilon;
    m.angle.reserve(box.bend.size());
    for (const Bend& b : box.bend)
        m.angle.push_back(LammpsAngle{b.i, b.j, b.k, bend_k(eps, model_version) * kj_to_kcal, degrees(b.theta0)});
}

// The model's k (1 + cos(φ − δ)) with δ the native angle plus half a turn is
// K1 (1 − cos(φ − φ1)) with φ1 = δ − 180°; both measure φ with the same sign
// and trans at ±180°.
void map_dihedrals(const BoxView& box, int model_version, LammpsModel& m)
{
    const double eps = box.epsilon;
    m.dihedral.reserve(box.tors.size());
    for (const Torsion& t : box.tors)
        m.dihedral.push_back(LammpsDihedral{t.i, t.j, t.k, t.l, torsion_k(eps, model_version) * kj_to_kcal,
                                            degrees(t.delta[0] - std::numbers::pi)});
}

// Natives of the first kind keep their electrostatics in the model; as
// zero-energy bonds they lose them in LAMMPS, so one that carries charge
// cannot be written.
void map_natives(const BoxView& box, LammpsModel& m)
{
    const double eps = box.epsilon * kj_to_kcal;
    const double inv_rc2 = 1.0 / box.rc2;
    std::size_t natives = 0;
    for (const ContactEntry& e : box.xint)
        natives += is_native_contact(e.kind) ? 1 : 0;
    m.native.reserve(natives);
    for (const ContactEntry& e : box.xint) {
        if (!is_native_contact(e.kind))
            continue;
        if (e.kind == contact_native &&
            box.pott[std::size_t(e.first)].charge * box.pott[std::size_t(e.second)].charge != 0.0)
            fail(exit_unmappable,
                 "quenlix-lammps: the native contact of sites %d and %d carries charge; LAMMPS would lose its "
                 "electrostatics\n",
                 e.first + 1, e.second + 1);
        const double s2 = e.sigma * e.sigma;
        const double qc = s2 * inv_rc2;
        const double w = qc * qc * qc;
        m.native.push_back(LammpsNative{e.first, e.second, eps, e.sigma, 4.0 * eps * (w * w - w)});
    }
}

// The residue count of the shorter strand, as the solvent-induced term reads it.
double shorter_strand(const BoxView& box)
{
    int shortest = 0;
    bool found = false;
    for (const Atom& a : box.atom) {
        const int nres = box.mol[std::size_t(box.residue[std::size_t(a.resid)].imol)].nres;
        shortest = found ? std::min(shortest, nres) : nres;
        found = true;
    }
    return double(shortest);
}

void map_type_pairs(const BoxView& box, int model_version, const Solution& solution, LammpsModel& m)
{
    const bool model_2009 = model_version == 2009;
    const double eps = box.epsilon;
    std::array<bool, lammps_type_count + 1> charged{};
    for (const LammpsSite& s : m.site)
        if (s.charge != 0.0)
            charged[std::size_t(s.type)] = true;
    const double solvent_d0 = solvent_depth(eps, model_version, solution.salt_molar, shorter_strand(box));

    for (int ti = 1; ti <= lammps_type_count; ++ti) {
        for (int tj = ti; tj <= lammps_type_count; ++tj) {
            const LjPair& p = ljset_at(box.ljset, model_type(ti), model_type(tj));
            LammpsTypePair out;
            out.ti = ti;
            out.tj = tj;
            out.rep_epsilon = eps * kj_to_kcal;
            out.electrostatics = charged[std::size_t(ti)] && charged[std::size_t(tj)];
            auto plain_repulsion = [&] {
                out.repulsion = true;
                out.rep_sigma = p.sigma;
                out.rep_cut = std::sqrt(p.cut2);
            };
            switch (p.kind) {
            case contact_pair_at:
                out.pairing = true;
                out.pair_e0 = 4.0 * pairing_epsilon_at(eps, model_version) * kj_to_kcal;
                out.pair_r0 = std::sqrt(sigma2_at);
                break;
            case contact_pair_gc:
                out.pairing = true;
                out.pair_e0 = 4.0 * pairing_epsilon_gc(eps, model_version) * kj_to_kcal;
                out.pair_r0 = std::sqrt(sigma2_gc);
                break;
            case contact_mismatch:
                out.repulsion = true;
                out.rep_sigma = std::sqrt(sigma2_contact);
                out.rep_cut = 1.0;
                break;
            case contact_sugar_solvent:
                // Sugars of one strand repel as the far same-strand pairs
                // do; those of opposite strands feel the solvent term alone.
                if (model_2009 && ti != tj) {
                    out.solvent = true;
                    out.solvent_d0 = solvent_d0 * kj_to_kcal;
                    out.solvent_alpha = solvent_alpha;
                    out.solvent_r0 = solvent_r0;
                } else {
                    plain_repulsion();
                }
                break;
            default:
                plain_repulsion();
                break;
            }
            m.type_pair.push_back(out);
        }
    }
}

} // namespace

namespace {

template <class T>
void let_go(std::vector<T>& table)
{
    std::vector<T>().swap(table);
}

// The mapping in its order. With `spent`, the tables of `sys` and
// `contacts` (the same objects) go as soon as the mapping is done with
// them, so that the model and the set-up's tables are never both whole:
// the contact table, the largest, goes first.
struct SpentTables {
    SystemState* sys = nullptr;
    ContactTables* contacts = nullptr;
};

LammpsModel map_in_order(const Parameters& params, const SystemState& sys, const ContactTables& contacts,
                         int model_version, const Solution& solution, SpentTables spent)
{
    const BoxView box = box_view(sys, contacts);
    LammpsModel m;
    m.model_version = model_version;
    m.temperature = solution.temperature;
    m.cutoff = std::sqrt(box.rc2);
    m.kappa = 1.0 / solution.debye_length;
    m.dielectric = solution.dielectric * (lammps_coulomb * 4.184 / coulomb_factor);
    check_site_types(box);
    map_masses(params, m);
    map_natives(box, m);
    if (spent.contacts != nullptr)
        let_go(spent.contacts->xint);
    map_sites(box, m);
    map_bonds(box, m);
    if (spent.sys != nullptr)
        let_go(spent.sys->bond);
    map_angles(box, model_version, m);
    if (spent.sys != nullptr)
        let_go(spent.sys->bend);
    map_dihedrals(box, model_version, m);
    if (spent.sys != nullptr) {
        let_go(spent.sys->tors);
        let_go(spent.sys->torsion_terms);
    }
    map_type_pairs(box, model_version, solution, m);
    return m;
}

} // namespace

LammpsModel map_to_lammps(const Parameters& params, const SystemState& sys, const ContactTables& contacts,
                          int model_version, const Solution& solution)
{
    return map_in_order(params, sys, contacts, model_version, solution, SpentTables{});
}

LammpsModel map_to_lammps_taking(const Parameters& params, SystemState& sys, ContactTables& contacts,
                                 int model_version, const Solution& solution)
{
    return map_in_order(params, sys, contacts, model_version, solution, SpentTables{&sys, &contacts});
}

} // namespace quenlix
