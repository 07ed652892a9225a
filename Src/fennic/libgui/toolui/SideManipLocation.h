#pragma once
// Where a tool UI puts the flip handle of a plane: beside the plane's origin,
// a fixed number of pixels out along the frame's X axis and back along its Y
// axis (O + c X - c Y, c the world length of that many pixels at O), so the
// handle keeps its place on screen at every zoom.

#include <memory>

#include "libgui/widgets/SpatialLocation.h"

namespace xgm {
class Camera;
}

namespace fc {

class ITransformable;

class SideManipLocation : public xgm::ISpatialLocation
{
public:
    SideManipLocation(const std::shared_ptr<xgm::Camera>& pCamera, const std::shared_ptr<ITransformable>& pTarget,
                      float fDistance);
    /// The target's origin without a camera; the scene origin without a target.
    Wm4::Vector3f GetLocation() override;

private:
    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<ITransformable> m_pTarget;
    float m_fDistance;
};

}  // namespace fc
