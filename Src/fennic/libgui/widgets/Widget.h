#pragma once
// The base of the 3D manipulators that tool UIs place in the view: gizmos,
// handles, arrows, buttons drawn in the scene.
//
// A widget is an input handler that also draws itself in its tool's three
// passes and says whether a screen point hits it. It lives in a tool UI's
// widget set, which offers it presses, wheel steps and keys in insertion
// order; a widget that wants a drag answers the press with a capture naming
// itself (CaptureSelf) and then gets the drags and the release from the view.
//
// The camera, shared with the view, is used for picking and for sizing the
// widget on screen; the owner sets it before the first draw or press.
//
// Held by shared references. UI thread only.

#include <memory>

#include "libgui/toolui/InteractionHandler.h"

namespace xgm {
class Camera;
}

namespace fc {

class Widget : public InteractionHandler, public std::enable_shared_from_this<Widget>
{
public:
    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    /// The tool's 3D pass.
    virtual void Render(Renderer* pRenderer) = 0;
    /// The tool's overlay pass; nothing here.
    virtual void RenderOverlay(Renderer* pRenderer);
    /// The pass after the depth buffer has been cleared; nothing here.
    virtual void RenderOnTop(Renderer* pRenderer);
    /// Whether the widget's geometry lies under the screen point; fDistance is
    /// set to the distance along the camera's pick ray from its origin to the
    /// hit (0 without a hit).
    virtual bool HitTest(float x, float y, float& fDistance) = 0;

    void SetCamera(const std::shared_ptr<xgm::Camera>& pCamera) { m_pCamera = pCamera; }
    /// Empty until set.
    std::shared_ptr<xgm::Camera> GetCamera() const { return m_pCamera; }

protected:
    /// The answer that makes this widget the capturing handler.
    InteractionResult CaptureSelf();

private:
    std::shared_ptr<xgm::Camera> m_pCamera;
};

}  // namespace fc
