/*
 * Draws the preview slices of a make tool pulled apart, then the target over them with an override
 * shader. CreateForTool pairs the tool with its target's mesh renderer, and Render does the
 * drawing in two stages, using SliceOffset to place the slices. Both stages change state on the
 * shared Renderer (the boundary-edge flag, the shader stack, the state counting), and each puts it
 * back before it ends, so an early return added in between would leak that state into later
 * drawing.
 */
#include "libgui/renderers/parts/MakeToolRenderer.h"

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/parts/MakeToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"
#include "tools/MakeTool.h"

namespace fc {

MakeToolRenderer::MakeToolRenderer() : ToolRenderer(nullptr) {}

MakeToolRenderer::MakeToolRenderer(const std::shared_ptr<MakeTool>& pTool,
                                   const std::shared_ptr<MeshSORenderer>& pMeshSORenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshSORenderer)
{
}

MakeToolRenderer::~MakeToolRenderer() = default;

std::shared_ptr<ToolRenderer> MakeToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                              const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pMakeTool = std::dynamic_pointer_cast<MakeTool>(pTool);
    fcASSERT_AS(pMakeTool != nullptr, "pTool");
    // A null scene renderer gives no renderer either, and has to be caught before the lookup
    // through it.
    if (pMakeTool == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pMakeTool->GetTargetSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<MakeToolRenderer>(pMakeTool, pMeshSORen);
}

Wm4::Vector3f MakeToolRenderer::SliceOffset(int i, int n, double d, int nAxis)
{
    Wm4::Vector3f vOffset(0.0f, 0.0f, 0.0f);
    if (nAxis >= 0 && nAxis <= 2) {
        // The integer division picks the slice that stays put, i = n/2 - 1. For n = 4 and d = 2
        // the slices move by -2, 0, 2 and 4; a single slice moves by d.
        vOffset[nAxis] = static_cast<float>(static_cast<double>(i + 1 - n / 2) * d);
    }
    return vOffset;
}

void MakeToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    const auto pUI = std::dynamic_pointer_cast<MakeToolUI>(GetToolUI());
    const double d = pUI != nullptr ? pUI->GetSlicesVisualOffset() : 0.0;

    // The flag belongs to the renderer, not to this tool, so its value is kept for the restore
    // after the loop. MarkStateChanged follows both writes, since the member is set directly.
    const bool bShowBoundaryEdges = pRenderer->m_bShowBoundaryEdges;
    pRenderer->m_bShowBoundaryEdges = false;
    pRenderer->MarkStateChanged();
    MeshDrawOptions options;
    options.bFaceNormals = true;
    options.bNoGroupColors = true;
    options.bNoVertexColors = true;
    const std::vector<std::shared_ptr<xgm::GSurface>>& vSlices = m_pTool->GetSlices();
    const int n = static_cast<int>(vSlices.size());
    for (int i = 0; i < n; ++i) {
        // A slice without a mesh is passed over but keeps its index, so the colours and offsets of
        // the others do not shift.
        if (vSlices[i] == nullptr || vSlices[i]->GetMesh() == nullptr) {
            continue;
        }
        // The copy dies at the end of the iteration, so DrawMesh must be done with its address
        // when it returns.
        xgm::VFTriangleMesh copy(*vSlices[i]->GetMesh());
        MeshUtils::Translate(copy, SliceOffset(i, n, d, m_pTool->GetSlicingAxis()));
        pRenderer->DrawMesh(&copy, MeshUtils::GetFaceGroupColor(static_cast<unsigned>(i + 1)), nullptr, false,
                            &options);
    }
    pRenderer->m_bShowBoundaryEdges = bShowBoundaryEdges;
    pRenderer->MarkStateChanged();

    if (m_pMeshSORenderer != nullptr) {
        // Without an x-ray program nothing is pushed, and nothing may be popped.
        const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
        // Suspended from before the push until after the pop; the matching call with false must be
        // reached on every path.
        pRenderer->SetStateCountingSuspended(true);
        pRenderer->PushDefaultOverrideShader(meshrender::XRayShaderType);
        SORenderFlags flags;
        flags.bScenePass = true;
        flags.bTarget = true;
        m_pMeshSORenderer->Render(pRenderer, &flags);
        if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
            pRenderer->PopOverrideShader();
        }
        pRenderer->SetStateCountingSuspended(false);
    }
}

void MakeToolRenderer::RenderOverlay(Renderer*) {}

void MakeToolRenderer::RenderOnTop(Renderer*) {}

bool MakeToolRenderer::CanReuseLastFrame() { return false; }

bool MakeToolRenderer::HidesSceneObjects() { return true; }

}  // namespace fc
