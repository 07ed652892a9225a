// Recovery of the nodes whose growth failed: wider searches, ground rays and
// the final strategies chosen by m_nAbortedMode.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/DebugAssert.h"
#include "fabrication/SupportForestGenerator.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {

namespace {

// Deals with nodes whose growth stopped before they reached support, by joining them to other
// nodes, dropping posts to the ground, or deleting them. The strategies share a few steps: a cone
// search sorted by distance, a projection onto the ground, the building of a foot, and a removal
// that unhooks a node from graph and front. Those that retry take the list of aborted nodes and
// put back what they could not place, so one stage feeds the next. Angles are held in degrees and
// converted to radians just where the geometry calls need them.
typedef Wm4::Vector3f V3f;
const float kDegree = static_cast<float>(M_PI / 180.0);
const float kMaxRecoveryAngle = 80.0f;

}  // namespace

// ---- shared steps -----------------------------------------------------------------------------

void SupportForestGenerator::NodesInConeByDistance(NodeHandle hNode, float fAngleDegrees, float fDistance,
                                                   bool bObjects, bool bGround, std::vector<NodeHandle>& vOut)
{
    // The output vector is cleared first, so callers can reuse one vector across many searches.
    // The node itself is taken out because it could otherwise be its own nearest target.
    vOut.clear();
    m_pGraph->CollectCandidatesBelow(hNode->vPosition, fAngleDegrees * kDegree, fDistance, vOut, bObjects, bGround);
    vOut.erase(std::remove(vOut.begin(), vOut.end(), hNode), vOut.end());
    const V3f p = hNode->vPosition;
    std::sort(vOut.begin(), vOut.end(), [&p](const NodeHandle& a, const NodeHandle& b) {
        const float da = (a->vPosition - p).SquaredLength();
        const float db = (b->vPosition - p).SquaredLength();
        // Ties in distance fall back to the ID, which keeps the choice of target repeatable.
        if (da != db) {
            return da < db;
        }
        return a->nID < b->nID;
    });
}

bool SupportForestGenerator::GroundPointAlong(const V3f& vPoint, const V3f& vDirection, V3f& vOut) const
{
    // The component of the direction along "down"; dividing the height by it gives the ray length.
    // At height 10, a unit direction 60 degrees off vertical has descent 0.5, so the ray is 20
    // long. The vector's length cancels out, so it need not be a unit vector. Level or rising rays
    // return false and leave vOut alone.
    const float fDescent = -vDirection.Dot(UpAxis());
    if (!(fDescent > 0.0f)) {
        return false;
    }
    vOut = vPoint + vDirection * (HeightAboveGround(vPoint) / fDescent);
    return true;
}

void SupportForestGenerator::ConnectToGround(NodeHandle hNode, const V3f& vGroundPoint)
{
    const NodeHandle hGround = m_pGraph->AddNode(vGroundPoint, m_fDiscRadius);
    hGround->bIsGround = true;
    // The foot's top at the disc height, or at the node's own height when the
    // node lies lower: the post never climbs to its foot.
    const float fAttach = std::min(m_fDiscHeight, std::max(0.0f, HeightAboveGround(hNode->vPosition)));
    const NodeHandle hAttach = m_pGraph->AddNode(vGroundPoint + UpAxis() * fAttach, m_fPostRadius);
    // The foot needs both calls: AddEdge makes the edge and Link ties the two nodes together. The
    // post is then attached to the upper node of the foot, not to the ground node.
    m_pGraph->AddEdge(hAttach, hGround, false);
    m_pGraph->Link(hAttach, hGround);
    m_pGraph->ConnectSubdivided(hNode, hAttach, m_fPostRadius, 2.0f * m_fPostRadius);
}

