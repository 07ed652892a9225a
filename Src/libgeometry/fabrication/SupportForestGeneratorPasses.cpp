// The tidying passes of a generation run: pruning, struts and bracing, and
// the search for a node that a strut or a rerouted post may join.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/ProgressMonitor.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportGenPolicy.h"

namespace xgm {

namespace {

// Tidies a grown support graph by rerouting long chains, adding struts under heavily loaded nodes
// and placing rod braces between posts. Pruning and strut generation follow one pattern: collect
// node handles from the shared graph, sort them into a fixed order, then ask one search for a node
// to join and let the graph make the link. Bracing instead walks finished posts from the ground up
// and looks sideways for crossings with other posts. The passes change the graph in place, so
// handles and paths are gathered before the changes begin. Without a graph and a surface the
// passes return at once.
typedef Wm4::Vector3f V3f;
const float kDegree = static_cast<float>(M_PI / 180.0);
// Least angle between a new strut and the links a node already has.
const float kMinLinkAngle = 10.0f * kDegree;

// Returns radians and expects unit vectors. Rounding can push the dot product of two parallel
// vectors slightly past 1, for which acos gives NaN, hence the clamp.
float AngleBetweenUnit(const V3f& a, const V3f& b) { return std::acos(std::max(-1.0f, std::min(1.0f, a.Dot(b)))); }

// Takes its argument by value so that the caller's vector keeps its length. A zero vector stays
// zero, which AngleBetweenUnit then sees as 90 degrees from everything.
V3f UnitOf(V3f v)
{
    v.Normalize();
    return v;
}

}  // namespace

// ---- connectable nodes ---------------------------------------------------------------------

SupportForestGenerator::NodeHandle SupportForestGenerator::FindConnectableNode(NodeHandle hNode, float fConeAngle,
                                                                               float fMaxDistance,
                                                                               bool bTestClearance)
{
    // Tries two sources in turn: join candidates in the order the graph gives them, then feet
    // ranked by a score. The first candidate that passes wins, and None() means that neither
    // source had one. The distance limit and the cone angle, in radians, are applied by the
    // graph's collectors, while the angle to existing links and the clearance are tested here.
    SupportPostGraph& graph = *m_pGraph;
    const V3f p = hNode->vPosition;
    // 1. The node's own links and their directions.
    std::vector<NodeHandle> vExcluded = hNode->vBranches;
    if (hNode->hNext != graph.None()) {
        vExcluded.push_back(hNode->hNext);
    }
    std::vector<V3f> vExcludedDirections;
    for (const NodeHandle& h : vExcluded) {
        vExcludedDirections.push_back(UnitOf(h->vPosition - p));
    }
    // A node without links accepts any direction, since the loop has nothing to compare with.
    const auto farEnoughFromLinks = [&](const V3f& vDirection) {
        for (const V3f& vExcludedDirection : vExcludedDirections) {
            if (AngleBetweenUnit(vDirection, vExcludedDirection) < kMinLinkAngle) {
                return false;
            }
        }
        return true;
    };
    // The angle test runs first because it only compares a few vectors; the segment test is
    // reached only by candidates that pass it, and only when bTestClearance is set.
    const auto acceptable = [&](const NodeHandle& hCandidate) {
        return farEnoughFromLinks(UnitOf(hCandidate->vPosition - p)) &&
               (!bTestClearance || !IsSegmentBlocked(p, hCandidate->vPosition, PostSegment, -1.0f));
    };

    // 2-3. Strut candidates, cheapest first.
    std::vector<NodeHandle> vCandidates;
    graph.CollectJoinCandidates(hNode, fConeAngle, fMaxDistance, vCandidates);
    for (const NodeHandle& hCandidate : vCandidates) {
        // A node that is already linked must not be joined a second time.
        if (std::find(vExcluded.begin(), vExcluded.end(), hCandidate) != vExcluded.end()) {
            continue;
        }
        if (acceptable(hCandidate)) {
            return hCandidate;
        }
    }

    // 4. Nodes resting on a terminator, near ones and those away from the
    // node's links first; a foot on the ground is preferred to one on the object.
    std::vector<NodeHandle> vFeet;
    graph.CollectTerminatorCandidates(p, -UpAxis(), fConeAngle, fMaxDistance, vFeet);
    struct Scored
    {
        NodeHandle h;
        float fScore;
    };
    // The score is the sum of a distance term and a direction term, and the lowest is tried first.
    // Example: a foot at a quarter of the farthest distance gets sqrt(0.25) = 0.5; if its closest
    // link is half the cone angle away, the direction term is 0.5 on an object and 0.25 on the
    // ground, so the totals are 1.0 and 0.75 and the ground foot goes first.
    std::vector<Scored> vScored;
    float fFarthest = 0.0f;
    for (const NodeHandle& h : vFeet) {
        // The farthest foot sets the scale, so the distance term runs from 0 to 1 whatever units
        // the model uses.
        fFarthest = std::max(fFarthest, (h->vPosition - p).Length());
    }
    for (const NodeHandle& h : vFeet) {
        const float fDistance = (h->vPosition - p).Length();
        // With no links to stay away from, the angle stays 0 and the direction term is simply w:
        // 0.5 for ground, 1 for an object.
        float fSmallest = 0.0f;
        if (!vExcludedDirections.empty()) {
            const V3f vDirection = UnitOf(h->vPosition - p);
            fSmallest = FLT_MAX;
            for (const V3f& vExcludedDirection : vExcludedDirections) {
                fSmallest = std::min(fSmallest, AngleBetweenUnit(vDirection, vExcludedDirection));
            }
        }
        const float w = h->hNext->bIsGround ? 0.5f : 1.0f;
        // The guard covers feet that all coincide with the node, where the division would be 0 /
        // 0.
        const float fNear = fFarthest > 0.0f ? std::sqrt(fDistance / fFarthest) : 0.0f;
        const float fAway = fConeAngle > 0.0f ? w * (1.0f - fSmallest / fConeAngle) : 0.0f;
        vScored.push_back(Scored{h, fNear + fAway});
    }
    std::stable_sort(vScored.begin(), vScored.end(), [](const Scored& a, const Scored& b) {
        if (a.fScore != b.fScore) {
            return a.fScore < b.fScore;
        }
        // Equal scores are settled by ID, so the result does not depend on the order in which the
        // feet were collected.
        return a.h->nID < b.h->nID;
    });
    for (const Scored& s : vScored) {
        // The node itself has to be ruled out by hand: its direction is the zero vector, which
        // passes the angle test. Linked nodes elsewhere need no such check, because their
        // direction lies at angle 0 from an excluded one and acceptable() refuses them.
        if (s.h != hNode && acceptable(s.h)) {
            return s.h;
        }
    }
    // 5.
    return graph.None();
}

// ---- pruning ------------------------------------------------------------------------------

bool SupportForestGenerator::IsWorthRerouting(NodeHandle hNode, NodeHandle hChainEnd, NodeHandle hTarget)
{
    // A reroute must save clearly more than it costs: the drop to the target has to be under 70%
    // of the drop to the chain end. With a chain end 10 lower, a target 6 lower qualifies (7 > 6)
    // and one 8 lower does not.
    return std::fabs(hNode->fY - hChainEnd->fY) * 0.7f > std::fabs(hNode->fY - hTarget->fY);
}

// Returns true only if at least one chain was rerouted, so a caller can tell whether the pass
// changed anything.
bool SupportForestGenerator::PruneBranches(const std::string& sPassText)
{
    if (!m_pGraph || !m_pSurface) {
        return false;
    }
    SupportPostGraph& graph = *m_pGraph;
    // 1-2. Free nodes that hang on a chain, highest first (equal heights:
    // higher ID first).
    std::vector<NodeHandle> vCandidates;
    for (NodeHandle h = graph.Nodes.begin(); h != graph.None(); ++h) {
        // Tips and terminators are fixed ends, and a node without parents carries nothing from
        // above, so none of these is a candidate.
        if (!h->bIsTip && !h->bIsGround && !h->bIsObject && h->hNext != graph.None() && !h->vParents.empty()) {
            vCandidates.push_back(h);
        }
    }
    std::stable_sort(vCandidates.begin(), vCandidates.end(), [](const NodeHandle& a, const NodeHandle& b) {
        if (a->fY != b->fY) {
            return a->fY > b->fY;
        }
        return a->nID > b->nID;
    });
    // 3.
    const unsigned nCount = static_cast<unsigned>(vCandidates.size());
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(0u, nCount, std::string("Pruning...") + sPassText);
    }
    // 4. Reroutes.
    const float fCone = GrowthConeAngle();
    std::vector<NodeHandle> vRemoved;
    int nRerouted = 0;
    for (unsigned j = 0; j < nCount; ++j) {
        const NodeHandle hNode = vCandidates[j];
        if (m_pProgress != nullptr && j % 25 == 0) {
            m_pProgress->SetCurrentStep(j);
        }
        // An earlier reroute may have cut the chain this node belonged to, which leaves it without
        // a next node.
        if (hNode->hNext == graph.None()) {
            continue;
        }
        const NodeHandle hTarget = FindConnectableNode(hNode, fCone, 100.0f * m_fPostRadius, true);
        // A target without a next node has no way down of its own, so hanging a chain on it would
        // gain nothing.
        if (hTarget == graph.None() || hTarget->hNext == graph.None() || graph.IsBelow(hNode, hTarget)) {
            continue;
        }
        const NodeHandle hChainEnd = graph.FindChainEnd(hNode);
        if (IsWorthRerouting(hNode, hChainEnd, hTarget)) {
            // The old chain is cut before the new link is made. Cut nodes are only noted in
            // vRemoved, because vCandidates may still hold their handles and later rounds read
            // them.
            graph.CutChain(hNode, hChainEnd, &vRemoved);
            graph.ConnectSubdivided(hNode, hTarget, m_fPostRadius, 2.0f * m_fPostRadius);
            ++nRerouted;
        }
    }
    // 5. The cut-off chain nodes, once nothing links them any more.
    for (const NodeHandle& h : vRemoved) {
        // A cut node may have gained links from later reroutes, so its links are checked again
        // here and only a fully isolated one is deleted.
        if (!h->bIsGround && !h->bIsTip && !h->bIsObject && h->hNext == graph.None() && h->vParents.empty() &&
            h->vBranches.empty()) {
            graph.RemoveNode(h);
        }
    }
    return nRerouted > 0;
}

