#include "Brushes/AlignFrameToViewUp.h"

#include <cmath>

#include "SceneGraph/Camera.h"

namespace fc {

void AlignFrameToViewUp(xgm::Frame3f& frame, const xgm::Camera& camera)
{
    // The view ray through the origin, tilted towards the camera's up.
    const Wm4::Vector3f vEye = camera.GetEye();
    const Wm4::Vector3f vUp = camera.GetYAxis();
    Wm4::Vector3f vDirection = frame.GetOrigin() - vEye;
    vDirection.Normalize();
    vDirection += 0.1f * vUp;
    vDirection.Normalize();

    // Where it meets the stamp plane, in the plane's coordinates.
    Wm4::Vector3f vHit;
    if (!frame.RayPlaneIntersection(vEye, vDirection, vHit, nullptr, 2)) {
        return;
    }
    const Wm4::Vector3f vOffset = vHit - frame.GetOrigin();
    const Wm4::Vector3f vX = frame.GetAxisX();
    const Wm4::Vector3f vY = frame.GetAxisY();
    float u = vOffset.Dot(vX);
    float v = vOffset.Dot(vY);
    const float fLength = std::sqrt(u * u + v * v);
    if (fLength <= 0.000001f) {
        u = 0.0f;
        v = 0.0f;
    } else {
        u /= fLength;
        v /= fLength;
    }

    // Turn X towards Y by the angle that brings Y onto (u, v).
    const float fAngle = std::atan2(v, u) - 1.57079632679489662f;
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    Wm4::Vector3f vNewX = c * vX + s * vY;
    Wm4::Vector3f vNewY = -s * vX + c * vY;
    Wm4::Vector3f vZ = frame.GetZAxis();
    frame.SetAxes(vNewX, vNewY, vZ);
    frame.Orthonormalize(2);
}

}  // namespace fc
