#pragma once
// Slab test of a ray against an axis-aligned box, shared by the octree and the
// bounding-volume tree walks.

#include <cmath>
#include <limits>

#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

// The slab test widens every face parameter by this factor of its size
// (2^-19, sixteen units in the last place), outwards: a ray through a corner
// or an edge of the box, or grazing a face, meets the box in a single point
// or a sliver, and the rounding of the face parameters alone could otherwise
// put the entry after the exit and reject the box with the triangle the ray
// hits there (a ray aimed at a corner of a coarse CAD box).
constexpr float kSlabWiden = 1.0f / 524288.0f;

// Slab test of the ray against a box with the ray's inverse direction and sign
// flags (Ray has vOrigin, vInvDirection and nSign[3], 1 where the direction
// component is negative). Per axis the near and far faces are picked by the
// sign, their parameters widened outwards by kSlabWiden of their size; a pair
// of intervals that do not overlap rejects. Writes the entry parameter (at
// most 0 when the origin lies within the widened box) and accepts unless the
// box lies wholly behind the origin.
//
// A zero direction component makes its inverse infinite; (face - origin) * inf
// is then +-inf, or NaN when the origin lies exactly in that face's plane. The
// ray then runs inside the face, which belongs to the closed slab, so a NaN
// entry counts as -inf and a NaN exit as +inf rather than rejecting the box.
template <class Ray>
inline bool RaySlabTest(const Wm4::AxisAlignedBox3f& box, const Ray& ray, float& fEntry)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float* afBounds[2] = {box.Min, box.Max};
    float tMin = -kInf, tMax = kInf;
    for (int k = 0; k < 3; ++k) {
        float t0 = (afBounds[ray.nSign[k]][k] - ray.vOrigin[k]) * ray.vInvDirection[k];
        float t1 = (afBounds[1 - ray.nSign[k]][k] - ray.vOrigin[k]) * ray.vInvDirection[k];
        if (std::isnan(t0)) {
            t0 = -kInf;
        }
        if (std::isnan(t1)) {
            t1 = kInf;
        }
        t0 *= t0 > 0.0f ? 1.0f - kSlabWiden : 1.0f + kSlabWiden;
        t1 *= t1 > 0.0f ? 1.0f + kSlabWiden : 1.0f - kSlabWiden;
        if (tMin > t1 || t0 > tMax) {
            return false;
        }
        if (t0 > tMin) {
            tMin = t0;
        }
        if (t1 < tMax) {
            tMax = t1;
        }
    }
    fEntry = tMin;
    return tMax >= 0.0f;
}

}  // namespace xgm
