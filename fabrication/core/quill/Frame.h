#pragma once
// quill::Frame<TV>: a rigid placement, a translation t followed by a rotation
// r. It maps a point p to r(p) + t. The default frame is the identity.

#include "quill/Rotation.h"
#include "quill/Vector.h"

namespace quill {

template <class TV>
class Frame;

template <>
class Frame<Vector<double, 3>>
{
public:
    using Vec3 = Vector<double, 3>;

    Frame() = default;
    Frame(const Vec3& t, const Rotation& r) : t(t), r(r) {}

    /// r(p) + t.
    Vec3 operator*(const Vec3& p) const { return r * p + t; }

    /// The same placement: equal translations and rotations (a rotation
    /// equals its negated quaternion).
    friend bool operator==(const Frame& a, const Frame& b) { return a.t == b.t && a.r == b.r; }
    friend bool operator!=(const Frame& a, const Frame& b) { return !(a == b); }

    Vec3 t;
    Rotation r;
};

}  // namespace quill
