/*
 * Keeps one renderer for each scene object and stacked tool, and calls them in separate passes for
 * the scene, the tools, the overlay and the on-top drawing. Signals from the scene and the tool
 * manager fill and empty the two renderer maps, and the passes then look renderers up there.
 * Within a frame the overlay pass has to run before the on-top pass, because laying out the grid
 * decides whether the origin is off screen and the on-top pass draws its disc from that answer.
 * The grid's side and centre are kept between frames, so its layout depends on earlier frames as
 * well as on the present bounds.
 */
#include "libgui/renderers/SceneRenderer.h"

#include <QColor>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "base/DebugAssert.h"
#include "geometry/GLDraw.h"
#include "libgui/renderers/DecalSORenderer.h"
#include "libgui/renderers/DefaultSORenderer.h"
#include "libgui/renderers/IRenderable.h"
#include "libgui/renderers/LiveMeshSORenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/PivotSORenderer.h"
#include "libgui/renderers/StaticReferenceMeshSORenderer.h"
#include "libgui/renderers/ToolRenderer.h"
#include "sg/LiveMeshSO.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {

using Wm4::Vector2f;
using Wm4::Vector3f;

namespace {

// On-screen radius of the origin marker and disc, in pixels.
constexpr float OriginMarkerPixels = 8.0f;
// Shared by the sphere drawn at the origin and the disc that replaces it at the view border, so
// both read as the same marker.
const float OriginColor[3] = {0.9f, 0.3f, 0.3f};

// The ground grid lies in the world's XZ plane: plane coordinates (u, v) run
// along X and Z, the normal is Y (world up).
const Vector3f GridUAxis(1.0f, 0.0f, 0.0f);
const Vector3f GridVAxis(0.0f, 0.0f, 1.0f);

// A finer grid level appears once the cells are this wide on screen, and
// reaches full strength this many pixels later.
constexpr float FinerLevelPixels = 20.0f;
constexpr float FinerLevelFadePixels = 50.0f;
// The opacity of the coarse grid and also the ceiling for the finer levels, which fade up to it.
constexpr float GridAlpha = 0.3f;
// Each level halves the step, so four levels go down to a sixteenth of the scene's grid increment.
constexpr int MaxFinerLevels = 4;
// Grid lines continue this many steps beyond the border, fading out.
constexpr int GridFadeSteps = 3;

Vector3f GridPoint(const Vector3f& vOrigin, float u, float v) { return vOrigin + u * GridUAxis + v * GridVAxis; }

// The multiple of t nearest to x (halves away from zero).
float SnapToStep(float x, float t)
{
    // Rounding is done on the magnitude and the sign put back at the end, so both sides of zero
    // behave alike. For x = -7 and t = 2, the quotient is 3 and the remainder 1 reaches half a
    // step, so q becomes 4 and the result is -8. The step t must be positive; UpdateAndDrawGrid
    // returns before calling this otherwise.
    const float fAbs = std::fabs(x);
    float q = std::floor(fAbs / t);
    if (std::fmod(fAbs, t) >= t / 2.0f) {
        q += 1.0f;
    }
    return std::copysign(q * t, x);
}

// Average on-screen length of one step along the four grid directions at the origin.
float MeasureGridStepPixels(const Vector3f& vOrigin, float fLength, const xgm::Camera& camera)
{
    Vector2f vScreen0;
    camera.WorldToScreen(vOrigin, vScreen0);
    // Perspective makes a step towards the viewer look longer than one away from it, so opposite
    // directions are measured and averaged.
    const Vector3f vDirections[4] = {GridUAxis, -GridUAxis, GridVAxis, -GridVAxis};
    float fSum = 0.0f;
    for (const Vector3f& vDirection : vDirections) {
        Vector2f vScreen;
        camera.WorldToScreen(vOrigin + fLength * vDirection, vScreen);
        fSum += (vScreen - vScreen0).Length();
    }
    return fSum / 4.0f;
}

// N + 1 lines each way, every k-th of them, centred on the origin, with fading
// continuations f steps long.
void DrawGridLines(const Vector3f& vOrigin, int nCount, float t, float fAlpha, int nEvery, int nFade)
{
    xgm::IGLApi& gl = xgm::GL();
    // Saves the enable switches and the line width. The blend function and the current colour
    // belong to other attribute groups, so they keep the values set here after PopAttrib.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_BLEND);

    // The lines contrast with the top of the background.
    const QColor background = Config::GetInstance()->GetBackgroundColorTop();
    // Each channel is the background's complement: a red of 55 gives (255 - 55) / 255, about 0.78,
    // so a dark background gets light lines.
    const float r = (255 - background.red()) / 255.0f;
    const float g = (255 - background.green()) / 255.0f;
    const float b = (255 - background.blue()) / 255.0f;

    gl.LineWidth(1.0f);
    gl.Color4f(r, g, b, fAlpha);
    gl.Begin(GL_LINES);
    // h and l are the two borders relative to the centre. With nCount = 4 and t = 2 they are -4
    // and 4, and the lines for nEvery = 1 lie at -4, -2, 0, 2 and 4.
    const float h = -nCount * t / 2.0f;
    const float l = nCount * t + h;
    // Each pass adds one line along X and one along Z at the same offset w. A line falls on the
    // far border only when nCount is a multiple of nEvery; the finer levels ensure this by
    // doubling their count before they draw every second line.
    for (int m = 0; m <= nCount; m += nEvery) {
        const float w = m * t + h;
        gl.Vertex3fv(GridPoint(vOrigin, h, w));
        gl.Vertex3fv(GridPoint(vOrigin, l, w));
        gl.Vertex3fv(GridPoint(vOrigin, w, h));
        gl.Vertex3fv(GridPoint(vOrigin, w, l));
    }
    if (nFade > 0) {
        // The reach is measured in steps of this level, so finer levels fade out over a shorter
        // distance: three steps of 2 reach 6 units, three steps of 1 only 3.
        const float fReach = t * nFade;
        const auto fade = [&](float u0, float v0, float u1, float v1) {
            // The colour is set again before each vertex, because smooth shading then runs the
            // opacity from fAlpha at the border down to zero at the outer end.
            gl.Color4f(r, g, b, fAlpha);
            gl.Vertex3fv(GridPoint(vOrigin, u0, v0));
            gl.Color4f(r, g, b, 0.0f);
            gl.Vertex3fv(GridPoint(vOrigin, u1, v1));
        };
        for (int m = 0; m <= nCount; m += nEvery) {
            const float w = m * t + h;
            fade(h, w, h - fReach, w);
            fade(l, w, l + fReach, w);
            fade(w, h, w, h - fReach);
            fade(w, l, w, l + fReach);
        }
    }
    // The vertex batch has to be closed first, since OpenGL does not accept an attribute pop
    // between Begin and End.
    gl.End();
    gl.PopAttrib();
}

// The grid of side X about its centre, and up to four finer levels that fade in
// as their cells grow on screen about where the view axis meets the plane.
void DrawGroundGrid(const Vector3f& vCenter, float fExtent, float t, const xgm::Camera& camera)
{
    // One more step is drawn than fits in the extent: an extent of 10 with a step of 2 gives n = 5
    // and six steps, 12 units across.
    int n = static_cast<int>(fExtent / t);
    DrawGridLines(vCenter, n + 1, t, GridAlpha, 1, GridFadeSteps);

    const Vector3f& vEye = camera.GetEye();
    const Vector3f& vDirection = camera.GetZAxis();
    // A view axis parallel to the plane never meets it and would make the division below blow up,
    // so only the coarse grid is drawn then.
    if (std::fabs(vDirection.Y()) < 1e-12f) {
        return;
    }
    // The distance along the axis to the height of the plane. The sign of the axis does not
    // matter, since fAlong changes sign with it and the hit point stays the same.
    const float fAlong = (vCenter.Y() - vEye.Y()) / vDirection.Y();
    const Vector3f vHit = vEye + fAlong * vDirection;
    for (int nLevel = 0; nLevel < MaxFinerLevels; ++nLevel) {
        // Measured with the step of the level before, ahead of the halving below. Once those cells
        // are too narrow the next ones would be narrower still, so the loop can end.
        const float p = MeasureGridStepPixels(vHit, t, camera);
        if (p < FinerLevelPixels) {
            return;
        }
        n *= 2;
        t /= 2.0f;
        // At 45 pixels this gives 25 * 0.3 / 50 = 0.15. At 20 pixels it is zero, so a level starts
        // invisible instead of popping in, and from 70 pixels on it stays at 0.3.
        const float fAlpha = std::clamp(p - FinerLevelPixels, 0.0f, FinerLevelFadePixels) * GridAlpha /
                             FinerLevelFadePixels;
        // For the first finer level the lines fall midway between the coarse ones. With n = 4 and
        // t = 2 the coarse lines lie at -5, -3, -1, 1, 3 and 5; now n = 8 and t = 1, and every
        // second line gives -4, -2, 0, 2 and 4.
        DrawGridLines(vCenter, n, t, fAlpha, 2, GridFadeSteps);
    }
}

}  // namespace

