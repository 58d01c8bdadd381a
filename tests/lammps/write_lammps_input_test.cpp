// lammps_input_text: the files it names, every type pair's styles, the
// solution constants read back exactly, and the nine printed terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/order_parameters.h"
#include "energy/energy_fixture.h"
#include "fixtures/duplex_fixture.h"
#include "lammps/lammps.h"
#include "lammps/lammps_fixture.h"
#include "lammps/lammps_reference.h"

namespace quenlix::test {
namespace {

// Runs a written LAMMPS script and data file through text checks and a small re-reading of their
// pair terms. The model of a fixed twelve-base duplex comes from here or from small_model; a test
// turns it into text with lammps_input_text, and the line helpers below pick commands out by
// prefix. Numbers are parsed back and compared with the model's own fields. The site-types tests
// first change a model in place with use_site_types, so a default text must be taken before that
// call.
LammpsModel built_model(const ScratchDir& dir, int model)
{
    const RunState run = built_duplex(dir, "ACGTTGCAAGCT", model, 310, 150);
    return map_to_lammps(run.params, run.sys, run.contacts, run.settings.model_version, run.settings.solution);
}

// A line counts only if the text begins at column 0, since rfind with position 0 cannot match
// further in. Matches keep their script order, which lets callers compare whole sequences of
// commands. Continuation lines are found by including their leading spaces in the prefix.
std::vector<std::string> lines_starting(const std::string& text, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : lines_of(text))
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    return found;
}

// For commands that must occur once. The count check is not fatal: with no match the caller gets
// an empty string, with several the first, and the test goes on to its own comparison.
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
        // The base name itself holds a dot, so this also shows that the suffix is appended to the
        // whole name and nothing is cut at "seq".
        EXPECT_EQ(one_line(text, "read_data"), "read_data dup.seq.lammps.data extra/dihedral/types ${extra_types} "
                                               "extra/dihedral/per/atom ${extra_per_site}");
        // Set before the data file is read, and again after a restart is.
        const std::vector<std::string> pair_styles = lines_starting(text, "pair_style");
        // Fatal, because both entries are indexed just below.
        ASSERT_EQ(pair_styles.size(), 2u);
        EXPECT_EQ(pair_styles[0], pair_styles[1]);
        const std::vector<std::string> style = words_of(pair_styles[0]);
        std::vector<std::string> want = {"pair_style", "hybrid/overlay", "list", "dup.seq.lammps.pairs", "50", "check",
                                         "lj/cut", "50", "nm/cut", "50", "coul/debye"};
        // The fixed words fill indices 0 to 10; kappa and its cut-off must follow at 11 and 12.
        // The check has to be fatal and come first, or the range taken from style on the next line
        // could run past its end.
        ASSERT_GE(style.size(), want.size() + 2);
        EXPECT_EQ(std::vector<std::string>(style.begin(), style.begin() + long(want.size())), want);
        // Kappa is compared as a number and not as text, so the digits chosen by the writer do not
        // matter as long as they read back to the same double.
        EXPECT_TRUE(same_bits(read_double(style[want.size()]), m.kappa));
        EXPECT_EQ(style[want.size() + 1], "50");
        // An equivalence of two conditions: 15 words with "morse" at index 13 for 2009, and not so
        // for 2007. The size is tested first, so index 13 is read only when it exists.
        EXPECT_EQ(style.size() == want.size() + 4 && style[want.size() + 2] == "morse", model == 2009);
        EXPECT_EQ(lines_starting(text, "compute solvent").size(), model == 2009 ? 1u : 0u);
        EXPECT_EQ(one_line(text, "special_bonds"), "special_bonds lj 0 1 1 coul 0 1 1");
        EXPECT_EQ(one_line(text, "bond_style"), "bond_style hybrid class2 zero");
        // The order matters: class2 comes first in the script and charmm later, matching the two
        // ways the torsions are written.
        EXPECT_EQ(lines_starting(text, "dihedral_style"),
                  (std::vector<std::string>{"dihedral_style class2", "dihedral_style charmm"}));
        EXPECT_EQ(lines_starting(text, "dihedral_coeff *").size(), 5u);
        EXPECT_TRUE(same_bits(read_double(words_of(one_line(text, "dielectric"))[1]), m.dielectric));
        EXPECT_EQ(one_line(text, "dump frames all custom ${dump_every}"),
                  "dump frames all custom ${dump_every} ${dumpfile} id ${coords}");
        // zero yes: the centre of mass keeps its momentum, zero from the start.
        EXPECT_EQ(one_line(text, "fix thermostat"), "fix thermostat all langevin 310 310 ${damp} $(v_seed+step) zero yes");
        EXPECT_EQ(one_line(text, "if \"$(is_defined(variable,continue)) == 0\""),
                  "if \"$(is_defined(variable,continue)) == 0\" then "
                  "\"velocity all create 310 ${seed} dist gaussian mom yes rot yes\"");
    }
}

