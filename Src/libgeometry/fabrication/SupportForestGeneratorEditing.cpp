// Hand-made supports: the small operations the overhang tool offers besides
// a full run. Each adds one support to the graph, builds its mesh at once and
// hands it to the geometry sink with the caller's change record, so that it
// can be undone; a refusal leaves the graph as it was.
#include <algorithm>
#include <cmath>

#include "base/DebugAssert.h"
#include "fabrication/ISupportGeometryGenerator.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportGenPolicy.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

namespace {

typedef Wm4::Vector3f V3f;
const unsigned kInvalid = 0xFFFFFFFFu;

}  // namespace

// Tips accumulate over repeated calls, because the samples are appended to m_vTips, while the
// graph is replaced each time. Node handles taken from the earlier graph must not be used with the
// new one.
void SupportForestGenerator::InitializeWithTips(const MeshPointSampler& tipSampler)
{
    const std::vector<TipRecord>& vSamples = tipSampler.GetSamples();
    m_vTips.insert(m_vTips.end(), vSamples.begin(), vSamples.end());
    SortTips();
    m_pGraph = std::make_shared<SupportPostGraph>();
    InitializeGraph();
}

// ---- shared steps -----------------------------------------------------------------------------

SupportForestGenerator::NodeHandle SupportForestGenerator::SnapToNode(const V3f& vPoint)
{
    // Callers treat None as a refusal, so a picked point has to be near an existing node. With a
    // post radius of 0.5 a node up to and including 5 away is accepted.
    const NodeHandle hNode = m_pGraph->FindNearestNode(vPoint, false);
    if (hNode == m_pGraph->None() || (hNode->vPosition - vPoint).Length() > 10.0f * m_fPostRadius) {
        return m_pGraph->None();
    }
    return hNode;
}

// The post starts one tip height below P, and that start must not be lower than the top of the
// foot disc. With tip height 2 and disc height 1, P needs a height of at least 3.
bool SupportForestGenerator::IsTipPointAboveFoot(const V3f& P) const
{
    return HeightAboveGround(P - UpAxis() * m_fTipHeight) >= m_fDiscHeight;
}

// Returns the tip and hands back the post node under it through hLower. It adds exactly two nodes
// and one edge, and AddSupportFromSurface counts on those numbers when it takes a tip back, so a
// change here must be matched there.
SupportForestGenerator::NodeHandle SupportForestGenerator::MakeTip(const V3f& P, NodeHandle& hLower)
{
    const NodeHandle hTip = m_pGraph->AddNode(P, m_fTipRadius);
    hTip->bIsTip = true;
    hLower = m_pGraph->AddNode(P - UpAxis() * m_fTipHeight, m_fPostRadius);
    m_pGraph->AddEdge(hTip, hLower, false);
    m_pGraph->Link(hTip, hLower);
    return hTip;
}

// vNodes must list the path in order, because edges are looked up between neighbours. The mesh
// goes to the sink first, and the edges get its ID as their tag only once it accepts; a missing
// sink counts as a refusal.
bool SupportForestGenerator::EmitGeometry(const std::vector<NodeHandle>& vNodes,
                                          std::shared_ptr<SurfaceChange> pChange)
{
    VFTriangleMesh mesh;
    BuildPathMesh(vNodes, mesh);
    int nID = SupportPostGraph::InvalidTag;
    if (m_pGeometrySink == nullptr || !m_pGeometrySink->GenerateGeometry(mesh, pChange, nID)) {
        return false;
    }
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. Neighbours
    // without an edge between them are passed over.
    for (size_t i = 0; i + 1 < vNodes.size(); ++i) {
        const SupportPostGraph::EdgeHandle itEdge = m_pGraph->FindEdge(vNodes[i], vNodes[i + 1]);
        if (itEdge != m_pGraph->vEdges.end()) {
            itEdge->nTag = nID;
        }
    }
    return true;
}

// Joins hNode to a connectable node within the growth cone and 200 post radii. If there is none,
// it returns before ConnectBranch touches the graph. vPrefix holds nodes that come before hNode on
// the path, such as a new tip, so that they share its mesh and tag.
bool SupportForestGenerator::ConnectNodeToForest(NodeHandle hNode, std::shared_ptr<SurfaceChange> pChange,
                                                 bool bTestClearance, const std::vector<NodeHandle>& vPrefix)
{
    // 1.
    const NodeHandle hTarget = FindConnectableNode(hNode, GrowthConeAngle(), 200.0f * m_fPostRadius, bTestClearance);
    if (hTarget == m_pGraph->None()) {
        return false;
    }
    // 2-3.
    std::vector<NodeHandle> vList = vPrefix;
    m_pGraph->ConnectBranch(hNode, hTarget, m_fPostRadius, 4.0f * m_fPostRadius, &vList);
    return !vList.empty() && EmitGeometry(vList, pChange);
}

