#pragma once
// The user interface of the mirror tool: the gizmo, the flip handle, the
// screen-line fit and pivot snaps of PlaneFrameToolUI on the tool's plane,
// and the texts of the tool's refusals.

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
    /// The mirror that could not be made or kept; else the ToolUI text.
    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;
    /// The plane with the whole object below it; else the ToolUI text.
    void GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

protected:
    bool AcceptTool(const std::shared_ptr<Tool>& pTool) override;
    std::shared_ptr<MeshSO> GetPlaneTargetObject() override;

private:
    std::shared_ptr<IMirror> m_pTool;
};

}  // namespace fc