// One pair_coeff line per type pair and style, with the mapped coefficients.
TEST(WriteLammpsInput, PairCoefficientsOfEveryTypePair)
{
    ScratchDir dir;
    const LammpsModel m = built_model(dir, 2009);
    const std::string text = lammps_input_text(m, "b");
    EXPECT_EQ(one_line(text, "pair_coeff * *"), "pair_coeff * * list");
    // Starts at one for the "* * list" line, which carries no type numbers and so is not found by
    // any type pair's prefix.
    std::size_t expected_lines = 1;
    for (const LammpsTypePair& p : m.type_pair) {
        // The trailing space closes the second id; without it the prefix for types 1 and 1 would
        // also take the lines of 1 and 10, 11 and so on.
        const std::string ids = "pair_coeff " + std::to_string(p.ti) + " " + std::to_string(p.tj) + " ";
        SCOPED_TRACE(ids);
        const std::vector<std::string> lines = lines_starting(text, ids);
        expected_lines += lines.size();
        // Returns the words of this type pair's line for one style, the style name being word 3,
        // or an empty vector if there is none. The emptiness is then compared with the model's
        // flag, so both a lacking line and a surplus one fail.
        auto styled = [&](const std::string& style) -> std::vector<std::string> {
            for (const std::string& line : lines)
                if (words_of(line)[3] == style)
                    return words_of(line);
            return {};
        };
        std::vector<std::string> w = styled("lj/cut");
        ASSERT_EQ(w.empty(), !p.repulsion);
        if (p.repulsion) {
            // Four words of command, ids and style, then epsilon, sigma and the pair's own
            // cut-off. The fatal size check guards the indexing that follows.
            ASSERT_EQ(w.size(), 7u);
            EXPECT_TRUE(same_bits(read_double(w[4]), p.rep_epsilon) && same_bits(read_double(w[5]), p.rep_sigma) &&
                        same_bits(read_double(w[6]), p.rep_cut));
        }
        w = styled("nm/cut");
        ASSERT_EQ(w.empty(), !p.pairing);
        if (p.pairing) {
            ASSERT_EQ(w.size(), 8u);
            EXPECT_TRUE(same_bits(read_double(w[4]), p.pair_e0) && same_bits(read_double(w[5]), p.pair_r0));
            // The exponents are part of each line: this style is general, and 12 and 10 make it
            // the base-pairing form.
            EXPECT_EQ(w[6] + " " + w[7], "12 10");
        }
        // Just the four leading words: coul/debye takes its strength from the atoms' charges, so
        // the line has no coefficients.
        EXPECT_EQ(styled("coul/debye").size(), p.electrostatics ? 4u : 0u);
        w = styled("morse");
        ASSERT_EQ(w.empty(), !p.solvent);
        if (p.solvent) {
            ASSERT_EQ(w.size(), 7u);
            EXPECT_TRUE(same_bits(read_double(w[4]), p.solvent_d0) && same_bits(read_double(w[5]), p.solvent_alpha) &&
                        same_bits(read_double(w[6]), p.solvent_r0));
        }
    }
    // Closes the gap left by the loop, which only sees ids listed in the model: a line for a type
    // pair outside type_pair would make the total larger than the sum.
    EXPECT_EQ(lines_starting(text, "pair_coeff").size(), expected_lines);
    EXPECT_EQ(lines_starting(text, "pair_modify").size(), 2u);
}

