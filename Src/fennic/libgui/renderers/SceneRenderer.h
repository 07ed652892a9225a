#pragma once
// Draws one scene of one tools context in fixed passes.
//
// The scene renderer draws no geometry of its own objects: it keeps one
// object renderer (SORenderer) per scene object and one tool renderer per
// tool on the tool manager's stack, made by cloning prototypes registered
// under a scene-object class name or a tool type name (the default renderer
// of each kind when none is registered), and calls them:
//
//   RenderTools        the tools' 3D pass (before the scene objects)
//   RenderSceneObjects the objects in list order, hidden but selected ones
//                      after them, the see-through target last
//   RenderToolsOverlay the tools' overlay pass, then the ground grid and the
//                      scene-origin marker
//   RenderToolsOnTop   after the depth buffer was cleared: the tools' on-top
//                      pass, then the origin disc on the view border while
//                      the origin is off screen
//
// Each tool pass draws the tool's renderer and then the tool's renderable
// attachments. Object renderers follow the scene's object-added and -removed
// signals and its all-removed signal; tool renderers follow the tool manager's
// stack-changed signal. Always held by a shared pointer. UI thread only.
//
// This file also holds DummySO, the placeholder object the default object
// renderer prototype is bound to.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/SceneObject.h"
#include "base/Signal.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class Camera;
class ScreenBoundsAccumulator;
}

namespace fc {

class MeshToolsContext;
class Renderer;
class SORenderer;
class Tool;
class ToolRenderer;

/// A scene object that stands for no object: the default object renderer's
/// prototype is bound to one. It has no bounds and no surface to hit.
class DummySO : public SceneObject
{
public:
    DummySO();
    ~DummySO() override;

    /// "DummySO".
    std::string GetTypeName() const override;
    std::shared_ptr<SceneObject> Clone() override;
    /// Not supported: reported, and the answer is an empty box.
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    /// Not supported: reported, and the answer is false.
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;
};

class SceneRenderer : public std::enable_shared_from_this<SceneRenderer>
{
public:
    /// Binds to the scene and the tool manager the context holds now.
    explicit SceneRenderer(const std::shared_ptr<MeshToolsContext>& pContext);
    virtual ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    virtual void RenderSceneObjects(Renderer* pRenderer);
    virtual void RenderTools(Renderer* pRenderer);
    virtual void RenderToolsOnTop(Renderer* pRenderer);
    virtual void RenderToolsOverlay(Renderer* pRenderer);
    /// Adds what the visible tools drew in this frame's overlay and on-top
    /// passes (ToolRenderer::AddOverlayScreenBounds, IRenderable's for the
    /// tools' attachments); false when one of them cannot tell. The grid and
    /// the origin markers are not in it: they change only with the camera,
    /// the grid's layout and the origin (GetGridExtent, GetGridCenter,
    /// IsOriginOffScreen).
    bool AddToolsOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds);
    /// Tells the tool renderers of the visible stack, then every object renderer.
    virtual void OnCameraChanged();
    virtual void OnSettingsChanged();
    /// True when the renderer of every object the scene owns answers that its
    /// last frame is current (true for a scene without such objects).
    virtual bool IsCachedFrameCurrent();
    /// Added (4): a new renderer for the object, replacing any earlier one;
    /// otherwise removed (8): its renderer is dropped.
    virtual void OnSceneObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags);
    /// Drops every object renderer and resets the grid caches.
    virtual void ClearSORenderers();
    /// Drops the renderers of tools that left the stack and makes renderers
    /// for tools new on it.
    virtual void UpdateToolRenderers();
    /// After the configured mesh colour mode was set: every mesh object
    /// renderer rebuilds its buffers with the mode's colours.
    virtual void OnMeshColorModeChanged();
    /// After the configured mesh normal mode was set: the same with normals.
    virtual void OnMeshNormalModeChanged();

    /// A later registration under the same name replaces the prototype.
    void RegisterSORenderer(const std::string& sClassName, const std::shared_ptr<SORenderer>& pPrototype);
    /// Registers under the tool prototype's type name.
    void RegisterToolRenderer(const std::shared_ptr<Tool>& pToolPrototype,
                              const std::shared_ptr<ToolRenderer>& pPrototype);
    /// The object's renderer; null for a null object or one without a renderer.
    std::shared_ptr<SORenderer> FindSORenderer(const std::shared_ptr<SceneObject>& pObject) const;
    std::shared_ptr<ToolRenderer> FindToolRenderer(const std::shared_ptr<Tool>& pTool) const;
    /// The object's renderer, or the default prototype; never null.
    std::shared_ptr<SORenderer> GetSORenderer(const std::shared_ptr<SceneObject>& pObject) const;
    /// The tool's renderer; reported and null when it has none.
    std::shared_ptr<ToolRenderer> GetToolRenderer(const std::shared_ptr<Tool>& pTool) const;
    /// A clone of the prototype registered for the object's class, or of the default.
    std::shared_ptr<SORenderer> CreateSORenderer(const std::shared_ptr<SceneObject>& pObject);
    std::shared_ptr<ToolRenderer> CreateToolRenderer(const std::shared_ptr<Tool>& pTool);
    /// The prototype registered under the name; null when none is.
    std::shared_ptr<SORenderer> FindSORendererPrototype(const std::string& sClassName) const;
    std::shared_ptr<ToolRenderer> FindToolRendererPrototype(const std::string& sTypeName) const;

    /// Side and centre of the ground grid last drawn (0 and FLT_MAX: none yet).
    float GetGridExtent() const { return m_fGridExtent; }
    const Wm4::Vector3f& GetGridCenter() const { return m_vGridCenter; }
    /// The origin lay outside the view in the last overlay pass.
    bool IsOriginOffScreen() const { return m_bOriginOffScreen; }

