// Model-based test: thousands of random element operations on a mesh and on a
// plain reference model (triangles by id, edges by vertex pair, ordered
// per-vertex lists, last-freed-first id stacks). After every operation the mesh
// must match the model exactly (vertex, triangle and edge ids, list order, the
// order of each edge's triangles) and pass the full consistency check, which
// recomputes edges and per-vertex lists from the triangle list.
//
// The model keeps an edge's triangles as one list in slot order: first slot,
// second slot, then the extra triangles of a non-manifold edge. A new triangle
// takes the second place and the one it displaces goes to the end; a removed
// triangle simply leaves the list (the others move up in order).
//
// The vertices are drawn mostly from a small hot set, so edges collect three
// and more triangles (non-manifold side lists) and vertices more than seven
// triangles and edges (overflow chains).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using xgm::IMesh;

using Tri = std::array<unsigned, 3>;

// What the mesh should hold after each operation.
class ReferenceModel
{
public:
    struct ModelEdge
    {
        unsigned nID;
        std::vector<unsigned> vTris;  // slot order
    };

    std::map<unsigned, Tri> m_Tris;
    std::map<unsigned, std::vector<unsigned>> m_VertexTris;   // live vertex -> triangles in list order
    std::map<unsigned, std::vector<unsigned>> m_VertexEdges;  // live vertex -> edges in list order
    std::map<std::pair<unsigned, unsigned>, ModelEdge> m_Edges;
    std::vector<unsigned> m_vFreeVertices;  // back = reused next
    std::vector<unsigned> m_vFreeTriangles;
    std::vector<unsigned> m_vFreeEdges;
    unsigned m_nVertexBound = 0;
    unsigned m_nTriangleBound = 0;
    unsigned m_nEdgeBound = 0;

    unsigned NextVertexID() const { return m_vFreeVertices.empty() ? m_nVertexBound : m_vFreeVertices.back(); }
    unsigned NextTriangleID() const { return m_vFreeTriangles.empty() ? m_nTriangleBound : m_vFreeTriangles.back(); }
    bool IsVertex(unsigned v) const { return m_VertexTris.count(v) != 0; }

    void AppendVertex(unsigned vID)
    {
        TakeSlot(m_vFreeVertices, m_nVertexBound, vID);
        m_VertexTris[vID];
        m_VertexEdges[vID];
    }

    void AppendTriangle(unsigned tID, const Tri& t)
    {
        TakeSlot(m_vFreeTriangles, m_nTriangleBound, tID);
        Connect(tID, t);
    }

    void RemoveTriangle(unsigned tID)
    {
        const Tri t = m_Tris.at(tID);
        for (unsigned v : t) {
            Erase(m_VertexTris[v], tID);
        }
        for (int j = 0; j < 3; ++j) {
            RemoveFromEdge(tID, t[j], t[(j + 1) % 3]);
        }
        for (unsigned v : t) {
            if (m_VertexTris[v].empty()) {
                FreeVertex(v);
            }
        }
        m_Tris.erase(tID);
        m_vFreeTriangles.push_back(tID);
    }

    void RemoveVertex(unsigned vID)
    {
        while (IsVertex(vID) && !m_VertexTris[vID].empty()) {
            RemoveTriangle(m_VertexTris[vID].front());
        }
        if (IsVertex(vID)) {
            FreeVertex(vID);
        }
    }

    void SetTriangle(unsigned tID, const Tri& t)
    {
        const Tri old = m_Tris.at(tID);
        for (int j = 0; j < 3; ++j) {
            RemoveFromEdge(tID, old[j], old[(j + 1) % 3]);
        }
        for (unsigned v : old) {
            Erase(m_VertexTris[v], tID);
        }
        m_Tris.erase(tID);
        Connect(tID, t);  // vertices left without triangles stay
    }

    // Id-directed insertion: slots added by growth are pushed in ascending
    // order, then the slot itself is unlinked wherever it sits in the stack.
    void InsertVertexAt(unsigned vID) { AppendVertex(vID); }

