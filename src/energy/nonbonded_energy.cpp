// nonbonded_energy: native-contact Lennard-Jones (stacking), 12-10 base
// pairing, excluded volume, screened electrostatics and the sugar-sugar
// solvent-induced term, in one pass over the neighbour list; and the two
// solution-dependent terms again from a list of the pairs that carry them.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "core/exit_status.h"
#include "core/fail.h"
#include "energy/charged_pair_index.h"
#include "energy/energy.h"
#include "energy/model_constants.h"
#include "energy/pair_terms.h"

namespace quenlix {

namespace {

// One pass over the neighbour list, every term.
NonbondedSums nonbonded_pass(const NonbondedInputs& in)
{
    const Solution& cond = in.solution;
    const std::span<const Atom> atom = in.sites;
    const std::span<const SiteParams> pott = in.pott;
    const NeighborList& nl = in.nlist;
    const int nsite = int(atom.size());
    const double rc2 = in.rc2;
    // What depends only on the model, the solution and the cut-off is worked out once here rather
    // than for each pair.
    const PairConstants pc = pair_constants(in.epsilon, in.model_version, cond, rc2);

    double stack = 0, shift = 0, bp = 0, exvol = 0, elec = 0, solv = 0;
    // `nl.sig` has entries for native contacts only, in list order, so it needs a counter of its
    // own beside the list index.
    std::size_t native = 0; // next entry of nl.sig

    // Partners have a higher index than j, so the last site has none to visit. With zero or one
    // site the loop does not run and the sums stay zero.
    for (int j = 0; j + 1 < nsite; ++j) {
        const Atom& aj = atom[std::size_t(j)];
        // The partners of all sites share one flat array: with start 10 and count 3, site j owns
        // entries 10, 11 and 12.
        const std::size_t first = nl.start[std::size_t(j)];
        for (int m = 0; m < nl.count[std::size_t(j)]; ++m) {
            const std::size_t e = first + std::size_t(m);
            const int k = nl.list[e];
            const int x = nl.xflag[e];
            double sigma = 0;
            // The counter must advance before the cut-off test below. If a native pair beyond the
            // cut-off were skipped first, each later native pair would read the sigma of an
            // earlier one.
            if (is_native_contact(x))
                sigma = nl.sig[native++];

            const Atom& ak = atom[std::size_t(k)];
            double dx = aj.x - ak.x;
            double dy = aj.y - ak.y;
            double dz = aj.z - ak.z;
            double r2 = dx * dx + dy * dy + dz * dz;
            // Comparing squares spares a square root. The list reaches further than the cut-off:
            // with a cut-off of 50 Å, `rc2` is 2500 and a listed pair at 51 Å (2601) is dropped
            // here, while one at exactly 50 Å is kept.
            if (r2 > rc2)
                continue;

            const LjPair& p = ljset_at(in.ljset, aj.type, ak.type);
            // Which solution terms the pair receives is settled first, because the choice of its
            // short-range term takes that answer as an input.
            const SolutionTerms t = solution_terms_of(x, p.kind, pc.model_2009);
            const ShortRange sr = short_range_of(pc, x, p, t, r2);
            switch (sr.term) {
            case ShortTerm::stacking: {
                double add_stack, add_shift;
                // The term and its shift go to separate accumulators and are subtracted once after
                // the loop. Subtracting pair by pair would round differently.
                native_lj_terms(pc, sigma, r2, add_stack, add_shift);
                stack += add_stack;
                shift += add_shift;
                break;
            }
            case ShortTerm::base_pairing:
                bp += base_pairing_term(pc, sr.s2, sr.eps_bp, r2);
                break;
            case ShortTerm::repulsion:
                exvol += repulsion_term(pc, sr.s2, r2);
                break;
            case ShortTerm::none:
                break;
            }

            double K = charge_product(pott, j, k);
            // The square root is left until a term needs the distance itself; the short-range
            // terms work from `r2` alone.
            bool charged = adds_electrostatics(t, K);
            if (!t.solvent && !charged)
                continue;
            double r = std::sqrt(r2);
            // Salt factor and depth unit are multiplied together before the length factor comes
            // in. The passes over stored pairs use the same grouping, which their bit-for-bit
            // agreement rests on.
            if (t.solvent)
                solv += solvent_term(pc.fsalt * pc.eps_sol,
                                     strand_length_factor(shorter_strand(in.residue, in.mol, aj, ak)), solvent_shape(r));
            if (charged)
                elec += electrostatic_term(K, pc.dielectric, pc.kappa, r);
        }
    }

    NonbondedSums sums;
    sums.e_stacking = stack - shift;
    sums.e_excluded_volume = exvol;
    sums.e_base_pairing = bp;
    sums.e_electrostatic = elec;
    sums.e_solvent = solv;
    // The total is formed from the fields of `sums`, so the five terms have to be set before this
    // line.
    sums.e_nonbonded = nonbonded_total(sums);
    return sums;
}

// Walks the neighbour list as the full pass does and files each pair that
// carries a solution-dependent term.
void collect_solution_pairs(const NonbondedInputs& in, SolutionPairs& out)
{
    // The sigma of a native contact is not needed here, so no counter runs beside the list; the
    // flag alone decides which terms the pair receives.
    const std::span<const Atom> atom = in.sites;
    const std::span<const SiteParams> pott = in.pott;
    const NeighborList& nl = in.nlist;
    const int nsite = int(atom.size());
    const double rc2 = in.rc2;
    const bool model_2009 = in.model_version == 2009;

    for (int j = 0; j + 1 < nsite; ++j) {
        const Atom& aj = atom[std::size_t(j)];
        const std::size_t first = nl.start[std::size_t(j)];
        for (int m = 0; m < nl.count[std::size_t(j)]; ++m) {
            const std::size_t e = first + std::size_t(m);
            const int k = nl.list[e];
            const Atom& ak = atom[std::size_t(k)];
            double dx = aj.x - ak.x;
            double dy = aj.y - ak.y;
            double dz = aj.z - ak.z;
            double r2 = dx * dx + dy * dy + dz * dz;
            // The same test on the same expression as in the full pass, so both accept exactly the
            // same pairs.
            if (r2 > rc2)
                continue;

            const int kind = ljset_at(in.ljset, aj.type, ak.type).kind;
            const SolutionTerms t = solution_terms_of(nl.xflag[e], kind, model_2009);
            double K = charge_product(pott, j, k);
            bool charged = adds_electrostatics(t, K);
            if (!t.solvent && !charged)
                continue;
            double r = std::sqrt(r2);
            // Neither number depends on salt, dielectric constant or Debye length, so one stored
            // pair serves any condition. A pair may be filed in both lists.
            if (t.solvent)
                out.solvent.push_back(
                    SolventPair{strand_length_factor(shorter_strand(in.residue, in.mol, aj, ak)), solvent_shape(r)});
            if (charged)
                out.charged.push_back(ChargedPair{r, K});
        }
    }
}

} // namespace

// The result refers to the box's neighbour list and tables without owning them, so the box must
// outlive it and its list must already match the current positions.
NonbondedInputs nonbonded_inputs(const SystemState& sys, double epsilon, int model_version, const Solution& solution)
{
    return NonbondedInputs{.sites = site_list(sys),
                           .pott = sys.pott,
                           .residue = sys.residue,
                           .mol = sys.mol,
                           .nlist = sys.nlist,
                           .ljset = sys.ljset,
                           .rc2 = sys.box.rc2,
                           .epsilon = epsilon,
                           .model_version = model_version,
                           .solution = solution};
}

NonbondedSums nonbonded_energy(const NonbondedInputs& in) { return nonbonded_pass(in); }

SolutionPairs solution_pairs(const NonbondedInputs& in)
{
    // The model and energy unit travel with the pairs, since the later evaluation rebuilds the
    // salt factor and depth unit from them.
    SolutionPairs pairs;
    pairs.model_version = in.model_version;
    pairs.epsilon = in.epsilon;
    try {
        collect_solution_pairs(in, pairs);
    } catch (const std::bad_alloc&) {
        // Drops the partly filled lists, giving their memory back before the failure is reported.
        pairs = SolutionPairs{};
        fail(exit_no_memory, "ERROR: cannot allocate memory for solution pairs\n");
    }
    return pairs;
}

void index_charged_pairs(SolutionPairs& pairs)
{
    // An empty list also counts as not indexed, so it gets past this test and is stopped by the `n
    // == 0` test below.
    if (charged_indexed(pairs))
        return;
    pairs.distinct_charged.clear();
    const std::size_t n = pairs.charged.size();
    // The numbers are stored in 32 bits. A longer list stays unindexed, and the evaluation then
    // takes its pair-by-pair branch with the same result.
    if (n == 0 || n > std::size_t(UINT32_MAX) - 2)
        return;
    try {
        // The index hands back a pair's number and the distinct list grows as new pairs are met:
        // pairs a, b, a give the numbers 0, 1, 0 and the distinct list a, b.
        ChargedPairIndex index;
        pairs.charged_value.resize(n);
        for (std::size_t p = 0; p < n; ++p)
            pairs.charged_value[p] = index.number_of(pairs.charged[p], pairs.distinct_charged);
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for solution pairs\n");
    }
}

NonbondedSums nonbonded_solution_terms(const SolutionPairs& pairs, const Solution& conditions,
                                       const NonbondedSums& fixed)
{
    // The same products, grouped as the full pass groups them:
    // S = (fsalt * eps_sol) * length factor.
    const double fsalt_eps = salt_factor(pairs.model_version, conditions.salt_molar) *
                             solvent_epsilon(pairs.model_version, pairs.epsilon);
    const double kappa = 1.0 / conditions.debye_length; // 1/Å
    const double dielectric = conditions.dielectric;

    double solv = 0;
    for (const SolventPair& p : pairs.solvent)
        solv += solvent_term(fsalt_eps, p.length_factor, p.shape);
    double elec = 0;
    if (charged_indexed(pairs)) {
        // Each distinct pair's term is computed once, then added for each pair in list order. With
        // numbers 0, 1, 0 the sum is v0 + v1 + v0; forming 2·v0 + v1 instead could round
        // differently.
        std::vector<double> value(pairs.distinct_charged.size());
        for (std::size_t d = 0; d < value.size(); ++d)
            value[d] = electrostatic_term(pairs.distinct_charged[d].K, dielectric, kappa, pairs.distinct_charged[d].r);
        for (std::uint32_t v : pairs.charged_value)
            elec += value[v];
    } else {
        for (const ChargedPair& p : pairs.charged)
            elec += electrostatic_term(p.K, dielectric, kappa, p.r);
    }

    // Stacking, excluded volume and base pairing do not depend on the solution and come over from
    // `fixed`; its other three fields are replaced below.
    NonbondedSums sums = fixed;
    sums.e_electrostatic = elec;
    sums.e_solvent = solv;
    sums.e_nonbonded = nonbonded_total(sums);
    return sums;
}

// Conditions four at a time: one pass over the pairs carries the four
// conditions' sums side by side, each added in the pairs' order as the
// one-condition pass adds it.
void nonbonded_solution_terms(const SolutionPairs& pairs, std::span<const Solution> conditions,
                              const NonbondedSums& fixed, std::span<NonbondedSums> out)
{
    constexpr std::size_t group = 4;
    const bool indexed = charged_indexed(pairs);
    // Declared outside the loop so that each group of conditions reuses the same storage.
    std::vector<double> value;
    for (std::size_t first = 0; first < conditions.size(); first += group) {
        const std::size_t count = std::min(group, conditions.size() - first);
        // A last group of fewer than four goes through the one-condition overload. Ten conditions
        // make groups at 0 and 4, then conditions 8 and 9 are done singly.
        if (count < group) {
            for (std::size_t c = first; c < conditions.size(); ++c)
                out[c] = nonbonded_solution_terms(pairs, conditions[c], fixed);
            return;
        }
        // The sums are declared inside the loop so that they start from zero for each group.
        double fsalt_eps[group], kappa[group], dielectric[group], solv[group] = {}, elec[group] = {};
        for (std::size_t g = 0; g < group; ++g) {
            const Solution& cond = conditions[first + g];
            fsalt_eps[g] = salt_factor(pairs.model_version, cond.salt_molar) *
                           solvent_epsilon(pairs.model_version, pairs.epsilon);
            kappa[g] = 1.0 / cond.debye_length;
            dielectric[g] = cond.dielectric;
        }
        for (const SolventPair& p : pairs.solvent)
            for (std::size_t g = 0; g < group; ++g)
                solv[g] += solvent_term(fsalt_eps[g], p.length_factor, p.shape);
        if (indexed) {
            const std::size_t distinct = pairs.distinct_charged.size();
            // The four conditions' terms of one distinct pair lie side by side: pair 3 under
            // condition 2 is at 3 · 4 + 2 = 14.
            value.resize(group * distinct);
            for (std::size_t d = 0; d < distinct; ++d)
                for (std::size_t g = 0; g < group; ++g)
                    value[d * group + g] = electrostatic_term(pairs.distinct_charged[d].K, dielectric[g], kappa[g],
                                                              pairs.distinct_charged[d].r);
            for (std::uint32_t v : pairs.charged_value)
                for (std::size_t g = 0; g < group; ++g)
                    elec[g] += value[std::size_t(v) * group + g];
        } else {
            for (const ChargedPair& p : pairs.charged)
                for (std::size_t g = 0; g < group; ++g)
                    elec[g] += electrostatic_term(p.K, dielectric[g], kappa[g], p.r);
        }
        for (std::size_t g = 0; g < group; ++g) {
            NonbondedSums sums = fixed;
            sums.e_electrostatic = elec[g];
            sums.e_solvent = solv[g];
            sums.e_nonbonded = nonbonded_total(sums);
            // `out` must have room for at least as many entries as there are conditions; entry c
            // belongs to condition c.
            out[first + g] = sums;
        }
    }
}

// The listing does not read `in.solution`, so only `conditions` matters. The pairs are listed anew
// at each call; for many conditions, list them once and use the overloads that take the pairs.
NonbondedSums nonbonded_solution_terms(const NonbondedInputs& in, const Solution& conditions,
                                       const NonbondedSums& fixed)
{
    return nonbonded_solution_terms(solution_pairs(in), conditions, fixed);
}

} // namespace quenlix
