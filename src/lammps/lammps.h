// quenlix-lammps: the coarse-grain duplex set up as quenlix sets it up,
// written as a LAMMPS data file, input script and native-pair list that
// reproduce the model's energy term by term.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pipeline/companion.h"

namespace quenlix {

struct ContactTables;
struct TextSink;
struct Parameters;
struct Solution;
struct SystemState;

// LAMMPS atom types: the site types of the model, with the sugars of the
// second strand apart so that the solvent-induced term can tell the strands.
inline constexpr int lammps_type_p = 1;
inline constexpr int lammps_type_sugar = 2;        // first strand
inline constexpr int lammps_type_sugar_second = 7; // second strand
inline constexpr int lammps_type_count = 7;

inline constexpr double lammps_skin = 2.0;       // Å, beyond the cut-off: the model's lists reach 52 Å
inline constexpr double lammps_coulomb = 332.06371; // kcal·Å/(mol e²), the engine's constant in real units

struct LammpsOptions {
    std::string seqfile;              // as typed
    std::string base;                 // output base name; SEQFILE when not given
    std::string parfile;              // --param FILE; empty: coarse_grain.param here, or the installed one
    std::string record;               // FASTA record to read; empty: the file's only one
    double temperature = 0;           // K
    double salt_mM = 0;               // mmol/L, as given
    int model_version = 0;            // 2007 or 2009
    bool site_types = false;          // --site-types: one atom type per site (see LammpsModel)
};

struct LammpsCommand {
    CommandAction action = CommandAction::run;
    LammpsOptions options;
    std::string error; // for usage_error: what is wrong, without the program name
};

// One site: LAMMPS atom id is its index + 1, molecule id its strand + 1.
struct LammpsSite {
    int molecule = 0;  // 1 first strand, 2 second
    int type = 0;      // LAMMPS type, 1 to lammps_type_count
    double charge = 0; // e
    double x = 0, y = 0, z = 0; // Å, the positions the model's energy is evaluated at
};

// Bonded terms, one LAMMPS type each (their references differ from term to
// term); site indices 0-based.
struct LammpsBond {        // class2: K2 Δ² + K3 Δ³ + K4 Δ⁴
    int i = 0, j = 0;
    double r0 = 0;         // Å
    double k2 = 0;         // kcal/mol/Å²
    double k4 = 0;         // kcal/mol/Å⁴
};

struct LammpsAngle {       // harmonic: K (θ − θ0)²
    int i = 0, j = 0, k = 0; // j is the apex
    double k_theta = 0;    // kcal/mol/rad²
    double theta0 = 0;     // degrees
};

struct LammpsDihedral {    // class2, first term only: K1 (1 − cos(φ − φ1))
    int i = 0, j = 0, k = 0, l = 0;
    double k1 = 0;         // kcal/mol
    double phi1 = 0;       // degrees
};

// A native contact: a 12-6 pair of its own, and the shift that takes the
// pair to zero at the cut-off (as a Morse line of zero steepness, whose
// energy is -D0 inside the cut-off). Natives are also zero-energy bonds, so
// that the other pair styles leave them out.
struct LammpsNative {
    int i = 0, j = 0;
    double epsilon = 0;  // kcal/mol
    double sigma = 0;    // Å
    double shift = 0;    // kcal/mol, the 12-6 energy at the cut-off
};

// The non-bonded styles of one type pair (ti <= tj); a style is off when its
// flag is false.
struct LammpsTypePair {
    int ti = 0, tj = 0;
    bool repulsion = false;       // lj/cut, shifted: excluded volume
    double rep_epsilon = 0;       // kcal/mol
    double rep_sigma = 0;         // Å
    double rep_cut = 0;           // Å, 2^(1/6) σ
    bool pairing = false;         // nm/cut 12 10, shifted: base pairing
    double pair_e0 = 0;           // kcal/mol
    double pair_r0 = 0;           // Å
    bool electrostatics = false;  // coul/debye
    bool solvent = false;         // morse, not shifted: solvent-induced term
    double solvent_d0 = 0;        // kcal/mol
    double solvent_alpha = 0;     // 1/Å
    double solvent_r0 = 0;        // Å
};

// A native base pair, for the order parameters of the thermo lines: the base
// sites of nucleotide i of the first strand and of its partner (0-based).
struct LammpsBasePair {
    int i = 0, j = 0;
    double built_distance = 0; // Å, in the built duplex
};

struct LammpsModel {
    std::string title;        // one line, for the head of each file
    int model_version = 0;    // 2007 or 2009
    double temperature = 0;   // K, of the Langevin thermostat
    std::array<double, lammps_type_count + 1> mass{}; // amu, by LAMMPS type; [0] unused
    std::vector<LammpsSite> site;
    std::vector<LammpsBond> bond;
    std::vector<LammpsAngle> angle;
    std::vector<LammpsDihedral> dihedral;
    std::vector<LammpsNative> native;
    std::vector<LammpsTypePair> type_pair; // every pair of types, ti <= tj, in row order
    double cutoff = 0;        // Å, of every non-bonded style
    double kappa = 0;         // 1/Å, inverse Debye length
    double dielectric = 0;    // LAMMPS dielectric: the model's, with the engine's Coulomb constant absorbed
    std::vector<LammpsBasePair> base_pair; // first strand 5' to 3'; empty: no order parameters in the thermo lines
    // Every site an atom type of its own, so that each native is a type pair
    // on the engine's neighbour lists (measured by the minimum image): no
    // pair list, no zero-energy bonds. Without it the natives go through
    // pair style list, which this engine's build measures without periodic
    // images, so the script refuses a periodic box.
    bool site_types = false;
};

// The atom types of the site-types files: the sites of one of the seven
// types above take a contiguous range of types, in site order, the ranges in
// the order of those types, so that a type pair of the model is one
// rectangle of type pairs, and the lower range is always the first.
struct SiteTypes {
    std::vector<int> type; // by site, 1-based
    std::array<int, lammps_type_count + 1> first{}, last{}; // by model type; last < first: no site of it
};
SiteTypes site_types_of(const LammpsModel& m);

// Switches `m` to the site-types files. special_bonds keeps the bonded
// pairs out of every pair style there, and a native is no bond any more: a
// native that is also a bonded pair would lose its stacking, so one fails
// with exit_unmappable (the contact classification files a bonded pair as
// bonded first, so no built duplex has one).
void use_site_types(LammpsModel& m);

// The files of a model: data, native-pair list (not in the site-types mode)
// and script, by extension.
std::vector<std::string> lammps_file_extensions(const LammpsModel& m);

// The smallest side of a periodic box: every pair within the cut-off and
// skin of one image of a site, never of two.
inline double lammps_min_box(const LammpsModel& m) { return 2 * (m.cutoff + lammps_skin); }

LammpsCommand parse_lammps_command_line(int argc, char** argv);
std::string lammps_help_text();

// The model of a set-up duplex in LAMMPS terms, for the condition
// `solution`. Reads the parameter file's masses, the system's sites, charges,
// bonded lists, strands and pair table, and the contact table with its
// energy unit; fails with exit_unmappable for a native contact that
// would keep its electrostatics, a site type without a LAMMPS type or one
// without a positive mass.
LammpsModel map_to_lammps(const Parameters& params, const SystemState& sys, const ContactTables& contacts,
                          int model_version, const Solution& solution);
// map_to_lammps, letting the system's bonded lists and the contact table go
// as it is done with each (they are left empty): the model and those tables
// are never held whole at once.
LammpsModel map_to_lammps_taking(const Parameters& params, SystemState& sys, ContactTables& contacts,
                                 int model_version, const Solution& solution);

// The data file and the native-pair list, each into the sink it is handed,
// and each as one string (the whole file in memory). The input script is
// small, a few lines per type pair: it is made as a string. `file_base` is
// the base name the script refers to its other files by (they lie in the
// directory it is run in).
void write_lammps_data(const LammpsModel& model, TextSink& out);
void write_lammps_pairs(const LammpsModel& model, TextSink& out);
std::string lammps_data_text(const LammpsModel& model);
std::string lammps_pairs_text(const LammpsModel& model);
std::string lammps_input_text(const LammpsModel& model, const std::string& file_base);

// The files of `model`, base + ".lammps.data", ".lammps.pairs" (not in the
// site-types mode) and ".lammps.in", each written under a temporary name and
// all renamed into place only once all are complete: a failure leaves the older
// files of these names as they were. False with `error` set to
// "<path>: <reason>" for the first file that could not be created or
// written; a file that could not be opened for lack of memory fails with
// status 11.
bool write_lammps_files(const LammpsModel& model, const std::string& base, std::string& error);

// The model of the duplex of o.seqfile at o's condition, built and set up as
// quenlix-lammps writes it (with its title and base pairs); with
// `hint_parameters` the parameter file is found as the companions find it
// (companion_parameter_file), without it o.parfile is read as it is named.
// A stage that fails throws its Failure. The condition is not checked here.
LammpsModel lammps_model(const LammpsOptions& o, const char* version, bool hint_parameters);

// The whole command; returns its exit status.
int run_lammps(int argc, char** argv, const char* version);

} // namespace quenlix
