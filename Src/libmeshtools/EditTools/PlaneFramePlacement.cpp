#include "EditTools/PlaneFramePlacement.h"

#include "EditTools/ToolFrameValues.h"
#include "geometry/VectorUtil.h"

namespace fc {

namespace {

/// Origin moves at most this far (squared) are no change.
constexpr float kMinSquaredMove = 1.1920929e-7f;

}  // namespace

PlaneFramePlacement::PlaneFramePlacement(const Wm4::Vector3f& vBaseNormal) : m_vBaseNormal(vBaseNormal) {}

xgm::Frame3f PlaneFramePlacement::GetBaseFrame() const
{
    xgm::Frame3f frame(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    frame.SetFromNormal(m_vBaseNormal);
    return frame;
}

void PlaneFramePlacement::Start(const xgm::Frame3f& frame)
{
    m_InitialFrame = frame;
    m_mRotation = Wm4::Matrix3f::IDENTITY;
}

bool PlaneFramePlacement::MovesOrigin(const Wm4::Vector3f& vOrigin) const
{
    return (vOrigin - m_InitialFrame.GetOrigin()).SquaredLength() > kMinSquaredMove;
}

bool PlaneFramePlacement::ChangesRotation(const Wm4::Matrix3f& mRotation) const
{
    return !SameMatrixBits(mRotation, m_mRotation);
}

xgm::Frame3f PlaneFramePlacement::GetPlane() const
{
    xgm::Frame3f plane = m_InitialFrame;
    plane.Rotate(m_mRotation, true);
    return plane;
}

bool PlaneFramePlacement::RotationOnto(const Wm4::Vector3f& n, Wm4::Matrix3f& R) const
{
    Wm4::Vector3f vDirection = n;
    if (vDirection.Normalize() <= 0.0f) {
        return false;
    }
    xgm::ComputeAlignRotation(GetBaseFrame().GetZAxis(), vDirection, R);
    return true;
}

}  // namespace fc
