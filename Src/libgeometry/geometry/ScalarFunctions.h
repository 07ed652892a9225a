#pragma once
// Scalar fields that operators hand to mesh processing: falloff stamps,
// dimension fields, edge-length scales and smoothing damping. A field is
// evaluated either at a 3-D point or at a UV point; a concrete field usually
// also derives from IScalarFunction to say whether it knows its value range.

#include <cfloat>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IScalarFunction
{
public:
    virtual ~IScalarFunction() {}
    virtual bool HasRange() const { return false; }
    virtual float GetMinValue() const { return -FLT_MAX; }
    virtual float GetMaxValue() const { return FLT_MAX; }
};

// A field over 3-D positions.
class IFunctionXYZToScalar
{
public:
    virtual ~IFunctionXYZToScalar() {}
    virtual float Value(const Wm4::Vector3f& vPoint) const { return Value(vPoint.X(), vPoint.Y(), vPoint.Z()); }
    virtual float Value(float x, float y, float z) const = 0;
};

// A field over UV points.
class IFunctionUVToScalar
{
public:
    virtual ~IFunctionUVToScalar() {}
    virtual float Value(const Wm4::Vector2f& vUV) const { return Value(vUV.X(), vUV.Y()); }
    virtual float Value(float u, float v) const = 0;
};

}  // namespace xgm
