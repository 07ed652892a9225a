#pragma once
// Shared support of the face selection tests: small generated meshes (grid,
// triangular lattice, sphere, torus) with proper vertex normals, a rig that
// binds a selection to a mesh with an octree and optional polygons, a signal
// recorder, and brute-force oracles.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/MeshPolygons.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"

namespace seltest {

using V3 = Wm4::Vector3f;
using IDSet = std::set<unsigned>;
using xgm::IMesh;
using xgm::SurfaceAreaSelection;
using xgm::VFTriangleMesh;

const double kPi = 3.14159265358979323846;

// A grid of nx x ny unit cells in the xy plane (z = 0), scaled by fScale:
// vertex (i, j) is j (nx + 1) + i, cell k = j nx + i holds triangles 2k
// (lower right) and 2k + 1 (upper left).
inline void MakeGrid(VFTriangleMesh& mesh, unsigned nx, unsigned ny, float fScale = 1.0f)
{
    const V3 vUp(0.0f, 0.0f, 1.0f);
    for (unsigned j = 0; j <= ny; ++j) {
        for (unsigned i = 0; i <= nx; ++i) {
            mesh.AppendVertex(V3(fScale * static_cast<float>(i), fScale * static_cast<float>(j), 0.0f), &vUp);
        }
    }
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            const unsigned a = j * (nx + 1) + i;
            const unsigned b = a + 1;
            const unsigned c = a + nx + 1;
            const unsigned d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

// A lattice of equilateral triangles with side fSide in the xy plane,
// nx x ny rhombic cells (two triangles each): every edge has length fSide.
inline void MakeEquilateralLattice(VFTriangleMesh& mesh, unsigned nx, unsigned ny, float fSide)
{
    const V3 vUp(0.0f, 0.0f, 1.0f);
    const float fRow = fSide * static_cast<float>(std::sqrt(3.0) / 2.0);
    for (unsigned j = 0; j <= ny; ++j) {
        for (unsigned i = 0; i <= nx; ++i) {
            const float x = fSide * (static_cast<float>(i) + 0.5f * static_cast<float>(j));
            mesh.AppendVertex(V3(x, fRow * static_cast<float>(j), 0.0f), &vUp);
        }
    }
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            const unsigned a = j * (nx + 1) + i;
            const unsigned b = a + 1;
            const unsigned c = a + nx + 1;
            const unsigned d = c + 1;
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(b, d, c);
        }
    }
}

// A closed UV sphere around the origin: poles on the z axis, nRings bands of
// latitude, nSectors of longitude, outward normals.
inline void MakeSphere(VFTriangleMesh& mesh, unsigned nRings, unsigned nSectors, float fRadius = 1.0f)
{
    auto Add = [&](double fTheta, double fPhi) {
        const V3 n(static_cast<float>(std::sin(fTheta) * std::cos(fPhi)),
                   static_cast<float>(std::sin(fTheta) * std::sin(fPhi)), static_cast<float>(std::cos(fTheta)));
        return mesh.AppendVertex(n * fRadius, &n);
    };
    const unsigned nNorth = Add(0.0, 0.0);
    std::vector<std::vector<unsigned>> rings;
    for (unsigned r = 1; r < nRings; ++r) {
        std::vector<unsigned> ring;
        for (unsigned s = 0; s < nSectors; ++s) {
            ring.push_back(Add(kPi * r / nRings, 2.0 * kPi * s / nSectors));
        }
        rings.push_back(ring);
    }
    const unsigned nSouth = Add(kPi, 0.0);
    for (unsigned s = 0; s < nSectors; ++s) {
        const unsigned s1 = (s + 1) % nSectors;
        mesh.AppendTriangle(nNorth, rings.front()[s], rings.front()[s1]);
        for (size_t r = 0; r + 1 < rings.size(); ++r) {
            mesh.AppendTriangle(rings[r][s], rings[r + 1][s], rings[r + 1][s1]);
            mesh.AppendTriangle(rings[r][s], rings[r + 1][s1], rings[r][s1]);
        }
        mesh.AppendTriangle(nSouth, rings.back()[s1], rings.back()[s]);
    }
}

// A torus around the z axis: tube centre radius fMajor, tube radius fMinor.
// Vertex (i, j) sits at angle 2 pi i / nMajor around the axis and 2 pi j /
// nMinor around the tube.
inline V3 TorusPoint(double u, double v, float fMajor, float fMinor, V3* pNormal = nullptr)
{
    const V3 n(static_cast<float>(std::cos(v) * std::cos(u)), static_cast<float>(std::cos(v) * std::sin(u)),
               static_cast<float>(std::sin(v)));
    if (pNormal != nullptr) {
        *pNormal = n;
    }
    const V3 c(static_cast<float>(fMajor * std::cos(u)), static_cast<float>(fMajor * std::sin(u)), 0.0f);
    return c + n * fMinor;
}

