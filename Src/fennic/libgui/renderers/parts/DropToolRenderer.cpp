/*
 * Draws a drop tool's target and the previews of the pasted part. The first Render with a ready
 * preview hands the replaced triangles to the target's renderer as an edit region, and a flag
 * keeps later frames from doing so again. The tool's notifications clear that flag, so the next
 * Render takes the region anew. Once the tool is inactive they also end the region.
 */
#include "libgui/renderers/parts/DropToolRenderer.h"

#include <cfloat>
#include <list>

#include "EditTools/DropTool.h"
#include "sg/BufferROI.h"
#include "libgui/renderers/ToolTargetMeshRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sg/Renderer.h"

namespace fc {

DropToolRenderer::DropToolRenderer() : DropToolRenderer(nullptr, nullptr) {}

DropToolRenderer::DropToolRenderer(const std::shared_ptr<DropTool>& pTool,
                                   const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : TargetToolRenderer(pTool, pTargetRenderer), m_pTool(pTool)
{
}

DropToolRenderer::~DropToolRenderer() = default;

std::shared_ptr<ToolRenderer> DropToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                              const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateToolTargetRenderer<DropToolRenderer, DropTool>(pTool, pSceneRenderer);
}

// Must run before the callers clear m_bEditROIBegun, because the flag is what tells it that there
// is a region to end. While the tool is still active it does nothing.
void DropToolRenderer::EndRegionWhenInactive()
{
    if (m_pTool != nullptr && !m_pTool->IsActive() && m_bEditROIBegun && m_pTargetRenderer != nullptr) {
        m_pTargetRenderer->EndEditROI();
    }
}

void DropToolRenderer::OnToolStateChanged(const std::shared_ptr<Tool>&)
{
    EndRegionWhenInactive();
    m_bEditROIBegun = false;
}

void DropToolRenderer::OnToolUpdated(const std::shared_ptr<Tool>&)
{
    EndRegionWhenInactive();
    m_bEditROIBegun = false;
    // The preview may have changed, so the 3D view must not go on showing the cached frame.
    m_bFrameCached = false;
}

void DropToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || m_pTargetRenderer == nullptr) {
        return;
    }
    if (!m_bEditROIBegun && m_pTool->IsPreviewReady()) {
        Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        if (const xgm::BitSet* pRegion = m_pTool->GetPreviewTriangles(&box)) {
            BufferROI roi;
            roi.nMode = 0;
            roi.pTriangles = pRegion;
            roi.Bounds = box;
            roi.pOwner = this;
            roi.bHasUpdateBounds = false;
            m_pTargetRenderer->BeginEditROI(&roi, nullptr);
        }
        // Set even when the tool names no triangles, so it is asked once per change and not on
        // each frame.
        m_bEditROIBegun = true;
    }
    RenderTarget(pRenderer);
}

void DropToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (m_pTool == nullptr || !m_pTool->IsPreviewReady()) {
        return;
    }
    pRenderer->SetIgnoreVertexColors(true);
    std::list<PreviewGeometry> previews;
    m_pTool->GetPreviewMeshes(previews);
    for (const PreviewGeometry& preview : previews) {
        // Chosen for each preview on its own: nInvalid of 0 gives mode 2, any other value mode 3,
        // so a failed paste can show beside good ones.
        const int nMode = preview.nInvalid != 0 ? 3 : 2;
        for (const xgm::VFTriangleMesh* pMesh : preview.vMeshes) {
            if (pMesh != nullptr && pMesh->GetTriangleCount() > 0) {
                pRenderer->DrawMeshInColorMode(pMesh, nMode, nullptr, true);
            }
        }
    }
    // A second loop, so that the geometry of all previews comes after all their meshes.
    for (const PreviewGeometry& preview : previews) {
        pRenderer->DrawPrimitiveSet(preview.Geometry);
    }
    pRenderer->SetIgnoreVertexColors(false);
}

}  // namespace fc
