#pragma once
// Shared support of the VFTriangleMesh tests: a mesh that lets the tests read
// its reference counts and non-manifold bookkeeping, a full consistency check
// that recomputes the adjacency from the triangle list, and small builders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"

namespace meshtest {

using xgm::IMesh;

class InspectableMesh : public xgm::VFTriangleMesh
{
public:
    unsigned VertexRefCount(unsigned vID) const { return m_vVertices.refCount(vID); }
    unsigned TriangleRefCount(unsigned tID) const { return m_vTriangles.refCount(tID); }
    unsigned EdgeRefCount(unsigned eID) const { return m_vEdges.refCount(eID); }
    const Edge& EdgeRecord(unsigned eID) const { return m_vEdges[eID]; }
    const std::set<unsigned>& NonManifoldEdges() const { return m_NonManifoldEdges; }
    const std::map<unsigned, std::vector<unsigned>>& NonManifoldEdgeTris() const { return m_NonManifoldEdgeTris; }
    // The extra triangles of a non-manifold edge (empty when it has none).
    std::vector<unsigned> ExtraTriangles(unsigned eID) const
    {
        auto it = m_NonManifoldEdgeTris.find(eID);
        return it == m_NonManifoldEdgeTris.end() ? std::vector<unsigned>() : it->second;
    }
    unsigned NextGroupID() const { return m_nNextGroupID; }
    // Whether the tables kept beside the slots hold memory.
    bool HoldsColours() const { return m_VertexColors.IsAllocated(); }
    bool HoldsAuxValues() const { return m_VertexAux.IsAllocated(); }
    bool HoldsTriangleFlags() const { return m_TriangleFlags.IsAllocated(); }
    bool HoldsGroups() const { return m_TriangleGroups.IsAllocated(); }
    bool HoldsSecondaryGroups() const { return m_TriangleGroups2.IsAllocated(); }

    // Everything the mesh keeps of a vertex: its slot (position, normal, flag
    // word) with its colour and auxiliary values, which live in tables of their own.
    struct Vertex
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
        Wm4::Vector2f vAux;
        Wm4::Vector4f vColor;
        uint32_t nFlags = 0;
    };
    Vertex VertexRecord(unsigned vID) const
    {
        const xgm::VFTriangleMesh::Vertex& slot = m_vVertices[vID];
        return Vertex{slot.vPosition, slot.vNormal, GetVertexAux(vID), m_VertexColors.Get(vID), slot.nFlags};
    }
    void SetVertexRecord(unsigned vID, const Vertex& v)
    {
        xgm::VFTriangleMesh::Vertex& slot = m_vVertices[vID];
        slot.vPosition = v.vPosition;
        slot.vNormal = v.vNormal;
        slot.nFlags = v.nFlags;
        SetVertexAux(vID, v.vAux);
        m_VertexColors.Set(vID, v.vColor);
    }
};