// ---- operations -------------------------------------------------------------------------------

bool SupportForestGenerator::AddSupportToGround(const V3f& P, bool bSurfacePoint, const V3f& G,
                                                std::shared_ptr<SurfaceChange> pChange, bool bTestClearance)
{
    if (!m_pGraph || !m_pSurface) {
        return false;
    }
    SupportPostGraph& graph = *m_pGraph;
    const V3f vUp = UpAxis();
    // 1-2.
    if (bSurfacePoint && !IsTipPointAboveFoot(P)) {
        return false;
    }
    if (bTestClearance) {
        // For a surface point the post begins under the tip, so the tip itself is left out of the
        // test. It touches the object at P and would otherwise count as blocked.
        const V3f a = bSurfacePoint ? P - vUp * m_fTipHeight : P;
        if (IsSegmentBlocked(a, G, PostToFootSegment, -1.0f)) {
            return false;
        }
    }
    // 3. The start: an existing node, or a new tip.
    std::vector<NodeHandle> vList;
    NodeHandle hStart = graph.None();
    if (!bSurfacePoint) {
        hStart = SnapToNode(P);
        if (hStart == graph.None()) {
            return false;
        }
    } else {
        // MakeTip writes the post node into hStart, which the push after the branches then adds.
        // The list so runs tip, start, post nodes, attachment, foot, the order EmitGeometry needs
        // to find each edge.
        vList.push_back(MakeTip(P, hStart));
    }
    vList.push_back(hStart);
    // 4. The foot and its attachment node.
    const NodeHandle hGround = graph.AddNode(G, m_fDiscRadius);
    hGround->bIsGround = true;
    const NodeHandle hAttach = graph.AddNode(G + vUp * (m_fDiscHeight + 0.000001f), m_fPostRadius);
    graph.AddTerminatorTop(hAttach);
    graph.AddEdge(hAttach, hGround, false);
    graph.Link(hAttach, hGround);
    // 5. The post down to the attachment node; a node that already rests on
    // another gets it as a further lower node.
    const auto join = [&](NodeHandle hUpper, NodeHandle hLower) {
        graph.AddEdge(hUpper, hLower, false);
        if (hUpper->hNext == graph.None()) {
            graph.Link(hUpper, hLower);
        } else {
            graph.AddBranch(hUpper, hLower);
        }
    };
    const V3f vStart = hStart->vPosition;
    const V3f vAttach = hAttach->vPosition;
    const float fRatio = (vAttach - vStart).Length() / (2.0f * m_fPostRadius);
    // Truncation makes each piece at least two post radii long. With post radius 0.5, a length of
    // 10.9 gives k = 10, so nine nodes are placed between the ends, 1.09 apart. A zero radius or a
    // huge ratio gives 0, which skips the loop.
    const int k = (std::isfinite(fRatio) && fRatio < 1e6f) ? static_cast<int>(fRatio) : 0;
    NodeHandle hPrev = hStart;
    for (int i = 1; i < k; ++i) {
        const NodeHandle hNew =
            graph.AddNode(vStart + (vAttach - vStart) * (static_cast<float>(i) / static_cast<float>(k)),
                          m_fPostRadius);
        join(hPrev, hNew);
        vList.push_back(hNew);
        hPrev = hNew;
    }
    // Closes the post in either case: from the last node placed, or straight from hStart when the
    // distance was too short for nodes in between.
    join(hPrev, hAttach);
    vList.push_back(hAttach);
    vList.push_back(hGround);
    // 6.
    return EmitGeometry(vList, pChange);
}

bool SupportForestGenerator::AddBranchFromNode(const V3f& P, std::shared_ptr<SurfaceChange> pChange)
{
    if (!m_pGraph || !m_pSurface) {
        return false;
    }
    // The branch starts at a node the forest already has, so nothing is created before the search
    // and a failed search needs no undoing. The empty prefix means there is no tip to mesh with
    // it.
    const NodeHandle hNode = SnapToNode(P);
    if (hNode == m_pGraph->None()) {
        return false;
    }
    return ConnectNodeToForest(hNode, pChange, true, {});
}

