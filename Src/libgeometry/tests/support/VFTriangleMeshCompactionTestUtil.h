#pragma once
// Support of the compaction, copy, whole-mesh insertion and repair tests: a
// mesh that also shows its pools, a recording vertex attribute, a closed torus
// builder, per-element data fillers and comparisons of two meshes through a
// vertex and triangle id correspondence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VertexAttribute.h"

namespace meshtest {

class PoolInspectableMesh : public InspectableMesh
{
public:
    // The adjacency-record bookkeeping: records given back, and records handed
    // out since the last Clear (given-back ones included).
    size_t FreeVertexRecords() const { return m_nRecordsFree; }
    size_t AllocatedVertexRecords() const { return m_nRecordsHandedOut; }
    uint32_t LentTriangleBits() const { return m_nTriangleFlagBits; }
    uint32_t LentVertexBits() const { return m_nVertexFlagBits; }
    bool InMultipleVertexInsert() const { return m_bInMultipleVertexInsert; }
    bool InMultipleTriangleInsert() const { return m_bInMultipleTriangleInsert; }
    // The flag word, boundary bit included.
    uint32_t VertexFlags(unsigned vID) const { return m_vVertices[vID].nFlags; }
    uint32_t TriangleFlags(unsigned tID) const { return m_TriangleFlags.Get(tID); }
    Wm4::Vector2f Aux(unsigned vID) const { return GetVertexAux(vID); }
    void SetAux(unsigned vID, const Wm4::Vector2f& vAux) { SetVertexAux(vID, vAux); }
    void SetVertexFlags(unsigned vID, uint32_t nFlags) { m_vVertices[vID].nFlags = nFlags; }
    void SetTriangleFlags(unsigned tID, uint32_t nFlags) { m_TriangleFlags.Set(tID, nFlags); }
};

// Logs every call it receives, one line each.
class RecordingAttribute : public xgm::VertexAttribute
{
public:
    std::vector<std::string> m_vCalls;

