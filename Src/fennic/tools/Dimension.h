#pragma once
// One point-to-point measurement of the units tool: two end points in scene
// coordinates and, optionally, the length in world units the user wants it to
// have. Ids come from one process-wide counter that starts at 1, so an id is
// never reused while the program runs. Held by shared pointers; UI thread only.

#include <cfloat>
#include <cstdint>

#include "wm4/Wm4Vector3.h"

namespace fc {

class Dimension
{
public:
    /// The kind of a straight measure between two points (the only kind made).
    static constexpr int32_t StraightKind = 1;

    /// The next id of the counter, kind 1, no target, both points at the origin.
    Dimension();
    virtual ~Dimension();

    /// A target other than FLT_MAX is set.
    bool HasTarget() const { return targetLength != FLT_MAX; }
    /// |pointB - pointA| in scene units.
    float GetLength() const;

    int32_t id;
    int32_t kind = StraightKind;
    /// World units; FLT_MAX: no target.
    float targetLength = FLT_MAX;
    Wm4::Vector3f pointA{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f pointB{0.0f, 0.0f, 0.0f};
};

}  // namespace fc
