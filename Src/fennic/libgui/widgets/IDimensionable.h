#pragma once
// Objects whose size a tool UI or gizmo shows: the range of the object along
// a direction, and what follows from it.

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IDimensionable
{
public:
    virtual ~IDimensionable() = default;

    /// The ranges along the frame's X, Y and Z axes, one GetRange call each.
    virtual void GetExtents(const Frame3f& frame, double vMin[3], double vMax[3])
    {
        for (int i = 0; i < 3; ++i) {
            GetRange(frame.GetAxis(i), vMin[i], vMax[i]);
        }
    }
    /// Smallest and largest coordinate of the object along a unit direction.
    virtual void GetRange(const Wm4::Vector3f& vDirection, double& fMin, double& fMax) = 0;
    /// Largest minus smallest coordinate along the direction.
    double GetExtent(const Wm4::Vector3f& vDirection)
    {
        double fMin = 0.0, fMax = 0.0;
        GetRange(vDirection, fMin, fMax);
        return fMax - fMin;
    }
};

}  // namespace xgm
