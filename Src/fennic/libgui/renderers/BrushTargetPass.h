#pragma once
// The 3D pass of a brush tool over the mesh object it sculpts (the scene does
// not draw an object a tool owns): while the brush is symmetric the surface
// shader is given the symmetry plane, boundary display is off for the draw,
// and when the tool reports a changed screen region and this frame goes into
// the view's frame cache, only that region is drawn: the vertex buffers the
// last stamps touched are refreshed and every buffer that meets the region is
// drawn whole, so no triangle under the region is left out of the frame (the
// buffers refreshed for it are drawn without compiling them; an empty region
// draws nothing, the cache holding the frame already). A
// mesh drawn through a displacement (whose buffers do not hold the displaced
// positions) is drawn from its octree instead, with the buffer updates
// suspended for the draw. Everything it switches is switched back. UI thread
// only.

#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {
class ScreenBoundsAccumulator;
}  // namespace xgm

namespace fc {

class MeshSORenderer;
class Renderer;

struct BrushTargetPass
{
    bool bSymmetric = false;
    /// The symmetry plane's frame (its origin is handed to the shader) and rotation.
    xgm::Frame3f planeFrame;
    Wm4::Matrix3f mPlaneRotation = Wm4::Matrix3f::IDENTITY;
    /// The tool's changed screen region; null when it has none.
    const xgm::ScreenBoundsAccumulator* pRedrawRegion = nullptr;
};

void RenderBrushTarget(Renderer* pRenderer, MeshSORenderer& meshRenderer, const BrushTargetPass& pass);

}  // namespace fc
