// Geometry of site positions shared by the native-geometry set-up and the
// bonded energy terms. Each formula is evaluated in one fixed order so that
// the set-up and the energy see bit-identical values.
#pragma once

#include <cmath>

namespace quenlix {

struct Vec3 {
    double x = 0, y = 0, z = 0; // Å
};

inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double norm(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 unit(const Vec3& a)
{
    double n = norm(a);
    return {a.x / n, a.y / n, a.z / n};
}

// Bend angle at apex b of the sites a, b, c, in radians: acos of the dot
// product of the unit vectors from the apex, not clamped.
inline double bend_angle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 u = unit(sub(a, b));
    Vec3 v = unit(sub(c, b));
    return std::acos(dot(u, v));
}

// Signed dihedral of the sites i, j, k, l in chain order, in radians, in
// [-pi, pi]: the cosine is clamped to [-1, 1]; the sign is that of the triple
// product b1 . (b2 x b3), positive when it is zero. Trans is +-pi.
inline double dihedral_angle(const Vec3& ri, const Vec3& rj, const Vec3& rk, const Vec3& rl)
{
    Vec3 b1 = sub(rj, ri);
    Vec3 b2 = sub(rk, rj);
    Vec3 b3 = sub(rl, rk);
    Vec3 u1 = unit(b1);
    Vec3 u2 = unit(b2);
    Vec3 u3 = unit(b3);
    double c12 = dot(u1, u2);
    double c23 = dot(u2, u3);
    double s1 = std::sqrt(1.0 - c12 * c12);
    double s2 = std::sqrt(1.0 - c23 * c23);
    double cos_phi = dot(cross(u1, u2), cross(u2, u3)) / (s1 * s2);
    if (cos_phi > 1.0)
        cos_phi = 1.0;
    if (cos_phi < -1.0)
        cos_phi = -1.0;
    double phi = std::acos(cos_phi);
    if (dot(b1, cross(b2, b3)) < 0.0)
        phi = -phi;
    return phi;
}

} // namespace quenlix