// ---- struts --------------------------------------------------------------------------------

void SupportForestGenerator::GenerateStruts()
{
    if (!m_pGraph || !m_pSurface) {
        return;
    }
    SupportPostGraph& graph = *m_pGraph;
    // 1.
    graph.AssignTreeIDs();
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(0u, 1u, std::string("Generating struts..."));
    }
    // 2. Loaded nodes, highest first, then the most loaded, then higher ID.
    std::vector<NodeHandle> vLoaded;
    for (NodeHandle h = graph.Nodes.begin(); h != graph.None(); ++h) {
        // Entry needs a load above the threshold, but work below goes on while the load is at or
        // above it. With a threshold of 10, a node enters at 11 and is finished at 9.
        if (h->nSupportedCount > m_nStrutThreshold && !h->bIsGround && !h->bIsObject) {
            vLoaded.push_back(h);
        }
    }
    std::stable_sort(vLoaded.begin(), vLoaded.end(), [](const NodeHandle& a, const NodeHandle& b) {
        if (a->fY != b->fY) {
            return a->fY > b->fY;
        }
        if (a->nSupportedCount != b->nSupportedCount) {
            return a->nSupportedCount > b->nSupportedCount;
        }
        return a->nID > b->nID;
    });
    // 3. The head of the list gets struts until its load falls below the threshold.
    const unsigned n = static_cast<unsigned>(vLoaded.size());
    const float fCone = GrowthConeAngle();
    unsigned k = 0;
    size_t nHead = 0;
    // The same head is taken again after a strut, so one node can receive several. It leaves the
    // list when its load is under the threshold or no target is left.
    while (nHead < vLoaded.size()) {
        if (m_pProgress != nullptr && k % 25 == 0) {
            m_pProgress->SetTextArgs(k + 1, n);
            m_pProgress->SetProgress(k + 1, n, std::string("Generating struts... (%1/%2)"));
        }
        ++k;
        const NodeHandle hNode = vLoaded[nHead];
        // The load is read afresh, since struts given to earlier nodes may have changed it after
        // the list was sorted.
        if (hNode->nSupportedCount < m_nStrutThreshold) {
            ++nHead;
            continue;
        }
        // The reach is 25 post radii, a quarter of what pruning allows: for a radius of 0.5 that
        // is 12.5 against 50.
        const NodeHandle hTarget = FindConnectableNode(hNode, fCone, 25.0f * m_fPostRadius, true);
        if (hTarget == graph.None()) {
            ++nHead;
            continue;
        }
        graph.ConnectBranch(hNode, hTarget, m_fPostRadius, 2.0f * m_fPostRadius);
        if (hNode->nSupportedCount < m_nStrutThreshold) {
            ++nHead;
        }
    }
    // 4.
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(1u, 1u, std::string("Done strut generation!"));
    }
}