// ---- DummySO ----------------------------------------------------------------------------------

DummySO::DummySO() = default;

DummySO::~DummySO() = default;

std::string DummySO::GetTypeName() const { return "DummySO"; }

// A dummy has no state of its own to carry over, so a new one serves as the copy.
std::shared_ptr<SceneObject> DummySO::Clone() { return std::make_shared<DummySO>(); }

Wm4::AxisAlignedBox3f DummySO::GetBounds(bool)
{
    lgASSERT(false);
    return Wm4::AxisAlignedBox3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

bool DummySO::FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&)
{
    lgASSERT(false);
    return false;
}

// ---- SceneRenderer ----------------------------------------------------------------------------

SceneRenderer::SceneRenderer(const std::shared_ptr<MeshToolsContext>& pContext)
    : m_pContext(pContext),
      m_vGridCenter(FLT_MAX, FLT_MAX, FLT_MAX),
      m_pDefaultSORenderer(std::make_shared<DefaultSORenderer>(std::make_shared<DummySO>())),
      m_pDefaultToolRenderer(std::make_shared<DefaultToolRenderer>(nullptr))
{
    // With a null context nothing is connected; the passes themselves need one. Tools already on
    // the stack get no renderer here: CreateToolRenderer calls shared_from_this, which works only
    // once a shared pointer owns this object. They get theirs when UpdateToolRenderers next runs.
    const std::shared_ptr<Scene> pScene = m_pContext != nullptr ? m_pContext->GetScene() : nullptr;
    const std::shared_ptr<ToolManager> pManager = m_pContext != nullptr ? m_pContext->GetToolManager() : nullptr;
    if (pScene != nullptr) {
        // The callbacks hold a bare pointer to this renderer, so the connections must not outlive
        // it. Objects already in the scene are not visited; until a renderer is made for them,
        // GetSORenderer answers with the default prototype.
        m_ObjectConnection = pScene->GetObjectChangedSignal().Connect(
            [this](std::shared_ptr<SceneObject> pObject, SOChangedFlagSet flags) {
                OnSceneObjectChanged(pObject, flags);
            });
        m_ClearedConnection = pScene->GetSceneClearedSignal().Connect([this]() { ClearSORenderers(); });
    }
    if (pManager != nullptr) {
        m_StackConnection = pManager->m_StackChangedSignal.Connect([this]() { UpdateToolRenderers(); });
    }
}