inline std::pair<unsigned, unsigned> Ordered(unsigned a, unsigned b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Checks the mesh's invariants and compares its edges, the edges' triangles
// and every vertex's triangle and edge lists with adjacency recomputed from
// scratch from its triangle list. Returns the first difference found.
inline ::testing::AssertionResult CheckMeshConsistency(const InspectableMesh& mesh)
{
    std::ostringstream error;
    auto Fail = [&]() { return ::testing::AssertionFailure() << error.str(); };

    // Triangles: live, distinct, live corners; recompute the adjacency.
    std::map<unsigned, std::vector<unsigned>> vertexTris;
    std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> edgeTris;
    unsigned nTriangles = 0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        ++nTriangles;
        if (mesh.TriangleRefCount(tID) != 1) {
            error << "triangle " << tID << " has reference count " << mesh.TriangleRefCount(tID);
            return Fail();
        }
        const unsigned* t = mesh.GetTriangle(tID);
        if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2]) {
            error << "triangle " << tID << " repeats a vertex";
            return Fail();
        }
        for (int j = 0; j < 3; ++j) {
            if (!mesh.IsVertex(t[j])) {
                error << "triangle " << tID << " uses dead vertex " << t[j];
                return Fail();
            }
            vertexTris[t[j]].push_back(tID);
            edgeTris[Ordered(t[j], t[(j + 1) % 3])].push_back(tID);
        }
    }
    if (nTriangles != mesh.GetTriangleCount()) {
        error << "GetTriangleCount " << mesh.GetTriangleCount() << " but " << nTriangles << " live slots";
        return Fail();
    }

    std::map<unsigned, std::set<unsigned>> vertexNbrs;
    for (const auto& entry : edgeTris) {
        vertexNbrs[entry.first.first].insert(entry.first.second);
        vertexNbrs[entry.first.second].insert(entry.first.first);
    }

    // Vertices: counts and both lists.
    unsigned nVertices = 0;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        ++nVertices;
        std::vector<unsigned> expectedTris = vertexTris[vID];
        std::sort(expectedTris.begin(), expectedTris.end());
        std::vector<unsigned> actualTris;
        mesh.GetVertexTriangles(vID, actualTris, false);
        std::sort(actualTris.begin(), actualTris.end());
        if (actualTris != expectedTris || mesh.GetTriangleCount(vID) != expectedTris.size()) {
            error << "vertex " << vID << " triangle list differs from the triangles using it";
            return Fail();
        }
        if (mesh.VertexRefCount(vID) != expectedTris.size() + 1) {
            error << "vertex " << vID << " reference count " << mesh.VertexRefCount(vID) << " with "
                  << expectedTris.size() << " triangles";
            return Fail();
        }
        const std::set<unsigned>& expectedNbrs = vertexNbrs[vID];
        std::vector<unsigned> edges;
        mesh.GetVertexEdges(vID, edges, false);
        std::set<unsigned> actualNbrs;
        for (unsigned eID : edges) {
            if (!mesh.IsEdge(eID)) {
                error << "vertex " << vID << " lists dead edge " << eID;
                return Fail();
            }
            unsigned ev[2];
            mesh.GetEdgeV(eID, ev);
            if (ev[0] != vID && ev[1] != vID) {
                error << "vertex " << vID << " lists edge " << eID << " that does not end in it";
                return Fail();
            }
            actualNbrs.insert(ev[0] == vID ? ev[1] : ev[0]);
        }
        if (edges.size() != actualNbrs.size() || actualNbrs != expectedNbrs || mesh.GetEdgeCount(vID) != edges.size()) {
            error << "vertex " << vID << " edge list differs from the edges of its triangles";
            return Fail();
        }
    }
    if (nVertices != mesh.GetVertexCount()) {
        error << "GetVertexCount " << mesh.GetVertexCount() << " but " << nVertices << " live slots";
        return Fail();
    }

    // Edges: exactly one per triangle side, holding exactly its triangles.
    unsigned nEdges = 0;
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (!mesh.IsEdge(eID)) {
            continue;
        }
        ++nEdges;
        const xgm::VFTriangleMesh::Edge& e = mesh.EdgeRecord(eID);
        if (mesh.EdgeRefCount(eID) != 1 || e.nVertices[0] >= e.nVertices[1]) {
            error << "edge " << eID << " has count " << mesh.EdgeRefCount(eID) << " or unordered vertices";
            return Fail();
        }
        auto it = edgeTris.find(std::make_pair(e.nVertices[0], e.nVertices[1]));
        if (it == edgeTris.end()) {
            error << "edge " << eID << " (" << e.nVertices[0] << ", " << e.nVertices[1] << ") has no triangle";
            return Fail();
        }
        std::vector<unsigned> expected = it->second;
        std::sort(expected.begin(), expected.end());
        std::vector<unsigned> actual;
        mesh.GetEdgeTriangles(eID, actual);
        const size_t nSlots = std::count(actual.begin(), actual.end(), IMesh::InvalidID);
        actual.erase(std::remove(actual.begin(), actual.end(), IMesh::InvalidID), actual.end());
        std::sort(actual.begin(), actual.end());
        if (actual != expected) {
            error << "edge " << eID << " holds other triangles than the ones using it";
            return Fail();
        }
        const bool bNonManifold = expected.size() > 2;
        if (e.nTriangles[0] == IMesh::InvalidID || (e.nTriangles[1] == IMesh::InvalidID) != (expected.size() == 1) ||
            nSlots != (expected.size() == 1 ? 1u : 0u)) {
            error << "edge " << eID << " fills its triangle slots wrongly";
            return Fail();
        }
        if (mesh.IsNonManifold(eID) != bNonManifold ||
            mesh.ExtraTriangles(eID).size() != (bNonManifold ? expected.size() - 2 : 0) ||
            mesh.IsBoundaryEdge(eID) != (expected.size() == 1)) {
            error << "edge " << eID << " with " << expected.size() << " triangles is misclassified";
            return Fail();
        }
        if (mesh.FindEdge(e.nVertices[0], e.nVertices[1]) != eID ||
            mesh.FindEdge(e.nVertices[1], e.nVertices[0]) != eID) {
            error << "FindEdge does not find edge " << eID;
            return Fail();
        }
    }
    if (nEdges != edgeTris.size() || nEdges != mesh.GetEdgeCount()) {
        error << nEdges << " live edges, GetEdgeCount " << mesh.GetEdgeCount() << ", " << edgeTris.size()
              << " distinct triangle sides";
        return Fail();
    }
    for (unsigned eID : mesh.NonManifoldEdges()) {
        if (!mesh.IsEdge(eID)) {
            error << "dead edge " << eID << " in the non-manifold set";
            return Fail();
        }
    }
    return ::testing::AssertionSuccess();
}

