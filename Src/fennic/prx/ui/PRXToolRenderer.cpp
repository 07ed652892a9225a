/*
 * Draws the print tool's objects in three passes: the objects and support preview in Render, the
 * slice warnings in RenderOverlay and the stability markers in RenderOnTop. Render picks one
 * shader for the whole pass from the service material and the tool's analysis state, then draws
 * the selected objects under the pending placement and the others without it. The overlay and
 * marker passes use that same placement so that they stay on the selected objects. While strength
 * colours are shown, the application-wide mesh colour mode is replaced, and it is put back when
 * they end or the renderer goes away.
 */
#include "prx/ui/PRXToolRenderer.h"

#include <algorithm>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "prx/ui/PRXMassPropsWidget.h"
#include "prx/services/IMaterial.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceModel.h"
#include "prx/ui/PRXToolUI.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace prx {

using Wm4::Vector4f;

namespace {

const Vector4f kSupportColour(0.9f, 0.88f, 0.9f, 0.8f);
const Vector4f kTooSmallColour(0.87451f, 0.87451f, 0.164706f, 1.0f);
const Vector4f kTooThinColour(0.87451f, 0.486275f, 0.0f, 1.0f);

// An object missing from the map gets all zeros, which UnselectedColour turns into opaque black,
// as it sets alpha to 1.
Vector4f ObjectColour(const std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>>& colours,
                      const std::shared_ptr<fc::MeshSO>& pObject)
{
    const auto it = colours.find(pObject);
    if (it == colours.end()) {
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return Vector4f(it->second[0], it->second[1], it->second[2], it->second[3]);
}

}  // namespace

// The tool's own colours are the base; with a print service in use, an object that has a service
// material takes that material's colour instead, with alpha 1. A red channel of 51 becomes 0.2.
std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>> PRXToolRenderer::ObjectColours(const PRXTool& tool)
{
    std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>> colours = tool.GetMaterialColors();
    if (!PrintServicesMgr::IsServiceInUse()) {
        return colours;
    }
    const PrintServicesMgr* pServices = PrintServicesMgr::Instance();
    for (const std::shared_ptr<fc::MeshSO>& pObject : tool.GetPrintObjects()) {
        if (const IMaterial* pMaterial = pServices->GetModelMaterial(pObject)) {
            const QColor& c = pMaterial->m_color;
            colours[pObject] = {float(c.red()) / 255.0f, float(c.green()) / 255.0f, float(c.blue()) / 255.0f, 1.0f};
        }
    }
    return colours;
}

// An empty result means no service, current model or material; ChooseShader then decides from the
// analysis state alone.
std::string PRXToolRenderer::CurrentServiceMaterial()
{
    if (!PrintServicesMgr::IsServiceInUse()) {
        return std::string();
    }
    const ServiceModel* pModel = PrintServicesMgr::Instance()->GetCurrentModel();
    if (pModel == nullptr || pModel->m_pMaterial == nullptr) {
        return std::string();
    }
    return pModel->m_pMaterial->m_sName.toStdString();
}

PRXToolRenderer::PRXToolRenderer(const std::shared_ptr<fc::Tool>& pTool)
    : fc::ToolRenderer(pTool), m_pPrintTool(std::dynamic_pointer_cast<PRXTool>(pTool))
{
}

// The colour mode lives in the shared Config, so without this the replaced mode would outlast the
// tool.
PRXToolRenderer::~PRXToolRenderer()
{
    if (m_bStrengthColoursShown) {
        ShowStrengthColours(false);
    }
    m_pPrintTool.reset();
}

// To be called only when the shown state changes: showing twice in a row would save mode 0 as the
// mode to return to. Render and the destructor check m_bStrengthColoursShown for this reason.
void PRXToolRenderer::ShowStrengthColours(bool bShow)
{
    Config* pConfig = Config::GetInstance();
    if (bShow) {
        m_nSavedColorMode = pConfig->GetMeshColorMode();
        pConfig->SetMeshColorMode(0);
    } else {
        pConfig->SetMeshColorMode(m_nSavedColorMode);
    }
    m_bStrengthColoursShown = bShow;
    // The configuration is already switched at this point, so the mode is restored even when the
    // scene renderer is gone and no object can be refreshed.
    const std::shared_ptr<fc::SceneRenderer> pSceneRenderer = m_pSceneRenderer.lock();
    if (m_pPrintTool == nullptr || pSceneRenderer == nullptr) {
        return;
    }
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_pPrintTool->GetPrintObjects()) {
        if (const auto pDrawing = std::dynamic_pointer_cast<fc::MeshSORenderer>(pSceneRenderer->GetSORenderer(pObject))) {
            pDrawing->OnColorModeChanged();
        }
    }
}

