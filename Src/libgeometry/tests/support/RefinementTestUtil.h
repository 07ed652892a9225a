#pragma once
// Small meshes and checks shared by the remesher tests.
//
//   SphereCap          a unit sphere (8 stacks) and the triangles of its upper
//                      cap as the region
//   AddSheet           an open square sheet of unit cells (meshtest::AddGrid)
//   SetHalfGroups      left and right half of a sheet in face groups 1 and 2
//   HalfCharts         chart labels splitting a sheet's UV layer into a left
//                      and a right chart (a seam down the middle); build the
//                      layer with uvtest::BuildChartLayer
//   AddCube            a closed unit cube, 12 triangles
//   SplitOnly          settings under which a step only splits
//   TriangleSnapshot   triangles with their corner ids and positions, for
//                      "nothing changed here" checks
//   LongestInteriorEdge / GroupBorderEdges / EdgeKey   edge queries

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRefinement.h"
#include "VFTriangleMeshTestUtil.h"

namespace refinetest {

using xgm::IMesh;
using xgm::VFTriangleMesh;

inline std::pair<unsigned, unsigned> EdgeKey(unsigned a, unsigned b)
{
    return std::minmax(a, b);
}

inline std::vector<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    return std::vector<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

// A unit sphere of 8 stacks; returns the triangles whose centroids lie above
// z = 0.3 (the three bands around the upper pole). The border of that cap is
// the ring at 67.5 degrees from the pole, in edges of length
// 2 pi sin(67.5) / nSlices (0.48 for 12 slices, 0.12 for 48).
inline std::vector<unsigned> SphereCap(VFTriangleMesh& mesh, int nSlices = 12)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 8;
    sphere.m_nSlices = nSlices;
    sphere.Generate(mesh);
    std::vector<unsigned> vCap;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriCentroid(*it).Z() > 0.3f) {
            vCap.push_back(*it);
        }
    }
    return vCap;
}

// nx by ny unit cells in the xy plane; on an empty mesh vertex (i, j) has id
// j (nx + 1) + i and cell (i, j) holds triangles 2 (j nx + i) and 2 (j nx + i) + 1.
inline void AddSheet(VFTriangleMesh& mesh, unsigned nx, unsigned ny)
{
    meshtest::AddGrid(mesh, nx, ny);
}

// Cells with i < nx / 2 go to group 1, the others to group 2.
inline void SetHalfGroups(VFTriangleMesh& mesh, unsigned nx)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned nCell = *it / 2;
        mesh.SetTriangleGroup(*it, (nCell % nx) < nx / 2 ? 1u : 2u);
    }
}

// Chart 0 for the cells with i < nx / 2, chart 1 for the others.
inline std::vector<int> HalfCharts(const VFTriangleMesh& mesh, unsigned nx)
{
    std::vector<int> vCharts(mesh.GetMaxTriangleID(), -1);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vCharts[*it] = ((*it / 2) % nx) < nx / 2 ? 0 : 1;
    }
    return vCharts;
}

// The cube [0, 1]^3, outward facing, two triangles per face.
inline void AddCube(VFTriangleMesh& mesh)
{
    unsigned v[8];
    for (unsigned k = 0; k < 8; ++k) {
        v[k] = mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(k & 1), static_cast<float>((k >> 1) & 1),
                                               static_cast<float>((k >> 2) & 1)));
    }
    // Corners of each face counter-clockwise seen from outside.
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

// Only the split pass runs: no collapses, tip collapses, flips or smoothing.
inline void SplitOnly(xgm::MeshRefinement& refine, float fMaxEdgeLength)
{
    refine.SetEdgeLengthRange(0.0f, fMaxEdgeLength);
    refine.SetEnableFlips(false);
    refine.SetEnableTipCollapse(false);
    refine.SetSmoothingAlpha(0.0f);
}

struct TriangleRecord
{
    std::array<unsigned, 3> nVertices;
    std::array<Wm4::Vector3f, 3> vPositions;
    bool operator==(const TriangleRecord& o) const { return nVertices == o.nVertices && vPositions == o.vPositions; }
};

// The listed triangles (or every triangle) with corner ids and positions;
// a triangle that is gone is left out.
inline std::map<unsigned, TriangleRecord> TriangleSnapshot(const VFTriangleMesh& mesh,
                                                           const std::vector<unsigned>& vTriangles)
{
    std::map<unsigned, TriangleRecord> snapshot;
    for (unsigned tID : vTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        TriangleRecord& r = snapshot[tID];
        mesh.GetTriangle(tID, r.nVertices.data());
        for (int j = 0; j < 3; ++j) {
            r.vPositions[j] = mesh.GetVertexRef(r.nVertices[j]);
        }
    }
    return snapshot;
}

// The longest edge whose every triangle is in the set (0 when there is none).
inline float LongestInteriorEdge(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles)
{
    float fLongest = 0.0f;
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        mesh.GetEdgeTriangles(*it, vTris);
        const bool bInside = std::all_of(vTris.begin(), vTris.end(), [&](unsigned tID) {
            return tID == IMesh::InvalidID || triangles.count(tID) != 0;
        });
        if (bInside) {
            Wm4::Vector3f v[2];
            mesh.GetEdgeVertices(*it, v);
            fLongest = std::max(fLongest, (v[0] - v[1]).Length());
        }
    }
    return fLongest;
}

// Every edge whose triangles lie in more than one face group, as (min, max).
inline std::set<std::pair<unsigned, unsigned>> GroupBorderEdges(const VFTriangleMesh& mesh)
{
    std::set<std::pair<unsigned, unsigned>> edges;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsGroupBoundaryEdge(*it)) {
            unsigned v[2];
            mesh.GetEdgeV(*it, v);
            edges.insert(EdgeKey(v[0], v[1]));
        }
    }
    return edges;
}

}  // namespace refinetest
