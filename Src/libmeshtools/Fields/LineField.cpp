/*
 * Finds the ramp parameter of a point from its nearest point on the segment between the two frame
 * origins.
 */
#include "Fields/LineField.h"

#include "base/DebugAssert.h"
#include "wm4/Wm4DistVector3Segment3.h"

namespace fc {

LineField::~LineField() = default;

float LineField::GetParameter(const Wm4::Vector3f& vPoint) const
{
    const Wm4::Vector3f& A = m_Frames[0].GetOrigin();
    const Wm4::Vector3f& B = m_Frames[1].GetOrigin();
    Wm4::Vector3f vDirection = B - A;
    const float fLength = vDirection.Length();
    vDirection = fLength < 1e-6f ? Wm4::Vector3f::ZERO : vDirection / fLength;
    const float fExtent = 0.5f * fLength;
    if (fExtent <= 0.0f) {
        // A and B coincide: the ramp has no length, every point is at its end.
        return 1.0f;
    }
    Wm4::DistVector3Segment3f distance(vPoint, Wm4::Segment3f(0.5f * (A + B), vDirection, fExtent));
    distance.Get();
    // The segment parameter is measured from the midpoint and runs from -fExtent to fExtent. With
    // A and B 4 apart, fExtent is 2, and a parameter of 1 gives 1 / 2 * 0.5 + 0.5 = 0.75.
    const float t = distance.GetSegmentParameter() / fExtent * 0.5f + 0.5f;
    lgASSERT_AS(t > -0.1f && t < 1.1f, "fT > -0.1f && fT < 1.1f");
    return t;
}

}  // namespace fc
