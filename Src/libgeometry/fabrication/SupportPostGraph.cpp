/*
 * Keeps a support structure as nodes chained downward, together with a separate list of the
 * segments between them. Basic edits change one side or the other, while ConnectSubdivided,
 * ConnectBranch and CutChain change links and edges together. Queries scan the nodes or edges
 * linearly or follow the links, and chain walks are bounded by the node count. Tree numbers from
 * AssignTreeIDs have to be in place before CollectJoinCandidates, which skips nodes numbered 0.
 */
#include "fabrication/SupportPostGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "base/DebugAssert.h"
#include "mesh/changes/MeshTransform.h"

namespace xgm {

namespace {

typedef SupportPostGraph::NodeHandle NodeHandle;

// Removes the first occurrence of the value; false when there is none.
bool EraseFirst(std::vector<NodeHandle>& vList, NodeHandle hValue)
{
    const auto it = std::find(vList.begin(), vList.end(), hValue);
    if (it == vList.end()) {
        return false;
    }
    vList.erase(it);
    return true;
}

// The angle between two directions, from the clamped cosine of their unit vectors.
float AngleBetween(Wm4::Vector3f vA, Wm4::Vector3f vB)
{
    vA.Normalize();
    vB.Normalize();
    // Rounding can leave the cosine of parallel vectors slightly above 1, for which acos gives no
    // number; hence the clamp.
    return std::acos(std::clamp(vA.Dot(vB), -1.0f, 1.0f));
}

// Segments of at most fStep over fDistance: the integer part of the ratio plus
// one, or 0 when the step gives no usable count (zero, negative past one
// step, not a number, or more segments than an int holds).
int SegmentCount(float fDistance, float fStep)
{
    const double dRatio = static_cast<double>(fDistance) / static_cast<double>(fStep);
    if (!std::isfinite(dRatio) || dRatio >= static_cast<double>(INT_MAX - 1) || dRatio <= -1.0) {
        return 0;
    }
    // A distance of 10 with a step of 3 gives 4 segments of 2.5. An exact multiple also gets one
    // more: 9 over 3 gives 4 segments of 2.25.
    return static_cast<int>(dRatio) + 1;
}

}  // namespace

bool SupportPostGraph::TopOrder::operator()(const NodeHandle& a, const NodeHandle& b) const
{
    const bool bNaNa = std::isnan(a->fY);
    const bool bNaNb = std::isnan(b->fY);
    // The set needs a strict weak order. Plain comparisons would make a height that is not a
    // number equivalent to every other height, so such nodes are put last explicitly.
    if (bNaNa != bNaNb) {
        return bNaNb;
    }
    if (!bNaNa && a->fY != b->fY) {
        return a->fY > b->fY;
    }
    // The ID separates tops of equal height; without it the set would take the second one for a
    // duplicate and drop it.
    return a->nID < b->nID;
}

SupportPostGraph::SupportPostGraph() = default;

SupportPostGraph::~SupportPostGraph() = default;

float SupportPostGraph::HeightOf(const Wm4::Vector3f& vPosition) const
{
    return (vPosition - BaseFrame.GetOrigin()).Dot(BaseFrame.GetZAxis());
}

// ---- construction and basic edits ---------------------------------------------------------

SupportPostGraph::NodeHandle SupportPostGraph::AddNode(const Wm4::Vector3f& vPosition, float fRadius)
{
    lgASSERT_AS(std::fabs(vPosition[0]) < 999999.0f, "fabs(vPos[0]) < 999999.0f");
    Nodes.emplace_back();
    const NodeHandle hNode = std::prev(Nodes.end());
    hNode->nID = nNextID++;
    hNode->vPosition = vPosition;
    hNode->fY = HeightOf(vPosition);
    hNode->fRadius = fRadius;
    hNode->hSelf = hNode;
    // A default-made iterator is not the list's end, so the link has to be set to None() before
    // any walk compares it.
    hNode->hNext = None();
    return hNode;
}

void SupportPostGraph::SetNodePosition(NodeHandle hNode, const Wm4::Vector3f& vPosition)
{
    // The tops are ordered by height: a top leaves the set while its height changes.
    const auto itTop = TerminatorTops.find(hNode);
    // The set finds by height and ID, not by handle, so the handle is compared as well before the
    // entry counts as this node.
    const bool bTop = itTop != TerminatorTops.end() && *itTop == hNode;
    if (bTop) {
        TerminatorTops.erase(itTop);
    }
    hNode->vPosition = vPosition;
    hNode->fY = HeightOf(vPosition);
    if (bTop) {
        TerminatorTops.insert(hNode);
    }
}

SupportPostGraph::EdgeHandle SupportPostGraph::AddEdge(NodeHandle hFrom, NodeHandle hTo, bool bInitial)
{
    // Only the direct lower node is updated, so totals come out right when edges are added from
    // the top down: a chain of three new nodes then counts 0, 1, 2.
    hTo->nSupportedCount += hFrom->nSupportedCount + 1;
    vEdges.push_back(Edge{hFrom, hTo, InvalidTag, 0});
    if (!bInitial) {
        bIsEmpty = false;
    }
    return std::prev(vEdges.end());
}

void SupportPostGraph::Link(NodeHandle hFrom, NodeHandle hTo)
{
    lgASSERT_AS(hTo->fY <= hFrom->fY, "to->fY <= from->fY");
    // A next node that hFrom had before still lists hFrom as a parent, so an old link has to be
    // undone first.
    hFrom->hNext = hTo;
    hTo->vParents.push_back(hFrom);
}

void SupportPostGraph::AddBranch(NodeHandle hFrom, NodeHandle hTo)
{
    lgASSERT_AS(hTo->fY <= hFrom->fY, "to->fY <= from->fY");
    // The owner is listed when its first branch is added, so further branches make no second
    // entry.
    if (hFrom->vBranches.empty()) {
        vBranchOwners.push_back(hFrom);
    }
    hFrom->vBranches.push_back(hTo);
}

void SupportPostGraph::AddTerminatorTop(NodeHandle hNode) { TerminatorTops.insert(hNode); }

void SupportPostGraph::RemoveNode(NodeHandle hNode)
{
    if (hNode == None()) {
        return;
    }
    const auto itTop = TerminatorTops.find(hNode);
    if (itTop != TerminatorTops.end() && *itTop == hNode) {
        TerminatorTops.erase(itTop);
    }
    // A removed owner left in the list would be walked by ExtractPaths.
    vBranchOwners.erase(std::remove(vBranchOwners.begin(), vBranchOwners.end(), hNode), vBranchOwners.end());
    // The erase comes last because the lookup in the tops reads the node's height and ID. Every
    // handle to the node is invalid from here on.
    Nodes.erase(hNode);
}

bool SupportPostGraph::RemoveEdge(NodeHandle hFrom, NodeHandle hTo, bool bUnlink)
{
    const EdgeHandle itEdge = FindEdge(hFrom, hTo);
    if (itEdge == vEdges.end()) {
        return false;
    }
    if (bUnlink) {
        if (hFrom->hNext == hTo) {
            hFrom->hNext = None();
        } else {
            EraseFirst(hFrom->vBranches, hTo);
        }
        // For a branch this usually finds nothing, since AddBranch makes no parent entry; a
        // missing entry is simply ignored.
        EraseFirst(hTo->vParents, hFrom);
    }
    vEdges.erase(itEdge);
    return true;
}

// ---- queries ----------------------------------------------------------------------------

SupportPostGraph::EdgeHandle SupportPostGraph::FindEdge(NodeHandle hFrom, NodeHandle hTo)
{
    return std::find_if(vEdges.begin(), vEdges.end(),
                        [&](const Edge& edge) { return edge.hFrom == hFrom && edge.hTo == hTo; });
}

SupportPostGraph::NodeHandle SupportPostGraph::FindNearestNode(const Wm4::Vector3f& vPoint, bool bFreeOnly)
{
    NodeHandle hBest = None();
    float fBest = 0.0f;
    for (NodeHandle h = Nodes.begin(); h != Nodes.end(); ++h) {
        if (bFreeOnly && (h->bIsTip || h->bIsGround || h->bIsObject)) {
            continue;
        }
        const float fDistance = (h->vPosition - vPoint).SquaredLength();
        // Squared distances order the same way as distances. The strict comparison keeps the
        // earlier node on a tie, and the test for None() admits the first candidate at whatever
        // distance.
        if (hBest == None() || fDistance < fBest) {
            hBest = h;
            fBest = fDistance;
        }
    }
    return hBest;
}

SupportPostGraph::NodeHandle SupportPostGraph::FindChainEnd(NodeHandle hNode)
{
    // A chain's top has no parent and a junction has several; both are returned at once, without a
    // walk.
    if (hNode->vParents.size() != 1) {
        return hNode;
    }
    NodeHandle hCur = hNode;
    for (size_t nStep = 0; nStep < WalkLimit(); ++nStep) {
        const NodeHandle hNext = hCur->hNext;
        if (hNext == None()) {
            return hCur;
        }
        // In a chain A, B, C, D where D has a second parent, starting at B passes C and returns D.
        if (hNext->vParents.size() != 1) {
            return hNext;
        }
        hCur = hNext;
    }
    return hCur;
}

bool SupportPostGraph::IsBelow(NodeHandle hNode, NodeHandle hTarget)
{
    // Depth first, the next node before the branches in order.
    std::vector<NodeHandle> vStack{hNode};
    std::unordered_set<const Node*> visited;
    while (!vStack.empty()) {
        const NodeHandle h = vStack.back();
        vStack.pop_back();
        if (h == hTarget) {
            return true;
        }
        // List iterators have no standard hash, so nodes are remembered by address, which is
        // stable in a list. The check keeps shared or cyclic links from being followed twice.
        if (!visited.insert(&*h).second) {
            continue;
        }
        // The stack reverses the order, so the branches go on last to first and the next node
        // after them, to be taken first.
        for (auto it = h->vBranches.rbegin(); it != h->vBranches.rend(); ++it) {
            vStack.push_back(*it);
        }
        if (h->hNext != None()) {
            vStack.push_back(h->hNext);
        }
    }
    return false;
}

void SupportPostGraph::CollectCandidatesBelow(const Wm4::Vector3f& vPoint, float fAngle, float fMaxDistance,
                                              std::vector<NodeHandle>& vOut, bool bAllowObject, bool bAllowGround)
{
    const float fHeight = HeightOf(vPoint);
    const float fCosAngle = std::cos(fAngle);
    const Wm4::Vector3f vDown = -BaseFrame.GetZAxis();
    for (NodeHandle h = Nodes.begin(); h != Nodes.end(); ++h) {
        if (h->bIsTip || (h->bIsGround && !bAllowGround) || (h->bIsObject && !bAllowObject) || h->fY > fHeight) {
            continue;
        }
        Wm4::Vector3f vDirection = h->vPosition - vPoint;
        if (vDirection.Length() > fMaxDistance) {
            continue;
        }
        vDirection.Normalize();
        // Cosines fall as angles grow, so a larger dot product means a smaller angle: with a limit
        // of 45 degrees (0.707), a direction with 0.8, about 37 degrees off, is accepted.
        if (fCosAngle < vDirection.Dot(vDown)) {
            vOut.push_back(h);
        }
    }
}

void SupportPostGraph::CollectJoinCandidates(NodeHandle hNode, float fMaxAngle, float fMaxDistance,
                                             std::vector<NodeHandle>& vOut)
{
    struct Candidate
    {
        NodeHandle h;
        float fDistance;
        float fAngle;
        float fCost;
    };
    const Wm4::Vector3f vDown = -BaseFrame.GetZAxis();
    std::vector<Candidate> vCandidates;
    float fFarthest = 0.0f;
    for (NodeHandle q = Nodes.begin(); q != Nodes.end(); ++q) {
        if (q == hNode || q->nTreeID == 0 || q->bIsTip || q->bIsGround || q->bIsObject || q->fY > hNode->fY) {
            continue;
        }
        // Nodes directly above a ground or object node are passed over too, so a join does not
        // land on the upper end of a final segment.
        if (q->hNext != None() && (q->hNext->bIsGround || q->hNext->bIsObject)) {
            continue;
        }
        const Wm4::Vector3f vDirection = q->vPosition - hNode->vPosition;
        const float fAngle = AngleBetween(vDirection, vDown);
        const float fDistance = vDirection.Length();
        // The angle limit is inclusive and the distance limit exclusive; the negated form also
        // rejects a distance that is not a number.
        if (fAngle > fMaxAngle || !(fDistance < fMaxDistance)) {
            continue;
        }
        vCandidates.push_back(Candidate{q, fDistance, fAngle, 0.0f});
        // The costs are relative to the farthest accepted candidate, which is known only after
        // this loop, so they are worked out in a second pass.
        fFarthest = std::max(fFarthest, fDistance);
    }
    // Near and steep joins are cheap; a join back into the node's own tree costs double.
    for (Candidate& c : vCandidates) {
        // With the farthest candidate at 4, one at distance 1 gets 0.5 here. The guard covers the
        // case where every candidate lies at the node itself.
        const float fNear = fFarthest > 0.0f ? std::sqrt(c.fDistance / fFarthest) : 0.0f;
        const float fSteep = fMaxAngle > 0.0f ? 0.5f * (1.0f - c.fAngle / fMaxAngle) : 0.5f;
        c.fCost = fNear + fSteep;
        if (c.h->nTreeID == hNode->nTreeID) {
            c.fCost *= 2.0f;
        }
    }
    std::stable_sort(vCandidates.begin(), vCandidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.fCost != b.fCost) {
            return a.fCost < b.fCost;
        }
        // Equal costs are settled by ID, so the order does not depend on how the nodes stand in
        // the list.
        return a.h->nID < b.h->nID;
    });
    for (const Candidate& c : vCandidates) {
        vOut.push_back(c.h);
    }
}

