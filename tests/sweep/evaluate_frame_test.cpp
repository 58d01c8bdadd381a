// The energy at given coordinates: the bonded terms of displaced sites by
// hand, whole frames of displaced duplexes against the plain evaluation, the
// set-up's own coordinates against the plain sweep, and the frames of a file
// in threads against a serial run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "energy/energy_fixture.h"
#include "fixtures/plain_model.h"
#include "pipeline/pipeline.h"
#include "pipeline/run_state.h"
#include "sweep/sweep.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every field of two energy records, bit for bit.
void expect_same_energy(const BoxEnergy& got, const BoxEnergy& want, const std::string& what)
{
    const struct {
        const char* name;
        double got, want;
    } terms[] = {
        {"e_bond", got.e_bond, want.e_bond},
        {"e_bend", got.e_bend, want.e_bend},
        {"e_torsion", got.e_torsion, want.e_torsion},
        {"e_stacking", got.nonbonded.e_stacking, want.nonbonded.e_stacking},
        {"e_base_pairing", got.nonbonded.e_base_pairing, want.nonbonded.e_base_pairing},
        {"e_excluded_volume", got.nonbonded.e_excluded_volume, want.nonbonded.e_excluded_volume},
        {"e_electrostatic", got.nonbonded.e_electrostatic, want.nonbonded.e_electrostatic},
        {"e_solvent", got.nonbonded.e_solvent, want.nonbonded.e_solvent},
        {"e_nonbonded", got.nonbonded.e_nonbonded, want.nonbonded.e_nonbonded},
        {"e_total", got.e_total, want.e_total},
    };
    for (const auto& t : terms)
        EXPECT_TRUE(same_bits(t.got, t.want)) << what << ", " << t.name << ": " << t.got << " != " << t.want;
}

NativeState native_of(const RunState& run)
{
    return NativeState{run.sys, run.contacts, run.settings.model_version, run.settings.capacities,
                       contact_shape(run.contacts, run.sys.table, site_list(run.sys).size())};
}

Frame frame_of(const std::vector<Vec3>& sites, int number = 1)
{
    Frame frame;
    frame.number = number;
    frame.site = sites;
    return frame;
}

std::vector<Vec3> positions_of(const RunState& run)
{
    std::vector<Vec3> r;
    for (const Atom& a : site_list(run.sys))
        r.push_back({a.x, a.y, a.z});
    return r;
}

// Every site moved by a uniform random amount in [-amplitude, amplitude] Å
// along each axis.
std::vector<Vec3> displaced(const std::vector<Vec3>& sites, double amplitude, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    std::vector<Vec3> r = sites;
    for (Vec3& v : r) {
        v.x += d(rng);
        v.y += d(rng);
        v.z += d(rng);
    }
    return r;
}

std::vector<SweepRow> conditions_of(int model, std::vector<double> temperatures, std::vector<double> salts_mM)
{
    SweepOptions o;
    o.model_version = model;
    o.temperatures = std::move(temperatures);
    o.salts_mM = std::move(salts_mM);
    return sweep_conditions(o);
}

// The rows of the frame, found by the sites' trees and, the same bit for
// bit, by a neighbour list of the frame.
std::vector<SweepRow> evaluated(const RunState& run, const Frame& frame, const std::vector<SweepRow>& conditions)
{
    NativeState native = native_of(run);
    std::vector<SweepRow> by_trees, by_list;
    FrameWork work;
    evaluate_frame(native, frame, conditions, work, by_trees);
    // The list merged with the table, as for a table in pair order that the
    // trees would not serve.
    native.shape = ContactShape{.by_trees = false, .in_pair_order = contacts_in_pair_order(run.contacts, run.sys.table)};
    FrameWork list_work;
    evaluate_frame(native, frame, conditions, list_work, by_list);
    EXPECT_EQ(by_trees.size(), by_list.size());
    for (std::size_t k = 0; k < std::min(by_trees.size(), by_list.size()); ++k)
        expect_same_energy(by_trees[k].energy, by_list[k].energy, "by the trees and by the list");
    return by_trees;
}

