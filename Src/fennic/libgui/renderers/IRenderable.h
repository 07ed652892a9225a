#pragma once
// An attachment of a tool that the scene renderer draws in its three tool
// passes, right after the tool's own renderer (a tool UI's widget set is one).
// The tool holds it weakly; an attachment that is gone is skipped.

#include "Core/Attachment.h"

namespace xgm {
class ScreenBoundsAccumulator;
}  // namespace xgm

namespace fc {

class Renderer;

class IRenderable : public Attachment
{
public:
    ~IRenderable() override = default;

    const char* GetAttachmentType() const override { return "IRenderable"; }
    /// The 3D pass. Nothing here.
    virtual void Render(Renderer*) {}
    /// The overlay pass. Nothing here.
    virtual void RenderOverlay(Renderer*) {}
    /// The pass after the depth buffer has been cleared. Nothing here.
    virtual void RenderOnTop(Renderer*) {}
    /// Adds what this frame's overlay and on-top passes drew (as
    /// ToolRenderer::AddOverlayScreenBounds does); false here: the view
    /// cannot tell, and presents the whole window.
    virtual bool AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator&) { return false; }
};

}  // namespace fc