    void Resize(unsigned nCount) override { m_vCalls.push_back("Resize " + std::to_string(nCount)); }
    void OnVertexAdded(unsigned vID) override { m_vCalls.push_back("Added " + std::to_string(vID)); }
    void OnVertexRemoved(unsigned vID) override { m_vCalls.push_back("Removed " + std::to_string(vID)); }
    void OnVertexInterpolated(unsigned vID, const unsigned*, size_t) override
    {
        m_vCalls.push_back("Interpolated " + std::to_string(vID));
    }
};

// A closed torus of nu x nv quads split into 2 nu nv triangles; vertex (i, j)
// has id j nu + i on an empty mesh.
inline void AddTorus(xgm::VFTriangleMesh& mesh, unsigned nu, unsigned nv)
{
    const double fPi2 = 2.0 * 3.14159265358979323846;
    std::vector<unsigned> ids;
    for (unsigned j = 0; j < nv; ++j) {
        for (unsigned i = 0; i < nu; ++i) {
            const double a = fPi2 * i / nu;
            const double b = fPi2 * j / nv;
            const Wm4::Vector3f p(static_cast<float>((2.0 + std::cos(b)) * std::cos(a)),
                                  static_cast<float>((2.0 + std::cos(b)) * std::sin(a)),
                                  static_cast<float>(std::sin(b)));
            const Wm4::Vector3f n(static_cast<float>(std::cos(b) * std::cos(a)),
                                  static_cast<float>(std::cos(b) * std::sin(a)), static_cast<float>(std::sin(b)));
            ids.push_back(mesh.AppendVertex(p, &n));
        }
    }
    auto Id = [&](unsigned i, unsigned j) { return ids[(j % nv) * nu + (i % nu)]; };
    for (unsigned j = 0; j < nv; ++j) {
        for (unsigned i = 0; i < nu; ++i) {
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// Gives every live vertex a colour, auxiliary values and flags, and every live
// triangle flags and both groups, all different per element.
inline void FillElementData(PoolInspectableMesh& mesh, std::mt19937& rng)
{
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        const unsigned vID = *it;
        mesh.SetVertexColor(vID, Wm4::Vector4f(value(rng), value(rng), value(rng), value(rng)));
        mesh.SetAux(vID, Wm4::Vector2f(value(rng), value(rng)));
        mesh.SetVertexFlags(vID, (rng() & 0xFFFFFFF0u) | 1u);
    }
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        const unsigned tID = *it;
        mesh.SetTriangleFlags(tID, rng() | 1u);
        mesh.SetTriangleGroup(tID, 1 + rng() % 20);
        mesh.SetTriangleSecondaryGroup(tID, (rng() % 3 == 0) ? IMesh::InvalidID : rng() % 7);
    }
}

// The non-manifold edge lists keyed by vertex pair, each list sorted.
inline std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> EdgesByVertices(const InspectableMesh& mesh)
{
    std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> edges;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned ev[2];
        mesh.GetEdgeV(*it, ev);
        std::vector<unsigned> vTris;
        mesh.GetEdgeTriangles(*it, vTris);
        std::sort(vTris.begin(), vTris.end());
        edges[Ordered(ev[0], ev[1])] = vTris;
    }
    return edges;
}

struct CompareOptions
{
    bool bFlags = false;        // vertex (boundary bit aside) and triangle flag words
    bool bTriangleIDs = true;   // b's triangle ids come from triangleMap; else matched by vertices
};

// Checks that b holds a's elements under the correspondence a id -> b id given
// by the two functions (InvalidID: the element has no counterpart): vertex
// data, triangle corners in order, both groups, and edges with their
// triangles. Vertices of a without counterpart must be isolated in a.
inline ::testing::AssertionResult MeshesCorrespond(const PoolInspectableMesh& a, const PoolInspectableMesh& b,
                                                   const std::function<unsigned(unsigned)>& vertexMap,
                                                   const std::function<unsigned(unsigned)>& triangleMap,
                                                   const CompareOptions& options = CompareOptions())
{
    std::ostringstream error;
    auto Fail = [&]() { return ::testing::AssertionFailure() << error.str(); };
    unsigned nMapped = 0;
    for (auto it = a.BeginVertices(); it != a.EndVertices(); ++it) {
        const unsigned v = *it;
        const unsigned w = vertexMap(v);
        if (w == IMesh::InvalidID) {
            if (a.GetTriangleCount(v) != 0) {
                error << "vertex " << v << " with triangles has no counterpart";
                return Fail();
            }
            continue;
        }
        ++nMapped;
        if (!b.IsVertex(w)) {
            error << "vertex " << v << " maps to " << w << ", which is not a vertex";
            return Fail();
        }
        Wm4::Vector3f pa, na, pb, nb;
        a.GetVertex(v, pa, &na);
        b.GetVertex(w, pb, &nb);
        Wm4::Vector4f ca, cb;
        a.GetVertexColor(v, ca);
        b.GetVertexColor(w, cb);
        if (pa != pb || na != nb || ca != cb || a.Aux(v) != b.Aux(w)) {
            error << "vertex " << v << " -> " << w << " differs in position, normal, colour or aux";
            return Fail();
        }
        if (options.bFlags && (a.VertexFlags(v) & ~2u) != (b.VertexFlags(w) & ~2u)) {
            error << "vertex " << v << " -> " << w << " differs in flags";
            return Fail();
        }
    }
    if (nMapped != b.GetVertexCount()) {
        error << nMapped << " vertices mapped, " << b.GetVertexCount() << " in the target";
        return Fail();
    }
    unsigned nTriangles = 0;
    for (auto it = a.BeginTriangles(); it != a.EndTriangles(); ++it) {
        const unsigned t = *it;
        const unsigned* ta = a.GetTriangle(t);
        unsigned u = IMesh::InvalidID;
        if (options.bTriangleIDs) {
            u = triangleMap(t);
        } else {
            u = b.FindTriangle(vertexMap(ta[0]), vertexMap(ta[1]), vertexMap(ta[2]));
        }
        if (!b.IsTriangle(u)) {
            error << "triangle " << t << " has no counterpart";
            return Fail();
        }
        ++nTriangles;
        const unsigned* tb = b.GetTriangle(u);
        for (int j = 0; j < 3; ++j) {
            if (vertexMap(ta[j]) != tb[j]) {
                error << "triangle " << t << " -> " << u << " corner " << j << " differs";
                return Fail();
            }
        }
        if (a.GetTriangleGroup(t) != b.GetTriangleGroup(u) ||
            a.GetTriangleSecondaryGroup(t) != b.GetTriangleSecondaryGroup(u)) {
            error << "triangle " << t << " -> " << u << " differs in its groups";
            return Fail();
        }
        if (options.bFlags && a.TriangleFlags(t) != b.TriangleFlags(u)) {
            error << "triangle " << t << " -> " << u << " differs in flags";
            return Fail();
        }
    }
    if (nTriangles != b.GetTriangleCount()) {
        error << nTriangles << " triangles mapped, " << b.GetTriangleCount() << " in the target";
        return Fail();
    }
    if (options.bTriangleIDs) {
        // Edges by vertex pair, their triangles through the map.
        auto edgesA = EdgesByVertices(a);
        auto edgesB = EdgesByVertices(b);
        if (edgesA.size() != edgesB.size()) {
            error << edgesA.size() << " edges against " << edgesB.size();
            return Fail();
        }
        for (const auto& entry : edgesA) {
            std::vector<unsigned> vMapped;
            for (unsigned t : entry.second) {
                vMapped.push_back(t == IMesh::InvalidID ? IMesh::InvalidID : triangleMap(t));
            }
            std::sort(vMapped.begin(), vMapped.end());
            auto found = edgesB.find(Ordered(vertexMap(entry.first.first), vertexMap(entry.first.second)));
            if (found == edgesB.end() || found->second != vMapped) {
                error << "edge (" << entry.first.first << ", " << entry.first.second << ") differs";
                return Fail();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline std::function<unsigned(unsigned)> Through(const xgm::IDMap& map)
{
    return [&map](unsigned nID) { return map.GetNew(nID); };
}

inline unsigned Identity(unsigned nID)
{
    return nID;
}

}  // namespace meshtest