std::shared_ptr<fc::ToolRenderer> PRXToolRenderer::CreateForTool(
    const std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::SceneRenderer>& pSceneRenderer)
{
    fcASSERT_AS(std::dynamic_pointer_cast<PRXTool>(pTool) != nullptr, "pTool");
    auto pRenderer = std::make_shared<PRXToolRenderer>(pTool);
    // Held weakly and locked at each use; until it is set, DrawObject finds no object renderers
    // and draws nothing.
    pRenderer->m_pSceneRenderer = pSceneRenderer;
    return pRenderer;
}

// ---- the choices ------------------------------------------------------------------------------

Vector4f PRXToolRenderer::SelectedColour(const Vector4f& c) { return c * 1.1f; }

// Dims the colour and pulls it towards its own mean m. Pure red (1, 0, 0) has m = 0.333 and
// becomes about (0.667, 0.067, 0.067), while a grey keeps its hue at 0.8 of its brightness. The
// incoming alpha is dropped.
Vector4f PRXToolRenderer::UnselectedColour(const Vector4f& c)
{
    const float m = (c[0] + c[1] + c[2]) / 3.0f;
    return Vector4f(0.6f * c[0] + 0.2f * m, 0.6f * c[1] + 0.2f * m, 0.6f * c[2] + 0.2f * m, 1.0f);
}

// Matches part of the name, case-sensitively, so a longer name containing either word counts too.
bool PRXToolRenderer::IsColouredMaterial(const std::string& sMaterial)
{
    return sMaterial.find("Multicolor") != std::string::npos || sMaterial.find("Sandstone") != std::string::npos;
}

// The order of the tests is the priority: a coloured material wins over the wall thickness
// preview, which wins over a running analysis.
PRXToolRenderer::ObjectShader PRXToolRenderer::ChooseShader(const std::string& sServiceMaterial,
                                                            bool bPreviewWallThickness, bool bAnalysisShown)
{
    if (IsColouredMaterial(sServiceMaterial)) {
        return NoOverrideShader;
    }
    if (bPreviewWallThickness) {
        return WallThicknessShader;
    }
    return bAnalysisShown ? AnalysisShader : ImageLightShader;
}

void PRXToolRenderer::BuildSliceWarnings(const std::vector<PRXTool::SliceWarning>& vWarnings,
                                         xgm::GeometryBuffer& buffer)
{
    // Read before any line is added; warnings of a kind other than 0 and 1 are drawn in it.
    const Vector4f defaultColour = buffer.m_CurrentColor;
    for (const PRXTool::SliceWarning& warning : vWarnings) {
        xgm::GeometryBuffer::Polyline& line = warning.bClosed ? buffer.AppendLineLoop() : buffer.AppendLineStrip();
        line.fWidth = 4.0f;
        line.Color = warning.nKind == 0 ? kTooSmallColour : (warning.nKind == 1 ? kTooThinColour : defaultColour);
        line.vPoints = warning.vPoints;
    }
}

