#pragma once
// The user interface of the mirror tool: the gizmo, the flip handle, the
// screen-line fit and pivot snaps of PlaneFrameToolUI on the tool's plane.

#include <memory>

#include "libgui/toolui/transform/PlaneFrameToolUI.h"

namespace fc {

class IMirror;

class MirrorToolUI : public PlaneFrameToolUI
{
public:
    MirrorToolUI();
    ~MirrorToolUI() override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;

protected:
    bool AcceptTool(const std::shared_ptr<Tool>& pTool) override;
    std::shared_ptr<MeshSO> GetPlaneTargetObject() override;

private:
    std::shared_ptr<IMirror> m_pTool;
};

}  // namespace fc