    void InsertTriangleAt(unsigned tID, const Tri& t)
    {
        TakeSlot(m_vFreeTriangles, m_nTriangleBound, tID);
        Connect(tID, t);
    }

    bool HasTriangleOn(const Tri& t) const
    {
        Tri sorted = t;
        std::sort(sorted.begin(), sorted.end());
        for (const auto& entry : m_Tris) {
            Tri other = entry.second;
            std::sort(other.begin(), other.end());
            if (other == sorted) {
                return true;
            }
        }
        return false;
    }

private:
    static void Erase(std::vector<unsigned>& v, unsigned x) { v.erase(std::find(v.begin(), v.end(), x)); }

    static void TakeSlot(std::vector<unsigned>& vFree, unsigned& nBound, unsigned nID)
    {
        while (nBound <= nID) {
            vFree.push_back(nBound++);
        }
        vFree.erase(std::find(vFree.begin(), vFree.end(), nID));
    }

    void Connect(unsigned tID, const Tri& t)
    {
        m_Tris[tID] = t;
        for (unsigned v : t) {
            m_VertexTris[v].push_back(tID);
        }
        for (int j = 0; j < 3; ++j) {
            AddToEdge(tID, t[j], t[(j + 1) % 3]);
        }
    }

    void FreeVertex(unsigned vID)
    {
        m_VertexTris.erase(vID);
        m_VertexEdges.erase(vID);
        m_vFreeVertices.push_back(vID);
    }

    void AddToEdge(unsigned tID, unsigned a, unsigned b)
    {
        const auto key = meshtest::Ordered(a, b);
        auto it = m_Edges.find(key);
        if (it == m_Edges.end()) {
            const unsigned nID = m_vFreeEdges.empty() ? m_nEdgeBound : m_vFreeEdges.back();
            TakeSlot(m_vFreeEdges, m_nEdgeBound, nID);
            m_Edges[key] = ModelEdge{nID, {tID}};
            m_VertexEdges[key.first].push_back(nID);
            m_VertexEdges[key.second].push_back(nID);
            return;
        }
        std::vector<unsigned>& vTris = it->second.vTris;
        if (vTris.size() < 2) {
            vTris.push_back(tID);
        } else {
            vTris.push_back(vTris[1]);
            vTris[1] = tID;
        }
    }

    void RemoveFromEdge(unsigned tID, unsigned a, unsigned b)
    {
        const auto key = meshtest::Ordered(a, b);
        ModelEdge& edge = m_Edges.at(key);
        Erase(edge.vTris, tID);
        if (edge.vTris.empty()) {
            Erase(m_VertexEdges[key.first], edge.nID);
            Erase(m_VertexEdges[key.second], edge.nID);
            m_vFreeEdges.push_back(edge.nID);
            m_Edges.erase(key);
        }
    }
};

