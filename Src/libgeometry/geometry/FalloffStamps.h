#pragma once
// The falloff shapes that brushes offer: six 3-D stamps and five UV stamps.
//
// With R the radius and d the distance of the query point from the centre,
// every shape but the constant one is 0 when d > R (a point at exactly R is
// inside and gets the shape's value there, which is 0), and 1 at the centre.
// All arithmetic is single precision.
//
// The type names are the identifiers stored in settings and used by the
// stamp lists; two are spelt unusually and must stay so: "WvillPointStamp3D"
// and "WvillDiscStampUV".
//
// Degenerate parameters are guarded: a radius that is not positive makes
// every radial shape 0 everywhere, and a Wyvill disc whose inner fraction
// leaves no falloff band (1 or more) is 1 inside the inner radius and 0 from
// there on; no shape ever answers NaN or a negative value.

#include <memory>
#include <string>

#include "geometry/Stamp.h"

namespace xgm {

namespace detail {

// The cloning of a concrete stamp Derived through its base's clone operation.
template <class Derived, class Base>
class StampCloner;

template <class Derived>
class StampCloner<Derived, ScalarStamp3D> : public ScalarStamp3D
{
public:
    std::shared_ptr<ScalarStamp3D> Clone3D() const override
    {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

template <class Derived>
class StampCloner<Derived, ScalarStampUV> : public ScalarStampUV
{
public:
    std::shared_ptr<ScalarStampUV> CloneUV() const override
    {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

// The radius and the cloning that every falloff stamp shares. Derived is the
// concrete class; Base is ScalarStamp3D or ScalarStampUV.
template <class Derived, class Base>
class FalloffStamp : public StampCloner<Derived, Base>
{
public:
    void SetShapeParameter(float fRadius) override { m_fRadius = fRadius; }
    float GetShapeParameter() const override { return m_fRadius; }

protected:
    explicit FalloffStamp(float fRadius) : m_fRadius(fRadius) {}

    float m_fRadius;
};

}  // namespace detail

// ---- 3-D stamps ------------------------------------------------------------------

/// "CosineStamp3D" / "BumpC": (cos(pi d / R) + 1) / 2.
class CosineStamp3D final : public detail::FalloffStamp<CosineStamp3D, ScalarStamp3D>
{
public:
    explicit CosineStamp3D(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "CosineStamp3D"; }
    std::string GetDisplayName() const override { return "BumpC"; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override;
};

/// "HemisphereStamp3D" / "Bubble": sqrt(1 - d^2 / R^2).
class HemisphereStamp3D final : public detail::FalloffStamp<HemisphereStamp3D, ScalarStamp3D>
{
public:
    explicit HemisphereStamp3D(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "HemisphereStamp3D"; }
    std::string GetDisplayName() const override { return "Bubble"; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override;
};

/// "LinearStamp3D" / "Linear": 1 - d / R.
class LinearStamp3D final : public detail::FalloffStamp<LinearStamp3D, ScalarStamp3D>
{
public:
    explicit LinearStamp3D(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "LinearStamp3D"; }
    std::string GetDisplayName() const override { return "Linear"; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override;
};

/// "SpikeStamp3D" / "Spike": (1 - d / R)^3.
class SpikeStamp3D final : public detail::FalloffStamp<SpikeStamp3D, ScalarStamp3D>
{
public:
    explicit SpikeStamp3D(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "SpikeStamp3D"; }
    std::string GetDisplayName() const override { return "Spike"; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override;
};

/// "WyvillDiscStamp3D" / "FlatBumpW": flat at 1 inside the inner radius
/// Ri = R f, then (1 - t^2)^3 with t = (d - Ri) / (R - Ri).
class WyvillDiscStamp3D final : public detail::FalloffStamp<WyvillDiscStamp3D, ScalarStamp3D>
{
public:
    /// fInnerFraction is fixed for the stamp's life and copied by cloning.
    WyvillDiscStamp3D(float fRadius, float fInnerFraction) : FalloffStamp(fRadius), m_fInnerFraction(fInnerFraction) {}
    std::string GetTypeName() const override { return "WyvillDiscStamp3D"; }
    std::string GetDisplayName() const override { return "FlatBumpW"; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override;

private:
    float m_fInnerFraction;
};

/// "WvillPointStamp3D" (spelt so) / "BumpW": max(0, 1 - d^2 / R^2)^3.
class WyvillPointStamp3D final : public detail::FalloffStamp<WyvillPointStamp3D, ScalarStamp3D>
{
public:
    explicit WyvillPointStamp3D(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "WvillPointStamp3D"; }
    std::string GetDisplayName() const override { return "BumpW"; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override;
};

// ---- UV stamps -------------------------------------------------------------------

/// "ConstantStampUV" / "Constant": the value inside the square |u| <= h,
/// |v| <= h (border included), 0 outside. The radius is the half-width h, so
/// the square's corners lie at h sqrt(2) from the centre.
class ConstantStampUV final : public detail::FalloffStamp<ConstantStampUV, ScalarStampUV>
{
public:
    /// The half-width first, then the value; the value is fixed for the
    /// stamp's life.
    ConstantStampUV(float fHalfWidth, float fValue) : FalloffStamp(fHalfWidth), m_fValue(fValue) {}
    std::string GetTypeName() const override { return "ConstantStampUV"; }
    std::string GetDisplayName() const override { return "Constant"; }
    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float u, float v) const override;

private:
    float m_fValue;
};

/// "CosineStampUV" / "BumpC": as CosineStamp3D in the UV plane.
class CosineStampUV final : public detail::FalloffStamp<CosineStampUV, ScalarStampUV>
{
public:
    explicit CosineStampUV(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "CosineStampUV"; }
    std::string GetDisplayName() const override { return "BumpC"; }
    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float u, float v) const override;
};

/// "HemisphereStampUV" / "Bubble": as HemisphereStamp3D in the UV plane.
class HemisphereStampUV final : public detail::FalloffStamp<HemisphereStampUV, ScalarStampUV>
{
public:
    explicit HemisphereStampUV(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "HemisphereStampUV"; }
    std::string GetDisplayName() const override { return "Bubble"; }
    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float u, float v) const override;
};

/// "WvillDiscStampUV" (spelt so) / "FlatBumpW": as WyvillDiscStamp3D in the
/// UV plane.
class WyvillDiscStampUV final : public detail::FalloffStamp<WyvillDiscStampUV, ScalarStampUV>
{
public:
    WyvillDiscStampUV(float fRadius, float fInnerFraction) : FalloffStamp(fRadius), m_fInnerFraction(fInnerFraction) {}
    std::string GetTypeName() const override { return "WvillDiscStampUV"; }
    std::string GetDisplayName() const override { return "FlatBumpW"; }
    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float u, float v) const override;

private:
    float m_fInnerFraction;
};

/// "WyvillPointStampUV" / "BumpW": as WyvillPointStamp3D in the UV plane.
class WyvillPointStampUV final : public detail::FalloffStamp<WyvillPointStampUV, ScalarStampUV>
{
public:
    explicit WyvillPointStampUV(float fRadius) : FalloffStamp(fRadius) {}
    std::string GetTypeName() const override { return "WyvillPointStampUV"; }
    std::string GetDisplayName() const override { return "BumpW"; }
    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float u, float v) const override;
};

}  // namespace xgm
