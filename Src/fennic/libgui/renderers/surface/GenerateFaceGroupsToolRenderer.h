#pragma once
// Previews the groups of an active generate-face-groups tool. The tool keeps
// a copy of the target's mesh that carries the generator's grouping; the
// renderer draws it coloured by face group (group 0 white, the others from the
// face-group palette), whatever mesh colour mode the user chose; the scene
// leaves the target, which the tool holds, to it.
//
// The tool groups the copy in the frame's update step (PreRenderUpdate) after
// every change of its parameters, and again in every update for as long as
// the generator has no result (the target is then drawn by its own
// renderer); the pass only draws. A frame stays reusable until the camera,
// the view settings or the parameters change. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

class GenerateFaceGroupsTool;
class MeshSORenderer;

class GenerateFaceGroupsToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    GenerateFaceGroupsToolRenderer();
    /// Listens to the tool's changed signal until destroyed.
    GenerateFaceGroupsToolRenderer(const std::shared_ptr<GenerateFaceGroupsTool>& pTool,
                                   const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~GenerateFaceGroupsToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The tool's preview; without a grouping the target as its renderer
    /// draws it. Computes nothing.
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// Whether a 3D pass ran since the last camera, settings or parameter change.
    bool CanReuseLastFrame() override;

    /// The tool's parameters changed: the grouping and the frame are out of date.
    void OnGeneratorChanged();

    /// The tool's preview copy and whether it is grouped (an empty mesh and
    /// false for a prototype).
    const xgm::VFTriangleMesh& GetPreviewMesh() const;
    bool IsPreviewValid() const;

private:
    std::shared_ptr<GenerateFaceGroupsTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    bool m_bFrameDrawn = false;
    xgm::ScopedSignalConnection m_GeneratorConnection;
};

}  // namespace fc