void SupportPostGraph::CollectTerminatorCandidates(const Wm4::Vector3f& vApex, const Wm4::Vector3f& vAxis,
                                                   float fAngle, float fMaxDistance, std::vector<NodeHandle>& vOut)
{
    for (NodeHandle h = Nodes.begin(); h != Nodes.end(); ++h) {
        if (h->hNext == None() || !(h->hNext->bIsGround || h->hNext->bIsObject)) {
            continue;
        }
        const Wm4::Vector3f vOffset = h->vPosition - vApex;
        // The dot product drops nodes behind the plane through the apex, so an angle above 90
        // degrees widens nothing further. Unlike in CollectCandidatesBelow, a node exactly on the
        // angle limit is accepted.
        if (vOffset.Length() > fMaxDistance || vOffset.Dot(vAxis) < 0.0f) {
            continue;
        }
        if (AngleBetween(vOffset, vAxis) <= fAngle) {
            vOut.push_back(h);
        }
    }
}

void SupportPostGraph::FindPostCrossings(const Wm4::Vector3f& vPoint, std::vector<Wm4::Vector3f>& vOut,
                                         float fRadius, const Wm4::Vector3f& vUp)
{
    // With the world Y axis as up each height is exactly the y coordinate.
    const float fPoint = vPoint.Dot(vUp);
    for (const Edge& edge : vEdges) {
        // This leaves out segments that start at a chain's top and those whose lower node ends its
        // chain, such as tips and feet.
        if (edge.hFrom->vParents.empty() || edge.hTo->hNext == None()) {
            continue;
        }
        const Wm4::Vector3f& vFrom = edge.hFrom->vPosition;
        const Wm4::Vector3f& vTo = edge.hTo->vPosition;
        const float fFrom = vFrom.Dot(vUp);
        const float fTo = vTo.Dot(vUp);
        if (!(fPoint <= fFrom && fPoint >= fTo)) {
            continue;
        }
        Wm4::Vector3f vCrossing;
        if (fPoint == fFrom) {
            vCrossing = vFrom;
        } else if (fPoint == fTo) {
            vCrossing = vTo;
        } else {
            // From height 10 to 4, a point at 7 gives t = 3 / 6 = 0.5, the middle of the segment.
            // SupportPostCrossingIndex promises identical results, so this arithmetic and its
            // filters must change in both places together.
            const float t = (fFrom - fPoint) / (fFrom - fTo);
            vCrossing = vFrom + (vTo - vFrom) * t;
        }
        if ((vCrossing - vPoint).Length() < fRadius) {
            vOut.push_back(vCrossing);
        }
    }
}

