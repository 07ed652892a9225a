#pragma once
// Overlay drawing shared by VFMeshRenderer and OctreeMeshRenderer: the GL
// state of a wireframe pass, short lines along the vertex normals, and the
// boundary and non-manifold edges of a mesh. Everything goes through the
// current GL implementation (platform/GLApi.h).

#include <vector>

#include "wm4/Wm4Vector4.h"

namespace xgm {

class BitSet;
class VFTriangleMesh;

namespace MeshOverlay {

// Sets the colour, pushes the enable, polygon and line state, turns lighting
// off and polygons into outlines. The caller pops the state.
void PushWireframeState(const Wm4::Vector4f& color);

// Grey 2-pixel lines from each corner of every triangle along its normal
// (0.025 long), lighting off; the GL state is restored afterwards. With a
// filter only the triangles in it are drawn (the renderers' exclude flag does
// not apply here).
void DrawNormalLines(const VFTriangleMesh& mesh, const BitSet* pFilter);

// One GL_LINES batch of the boundary edges, in the current colour and state.
void DrawBoundaryEdges(const VFTriangleMesh& mesh);

// The non-manifold edges, in iteration order.
std::vector<unsigned> NonManifoldEdges(const VFTriangleMesh& mesh);

// Every edge as a GL_LINES batch of its own, preceded by a GL_POINTS batch of
// its two end points when bEndPoints; current colour and state.
void DrawEdgeSegments(const VFTriangleMesh& mesh, const std::vector<unsigned>& vEdges, bool bEndPoints);

}  // namespace MeshOverlay

}  // namespace xgm