TEST(WriteLammpsInput, PrintsTheNineTermsInKilojoules)
{
    const std::string text = lammps_input_text(small_model(), "b");
    const std::vector<std::string> printed = lines_starting(text, "print \"e_");
    // LAMMPS energies here are in kcal/mol, so 4.184 turns them into kJ/mol. Torsion and total are
    // printed from variables without that factor, so those variables have to hold kJ/mol already.
    const std::vector<std::string> want = {
        "print \"e_bond $(4.184*ebond:%.12f)\"",
        "print \"e_bend $(4.184*eangle:%.12f)\"",
        "print \"e_torsion $(v_e_torsion:%.12f)\"",
        "print \"e_stacking $(4.184*c_stacking:%.12f)\"",
        "print \"e_base_pairing $(4.184*c_pairing:%.12f)\"",
        "print \"e_excluded_volume $(4.184*c_exvol:%.12f)\"",
        "print \"e_electrostatic $(4.184*c_elec:%.12f)\"",
        "print \"e_solvent 0.000000000000\"",
        "print \"e_total $(v_e_total:%.12f)\"",
    };
    // Comparing the whole vector fixes the number of lines and their order as well as each
    // expression.
    EXPECT_EQ(printed, want); // the small model has no solvent pair
    // Computes are evaluated when thermo output asks for them; naming them in thermo_style keeps
    // the values used by the print commands current.
    for (const char* thermo : {"c_stacking", "c_pairing", "c_exvol", "c_elec", "ebond", "eangle", "edihed", "pe"})
        EXPECT_NE(one_line(text, "thermo_style").find(thermo), std::string::npos) << thermo;
}

// A restart does not keep the hybrid bond style's coefficients: the resumed
// branch sets every one again, as the data file gives it, the natives' zero
// type last (none in the site-types files, whose bond style is class2 alone).
TEST(WriteLammpsInput, ResumedRunSetsTheDataFilesBondCoefficients)
{
    ScratchDir dir;
    LammpsModel m = built_model(dir, 2009);
    // The order false, then true is needed: use_site_types changes m itself, so the default files
    // can only be checked on the first pass.
    for (const bool site_types : {false, true}) {
        SCOPED_TRACE(site_types);
        if (site_types)
            use_site_types(m);
        const std::string text = lammps_input_text(m, "b");
        const std::vector<std::string> lines = lines_of(text);
        const auto resume = std::find(lines.begin(), lines.end(), "read_restart ${continue}");
        ASSERT_NE(resume, lines.end());
        std::vector<std::string> set_again;
        // Takes only the unbroken run of bond_coeff lines directly after read_restart and drops
        // the command word, leaving text of the same shape as a data file row. A coefficient set
        // after any other command would not be collected and the comparison would fail.
        for (auto it = resume + 1; it != lines.end() && it->rfind("bond_coeff ", 0) == 0; ++it)
            set_again.push_back(it->substr(std::string("bond_coeff ").size()));
        std::vector<std::string> in_data;
        const std::vector<std::string> data = lines_of(lammps_data_text(m));
        // The section title names the bond style, so it differs between the two kinds of file.
        auto coeffs = std::find(data.begin(), data.end(), site_types ? "Bond Coeffs # class2" : "Bond Coeffs # hybrid");
        ASSERT_NE(coeffs, data.end());
        // Two steps on skip the title and the blank line under it; the next blank line ends the
        // section.
        for (auto it = coeffs + 2; it != data.end() && !it->empty(); ++it)
            in_data.push_back(*it);
        // The hybrid section has one row more than there are bonds, for the zero type. This count
        // also keeps two empty lists from passing as equal below.
        ASSERT_EQ(in_data.size(), m.bond.size() + (site_types ? 0 : 1));
        EXPECT_EQ(set_again, in_data);
    }
}

