#pragma once
// What the geometry library knows of the application's OpenGL renderer: a mesh
// or a surface drawn in one of the renderer's colour modes (0 normal, 1 and 2
// selection, 3 error; any other value draws like 0).
//
// Renderers are always held by std::shared_ptr; the weak self-reference is
// empty until the first shared pointer to the renderer is made.

#include <memory>

namespace xgm {

class BitSet;
class GSurface;
class VFTriangleMesh;

class IRenderer : public std::enable_shared_from_this<IRenderer>
{
public:
    virtual ~IRenderer() = default;

    /// Draws the mesh in the colour of the mode. A triangle filter, when given,
    /// passes the triangles in the set (bFilterMode false) or the others
    /// (bFilterMode true).
    virtual void DrawMeshInColorMode(const VFTriangleMesh* pMesh, int nColorMode, const BitSet* pFilter,
                                     bool bFilterMode) = 0;
    /// The same for a surface, with the renderer's wireframe overlay when it is on.
    virtual void DrawMeshWithWireframeInColorMode(const GSurface* pSurface, int nColorMode, const BitSet* pFilter,
                                                  bool bFilterMode) = 0;
};

}  // namespace xgm
