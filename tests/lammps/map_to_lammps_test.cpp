// map_to_lammps: the LAMMPS styles of the mapped model give the model's own
// energy, term by term, at the built positions and at displaced ones; the
// style of every type pair; the refusals.
#include "lammps/lammps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "energy/energy_fixture.h"
#include "forcefield/forcefield_fixture.h"
#include "lammps/lammps_reference.h"

namespace quenlix::test {
namespace {

LammpsModel mapped(const RunState& run)
{
    return map_to_lammps(run.params, run.sys, run.contacts, run.settings.model_version, run.settings.solution);
}

struct EnergyCase {
    const char* name;
    const char* sequence;
    int model;
    double temperature; // K
    double salt_mM;
    double amplitude;   // Å, largest displacement per coordinate
};

std::string case_name(const ::testing::TestParamInfo<EnergyCase>& info) { return info.param.name; }
void PrintTo(const EnergyCase& c, std::ostream* os) { *os << c.name; }

class LammpsEnergy : public ::testing::TestWithParam<EnergyCase> {};

// The model is mapped at the built duplex; then every site is displaced at
// random and both evaluations see the displaced positions, the model's with
// its neighbour list rebuilt.
TEST_P(LammpsEnergy, EqualsTheModelTermByTerm)
{
    const EnergyCase& c = GetParam();
    ScratchDir dir;
    RunState run = built_duplex(dir, c.sequence, c.model, c.temperature, c.salt_mM);
    const LammpsModel model = mapped(run);

    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> shift(-c.amplitude, c.amplitude);
    std::vector<Position> at;
    for (int s = 0; s < run.sys.box.nsite; ++s) {
        Atom& a = run.sys.atom[std::size_t(s)];
        if (c.amplitude > 0) {
            a.x += shift(random);
            a.y += shift(random);
            a.z += shift(random);
        }
        at.push_back(Position{a.x, a.y, a.z});
    }
    list_neighbours(run);
    compute_energy(run.sys, epsilon_of(run), run.settings.model_version, run.settings.solution, run.energy);
    sum_energy(run.energy);
    const BoxEnergy& want = run.energy;
    const BoxEnergy got = lammps_reference_energy(model, at);

    struct Term {
        const char* name;
        double got, want;
    } terms[] = {
        {"bond", got.e_bond, want.e_bond},
        {"bend", got.e_bend, want.e_bend},
        {"torsion", got.e_torsion, want.e_torsion},
        {"stacking", got.nonbonded.e_stacking, want.nonbonded.e_stacking},
        {"base pairing", got.nonbonded.e_base_pairing, want.nonbonded.e_base_pairing},
        {"excluded volume", got.nonbonded.e_excluded_volume, want.nonbonded.e_excluded_volume},
        {"electrostatic", got.nonbonded.e_electrostatic, want.nonbonded.e_electrostatic},
        {"solvent", got.nonbonded.e_solvent, want.nonbonded.e_solvent},
        {"total", got.e_total, want.e_total},
    };
    for (const Term& t : terms)
        EXPECT_LE(std::abs(t.got - t.want), std::max(1e-9 * std::abs(t.want), 1e-8))
            << t.name << ": LAMMPS styles " << t.got << ", model " << t.want;
    if (c.amplitude > 0) {
        EXPECT_GT(want.e_bond, 0);
        EXPECT_GT(want.e_bend, 0);
        EXPECT_GT(want.e_torsion, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Duplexes, LammpsEnergy,
    ::testing::Values(EnergyCase{"two_bp_2007_built", "AC", 2007, 300, 100, 0},
                      EnergyCase{"two_bp_2009_displaced_0p5", "AC", 2009, 300, 100, 0.5},
                      EnergyCase{"mixed12_2007_built", "ACGTTGCAAGCT", 2007, 300, 100, 0},
                      EnergyCase{"mixed12_2007_displaced_0p1", "ACGTTGCAAGCT", 2007, 280, 0, 0.1},
                      EnergyCase{"mixed12_2007_displaced_0p5", "ACGTTGCAAGCT", 2007, 300, 100, 0.5},
                      EnergyCase{"mixed12_2007_displaced_1p5", "ACGTTGCAAGCT", 2007, 340, 500, 1.5},
                      EnergyCase{"mixed12_2009_built", "ACGTTGCAAGCT", 2009, 300, 100, 0},
                      EnergyCase{"mixed12_2009_displaced_0p1", "ACGTTGCAAGCT", 2009, 280, 0, 0.1},
                      EnergyCase{"mixed12_2009_displaced_0p5", "ACGTTGCAAGCT", 2009, 300, 100, 0.5},
                      EnergyCase{"mixed12_2009_displaced_1p5", "ACGTTGCAAGCT", 2009, 340, 500, 1.5},
                      EnergyCase{"blocks16_2009_displaced_1p5", "GGGGAAAATTTTCCCC", 2009, 310, 150, 1.5}),
    case_name);

// Which styles each type pair carries: pairing on the complementary bases
// only, contact repulsion within 1 Å between the other bases, the
// solvent-induced term alone between sugars of opposite strands under 2009,
// electrostatics between phosphates, plain repulsion everywhere else.
TEST(MapToLammps, StylesOfEveryTypePair)
{
    constexpr int P = 1, S = 2, A = 3, G = 4, T = 5, C = 6, S2 = 7;
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        ScratchDir dir;
        const LammpsModel m = mapped(built_duplex(dir, "ACGTTGCAAGCT", model));
        ASSERT_EQ(m.type_pair.size(), std::size_t(lammps_type_count * (lammps_type_count + 1) / 2));
        const double sigma = m.type_pair.front().rep_sigma;
        EXPECT_GT(sigma, 5.0);
        for (const LammpsTypePair& p : m.type_pair) {
            SCOPED_TRACE(std::to_string(p.ti) + " " + std::to_string(p.tj));
            const bool bases = p.ti >= A && p.ti <= C && p.tj >= A && p.tj <= C;
            const bool complementary = (p.ti == A && p.tj == T) || (p.ti == G && p.tj == C);
            const bool strands_sugars = p.ti == S && p.tj == S2 && model == 2009;
            EXPECT_EQ(p.pairing, complementary);
            EXPECT_EQ(p.solvent, strands_sugars);
            EXPECT_EQ(p.electrostatics, p.ti == P && p.tj == P);
            EXPECT_EQ(p.repulsion, !complementary && !strands_sugars);
            if (p.repulsion) {
                EXPECT_EQ(p.rep_sigma, bases ? std::pow(2.0, -1.0 / 6.0) : sigma);
                EXPECT_NEAR(p.rep_cut, std::pow(2.0, 1.0 / 6.0) * p.rep_sigma, 1e-12);
                EXPECT_DOUBLE_EQ(p.rep_epsilon, model == 2009 ? 0.184 : 0.26);
            }
        }
        EXPECT_EQ(m.cutoff, 50.0);
    }
}

// Every native contact of the table, once, in table order; sugars of the
// second strand get their own type, nothing else changes type.
TEST(MapToLammps, NativesAndSiteTypes)
{
    ScratchDir dir;
    const RunState run = built_duplex(dir, "ACGTTGCAAGCT", 2009);
    const LammpsModel m = mapped(run);
    std::size_t next = 0;
    for (int n = 0; n < run.contacts.xintN; ++n) {
        const ContactEntry& e = run.contacts.xint[std::size_t(n)];
        if (!is_native_contact(e.kind))
            continue;
        ASSERT_LT(next, m.native.size());
        EXPECT_EQ(m.native[next].i, e.first);
        EXPECT_EQ(m.native[next].j, e.second);
        EXPECT_EQ(m.native[next].sigma, e.sigma);
        ++next;
    }
    EXPECT_EQ(next, m.native.size());
    EXPECT_GT(next, 0u);
    for (std::size_t s = 0; s < m.site.size(); ++s) {
        const Atom& a = run.sys.atom[s];
        EXPECT_EQ(m.site[s].type, a.type == 2 && a.imol == 1 ? lammps_type_sugar_second : a.type) << s;
        EXPECT_EQ(m.site[s].molecule, a.imol + 1);
    }
}

TEST(MapToLammps, ChargedNativeOfTheFirstKindIsRefused)
{
    ScratchDir dir;
    RunState run = built_duplex(dir, "ACGTTGCAAGCT", 2007);
    const ContactEntry* native = nullptr;
    for (const ContactEntry& e : run.contacts.xint)
        if (e.kind == contact_native) {
            native = &e;
            break;
        }
    ASSERT_NE(native, nullptr);
    // Natives of the second kind carry no electrostatics: a charge on them is mapped.
    for (const ContactEntry& e : run.contacts.xint)
        if (e.kind == contact_native_no_elec) {
            RunState charged = run;
            charged.sys.pott[std::size_t(e.first)].charge = -1;
            charged.sys.pott[std::size_t(e.second)].charge = -1;
            EXPECT_NO_THROW(mapped(charged));
            break;
        }
    run.sys.pott[std::size_t(native->first)].charge = 0.5;
    run.sys.pott[std::size_t(native->second)].charge = -1;
    const std::string message = "quenlix-lammps: the native contact of sites " + std::to_string(native->first + 1) +
                                " and " + std::to_string(native->second + 1) +
                                " carries charge; LAMMPS would lose its electrostatics\n";
    EXPECT_FAILURE(mapped(run), exit_unmappable, exactly(message));
}

TEST(MapToLammps, SiteTypeWithoutMassIsRefused)
{
    ScratchDir dir;
    RunState run = built_duplex(dir, "ACGTTGCAAGCT", 2009);
    for (AtomType& a : run.params.atom_type)
        if (a.type == 4)
            a.mass = 0;
    EXPECT_FAILURE(mapped(run), exit_unmappable,
                   exactly("quenlix-lammps: site type 4 has no positive mass in the parameter file\n"));
}

// A native that is also a bond would lose its stacking to the bond's
// exclusion once it is no bond itself: refused, whichever way round.
TEST(MapToLammps, SiteTypesRefuseANativeThatIsABond)
{
    ScratchDir dir;
    const RunState run = built_duplex(dir, "ACGTTGCAAGCT", 2009);
    LammpsModel m = mapped(run);
    LammpsModel as_built = m;
    use_site_types(as_built); // no built duplex has one
    EXPECT_TRUE(as_built.site_types);
    const LammpsNative n = m.native[m.native.size() / 2];
    m.bond.push_back({n.j, n.i, 4.0, 1.0, 1.0});
    EXPECT_FAILURE(use_site_types(m), exit_unmappable,
                   exactly("quenlix-lammps: the native contact of sites " + std::to_string(n.i + 1) + " and " +
                           std::to_string(n.j + 1) +
                           " is also a bond; with one atom type per site the bond's exclusion would take its "
                           "stacking\n"));
}

} // namespace
} // namespace quenlix::test
