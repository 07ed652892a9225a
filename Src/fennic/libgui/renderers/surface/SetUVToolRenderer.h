#pragma once
// Draws the set-UV tool: the edit renderer of a selected area, with the
// preview drawn under the UV-checker shader (override shader type 2) so that
// the new texture coordinates show as a checker pattern. UI thread only.

#include <memory>

#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"

namespace fc {

class SetUVTool;

class SetUVToolRenderer : public FaceSelectionEditToolRenderer
{
public:
    /// The override shader type of the UV checker.
    static constexpr int UVCheckerShaderType = 2;

    /// A prototype (no tool).
    SetUVToolRenderer();
    SetUVToolRenderer(const std::shared_ptr<SetUVTool>& pTool, const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~SetUVToolRenderer() override;

    /// A renderer for a set-UV tool whose target has a mesh renderer;
    /// otherwise reported ("pTool", "pSORen", "pMeshSORen") and none.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The preview between one push and one pop of the checker shader.
    void RenderOverlay(Renderer* pRenderer) override;
};

}  // namespace fc
