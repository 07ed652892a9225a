#pragma once
// Small meshes and checks shared by the region, clean-up and merge tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"

namespace regiontest {

using xgm::IMesh;

// Closed octahedron around the origin (vertices 0..5: +x, -x, +y, -y, +z, -z),
// eight outward-facing triangles.
inline void AddOctahedron(xgm::VFTriangleMesh& mesh)
{
    const unsigned px = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned nx = mesh.AppendVertex(Wm4::Vector3f(-1, 0, 0));
    const unsigned py = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned ny = mesh.AppendVertex(Wm4::Vector3f(0, -1, 0));
    const unsigned pz = mesh.AppendVertex(Wm4::Vector3f(0, 0, 1));
    const unsigned nz = mesh.AppendVertex(Wm4::Vector3f(0, 0, -1));
    mesh.AppendTriangle(px, py, pz);
    mesh.AppendTriangle(py, nx, pz);
    mesh.AppendTriangle(nx, ny, pz);
    mesh.AppendTriangle(ny, px, pz);
    mesh.AppendTriangle(py, px, nz);
    mesh.AppendTriangle(nx, py, nz);
    mesh.AppendTriangle(ny, nx, nz);
    mesh.AppendTriangle(px, ny, nz);
}

// Closed regular tetrahedron, outward-facing.
inline void AddTetrahedron(xgm::VFTriangleMesh& mesh)
{
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(1, 1, 1));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, -1, -1));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(-1, 1, -1));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(-1, -1, 1));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, d, b);
    mesh.AppendTriangle(a, c, d);
    mesh.AppendTriangle(b, d, c);
}

// An open tube of nSides around the z axis from z0 to z1; rim vertices go to
// the two output vectors when given.
inline void AddTube(xgm::VFTriangleMesh& mesh, unsigned nSides, float z0, float z1,
                    std::vector<unsigned>* pBottom = nullptr, std::vector<unsigned>* pTop = nullptr)
{
    std::vector<unsigned> bottom;
    std::vector<unsigned> top;
    for (unsigned k = 0; k < nSides; ++k) {
        const Wm4::Vector3f p = meshtest::CirclePoint(k, nSides);
        bottom.push_back(mesh.AppendVertex(Wm4::Vector3f(p[0], p[1], z0)));
        top.push_back(mesh.AppendVertex(Wm4::Vector3f(p[0], p[1], z1)));
    }
    for (unsigned k = 0; k < nSides; ++k) {
        const unsigned k1 = (k + 1) % nSides;
        mesh.AppendTriangle(bottom[k], bottom[k1], top[k1]);
        mesh.AppendTriangle(bottom[k], top[k1], top[k]);
    }
    if (pBottom != nullptr) {
        *pBottom = bottom;
    }
    if (pTop != nullptr) {
        *pTop = top;
    }
}

// Id of grid vertex (i, j) and the two triangle ids of cell (i, j) of a grid
// made by meshtest::AddGrid(mesh, nx, ny) on an empty mesh.
inline unsigned GridVertex(unsigned nx, unsigned i, unsigned j)
{
    return j * (nx + 1) + i;
}
inline void AddGridCell(std::set<unsigned>& region, unsigned nx, unsigned i, unsigned j)
{
    region.insert(2 * (j * nx + i));
    region.insert(2 * (j * nx + i) + 1);
}

// The triangles of the cells [i0, i1] x [j0, j1] of a grid.
inline std::set<unsigned> GridBlock(unsigned nx, unsigned i0, unsigned i1, unsigned j0, unsigned j1)
{
    std::set<unsigned> region;
    for (unsigned j = j0; j <= j1; ++j) {
        for (unsigned i = i0; i <= i1; ++i) {
            AddGridCell(region, nx, i, j);
        }
    }
    return region;
}

inline bool HasDirectedEdge(const xgm::VFTriangleMesh& mesh, unsigned tID, unsigned a, unsigned b)
{
    unsigned t[3];
    mesh.GetTriangle(tID, t);
    for (int j = 0; j < 3; ++j) {
        if (t[j] == a && t[(j + 1) % 3] == b) {
            return true;
        }
    }
    return false;
}

// Every step of the loop runs the way some region triangle runs along it.
inline ::testing::AssertionResult FollowsRegionWinding(const xgm::VFTriangleMesh& mesh,
                                                       const std::set<unsigned>& region,
                                                       const std::vector<unsigned>& vLoop)
{
    for (size_t j = 0; j < vLoop.size(); ++j) {
        const unsigned a = vLoop[j];
        const unsigned b = vLoop[(j + 1) % vLoop.size()];
        const bool bFound = std::any_of(region.begin(), region.end(),
                                        [&](unsigned t) { return HasDirectedEdge(mesh, t, a, b); });
        if (!bFound) {
            return ::testing::AssertionFailure() << "no region triangle runs " << a << " -> " << b;
        }
    }
    return ::testing::AssertionSuccess();
}

// The live triangles as sorted vertex triples, for comparing a mesh before and after.
inline std::multiset<std::vector<unsigned>> TriangleSets(const xgm::VFTriangleMesh& mesh)
{
    std::multiset<std::vector<unsigned>> triangles;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned t[3];
        mesh.GetTriangle(*it, t);
        std::vector<unsigned> v(t, t + 3);
        std::sort(v.begin(), v.end());
        triangles.insert(v);
    }
    return triangles;
}

}  // namespace regiontest
