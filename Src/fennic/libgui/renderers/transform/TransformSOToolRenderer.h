#pragma once
// Draws the objects of an active transform tool where and as the tool's
// pending transform shows them, without changing the objects: each object is
// drawn by its own renderer inside the model-view transform
//
//   T(c) T(t) R F S F^T T(-c)
//
// (centre c, translation t, rotation R, scale S, frame rotation F: the base
// frame's axes in local frame mode, the identity in world mode). Fixed-size
// objects (pivots) follow the group's move and turn but keep their size: they
// are drawn in a second pass with the scale undone about their centre. The
// surface shader's "world_up" is the world's up seen from the untransformed
// objects while they are drawn, and (0, 1, 0) again afterwards.
//
// The object renderers are collected once, when the renderer is made for the
// tool. UI thread only.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class SORenderer;
class TransformSOTool;

class TransformSOToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    TransformSOToolRenderer();
    TransformSOToolRenderer(const std::shared_ptr<TransformSOTool>& pTool,
                            std::vector<std::shared_ptr<SORenderer>> vRenderers);
    ~TransformSOToolRenderer() override;

    /// The renderers of the tool's mesh objects, then of its other objects.
    /// A tool of another kind, or an object without a renderer, is reported;
    /// the renderer then draws the objects it has renderers for.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;

private:
    std::shared_ptr<TransformSOTool> m_pTool;
    std::vector<std::shared_ptr<SORenderer>> m_vRenderers;
};

}  // namespace fc