::testing::AssertionResult MatchesModel(const InspectableMesh& mesh, const ReferenceModel& model)
{
    if (mesh.GetMaxVertexID() != model.m_nVertexBound || mesh.GetMaxTriangleID() != model.m_nTriangleBound) {
        return ::testing::AssertionFailure() << "id bounds " << mesh.GetMaxVertexID() << "/" << mesh.GetMaxTriangleID()
                                             << ", model " << model.m_nVertexBound << "/" << model.m_nTriangleBound;
    }
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID) != model.IsVertex(vID)) {
            return ::testing::AssertionFailure() << "vertex " << vID << " liveness differs";
        }
        if (!model.IsVertex(vID)) {
            continue;
        }
        std::vector<unsigned> tris;
        mesh.GetVertexTriangles(vID, tris, false);
        if (tris != model.m_VertexTris.at(vID)) {
            return ::testing::AssertionFailure() << "vertex " << vID << " triangle list order differs";
        }
    }
    if (mesh.GetMaxEdgeID() != model.m_nEdgeBound) {
        return ::testing::AssertionFailure() << "edge bound " << mesh.GetMaxEdgeID() << ", model "
                                             << model.m_nEdgeBound;
    }
    for (const auto& entry : model.m_VertexEdges) {
        std::vector<unsigned> edges;
        mesh.GetVertexEdges(entry.first, edges, false);
        if (edges != entry.second) {
            return ::testing::AssertionFailure() << "vertex " << entry.first << " edge list differs";
        }
    }
    for (const auto& entry : model.m_Edges) {
        const unsigned eID = mesh.FindEdge(entry.first.first, entry.first.second);
        if (eID != entry.second.nID) {
            return ::testing::AssertionFailure() << "edge (" << entry.first.first << ", " << entry.first.second
                                                 << ") has id " << eID << ", model " << entry.second.nID;
        }
        std::vector<unsigned> expected = entry.second.vTris;
        if (expected.size() == 1) {
            expected.push_back(IMesh::InvalidID);
        }
        std::vector<unsigned> actual;
        mesh.GetEdgeTriangles(eID, actual);
        if (actual != expected) {
            return ::testing::AssertionFailure() << "edge " << eID << " triangle slot order differs";
        }
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        auto it = model.m_Tris.find(tID);
        if (mesh.IsTriangle(tID) != (it != model.m_Tris.end())) {
            return ::testing::AssertionFailure() << "triangle " << tID << " liveness differs";
        }
        if (it != model.m_Tris.end()) {
            const unsigned* t = mesh.GetTriangle(tID);
            if (t[0] != it->second[0] || t[1] != it->second[1] || t[2] != it->second[2]) {
                return ::testing::AssertionFailure() << "triangle " << tID << " has other vertices";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class VFTriangleMeshModelTest : public ::testing::TestWithParam<unsigned>
{
protected:
    unsigned Random(unsigned nBound) { return std::uniform_int_distribution<unsigned>(0, nBound - 1)(m_Random); }

    std::vector<unsigned> LiveVertices() const
    {
        std::vector<unsigned> ids;
        for (const auto& entry : m_Model.m_VertexTris) {
            ids.push_back(entry.first);
        }
        return ids;
    }

    // Three distinct live vertices, mostly from the ten lowest ids.
    bool PickVertices(Tri& t)
    {
        const std::vector<unsigned> live = LiveVertices();
        if (live.size() < 3) {
            return false;
        }
        const size_t nPool = Random(10) < 7 ? std::min<size_t>(live.size(), 10) : live.size();
        std::vector<unsigned> pool(live.begin(), live.begin() + nPool);
        std::shuffle(pool.begin(), pool.end(), m_Random);
        t = {pool[0], pool[1], pool[2]};
        return true;
    }

    unsigned PickTriangle()
    {
        auto it = m_Model.m_Tris.begin();
        std::advance(it, Random(static_cast<unsigned>(m_Model.m_Tris.size())));
        return it->first;
    }

    std::mt19937 m_Random;
    InspectableMesh m_Mesh;
    ReferenceModel m_Model;
};

TEST_P(VFTriangleMeshModelTest, RandomOperationsKeepInvariantsAndIds)
{
    m_Random.seed(GetParam());
    xgm::DebugOutputCapture capture;  // keeps the expected assertion reports off stderr
    const int nOperations = 2500;
    int nNonManifoldSeen = 0;
    int nOverflowSeen = 0;

    for (int nOp = 0; nOp < nOperations; ++nOp) {
        const unsigned nChoice = Random(100);
        const size_t nTris = m_Model.m_Tris.size();
        const size_t nVerts = m_Model.m_VertexTris.size();
        Tri t;
        if (nChoice < 14 && nVerts < 40) {
            const unsigned nExpected = m_Model.NextVertexID();
            const unsigned vID = m_Mesh.AppendVertex(Wm4::Vector3f(float(nOp), 0.0f, 0.0f));
            ASSERT_EQ(vID, nExpected) << "op " << nOp;
            m_Model.AppendVertex(vID);
        } else if (nChoice < 50 && nTris < 160 && PickVertices(t)) {
            const unsigned nExpected = m_Model.NextTriangleID();
            const unsigned tID = m_Mesh.AppendTriangle(t[0], t[1], t[2]);
            ASSERT_EQ(tID, nExpected) << "op " << nOp;
            m_Model.AppendTriangle(tID, t);
        } else if (nChoice < 66 && nTris > 0) {
            const unsigned tID = PickTriangle();
            m_Mesh.RemoveTriangle(tID);
            m_Model.RemoveTriangle(tID);
        } else if (nChoice < 72 && nVerts > 0) {
            const std::vector<unsigned> live = LiveVertices();
            const unsigned vID = live[Random(static_cast<unsigned>(live.size()))];
            m_Mesh.RemoveVertex(vID);
            m_Model.RemoveVertex(vID);
        } else if (nChoice < 86 && nTris > 0 && PickVertices(t)) {
            const unsigned tID = PickTriangle();
            ASSERT_TRUE(m_Mesh.SetTriangle(tID, t[0], t[1], t[2])) << "op " << nOp;
            m_Model.SetTriangle(tID, t);
        } else if (nChoice < 93 && PickVertices(t)) {
            // A free id (or one a little beyond the bound), sometimes a used one.
            const unsigned tID = Random(4) == 0 && nTris > 0 ? PickTriangle() : m_Model.m_nTriangleBound + Random(3);
            unsigned nFree = tID;
            if (!m_Model.m_vFreeTriangles.empty() && Random(2) == 0) {
                nFree = m_Model.m_vFreeTriangles[Random(static_cast<unsigned>(m_Model.m_vFreeTriangles.size()))];
            }
            const bool bExpected = m_Model.m_Tris.count(nFree) == 0 && !m_Model.HasTriangleOn(t);
            ASSERT_EQ(m_Mesh.InsertTriangle(nFree, t[0], t[1], t[2]), bExpected) << "op " << nOp;
            if (bExpected) {
                m_Model.InsertTriangleAt(nFree, t);
            }
        } else if (nChoice < 97) {
            unsigned vID = m_Model.m_nVertexBound + Random(3);
            if (!m_Model.m_vFreeVertices.empty() && Random(2) == 0) {
                vID = m_Model.m_vFreeVertices[Random(static_cast<unsigned>(m_Model.m_vFreeVertices.size()))];
            }
            if (nVerts < 40) {
                ASSERT_TRUE(m_Mesh.InsertVertex(vID, Wm4::Vector3f(0.0f, float(nOp), 0.0f), Wm4::Vector3f(0, 0, 1)));
                m_Model.InsertVertexAt(vID);
            }
        } else if (nVerts > 0) {
            // Outside data: a dead or repeated vertex id is refused, nothing changes.
            const std::vector<unsigned> live = LiveVertices();
            const unsigned a = live[Random(static_cast<unsigned>(live.size()))];
            const unsigned nDead = m_Model.m_nVertexBound + 5;
            ASSERT_EQ(m_Mesh.AppendTriangle(a, a, nDead), IMesh::InvalidID) << "op " << nOp;
        }

        ASSERT_TRUE(CheckMeshConsistency(m_Mesh)) << "after op " << nOp;
        ASSERT_TRUE(MatchesModel(m_Mesh, m_Model)) << "after op " << nOp;
        nNonManifoldSeen += m_Mesh.NonManifoldEdges().empty() ? 0 : 1;
        for (const auto& entry : m_Model.m_VertexTris) {
            if (entry.second.size() > 7) {
                ++nOverflowSeen;
                break;
            }
        }
    }
    // The run must actually have exercised the side lists and the overflow chains.
    EXPECT_GT(nNonManifoldSeen, nOperations / 4);
    EXPECT_GT(nOverflowSeen, nOperations / 4);
}

INSTANTIATE_TEST_SUITE_P(VFTriangleMeshSeeds, VFTriangleMeshModelTest, ::testing::Values(1u, 2u, 3u, 20240601u));

}  // namespace