bool SupportForestGenerator::AddSupportFromSurface(const V3f& P, std::shared_ptr<SurfaceChange> pChange)
{
    if (!m_pGraph || !m_pSurface) {
        return false;
    }
    SupportPostGraph& graph = *m_pGraph;
    // 1.
    if (!IsTipPointAboveFoot(P)) {
        return false;
    }
    // 2. The tip, its lower node leaning away from the object when the policy asks.
    const bool bWasEmpty = graph.bIsEmpty;
    NodeHandle hLower = graph.None();
    const NodeHandle hTip = MakeTip(P, hLower);
    if (m_pPolicy && m_pPolicy->GetSearchTipDirection()) {
        V3f vBetter;
        // When no better place turns up, the node stays straight under the tip. The shift comes
        // before the connection, so the search for a target starts from the final position.
        if (FindBestTipOffset(hTip->vPosition, hLower->vPosition, GrowthConeAngle(), vBetter, false)) {
            graph.SetNodePosition(hLower, vBetter);
        }
    }
    // 3. Without a node to join, the tip goes again and the graph is as it was.
    if (ConnectNodeToForest(hLower, pChange, true, {hTip})) {
        return true;
    }
    if (hLower->vBranches.empty()) {
        graph.RemoveNode(hTip);
        graph.RemoveNode(hLower);
        // Takes back what MakeTip added. pop_back relies on its edge still being the last one, and
        // lowering nNextID by 2 frees the two IDs for the next nodes.
        graph.vEdges.pop_back();
        graph.nNextID -= 2;
        graph.bIsEmpty = bWasEmpty;
    }
    return false;
}

bool SupportForestGenerator::AddSupportBetweenPoints(const V3f& Pin, bool bPSurfaceIn, const V3f& Qin,
                                                     bool bQSurfaceIn, std::shared_ptr<SurfaceChange> pChange,
                                                     bool bTestClearance)
{
    if (!m_pGraph || !m_pSurface) {
        return false;
    }
    SupportPostGraph& graph = *m_pGraph;
    const V3f vUp = UpAxis();
    // 1. P is the upper point.
    V3f P = Pin, Q = Qin;
    bool bPSurface = bPSurfaceIn, bQSurface = bQSurfaceIn;
    // The surface flags travel with their points, otherwise the tip would be built at the wrong
    // end. Points of equal height keep the order they came in.
    if (HeightAboveGround(Q) > HeightAboveGround(P)) {
        std::swap(P, Q);
        std::swap(bPSurface, bQSurface);
    }
    // 2-3.
    if (bPSurface && !IsTipPointAboveFoot(P)) {
        return false;
    }
    if (bTestClearance) {
        // Surface ends are pulled in by one tip height, down from P and up from Q, so the contacts
        // with the object do not count as obstacles. With a tip height of 2, points at heights 20
        // and 5 are tested from 18 to 7.
        const V3f a = bPSurface ? P - vUp * m_fTipHeight : P;
        const V3f b = bQSurface ? Q + vUp * m_fTipHeight : Q;
        if (IsSegmentBlocked(a, b, PostSegment, -1.0f)) {
            return false;
        }
    }
    // 4. Existing ends. Both ends on one node would make a strut from the
    // node to itself.
    NodeHandle hUpper = graph.None();
    // Both ends are resolved before MakeTip or AddNode runs, so a point with no node near it is
    // refused while the graph is still unchanged.
    NodeHandle hLower = graph.None();
    if (!bPSurface) {
        hUpper = SnapToNode(P);
        if (hUpper == graph.None()) {
            return false;
        }
    }
    if (!bQSurface) {
        hLower = SnapToNode(Q);
        if (hLower == graph.None() || hLower == hUpper) {
            return false;
        }
    }
    // 5. A new tip at the upper point.
    std::vector<NodeHandle> vList;
    if (bPSurface) {
        vList.push_back(MakeTip(P, hUpper));
        if (m_pPolicy && m_pPolicy->GetSearchTipDirection()) {
            V3f vBetter;
            if (FindBestTipOffset(vList.front()->vPosition, hUpper->vPosition, GrowthConeAngle(), vBetter, false)) {
                graph.SetNodePosition(hUpper, vBetter);
            }
        }
    }
    // 6. A landing on the object at the lower point.
    NodeHandle hObject = graph.None();
    if (bQSurface) {
        // The landing mirrors a tip: a tip-radius node on the surface and a post-radius node one
        // tip height away, here above it. The post is then joined to that upper node, not to the
        // surface point.
        hObject = graph.AddNode(Q, m_fTipRadius);
        hObject->bIsObject = true;
        hLower = graph.AddNode(Q + vUp * m_fTipHeight, m_fPostRadius);
        graph.AddEdge(hLower, hObject, false);
        graph.Link(hLower, hObject);
    }
    // 7.
    graph.ConnectBranch(hUpper, hLower, m_fPostRadius, 4.0f * m_fPostRadius, &vList);
    return !vList.empty() && EmitGeometry(vList, pChange);
}