// After this call the handle is dead, so callers must drop their own copies of it first. The front
// entry goes while the handle is still valid.
void SupportForestGenerator::RemoveGrowthNode(NodeHandle hNode)
{
    m_Front.erase(hNode);
    // Edges still naming the node would dangle once it is gone.
    while (!hNode->vParents.empty()) {
        const NodeHandle hUpper = hNode->vParents.front();
        // If no edge can be removed, the parent entry is erased by hand. Without that the list
        // would not shrink and the loop would not end. The upper node's hNext is cleared only if
        // it really points here.
        if (!m_pGraph->RemoveEdge(hUpper, hNode, true)) {
            hNode->vParents.erase(hNode->vParents.begin());
            if (hUpper->hNext == hNode) {
                hUpper->hNext = m_pGraph->None();
            }
        }
    }
    if (hNode->hNext != m_pGraph->None()) {
        m_pGraph->RemoveEdge(hNode, hNode->hNext, true);
    }
    auto& vEdges = m_pGraph->vEdges;
    // A last sweep catches edges that no parent or next link led to, in either direction.
    vEdges.erase(std::remove_if(vEdges.begin(), vEdges.end(),
                                [&hNode](const SupportPostGraph::Edge& e) {
                                    return e.hFrom == hNode || e.hTo == hNode;
                                }),
                 vEdges.end());
    m_pGraph->RemoveNode(hNode);
}

// Casts rays downward in widening cones and returns the first ground point that is acceptable, so
// steep posts win over slanted ones. fConeAngle is in radians, and vGroundPoint is written only on
// success.
bool SupportForestGenerator::ProbeRelaxedDirection(const V3f& vPoint, float fConeAngle, bool bTestClearance,
                                                   V3f& vGroundPoint)
{
    const V3f vUp = UpAxis();
    V3f vFirst = m_GroundFrame.GetAxisX();
    V3f vSecond = m_GroundFrame.GetAxisY();
    // 1. Turn the frame about the up axis by the angle between its first axis
    // and the horizontal direction toward the ground frame's origin.
    V3f vToOrigin = m_GroundFrame.GetOrigin() - vPoint;
    vToOrigin -= vUp * vToOrigin.Dot(vUp);
    // A point straight above or below the origin has no horizontal direction to turn toward; its
    // length is 0 and the frame is used as it is.
    if (vToOrigin.Normalize() > 0.0f) {
        const float fTurn = std::acos(std::max(-1.0f, std::min(1.0f, vFirst.Dot(vToOrigin))));
        const Wm4::Matrix3f R(vUp, fTurn);
        vFirst = R * vFirst;
        vSecond = R * vSecond;
    }
    // 2-3. Three cones of 32 rays each.
    for (int i = 1; i <= 3; ++i) {
        // The openings are one, two and three thirds of the cone: for 45 degrees they are 15, 30
        // and 45.
        const float fOpen = static_cast<float>(i) / 3.0f * fConeAngle;
        const float t = std::tan(fOpen);
        for (int j = 0; j < 32; ++j) {
            // 32 steps of 11.25 degrees make one full turn.
            const float a = static_cast<float>(j) * 11.25f * kDegree;
            // One unit down plus tan(opening) sideways tilts the ray by exactly the opening angle.
            // This holds only if both frame axes are unit length and perpendicular to up, which
            // the angle comparison below reports on.
            V3f vDirection = vFirst * (std::cos(a) * t) + vSecond * (std::sin(a) * t) - vUp;
            vDirection.Normalize();
            const float fAngle = std::acos(std::max(-1.0f, std::min(1.0f, -vDirection.Dot(vUp))));
            if (std::fabs(fAngle - fOpen) > 0.0001f) {
                DebugPrintf("ANGLE %f  OPEN %f\n", fAngle, fOpen);
            }
            V3f vGround;
            if (!GroundPointAlong(vPoint, vDirection, vGround)) {
                continue;
            }
            if (!bTestClearance || !IsSegmentBlocked(vPoint, vGround, PostSegment, -1.0f)) {
                vGroundPoint = vGround;
                return true;
            }
        }
    }
    return false;
}

// ---- strategies --------------------------------------------------------------------------------

