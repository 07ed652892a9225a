#pragma once
// The base of every renderer that draws one scene object in the 3D view, and
// the record that says how to draw it this time.
//
// The scene renderer keeps one renderer per scene object, made by cloning a
// prototype registered for the object's class (CloneFor); tool renderers and
// some tools call an object's renderer directly with flags of their own. A
// renderer holds its object weakly; GetSceneObject answers null once the
// object is gone. Render leaves the GL state as it found it. UI thread only,
// with the view's context current.

#include <memory>

#include "sg/MeshDrawOptions.h"

namespace fc {

class Renderer;
class SceneObject;

struct SORenderFlags
{
    /// Drawn as part of the scene pass.
    bool bScenePass = false;
    /// Draw the object as selected.
    bool bSelected = false;
    /// A tool is active (no renderer reads it).
    bool bToolActive = false;
    /// Draw the object as the see-through target.
    bool bTarget = false;
    /// Handed unchanged to the renderer's buffered mesh drawing.
    MeshDrawOptions DrawOptions;
};

class SORenderer : public std::enable_shared_from_this<SORenderer>
{
public:
    explicit SORenderer(const std::shared_ptr<SceneObject>& pObject);
    virtual ~SORenderer();
    SORenderer(const SORenderer&) = delete;
    SORenderer& operator=(const SORenderer&) = delete;

    /// A new renderer of the same class bound to the object.
    virtual std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) = 0;
    /// Draws the object into the current GL context.
    virtual void Render(Renderer* pRenderer, const SORenderFlags* pFlags) = 0;
    /// The camera moved: drop what was cached for the old view.
    virtual void OnCameraChanged();
    /// View settings changed: drop what depends on them.
    virtual void OnSettingsChanged();
    /// Whether what the renderer drew last is still exactly what it would draw
    /// now, so that the view may show its cached frame again. False here.
    virtual bool IsCachedFrameCurrent();
    /// Whether the renderer draws through a deferred draw instead of in Render.
    virtual bool DrawsDeferred();
    /// Whether the object keeps its size on screen whatever transform it is
    /// drawn under (a pivot), so that a tool drawing it scaled undoes the
    /// scale about its centre. False here.
    virtual bool IsFixedSize();

    /// The object; null once it is gone.
    std::shared_ptr<SceneObject> GetSceneObject() const { return m_pSceneObject.lock(); }

private:
    std::weak_ptr<SceneObject> m_pSceneObject;
};

}  // namespace fc
