#pragma once
// Ramps along the segment from A to B: 0 at A, 1 at B, held at the end value
// beyond either end.

#include "Fields/ITwoPointRampField.h"

namespace fc {

class LineField : public ITwoPointRampField
{
public:
    ~LineField() override;
    // The position, along the segment, of the segment point nearest p.
    float GetParameter(const Wm4::Vector3f& vPoint) const override;
};

}  // namespace fc
