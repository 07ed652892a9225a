// AlignFrameToViewUp: a stamp frame turned about its normal so that its Y
// axis points to the top of the screen, for cameras rolled about their view
// axis and for planes facing the camera or tilted away from it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Brushes/AlignFrameToViewUp.h"
#include "SceneGraph/Camera.h"
#include "wm4/Wm4Vector2.h"

namespace {

using Wm4::Vector3f;

TEST(AlignFrameToViewUpTest, TheStampsUpFollowsTheScreensTopForEveryCameraRoll)
{
    const float vRolls[] = {0.0f, 30.0f, 90.0f, 135.0f, 180.0f, -60.0f};
    const Vector3f vNormals[] = {Vector3f(0, 0, 1), Vector3f(0.3f, 0.4f, 1.0f), Vector3f(-0.5f, 0.2f, 1.0f)};
    for (float fRoll : vRolls) {
        for (Vector3f vNormal : vNormals) {
            SCOPED_TRACE("roll " + std::to_string(fRoll) + " normal " + std::to_string(vNormal.X()));
            vNormal.Normalize();
            const float a = fRoll * 3.14159265f / 180.0f;
            const Vector3f vEye(0.1f, -0.2f, 6.0f);
            const Vector3f vX(std::cos(a), std::sin(a), 0.0f);
            const Vector3f vY(-std::sin(a), std::cos(a), 0.0f);
            const Vector3f vZ(0.0f, 0.0f, -1.0f);
            xgm::Camera camera;
            camera.SetFrames(vEye, vX, vY, vZ, vEye, vX, vY, vZ);

            xgm::Frame3f frame(Vector3f(0.3f, -0.1f, 0.2f));
            frame.AlignZAxis(vNormal);
            fc::AlignFrameToViewUp(frame, camera);

            // The normal stays, the axes stay orthonormal, and Y points up on screen.
            EXPECT_NEAR(frame.GetZAxis().Dot(vNormal), 1.0f, 1e-5f);
            EXPECT_NEAR(frame.GetAxisX().Dot(frame.GetAxisY()), 0.0f, 1e-5f);
            EXPECT_NEAR(frame.GetAxisY().Length(), 1.0f, 1e-5f);
            // On screen (perspective division in the camera's frame) the Y
            // axis runs straight up from the origin.
            auto screen = [&](const Vector3f& p) {
                const Vector3f d = p - vEye;
                return Wm4::Vector2f(d.Dot(vX) / d.Dot(vZ), d.Dot(vY) / d.Dot(vZ));
            };
            Wm4::Vector2f vOnScreen = screen(frame.GetOrigin() + 0.01f * frame.GetAxisY()) - screen(frame.GetOrigin());
            vOnScreen.Normalize();
            EXPECT_NEAR(vOnScreen.X(), 0.0f, 1e-3f);
            EXPECT_GT(vOnScreen.Y(), 0.999f);
        }
    }
}

TEST(AlignFrameToViewUpTest, AViewRayAlongThePlaneLeavesTheFrameAlone)
{
    // The eye in the stamp's plane: the tilted view ray never meets it.
    xgm::Camera camera;
    const Vector3f vEye(5.0f, 0.0f, 0.0f);
    camera.SetFrames(vEye, Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), vEye, Vector3f(0, 0, 1),
                     Vector3f(0, 1, 0), Vector3f(-1, 0, 0));
    xgm::Frame3f frame(Vector3f(0.0f, 0.0f, 0.0f));
    frame.AlignZAxis(Vector3f(0, 0, 1));
    const Vector3f vXBefore = frame.GetAxisX();
    fc::AlignFrameToViewUp(frame, camera);
    EXPECT_EQ(frame.GetAxisX(), vXBefore);
}

}  // namespace
