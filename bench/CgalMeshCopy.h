#pragma once
// A mesh copied into a CGAL Surface_mesh for the benchmarks that run beside
// CGAL on the same input: every live vertex, then every live triangle.

#include <vector>

#include "mesh/core/VFTriangleMesh.h"

namespace benchcgal {

template <class SurfaceMesh>
void CopyToSurfaceMesh(const xgm::VFTriangleMesh& mesh, SurfaceMesh& out)
{
    typedef typename SurfaceMesh::Point Point;
    std::vector<typename SurfaceMesh::Vertex_index> vIndex(mesh.GetMaxVertexID());
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
        vIndex[*it] = out.add_vertex(Point(p[0], p[1], p[2]));
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        out.add_face(vIndex[t[0]], vIndex[t[1]], vIndex[t[2]]);
    }
}

}  // namespace benchcgal
