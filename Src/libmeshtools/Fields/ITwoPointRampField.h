#pragma once
// A field that ramps linearly between two end values placed at two points
// (the origins of two end frames, A and B). Subclasses say how a point maps
// to the ramp parameter t (0 at A, 1 at the far end).
//
// Defaults: frame 0 at the origin, frame 1 at (1, 1, 1), both with identity
// axes; end values (0, 0, 0) and (1, 1, 1).

#include "Fields/Field.h"
#include "geometry/Frame3.h"

namespace fc {

class ITwoPointRampField : public Field
{
public:
    ITwoPointRampField();
    ~ITwoPointRampField() override;

    // i is 0 or 1.
    xgm::Frame3f& GetFrame(int i) { return m_Frames[i]; }
    // Copies the frame, then emits the changed signal.
    void SetFrame(int i, const xgm::Frame3f& frame);
    Wm4::Vector3f& GetEndValue(int i) { return m_vValues[i]; }
    // Copies the value, then emits the changed signal.
    void SetEndValue(int i, const Wm4::Vector3f& vValue);

    float GetScalar(const Wm4::Vector3f& vPoint) override;
    Wm4::Vector3f& GetVector(Wm4::Vector3f& vOut, const Wm4::Vector3f& vPoint) override;
    // The smaller and the larger of the two values' first components.
    void GetRange(float& fMin, float& fMax) override;

    // t clamped to [0, 1]; the first components only.
    float InterpolateScalar(float t) const;
    // t clamped to [0, 1]; every component.
    Wm4::Vector3f& InterpolateVector(Wm4::Vector3f& vOut, float t) const;
    virtual float GetParameter(const Wm4::Vector3f& vPoint) const = 0;

protected:
    xgm::Frame3f m_Frames[2];
    Wm4::Vector3f m_vValues[2];
};

}  // namespace fc
