#pragma once
// Draws an open unify patches tool: every patch copy in the colour of face
// group (patch index + 1); the copies' vertex colours show where the
// renderer's colour mode allows them. Nothing over the scene or on top. UI
// thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class UnifyPatchesTool;

class UnifyPatchesToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    UnifyPatchesToolRenderer();
    explicit UnifyPatchesToolRenderer(const std::shared_ptr<UnifyPatchesTool>& pTool);
    ~UnifyPatchesToolRenderer() override;

    /// Reports "pTool" and makes none for a tool of another kind.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;

private:
    std::weak_ptr<UnifyPatchesTool> m_pTool;
};

}  // namespace fc