void SupportForestGenerator::HandleAborted_RelaxedTolerances(std::vector<NodeHandle>& vAborted)
{
    // Joins to other nodes are tested with half the normal clearance; the ground rays at the end
    // do not use this value.
    const float fRelaxed = 0.5f * m_fClearance;
    float fAngle = m_fMaxDraftAngle;
    std::vector<NodeHandle> vFound;
    for (int r = 0; r < 3 && !vAborted.empty(); ++r) {
        // Every round widens the cone by 5 degrees, up to the cap, and lengthens the reach. From a
        // draft angle of 45 the rounds use 50, 55 and 60 degrees with 20, 30 and 40 post radii.
        fAngle = std::min(kMaxRecoveryAngle, fAngle + 5.0f);
        std::vector<NodeHandle> vNodes;
        // Swapping empties vAborted, so only nodes that fail this round are put back and seen by
        // the next.
        vNodes.swap(vAborted);
        for (const NodeHandle& hNode : vNodes) {
            NodesInConeByDistance(hNode, fAngle, static_cast<float>(r + 2) * 10.0f * m_fPostRadius, true, false,
                                  vFound);
            bool bJoined = false;
            for (const NodeHandle& hTarget : vFound) {
                if (!IsSegmentBlocked(hNode->vPosition, hTarget->vPosition, PostSegment, fRelaxed)) {
                    m_pGraph->ConnectSubdivided(hNode, hTarget, m_fPostRadius, 2.0f * m_fPostRadius);
                    bJoined = true;
                    break;
                }
            }
            if (!bJoined) {
                vAborted.push_back(hNode);
            }
        }
    }
    if (vAborted.empty()) {
        return;
    }
    DebugPrintf("[HandleAborted_RelaxedTolerances] %d aborted remaining - trying to connect to ground \n",
                static_cast<int>(vAborted.size()));
    std::vector<NodeHandle> vNodes;
    vNodes.swap(vAborted);
    for (const NodeHandle& hNode : vNodes) {
        V3f vGround;
        // The ground probe goes back to the plain draft angle, not the widened one. Nodes that
        // fail here as well remain in vAborted for the caller.
        if (ProbeRelaxedDirection(hNode->vPosition, m_fMaxDraftAngle * kDegree, true, vGround)) {
            ConnectToGround(hNode, vGround);
        } else {
            vAborted.push_back(hNode);
        }
    }
}

void SupportForestGenerator::HandleAborted_IgnoreCollisions(std::vector<NodeHandle>& vAborted)
{
    if (vAborted.empty()) {
        return;
    }
    DebugPrintf("%d aborted remaining - search for connectable node, ignore collisions\n",
                static_cast<int>(vAborted.size()));
    std::vector<NodeHandle> vNodes;
    vNodes.swap(vAborted);
    std::vector<NodeHandle> vFound;
    for (const NodeHandle& hNode : vNodes) {
        // The search order makes front() the nearest node, and it is joined without a segment
        // test. A node is left over only if the cone holds nothing at all.
        NodesInConeByDistance(hNode, m_fMaxDraftAngle + 10.0f, 20.0f * m_fPostRadius, true, false, vFound);
        if (vFound.empty()) {
            vAborted.push_back(hNode);
        } else {
            m_pGraph->ConnectSubdivided(hNode, vFound.front(), m_fPostRadius, 2.0f * m_fPostRadius);
        }
    }
    if (vAborted.empty()) {
        return;
    }
    DebugPrintf("%d aborted remaining - connect to ground, ignore collisions\n", static_cast<int>(vAborted.size()));
    for (const NodeHandle& hNode : vAborted) {
        V3f vGround;
        // The ray goes straight down, so the descent is 1 and a ground point is found for every
        // node that gets here.
        if (GroundPointAlong(hNode->vPosition, -UpAxis(), vGround)) {
            ConnectToGround(hNode, vGround);
        }
    }
}