// ---- bracing -------------------------------------------------------------------------------

bool SupportForestGenerator::FindBraceTarget(const V3f& vPoint, float fMinDistance, float fMaxDistance, V3f& vOut)
{
    // 1-2. Crossings of other posts at the point's height, nearest first; the
    // point's own post lies closer than the least distance.
    std::vector<V3f> vCrossings;
    m_pGraph->FindPostCrossings(vPoint, vCrossings, fMaxDistance, UpAxis());
    const float fMin2 = fMinDistance * fMinDistance;
    // Squared lengths give the same order as lengths without the root. With a least distance of 5,
    // a crossing 3 away (9 < 25) is dropped and one exactly 5 away is kept.
    vCrossings.erase(std::remove_if(vCrossings.begin(), vCrossings.end(),
                                    [&](const V3f& q) { return (q - vPoint).SquaredLength() < fMin2; }),
                     vCrossings.end());
    std::stable_sort(vCrossings.begin(), vCrossings.end(), [&](const V3f& a, const V3f& b) {
        return (a - vPoint).SquaredLength() < (b - vPoint).SquaredLength();
    });
    // 3. The first that a rod reaches.
    for (const V3f& q : vCrossings) {
        // vOut is written only on success; when false is returned the caller's vector is
        // unchanged.
        if (!IsSegmentBlocked(vPoint, q, RodSegment, -1.0f)) {
            vOut = q;
            return true;
        }
    }
    return false;
}

