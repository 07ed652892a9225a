#pragma once
// Draws a decal as its frame: a point at the origin, 10 pixels wide whatever
// the zoom, and the three axes in red, green and blue, as long as the decal's
// radius. The decal's image itself is not drawn here.

#include "libgui/renderers/SORenderer.h"

namespace fc {

class DecalSO;

class DecalSORenderer : public SORenderer
{
public:
    explicit DecalSORenderer(const std::shared_ptr<DecalSO>& pDecal);
    ~DecalSORenderer() override;

    /// Reported ("pDecalSO") when the object is not a decal.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override;
    /// The frame; renderer and flags are not read.
    void Render(Renderer* pRenderer, const SORenderFlags* pFlags) override;

private:
    std::shared_ptr<DecalSO> m_pDecalSO;
};

}  // namespace fc
