/*
 * Draws a chosen set of mesh triangles in one colour by turning the id list into a filter set and
 * running a temporary VFMeshRenderer over it inside a saved attribute scope.
 */
#include "render/MeshDebugDraw.h"

#include "base/BitSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"
#include "render/VFMeshRenderer.h"

namespace MeshDebug {

using xgm::VFTriangleMesh;

void DrawTriangleHighlight(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                           const Wm4::Vector4f& color, bool bFaceNormals, bool bDrawNormals, bool bBoundaryEdges,
                           bool bLighting)
{
    // Declared before the renderer, which is handed its address, so the set is still alive when
    // Render runs and when the renderer is destroyed.
    xgm::BitSet filter(mesh.GetMaxTriangleID());
    for (unsigned tID : vTriangles) {
        if (mesh.IsTriangle(tID)) {
            filter.Set(tID);
        }
    }
    xgm::VFMeshRenderer renderer(&mesh);
    renderer.SetTriangleFilter(&filter, false);
    renderer.SetUseDisplayList(false);
    renderer.SetNormalMode(bFaceNormals ? 2 : 1);
    renderer.SetDrawNormals(bDrawNormals);
    renderer.SetDrawBoundaryEdges(bBoundaryEdges);

    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    if (bLighting) {
        gl.Enable(GL_LIGHTING);
    } else {
        gl.Disable(GL_LIGHTING);
    }
    gl.Enable(GL_DEPTH_TEST);
    // Lets fragments at exactly the stored depth pass, which GL_LESS would reject.
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(-1.0f, 2.0f);
    gl.Color4fv(color);
    renderer.Render();
    gl.PopAttrib();
}

}  // namespace MeshDebug
