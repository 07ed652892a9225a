#pragma once
// One measured quantity that a tool UI hands to the dimension widget: a frame,
// a kind, a value in scene units and, optionally, two further values.
//
// Kinds: a length along the frame's X axis (LengthAlongX), the distance to a
// second frame (ToSecondFrame), or a point (Point: the frame's origin).

#include "libgui/widgets/SpatialLocation.h"

namespace fc {

class IDimensionSource : public xgm::ISpatialFrame
{
public:
    enum DimensionType
    {
        LengthAlongX = 0,
        ToSecondFrame = 1,
        Point = 2
    };

    ~IDimensionSource() override = default;

    /// Not used by the widget.
    virtual void SetFrame(const xgm::Frame3f& frame) = 0;
    virtual int GetDimensionType() = 0;
    /// The value, in scene units.
    virtual double GetDimension() = 0;
    /// Not used by the widget.
    virtual void SetDimension(double fValue) = 0;
    /// The measured end of a ToSecondFrame quantity.
    virtual xgm::Frame3f GetSecondFrame() { return xgm::Frame3f(); }
    virtual bool HasExtraValues() { return false; }
    virtual double GetExtraValueA() { return GetDimension(); }
    virtual double GetExtraValueB() { return GetDimension(); }
    /// The widget draws only while this is true.
    virtual bool IsVisible() { return true; }
};

}  // namespace fc
