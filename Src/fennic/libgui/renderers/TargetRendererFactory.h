#pragma once

// Makes a tool renderer that draws over the mesh renderer of the object its
// tool works on: the tool must be of the renderer's kind and its object must
// have a mesh renderer in the scene renderer, or there is no renderer.

#include <memory>

#include "Core/MeshToolsAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"

namespace fc {

template <class RendererT, class ToolT, class TargetOf>
std::shared_ptr<ToolRenderer> CreateTargetRenderer(const std::shared_ptr<Tool>& pTool,
                                                   const std::shared_ptr<SceneRenderer>& pSceneRenderer,
                                                   TargetOf targetOf)
{
    const auto pTyped = std::dynamic_pointer_cast<ToolT>(pTool);
    fcASSERT_AS(pTyped != nullptr, "pTool");
    if (pTyped == nullptr || pSceneRenderer == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen = pSceneRenderer->FindSORenderer(targetOf(*pTyped));
    fcASSERT_AS(pSORen != nullptr, "pSORen");
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    fcASSERT_AS(pMeshSORen != nullptr, "pMeshSORen");
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<RendererT>(pTyped, pMeshSORen);
}

}  // namespace fc
