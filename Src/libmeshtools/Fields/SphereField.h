#pragma once
// Ramps outwards from the centre A: 0 at A, 1 at the distance |B - A| and beyond.

#include "Fields/ITwoPointRampField.h"

namespace fc {

class SphereField : public ITwoPointRampField
{
public:
    ~SphereField() override;
    float GetParameter(const Wm4::Vector3f& vPoint) const override;
};

}  // namespace fc
