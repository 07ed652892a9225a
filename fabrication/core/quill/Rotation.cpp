#include "quill/Rotation.h"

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