// A chain of phosphates 0-1-2-3 (a right angle at 1 and at 2, trans about
// 1-2) and a sugar 4 far away, all uncharged, with their native bonds, bends
// and torsion, and a repulsion of sigma 4 Å between the two types. The
// bonded pairs are in the contact table, so that only the terms named act.
RunState hand_chain(int model)
{
    RunState run = make_box({{0, 0, 0, 1}, {4, 0, 0, 1}, {4, 4, 0, 1}, {8, 4, 0, 1}, {0, -20, 0, 2}}, model);
    run.settings.capacities = unlimited_capacities;
    SystemState& sys = run.sys;
    sys.bond = {Bond{0, 1, 4.0, 0}, Bond{1, 2, 4.0, 0}, Bond{2, 3, 4.0, 0}};
    sys.nbond = 3;
    sys.bend = {Bend{0, 1, 2, std::acos(0.0), 0}, Bend{1, 2, 3, std::acos(0.0), 0}};
    sys.nbend = 2;
    Torsion t;
    t.i = 0, t.j = 1, t.k = 2, t.l = 3;
    t.delta[0] = dihedral_angle({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {8, 4, 0}) + std::acos(-1.0);
    sys.tors = {t};
    sys.ntors = 1;
    add_contact(run, 0, 1, contact_bonded, 0);
    add_contact(run, 1, 2, contact_bonded, 0);
    add_contact(run, 2, 3, contact_bonded, 0);
    for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}}) {
        LjPair& p = ljset_at(sys.ljset, a, b);
        p.kind = contact_none;
        p.sigma = 4.0;
        p.cut2 = 16.0 / (inv_sixth_root_two * inv_sixth_root_two);
    }
    return run;
}

TEST(EvaluateFrame, DisplacedSitesByHand)
{
    const double alpha = 0.05, beta = 0.3; // rad
    struct Case {
        const char* what;
        int site;
        Vec3 to;
        double bond, bend, torsion, excluded; // in units of eps (bend and torsion: of the model's constant)
    } cases[] = {
        {"at the native sites", 0, {0, 0, 0}, 0, 0, 0, 0},
        {"bond 0-1 stretched by 0.1 Å", 0, {-0.1, 0, 0}, 0.1 * 0.1 + 100 * (0.1 * 0.1) * (0.1 * 0.1), 0, 0, 0},
        {"bond 0-1 compressed by 0.2 Å", 0, {0.2, 0, 0}, 0.2 * 0.2 + 100 * (0.2 * 0.2) * (0.2 * 0.2), 0, 0, 0},
        {"angle 0-1-2 opened by alpha in its plane", 0, {4 - 4 * std::cos(alpha), -4 * std::sin(alpha), 0}, 0,
         alpha * alpha, 0, 0},
        {"site 0 turned by beta about the axis 1-2", 0, {4 - 4 * std::cos(beta), 0, 4 * std::sin(beta)}, 0, 0,
         1 - std::cos(beta), 0},
        {"sugar pushed to 3.5 Å of site 0", 4, {0, -3.5, 0}, 0, 0, 0,
         4 * (std::pow(4 / 3.5, 12) - std::pow(4 / 3.5, 6)) + 1},
    };
    for (int model : {2007, 2009}) {
        const RunState run = hand_chain(model);
        const double eps = epsilon_of(run);
        const double kbend = (model == 2009 ? 1400.0 : 200.0) * eps;
        const double ktors = (model == 2009 ? 28.0 : 4.0) * eps;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << model << ", " << c.what);
            std::vector<Vec3> sites = positions_of(run);
            sites[std::size_t(c.site)] = c.to;
            const std::vector<SweepRow> rows = evaluated(run, frame_of(sites, 7), conditions_of(model, {300}, {100}));
            ASSERT_EQ(rows.size(), 1u);
            const BoxEnergy& e = rows[0].energy;
            EXPECT_EQ(rows[0].frame, 7);
            EXPECT_NEAR(e.e_bond, c.bond * eps, 1e-12 * eps);
            EXPECT_NEAR(e.e_bend, c.bend * kbend, 1e-12 * kbend);
            EXPECT_NEAR(e.e_torsion, c.torsion * ktors, 1e-12 * ktors);
            EXPECT_NEAR(e.nonbonded.e_excluded_volume, c.excluded * eps, 1e-12 * eps);
            EXPECT_EQ(e.nonbonded.e_stacking, 0.0);
            EXPECT_EQ(e.nonbonded.e_electrostatic, 0.0);
            EXPECT_EQ(e.e_total, ((e.e_bend + e.e_bond) + e.e_torsion) + e.nonbonded.e_nonbonded);
        }
    }
}

