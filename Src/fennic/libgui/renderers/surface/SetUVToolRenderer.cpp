/*
 * Wraps the base class's cached preview in the UV-checker override shader. The edit region, the
 * target's 3D pass and frame reuse are all inherited; this class adds its own tool check in
 * CreateForTool and its own overlay pass.
 */
#include "libgui/renderers/surface/SetUVToolRenderer.h"

#include "UVTools/SetUVTool.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

// Source name for the report in CreateForTool. The parentheses around lgASSERT there prevent a
// function-like macro of that name from expanding.
const char* const kSource = "Src/fennic/libgui/SetUVToolRenderer";

}  // namespace

SetUVToolRenderer::SetUVToolRenderer() : SetUVToolRenderer(nullptr, nullptr) {}

SetUVToolRenderer::SetUVToolRenderer(const std::shared_ptr<SetUVTool>& pTool,
                                     const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : FaceSelectionEditToolRenderer(pTool, pMeshRenderer)
{
}

SetUVToolRenderer::~SetUVToolRenderer() = default;

std::shared_ptr<ToolRenderer> SetUVToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                               const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    // The cast gives null for a null tool as well as for one of another kind, so both are
    // reported.
    const auto pSetUV = std::dynamic_pointer_cast<SetUVTool>(pTool);
    if (pSetUV == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    const std::shared_ptr<MeshSORenderer> pMeshSORen = FindTargetMeshRenderer(pSetUV, pSceneRenderer);
    if (pMeshSORen == nullptr) {
        return nullptr;
    }
    return std::make_shared<SetUVToolRenderer>(pSetUV, pMeshSORen);
}

void SetUVToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr) {
        return;
    }
    pRenderer->PushDefaultOverrideShader(UVCheckerShaderType);
    DrawPreview(pRenderer, true);
    pRenderer->PopOverrideShader();
}

}  // namespace fc