// ---- structure edits ----------------------------------------------------------------------

void SupportPostGraph::Subdivide(NodeHandle hUpper, NodeHandle hLower, float fRadius, int nSegments,
                                 bool bBranchFirst, std::vector<NodeHandle>* pOut)
{
    const Wm4::Vector3f vUpper = hUpper->vPosition;
    const Wm4::Vector3f vLower = hLower->vPosition;
    NodeHandle hPrev = hUpper;
    for (int i = 1; i <= nSegments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(nSegments);
        // With 4 segments from height 8 to 0, new nodes arise at 6, 4 and 2. The last step uses
        // hLower itself, so the chain ends on the existing node and not on a copy.
        const NodeHandle hTarget = i == nSegments ? hLower : AddNode(vUpper * (1.0f - t) + vLower * t, fRadius);
        if (pOut != nullptr) {
            pOut->push_back(hTarget);
        }
        // The edge is stored directly, not through AddEdge, so neither supported counts nor
        // bIsEmpty change here.
        vEdges.push_back(Edge{hPrev, hTarget, InvalidTag, 0});
        // As a branch, the first segment leaves hUpper's next node in place and gives its lower
        // node no parent entry. With a single segment that lower node is hLower.
        if (bBranchFirst && i == 1) {
            AddBranch(hPrev, hTarget);
        } else {
            Link(hPrev, hTarget);
        }
        hPrev = hTarget;
    }
}

