/*
 * Draws the same red box for any object and reads nothing from it; cloning needs no cast, so an
 * object's class cannot make either step fail.
 */
#include "libgui/renderers/DefaultSORenderer.h"

#include "geometry/GLDraw.h"
#include "platform/GLApi.h"

namespace fc {

DefaultSORenderer::DefaultSORenderer(const std::shared_ptr<SceneObject>& pObject) : SORenderer(pObject) {}

DefaultSORenderer::~DefaultSORenderer() = default;

std::shared_ptr<SORenderer> DefaultSORenderer::CloneFor(const std::shared_ptr<SceneObject>& pObject)
{
    return std::make_shared<DefaultSORenderer>(pObject);
}

void DefaultSORenderer::Render(Renderer*, const SORenderFlags*)
{
    xgm::GL().Color3f(1.0f, 0.0f, 0.0f);
    xgm::DrawBox(Wm4::Vector3f(-1.0f, -1.0f, -1.0f), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
}

}  // namespace fc
