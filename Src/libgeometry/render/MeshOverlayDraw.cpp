/*
 * Issues immediate-mode GL for mesh overlays. PushWireframeState leaves an attribute push open for
 * its caller, while DrawNormalLines pushes and pops its own. DrawBoundaryEdges and
 * DrawEdgeSegments change no widths, colours or enables, so the caller sets those first; the
 * latter takes an edge list such as NonManifoldEdges collects.
 */
#include "render/MeshOverlayDraw.h"

#include "base/BitSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"

namespace xgm {

namespace MeshOverlay {

// The colour is not in the pushed groups, so it stays current after the caller's one matching
// PopAttrib.
void PushWireframeState(const Wm4::Vector4f& color)
{
    IGLApi& gl = GL();
    gl.Color4f(color[0], color[1], color[2], color[3]);
    gl.PushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void DrawNormalLines(const VFTriangleMesh& mesh, const BitSet* pFilter)
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(2.0f);
    gl.Color4f(0.5f, 0.5f, 0.5f, 1.0f);
    gl.Begin(GL_LINES);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        // An id past the end of the set counts as not in it: with a set of size 100, triangle 120
        // is skipped without calling Get.
        if (pFilter != nullptr && !(tID < pFilter->size() && pFilter->Get(tID))) {
            continue;
        }
        Wm4::Vector3f v[3], n[3];
        mesh.GetTriVertices(tID, v, n);
        for (int j = 0; j < 3; ++j) {
            gl.Vertex3fv(v[j]);
            // A corner at (1, 0, 0) with normal (0, 0, 1) gets a line to (1, 0, 0.025).
            gl.Vertex3fv(v[j] + n[j] * 0.025f);
        }
    }
    gl.End();
    gl.PopAttrib();
}

void DrawBoundaryEdges(const VFTriangleMesh& mesh)
{
    IGLApi& gl = GL();
    gl.Begin(GL_LINES);
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (!mesh.IsBoundaryEdge(*it)) {
            continue;
        }
        Wm4::Vector3f v[2];
        mesh.GetEdgeVertices(*it, v);
        gl.Vertex3fv(v[0]);
        gl.Vertex3fv(v[1]);
    }
    gl.End();
}

std::vector<unsigned> NonManifoldEdges(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vEdges;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsNonManifold(*it)) {
            vEdges.push_back(*it);
        }
    }
    return vEdges;
}

void DrawEdgeSegments(const VFTriangleMesh& mesh, const std::vector<unsigned>& vEdges, bool bEndPoints)
{
    IGLApi& gl = GL();
    for (unsigned eID : vEdges) {
        Wm4::Vector3f v[2];
        mesh.GetEdgeVertices(eID, v);
        // Begin fixes the primitive type, so points and lines need separate batches: two edges
        // with end points make four.
        if (bEndPoints) {
            gl.Begin(GL_POINTS);
            gl.Vertex3fv(v[0]);
            gl.Vertex3fv(v[1]);
            gl.End();
        }
        gl.Begin(GL_LINES);
        gl.Vertex3fv(v[0]);
        gl.Vertex3fv(v[1]);
        gl.End();
    }
}

}  // namespace MeshOverlay

}  // namespace xgm