// Built duplexes displaced at random, against the plain evaluation of every
// pair, under several conditions; model 2009 also past the 48 base pairs of
// quenlix's arrays.
TEST(EvaluateFrame, DisplacedDuplexesAsThePlainEvaluation)
{
    ScratchDir dir;
    struct Case {
        int model;
        int nbp;
    } cases[] = {{2007, 30}, {2009, 30}, {2009, 60}, {2007, 150}};
    for (const Case& c : cases) {
        std::string sequence;
        for (int b = 0; b < c.nbp; ++b)
            sequence += "ACGTTGCAAGCTTAGC"[(b * 7 + c.nbp) % 16];
        const RunState run = built_duplex(dir, sequence, c.model, 300, 100, unlimited_capacities);
        const std::vector<SweepRow> conditions =
            conditions_of(c.model, {280, 300, 345.5}, c.model == 2009 ? std::vector<double>{10, 150}
                                                                      : std::vector<double>{-5, 0, 150});
        for (double amplitude : {0.1, 0.5, 1.5}) {
            SCOPED_TRACE(testing::Message() << c.model << ", " << c.nbp << " bp, up to " << amplitude << " Å");
            const std::vector<Vec3> sites = displaced(positions_of(run), amplitude, unsigned(c.nbp * 10 + c.model));
            const std::vector<SweepRow> rows = evaluated(run, frame_of(sites, 3), conditions);
            ASSERT_EQ(rows.size(), conditions.size());
            for (std::size_t k = 0; k < rows.size(); ++k) {
                EXPECT_EQ(rows[k].frame, 3);
                EXPECT_EQ(rows[k].salt_mM, conditions[k].salt_mM);
                expect_same_energy(rows[k].energy, plain_energy(run, sites, conditions[k].solution),
                                   "condition " + std::to_string(k));
            }
            EXPECT_GT(rows[0].energy.e_bond, 0.0);
            EXPECT_GT(rows[0].energy.e_bend, 0.0);
            EXPECT_GT(rows[0].energy.e_torsion, 0.0);
            if (amplitude == 1.5) {
                EXPECT_GT(rows[0].energy.nonbonded.e_excluded_volume, 0.0);
            }
        }
    }
}

// Sites on top of each other, a site far from the rest, a crowd of more
// than 1000 partners: the frame is evaluated as the plain loop does it.
TEST(EvaluateFrame, CrowdedCoincidentAndFarSites)
{
    ScratchDir dir;
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        std::string sequence;
        for (int b = 0; b < 200; ++b)
            sequence += "GATTACA"[b % 7];
        const RunState run = built_duplex(dir, sequence, model, 300, 100, unlimited_capacities);
        const std::vector<Vec3> native = positions_of(run);
        const std::vector<SweepRow> conditions = conditions_of(model, {300}, {100});
        struct Case {
            const char* what;
            std::vector<Vec3> sites;
        };
        std::vector<Case> cases;
        std::vector<Vec3> far = native;
        far[40].x += 1e9;
        cases.push_back({"one site a billion Å away", far});
        std::vector<Vec3> crowd = native;
        for (std::size_t s = 0; s < crowd.size(); ++s)
            crowd[s] = {0.5 * double(s % 7), 0.5 * double(s % 5), 0.02 * double(s)};
        cases.push_back({"1198 sites within 30 Å of each other", crowd});
        std::vector<Vec3> coincident = native;
        coincident[12] = coincident[13];
        coincident[50] = coincident[150];
        cases.push_back({"two pairs of sites on top of each other", coincident});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::vector<SweepRow> rows = evaluated(run, frame_of(c.sites), conditions);
            ASSERT_EQ(rows.size(), 1u);
            expect_same_energy(rows[0].energy, plain_energy(run, c.sites, conditions[0].solution), c.what);
        }
    }
}

