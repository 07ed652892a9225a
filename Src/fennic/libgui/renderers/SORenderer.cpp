/*
 * Supplies the defaults a renderer inherits: both change hooks do nothing and the three queries
 * answer false, so a subclass overrides just what differs.
 */
#include "libgui/renderers/SORenderer.h"

#include "SceneGraph/SceneObject.h"

namespace fc {

SORenderer::SORenderer(const std::shared_ptr<SceneObject>& pObject) : m_pSceneObject(pObject) {}

SORenderer::~SORenderer() = default;

void SORenderer::OnCameraChanged() {}

void SORenderer::OnSettingsChanged() {}

bool SORenderer::IsCachedFrameCurrent() { return false; }

bool SORenderer::DrawsDeferred() { return false; }

bool SORenderer::IsFixedSize() { return false; }

}  // namespace fc
