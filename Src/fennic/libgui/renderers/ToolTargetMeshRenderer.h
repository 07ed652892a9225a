#pragma once
// The first steps of a tool renderer's CreateForTool for a tool that draws
// over one target mesh object: the tool as its own class and the target's
// mesh renderer. A tool of another kind ("pTool"), a target without a
// renderer ("pSORen") or with one that is no mesh renderer ("pMeshSORen") is
// reported and gives false.

#include <memory>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"

namespace fc {

/// The mesh renderer of a tool's target object; a target without a renderer
/// ("pSORen") or with one that is no mesh renderer ("pMeshSORen") is reported
/// and gives none.
inline std::shared_ptr<MeshSORenderer> FindTargetMeshRenderer(const std::shared_ptr<SceneRenderer>& pSceneRenderer,
                                                             const std::shared_ptr<SceneObject>& pTarget)
{
    const std::shared_ptr<SORenderer> pSORen =
        pTarget != nullptr && pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pTarget) : nullptr;
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    std::shared_ptr<MeshSORenderer> pMeshRenderer = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pSORen == nullptr || pMeshRenderer != nullptr, "pMeshSORen");
    return pMeshRenderer;
}

template <class ToolT>
bool FindToolTargetMeshRenderer(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer,
                                std::shared_ptr<ToolT>& pTypedTool, std::shared_ptr<MeshSORenderer>& pMeshRenderer)
{
    pTypedTool = std::dynamic_pointer_cast<ToolT>(pTool);
    fcASSERT_AS(pTypedTool != nullptr, "pTool");
    if (pTypedTool == nullptr || pSceneRenderer == nullptr) {
        return false;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(pTypedTool->GetTargetSO());
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    pMeshRenderer = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshRenderer != nullptr, "pMeshSORen");
    return pMeshRenderer != nullptr;
}

/// A new RendererT(tool, target mesh renderer), or none as above.
template <class RendererT, class ToolT>
std::shared_ptr<RendererT> CreateToolTargetRenderer(const std::shared_ptr<Tool>& pTool,
                                                   const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<ToolT> pTypedTool;
    std::shared_ptr<MeshSORenderer> pMeshRenderer;
    if (!FindToolTargetMeshRenderer(pTool, pSceneRenderer, pTypedTool, pMeshRenderer)) {
        return nullptr;
    }
    return std::make_shared<RendererT>(pTypedTool, pMeshRenderer);
}

}  // namespace fc