// The set-up's own coordinates, as the .pdb of quenlix holds them, give the
// rows of the plain sweep bit for bit, however many conditions.
TEST(EvaluateFrame, SetUpCoordinatesGiveThePlainSweep)
{
    ScratchDir dir;
    write_file(dir.file("seq"), "ACGTTGCAAGCTTAGCGCATGCAATCGGATCCA\n");
    for (int model : {2007, 2009})
        for (std::size_t ntemps : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << model << ", " << ntemps << " temperatures");
            SweepOptions o;
            o.seqfile = dir.file("seq");
            o.param = source_dir() + "/examples/coarse_grain.param";
            o.model_version = model;
            o.temperatures = ntemps == 1 ? std::vector<double>{310} : std::vector<double>{275, 300, 342.5};
            o.salts_mM = {0.5, 150};
            std::vector<SweepRow> rows = sweep_conditions(o);
            const std::vector<SweepRow> conditions = rows;
            RunState run;
            set_up_sweep(run, o, rows.front());
            evaluate_sweep(run.energy, run.solution_pairs, rows, false);
            const std::vector<SweepRow> got = evaluated(run, frame_of(positions_of(run)), conditions);
            ASSERT_EQ(got.size(), rows.size());
            for (std::size_t k = 0; k < rows.size(); ++k)
                expect_same_energy(got[k].energy, rows[k].energy, "condition " + std::to_string(k));
        }
}

// A model-2009 sweep of 200 base pairs and a model-2007 sweep of 30 000, past
// quenlix's arrays, against the plain evaluation of the built duplex.
TEST(EvaluateFrame, LongSweepsAsThePlainEvaluation)
{
    ScratchDir dir;
    struct Case {
        int model;
        int nbp;
    } cases[] = {{2009, 200}, {2007, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << ", " << c.nbp << " bp");
        write_file(dir.file("seq"), congruential_bases(c.nbp, unsigned(c.nbp)) + "\n");
        SweepOptions o;
        o.seqfile = dir.file("seq");
        o.param = source_dir() + "/examples/coarse_grain.param";
        o.model_version = c.model;
        o.temperatures = {300, 330};
        o.salts_mM = {100};
        std::vector<SweepRow> rows = sweep_conditions(o);
        RunState run;
        set_up_sweep(run, o, rows.front());
        evaluate_sweep(run.energy, run.solution_pairs, rows, false);
        // The sweep let the built model go as it took it; the plain
        // evaluation reads the native sites of the model built again.
        EXPECT_TRUE(run.built.site.empty());
        run.built = build_structure(o.seqfile);
        std::vector<Solution> solutions;
        for (const SweepRow& row : rows)
            solutions.push_back(row.solution);
        const PlainEvaluation plain = plain_evaluation(run, positions_of(run), solutions);
        EXPECT_EQ(run.contacts.golik.mean_contact_distance, plain.mean_contact_distance);
        for (std::size_t k = 0; k < rows.size(); ++k)
            expect_same_energy(rows[k].energy, plain.energy[k], std::to_string(rows[k].solution.temperature) + " K");
    }
}

// Frames in a LAMMPS dump with every digit of the doubles, ids shuffled,
// each site with its type.
std::string dump_text(const std::vector<std::vector<Vec3>>& frames, const BuiltModel& built)
{
    std::string text;
    char line[128];
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::vector<Vec3>& sites = frames[f];
        text += "ITEM: TIMESTEP\n" + std::to_string(100 * f) + "\nITEM: NUMBER OF ATOMS\n" +
                std::to_string(sites.size()) + "\nITEM: BOX BOUNDS ff ff ff\n-1e3 1e3\n-1e3 1e3\n-1e3 1e3\n" +
                "ITEM: ATOMS id type x y z\n";
        // The ids in an order of their own: a step prime to the count.
        std::size_t step = 3;
        while (std::gcd(step, sites.size()) != 1)
            step += 2;
        for (std::size_t n = 0; n < sites.size(); ++n) {
            const std::size_t s = (n * step + f) % sites.size();
            std::snprintf(line, sizeof line, "%zu %d %.17g %.17g %.17g\n", s + 1, built.site[s].type, sites[s].x,
                          sites[s].y, sites[s].z);
            text += line;
        }
    }
    return text;
}