inline void MakeTorus(VFTriangleMesh& mesh, unsigned nMajor, unsigned nMinor, float fMajor, float fMinor)
{
    for (unsigned i = 0; i < nMajor; ++i) {
        for (unsigned j = 0; j < nMinor; ++j) {
            V3 n;
            const V3 p = TorusPoint(2.0 * kPi * i / nMajor, 2.0 * kPi * j / nMinor, fMajor, fMinor, &n);
            mesh.AppendVertex(p, &n);
        }
    }
    auto Id = [&](unsigned i, unsigned j) { return (i % nMajor) * nMinor + (j % nMinor); };
    for (unsigned i = 0; i < nMajor; ++i) {
        for (unsigned j = 0; j < nMinor; ++j) {
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// Records every emission of a selection's change signal.
struct SignalLog
{
    explicit SignalLog(SurfaceAreaSelection& selection)
        : connection(selection.m_SelectionChanged.Connect([this](SurfaceAreaSelection*, bool bCleared) {
              vCleared.push_back(bCleared);
          }))
    {
    }
    std::vector<bool> vCleared;
    xgm::ScopedSignalConnection connection;
};

// A mesh, its octree, optional polygons and a selection bound to them.
struct Rig
{
    VFTriangleMesh mesh;
    std::unique_ptr<xgm::MeshPolygons> pPolygons;
    std::unique_ptr<xgm::IMeshOctree> pOctree;
    SurfaceAreaSelection selection;

    // Binds after the caller filled the mesh (and the polygons, when wanted).
    void Bind()
    {
        pOctree.reset(new xgm::IMeshOctree(&mesh));
        selection.SetMesh(&mesh, pPolygons.get(), pOctree.get());
    }
    // One polygon per grid cell made of its two triangles 2k and 2k + 1.
    void AddCellPolygons()
    {
        pPolygons.reset(new xgm::MeshPolygons());
        for (unsigned t = 0; t + 1 < mesh.GetMaxTriangleID(); t += 2) {
            const unsigned tris[2] = {t, t + 1};
            pPolygons->AddPolygon(tris, 2);
        }
    }
    IDSet Selected() const { return selection.GetSelectionSet(); }
};

// The bit set holds exactly the selected ids and has the triangle bound as size.
inline ::testing::AssertionResult BitsMirrorSelection(const SurfaceAreaSelection& selection)
{
    const xgm::BitSet& bits = selection.GetSelectionBitSet();
    if (bits.size() != selection.GetMesh()->GetMaxTriangleID()) {
        return ::testing::AssertionFailure() << "bit set size " << bits.size();
    }
    const IDSet& selected = selection.GetSelectionSet();
    for (unsigned t = 0; t < bits.size(); ++t) {
        if (bits.Get(t) != (selected.count(t) != 0)) {
            return ::testing::AssertionFailure() << "bit " << t << " differs from the set";
        }
    }
    return ::testing::AssertionSuccess();
}

inline std::vector<unsigned> EdgeNeighbours(const VFTriangleMesh& mesh, unsigned tID)
{
    unsigned n[3];
    mesh.GetTriNeighbourTris(tID, n);
    std::vector<unsigned> v;
    for (unsigned t : n) {
        if (t != IMesh::InvalidID) {
            v.push_back(t);
        }
    }
    return v;
}

inline V3 Centroid(const VFTriangleMesh& mesh, unsigned tID)
{
    V3 v[3];
    mesh.GetTriVertices(tID, v);
    return (v[0] + v[1] + v[2]) * (1.0f / 3.0f);
}

// Triangles sharing a vertex with the set (the set included), by brute force.
inline IDSet OneRingOracle(const VFTriangleMesh& mesh, const IDSet& triangles)
{
    std::set<unsigned> vertices;
    for (unsigned t : triangles) {
        const unsigned* p = mesh.GetTriangle(t);
        vertices.insert(p, p + 3);
    }
    IDSet result = triangles;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* p = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            if (vertices.count(p[j]) != 0) {
                result.insert(*it);
            }
        }
    }
    return result;
}

// Dijkstra over centroids from the border triangles of a set, in double:
// the distance of every reachable triangle (FLT_MAX when not reached).
inline std::vector<double> CentroidDistanceOracle(const VFTriangleMesh& mesh, const IDSet& selected)
{
    std::vector<double> dist(mesh.GetMaxTriangleID(), FLT_MAX);
    using Entry = std::pair<double, unsigned>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (unsigned t : selected) {
        unsigned n[3];
        mesh.GetTriNeighbourTris(t, n);
        for (unsigned u : n) {
            if (u == IMesh::InvalidID || selected.count(u) == 0) {
                dist[t] = 0.0;
                queue.push(Entry(0.0, t));
                break;
            }
        }
    }
    while (!queue.empty()) {
        const Entry e = queue.top();
        queue.pop();
        if (e.first > dist[e.second]) {
            continue;
        }
        for (unsigned u : EdgeNeighbours(mesh, e.second)) {
            const double d = e.first + (Centroid(mesh, u) - Centroid(mesh, e.second)).Length();
            if (d < dist[u]) {
                dist[u] = d;
                queue.push(Entry(d, u));
            }
        }
    }
    return dist;
}

}  // namespace seltest
