#pragma once
// Topology checks of solids made by the make-solid code, and coarse awkward
// inputs for them: boxes that touch at a corner or along an edge, open boxes,
// thin open sheets, a sphere with holes.

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace solidtopo {

using V3f = Wm4::Vector3f;

// What keeps the mesh from being a closed, consistently wound two-manifold
// (every edge on exactly two triangles running along it in opposite
// directions, one closed fan of triangles around every vertex), counted;
// empty when it is one. An empty mesh is not one.
inline std::string ClosedManifoldFaults(const xgm::VFTriangleMesh& mesh)
{
    std::vector<std::vector<unsigned>> vTris;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            unsigned c[3];
            mesh.GetTriangle(tID, c);
            vTris.push_back({c[0], c[1], c[2]});
        }
    }
    if (vTris.empty()) {
        return "no triangles";
    }
    // Directed edge counts.
    std::map<std::pair<unsigned, unsigned>, int> mapDirected;
    std::map<unsigned, std::vector<std::pair<unsigned, unsigned>>> mapLinks;
    for (const auto& t : vTris) {
        for (int k = 0; k < 3; ++k) {
            ++mapDirected[std::make_pair(t[k], t[(k + 1) % 3])];
            mapLinks[t[k]].emplace_back(t[(k + 1) % 3], t[(k + 2) % 3]);
        }
    }
    size_t nOpen = 0, nShared = 0, nSameWay = 0, nFans = 0;
    for (const auto& entry : mapDirected) {
        const unsigned a = entry.first.first, b = entry.first.second;
        if (a > b && mapDirected.count(std::make_pair(b, a)) != 0) {
            continue;  // counted from the other side
        }
        const auto back = mapDirected.find(std::make_pair(b, a));
        const int nForward = entry.second, nBackward = back == mapDirected.end() ? 0 : back->second;
        const int nOn = nForward + nBackward;
        if (nOn < 2) {
            ++nOpen;
        } else if (nOn > 2) {
            ++nShared;
        } else if (nForward != 1) {
            ++nSameWay;
        }
    }
    // One fan: the far sides of the vertex's triangles link its neighbours into one cycle.
    for (const auto& entry : mapLinks) {
        const auto& vLinks = entry.second;
        std::set<unsigned> sReached{vLinks[0].first};
        for (bool bGrew = true; bGrew;) {
            bGrew = false;
            for (const auto& link : vLinks) {
                const bool bA = sReached.count(link.first) != 0, bB = sReached.count(link.second) != 0;
                if (bA != bB) {
                    sReached.insert(bA ? link.second : link.first);
                    bGrew = true;
                }
            }
        }
        if (sReached.size() != vLinks.size()) {
            ++nFans;
        }
    }
    if (nOpen + nShared + nSameWay + nFans == 0) {
        return std::string();
    }
    std::ostringstream s;
    s << nOpen << " open edges, " << nShared << " edges on three triangles or more, " << nSameWay
      << " edges whose two triangles run the same way, " << nFans << " vertices with more than one fan ("
      << vTris.size() << " triangles)";
    return s.str();
}

// Vertices with more than one fan only.
inline size_t CountManyFanVertices(const xgm::VFTriangleMesh& mesh)
{
    std::map<unsigned, std::vector<std::pair<unsigned, unsigned>>> mapLinks;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            unsigned c[3];
            mesh.GetTriangle(tID, c);
            for (int k = 0; k < 3; ++k) {
                mapLinks[c[k]].emplace_back(c[(k + 1) % 3], c[(k + 2) % 3]);
            }
        }
    }
    size_t nFans = 0;
    for (const auto& entry : mapLinks) {
        const auto& vLinks = entry.second;
        std::set<unsigned> sReached{vLinks[0].first};
        for (bool bGrew = true; bGrew;) {
            bGrew = false;
            for (const auto& link : vLinks) {
                const bool bA = sReached.count(link.first) != 0, bB = sReached.count(link.second) != 0;
                if (bA != bB) {
                    sReached.insert(bA ? link.second : link.first);
                    bGrew = true;
                }
            }
        }
        nFans += sReached.size() != vLinks.size() ? 1 : 0;
    }
    return nFans;
}

// The box [vMin, vMax] as 12 outward triangles, leaving out the faces whose
// bit (-X, +X, -Y, +Y, -Z, +Z from bit 0) is set in nOpenFaces.
inline void AppendOpenBox(xgm::VFTriangleMesh& mesh, const V3f& vMin, const V3f& vMax, unsigned nOpenFaces)
{
    unsigned v[8];
    for (int c = 0; c < 8; ++c) {
        v[c] = mesh.AppendVertex(V3f((c & 1) ? vMax.X() : vMin.X(), (c & 2) ? vMax.Y() : vMin.Y(),
                                     (c & 4) ? vMax.Z() : vMin.Z()));
    }
    const int nQuads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (int f = 0; f < 6; ++f) {
        if ((nOpenFaces >> f) & 1u) {
            continue;
        }
        const auto& q = nQuads[f];
        mesh.AppendTriangle(v[q[0]], v[q[1]], v[q[2]]);
        mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[3]]);
    }
}

// A flat open square sheet in the plane z = fZ, two triangles.
inline void AppendSheet(xgm::VFTriangleMesh& mesh, float fHalf, float fZ)
{
    const unsigned a = mesh.AppendVertex(V3f(-fHalf, -fHalf, fZ)), b = mesh.AppendVertex(V3f(fHalf, -fHalf, fZ)),
                   c = mesh.AppendVertex(V3f(fHalf, fHalf, fZ)), d = mesh.AppendVertex(V3f(-fHalf, fHalf, fZ));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
}

}  // namespace solidtopo