TEST(EvaluateFrames, ThreadsGiveTheRowsOfASerialRun)
{
    ScratchDir dir;
    for (int model : {2007, 2009}) {
        SCOPED_TRACE(model);
        RunState run = built_duplex(dir, "ACGTTGCAAGCTTAGCGCATGCAATCGGATCCAGT", model, 300, 100, unlimited_capacities);
        const std::vector<Vec3> native = positions_of(run);
        std::vector<std::vector<Vec3>> frames;
        for (int f = 0; f < 23; ++f)
            frames.push_back(displaced(native, 0.05 * (f + 1), unsigned(f)));
        write_file(dir.file("frames.dump"), dump_text(frames, run.built));
        SweepOptions o;
        o.coordinates = dir.file("frames.dump");
        const std::vector<SweepRow> conditions = conditions_of(model, {300, 320}, {50, 100});

        RunState serial_run = run;
        const std::vector<SweepRow> serial = evaluate_frames(serial_run, o, conditions, 1);
        ASSERT_EQ(serial.size(), frames.size() * conditions.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const std::vector<SweepRow> want = evaluated(run, frame_of(frames[f], int(f) + 1), conditions);
            for (std::size_t k = 0; k < conditions.size(); ++k) {
                const SweepRow& got = serial[f * conditions.size() + k];
                EXPECT_EQ(got.frame, int(f) + 1);
                EXPECT_EQ(got.solution.temperature, conditions[k].solution.temperature);
                expect_same_energy(got.energy, want[k].energy, "frame " + std::to_string(f + 1));
            }
        }
        for (int threads : {2, 4, 16}) {
            RunState threaded_run = run;
            const std::vector<SweepRow> threaded = evaluate_frames(threaded_run, o, conditions, threads);
            ASSERT_EQ(threaded.size(), serial.size()) << threads;
            for (std::size_t r = 0; r < serial.size(); ++r) {
                EXPECT_EQ(threaded[r].frame, serial[r].frame);
                EXPECT_EQ(std::memcmp(&threaded[r].energy, &serial[r].energy, sizeof(BoxEnergy)), 0)
                    << threads << " threads, row " << r;
            }
        }
    }
}

TEST(EvaluateFrames, ABadFrameFailsAsInASerialRun)
{
    ScratchDir dir;
    RunState run = built_duplex(dir, "ACGTTGCAAGCT", 2007, 300, 100, unlimited_capacities);
    const std::vector<Vec3> native = positions_of(run);
    std::vector<std::vector<Vec3>> frames(12, native);
    std::string text = dump_text(frames, run.built);
    // Frame 9 says 69 atoms.
    std::size_t at = 0;
    for (int f = 0; f < 9; ++f)
        at = text.find("ITEM: NUMBER OF ATOMS\n", at + 1);
    text.replace(at + 22, 2, "69");
    write_file(dir.file("bad.dump"), text);
    SweepOptions o;
    o.coordinates = dir.file("bad.dump");
    const std::vector<SweepRow> conditions = conditions_of(2007, {300}, {100});
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        RunState r = run;
        EXPECT_FAILURE(evaluate_frames(r, o, conditions, threads), 4,
                       "^quenlix-sweep: .*bad\\.dump, frame 9, line [0-9]+: expected 70 sites \\(6N - 2 with N = 12 "
                       "base pairs\\), found 69\n$");
    }
    // A coordinate that is no number in frame 6 (its rows taken apart by an
    // evaluating thread) comes before the faulty frame 9 that the reader
    // meets, as in a serial run.
    at = 0;
    for (int f = 0; f < 6; ++f)
        at = text.find("ITEM: ATOMS id type x y z\n", at + 1);
    at = text.find('\n', text.find('\n', at) + 1); // the second row
    const std::size_t x = text.find(' ', text.find(' ', text.rfind('\n', at - 1) + 1) + 1) + 1;
    text[x] = 'q';
    write_file(dir.file("bad.dump"), text);
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        RunState r = run;
        EXPECT_FAILURE(evaluate_frames(r, o, conditions, threads), 4,
                       "^quenlix-sweep: .*bad\\.dump, frame 6, line [0-9]+: expected a number for x, found \"q");
    }
}

} // namespace
} // namespace quenlix::test
