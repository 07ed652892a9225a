#pragma once
// Small models shaped as users bring them (as CAD programs and exporters write
// them, welded as the STL reader welds them): latitude-longitude spheres with
// single pole vertices, 12-triangle boxes, open tubes of one row of long thin
// triangles, two hemispheres a crack apart, and coarse flat patches.

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4Vector3.h"

namespace usermodels {

using V3 = Wm4::Vector3f;

// A latitude-longitude sphere of nLat bands and nLon slices about the centre:
// 2 nLon (nLat - 1) triangles, the poles single vertices (16 x 24 gives 720).
// With fCutZ set, only the triangles wholly above (bUpper) or below that
// height, moved by vShift.
inline void AddLatLongSphere(xgm::VFTriangleMesh& mesh, unsigned nLat, unsigned nLon, float fRadius,
                             const V3& vCentre = V3(0, 0, 0))
{
    const float fPi = 3.14159265358979f;
    std::vector<std::vector<unsigned>> rings(nLat + 1);
    for (unsigned i = 0; i <= nLat; ++i) {
        const unsigned nCount = i == 0 || i == nLat ? 1 : nLon;
        for (unsigned j = 0; j < nCount; ++j) {
            const float t = fPi * static_cast<float>(i) / static_cast<float>(nLat);
            const float q = 2.0f * fPi * static_cast<float>(j) / static_cast<float>(nLon);
            rings[i].push_back(mesh.AppendVertex(
                vCentre + fRadius * V3(std::sin(t) * std::cos(q), std::sin(t) * std::sin(q), std::cos(t))));
        }
    }
    auto at = [&](unsigned i, unsigned j) { return rings[i].size() == 1 ? rings[i][0] : rings[i][j % nLon]; };
    for (unsigned i = 0; i < nLat; ++i) {
        for (unsigned j = 0; j < nLon; ++j) {
            if (i != 0) {
                mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i, j + 1));
            }
            if (i != nLat - 1) {
                mesh.AppendTriangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// Two halves of a 40 x 60 latitude-longitude sphere of radius 10 cut at its
// equator, the lower one moved down by fGap: two open shells whose 60-edge
// rims run fGap apart (a crack to weld).
inline void AddCrackedSphere(xgm::VFTriangleMesh& mesh, float fGap)
{
    xgm::VFTriangleMesh whole;
    AddLatLongSphere(whole, 40, 60, 10.0f);
    for (int nHalf = 0; nHalf < 2; ++nHalf) {
        std::vector<unsigned> vMap(whole.GetMaxVertexID(), xgm::IMesh::InvalidID);
        for (auto it = whole.TrianglesBegin(); it != whole.TrianglesEnd(); ++it) {
            const unsigned* t = whole.GetTriangle(*it);
            bool bKeep = true;
            for (int k = 0; k < 3; ++k) {
                const float z = whole.GetVertexRef(t[k]).Z();
                bKeep = bKeep && (nHalf == 0 ? z >= -1e-4f : z <= 1e-4f);
            }
            if (!bKeep) {
                continue;
            }
            unsigned v[3];
            for (int k = 0; k < 3; ++k) {
                if (vMap[t[k]] == xgm::IMesh::InvalidID) {
                    const V3 p = whole.GetVertexRef(t[k]) - V3(0.0f, 0.0f, nHalf == 0 ? 0.0f : fGap);
                    vMap[t[k]] = mesh.AppendVertex(p);
                }
                v[k] = vMap[t[k]];
            }
            mesh.AppendTriangle(v[0], v[1], v[2]);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A box of 12 triangles between the corners, wound outwards.
inline void AddCoarseBox(xgm::VFTriangleMesh& mesh, const V3& lo, const V3& hi)
{
    unsigned v[8];
    for (int k = 0; k < 8; ++k) {
        const float x = (k == 1 || k == 2 || k == 5 || k == 6) ? hi.X() : lo.X();
        const float y = (k == 2 || k == 3 || k == 6 || k == 7) ? hi.Y() : lo.Y();
        const float z = k >= 4 ? hi.Z() : lo.Z();
        v[k] = mesh.AppendVertex(V3(x, y, z));
    }
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f) {
        mesh.AppendTriangle(v[t[0]], v[t[1]], v[t[2]]);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// The side of a cylinder of the radius about the Z axis from z = 0 to fHeight,
// nSides around and nRows along, without caps (two open rims), wound
// outwards; one row makes every triangle reach from rim to rim.
inline void AddOpenTube(xgm::VFTriangleMesh& mesh, float fRadius, float fHeight, unsigned nSides, unsigned nRows,
                        float z0 = 0.0f)
{
    std::vector<std::vector<unsigned>> rings(nRows + 1);
    for (unsigned r = 0; r <= nRows; ++r) {
        const float z = z0 + fHeight * static_cast<float>(r) / static_cast<float>(nRows);
        for (unsigned k = 0; k < nSides; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(nSides);
            rings[r].push_back(mesh.AppendVertex(V3(fRadius * std::cos(a), fRadius * std::sin(a), z)));
        }
    }
    for (unsigned r = 0; r < nRows; ++r) {
        for (unsigned k = 0; k < nSides; ++k) {
            const unsigned k1 = (k + 1) % nSides;
            mesh.AppendTriangle(rings[r][k], rings[r][k1], rings[r + 1][k1]);
            mesh.AppendTriangle(rings[r][k], rings[r + 1][k1], rings[r + 1][k]);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A cup: an open tube as above with a fan closing its lower rim (bOpenUp) or
// its upper rim, facing out.
inline void AddCup(xgm::VFTriangleMesh& mesh, float fRadius, float fHeight, unsigned nSides, unsigned nRows, float z0,
                   bool bOpenUp)
{
    const unsigned nFirst = mesh.GetMaxVertexID();
    AddOpenTube(mesh, fRadius, fHeight, nSides, nRows, z0);
    const unsigned nRing = bOpenUp ? nFirst : nFirst + nRows * nSides;
    const unsigned c = mesh.AppendVertex(V3(0.0f, 0.0f, bOpenUp ? z0 : z0 + fHeight));
    for (unsigned k = 0; k < nSides; ++k) {
        const unsigned a = nRing + k, b = nRing + (k + 1) % nSides;
        if (bOpenUp) {
            mesh.AppendTriangle(c, b, a);
        } else {
            mesh.AppendTriangle(c, a, b);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A flat square patch of n x n cells of the side in the plane z = fZ from
// (x0, y0), facing +z (or -z with bDown).
inline void AddPatch(xgm::VFTriangleMesh& mesh, float x0, float y0, float fZ, float fSide, unsigned n, bool bDown)
{
    std::vector<unsigned> ids;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const float s = fSide / static_cast<float>(n);
            ids.push_back(mesh.AppendVertex(V3(x0 + s * static_cast<float>(i), y0 + s * static_cast<float>(j), fZ)));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = ids[j * (n + 1) + i], b = a + 1, c = ids[(j + 1) * (n + 1) + i], d = c + 1;
            if (bDown) {
                mesh.AppendTriangle(a, d, b);
                mesh.AppendTriangle(a, c, d);
            } else {
                mesh.AppendTriangle(a, b, d);
                mesh.AppendTriangle(a, d, c);
            }
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A torus about the Z axis with surface detail, as a scan gives it: major
// radius 20, tube 6 with bumps of 0.6; nAround x nTube quads split along one
// diagonal (250 x 100 gives 50 000 triangles), wound outwards.
inline void AddBumpyTorus(xgm::VFTriangleMesh& mesh, int nAround, int nTube)
{
    const double dPi = std::acos(-1.0);
    auto point = [&](int i, int j) {
        const double u = 2 * dPi * (i % nAround) / nAround, v = 2 * dPi * (j % nTube) / nTube;
        const double r = 6.0 + 0.6 * std::sin(9 * u) * std::sin(7 * v);
        return V3(static_cast<float>((20.0 + r * std::cos(v)) * std::cos(u)),
                  static_cast<float>((20.0 + r * std::cos(v)) * std::sin(u)), static_cast<float>(r * std::sin(v)));
    };
    std::vector<unsigned> ids;
    for (int i = 0; i < nAround; ++i) {
        for (int j = 0; j < nTube; ++j) {
            ids.push_back(mesh.AppendVertex(point(i, j)));
        }
    }
    auto id = [&](int i, int j) { return ids[(i % nAround) * nTube + (j % nTube)]; };
    for (int i = 0; i < nAround; ++i) {
        for (int j = 0; j < nTube; ++j) {
            mesh.AppendTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            mesh.AppendTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A latitude-longitude sphere of radius 10 with a scanner's ripples (0.25
// high) and a little noise on every vertex (up to 0.03, fixed sequence):
// 2 nLon (nLat - 1) triangles.
inline void AddBumpySphere(xgm::VFTriangleMesh& mesh, unsigned nLat, unsigned nLon)
{
    AddLatLongSphere(mesh, nLat, nLon, 10.0f);
    unsigned nState = 12345u;
    auto noise = [&nState]() {
        nState = nState * 1664525u + 1013904223u;
        return static_cast<float>((nState >> 8) & 0xFFFF) / 65535.0f - 0.5f;
    };
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        V3 p = mesh.GetVertexRef(*it);
        const float fLength = p.Length();
        if (!(fLength > 0.0f)) {
            continue;
        }
        const V3 d = p / fLength;
        const float r = 10.0f + 0.25f * std::sin(7.0f * d.X()) * std::sin(9.0f * d.Y()) * std::cos(5.0f * d.Z()) +
                        0.06f * noise();
        mesh.SetVertex(*it, d * r);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A latitude-longitude sphere of radius 10 about the origin as a scanner
// gives it: every vertex's distance from the centre scaled by 1 + u, u drawn
// uniformly from [-dNoise, dNoise] (a fixed splitmix64 sequence from nSeed,
// the same on every machine); the two poles first, then the rings from the
// north, each quad split along the diagonal from its north-west corner;
// 2 nLon (nLat - 1) triangles.
inline void AddScannedSphere(xgm::VFTriangleMesh& mesh, unsigned nLat, unsigned nLon, double dNoise,
                             uint64_t nSeed = 20270103)
{
    auto noise = [&nSeed, dNoise]() {
        uint64_t z = (nSeed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return -dNoise + 2.0 * dNoise * static_cast<double>(z >> 11) / 9007199254740992.0;
    };
    const double dPi = 3.14159265358979323846;
    auto at = [&](unsigned i, unsigned j) {
        const double t = dPi * i / nLat, q = 2.0 * dPi * j / nLon, r = 10.0 * (1.0 + noise());
        return mesh.AppendVertex(V3(static_cast<float>(r * std::sin(t) * std::cos(q)),
                                    static_cast<float>(r * std::sin(t) * std::sin(q)),
                                    static_cast<float>(r * std::cos(t))));
    };
    const unsigned nNorth = at(0, 0), nSouth = at(nLat, 0);
    std::vector<std::vector<unsigned>> rings(nLat - 1);
    for (unsigned i = 1; i < nLat; ++i) {
        for (unsigned j = 0; j < nLon; ++j) {
            rings[i - 1].push_back(at(i, j));
        }
    }
    for (unsigned j = 0; j < nLon; ++j) {
        const unsigned k = (j + 1) % nLon;
        mesh.AppendTriangle(nNorth, rings[0][j], rings[0][k]);
        for (unsigned i = 0; i + 1 < nLat - 1; ++i) {
            mesh.AppendTriangle(rings[i][j], rings[i + 1][j], rings[i + 1][k]);
            mesh.AppendTriangle(rings[i][j], rings[i + 1][k], rings[i][k]);
        }
        mesh.AppendTriangle(nSouth, rings[nLat - 2][k], rings[nLat - 2][j]);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// The triangles whose centroid lies within fRadius of the point, as a round
// brush paints them: on a grid of split quads the border is a staircase
// with single triangles poking into the selection.
inline std::vector<unsigned> PaintedDisc(const xgm::VFTriangleMesh& mesh, const V3& vCentre, float fRadius)
{
    std::vector<unsigned> vPainted;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3 p[3];
        mesh.GetTriVertices(*it, p);
        if (((p[0] + p[1] + p[2]) / 3.0f - vCentre).Length() < fRadius) {
            vPainted.push_back(*it);
        }
    }
    return vPainted;
}

// Shells: triangles joined across edges.
inline int CountShells(const xgm::VFTriangleMesh& mesh)
{
    std::vector<bool> vSeen(mesh.GetMaxTriangleID(), false);
    int nShells = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (vSeen[*it]) {
            continue;
        }
        ++nShells;
        std::vector<unsigned> vStack{*it};
        vSeen[*it] = true;
        while (!vStack.empty()) {
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(vStack.back(), nNbrs);
            vStack.pop_back();
            for (unsigned t : nNbrs) {
                if (t != xgm::IMesh::InvalidID && !vSeen[t]) {
                    vSeen[t] = true;
                    vStack.push_back(t);
                }
            }
        }
    }
    return nShells;
}

// Signed volume of the mesh (positive for a closed, outward-wound shell).
inline double SignedVolume(const xgm::VFTriangleMesh& mesh)
{
    double fSum = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3 p[3];
        mesh.GetTriVertices(*it, p);
        fSum += static_cast<double>(p[0].Dot(p[1].Cross(p[2])));
    }
    return fSum / 6.0;
}

// Open edges, and the vertices the open boundary passes more than once
// (vertices of more than one fan).
inline std::pair<int, int> OpenEdgesAndPinchedVertices(const xgm::VFTriangleMesh& mesh)
{
    std::map<unsigned, int> open;
    int nOpen = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            unsigned ab[2];
            mesh.GetEdgeV(*it, ab);
            ++open[ab[0]];
            ++open[ab[1]];
            ++nOpen;
        }
    }
    int nPinched = 0;
    for (const auto& entry : open) {
        nPinched += entry.second > 2 ? 1 : 0;
    }
    return {nOpen, nPinched};
}

}  // namespace usermodels