// Deletes an aborted node, then tries to place the nodes above it elsewhere; an upper node that
// cannot be placed is deleted in turn. The retreat climbs until a join succeeds or a tip is
// reached.
void SupportForestGenerator::HandleAborted_BacktrackThenDelete(std::vector<NodeHandle>& vAborted)
{
    const float fRelaxed = 0.5f * m_fClearance;
    std::vector<NodeHandle> vFound;
    while (!vAborted.empty()) {
        DebugPrintf("[HandleAborted_BacktrackThenDelete] %d aborted remaining\n", static_cast<int>(vAborted.size()));
        std::vector<NodeHandle> vWork{vAborted.back()};
        vAborted.pop_back();
        while (!vWork.empty()) {
            const NodeHandle hNode = vWork.back();
            vWork.pop_back();
            // A copy is needed because the node is deleted below while its parents are still to be
            // visited.
            const std::vector<NodeHandle> vParents = hNode->vParents;
            for (const NodeHandle& hUpper : vParents) {
                const bool bOK = m_pGraph->RemoveEdge(hUpper, hNode, true);
                lgASSERT(bOK);
            }
            // The same node may sit on the list twice; it goes once.
            vAborted.erase(std::remove(vAborted.begin(), vAborted.end(), hNode), vAborted.end());
            RemoveGrowthNode(hNode);
            for (const NodeHandle& hUpper : vParents) {
                // Tips are neither moved nor deleted here; they just lose their link to the
                // removed node.
                if (hUpper->bIsTip) {
                    continue;
                }
                float fAngle = m_fMaxDraftAngle;
                bool bPlaced = false;
                for (int k = 1; k <= 3 && !bPlaced; ++k) {
                    fAngle = std::min(kMaxRecoveryAngle, fAngle + 5.0f);
                    // The reach is 10, 20 and 30 post radii, shorter than in
                    // HandleAborted_RelaxedTolerances.
                    NodesInConeByDistance(hUpper, fAngle, static_cast<float>(k) * 10.0f * m_fPostRadius, false,
                                          false, vFound);
                    for (const NodeHandle& hTarget : vFound) {
                        // Nodes directly above a ground node are passed over, so no post is joined
                        // to the top of a foot.
                        if (hTarget->hNext != m_pGraph->None() && hTarget->hNext->bIsGround) {
                            continue;
                        }
                        if (!IsSegmentBlocked(hUpper->vPosition, hTarget->vPosition, PostSegment, fRelaxed)) {
                            m_pGraph->ConnectSubdivided(hUpper, hTarget, m_fPostRadius, 2.0f * m_fPostRadius);
                            bPlaced = true;
                            break;
                        }
                    }
                }
                // Two removed nodes can share an upper node. It must be queued once, since its
                // handle is dead after the first deletion.
                if (!bPlaced && std::find(vWork.begin(), vWork.end(), hUpper) == vWork.end()) {
                    vWork.push_back(hUpper);
                }
            }
        }
    }
}

void SupportForestGenerator::HandleAborted_Delete(std::vector<NodeHandle>& vAborted)
{
    // Gathers the aborted nodes and everything above them, tips included, before anything is
    // deleted, because removal alters the parent lists being walked. The ID set takes a node
    // shared by two chains only once and would also stop a loop.
    std::unordered_set<int32_t> collected;
    std::vector<NodeHandle> vCollected;
    std::vector<NodeHandle> vWork;
    for (const NodeHandle& h : vAborted) {
        if (collected.insert(h->nID).second) {
            vCollected.push_back(h);
            vWork.push_back(h);
        }
    }
    while (!vWork.empty()) {
        const NodeHandle h = vWork.back();
        vWork.pop_back();
        for (const NodeHandle& hUpper : h->vParents) {
            if (collected.insert(hUpper->nID).second) {
                vCollected.push_back(hUpper);
                vWork.push_back(hUpper);
            }
        }
    }
    // The pairs are copied out first because RemoveEdge changes vEdges, which must not happen
    // while it is being iterated.
    std::vector<std::pair<NodeHandle, NodeHandle>> vPairs;
    for (const SupportPostGraph::Edge& e : m_pGraph->vEdges) {
        // Only edges with both ends in the doomed set are listed; edges to surviving nodes are
        // undone by RemoveGrowthNode.
        if (collected.count(e.hFrom->nID) != 0 && collected.count(e.hTo->nID) != 0) {
            vPairs.emplace_back(e.hFrom, e.hTo);
        }
    }
    for (const auto& pair : vPairs) {
        m_pGraph->RemoveEdge(pair.first, pair.second, true);
    }
    for (const NodeHandle& h : vCollected) {
        RemoveGrowthNode(h);
    }
    vAborted.clear();
}

}  // namespace xgm
