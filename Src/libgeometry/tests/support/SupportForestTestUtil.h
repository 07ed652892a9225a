#pragma once
// Scenes for the support forest generator's growth, recovery and mesh tests:
// a generator over a hand-built graph with the world Y axis up, walks down
// the graph, consistency checks and a geometry sink that keeps what it gets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "VoxelSolidTestUtil.h"
#include "fabrication/ISupportGeometryGenerator.h"
#include "fabrication/SupportForestGenerator.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace supportforesttest {

using xgm::SupportForestGenerator;
using xgm::SupportPostGraph;
using V3f = Wm4::Vector3f;
typedef SupportPostGraph::NodeHandle NodeHandle;
const float kDegree = static_cast<float>(M_PI / 180.0);

// A generator (post radius 0.5, so a search distance of 5 and steps of 1;
// foot height 0.5, clearance 0) over a new graph. The object starts as a
// small box far away from every scene, so its octree is never empty.
struct Scene
{
    std::unique_ptr<SupportForestGenerator> pGen;
    std::shared_ptr<SupportPostGraph> pGraph;

    Scene()
    {
        pGen = std::make_unique<SupportForestGenerator>();
        pGen->m_pSurface = std::make_shared<xgm::GSurface>();
        pGen->m_GroundFrame = xgm::Frame3f(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, -1), V3f(0, 1, 0));
        pGen->m_fPostRadius = 0.5f;
        pGen->m_fTipRadius = 0.2f;
        pGen->m_fTipHeight = 1.0f;
        pGen->m_fDiscRadius = 2.0f;
        pGen->m_fDiscHeight = 0.5f;
        pGen->m_fClearance = 0.0f;
        pGraph = std::make_shared<SupportPostGraph>();
        pGraph->BaseFrame = pGen->m_GroundFrame;
        pGen->SetSupportGraph(pGraph);
        AddBox(V3f(500, 500, 500), V3f(501, 501, 501));
    }

    SupportForestGenerator& Gen() { return *pGen; }
    SupportPostGraph& Graph() { return *pGraph; }

    void AddBox(const V3f& vMin, const V3f& vMax, bool bInward = false)
    {
        voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), vMin, vMax, bInward);
        MeshUtils::EstimateNormals(*pGen->m_pSurface->GetMesh(), 0, false);
        pGen->m_pSurface->UpdateSpatialStructures(false, true, false);
    }

    NodeHandle Node(const V3f& p, float r = 0.5f) { return pGraph->AddNode(p, r); }
    void Join(NodeHandle hUpper, NodeHandle hLower)
    {
        pGraph->AddEdge(hUpper, hLower, true);
        pGraph->Link(hUpper, hLower);
    }
    // A tip node one tip height above p, its lower node at p; the lower node
    // goes into the front unless told otherwise.
    NodeHandle TipAt(const V3f& p, bool bFront = true)
    {
        NodeHandle hTip = Node(p + V3f(0, 1, 0), 0.2f);
        hTip->bIsTip = true;
        NodeHandle hLower = Node(p);
        Join(hTip, hLower);
        if (bFront) {
            pGen->m_Front.insert(hLower);
        }
        return hLower;
    }
    // A ground node at p and its upper node (a terminator) one foot height above.
    NodeHandle GroundTerminatorAt(const V3f& p)
    {
        NodeHandle hGround = Node(p, 2.0f);
        hGround->bIsGround = true;
        NodeHandle hTop = Node(p + V3f(0, 0.5f, 0));
        Join(hTop, hGround);
        pGraph->AddTerminatorTop(hTop);
        return hTop;
    }
};

// Whether the walk down the lower-node links reaches a ground or object node.
inline bool ReachesTerminator(SupportPostGraph& graph, NodeHandle h)
{
    for (size_t n = 0; n <= graph.Nodes.size() && h != graph.None(); ++n) {
        if (h->bIsGround || h->bIsObject) {
            return true;
        }
        h = h->hNext;
    }
    return false;
}

