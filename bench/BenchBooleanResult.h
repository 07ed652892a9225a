#pragma once
// What the boolean benchmarks measure of a result mesh, and the mesh as CGAL's
// surface mesh for the corefinement beside it. Include only in a program that
// links CGAL.

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"

namespace benchboolean {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The signed volume the triangles enclose.
inline double Volume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            Wm4::Vector3d v[3];
            mesh.GetTriVertices(t, v);
            dVolume += v[0].Dot(v[1].Cross(v[2])) / 6.0;
        }
    }
    return dVolume;
}

// Whether every edge of the triangles is used by exactly two of them, once in
// each direction (a closed, consistently wound surface).
inline bool Closed(const xgm::VFTriangleMesh& mesh)
{
    std::vector<std::pair<uint64_t, int>> vEdges;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            const unsigned* c = mesh.GetTriangleVertexIDs(t);
            for (int k = 0; k < 3; ++k) {
                const unsigned a = c[k], b = c[(k + 1) % 3];
                vEdges.emplace_back((uint64_t(std::min(a, b)) << 32) | std::max(a, b), a < b ? 1 : -1);
            }
        }
    }
    std::sort(vEdges.begin(), vEdges.end());
    for (size_t i = 0; i < vEdges.size();) {
        size_t j = i;
        int nSum = 0;
        while (j < vEdges.size() && vEdges[j].first == vEdges[i].first) {
            nSum += vEdges[j++].second;
        }
        if (j - i != 2 || nSum != 0) {
            return false;
        }
        i = j;
    }
    return true;
}

// The mesh's triangles as a CGAL surface mesh, its vertices in id order.
inline CgalMesh ToCgal(const xgm::VFTriangleMesh& mesh)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> vIndex(mesh.GetMaxVertexID());
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(v);
            vIndex[v] = out.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
        }
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            const unsigned* c = mesh.GetTriangleVertexIDs(t);
            out.add_face(vIndex[c[0]], vIndex[c[1]], vIndex[c[2]]);
        }
    }
    return out;
}

}  // namespace benchboolean