// The thermo lines' paired count: one variable a base pair, naming the atom
// ids of its two bases and their built distance to the last bit, summed in
// blocks; the box refused below twice the cut-off and skin.
TEST(WriteLammpsInput, OrderParametersAndTheSmallestBox)
{
    ScratchDir dir;
    LammpsModel m = built_model(dir, 2009);
    // Must be the same sequence as in built_model, since the pairs' site indices are put into that
    // model.
    const BuiltModel built = duplex_sites("ACGTTGCAAGCT");
    const OrderReference ref = order_reference(built);
    for (std::size_t k = 0; k < ref.base_first.size(); ++k)
        m.base_pair.push_back({ref.base_first[k], ref.base_partner[k], ref.built_distance[k]});
    const std::string text = lammps_input_text(m, "b");
    for (std::size_t k = 0; k < m.base_pair.size(); ++k) {
        // The space after the number keeps "bp1" from also matching bp10, bp11 and bp12, which
        // would break the single-line rule of one_line.
        const std::string line = one_line(text, "variable bp" + std::to_string(k + 1) + " ");
        // Site indices count from 0 and LAMMPS atom ids from 1.
        const std::string a = std::to_string(ref.base_first[k] + 1), b = std::to_string(ref.base_partner[k] + 1);
        for (const char* c : {"x", "y", "z"})
            EXPECT_NE(line.find(std::string(c) + "[" + a + "]-" + c + "[" + b + "]"), std::string::npos) << line;
        // The distance is the last factor of the expression, so it is what follows the final
        // asterisk, less the one closing character removed on the next line.
        const std::string tail = line.substr(line.rfind('*') + 1);
        EXPECT_TRUE(same_bits(read_double(tail.substr(0, tail.size() - 1)), ref.built_distance[k])) << line;
    }
    // Twelve pairs fit in one block, so bps1 holds them all and the paired variable below is a sum
    // of a single block.
    EXPECT_EQ(one_line(text, "variable bps1 "), "variable bps1 equal \"v_bp1+v_bp2+v_bp3+v_bp4+v_bp5+v_bp6+v_bp7+"
                                                 "v_bp8+v_bp9+v_bp10+v_bp11+v_bp12\"");
    EXPECT_EQ(one_line(text, "variable paired "), "variable paired equal \"v_bps1\"");
    EXPECT_NE(one_line(text, "thermo_style").find(" v_paired v_separation"), std::string::npos);
    // 2 × (50 + 2): the cut-off written in the pair styles plus a skin of 2, doubled.
    EXPECT_EQ(lammps_min_box(m), 104.0);
    EXPECT_EQ(one_line(text, "if \"${box} != 0 && ${box} < 104\""), "if \"${box} != 0 && ${box} < 104\" then &");
}

// Each torsion's two charmm terms and the constant the printed terms add back
// give its class2 energy K1 (1 - cos(phi - phi1)) at every angle; the second
// term is a dihedral of the torsion's own four sites.
TEST(WriteLammpsInput, CharmmTorsionsGiveTheClass2Energy)
{
    ScratchDir dir;
    const LammpsModel m = built_model(dir, 2009);
    const std::string text = lammps_input_text(m, "b");
    const std::size_t n = m.dihedral.size();
    ASSERT_GT(n, 0u);
    // Indexed by torsion. Type t + 1 fills ka[t] and type n + t + 1 fills kb[t], so a script has
    // 2n types for n torsions.
    std::vector<double> ka(n), kb(n);
    for (const std::string& line : lines_starting(text, "dihedral_coeff ")) {
        const std::vector<std::string> w = words_of(line);
        // The wildcard lines set no torsion's own constants, and "*" could not be parsed as a type
        // number.
        if (w[1] == "*")
            continue;
        ASSERT_EQ(w.size(), 6u) << line;
        const std::size_t type = std::stoul(w[1]);
        // Has to be fatal, as the type is used to index ka and kb.
        ASSERT_TRUE(type >= 1 && type <= 2 * n) << line;
        // Multiplicity 1, phase, and weight 0. Phase 0 gives the cos(phi) term and phase 90 the
        // sin(phi) term; together they can express a cosine with any phi1.
        EXPECT_EQ(w[3] + " " + w[4] + " " + w[5], type <= n ? "1 0 0" : "1 90 0") << line;
        (type <= n ? ka[type - 1] : kb[type - n - 1]) = read_double(w[2]);
    }
    const std::vector<std::string> created = lines_starting(text, "create_bonds single/dihedral ");
    ASSERT_EQ(created.size(), n);
    double shift = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const LammpsDihedral& d = m.dihedral[t];
        EXPECT_EQ(created[t], "create_bonds single/dihedral " + std::to_string(n + t + 1) + " " +
                                  std::to_string(d.i + 1) + " " + std::to_string(d.j + 1) + " " +
                                  std::to_string(d.k + 1) + " " + std::to_string(d.l + 1));
        // Expanding the class2 form gives ka = -K1 cos(phi1) and kb = -K1 sin(phi1), but each
        // charmm term also adds its own constant, so K1 - ka - kb is left over. With K1 = 2 and
        // phi1 = 90: ka = 0, kb = -2, the constant is 4, and at phi = 90 the sum is -2 × 2 + 4 =
        // 0, as class2 gives.
        shift += d.k1 - ka[t] - kb[t];
        for (double phi : {-180.0, -97.5, 0.0, 33.0, 90.0, 179.0}) {
            const double r = phi * M_PI / 180, r1 = d.phi1 * M_PI / 180;
            const double class2 = d.k1 * (1 - std::cos(r - r1));
            const double charmm = ka[t] * (1 + std::cos(r)) + kb[t] * (1 + std::cos(r - M_PI / 2));
            EXPECT_NEAR(charmm + (d.k1 - ka[t] - kb[t]), class2, 1e-12 * (1 + std::abs(d.k1))) << t << " " << phi;
        }
    }
    const std::string printed = one_line(text, "if \"${fast_torsions} > 0\" then \"variable e_torsion");
    // Skips the eight characters of "(edihed+" and reads up to the closing bracket: the total
    // constant over all torsions, which the script adds to the charmm energy.
    const std::string written = printed.substr(printed.find("(edihed+") + 8);
    EXPECT_NEAR(read_double(written.substr(0, written.find(')'))), shift, 1e-9 * std::abs(shift));
}

