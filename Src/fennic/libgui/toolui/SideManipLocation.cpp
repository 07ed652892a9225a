/*
 * Works out the handle's position on each call from the target's present frame and the camera, so
 * it needs no update call.
 */
#include "libgui/toolui/SideManipLocation.h"

#include "Core/ITransformable.h"
#include "SceneGraph/Camera.h"

namespace fc {

SideManipLocation::SideManipLocation(const std::shared_ptr<xgm::Camera>& pCamera,
                                     const std::shared_ptr<ITransformable>& pTarget, float fDistance)
    : m_pCamera(pCamera), m_pTarget(pTarget), m_fDistance(fDistance)
{
}

Wm4::Vector3f SideManipLocation::GetLocation()
{
    if (m_pTarget == nullptr) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    const Wm4::Vector3f O = m_pTarget->ITransformable_GetOrigin();
    if (m_pCamera == nullptr) {
        return O;
    }
    const xgm::Frame3f frame = m_pTarget->ITransformable_GetFrame();
    const float c = m_pCamera->PixelsToWorldLength(O, m_fDistance, true);
    // With the origin at (0, 0, 0), unturned axes and c = 2, the handle sits at (2, -2, 0).
    return O + frame.GetAxisX() * c - frame.GetAxisY() * c;
}

}  // namespace fc
