#pragma once
// What the drop tools' renderers share: the target's mesh renderer, a flag
// saying the last frame may be reused (set by each 3D pass, cleared by a
// change of the tool, the camera or the settings), and the tool's state and
// update signals, handed to OnToolStateChanged and OnToolUpdated while the
// renderer lives. Nothing is drawn on top. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;

class TargetToolRenderer : public ToolRenderer
{
public:
    TargetToolRenderer(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~TargetToolRenderer() override;

    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    bool CanReuseLastFrame() override;

    /// The tool was activated or deactivated.
    virtual void OnToolStateChanged(const std::shared_ptr<Tool>& pTool);
    /// The tool's preview changed: the last frame is stale.
    virtual void OnToolUpdated(const std::shared_ptr<Tool>& pTool);

protected:
    /// Draws the target with every flag clear, then marks the frame cached.
    void RenderTarget(Renderer* pRenderer);

    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    bool m_bFrameCached = false;

private:
    xgm::ScopedSignalConnection m_StateConnection;
    xgm::ScopedSignalConnection m_UpdateConnection;
};

}  // namespace fc
