/*
 * Blends two end values by a ramp parameter that the subclass computes from the point. Both
 * queries go through GetParameter and then an interpolation that clamps, so a subclass may return
 * values slightly outside 0 to 1. The setters emit the changed signal, while writes through the
 * references from GetFrame and GetEndValue emit nothing.
 */
#include "Fields/ITwoPointRampField.h"

#include <algorithm>

namespace fc {

ITwoPointRampField::ITwoPointRampField()
    : m_Frames{xgm::Frame3f(Wm4::Vector3f(0, 0, 0)), xgm::Frame3f(Wm4::Vector3f(1, 1, 1))},
      m_vValues{Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)}
{
}

ITwoPointRampField::~ITwoPointRampField() = default;

void ITwoPointRampField::SetFrame(int i, const xgm::Frame3f& frame)
{
    m_Frames[i] = frame;
    EmitChanged();
}

void ITwoPointRampField::SetEndValue(int i, const Wm4::Vector3f& vValue)
{
    m_vValues[i] = vValue;
    EmitChanged();
}

float ITwoPointRampField::GetScalar(const Wm4::Vector3f& vPoint)
{
    return InterpolateScalar(GetParameter(vPoint));
}

Wm4::Vector3f& ITwoPointRampField::GetVector(Wm4::Vector3f& vOut, const Wm4::Vector3f& vPoint)
{
    return InterpolateVector(vOut, GetParameter(vPoint));
}

void ITwoPointRampField::GetRange(float& fMin, float& fMax)
{
    // The end values may descend, so neither end can be assumed to hold the minimum.
    fMin = std::min(m_vValues[0].X(), m_vValues[1].X());
    fMax = std::max(m_vValues[0].X(), m_vValues[1].X());
}

float ITwoPointRampField::InterpolateScalar(float t) const
{
    const float a = std::clamp(t, 0.0f, 1.0f);
    // First components 2 and 6 at a = 0.25 give 0.75 * 2 + 0.25 * 6 = 3.
    return (1.0f - a) * m_vValues[0].X() + a * m_vValues[1].X();
}

Wm4::Vector3f& ITwoPointRampField::InterpolateVector(Wm4::Vector3f& vOut, float t) const
{
    const float a = std::clamp(t, 0.0f, 1.0f);
    vOut = (1.0f - a) * m_vValues[0] + a * m_vValues[1];
    return vOut;
}

}  // namespace fc
