// build_duplex: every coarse-grain site of an ideal right-handed double helix,
// ten base pairs to a turn, centred on its centre of mass.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "builder/builder.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "core/threads.h"

namespace quenlix {

namespace {

constexpr double rise = 3.38;                // Å between successive base pairs
constexpr double twist = 0.6283185307179586; // rad, pi/5, turn between successive base pairs

struct BaseLetter {
    char name[2];       // site name of the base, also the letter itself
    char resname[4];
    SiteKind kind;
    char complement;
};

// The reader keeps only A, C, G and T.
const BaseLetter& base_letter(char letter)
{
    static const BaseLetter a{"A", "ADE", kind_A, 'T'};
    static const BaseLetter c{"C", "CYT", kind_C, 'G'};
    static const BaseLetter g{"G", "GUA", kind_G, 'C'};
    static const BaseLetter t{"T", "THY", kind_T, 'A'};
    switch (letter) {
    case 'C': return c;
    case 'G': return g;
    case 'T': return t;
    default: return a;
    }
}

// Up to three characters and the terminating NUL.
void copy_text(char (&field)[4], const char* text)
{
    std::size_t i = 0;
    for (; i < 3 && text[i] != '\0'; ++i)
        field[i] = text[i];
    for (; i < 4; ++i)
        field[i] = '\0';
}

// One site of kind `g` in base pair k. The second strand's site is the first
// strand's turned half a turn about the horizontal axis at angle theta_k in
// the plane of the pair: azimuth and height change sign in the frame.
void place_site(BuiltSite& s, const SiteGeometry& g, int k, bool second_strand, const char* name,
                const char* resname, int resid)
{
    double theta = k * twist;
    double h = k * rise;
    double a = second_strand ? theta - g.phi : theta + g.phi;
    s.x = g.r * std::cos(a);
    s.y = g.r * std::sin(a);
    s.z = second_strand ? h - g.z0 : h + g.z0;
    s.mass = g.mass;
    s.charge = g.charge;
    s.type = g.type;
    copy_text(s.name, name);
    copy_text(s.resname, resname);
    s.resid = resid;
}

// Nucleotide j of the strand starting at record `first`: sugar at first + 3j,
// base right after it, phosphate right before it (none on the 5' nucleotide).
void place_nucleotide(const SiteGeometryTable& g, BuiltModel& built, int first, int j, const BaseLetter& letter,
                      int k, bool second_strand, int resid)
{
    int sugar = first + 3 * j;
    place_site(built.site[std::size_t(sugar)], g[kind_S], k, second_strand, "S", letter.resname,
               resid);
    place_site(built.site[std::size_t(sugar + 1)], g[letter.kind], k, second_strand, letter.name,
               letter.resname, resid);
    if (j >= 1)
        place_site(built.site[std::size_t(sugar - 1)], g[kind_P], k, second_strand, "P",
                   letter.resname, resid);
}

} // namespace

BuiltModel unplaced_duplex(Sequence sequence)
{
    const std::size_t bases = sequence.base.size();
    if (bases == 0 || bases > max_duplex_bases)
        fail(exit_no_memory, "ERROR: cannot allocate memory for atom\n");
    BuiltModel built;
    built.sequence = std::move(sequence);
    built.nbp = int(bases);
    built.nsite = 6 * built.nbp - 2;
    built.nsite_strand = 3 * built.nbp - 1;
    allocate_table(built.site, std::size_t(built.nsite), "atom");
    return built;
}

// Base pair k joins nucleotide nbp - 1 - k of the first strand and nucleotide
// k of the second, so the first strand's 5' end is at the top of the helix.
// Each site is placed on its own, so nucleotides are placed in blocks side
// by side; the centre is then summed in record order.
void place_duplex(const SiteGeometryTable& geometry, BuiltModel& built, int threads)
{
    const int nbp = built.nbp;
    constexpr int nucleotides_per_block = 2048;
    const std::size_t blocks = std::size_t((std::max(nbp, 0) + nucleotides_per_block - 1) / nucleotides_per_block);
    run_in_order<char>(
        blocks, blocks > 1 ? threads : 1, 2 * std::size_t(std::max(threads, 1)),
        [&](std::size_t b, char&) {
            const int first = int(b) * nucleotides_per_block;
            const int last = std::min(nbp, first + nucleotides_per_block);
            for (int j = first; j < last; ++j) {
                const BaseLetter& letter = base_letter(built.sequence.base[std::size_t(j)]);
                place_nucleotide(geometry, built, 0, j, letter, nbp - 1 - j, false, j);
            }
            for (int j = first; j < last; ++j) {
                char partner = built.sequence.base[std::size_t(nbp - 1 - j)];
                const BaseLetter& letter = base_letter(base_letter(partner).complement);
                place_nucleotide(geometry, built, built.nsite_strand, j, letter, j, true, nbp + j);
            }
        },
        [](std::size_t, char&) {});
    center_duplex(built.site);
}

BuiltModel build_duplex(Sequence sequence, const SiteGeometryTable& geometry, int threads)
{
    BuiltModel built = unplaced_duplex(std::move(sequence));
    place_duplex(geometry, built, threads);
    return built;
}

void release_sites(BuiltModel& built) { std::vector<BuiltSite>().swap(built.site); }

// The first strand's first sugar placed again, before any centring: the
// difference is the shift that centring gave every site.
std::array<double, 3> helix_origin(const SiteGeometryTable& geometry, const BuiltModel& built)
{
    BuiltSite placed;
    place_site(placed, geometry[kind_S], built.nbp - 1, false, "S", "", 0);
    const BuiltSite& centred = built.site[0];
    return {centred.x - placed.x, centred.y - placed.y, centred.z - placed.z};
}

// The mass-weighted centre, accumulated in record order, moved to the origin.
void center_duplex(std::vector<BuiltSite>& site)
{
    double m = 0, sx = 0, sy = 0, sz = 0;
    for (const BuiltSite& s : site) {
        m += s.mass;
        sx += s.mass * s.x;
        sy += s.mass * s.y;
        sz += s.mass * s.z;
    }
    if (!(m > 0))
        return;
    double cx = sx / m;
    double cy = sy / m;
    double cz = sz / m;
    for (BuiltSite& s : site) {
        s.x -= cx;
        s.y -= cy;
        s.z -= cz;
    }
}

} // namespace quenlix
