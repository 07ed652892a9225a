#pragma once
// Where a widget stands: its owner answers with a point (ISpatialLocation) or
// a whole frame (ISpatialFrame). Tool UIs implement them with small adapters
// that read their bound tool's current frame, so a widget follows its tool
// without knowing it.

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class ISpatialLocation
{
public:
    virtual ~ISpatialLocation() = default;
    /// The point, in scene coordinates.
    virtual Wm4::Vector3f GetLocation() = 0;
};

class ISpatialFrame : public ISpatialLocation
{
public:
    ~ISpatialFrame() override = default;
    /// The origin of GetFrame.
    Wm4::Vector3f GetLocation() override { return GetFrame().GetOrigin(); }
    virtual Frame3f GetFrame() = 0;
};

}  // namespace xgm
