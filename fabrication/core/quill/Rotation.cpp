#include "quill/Rotation.h"

#include <algorithm>
#include <cmath>

namespace quill {

Rotation operator*(const Rotation& a, const Rotation& b)
{
    return Rotation(a.s * b.s - a.x * b.x - a.y * b.y - a.z * b.z,
                    a.s * b.x + a.x * b.s + a.y * b.z - a.z * b.y,
                    a.s * b.y - a.x * b.z + a.y * b.s + a.z * b.x,
                    a.s * b.z + a.x * b.y - a.y * b.x + a.z * b.s);
}

Rotation::Vec3 Rotation::operator*(const Vec3& v) const
{
    // v + 2 s (q x v) + 2 q x (q x v), with q the vector part.
    const Vec3 q(x, y, z);
    const Vec3 t = 2.0 * q.cross(v);
    return v + s * t + q.cross(t);
}

Rotation Rotation::from_matrix(const Matrix<double, 3>& m)
{
    Rotation q;
    const double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (1 + trace > 1) {
        const double w = std::sqrt(1 + trace) / 2;
        q = Rotation(w, (m(2, 1) - m(1, 2)) / (4 * w), (m(0, 2) - m(2, 0)) / (4 * w), (m(1, 0) - m(0, 1)) / (4 * w));
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        const double r = 2 * std::sqrt(1 + m(0, 0) - m(1, 1) - m(2, 2));
        q = Rotation((m(2, 1) - m(1, 2)) / r, r / 4, (m(0, 1) + m(1, 0)) / r, (m(0, 2) + m(2, 0)) / r);
    } else if (m(2, 2) >= std::max(m(0, 0), m(1, 1))) {
        const double r = 2 * std::sqrt(1 + m(2, 2) - m(0, 0) - m(1, 1));
        q = Rotation((m(1, 0) - m(0, 1)) / r, (m(0, 2) + m(2, 0)) / r, (m(1, 2) + m(2, 1)) / r, r / 4);
    } else {
        const double r = 2 * std::sqrt(1 + m(1, 1) - m(0, 0) - m(2, 2));
        q = Rotation((m(0, 2) - m(2, 0)) / r, (m(0, 1) + m(1, 0)) / r, r / 4, (m(1, 2) + m(2, 1)) / r);
    }
    // A square root of a negative number (a matrix far from a rotation)
    // leaves nothing to normalise: such a matrix gives the identity.
    if (!(std::isfinite(q.s) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))) return Rotation();
    q.normalize();
    if (q.s == 0 && q.x == 0 && q.y == 0 && q.z == 0) return Rotation();
    return q;
}

Rotation Rotation::from_angle_axis(double angle, const Vec3& axis)
{
    const Vec3 u = axis.unit_vector();
    const double h = std::sin(angle / 2);
    return Rotation(std::cos(angle / 2), h * u[0], h * u[1], h * u[2]);
}

Rotation Rotation::align_directions(const Vec3& from, const Vec3& to)
{
    const Vec3 a = from.unit_vector(), b = to.unit_vector();
    const double c = a.dot(b);
    if (c < -1 + 1e-12) {
        // Opposite: a half turn about the axis across a that is most stable.
        const Vec3 helper = std::fabs(a[0]) < 0.9 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 axis = a.cross(helper).unit_vector();
        return Rotation(0, axis[0], axis[1], axis[2]);
    }
    // Half the angle: q = (1 + c, a x b) normalised.
    const Vec3 v = a.cross(b);
    Rotation q(1 + c, v[0], v[1], v[2]);
    q.normalize();
    return q;
}

void Rotation::normalize()
{
    const double n = std::sqrt(s * s + x * x + y * y + z * z);
    if (n == 0) return;
    s /= n;
    x /= n;
    y /= n;
    z /= n;
}

double Rotation::angle() const
{
    return 2.0 * std::atan2(Vec3(x, y, z).length(), std::fabs(s));
}

Rotation::Vec3 Rotation::axis() const
{
    const Vec3 a = Vec3(x, y, z).unit_vector();
    return s < 0 ? -a : a;
}

}  // namespace quill
