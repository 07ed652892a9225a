#pragma once
// Brush stamps: the shape of one brush dab, a scalar falloff that is 1 at the
// centre of the dab and 0 at its rim and beyond. Volume brushes evaluate 3-D
// stamps at offsets from the brush centre; surface brushes evaluate UV stamps
// at offsets in the local parameterisation around the brush point.
//
// Stamps are small value objects held by shared pointers. Every stamp is one
// object with two faces: the stamp face (Stamp: cloning, names, radius) and
// the function face (IFunctionXYZToScalar or IFunctionUVToScalar: evaluation).
// The concrete falloffs are in FalloffStamps.h.

#include <memory>
#include <string>

#include "geometry/ScalarFunctions.h"

namespace xgm {

class Stamp
{
public:
    virtual ~Stamp() {}

    /// A new stamp of the same class with the same parameters.
    virtual std::shared_ptr<Stamp> Clone() const = 0;
    /// The identifier by which stamp lists and stored settings find a stamp
    /// kind; two stamps are of the same kind when their type names are equal.
    virtual std::string GetTypeName() const = 0;
    /// The key the user interface translates for the stamp's tooltip.
    virtual std::string GetDisplayName() const = 0;
};

/// A stamp evaluated at 3-D offsets from its centre.
class ScalarStamp3D : public Stamp, public IFunctionXYZToScalar
{
public:
    std::shared_ptr<Stamp> Clone() const override { return Clone3D(); }

    virtual std::shared_ptr<ScalarStamp3D> Clone3D() const = 0;
    /// The shape's one parameter: the falloff radius, in model units.
    virtual void SetShapeParameter(float fRadius) = 0;
    virtual float GetShapeParameter() const = 0;
};

/// A stamp evaluated at UV offsets from its centre.
class ScalarStampUV : public Stamp, public IFunctionUVToScalar
{
public:
    std::shared_ptr<Stamp> Clone() const override { return CloneUV(); }

    virtual std::shared_ptr<ScalarStampUV> CloneUV() const = 0;
    /// The shape's one parameter: the falloff radius, in UV units.
    virtual void SetShapeParameter(float fRadius) = 0;
    virtual float GetShapeParameter() const = 0;
};

}  // namespace xgm
