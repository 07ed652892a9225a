/*
 * Stands in for the three things a gizmo talks to, so that a test can set their answers beforehand
 * and read the effects afterwards. The setters of the target append their name to one call list
 * and then store the value, while its getters leave no trace, so the list shows the order of
 * changes and the final EndInteraction. The frame source and the box hand out what the test put in
 * their public fields. The mapping converts in both directions between world units and the local
 * units in which the gizmo's tests place the target.
 */
#pragma once
// A transformable target that records every call, a frame source and a
// dimension source with fixed answers, and a coordinate mapping of the form
// world = k * local + offset: what the transform gizmo's tests drive it with.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/ITransformable.h"
#include "geometry/Frame3.h"
#include "geometry/ICoordinateXForm3.h"
#include "libgui/widgets/IDimensionable.h"
#include "libgui/widgets/SpatialLocation.h"

namespace fc {
namespace test {

class RecordingTransformable : public ITransformable
{
public:
    Wm4::Vector3f ITransformable_GetOrigin() override { return m_vOrigin; }
    void ITransformable_SetOrigin(const Wm4::Vector3f& v) override
    {
        m_vCalls.push_back("SetOrigin");
        m_vOrigin = v;
    }
    bool ITransformable_UsesRelativeTranslation() override { return m_bRelative; }
    Wm4::Vector3f ITransformable_GetTranslation() override { return m_vOrigin - m_vBaseOrigin; }
    void ITransformable_SetTranslation(const Wm4::Vector3f& v) override
    {
        m_vCalls.push_back("SetTranslation");
        m_vOrigin = m_vBaseOrigin + v;
    }
    bool ITransformable_CanScale() override { return m_bCanScale; }
    Wm4::Vector3f ITransformable_GetScale() override { return m_vScale; }
    void ITransformable_SetScale(const Wm4::Vector3f& v) override
    {
        m_vCalls.push_back("SetScale");
        m_vScale = v;
    }
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mRotation; }
    void ITransformable_SetRotation(const Wm4::Matrix3f& m) override
    {
        m_vCalls.push_back("SetRotation");
        m_mRotation = m;
    }
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override { return xgm::Frame3f(m_vBaseOrigin); }
    // Builds the frame from the stored origin and rotation at each call, so a test that writes
    // those fields directly sees the change here at once.
    xgm::Frame3f ITransformable_GetFrame() override
    {
        xgm::Frame3f frame(m_vOrigin);
        frame.Rotate(m_mRotation, false);
        return frame;
    }
    bool ITransformable_HasFrameMode() override { return m_bHasFrameMode; }
    int ITransformable_GetFrameMode() override { return m_nFrameMode; }
    void ITransformable_SetFrameMode(int nMode) override
    {
        m_vCalls.push_back("SetFrameMode " + std::to_string(nMode));
        m_nFrameMode = nMode;
    }
    void ITransformable_EndInteraction() override { m_vCalls.push_back("EndInteraction"); }

    // Compares whole strings. Frame mode calls carry their argument, so they are found as
    // "SetFrameMode 1" and not as "SetFrameMode".
    int Count(const std::string& sCall) const
    {
        int n = 0;
        for (const std::string& s : m_vCalls) {
            n += s == sCall ? 1 : 0;
        }
        return n;
    }
    /// Every call that changes the target.
    int ChangeCount() const
    {
        // Frame mode changes and EndInteraction are left out, so this can stay 0 while m_vCalls is
        // not empty.
        return Count("SetOrigin") + Count("SetTranslation") + Count("SetScale") + Count("SetRotation");
    }

    std::vector<std::string> m_vCalls;
    Wm4::Vector3f m_vOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vBaseOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vScale{1.0f, 1.0f, 1.0f};
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::IDENTITY;
    bool m_bRelative = false;
    bool m_bCanScale = true;
    bool m_bHasFrameMode = false;
    int m_nFrameMode = 0;
};

class FixedFrameSource : public xgm::ISpatialFrame
{
public:
    xgm::Frame3f GetFrame() override { return m_Frame; }
    xgm::Frame3f m_Frame;
};

/// An axis-aligned box of the given local sides, seen along any direction.
class BoxDimensions : public xgm::IDimensionable
{
public:
    explicit BoxDimensions(const Wm4::Vector3f& vSides) : m_vSides(vSides) {}
    // Projects the box, centred on 0, onto d: half of each side times the size of that component
    // of d, summed. Sides (2, 3, 4) along (0, 1, 0) give -1.5 to 1.5. A d that is not of unit
    // length scales the range with it.
    void GetRange(const Wm4::Vector3f& d, double& fMin, double& fMax) override
    {
        double fHalf = 0.0;
        for (int i = 0; i < 3; ++i) {
            fHalf += 0.5 * std::fabs(static_cast<double>(d[i])) * m_vSides[i];
        }
        fMin = -fHalf;
        fMax = fHalf;
    }
    Wm4::Vector3f m_vSides;
};

/// world = k * local + offset (k = 25.4: scene in inches, world units in millimetres).
class ScaledCoordinateXForm : public xgm::ICoordinateXForm3f
{
public:
    ScaledCoordinateXForm(float fScale, const Wm4::Vector3f& vOffset) : m_fScale(fScale), m_vOffset(vOffset) {}
    // Inverse of UnmapPoint, so the scale must not be zero. With 25.4 and (10, 20, 30), world
    // (35.4, 20, 30) maps to local (1, 0, 0).
    Wm4::Vector3f MapPoint(const Wm4::Vector3f& w) override { return (w - m_vOffset) / m_fScale; }
    Wm4::Vector3f UnmapPoint(const Wm4::Vector3f& p) override { return p * m_fScale + m_vOffset; }
    // Vectors are differences of points, so the offset cancels and only the scale applies.
    Wm4::Vector3f MapVector(const Wm4::Vector3f& w) override { return w / m_fScale; }
    Wm4::Vector3f UnmapVector(const Wm4::Vector3f& v) override { return v * m_fScale; }

    float m_fScale;
    Wm4::Vector3f m_vOffset;
};

}  // namespace test
}  // namespace fc