// The pair terms of the site-types files as the engine reads them: the atom
// types of the data file, then every pair_coeff line of hybrid/overlay in
// order (a range "a*b", or one type; type pairs i <= j of the two ranges, as
// pair_coeff fills them; "none" clears the type pair's earlier styles), then
// every site pair but the bonded ones (special_bonds lj 0 coul 0) through
// the styles of its type pair. kJ/mol, the non-bonded terms alone.
struct PairStyle {
    std::string name;          // "lj/cut 1", "lj/cut 2", "nm/cut", "coul/debye", "morse"
    std::vector<double> coeff; // as written
};

// "3*7" gives 3 and 7, "5" gives 5 and 5. Both ends must be written: a bare "*" would leave stoi
// an empty string and throw.
std::pair<int, int> range_of(const std::string& word)
{
    const std::size_t star = word.find('*');
    if (star == std::string::npos)
        return {std::stoi(word), std::stoi(word)};
    return {std::stoi(word.substr(0, star)), std::stoi(word.substr(star + 1))};
}

// Collects the styles of each type pair from the script, then sums over site pairs directly,
// without neighbour lists or periodic images. Types come from the data file, while charges, bonds,
// kappa, dielectric and the cut-off come from the model.
BoxEnergy site_types_pair_energy(const LammpsModel& m, const std::string& script, const std::string& data,
                                 const std::vector<Position>& at)
{
    namespace ref = lammps_reference;
    const DataFile d = parse_data_file(data);
    std::vector<int> type;
    // Word 2 of an atom row is its type. Types are stored in row order and later looked up by site
    // index, so the rows must stand in the order of the positions in `at`.
    for (const std::string& line : d.section.at("Atoms"))
        type.push_back(std::stoi(words_of(line)[2]));
    std::map<std::pair<int, int>, std::vector<PairStyle>> styles;
    for (const std::string& line : lines_starting(script, "pair_coeff ")) {
        const std::vector<std::string> w = words_of(line);
        const auto [ilo, ihi] = range_of(w[1]);
        const auto [jlo, jhi] = range_of(w[2]);
        PairStyle style;
        std::size_t next = 4;
        style.name = w[3];
        // hybrid/overlay numbers the instances of a style used twice, so here word 4 is the
        // instance and the coefficients start at word 5. The number becomes part of the name to
        // keep the two apart.
        if (style.name == "lj/cut") {
            style.name += " " + w[4];
            next = 5;
        }
        for (std::size_t k = next; k < w.size(); ++k)
            style.coeff.push_back(read_double(w[k]));
        int set = 0;
        for (int i = ilo; i <= ihi; ++i)
            for (int j = std::max(jlo, i); j <= jhi; ++j) {
                std::vector<PairStyle>& here = styles[{i, j}];
                // Line order counts: "none" removes what earlier lines gave this type pair, and
                // later lines can add to it again.
                if (style.name == "none")
                    here.clear();
                else
                    here.push_back(style);
                ++set;
            }
        // A range such as 5 with 1*3 has no pair with i <= j, so the line would set nothing.
        EXPECT_GT(set, 0) << "a line the engine refuses: " << line;
    }
    std::set<std::pair<int, int>> bonded;
    // Stored with the smaller site first, to match the i < j order of the loop below.
    for (const LammpsBond& b : m.bond)
        bonded.insert({std::min(b.i, b.j), std::max(b.i, b.j)});
    const double cut2 = m.cutoff * m.cutoff;
    BoxEnergy e;
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j) {
            if (bonded.count({int(i), int(j)}) != 0)
                continue;
            const auto found = styles.find({std::min(type[i], type[j]), std::max(type[i], type[j])});
            // Not an ASSERT, because those return without a value and this function must return
            // one; hence the separate test and continue.
            EXPECT_NE(found, styles.end()) << "no pair_coeff for sites " << i + 1 << " and " << j + 1;
            if (found == styles.end())
                continue;
            const double r2 = ref::distance2(at[i], at[j]), r = std::sqrt(r2);
            for (const PairStyle& p : found->second) {
                const std::vector<double>& c = p.coeff;
                if (p.name == "lj/cut 1" || p.name == "lj/cut 2") {
                    // Uses the line's own cut-off c[2], not the model's, and subtracts the energy
                    // there, as "shift yes" does. Instance 1 counts as excluded volume and
                    // instance 2 as stacking, the same assignment that the script's computes are
                    // checked for.
                    if (r2 < c[2] * c[2])
                        (p.name == "lj/cut 1" ? e.nonbonded.e_excluded_volume : e.nonbonded.e_stacking) +=
                            ref::lj126(c[0], c[1], r2) - ref::lj126(c[0], c[1], c[2] * c[2]);
                } else if (r2 < cut2 && p.name == "nm/cut") {
                    // Also shifted to zero at the cut-off, whereas the Debye and Morse terms below
                    // are left unshifted.
                    e.nonbonded.e_base_pairing += ref::nm_12_10(c[0], c[1], r2) - ref::nm_12_10(c[0], c[1], cut2);
                } else if (r2 < cut2 && p.name == "coul/debye") {
                    e.nonbonded.e_electrostatic += lammps_coulomb * m.site[i].charge * m.site[j].charge *
                                                   std::exp(-m.kappa * r) / (m.dielectric * r);
                } else if (r2 < cut2 && p.name == "morse") {
                    e.nonbonded.e_solvent += ref::morse(c[0], c[1], c[2], r);
                }
            }
        }
    NonbondedSums& nb = e.nonbonded;
    // The sums so far are in kcal/mol; the reference energies they are compared with are in
    // kJ/mol.
    for (double* t : {&nb.e_stacking, &nb.e_base_pairing, &nb.e_excluded_volume, &nb.e_electrostatic, &nb.e_solvent})
        *t *= 4.184;
    return e;
}