// The connections end first, so that nothing reaches a half-destroyed renderer.
SceneRenderer::~SceneRenderer()
{
    m_ObjectConnection.Disconnect();
    m_ClearedConnection.Disconnect();
    m_StackConnection.Disconnect();
}

void SceneRenderer::OnMeshColorModeChanged()
{
    // The cast picks out the mesh renderers and passes over the others. Only renderers in use are
    // told; the registered prototypes are not in this map.
    for (const auto& entry : m_SORenderers) {
        if (auto pMeshRenderer = std::dynamic_pointer_cast<MeshSORenderer>(entry.second)) {
            pMeshRenderer->OnColorModeChanged();
        }
    }
}

void SceneRenderer::OnMeshNormalModeChanged()
{
    for (const auto& entry : m_SORenderers) {
        if (auto pMeshRenderer = std::dynamic_pointer_cast<MeshSORenderer>(entry.second)) {
            pMeshRenderer->OnNormalModeChanged();
        }
    }
}

void RegisterStandardSORenderers(SceneRenderer& sceneRenderer)
{
    // The names must equal what GetTypeName returns, because CreateSORenderer looks them up by it.
    // The new object given to each prototype only gives it something to be bound to; CloneFor
    // receives the real one. Run this before objects are added, since a renderer already made is
    // not exchanged by a later registration.
    sceneRenderer.RegisterSORenderer("MeshSO", std::make_shared<MeshSORenderer>(std::make_shared<MeshSO>()));
    sceneRenderer.RegisterSORenderer(
        "StaticReferenceMeshSO",
        std::make_shared<StaticReferenceMeshSORenderer>(std::make_shared<StaticReferenceMeshSO>()));
    sceneRenderer.RegisterSORenderer("DecalSO", std::make_shared<DecalSORenderer>(std::make_shared<DecalSO>()));
    sceneRenderer.RegisterSORenderer("PivotSO", std::make_shared<PivotSORenderer>(std::make_shared<PivotSO>()));
    // The lookup matches the exact name and knows nothing of base classes, so this class needs its
    // own entry even though the same renderer class draws it.
    sceneRenderer.RegisterSORenderer("NonManifoldMeshSO",
                                     std::make_shared<MeshSORenderer>(std::make_shared<NonManifoldMeshSO>()));
    sceneRenderer.RegisterSORenderer("LiveMeshSO", std::make_shared<LiveMeshSORenderer>(std::make_shared<LiveMeshSO>()));
}

