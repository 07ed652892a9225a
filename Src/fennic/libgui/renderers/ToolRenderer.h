#pragma once
// The base of the objects that draw a tool's own graphics in the 3D view, and
// the default renderer of tools that register none.
//
// The scene renderer keeps one prototype per tool type name and one instance
// per tool on the tool manager's stack, made from the prototype when the tool
// comes onto the stack (CreateForTool, then SetToolManager) and dropped when
// it leaves. Each frame it calls the instances in three passes: Render before
// the scene objects, RenderOverlay after them, RenderOnTop after the depth
// buffer was cleared. A renderer holds its tool and the tool manager weakly;
// every operation that needs the tool checks GetTool first. UI thread only.

#include <memory>

namespace xgm {
class ScreenBoundsAccumulator;
}  // namespace xgm

namespace fc {

class Renderer;
class SceneRenderer;
class Tool;
class ToolManager;
class ToolUI;

class ToolRenderer : public std::enable_shared_from_this<ToolRenderer>
{
public:
    /// The tool may be empty (a prototype).
    explicit ToolRenderer(const std::shared_ptr<Tool>& pTool);
    virtual ~ToolRenderer();
    ToolRenderer(const ToolRenderer&) = delete;
    ToolRenderer& operator=(const ToolRenderer&) = delete;

    /// A new renderer of the same class for the tool.
    virtual std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                        const std::shared_ptr<SceneRenderer>& pSceneRenderer) = 0;
    virtual void SetToolManager(const std::shared_ptr<ToolManager>& pManager);
    /// The three passes; nothing here.
    virtual void Render(Renderer* pRenderer);
    virtual void RenderOverlay(Renderer* pRenderer);
    virtual void RenderOnTop(Renderer* pRenderer);
    virtual void OnCameraChanged();
    virtual void OnSettingsChanged();
    /// Nothing the tool draws in its 3D pass changed since the last complete frame. False here.
    virtual bool CanReuseLastFrame();
    /// The tool draws all of the scene it wants shown: the scene renderer
    /// draws no scene objects. False here.
    virtual bool HidesSceneObjects();
    /// Adds to the accumulator (set to the view) points and boxes that hold
    /// everything the overlay and on-top passes of this frame drew, so that
    /// the view can put only the changed rectangles on the screen; false when
    /// the renderer cannot tell, and the view then presents the whole window.
    /// False here.
    virtual bool AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds);

    std::shared_ptr<Tool> GetTool() const { return m_pTool.lock(); }
    std::shared_ptr<ToolManager> GetToolManager() const { return m_pToolManager.lock(); }
    /// The UI bound to this renderer's tool: the one the input handler of the
    /// tool manager's scene UI context holds for the tool. Empty when the tool
    /// or the manager is gone, the manager's context is not a scene UI
    /// context, or no active UI belongs to the tool.
    std::shared_ptr<ToolUI> GetToolUI() const;

private:
    std::weak_ptr<Tool> m_pTool;
    std::weak_ptr<ToolManager> m_pToolManager;
};

/// The renderer of tools that register none: a tool that draws itself (a
/// RenderableTool) is drawn through its own three passes; any other tool
/// draws nothing.
class DefaultToolRenderer : public ToolRenderer
{
public:
    explicit DefaultToolRenderer(const std::shared_ptr<Tool>& pTool);
    ~DefaultToolRenderer() override;

    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// The tool's own answer (RenderableTool); true, adding nothing, for a
    /// tool that draws nothing.
    bool AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds) override;
};

}  // namespace fc