void SupportPostGraph::ConnectSubdivided(NodeHandle hUpper, NodeHandle hLower, float fRadius, float fMaxStep,
                                         std::vector<NodeHandle>* pOut)
{
    if (pOut != nullptr) {
        // The upper node is listed before the step is checked, so an unusable step still yields a
        // list of one node.
        pOut->push_back(hUpper);
    }
    const int nSegments = SegmentCount((hUpper->vPosition - hLower->vPosition).Length(), fMaxStep);
    if (nSegments <= 0) {
        return;
    }
    Subdivide(hUpper, hLower, fRadius, nSegments, false, pOut);
}

int SupportPostGraph::ConnectBranch(NodeHandle hUpper, NodeHandle hLower, float fRadius, float fMaxStep,
                                    std::vector<NodeHandle>* pOut)
{
    if (pOut != nullptr) {
        pOut->push_back(hUpper);
    }
    const int nSegments = SegmentCount((hUpper->vPosition - hLower->vPosition).Length(), fMaxStep);
    if (nSegments <= 0) {
        return 0;
    }
    Subdivide(hUpper, hLower, fRadius, nSegments, true, pOut);
    // hLower can be without parents here only after a single-segment branch, because longer ones
    // link into it. If it stands just above a ground or object node, that node is listed as well,
    // which takes the list down to the terminator.
    if (pOut != nullptr && hLower->vParents.empty() && hLower->hNext != None() &&
        (hLower->hNext->bIsGround || hLower->hNext->bIsObject)) {
        pOut->push_back(hLower->hNext);
    }

    // Half of what the upper node carries now goes down the branch.
    const int nHalf = hUpper->nSupportedCount / 2;
    NodeHandle h = hUpper;
    // A count of 5 gives a half of 2, so a chain with 5, 6 and 7 goes to 3, 4 and 5. The nodes of
    // the branch gain nothing here; the caller gets the half back to pass on.
    for (size_t nStep = 0; nStep < WalkLimit() && h != None(); ++nStep) {
        h->nSupportedCount -= nHalf;
        h = h->hNext;
    }
    return nHalf;
}

