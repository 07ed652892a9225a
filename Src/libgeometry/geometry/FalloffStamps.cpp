#include "geometry/FalloffStamps.h"

#include <algorithm>
#include <cmath>

#include "wm4/Wm4Math.h"

namespace xgm {

namespace {

// The shapes as functions of the squared distance d2 from the centre and the
// radius R, shared by the 3-D and UV forms of a shape.

// A point beyond the rim, or any point of a stamp without a positive radius
// (which would otherwise divide by zero or flip the shape).
bool IsOutside(float fDistSqr, float fRadius)
{
    return !(fRadius > 0.0f) || fDistSqr > fRadius * fRadius;
}

float CosineFalloff(float fDistSqr, float fRadius)
{
    if (IsOutside(fDistSqr, fRadius)) {
        return 0.0f;
    }
    return (std::cos(std::sqrt(fDistSqr) / fRadius * Wm4::Math<float>::PI) + 1.0f) * 0.5f;
}

float HemisphereFalloff(float fDistSqr, float fRadius)
{
    if (IsOutside(fDistSqr, fRadius)) {
        return 0.0f;
    }
    return std::sqrt(std::max(0.0f, 1.0f - fDistSqr / (fRadius * fRadius)));
}

// 1 - d / R, kept from going below 0 where rounding puts sqrt(d2) a hair past
// a rim point that passed the squared test.
float LinearFalloff(float fDistSqr, float fRadius)
{
    if (IsOutside(fDistSqr, fRadius)) {
        return 0.0f;
    }
    return std::max(0.0f, 1.0f - std::sqrt(fDistSqr) / fRadius);
}

float SpikeFalloff(float fDistSqr, float fRadius)
{
    const float fLinear = LinearFalloff(fDistSqr, fRadius);
    return fLinear * fLinear * fLinear;
}

float WyvillDiscFalloff(float fDistSqr, float fRadius, float fInnerFraction)
{
    if (IsOutside(fDistSqr, fRadius)) {
        return 0.0f;
    }
    const float fInnerRadius = fRadius * fInnerFraction;
    if (fDistSqr < fInnerRadius * fInnerRadius) {
        return 1.0f;
    }
    const float fBand = fRadius - fInnerRadius;
    if (!(fBand > 0.0f)) {
        return 0.0f;  // no falloff band: the disc ends at its inner radius
    }
    const float t = (std::sqrt(fDistSqr) - fInnerRadius) / fBand;
    const float a = std::max(0.0f, 1.0f - t * t);
    return a * a * a;
}

// The sign of 1 - d2 / R^2 is the radius test.
float WyvillPointFalloff(float fDistSqr, float fRadius)
{
    if (!(fRadius > 0.0f)) {
        return 0.0f;
    }
    const float a = 1.0f - fDistSqr / (fRadius * fRadius);
    if (a < 0.0f) {
        return 0.0f;
    }
    return a * a * a;
}

float DistSqr(float x, float y, float z)
{
    return x * x + y * y + z * z;
}

float DistSqr(float u, float v)
{
    return u * u + v * v;
}

}  // namespace

float CosineStamp3D::Evaluate(float x, float y, float z) const
{
    return CosineFalloff(DistSqr(x, y, z), m_fRadius);
}

float HemisphereStamp3D::Evaluate(float x, float y, float z) const
{
    return HemisphereFalloff(DistSqr(x, y, z), m_fRadius);
}

float LinearStamp3D::Evaluate(float x, float y, float z) const
{
    return LinearFalloff(DistSqr(x, y, z), m_fRadius);
}

float SpikeStamp3D::Evaluate(float x, float y, float z) const
{
    return SpikeFalloff(DistSqr(x, y, z), m_fRadius);
}

float WyvillDiscStamp3D::Evaluate(float x, float y, float z) const
{
    return WyvillDiscFalloff(DistSqr(x, y, z), m_fRadius, m_fInnerFraction);
}

float WyvillPointStamp3D::Evaluate(float x, float y, float z) const
{
    return WyvillPointFalloff(DistSqr(x, y, z), m_fRadius);
}

float ConstantStampUV::Evaluate(float u, float v) const
{
    const float h = m_fRadius;
    return (-h <= u && u <= h && -h <= v && v <= h) ? m_fValue : 0.0f;
}

float CosineStampUV::Evaluate(float u, float v) const
{
    return CosineFalloff(DistSqr(u, v), m_fRadius);
}

float HemisphereStampUV::Evaluate(float u, float v) const
{
    return HemisphereFalloff(DistSqr(u, v), m_fRadius);
}

float WyvillDiscStampUV::Evaluate(float u, float v) const
{
    return WyvillDiscFalloff(DistSqr(u, v), m_fRadius, m_fInnerFraction);
}

float WyvillPointStampUV::Evaluate(float u, float v) const
{
    return WyvillPointFalloff(DistSqr(u, v), m_fRadius);
}

}  // namespace xgm
