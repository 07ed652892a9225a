#pragma once

// What the octree-buffer mesh renderers (mesh objects and reference meshes)
// share: the x-ray program and its override colour, the view a frame or a
// partial redraw draws, and the display list of boundary loops.

#include <cstdint>
#include <functional>
#include <memory>

#include "spatial/ViewFrustum.h"

namespace fc {

class Renderer;
class Shader;

namespace meshrender {

// The x-ray program type of the shader manager's defaults.
constexpr int XRayShaderType = 1;

// The renderer's default x-ray program, or null when it has none.
std::shared_ptr<Shader> DefaultXRayShader(Renderer* pRenderer);

// Makes the x-ray program draw everything in one colour.
void SetXRayOverrideColor(Shader& shader, float r, float g, float b, float a);

// The camera's view, narrowed to the partial-redraw rectangle when one is set.
xgm::ViewFrustum CurrentView(Renderer* pRenderer, bool bPartialRedraw, const xgm::ScreenBoundsAccumulator& partial);

// Calls the display list when it is valid; otherwise (re)compiles it from
// draw, calls it and marks it valid. The list is made on first use.
void CallOrCompileList(uint32_t& nList, bool& bValid, const std::function<void()>& draw);

}  // namespace meshrender
}  // namespace fc