private:
    typedef std::map<std::shared_ptr<SceneObject>, std::shared_ptr<SORenderer>,
                     std::owner_less<std::shared_ptr<SceneObject>>>
        SORendererMap;
    typedef std::map<std::shared_ptr<Tool>, std::shared_ptr<ToolRenderer>, std::owner_less<std::shared_ptr<Tool>>>
        ToolRendererMap;
    enum class ToolPass
    {
        Render,
        OnTop,
        Overlay
    };

    // The top tool first, down to the first one that blocks those below.
    std::vector<std::shared_ptr<Tool>> VisibleTools() const;
    void RunToolPass(Renderer* pRenderer, ToolPass ePass, const std::vector<std::shared_ptr<Tool>>& vTools);
    // The camera of the tool manager, or the renderer's when it has none.
    std::shared_ptr<xgm::Camera> ViewCamera(Renderer* pRenderer) const;
    void UpdateAndDrawGrid(Renderer* pRenderer);
    void DrawOriginDisc(const Wm4::Vector2f& vCenter, float fRadius);

    std::shared_ptr<MeshToolsContext> m_pContext;
    float m_fGridExtent = 0.0f;
    Wm4::Vector3f m_vGridCenter;
    bool m_bOriginOffScreen = false;
    SORendererMap m_SORenderers;
    // Every object renderer has been told of a settings change since any of
    // them was last handed out (and so could draw): telling them again, as
    // each of many objects added in a row does, changes nothing.
    mutable bool m_bSORenderersToldOfSettings = false;
    ToolRendererMap m_ToolRenderers;
    std::map<std::string, std::shared_ptr<SORenderer>> m_SORendererPrototypes;
    std::shared_ptr<SORenderer> m_pDefaultSORenderer;
    std::map<std::string, std::shared_ptr<ToolRenderer>> m_ToolRendererPrototypes;
    std::shared_ptr<ToolRenderer> m_pDefaultToolRenderer;
    xgm::ScopedSignalConnection m_ObjectConnection;
    xgm::ScopedSignalConnection m_ClearedConnection;
    xgm::ScopedSignalConnection m_StackConnection;
};

/// Registers the object renderers of the program's scene-object classes
/// ("MeshSO" and "NonManifoldMeshSO" drawn by MeshSORenderer, each with its own
/// prototype, "DecalSO" by DecalSORenderer, "PivotSO" by PivotSORenderer,
/// "StaticReferenceMeshSO" by StaticReferenceMeshSORenderer) with new
/// prototypes; start-up registration
/// runs it once for each context's scene renderer.
void RegisterStandardSORenderers(SceneRenderer& sceneRenderer);

}  // namespace fc