// GL applies the last call to a point first, so a point p ends at R * S * (p - c) + c + t: scaled
// and rotated about the centre, then moved. With c = (10, 0, 0), scale 2, no rotation and t = (0,
// 0, 5), the point (12, 0, 0) lands on (14, 0, 5). Each call needs a matching PopPlacement, or the
// matrix stack stays one deeper.
void PRXToolRenderer::PushPlacement(const xgm::XForm3d& placement)
{
    xgm::IGLApi& gl = xgm::GL();
    const Wm4::Vector3d& c = placement.GetCenter();
    const Wm4::Vector3d& t = placement.GetTranslation();
    const Wm4::Matrix3d& R = placement.GetRotation();
    const Wm4::Vector3d& s = placement.GetScale();
    gl.PushMatrix();
    gl.Translatef(float(c[0]), float(c[1]), float(c[2]));
    gl.Translatef(float(t[0]), float(t[1]), float(t[2]));
    // Row-major R into GL's column-major 4 x 4.
    const double m[16] = {R(0, 0), R(1, 0), R(2, 0), 0.0, R(0, 1), R(1, 1), R(2, 1), 0.0,
                          R(0, 2), R(1, 2), R(2, 2), 0.0, 0.0,     0.0,     0.0,     1.0};
    gl.MultMatrixd(m);
    gl.Scalef(float(s[0]), float(s[1]), float(s[2]));
    gl.Translatef(float(-c[0]), float(-c[1]), float(-c[2]));
}

void PRXToolRenderer::PopPlacement() { xgm::GL().PopMatrix(); }

// ---- the passes -------------------------------------------------------------------------------

void PRXToolRenderer::DrawObject(fc::Renderer* pRenderer, const std::shared_ptr<fc::MeshSO>& pObject,
                                 const Vector4f& colour, bool bVertexColours)
{
    const std::shared_ptr<fc::SceneRenderer> pSceneRenderer = m_pSceneRenderer.lock();
    const std::shared_ptr<fc::SORenderer> pObjectRenderer =
        pSceneRenderer != nullptr ? pSceneRenderer->GetSORenderer(pObject) : nullptr;
    if (pObjectRenderer == nullptr) {
        return;
    }
    fc::SORenderFlags flags;
    flags.bSelected = true;  // full lighting: the colours do the dimming
    flags.DrawOptions.bNoVertexColors = !bVertexColours;
    flags.DrawOptions.bNoFrustumCulling = true;
    // Put back after the draw because Render reads the main colour anew for each selected object
    // during an analysis.
    const Vector4f saved = pRenderer->GetMainColor();
    pRenderer->SetMainColor(colour);
    pObjectRenderer->Render(pRenderer, &flags);
    pRenderer->SetMainColor(saved);
}

