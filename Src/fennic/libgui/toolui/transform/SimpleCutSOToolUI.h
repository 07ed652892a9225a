#pragma once
// The user interface of the plane-cut tool: the gizmo, the flip handle, the
// screen-line fit and pivot snaps of PlaneFrameToolUI on the tool's plane.

#include <memory>

#include "libgui/toolui/transform/PlaneFrameToolUI.h"

namespace fc {

class ISimpleCut;

class SimpleCutSOToolUI : public PlaneFrameToolUI
{
public:
    SimpleCutSOToolUI();
    ~SimpleCutSOToolUI() override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;

protected:
    bool AcceptTool(const std::shared_ptr<Tool>& pTool) override;
    std::shared_ptr<MeshSO> GetPlaneTargetObject() override;

private:
    std::shared_ptr<ISimpleCut> m_pTool;
};

}  // namespace fc
