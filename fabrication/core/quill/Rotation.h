#pragma once
// quill::Rotation: a rotation of 3-D space as a quaternion (s, x, y, z), scalar
// part first. Rotations made by the fabrication code are unit quaternions;
// normalize() brings a drifted one back (a zero quaternion stays zero).

#include "quill/Matrix.h"
#include "quill/Vector.h"

namespace quill {

class Rotation
{
public:
    using Vec3 = Vector<double, 3>;

    /// The identity (1, 0, 0, 0).
    Rotation() = default;
    Rotation(double s, double x, double y, double z) : s(s), x(x), y(y), z(z) {}

    /// The Hamilton product: (a * b) applied to v turns v by b first, then by a.
    friend Rotation operator*(const Rotation& a, const Rotation& b);

    /// The conjugate (s, -x, -y, -z), the inverse of a unit quaternion.
    Rotation conjugate() const { return Rotation(s, -x, -y, -z); }

    /// The unit quaternion turned on v: q v q*.
    Vec3 operator*(const Vec3& v) const;

    /// The rotation of a 3 x 3 matrix (row-major, acting on column vectors),
    /// taken as written: with the trace t, when 1 + t > 1 the scalar part is
    /// sqrt(1 + t) / 2 and the vector part comes from the off-diagonal
    /// differences; otherwise the quaternion is built from the largest diagonal
    /// entry (x when m00 exceeds m11 and m22, z when m22 is at least the larger
    /// of those, y otherwise). The result is normalised, so a matrix that is
    /// not quite orthonormal still gives a unit quaternion.
    static Rotation from_matrix(const Matrix<double, 3>& m);

    /// The turn by `angle` radians about `axis` (made unit; a zero axis counts
    /// as (1, 0, 0)), right-handed.
    static Rotation from_angle_axis(double angle, const Vec3& axis);

    /// The shortest rotation taking the direction a to the direction b (each
    /// made unit; a zero vector counts as (1, 0, 0)); for opposite directions
    /// a half turn about an axis perpendicular to a.
    static Rotation align_directions(const Vec3& a, const Vec3& b);

    /// Divides by the norm; a zero quaternion is left as it is.
    void normalize();

    /// The rotation angle in radians, 2 atan2(|(x, y, z)|, |s|), in [0, pi].
    double angle() const;

    /// The rotation axis: the vector part made unit ((1, 0, 0) when it is
    /// zero), negated when s < 0 so that it pairs with angle().
    Vec3 axis() const;

    /// The same rotation: equal components, or all four negated (q and -q
    /// turn every vector alike).
    friend bool operator==(const Rotation& a, const Rotation& b)
    {
        return (a.s == b.s && a.x == b.x && a.y == b.y && a.z == b.z) ||
               (a.s == -b.s && a.x == -b.x && a.y == -b.y && a.z == -b.z);
    }
    friend bool operator!=(const Rotation& a, const Rotation& b) { return !(a == b); }

    double s = 1;
    double x = 0;
    double y = 0;
    double z = 0;
};

}  // namespace quill
