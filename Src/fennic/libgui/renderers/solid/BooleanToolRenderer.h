#pragma once
// Draws the preview of an active boolean tool: the operator's two working
// meshes (what stays of A and of B) in two colours after a successful
// preview, or both in the renderer's error colour with the cut loops that
// found no partner drawn over them (A's blue, B's red, each with a drop line
// to the ground plane) when the preview failed or was cancelled. A side the
// operator holds no working copy of (refused before it made one) is drawn
// from its object's own mesh, so that the objects never vanish from the view.
//
// The meshes are kept in one display list, recorded again only when the
// operator computed anew or the renderer's drawing state changed. The tool
// brings the preview up to date in the frame's update step (PreRenderUpdate);
// the passes only draw what it holds. UI thread only.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class MeshRenderCache;
}

namespace fc {

class BooleanTool;

class BooleanToolRenderer : public ToolRenderer
{
public:
    typedef std::vector<std::vector<Wm4::Vector3f>> PolylineList;

    /// A prototype (no tool).
    BooleanToolRenderer();
    explicit BooleanToolRenderer(const std::shared_ptr<BooleanTool>& pTool);
    ~BooleanToolRenderer() override;

    /// A new renderer for a boolean tool; a tool of another kind is reported
    /// ("pTool") and gets none.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;

    const PolylineList& GetLoopsA() const { return m_vLoopsA; }
    const PolylineList& GetLoopsB() const { return m_vLoopsB; }
    /// The meshes drawn by the last 3D pass (two after any computation).
    bool HasPreview() const;

private:
    std::shared_ptr<BooleanTool> m_pTool;
    std::unique_ptr<xgm::MeshRenderCache> m_pCache;
    PolylineList m_vLoopsA;
    PolylineList m_vLoopsB;
    int m_nLastValidationCount = 0;
    int m_nLastRendererState = 0;
};

}  // namespace fc