void SupportPostGraph::CutChain(NodeHandle hUpper, NodeHandle hLower, std::vector<NodeHandle>* pOut)
{
    // Direct neighbours have no nodes between them, so one edge and the link are all there is to
    // cut, and nothing is listed in the output.
    if (hUpper->hNext == hLower) {
        const EdgeHandle itEdge = FindEdge(hUpper, hLower);
        if (itEdge != vEdges.end()) {
            vEdges.erase(itEdge);
        }
        hUpper->hNext = None();
        lgASSERT_AS(EraseFirst(hLower->vParents, hUpper), "found != hFrom->vParents.end()");
        return;
    }
    if (hUpper->hNext == None()) {
        return;
    }

    std::vector<NodeHandle> vBetween;
    std::vector<Edge> vBetweenEdges;
    NodeHandle hPrev = hUpper;
    // For a chain U, A, B, L this collects A and B with the edges U to A and A to B. The edge from
    // B to L is handled separately below.
    for (NodeHandle h = hUpper->hNext; h != None() && h != hLower && vBetween.size() < WalkLimit(); h = h->hNext) {
        vBetween.push_back(h);
        vBetweenEdges.push_back(Edge{hPrev, h, InvalidTag, 0});
        hPrev = h;
    }
    DetachNodes(vBetween, vBetweenEdges, pOut);
    const NodeHandle hLast = vBetween.back();
    // Detaching cleared the links but kept the nodes in the list, so the last handle is still
    // valid and its remaining edge can be found by its pair.
    const EdgeHandle itLast = FindEdge(hLast, hLower);
    lgASSERT_AS(itLast != vEdges.end(), "b2");
    if (itLast != vEdges.end()) {
        vEdges.erase(itLast);
    }
    hUpper->hNext = None();
    hUpper->vBranches.clear();
    lgASSERT_AS(EraseFirst(hLower->vParents, hLast), "found != hFrom->vParents.end()");
}

