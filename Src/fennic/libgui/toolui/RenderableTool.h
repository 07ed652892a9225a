#pragma once
// The extra base of tools that take the 3D view's input and draw themselves.
//
// A tool that derives from both Tool and RenderableTool gets its input through
// the default tool UI, which forwards every pointer, wheel and key event to
// the tool's input-handler operations and answers with the tool's result (a
// capture then names the tool). Its error texts are asked of the tool too.
// Drawing happens in the tool's three passes.
//
// UI thread only.

#include <memory>

#include "libgui/toolui/InteractionHandler.h"

class QString;

namespace xgm {
class ScreenBoundsAccumulator;
}  // namespace xgm

namespace fc {

class SceneRenderer;

class RenderableTool : public InteractionHandler
{
public:
    ~RenderableTool() override;

    /// The tool's 3D pass; nothing here.
    virtual void Render(Renderer* pRenderer);
    /// The overlay pass; nothing here.
    virtual void RenderOverlay(Renderer* pRenderer);
    /// The pass after the depth clear; nothing here.
    virtual void RenderOnTop(Renderer* pRenderer);
    /// What the overlay and on-top passes of this frame drew, as points and
    /// boxes added to the accumulator (see ToolRenderer); false here: the
    /// view cannot tell, and presents the whole window.
    virtual bool AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds);
    /// Title and text of the box for a fatal error with the code; here the
    /// generic "Error" texts every tool UI starts with.
    virtual void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText);
    /// Title and text of the abort-or-continue question with the code; here
    /// the generic "Continue?" texts.
    virtual void GetAbortContinueMessage(unsigned int nErrorCode, QString& sTitle, QString& sText);

    /// The scene renderer that draws the tool, set when its tool renderer is
    /// made; empty before (a tool that draws objects it owns finds their
    /// renderers there).
    void SetSceneRenderer(const std::weak_ptr<SceneRenderer>& pSceneRenderer) { m_pSceneRenderer = pSceneRenderer; }
    std::shared_ptr<SceneRenderer> GetSceneRenderer() const { return m_pSceneRenderer.lock(); }

private:
    std::weak_ptr<SceneRenderer> m_pSceneRenderer;
};

}  // namespace fc