// ---- Registration and lookup -------------------------------------------------------------------

void SceneRenderer::RegisterSORenderer(const std::string& sClassName, const std::shared_ptr<SORenderer>& pPrototype)
{
    // A null prototype may be stored; CreateSORenderer then falls back to the default as if the
    // name were not registered.
    m_SORendererPrototypes[sClassName] = pPrototype;
}

void SceneRenderer::RegisterToolRenderer(const std::shared_ptr<Tool>& pToolPrototype,
                                         const std::shared_ptr<ToolRenderer>& pPrototype)
{
    lgASSERT(pToolPrototype != nullptr);
    if (pToolPrototype != nullptr) {
        // Only the type name of the tool prototype is used; the tool itself is not kept.
        m_ToolRendererPrototypes[pToolPrototype->GetTypeName()] = pPrototype;
    }
}

std::shared_ptr<SORenderer> SceneRenderer::FindSORenderer(const std::shared_ptr<SceneObject>& pObject) const
{
    if (pObject == nullptr) {
        return nullptr;
    }
    const auto itr = m_SORenderers.find(pObject);
    if (itr == m_SORenderers.end()) {
        return nullptr;
    }
    // Whoever receives the renderer may draw with it, so the next settings change has to reach the
    // object renderers again. GetSORenderer comes through here too, which means that drawing an
    // object also clears the flag. A failed lookup leaves it as it was.
    m_bSORenderersToldOfSettings = false;
    return itr->second;
}

std::shared_ptr<ToolRenderer> SceneRenderer::FindToolRenderer(const std::shared_ptr<Tool>& pTool) const
{
    if (pTool == nullptr) {
        return nullptr;
    }
    const auto itr = m_ToolRenderers.find(pTool);
    return itr != m_ToolRenderers.end() ? itr->second : nullptr;
}

std::shared_ptr<SORenderer> SceneRenderer::GetSORenderer(const std::shared_ptr<SceneObject>& pObject) const
{
    std::shared_ptr<SORenderer> pRenderer = FindSORenderer(pObject);
    // The fallback is the shared prototype, still bound to its DummySO and not to the object asked
    // for.
    return pRenderer != nullptr ? pRenderer : m_pDefaultSORenderer;
}

std::shared_ptr<ToolRenderer> SceneRenderer::GetToolRenderer(const std::shared_ptr<Tool>& pTool) const
{
    const auto itr = pTool != nullptr ? m_ToolRenderers.find(pTool) : m_ToolRenderers.end();
    // A null tool ends up here as well. A tool whose stored renderer is null passes the check, so
    // callers must still test the result.
    lgASSERT(itr != m_ToolRenderers.end());
    return itr != m_ToolRenderers.end() ? itr->second : nullptr;
}

std::shared_ptr<SORenderer> SceneRenderer::CreateSORenderer(const std::shared_ptr<SceneObject>& pObject)
{
    // The object must not be null; OnSceneObjectChanged checks that before it calls.
    const auto itr = m_SORendererPrototypes.find(pObject->GetTypeName());
    const std::shared_ptr<SORenderer>& pPrototype =
        itr != m_SORendererPrototypes.end() && itr->second != nullptr ? itr->second : m_pDefaultSORenderer;
    return pPrototype->CloneFor(pObject);
}

std::shared_ptr<ToolRenderer> SceneRenderer::CreateToolRenderer(const std::shared_ptr<Tool>& pTool)
{
    const auto itr = m_ToolRendererPrototypes.find(pTool->GetTypeName());
    const std::shared_ptr<ToolRenderer>& pPrototype =
        itr != m_ToolRendererPrototypes.end() && itr->second != nullptr ? itr->second : m_pDefaultToolRenderer;
    // The tool renderer is handed a shared pointer to this scene renderer, so this may run only
    // while a shared pointer owns it; otherwise shared_from_this throws.
    return pPrototype->CreateForTool(pTool, shared_from_this());
}

std::shared_ptr<SORenderer> SceneRenderer::FindSORendererPrototype(const std::string& sClassName) const
{
    const auto itr = m_SORendererPrototypes.find(sClassName);
    return itr != m_SORendererPrototypes.end() ? itr->second : nullptr;
}

std::shared_ptr<ToolRenderer> SceneRenderer::FindToolRendererPrototype(const std::string& sTypeName) const
{
    const auto itr = m_ToolRendererPrototypes.find(sTypeName);
    return itr != m_ToolRendererPrototypes.end() ? itr->second : nullptr;
}

