#include "Fields/SphereField.h"

#include <algorithm>

namespace fc {

SphereField::~SphereField() = default;

float SphereField::GetParameter(const Wm4::Vector3f& vPoint) const
{
    const Wm4::Vector3f& A = m_Frames[0].GetOrigin();
    const float fRadius = (m_Frames[1].GetOrigin() - A).Length();
    if (!(fRadius > 0.0f)) {
        // A and B coincide: every point is at or beyond the radius.
        return 1.0f;
    }
    return std::clamp((vPoint - A).Length() / fRadius, 0.0f, 1.0f);
}

}  // namespace fc