// Point k of a regular n-gon of the given radius in the xy plane.
inline Wm4::Vector3f CirclePoint(unsigned k, unsigned n, float fRadius = 1.0f)
{
    const double fAngle = 2.0 * 3.14159265358979323846 * k / n;
    return Wm4::Vector3f(static_cast<float>(fRadius * std::cos(fAngle)), static_cast<float>(fRadius * std::sin(fAngle)),
                         0.0f);
}

// A fan of nTris counter-clockwise triangles around a new centre vertex in the
// xy plane; closed (the last triangle meets the first) or open. Returns the
// centre; the rim vertex ids go to pRim when given.
inline unsigned AddFan(xgm::VFTriangleMesh& mesh, unsigned nTris, bool bClosed, std::vector<unsigned>* pRim = nullptr,
                       const Wm4::Vector3f& vOffset = Wm4::Vector3f(0.0f, 0.0f, 0.0f))
{
    const unsigned nCenter = mesh.AppendVertex(vOffset);
    const unsigned nRim = bClosed ? nTris : nTris + 1;
    const unsigned nSteps = bClosed ? nTris : nTris + 1;
    std::vector<unsigned> rim;
    for (unsigned k = 0; k < nRim; ++k) {
        rim.push_back(mesh.AppendVertex(CirclePoint(k, bClosed ? nSteps : 2 * nSteps) + vOffset));
    }
    for (unsigned k = 0; k < nTris; ++k) {
        mesh.AppendTriangle(nCenter, rim[k], rim[(k + 1) % nRim]);
    }
    if (pRim != nullptr) {
        *pRim = rim;
    }
    return nCenter;
}

// A (nx x ny)-cell grid of 2 nx ny triangles in the xy plane; vertex (i, j) has
// id j (nx + 1) + i on an empty mesh.
inline void AddGrid(xgm::VFTriangleMesh& mesh, unsigned nx, unsigned ny)
{
    std::vector<unsigned> ids;
    for (unsigned j = 0; j <= ny; ++j) {
        for (unsigned i = 0; i <= nx; ++i) {
            ids.push_back(mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(j), 0.0f)));
        }
    }
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            const unsigned a = ids[j * (nx + 1) + i];
            const unsigned b = a + 1;
            const unsigned c = ids[(j + 1) * (nx + 1) + i];
            const unsigned d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

}  // namespace meshtest
