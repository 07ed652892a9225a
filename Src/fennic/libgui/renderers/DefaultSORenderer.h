#pragma once
// The scene renderer's fallback object renderer: every scene object whose
// class has no registered renderer gets one, and it draws a red cube of side 2
// about the origin of the current model-view frame (not at the object's
// position), so that the object is still visible. It pushes no attributes and
// uses the current lighting state.

#include "libgui/renderers/SORenderer.h"

namespace fc {

class DefaultSORenderer : public SORenderer
{
public:
    explicit DefaultSORenderer(const std::shared_ptr<SceneObject>& pObject);
    ~DefaultSORenderer() override;

    /// A new default renderer for the object, whatever its class.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override;
    /// The red cube; renderer and flags are not read.
    void Render(Renderer* pRenderer, const SORenderFlags* pFlags) override;
};

}  // namespace fc