// ---- Following the scene and the tool stack ------------------------------------------------------

void SceneRenderer::OnSceneObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags)
{
    if (pObject == nullptr) {
        return;
    }
    // Added is tested first and wins if both bits are set: flags of 12 create a renderer and
    // remove none. Changes with neither bit leave the map alone.
    if ((flags & SOAdded) != 0) {
        std::shared_ptr<SORenderer> pRenderer = CreateSORenderer(pObject);
        // While the flag is set, OnSettingsChanged skips the object renderers, so a newcomer has
        // to be told here or it would miss the change. With the flag clear, the next call reaches
        // it along with the others.
        if (m_bSORenderersToldOfSettings) {
            pRenderer->OnSettingsChanged();
        }
        m_SORenderers[pObject] = std::move(pRenderer);
    } else if ((flags & SORemoved) != 0) {
        m_SORenderers.erase(pObject);
    }
}

void SceneRenderer::ClearSORenderers()
{
    m_SORenderers.clear();
    // A zero extent makes UpdateAndDrawGrid take a fresh side and centre from the next bounds
    // instead of holding on to the layout of the old contents.
    m_fGridExtent = 0.0f;
    m_bOriginOffScreen = false;
    m_vGridCenter = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
}

void SceneRenderer::UpdateToolRenderers()
{
    // Without a manager the list stays empty and every tool renderer is dropped. Tools that remain
    // stacked keep their renderer, and with it whatever state it has built up.
    const std::shared_ptr<ToolManager> pManager = m_pContext->GetToolManager();
    std::vector<std::shared_ptr<Tool>> vTools;
    if (pManager != nullptr) {
        // The whole stack is wanted here, not just the visible part that VisibleTools asks for, so
        // a tool covered by a blocking one keeps its renderer.
        pManager->GetToolStack(vTools, false);
    }
    for (auto itr = m_ToolRenderers.begin(); itr != m_ToolRenderers.end();) {
        const bool bStacked = std::any_of(vTools.begin(), vTools.end(), [&](const std::shared_ptr<Tool>& pTool) {
            return pTool.get() == itr->first.get();
        });
        // Erasing returns the next valid iterator, which lets the loop remove entries while it
        // walks the map.
        itr = bStacked ? std::next(itr) : m_ToolRenderers.erase(itr);
    }
    for (const std::shared_ptr<Tool>& pTool : vTools) {
        if (m_ToolRenderers.count(pTool) == 0) {
            const std::shared_ptr<ToolRenderer> pRenderer = CreateToolRenderer(pTool);
            if (pRenderer != nullptr) {
                pRenderer->SetToolManager(pManager);
            }
            // A null result is stored too, so the tool counts as handled and creation is not tried
            // again at each stack change.
            m_ToolRenderers[pTool] = pRenderer;
        }
    }
}

std::vector<std::shared_ptr<Tool>> SceneRenderer::VisibleTools() const
{
    std::vector<std::shared_ptr<Tool>> vTools;
    if (const std::shared_ptr<ToolManager> pManager = m_pContext->GetToolManager()) {
        pManager->GetToolStack(vTools, true);
    }
    return vTools;
}

std::shared_ptr<xgm::Camera> SceneRenderer::ViewCamera(Renderer* pRenderer) const
{
    const std::shared_ptr<ToolManager> pManager = m_pContext->GetToolManager();
    std::shared_ptr<xgm::Camera> pCamera = pManager != nullptr ? pManager->GetCamera() : nullptr;
    if (pCamera == nullptr && pRenderer != nullptr) {
        pCamera = pRenderer->GetCamera();
    }
    return pCamera;
}

// ---- Notifications -----------------------------------------------------------------------------

void SceneRenderer::OnCameraChanged()
{
    for (const std::shared_ptr<Tool>& pTool : VisibleTools()) {
        if (const std::shared_ptr<ToolRenderer> pRenderer = FindToolRenderer(pTool)) {
            pRenderer->OnCameraChanged();
        }
    }
    // The map is walked directly, not through FindSORenderer, so a camera change leaves the
    // settings flag set.
    for (const auto& entry : m_SORenderers) {
        entry.second->OnCameraChanged();
    }
}

void SceneRenderer::OnSettingsChanged()
{
    for (const std::shared_ptr<Tool>& pTool : VisibleTools()) {
        if (const std::shared_ptr<ToolRenderer> pRenderer = FindToolRenderer(pTool)) {
            pRenderer->OnSettingsChanged();
        }
    }
    // The tool renderers above are told on every call; the flag spares only the object renderers.
    if (m_bSORenderersToldOfSettings) {
        return;
    }
    for (const auto& entry : m_SORenderers) {
        entry.second->OnSettingsChanged();
    }
    m_bSORenderersToldOfSettings = true;
}

