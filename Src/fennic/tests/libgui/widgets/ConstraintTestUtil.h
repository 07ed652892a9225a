#pragma once
// A deterministic view for the drag-constraint tests: a 400 x 300 perspective
// camera looking from an eye at a target, the view state the handle widget
// set would fill for it (size factor 1), and pointer rays from the eye.

#include <memory>

#include "SceneGraph/Camera.h"
#include "libgui/widgets/WidgetViewState.h"
#include "wm4/Wm4Ray3.h"

namespace fc {
namespace test {

inline void LookAt(xgm::Camera& camera, const Wm4::Vector3f& vEye, const Wm4::Vector3f& vTarget,
                   const Wm4::Vector3f& vUp)
{
    Wm4::Vector3f Z = vTarget - vEye;
    Z.Normalize();
    Wm4::Vector3f X = vUp.Cross(Z);
    X.Normalize();
    const Wm4::Vector3f Y = Z.Cross(X);
    camera.SetFrame(vEye, X, Y, vTarget);
}

struct TestView
{
    TestView(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vTarget,
             const Wm4::Vector3f& vUp = Wm4::Vector3f(0.0f, 0.0f, 1.0f))
    {
        pCamera->SetPerspective(45.0f, 400.0f / 300.0f, 0.1f, 100.0f);
        pCamera->SetViewport(0, 0, 400, 300);
        LookAt(*pCamera, vEye, vTarget, vUp);
        view.viewport[2] = 400;
        view.viewport[3] = 300;
        view.eye = vEye;
        view.viewDirection = pCamera->GetZAxis();
        view.screenLeft = pCamera->GetXAxis();
        view.screenDown = -pCamera->GetYAxis();
        view.sizeFactor = 1.0f;
        view.camera = pCamera;
    }

    /// The ray from the eye through p.
    Wm4::Ray3f RayTo(const Wm4::Vector3f& p) const
    {
        Wm4::Vector3f d = p - view.eye;
        d.Normalize();
        return Wm4::Ray3f(view.eye, d);
    }

    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();
    xgm::WidgetViewState view;
};

}  // namespace test
}  // namespace fc
