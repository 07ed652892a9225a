#pragma once
// The user interface of Plane Cut on a face selection: the gizmo on the cut
// plane, the flip handle beside it, the screen line that fits the plane and
// the pivot snap of PlaneFrameToolUI, on the face planar cut tool's plane.

#include <memory>

#include "libgui/toolui/transform/PlaneFrameToolUI.h"

namespace fc {

class FacePlanarCutTool;

class FacePlanarCutToolUI : public PlaneFrameToolUI
{
public:
    FacePlanarCutToolUI();
    ~FacePlanarCutToolUI() override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;

protected:
    bool AcceptTool(const std::shared_ptr<Tool>& pTool) override;
    std::shared_ptr<MeshSO> GetPlaneTargetObject() override;

private:
    std::shared_ptr<FacePlanarCutTool> m_pTool;
};

}  // namespace fc