void SupportPostGraph::DetachNodes(const std::vector<NodeHandle>& vDetach, const std::vector<Edge>& vDetachEdges,
                                   std::vector<NodeHandle>* pOut)
{
    for (const Edge& edge : vDetachEdges) {
        // Each erase invalidates edge handles, so every edge is looked up afresh by its nodes. A
        // pair without an edge is reported and the rest are still processed.
        const EdgeHandle itEdge = FindEdge(edge.hFrom, edge.hTo);
        const bool bOK = itEdge != vEdges.end();
        lgASSERT(bOK);
        if (bOK) {
            vEdges.erase(itEdge);
        }
    }
    for (const NodeHandle& h : vDetach) {
        // Neighbours outside the list keep their links to these nodes, so the caller has to clear
        // those, as CutChain does for its two ends.
        h->hNext = None();
        h->vParents.clear();
        h->vBranches.clear();
        if (pOut != nullptr) {
            pOut->push_back(h);
        }
    }
}

void SupportPostGraph::AssignTreeIDs()
{
    int32_t nTree = 0;
    for (NodeHandle hRoot = Nodes.begin(); hRoot != Nodes.end(); ++hRoot) {
        if (!hRoot->bIsGround && !hRoot->bIsObject) {
            continue;
        }
        ++nTree;
        std::vector<NodeHandle> vStack{hRoot};
        // The visited set is new for each root and stops a cyclic parent chain from looping.
        std::unordered_set<const Node*> visited{&*hRoot};
        while (!vStack.empty()) {
            const NodeHandle h = vStack.back();
            vStack.pop_back();
            h->nTreeID = nTree;
            // Climbing through parents alone means a branch does not pull its owner into the tree.
            // Nodes that no root reaches keep the number they had.
            for (const NodeHandle& hParent : h->vParents) {
                if (visited.insert(&*hParent).second) {
                    vStack.push_back(hParent);
                }
            }
        }
    }
}

void SupportPostGraph::ApplyTransform(const MeshTransform& transform, bool bBackward)
{
    // The flag is inverted because the transform's argument is true for the forward direction.
    transform.TransformPoint(BaseFrame.GetOrigin(), !bBackward);
    for (Node& node : Nodes) {
        // Positions are written directly, not through SetNodePosition, so fY stays unchanged and
        // the order of TerminatorTops, which depends on it, remains valid.
        transform.TransformPoint(node.vPosition, !bBackward);
    }
}

}  // namespace xgm
