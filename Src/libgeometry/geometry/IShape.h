#pragma once
// A pickable shape in space: answers whether a ray passes close enough to it.

#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IShape
{
public:
    virtual ~IShape() = default;

    /// True when the ray passes the shape within the shape's pick tolerance for
    /// fWidth; vPoint is then the point on the ray the hit is reported at,
    /// fRayParameter its parameter and fDistance the distance ray to shape.
    virtual bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vPoint, float& fRayParameter, float& fDistance,
                         float fWidth) = 0;
};

}  // namespace xgm