void PRXToolRenderer::Render(fc::Renderer* pRenderer)
{
    if (m_pPrintTool == nullptr || pRenderer == nullptr) {
        return;
    }
    PRXTool& tool = *m_pPrintTool;
    // Done before any drawing, since the switch changes the colour mode and tells the object
    // renderers about it.
    if (tool.IsStrengthValid() != m_bStrengthColoursShown) {
        ShowStrengthColours(tool.IsStrengthValid());
    }
    const auto colours = ObjectColours(tool);
    const bool bAnalysis = tool.IsStrengthValid() || tool.IsStabilityAnalysisOn() || tool.IsSlicingAnalysisOn();
    // A material name set on this renderer takes precedence over the current model's.
    const std::string sServiceMaterial = !m_sServiceMaterial.empty() ? m_sServiceMaterial : CurrentServiceMaterial();
    const ObjectShader eShader = ChooseShader(sServiceMaterial, tool.IsPreviewWallThickness(), bAnalysis);

    const bool bSavedIgnoreVertexColours = pRenderer->m_bNoVertexColors;
    bool bVertexColours = false;
    bool bPushed = false;
    switch (eShader) {
    case NoOverrideShader:
        break;
    case WallThicknessShader:
        pRenderer->SetIgnoreVertexColors(false);
        bVertexColours = true;
        pRenderer->PushDefaultOverrideShader(1);
        bPushed = true;
        break;
    case AnalysisShader:
        // The strength analysis shows its result as the analysed object's
        // vertex colours: drawn without them it would show nothing.
        bVertexColours = tool.IsStrengthValid();
        pRenderer->SetIgnoreVertexColors(!bVertexColours);
        pRenderer->PushDefaultOverrideShader(0);
        bPushed = true;
        break;
    case ImageLightShader:
        pRenderer->SetIgnoreVertexColors(false);
        bVertexColours = true;
        pRenderer->PushOverrideShader("//IMAGELIGHT");
        bPushed = true;
        break;
    }

    // Only the selected objects carry the pending placement; the matrix is popped before the rest
    // are drawn, so those stay where they are.
    PushPlacement(tool.GetPrintTransform().Pending);
    const std::vector<std::shared_ptr<fc::MeshSO>>& vSelected = tool.GetSelectedObjects();
    for (const std::shared_ptr<fc::MeshSO>& pObject : vSelected) {
        if (pObject == nullptr || !pObject->IsVisible()) {
            continue;
        }
        // During an analysis the selected objects take the renderer's main colour, so material
        // colours do not mix with the result.
        const Vector4f colour =
            bAnalysis ? pRenderer->GetMainColor() : SelectedColour(ObjectColour(colours, pObject));
        DrawObject(pRenderer, pObject, colour, bVertexColours);
    }
    PopPlacement();

    for (const std::shared_ptr<fc::MeshSO>& pObject : tool.GetPrintObjects()) {
        // Selected objects were drawn above; drawing them again here would show a second copy
        // without the placement.
        if (pObject == nullptr || !pObject->IsVisible() ||
            std::find(vSelected.begin(), vSelected.end(), pObject) != vSelected.end()) {
            continue;
        }
        DrawObject(pRenderer, pObject, UnselectedColour(ObjectColour(colours, pObject)), bVertexColours);
    }

    // The supports are drawn outside the placement but still under the override shader, which is
    // popped only at the end.
    const std::shared_ptr<xgm::GSurface> pSupports = tool.GetSupportPreviewSurface();
    if (pSupports != nullptr && pSupports->GetMesh() != nullptr && pSupports->GetMesh()->GetVertexCount() > 0) {
        fc::MeshDrawOptions options;
        options.bNoVertexColors = !bVertexColours;
        pRenderer->DrawMesh(pSupports->GetMesh(), kSupportColour, nullptr, false, &options);
    }

    // Undoes just what the switch changed: without an override shader the vertex colour flag was
    // left alone and nothing was pushed, so a pop would remove someone else's shader.
    if (eShader != NoOverrideShader) {
        pRenderer->SetIgnoreVertexColors(bSavedIgnoreVertexColours);
    }
    if (bPushed) {
        pRenderer->PopOverrideShader();
    }
}

void PRXToolRenderer::RenderOverlay(fc::Renderer* pRenderer)
{
    if (m_pPrintTool == nullptr || pRenderer == nullptr || !m_pPrintTool->IsSlicingAnalysisOn()) {
        return;
    }
    const std::vector<PRXTool::SliceWarning> vWarnings = m_pPrintTool->GetSliceWarnings();
    if (vWarnings.empty()) {
        return;
    }
    xgm::GeometryBuffer buffer;
    BuildSliceWarnings(vWarnings, buffer);
    PushPlacement(m_pPrintTool->GetPrintTransform().Pending);
    pRenderer->DrawPrimitiveSet(buffer);
    PopPlacement();
}

void PRXToolRenderer::RenderOnTop(fc::Renderer*)
{
    if (m_pPrintTool == nullptr || !m_pPrintTool->IsStabilityAnalysisOn()) {
        return;
    }
    // A missing or different tool UI gives a null widget, and the markers are simply left out.
    const auto pUI = std::dynamic_pointer_cast<PRXToolUI>(GetToolUI());
    const std::shared_ptr<PRXMassPropsWidget> pWidget = pUI != nullptr ? pUI->GetMassPropsWidget() : nullptr;
    if (pWidget == nullptr) {
        return;
    }
    PushPlacement(m_pPrintTool->GetPrintTransform().Pending);
    // Called on every pass but builds only once; the geometry is in mesh coordinates, hence the
    // placement around the draw.
    pWidget->BuildGeometry();
    fc::MarkerBallLayout::Draw(pWidget->GetGeometry());
    PopPlacement();
}

}  // namespace prx