// One atom type per site: the script read as the engine reads it gives the
// pair terms of the default files (whose styles the model's terms are
// checked against), at the built positions and displaced ones, for a
// sequence with every base and one without G and C (no lines for types
// without sites); both lj/cut instances shifted; no pair list.
TEST(WriteLammpsInput, SiteTypesGiveThePairTermsOfTheDefaultFiles)
{
    struct Case {
        const char* sequence;
        int model;
        double amplitude; // Å
    } cases[] = {{"ACGTTGCAAGCT", 2009, 0}, {"ACGTTGCAAGCT", 2009, 1.5}, {"ACGTTGCAAGCT", 2007, 0.5},
                 {"AATTTAAT", 2009, 1.5},   {"AC", 2007, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sequence) + " " + std::to_string(c.model) + " " + std::to_string(c.amplitude));
        ScratchDir dir;
        const RunState run = built_duplex(dir, c.sequence, c.model, 310, 150);
        const LammpsModel plain =
            map_to_lammps(run.params, run.sys, run.contacts, run.settings.model_version, run.settings.solution);
        // A copy, so that plain keeps the default types and can still feed the reference energy.
        LammpsModel sites = plain;
        use_site_types(sites);
        const std::string script = lammps_input_text(sites, "b");
        EXPECT_EQ(lines_starting(script, "pair_style hybrid/overlay lj/cut 50 lj/cut 50 nm/cut 50 ").size(), 2u);
        EXPECT_EQ(lines_starting(script, "pair_modify pair lj/cut 1 shift yes").size(), 1u);
        EXPECT_EQ(lines_starting(script, "pair_modify pair lj/cut 2 shift yes").size(), 1u);
        EXPECT_EQ(one_line(script, "compute stacking"), "compute stacking all pair lj/cut 2");
        EXPECT_EQ(one_line(script, "compute exvol"), "compute exvol all pair lj/cut 1");
        EXPECT_EQ(one_line(script, "bond_style"), "bond_style class2");
        EXPECT_TRUE(lines_starting(script, "pair_coeff * * list").empty());

        // Seeded anew for each case, so a case's displacements do not depend on the cases before
        // it.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> shift(-c.amplitude, c.amplitude);
        std::vector<Position> at;
        // Braces fix the order of the three draws as x, y, z. With amplitude 0 nothing is drawn
        // and the built coordinates are used unchanged.
        for (const LammpsSite& s : plain.site)
            at.push_back(c.amplitude > 0 ? Position{s.x + shift(random), s.y + shift(random), s.z + shift(random)}
                                         : Position{s.x, s.y, s.z});
        const BoxEnergy want = lammps_reference_energy(plain, at);
        const BoxEnergy got = site_types_pair_energy(sites, script, lammps_data_text(sites), at);
        const std::pair<const char*, std::pair<double, double>> terms[] = {
            {"stacking", {got.nonbonded.e_stacking, want.nonbonded.e_stacking}},
            {"base pairing", {got.nonbonded.e_base_pairing, want.nonbonded.e_base_pairing}},
            {"excluded volume", {got.nonbonded.e_excluded_volume, want.nonbonded.e_excluded_volume}},
            {"electrostatic", {got.nonbonded.e_electrostatic, want.nonbonded.e_electrostatic}},
            {"solvent", {got.nonbonded.e_solvent, want.nonbonded.e_solvent}},
        };
        // The tolerance is absolute near zero and relative for large terms, so a term that should
        // vanish, such as solvent under 2007, can be compared too.
        for (const auto& [name, values] : terms)
            EXPECT_NEAR(values.first, values.second, 1e-10 * (1 + std::abs(values.second))) << name;
        // Without this, two energies that were both zero would agree and prove nothing.
        EXPECT_NE(want.nonbonded.e_stacking, 0);
        if (c.amplitude >= 1.5) {
            EXPECT_GT(want.nonbonded.e_excluded_volume, 0); // natives within the excluded volume's reach
        }
    }
}

