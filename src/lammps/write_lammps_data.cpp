// write_lammps_data: the LAMMPS data file (atom style full) of the duplex:
// sites, types, charges, masses, and every bonded term with a type of its
// own; the natives follow the bonds as bonds of one zero-energy type, except
// in the files of one atom type per site, which carry them as type pairs.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "files/number_format.h"
#include "files/text_output.h"
#include "lammps/lammps.h"

namespace quenlix {

namespace {

constexpr double box_margin = 1.0; // Å around the sites; the script shrink-wraps the box

const char* const type_names[lammps_type_count + 1] = {"", "P", "S", "A", "G", "T", "C", "S"};

// The sink, taken in records: each line ends with a look at whether the
// gathered text is large enough to be written.
struct DataText {
    TextSink& sink;
    std::string& out;
    explicit DataText(TextSink& s) : sink(s), out(s.buffer) {}
    void end_line()
    {
        out += '\n';
        flush_if_full(sink);
    }
    DataText& operator<<(const char* text)
    {
        out += text;
        return *this;
    }
    DataText& operator<<(const std::string& text)
    {
        out += text;
        return *this;
    }
    DataText& operator<<(std::size_t v)
    {
        out += std::to_string(v);
        return *this;
    }
    DataText& operator<<(int v)
    {
        out += std::to_string(v);
        return *this;
    }
    DataText& operator<<(double v)
    {
        append_shortest(out, v);
        return *this;
    }
};

void put_counts(DataText& d, const LammpsModel& m)
{
    // The site-types files carry no natives among the bonds.
    const std::size_t natives = m.site_types ? 0 : m.native.size();
    d << m.site.size() << " atoms\n";
    if (m.site_types)
        d << m.site.size() << " atom types\n";
    else
        d << lammps_type_count << " atom types\n";
    d << m.bond.size() + natives << " bonds\n" << m.bond.size() + (m.site_types ? 0 : 1) << " bond types\n";
    d << m.angle.size() << " angles\n";
    if (!m.angle.empty())
        d << m.angle.size() << " angle types\n";
    d << m.dihedral.size() << " dihedrals\n";
    if (!m.dihedral.empty())
        d << m.dihedral.size() << " dihedral types\n";
    d << "\n";
}

void put_box(DataText& d, const LammpsModel& m)
{
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (std::size_t s = 0; s < m.site.size(); ++s) {
        const double r[3] = {m.site[s].x, m.site[s].y, m.site[s].z};
        for (int c = 0; c < 3; ++c) {
            lo[c] = s == 0 ? r[c] : std::min(lo[c], r[c]);
            hi[c] = s == 0 ? r[c] : std::max(hi[c], r[c]);
        }
    }
    const char* names[3] = {"x", "y", "z"};
    for (int c = 0; c < 3; ++c)
        d << lo[c] - box_margin << " " << hi[c] + box_margin << " " << names[c] << "lo " << names[c] << "hi\n";
}

const char* strand_note(int type)
{
    return type == lammps_type_sugar ? ", first strand" : type == lammps_type_sugar_second ? ", second strand" : "";
}

// One mass a model type, or, in the site-types files, one a site in the
// order of their types.
void put_masses(DataText& d, const LammpsModel& m, const SiteTypes& types)
{
    if (!m.site_types) {
        for (int t = 1; t <= lammps_type_count; ++t)
            d << t << " " << m.mass[std::size_t(t)] << "  # " << type_names[t] << strand_note(t) << "\n";
        return;
    }
    std::vector<std::size_t> by_type(m.site.size());
    for (std::size_t s = 0; s < m.site.size(); ++s)
        by_type[std::size_t(types.type[s] - 1)] = s;
    for (std::size_t k = 0; k < by_type.size(); ++k) {
        const int t = m.site[by_type[k]].type;
        d << k + 1 << " " << m.mass[std::size_t(t)] << "  # " << type_names[t] << strand_note(t) << ", site "
          << by_type[k] + 1;
        d.end_line();
    }
}

} // namespace

// Section lines, one record each:
//   Masses          type mass                     # site kind (and the site, one type a site)
//   Bond Coeffs     type class2 r0 K2 K3 K4       (then the natives' type: zero;
//                                                 one type a site: type r0 K2 K3 K4, no natives)
//   Angle Coeffs    type K theta0
//   Dihedral Coeffs type K1 phi1 K2 phi2 K3 phi3
//   Atoms           id molecule type charge x y z
//   Bonds           id type i j                   (atom ids)
//   Angles          id type i j k
//   Dihedrals       id type i j k l
void write_lammps_data(const LammpsModel& m, TextSink& sink)
{
    DataText d(sink);
    const std::size_t natives = m.site_types ? 0 : m.native.size();
    d << "LAMMPS data file: " << m.title << "\n\n";
    put_counts(d, m);
    put_box(d, m);

    const SiteTypes types = m.site_types ? site_types_of(m) : SiteTypes{};
    d << "\nMasses\n\n";
    put_masses(d, m, types);

    d << (m.site_types ? "\nBond Coeffs # class2\n\n" : "\nBond Coeffs # hybrid\n\n");
    for (std::size_t n = 0; n < m.bond.size(); ++n) {
        d << n + 1 << (m.site_types ? " " : " class2 ") << m.bond[n].r0 << " " << m.bond[n].k2 << " 0 " << m.bond[n].k4;
        d.end_line();
    }
    if (!m.site_types)
        d << m.bond.size() + 1 << " zero\n";

    if (!m.angle.empty()) {
        d << "\nAngle Coeffs # harmonic\n\n";
        for (std::size_t n = 0; n < m.angle.size(); ++n) {
            d << n + 1 << " " << m.angle[n].k_theta << " " << m.angle[n].theta0;
            d.end_line();
        }
    }
    if (!m.dihedral.empty()) {
        d << "\nDihedral Coeffs # class2\n\n";
        for (std::size_t n = 0; n < m.dihedral.size(); ++n) {
            d << n + 1 << " " << m.dihedral[n].k1 << " " << m.dihedral[n].phi1 << " 0 0 0 0";
            d.end_line();
        }
    }

    d << "\nAtoms # full\n\n";
    for (std::size_t s = 0; s < m.site.size(); ++s) {
        const LammpsSite& a = m.site[s];
        d << s + 1 << " " << a.molecule << " " << (m.site_types ? types.type[s] : a.type) << " " << a.charge << " " << a.x << " " << a.y << " " << a.z;
        d.end_line();
    }

    d << "\nBonds\n\n";
    for (std::size_t n = 0; n < m.bond.size(); ++n) {
        d << n + 1 << " " << n + 1 << " " << m.bond[n].i + 1 << " " << m.bond[n].j + 1;
        d.end_line();
    }
    const std::size_t native_type = m.bond.size() + 1;
    for (std::size_t n = 0; n < natives; ++n) {
        d << m.bond.size() + n + 1 << " " << native_type << " " << m.native[n].i + 1 << " " << m.native[n].j + 1;
        d.end_line();
    }

    if (!m.angle.empty()) {
        d << "\nAngles\n\n";
        for (std::size_t n = 0; n < m.angle.size(); ++n) {
            const LammpsAngle& a = m.angle[n];
            d << n + 1 << " " << n + 1 << " " << a.i + 1 << " " << a.j + 1 << " " << a.k + 1;
            d.end_line();
        }
    }
    if (!m.dihedral.empty()) {
        d << "\nDihedrals\n\n";
        for (std::size_t n = 0; n < m.dihedral.size(); ++n) {
            const LammpsDihedral& t = m.dihedral[n];
            d << n + 1 << " " << n + 1 << " " << t.i + 1 << " " << t.j + 1 << " " << t.k + 1 << " " << t.l + 1;
            d.end_line();
        }
    }
}

std::string lammps_data_text(const LammpsModel& m)
{
    TextSink text;
    write_lammps_data(m, text);
    return std::move(text.buffer);
}

} // namespace quenlix
