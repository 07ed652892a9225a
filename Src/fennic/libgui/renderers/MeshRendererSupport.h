#pragma once

// What the octree-buffer mesh renderers (mesh objects and reference meshes)
// share: the x-ray program and its override colour, the view a frame or a
// partial redraw draws, and the display list of boundary loops.

#include <cstdint>
#include <functional>
#include <memory>

#include "spatial/ViewFrustum.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class VFTriangleMesh;
}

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

// Whether the boundary overlay of the mesh draws anything: an edge on the
// boundary or one shared by more than two triangles. A closed manifold mesh
// has none, and its renderer keeps no list for the overlay (a file of
// thousands of closed solids would compile and call one for each).
bool HasOverlayEdges(const xgm::VFTriangleMesh* pMesh);

// The renderer state a mesh renderer changes for one object's draw, put back
// when it goes: in the scene pass unselected objects are lit by the renderer's
// own dimmer light; a ghost draws through the default x-ray program; the main
// colour is restored.
class ObjectDrawState
{
public:
    ObjectDrawState(Renderer* pRenderer, bool bScenePass, bool bSelected);
    ~ObjectDrawState();
    ObjectDrawState(const ObjectDrawState&) = delete;
    ObjectDrawState& operator=(const ObjectDrawState&) = delete;

    // Pushes the default x-ray program, tinted for a selected or a target
    // object; false, leaving the override stack as it is, without one.
    bool PushXRay(bool bSelected, bool bTarget);

private:
    Renderer* m_pRenderer;
    Wm4::Vector4f m_SavedColor;
    bool m_bRestoreLighting = false;
    bool m_bXRayPushed = false;
};

}  // namespace meshrender
}  // namespace fc