// Whether the walk down from h meets hTarget.
inline bool PassesThrough(SupportPostGraph& graph, NodeHandle h, NodeHandle hTarget)
{
    for (size_t n = 0; n <= graph.Nodes.size() && h != graph.None(); ++n) {
        if (h == hTarget) {
            return true;
        }
        h = h->hNext;
    }
    return false;
}

// Links, parents and edges agree, and every edge names listed nodes. A
// connector (kind 1 edge) puts its upper node among the lower node's parents
// without a next-node link.
inline void ExpectConsistent(SupportPostGraph& graph)
{
    std::set<const SupportPostGraph::Node*> nodes;
    for (auto& node : graph.Nodes) {
        nodes.insert(&node);
    }
    std::set<std::pair<const SupportPostGraph::Node*, const SupportPostGraph::Node*>> edges, connectors;
    for (const auto& e : graph.vEdges) {
        ASSERT_TRUE(nodes.count(&*e.hFrom) == 1 && nodes.count(&*e.hTo) == 1);
        edges.insert(std::make_pair(&*e.hFrom, &*e.hTo));
        if (e.nKind == 1) {
            connectors.insert(std::make_pair(&*e.hFrom, &*e.hTo));
        }
    }
    for (NodeHandle h = graph.Nodes.begin(); h != graph.Nodes.end(); ++h) {
        if (h->hNext != graph.None()) {
            ASSERT_EQ(nodes.count(&*h->hNext), 1u);
            EXPECT_EQ(edges.count(std::make_pair(&*h, &*h->hNext)), 1u);
            EXPECT_NE(std::find(h->hNext->vParents.begin(), h->hNext->vParents.end(), h), h->hNext->vParents.end());
        }
        for (const NodeHandle& hParent : h->vParents) {
            ASSERT_EQ(nodes.count(&*hParent), 1u);
            if (connectors.count(std::make_pair(&*hParent, &*h)) == 0) {
                EXPECT_EQ(hParent->hNext, h);
            }
        }
        for (const NodeHandle& hBranch : h->vBranches) {
            ASSERT_EQ(nodes.count(&*hBranch), 1u);
            EXPECT_EQ(edges.count(std::make_pair(&*h, &*hBranch)), 1u);
        }
    }
}

inline float Lean(const V3f& vUpper, const V3f& vLower)
{
    V3f d = vLower - vUpper;
    d.Normalize();
    return std::acos(std::max(-1.0f, std::min(1.0f, -d.Y())));
}

// Whether every edge of the mesh is shared by exactly two triangles, once in
// each direction.
inline bool IsClosedManifold(const xgm::VFTriangleMesh& mesh)
{
    std::map<std::pair<unsigned, unsigned>, int> mDirected;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* v = mesh.GetTriangle(t);
        for (int k = 0; k < 3; ++k) {
            ++mDirected[std::make_pair(v[k], v[(k + 1) % 3])];
        }
    }
    if (mDirected.empty()) {
        return false;
    }
    for (const auto& e : mDirected) {
        if (e.second != 1 || mDirected.count(std::make_pair(e.first.second, e.first.first)) == 0) {
            return false;
        }
    }
    return true;
}

// Keeps a copy of every mesh and hands out ids 100, 101, ...
class RecordingSink : public xgm::ISupportGeometryGenerator
{
public:
    bool GenerateGeometry(const xgm::VFTriangleMesh& mesh, std::shared_ptr<xgm::SurfaceChange>, int& nGroupID) override
    {
        vMeshes.push_back(std::make_unique<xgm::VFTriangleMesh>(mesh));
        nGroupID = 100 + static_cast<int>(vMeshes.size()) - 1;
        return true;
    }
    std::vector<std::unique_ptr<xgm::VFTriangleMesh>> vMeshes;
};

}  // namespace supportforesttest
