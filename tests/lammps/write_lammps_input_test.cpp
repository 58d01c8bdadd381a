// lammps_input_text: the files it names, every type pair's styles, the
// solution constants read back exactly, and the nine printed terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "energy/energy_fixture.h"
#include "lammps/lammps.h"
#include "lammps/lammps_fixture.h"

namespace quenlix::test {
namespace {

LammpsModel built_model(const ScratchDir& dir, int model)
{
    const RunState run = built_duplex(dir, "ACGTTGCAAGCT", model, 310, 150);
    return map_to_lammps(run.params, run.sys, run.contacts, run.settings.model_version, run.settings.solution);
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : lines_of(text))
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    return found;
}

std::string one_line(const std::string& text, const std::string& start)
{
    std::vector<std::string> found = lines_starting(text, start);
    EXPECT_EQ(found.size(), 1u) << start;
    return found.empty() ? "" : found[0];
}

TEST(WriteLammpsInput, FilesByBaseNameAndStylesByModel)
{
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        ScratchDir dir;
        const LammpsModel m = built_model(dir, model);
        const std::string text = lammps_input_text(m, "dup.seq");
        EXPECT_EQ(one_line(text, "read_data"), "read_data dup.seq.lammps.data");
        const std::vector<std::string> style = words_of(one_line(text, "pair_style"));
        std::vector<std::string> want = {"pair_style", "hybrid/overlay", "list", "dup.seq.lammps.pairs", "50", "check",
                                         "lj/cut", "50", "nm/cut", "50", "coul/debye"};
        ASSERT_GE(style.size(), want.size() + 2);
        EXPECT_EQ(std::vector<std::string>(style.begin(), style.begin() + long(want.size())), want);
        EXPECT_TRUE(same_bits(read_double(style[want.size()]), m.kappa));
        EXPECT_EQ(style[want.size() + 1], "50");
        EXPECT_EQ(style.size() == want.size() + 4 && style[want.size() + 2] == "morse", model == 2009);
        EXPECT_EQ(lines_starting(text, "compute solvent").size(), model == 2009 ? 1u : 0u);
        EXPECT_EQ(one_line(text, "special_bonds"), "special_bonds lj 0 1 1 coul 0 1 1");
        EXPECT_EQ(one_line(text, "bond_style"), "bond_style hybrid class2 zero");
        EXPECT_EQ(one_line(text, "dihedral_style"), "dihedral_style class2");
        EXPECT_EQ(lines_starting(text, "dihedral_coeff *").size(), 5u);
        EXPECT_TRUE(same_bits(read_double(words_of(one_line(text, "dielectric"))[1]), m.dielectric));
        EXPECT_EQ(one_line(text, "dump frames all custom ${every}"), "dump frames all custom ${every} dup.seq.lammps.dump id x y z");
        EXPECT_EQ(one_line(text, "fix thermostat"), "fix thermostat all langevin 310 310 ${damp} ${seed}");
        EXPECT_EQ(one_line(text, "velocity"), "velocity all create 310 ${seed} dist gaussian mom yes rot yes");
    }
}

// One pair_coeff line per type pair and style, with the mapped coefficients.
TEST(WriteLammpsInput, PairCoefficientsOfEveryTypePair)
{
    ScratchDir dir;
    const LammpsModel m = built_model(dir, 2009);
    const std::string text = lammps_input_text(m, "b");
    EXPECT_EQ(one_line(text, "pair_coeff * *"), "pair_coeff * * list");
    std::size_t expected_lines = 1;
    for (const LammpsTypePair& p : m.type_pair) {
        const std::string ids = "pair_coeff " + std::to_string(p.ti) + " " + std::to_string(p.tj) + " ";
        SCOPED_TRACE(ids);
        const std::vector<std::string> lines = lines_starting(text, ids);
        expected_lines += lines.size();
        auto styled = [&](const std::string& style) -> std::vector<std::string> {
            for (const std::string& line : lines)
                if (words_of(line)[3] == style)
                    return words_of(line);
            return {};
        };
        std::vector<std::string> w = styled("lj/cut");
        ASSERT_EQ(w.empty(), !p.repulsion);
        if (p.repulsion) {
            ASSERT_EQ(w.size(), 7u);
            EXPECT_TRUE(same_bits(read_double(w[4]), p.rep_epsilon) && same_bits(read_double(w[5]), p.rep_sigma) &&
                        same_bits(read_double(w[6]), p.rep_cut));
        }
        w = styled("nm/cut");
        ASSERT_EQ(w.empty(), !p.pairing);
        if (p.pairing) {
            ASSERT_EQ(w.size(), 8u);
            EXPECT_TRUE(same_bits(read_double(w[4]), p.pair_e0) && same_bits(read_double(w[5]), p.pair_r0));
            EXPECT_EQ(w[6] + " " + w[7], "12 10");
        }
        EXPECT_EQ(styled("coul/debye").size(), p.electrostatics ? 4u : 0u);
        w = styled("morse");
        ASSERT_EQ(w.empty(), !p.solvent);
        if (p.solvent) {
            ASSERT_EQ(w.size(), 7u);
            EXPECT_TRUE(same_bits(read_double(w[4]), p.solvent_d0) && same_bits(read_double(w[5]), p.solvent_alpha) &&
                        same_bits(read_double(w[6]), p.solvent_r0));
        }
    }
    EXPECT_EQ(lines_starting(text, "pair_coeff").size(), expected_lines);
    EXPECT_EQ(lines_starting(text, "pair_modify").size(), 2u);
}

TEST(WriteLammpsInput, PrintsTheNineTermsInKilojoules)
{
    const std::string text = lammps_input_text(small_model(), "b");
    const std::vector<std::string> printed = lines_starting(text, "print ");
    const std::vector<std::string> want = {
        "print \"e_bond $(4.184*ebond:%.12f)\"",
        "print \"e_bend $(4.184*eangle:%.12f)\"",
        "print \"e_torsion $(4.184*edihed:%.12f)\"",
        "print \"e_stacking $(4.184*c_stacking:%.12f)\"",
        "print \"e_base_pairing $(4.184*c_pairing:%.12f)\"",
        "print \"e_excluded_volume $(4.184*c_exvol:%.12f)\"",
        "print \"e_electrostatic $(4.184*c_elec:%.12f)\"",
        "print \"e_solvent 0.000000000000\"",
        "print \"e_total $(4.184*pe:%.12f)\"",
    };
    EXPECT_EQ(printed, want); // the small model has no solvent pair
    for (const char* thermo : {"c_stacking", "c_pairing", "c_exvol", "c_elec", "ebond", "eangle", "edihed", "pe"})
        EXPECT_NE(one_line(text, "thermo_style").find(thermo), std::string::npos) << thermo;
}

TEST(WriteLammpsInput, NoDihedralCoefficientsWithoutDihedrals)
{
    LammpsModel m = small_model();
    m.dihedral.clear();
    EXPECT_EQ(lines_starting(lammps_input_text(m, "b"), "dihedral_coeff").size(), 0u);
}

} // namespace
} // namespace quenlix::test
