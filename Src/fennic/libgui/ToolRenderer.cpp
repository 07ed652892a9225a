/*
 * Supplies do-nothing defaults for a tool's drawing passes and change notifications, so a derived
 * renderer overrides just what it needs. DefaultToolRenderer adds no drawing of its own, and its
 * factory ignores the scene renderer.
 */
#include "libgui/ToolRenderer.h"

#include "Core/Tool.h"
#include "Core/ToolManager.h"

namespace fc {

ToolRenderer::ToolRenderer(const std::shared_ptr<Tool>& pTool) : m_pTool(pTool) {}

ToolRenderer::~ToolRenderer() = default;

void ToolRenderer::SetToolManager(const std::shared_ptr<ToolManager>& pManager) { m_pToolManager = pManager; }

void ToolRenderer::Render(Renderer*) {}

void ToolRenderer::RenderOverlay(Renderer*) {}

void ToolRenderer::RenderOnTop(Renderer*) {}

void ToolRenderer::OnCameraChanged() {}

void ToolRenderer::OnSettingsChanged() {}

// False is the cautious answer: this base does not track whether an earlier picture still holds,
// so a subclass that answers true must do so itself.
bool ToolRenderer::CanReuseLastFrame() { return false; }

bool ToolRenderer::HidesSceneObjects() { return false; }

DefaultToolRenderer::DefaultToolRenderer(const std::shared_ptr<Tool>& pTool) : ToolRenderer(pTool) {}

DefaultToolRenderer::~DefaultToolRenderer() = default;

std::shared_ptr<ToolRenderer> DefaultToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                 const std::shared_ptr<SceneRenderer>&)
{
    return std::make_shared<DefaultToolRenderer>(pTool);
}

}  // namespace fc