void SupportForestGenerator::GenerateBracing()
{
    if (!m_pGraph || !m_pSurface || !m_pPolicy) {
        return;
    }
    SupportPostGraph& graph = *m_pGraph;
    // 1.
    graph.AssignTreeIDs();
    const float fSpacing = m_pPolicy->GetBraceSpacing() * m_fMillimetre;
    const float fMinDistance = 2.5f * m_fPostRadius;
    const float fMaxDistance = 250.0f * m_fMillimetre;
    // A spacing of zero would keep the climbing loop below from advancing, and it would run
    // forever. The negated comparison also turns away NaN.
    if (!(fSpacing > 0.0f)) {
        return;
    }
    // 2. Each post from the ground end up.
    std::vector<SupportPostGraph::Path> vPaths;
    // The paths are taken once, before any brace is added, so new braces are not themselves walked
    // as posts.
    graph.ExtractPaths(vPaths, false);
    for (const SupportPostGraph::Path& path : vPaths) {
        // The path is reversed so that index 0 is its lower end and rising indices climb the post.
        std::vector<NodeHandle> vNodes(path.vNodes.rbegin(), path.vNodes.rend());
        const size_t n = vNodes.size();
        if (n < 2) {
            continue;
        }
        // 2.1 A brace just above the foot. Its free end is made only when a
        // target was found, so that no stray node is left behind.
        if (vNodes[0]->bIsGround && n > 2) {
            // The brace starts halfway between the second and third nodes, which keeps it clear of
            // the segment that ends in the ground node. Nodes at heights 2 and 10 give a start at
            // 6.
            const V3f vMid = (vNodes[1]->vPosition + vNodes[2]->vPosition) * 0.5f;
            V3f q;
            if (FindBraceTarget(vMid, fMinDistance, fMaxDistance, q)) {
                const NodeHandle hMid = graph.AddNode(vMid, m_fPostRadius);
                const NodeHandle hTarget = graph.AddNode(q, m_fPostRadius);
                graph.AddEdge(hMid, hTarget, false)->nKind = 1;
            }
        }
        // 2.2 Braces every spacing up the post.
        if (!(std::fabs(vNodes.front()->fY - vNodes.back()->fY) > fSpacing)) {
            continue;
        }
        size_t nFrom = 1;
        for (;;) {
            float fSum = 0.0f;
            size_t j = nFrom;
            // Braces sit on existing nodes, so the real gap is the first node step that reaches
            // the spacing. With spacing 10 and node heights 0, 1, 5, 9, 13, 17, the sum from
            // height 1 goes 4, 8, 12 and the brace lands at 13.
            while (j + 1 < n && fSum < fSpacing) {
                fSum += std::fabs(vNodes[j + 1]->fY - vNodes[j]->fY);
                ++j;
            }
            // Reaching the last node ends the climb, so the top of a post gets no brace.
            if (j + 1 >= n) {
                break;
            }
            const NodeHandle hBrace = vNodes[j];
            V3f q;
            if (FindBraceTarget(hBrace->vPosition, fMinDistance, fMaxDistance, q)) {
                const NodeHandle hTarget = graph.AddNode(q, m_fPostRadius);
                // The crossing node is entered as a parent by hand here, whereas the foot brace
                // above adds only an edge.
                hBrace->vParents.push_back(hTarget);
                graph.AddEdge(hTarget, hBrace, false)->nKind = 1;
            }
            // Counting restarts at this node even when no target was found, so a failed place is
            // skipped and not retried.
            nFrom = j;
        }
    }
}

}  // namespace xgm
