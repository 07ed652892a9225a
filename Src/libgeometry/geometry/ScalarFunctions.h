#pragma once
// Scalar fields that operators hand to mesh processing: falloff stamps,
// dimension fields, edge-length scales and smoothing damping. A field is
// evaluated either at a 3-D point or at a UV point, and says whether it knows
// its value range.

#include <cfloat>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IScalarFunction
{
public:
    virtual ~IScalarFunction() {}
    /// Whether GetMinValue and GetMaxValue bound the values; without a range
    /// they answer the lowest and the largest finite float.
    virtual bool HasValueRange() const { return false; }
    virtual float GetMinValue() const { return -FLT_MAX; }
    virtual float GetMaxValue() const { return FLT_MAX; }
};

/// A field over 3-D positions. A subclass that implements the coordinate form
/// brings the point form back into scope with
/// `using IFunctionXYZToScalar::Evaluate;`.
class IFunctionXYZToScalar : public IScalarFunction
{
public:
    virtual float Evaluate(const Wm4::Vector3f& vPoint) const { return Evaluate(vPoint.X(), vPoint.Y(), vPoint.Z()); }
    virtual float Evaluate(float x, float y, float z) const = 0;
};

/// A field over UV points.
class IFunctionUVToScalar : public IScalarFunction
{
public:
    virtual float Evaluate(const Wm4::Vector2f& vUV) const { return Evaluate(vUV.X(), vUV.Y()); }
    virtual float Evaluate(float u, float v) const = 0;
};

}  // namespace xgm