bool SupportForestGenerator::AddConnectorRod(const V3f& P, const V3f& Q, bool bToObject,
                                             std::shared_ptr<SurfaceChange> pChange, bool bTestClearance)
{
    if (!m_pGraph || !m_pSurface) {
        return false;
    }
    SupportPostGraph& graph = *m_pGraph;
    const V3f vUp = UpAxis();
    // 1. The rod leaves the snapped node horizontally toward Q.
    const NodeHandle hNode = SnapToNode(P);
    if (hNode == graph.None()) {
        return false;
    }
    const V3f vStart = hNode->vPosition;
    // Lifts or lowers Q along the up axis to the node's height. For a node at height 12 and Q at
    // 5, E is 7 above Q.
    V3f E = Q + vUp * (HeightAboveGround(vStart) - HeightAboveGround(Q));
    if (bToObject) {
        // 2. To the object; the rod tested stops two post radii short of it.
        V3f vNearest;
        unsigned tNearest = kInvalid;
        if (!m_pSurface->GetOctree().FindNearestPoint(E, vNearest, tNearest)) {
            return false;
        }
        // The nearest surface point can be higher or lower than the node, so a rod to the object
        // may end up tilted.
        E = vNearest;
        if (bTestClearance) {
            const V3f vRod = E - vStart;
            const float fLength = vRod.Length();
            // The full rod ends on the object and would be reported as blocked by its own contact.
            // With length 10 and post radius 0.5, the first 9 are tested; a rod shorter than two
            // post radii shrinks to its start point.
            const float fShort = std::max(0.0f, fLength - 2.0f * m_fPostRadius);
            const V3f vEnd = fLength > 0.0f ? vStart + vRod * (fShort / fLength) : vStart;
            if (IsSegmentBlocked(vStart, vEnd, RodSegment, -1.0f)) {
                return false;
            }
        }
    } else {
        // 3. To the nearest post at the node's height; none there is a refusal.
        const float fReach = 1.5f * (E - vStart - vUp * (E - vStart).Dot(vUp)).Length();
        std::vector<V3f> vCrossings;
        graph.FindPostCrossings(E, vCrossings, fReach, vUp);
        if (vCrossings.empty()) {
            return false;
        }
        V3f vBest = vCrossings.front();
        for (const V3f& c : vCrossings) {
            // Squared lengths order the crossings just as lengths would, without the roots. Only
            // the nearest one goes on to the clearance test; if the rod to it is blocked, the call
            // refuses instead of trying the next.
            if ((c - E).SquaredLength() < (vBest - E).SquaredLength()) {
                vBest = c;
            }
        }
        E = vBest;
        if (bTestClearance && IsSegmentBlocked(vStart, E, RodSegment, -1.0f)) {
            return false;
        }
    }
    // 4. The rod's far node rests on the node through a connector edge.
    const NodeHandle hRod = graph.AddNode(E, m_fPostRadius);
    // Entered among the parents, the rod's far node is seen by MaxIncidentEdgeAngle and
    // CanMoveNodeTo from now on. A level rod counts there as 90 degrees.
    hNode->vParents.push_back(hRod);
    graph.AddEdge(hRod, hNode, false)->nKind = 1;
    // 5.
    const std::vector<NodeHandle> vPath{hNode, hRod};
    lgASSERT(vPath.size() == 2);
    // The clearance test may have left its volume in this shared mesh, which would otherwise go to
    // the sink together with the rod.
    m_TestMesh.Clear(false);
    AppendRod(hNode->vPosition, hRod->vPosition, 0.75f * hNode->fRadius, 0.75f * hRod->fRadius, m_TestMesh);
    int nID = SupportPostGraph::InvalidTag;
    if (m_pGeometrySink == nullptr || !m_pGeometrySink->GenerateGeometry(m_TestMesh, pChange, nID)) {
        return false;
    }
    // The rod goes to the sink directly and not through EmitGeometry, so its single edge has to be
    // tagged here.
    const SupportPostGraph::EdgeHandle itEdge = graph.FindEdge(hRod, hNode);
    if (itEdge != graph.vEdges.end()) {
        itEdge->nTag = nID;
    }
    return true;
}

}  // namespace xgm
