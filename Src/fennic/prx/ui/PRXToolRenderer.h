#pragma once
// Draws the print tool's objects in the 3D view while the print tool is
// active. The scene renderer draws no scene objects meanwhile (objects that
// are not print objects are not drawn at all); this renderer draws the print
// objects itself: the selected ones brightened (their colour times 1.1) under
// the pending placement of the gizmo, the others dimmed towards grey where
// they stand, the support preview in a translucent pale grey; over them the
// slice warnings under the placement, and on top the stability display of
// the UI's mass-properties widget. The printer's bed is drawn by the view.
//
// Objects are drawn through their own mesh renderers (the cached vertex
// buffers), in the object's colour, without frustum culling (they are drawn
// under a matrix of their own). UI thread, inside the render loop.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/GeometryBuffer.h"
#include "geometry/XForm3.h"
#include "libgui/renderers/ToolRenderer.h"
#include "prx/model/PRXTool.h"
#include "wm4/Wm4Vector4.h"

namespace fc {
class MeshSO;
}

namespace prx {

class PRXToolRenderer : public fc::ToolRenderer
{
public:
    /// Which shader the objects are drawn with.
    enum ObjectShader
    {
        NoOverrideShader = 0,  ///< a coloured service material: the colours as they are
        ImageLightShader = 1,  ///< "//IMAGELIGHT", the usual case
        AnalysisShader = 2,    ///< the default override shader of type 0
        WallThicknessShader = 3  ///< the default override shader of type 1
    };

    explicit PRXToolRenderer(const std::shared_ptr<fc::Tool>& pTool = nullptr);
    ~PRXToolRenderer() override;

    /// Reports a tool that is not a print tool ("pTool") and still makes a renderer.
    std::shared_ptr<fc::ToolRenderer> CreateForTool(const std::shared_ptr<fc::Tool>& pTool,
                                                    const std::shared_ptr<fc::SceneRenderer>& pSceneRenderer) override;
    void Render(fc::Renderer* pRenderer) override;
    void RenderOverlay(fc::Renderer* pRenderer) override;
    void RenderOnTop(fc::Renderer* pRenderer) override;
    bool CanReuseLastFrame() override { return false; }
    bool HidesSceneObjects() override { return true; }

    /// The selected print service's material name, in place of the one the
    /// services manager gives (empty: ask the manager).
    void SetServiceMaterial(const std::string& sMaterial) { m_sServiceMaterial = sMaterial; }

    /// The tool's material colours; with a print service in use, an object
    /// whose service model has a material takes that material's colour.
    static std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>> ObjectColours(const PRXTool& tool);
    /// With a print service in use, the material name of the current service
    /// model; empty otherwise.
    static std::string CurrentServiceMaterial();

    // ---- the choices the passes make ----------------------------------------------------

    /// The colour of a selected object (every component times 1.1).
    static Wm4::Vector4f SelectedColour(const Wm4::Vector4f& c);
    /// The colour of an object that is not selected: each of red, green and
    /// blue 0.6 c + 0.2 m, m their mean; alpha 1.
    static Wm4::Vector4f UnselectedColour(const Wm4::Vector4f& c);
    /// A material name holding "Multicolor" or "Sandstone".
    static bool IsColouredMaterial(const std::string& sMaterial);
    static ObjectShader ChooseShader(const std::string& sServiceMaterial, bool bPreviewWallThickness,
                                     bool bAnalysisShown);
    /// One polyline per warning, width 4: kind 0 yellow, kind 1 orange.
    static void BuildSliceWarnings(const std::vector<PRXTool::SliceWarning>& vWarnings, xgm::GeometryBuffer& buffer);
    /// Multiplies the GL model-view matrix by the placement (after a push):
    /// a point p lands at c + t + R (s p - s c), s per axis.
    static void PushPlacement(const xgm::XForm3d& placement);
    static void PopPlacement();

private:
    void DrawObject(fc::Renderer* pRenderer, const std::shared_ptr<fc::MeshSO>& pObject, const Wm4::Vector4f& colour,
                    bool bVertexColours);
    /// The strength colours are the analysed object's vertex colours: while
    /// they are shown the meshes are drawn in the vertex-colour mode (the
    /// mode before is given back after), and the objects' drawings take the
    /// new colours.
    void ShowStrengthColours(bool bShow);

    std::shared_ptr<PRXTool> m_pPrintTool;
    std::weak_ptr<fc::SceneRenderer> m_pSceneRenderer;
    std::string m_sServiceMaterial;
    bool m_bStrengthColoursShown = false;
    uint32_t m_nSavedColorMode = 0;
};

}  // namespace prx