bool SceneRenderer::IsCachedFrameCurrent()
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    if (pScene == nullptr) {
        return true;
    }
    for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
        // Objects owned by something else are ignored, as in the main loop of RenderSceneObjects.
        // Asking through GetSORenderer clears the settings flag as a side effect, so a later
        // settings change is passed on again.
        if (pObject->GetOwner() == pScene.get() && !GetSORenderer(pObject)->IsCachedFrameCurrent()) {
            return false;
        }
    }
    return true;
}

// ---- The object pass -----------------------------------------------------------------------------

void SceneRenderer::RenderSceneObjects(Renderer* pRenderer)
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    const std::shared_ptr<ToolManager> pManager = m_pContext->GetToolManager();
    if (pScene == nullptr) {
        return;
    }
    SORenderFlags flags;
    flags.bScenePass = true;
    flags.bToolActive = pManager != nullptr && pManager->HasActiveTool();
    if (flags.bToolActive) {
        // The active tool can suppress the whole object pass. This is settled before anything is
        // drawn, so there is no partly drawn scene.
        const std::shared_ptr<ToolRenderer> pToolRenderer = GetToolRenderer(pManager->GetActiveTool());
        if (pToolRenderer != nullptr && pToolRenderer->HidesSceneObjects()) {
            return;
        }
    }

    const bool bTransparentTarget = Config::GetInstance()->GetRenderTargetTransparent();
    const std::shared_ptr<SceneObject> pTarget = pScene->GetTargetSO();
    const auto isOwnedBySelectedScene = [&](const std::shared_ptr<SceneObject>& pObject) {
        return pObject->GetOwner() == pScene.get() && pScene->IsSelected(pObject);
    };

    std::vector<std::shared_ptr<SceneObject>> vHidden;
    for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
        const bool bSelected = isOwnedBySelectedScene(pObject);
        // Left out here because it is drawn after the loops; otherwise it would appear twice.
        if (pObject == pTarget && bTransparentTarget) {
            continue;
        }
        if (pObject->GetOwner() != pScene.get()) {
            continue;
        }
        if (pObject->IsVisible()) {
            // Each object gets its own copy of the pass flags, so one object's selection does not
            // carry over to the next.
            SORenderFlags objectFlags = flags;
            objectFlags.bSelected = bSelected;
            GetSORenderer(pObject)->Render(pRenderer, &objectFlags);
        } else {
            vHidden.push_back(pObject);
        }
    }
    for (const std::shared_ptr<SceneObject>& pObject : vHidden) {
        // Selection is asked for again at this point, so what counts is the state after the
        // visible objects have been drawn.
        if (isOwnedBySelectedScene(pObject)) {
            SORenderFlags objectFlags = flags;
            objectFlags.bSelected = true;
            GetSORenderer(pObject)->Render(pRenderer, &objectFlags);
        }
    }
    // Blending mixes with what is already in the frame, so the see-through target needs the other
    // objects drawn before it. With visible A, hidden but selected B and target C, the order is A,
    // B, C.
    if (bTransparentTarget && pTarget != nullptr) {
        SORenderFlags targetFlags = flags;
        targetFlags.bTarget = true;
        GetSORenderer(pTarget)->Render(pRenderer, &targetFlags);
    }
}

// ---- The tool passes ------------------------------------------------------------------------------

void SceneRenderer::RunToolPass(Renderer* pRenderer, ToolPass ePass, const std::vector<std::shared_ptr<Tool>>& vTools)
{
    // The list holds shared pointers, so its tools stay alive even if the stack changes while they
    // draw.
    for (const std::shared_ptr<Tool>& pTool : vTools) {
        const std::shared_ptr<ToolRenderer> pToolRenderer = GetToolRenderer(pTool);
        if (pToolRenderer == nullptr) {
            // This skips the tool's attachments as well as the tool.
            continue;
        }
        switch (ePass) {
        case ToolPass::Render:
            pToolRenderer->Render(pRenderer);
            break;
        case ToolPass::OnTop:
            pToolRenderer->RenderOnTop(pRenderer);
            break;
        case ToolPass::Overlay:
            pToolRenderer->RenderOverlay(pRenderer);
            break;
        }
        // A copy: an attachment may change the tool's list while it draws.
        const Tool::AttachmentList vAttachments = pTool->GetAttachments();
        for (const std::weak_ptr<Attachment>& pWeak : vAttachments) {
            // An attachment that has expired and one that cannot be drawn both give null here. The
            // locked pointer keeps the attachment alive until its drawing is finished.
            const std::shared_ptr<IRenderable> pRenderable = std::dynamic_pointer_cast<IRenderable>(pWeak.lock());
            if (pRenderable == nullptr) {
                continue;
            }
            switch (ePass) {
            case ToolPass::Render:
                pRenderable->Render(pRenderer);
                break;
            case ToolPass::OnTop:
                pRenderable->RenderOnTop(pRenderer);
                break;
            case ToolPass::Overlay:
                pRenderable->RenderOverlay(pRenderer);
                break;
            }
        }
    }
}

