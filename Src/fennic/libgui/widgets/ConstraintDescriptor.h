#pragma once
// The recipe of one drag constraint: what a constraint set builds from, and
// what it saves of its constraints.

#include <cstdint>

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

struct ConstraintDescriptor
{
    ConstraintDescriptor() = default;
    ConstraintDescriptor(int32_t nFrameMode, const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vDirection)
        : frameMode(nFrameMode), point(vPoint), direction(vDirection)
    {
    }

    int32_t frameMode = 0;
    /// Handle position or axis origin.
    Wm4::Vector3f point{0.0f, 0.0f, 0.0f};
    /// Axis or plane normal.
    Wm4::Vector3f direction{0.0f, 0.0f, 1.0f};
    /// A plane-translate constraint is built from frame instead of point and direction.
    bool useFrame = false;
    Frame3f frame;
    /// The kind code (Constraint::Kind).
    int32_t kind = 0;
    Wm4::Vector4f colour{0.0f, 0.0f, 0.0f, 0.0f};
    float ringRadius = 0.0f;
};

}  // namespace xgm
