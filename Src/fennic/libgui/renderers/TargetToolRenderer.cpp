#include "libgui/renderers/TargetToolRenderer.h"

#include "Core/Tool.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SORenderer.h"

namespace fc {

TargetToolRenderer::TargetToolRenderer(const std::shared_ptr<Tool>& pTool,
                                       const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTargetRenderer(pTargetRenderer)
{
    if (pTool == nullptr) {
        return;
    }
    m_StateConnection =
        pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool> pFrom) { OnToolStateChanged(pFrom); });
    m_UpdateConnection =
        pTool->m_ToolChangedSignal.Connect([this](std::shared_ptr<Tool> pFrom) { OnToolUpdated(pFrom); });
}

TargetToolRenderer::~TargetToolRenderer()
{
    m_StateConnection = xgm::ScopedSignalConnection();
    m_UpdateConnection = xgm::ScopedSignalConnection();
}

void TargetToolRenderer::RenderOnTop(Renderer*) {}

void TargetToolRenderer::OnCameraChanged() { m_bFrameCached = false; }

void TargetToolRenderer::OnSettingsChanged() { m_bFrameCached = false; }

bool TargetToolRenderer::CanReuseLastFrame() { return m_bFrameCached; }

// The tool starting or leaving changes what the pass draws, so the last frame
// cannot stand for the next one; subclasses that hold an edit region of the
// target also begin or end it here.
void TargetToolRenderer::OnToolStateChanged(const std::shared_ptr<Tool>&) { m_bFrameCached = false; }

void TargetToolRenderer::OnToolUpdated(const std::shared_ptr<Tool>&) { m_bFrameCached = false; }

void TargetToolRenderer::RenderTarget(Renderer* pRenderer)
{
    if (m_pTargetRenderer != nullptr) {
        const SORenderFlags flags;
        m_pTargetRenderer->Render(pRenderer, &flags);
    }
    m_bFrameCached = true;
}

}  // namespace fc