// The default files refuse a periodic box, naming the option; the
// site-types files take one of 104 Å and more.
TEST(WriteLammpsInput, OnlyTheSiteTypesFilesTakeAPeriodicBox)
{
    LammpsModel m = small_model();
    const std::string plain = lammps_input_text(m, "b");
    const std::string refusal = one_line(plain, "  \"print 'ERROR: box ${box} refused:");
    EXPECT_NE(refusal.find("periodic images"), std::string::npos);
    EXPECT_NE(refusal.find("--site-types"), std::string::npos);
    const std::vector<std::string> lines = lines_of(plain);
    const auto at = std::find(lines.begin(), lines.end(), refusal);
    // Both neighbours of the refusal are read next, so it must be neither the first nor the last
    // line.
    ASSERT_TRUE(at != lines.begin() && at + 1 != lines.end());
    // The three lines form one command: the condition, the message and the quit, joined by "&".
    EXPECT_EQ(*(at - 1), "if \"${box} > 0\" then &");
    EXPECT_EQ(*(at + 1), "  \"quit 1\"");
    use_site_types(m);
    const std::string sites = lammps_input_text(m, "b");
    EXPECT_TRUE(lines_starting(sites, "  \"print 'ERROR: box ${box} refused:").empty());
    // Taking a periodic box does not lift the lower limit; a box between 0 and 104 is still turned
    // away.
    EXPECT_EQ(lines_starting(sites, "if \"${box} != 0 && ${box} < 104\"").size(), 1u);
    EXPECT_EQ(sites.find(".lammps.pairs"), std::string::npos);
}

TEST(WriteLammpsInput, NoDihedralCoefficientsWithoutDihedrals)
{
    // With no torsions even the wildcard dihedral_coeff lines must go, since there is no dihedral
    // type for them to set.
    LammpsModel m = small_model();
    m.dihedral.clear();
    EXPECT_EQ(lines_starting(lammps_input_text(m, "b"), "dihedral_coeff").size(), 0u);
}

} // namespace
} // namespace quenlix::test