void SceneRenderer::RenderTools(Renderer* pRenderer) { RunToolPass(pRenderer, ToolPass::Render, VisibleTools()); }

bool SceneRenderer::AddToolsOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds)
{
    for (const std::shared_ptr<Tool>& pTool : VisibleTools()) {
        const std::shared_ptr<ToolRenderer> pToolRenderer = FindToolRenderer(pTool);
        // A false answer ends the walk at once, and the accumulator may by then hold the bounds of
        // some tools only, so the caller must not use them. Unlike in RunToolPass, a tool without
        // a renderer still has its attachments counted.
        if (pToolRenderer != nullptr && !pToolRenderer->AddOverlayScreenBounds(bounds)) {
            return false;
        }
        for (const std::weak_ptr<Attachment>& pWeak : pTool->GetAttachments()) {
            const std::shared_ptr<IRenderable> pRenderable = std::dynamic_pointer_cast<IRenderable>(pWeak.lock());
            if (pRenderable != nullptr && !pRenderable->AddOverlayScreenBounds(bounds)) {
                return false;
            }
        }
    }
    return true;
}

void SceneRenderer::RenderToolsOnTop(Renderer* pRenderer)
{
    RunToolPass(pRenderer, ToolPass::OnTop, VisibleTools());
    // The flag comes from UpdateAndDrawGrid in the overlay pass, and while it is clear the sphere
    // drawn there marks the origin.
    if (!m_bOriginOffScreen || pRenderer == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = m_pContext->GetToolManager();
    const std::shared_ptr<xgm::Camera> pCamera = ViewCamera(pRenderer);
    if (pManager == nullptr || pCamera == nullptr) {
        return;
    }
    pRenderer->Begin2DOverlay(true);
    const Wm4::Vector3d vOrigin = pManager->GetWorldOriginInScene();
    Vector2f vScreen;
    pCamera->WorldToScreen(Vector3f(float(vOrigin.X()), float(vOrigin.Y()), float(vOrigin.Z())), vScreen);
    // The projected origin lies outside the view, so it is pulled to the viewport before the disc
    // is drawn around it.
    pCamera->ClampToViewport(vScreen, true);
    DrawOriginDisc(vScreen, OriginMarkerPixels);
    pRenderer->End2DOverlay();
}

void SceneRenderer::DrawOriginDisc(const Vector2f& vCenter, float fRadius)
{
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Color3fv(OriginColor);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Vertex3f(vCenter.X(), vCenter.Y(), 0.0f);
    constexpr int nSegments = 16;
    // The loop includes k = 16, which repeats the first rim point at a full turn and closes the
    // circle. The 17 rim points, 22.5 degrees apart, make 16 triangles around the centre.
    for (int k = 0; k <= nSegments; ++k) {
        const float fAngle = k * 2.0f * float(M_PI) / nSegments;
        gl.Vertex3f(vCenter.X() + fRadius * std::cos(fAngle), vCenter.Y() + fRadius * std::sin(fAngle), 0.0f);
    }
    gl.End();
    gl.PopAttrib();
}

void SceneRenderer::RenderToolsOverlay(Renderer* pRenderer)
{
    const std::vector<std::shared_ptr<Tool>> vTools = VisibleTools();
    // The same list serves the pass and the check below, so the grid decision rests on the tools
    // that were just drawn, with the top one at the front.
    RunToolPass(pRenderer, ToolPass::Overlay, vTools);
    // Neither grid nor origin marker is drawn over the part-making tools.
    const int nTopType = vTools.empty() ? 0 : vTools.front()->GetType();
    if ((vTools.empty() || (nTopType != ToolTypeId::MakePart && nTopType != ToolTypeId::MakeSolidPart)) &&
        Config::GetInstance()->GetDrawGrid()) {
        UpdateAndDrawGrid(pRenderer);
    }
}

// ---- Ground grid and origin marker ------------------------------------------------------------------

void SceneRenderer::UpdateAndDrawGrid(Renderer* pRenderer)
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    const std::shared_ptr<ToolManager> pManager = m_pContext->GetToolManager();
    const std::shared_ptr<xgm::Camera> pCamera = ViewCamera(pRenderer);
    if (pScene == nullptr || pManager == nullptr || pCamera == nullptr) {
        return;
    }
    const Wm4::Vector3d vOriginD = pManager->GetWorldOriginInScene();
    const Vector3f vOrigin(float(vOriginD.X()), float(vOriginD.Y()), float(vOriginD.Z()));
    const float t = static_cast<float>(pScene->GetSceneGridIncrement());
    // A grid without a positive step cannot be laid out.
    if (!(t > 0.0f) || !std::isfinite(t)) {
        // The negated comparison also catches a step that is not a number, which a plain test for
        // t <= 0 would let through.
        return;
    }
    const Wm4::AxisAlignedBox3f bounds = pScene->GetBounds(true);

    // The box centre on the grid plane, snapped to the grid, and the side.
    const Vector3f vBoxCenter = 0.5f * (Vector3f(bounds.Min[0], bounds.Min[1], bounds.Min[2]) +
                                        Vector3f(bounds.Max[0], bounds.Max[1], bounds.Max[2]));
    // Snapping the offset from the origin, not the coordinate itself, keeps the centre a whole
    // number of steps from the origin. With the origin at 1, a step of 2 and a box centre at 6.5,
    // the offset 5.5 snaps to 6 and the centre lands at 7.
    const float a = SnapToStep(vBoxCenter.X() - vOrigin.X(), t);
    const float b = SnapToStep(vBoxCenter.Z() - vOrigin.Z(), t);
    const Vector3f vSnapped = vOrigin + a * GridUAxis + b * GridVAxis;
    // The grid is square, so the longer horizontal side decides; the height of the box plays no
    // part.
    const float fSide = std::max(bounds.Max[2] - bounds.Min[2], bounds.Max[0] - bounds.Min[0]);
    // Rounds up to whole steps and past an exact fit: with a step of 2, a side of 9 gives 10 and a
    // side of 10 gives 12. A side of zero still gives one step, so a laid-out grid does not get
    // the extent 0 that means none exists yet.
    const float fExtent = (std::floor(fSide / t) + 1.0f) * t;

    // Kept while it stays within half and one and a half of the cached side,
    // and the centre while the new one is less than half a side away, so that
    // the grid neither jumps nor resizes while objects move.
    if (m_fGridExtent != 0.0f) {
        // With a cached side of 10, new sides from 5 to 15 change nothing and 16 replaces it. The
        // centre is judged separately below.
        if (fExtent > 1.5f * m_fGridExtent || fExtent < 0.5f * m_fGridExtent) {
            m_fGridExtent = fExtent;
        }
    } else {
        m_fGridExtent = fExtent;
        m_vGridCenter = vSnapped;
    }
    // Taken after the side may have changed, so the centre is compared against the side that will
    // be drawn. With a side of 10, a shift of 4 along X or Z keeps the old centre and a shift of 5
    // takes the new one.
    const float fHalf = m_fGridExtent / 2.0f;
    if (!(fHalf > std::fabs(vSnapped.X() - m_vGridCenter.X()) && fHalf > std::fabs(vSnapped.Z() - m_vGridCenter.Z()))) {
        m_vGridCenter = vSnapped;
    }
    // The height comes from the present origin and not from the cached centre, so the grid follows
    // the origin up or down at once.
    const Vector3f vGridCenter(m_vGridCenter.X(), vOrigin.Y(), m_vGridCenter.Z());

    DrawGroundGrid(vGridCenter, m_fGridExtent, t, *pCamera);
    if (!pCamera->IsPointOnScreen(vOrigin, 0.0f)) {
        // Leaves the marker to RenderToolsOnTop, which draws the disc at the view border instead
        // of the sphere below.
        m_bOriginOffScreen = true;
        return;
    }
    m_bOriginOffScreen = false;
    xgm::IGLApi& gl = xgm::GL();
    gl.Color3fv(OriginColor);
    // Converting the pixel size to a world length at the origin keeps the sphere about the same
    // size on screen at any zoom.
    const float fRadius = pCamera->PixelsToWorldLength(vOrigin, OriginMarkerPixels, true);
    gl.MatrixMode(GL_MODELVIEW);
    // The translation must not leak into later drawing, so the matrix is saved here and restored
    // after the sphere.
    gl.PushMatrix();
    gl.Translatef(vOrigin.X(), vOrigin.Y(), vOrigin.Z());
    xgm::DrawSphere(fRadius, 16, 16);
    gl.PopMatrix();
}

}  // namespace fc
