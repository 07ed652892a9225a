/*
 * The base class supplies passes that draw nothing and cautious answers, which subclasses override
 * where they have more to say. The default renderer forwards its passes to the tool if that tool
 * is a RenderableTool. Because the tool is held weakly, each forwarding call locks it first and
 * does nothing when it has gone.
 */
#include "libgui/renderers/ToolRenderer.h"

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "libgui/toolui/RenderableTool.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/ToolUI.h"

namespace fc {
namespace {

RenderableTool* AsRenderable(const std::shared_ptr<Tool>& pTool)
{
    // A dynamic_cast of a null pointer gives null, so callers need one test for both an expired
    // tool and a tool of another kind.
    return dynamic_cast<RenderableTool*>(pTool.get());
}

}  // namespace

ToolRenderer::ToolRenderer(const std::shared_ptr<Tool>& pTool) : m_pTool(pTool) {}

ToolRenderer::~ToolRenderer() = default;

void ToolRenderer::SetToolManager(const std::shared_ptr<ToolManager>& pManager) { m_pToolManager = pManager; }

void ToolRenderer::Render(Renderer*) {}

void ToolRenderer::RenderOverlay(Renderer*) {}

void ToolRenderer::RenderOnTop(Renderer*) {}

void ToolRenderer::OnCameraChanged() {}

void ToolRenderer::OnSettingsChanged() {}

bool ToolRenderer::CanReuseLastFrame() { return false; }

bool ToolRenderer::HidesSceneObjects() { return false; }

bool ToolRenderer::AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator&) { return false; }

std::shared_ptr<ToolUI> ToolRenderer::GetToolUI() const
{
    // Both locked pointers are kept as locals, so neither the tool nor the manager can go away
    // during the lookup.
    const std::shared_ptr<Tool> pTool = GetTool();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pTool == nullptr || pManager == nullptr) {
        return nullptr;
    }
    const auto pContext = std::dynamic_pointer_cast<SceneUIContext>(pManager->GetContext());
    if (pContext == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<ToolManagerInputHandler> pHandler = pContext->GetToolManagerInputHandler();
    return pHandler != nullptr ? pHandler->FindActiveToolUI(pTool) : nullptr;
}

DefaultToolRenderer::DefaultToolRenderer(const std::shared_ptr<Tool>& pTool) : ToolRenderer(pTool) {}

DefaultToolRenderer::~DefaultToolRenderer() = default;

std::shared_ptr<ToolRenderer> DefaultToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                 const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    // The tool receives the scene renderer here, before any pass of the new instance can run.
    // Nothing is copied from the prototype this is called on.
    if (RenderableTool* pRenderable = AsRenderable(pTool)) {
        pRenderable->SetSceneRenderer(pSceneRenderer);
    }
    return std::make_shared<DefaultToolRenderer>(pTool);
}

// The tool is held for the whole pass: the pass may end the tool's last
// other reference.
void DefaultToolRenderer::Render(Renderer* pRenderer)
{
    const std::shared_ptr<Tool> pTool = GetTool();
    if (RenderableTool* pRenderable = AsRenderable(pTool)) {
        pRenderable->Render(pRenderer);
    }
}

void DefaultToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    const std::shared_ptr<Tool> pTool = GetTool();
    if (RenderableTool* pRenderable = AsRenderable(pTool)) {
        pRenderable->RenderOverlay(pRenderer);
    }
}

void DefaultToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    const std::shared_ptr<Tool> pTool = GetTool();
    if (RenderableTool* pRenderable = AsRenderable(pTool)) {
        pRenderable->RenderOnTop(pRenderer);
    }
}

}  // namespace fc

namespace fc {

bool DefaultToolRenderer::AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds)
{
    const std::shared_ptr<Tool> pTool = GetTool();
    if (RenderableTool* pRenderable = AsRenderable(pTool)) {
        return pRenderable->AddOverlayScreenBounds(bounds);
    }
    // Nothing was drawn, so the bounds are complete without an addition. Returning false, as the
    // base does, would make the view present the whole window. An expired tool ends here too.
    return true;
}

}  // namespace fc
