// Growth of the support forest: the front walk and the dangling-tip repair.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "fabrication/SupportForestGenerator.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Grows supports downward from a front of open nodes until none is left. GrowFront takes the first
// node, gathers joins to other front nodes and to terminator tops, sorts them by cost and builds
// the first whose way is clear; failing that it steps down one node, and failing that it parks the
// node in m_vAborted. GrowDanglingTips then retries parked nodes right under a tip, with shorter
// steps and targets from the whole graph. GrowForest runs these phases in order and passes what
// remains to the recovery handlers.
typedef Wm4::Vector3f V3f;
// Marks a candidate without a junction. Testing it with == works because the value is assigned,
// not computed.
const float kNoJoinHeight = -10000.0f;
const char* const kProcessedText = "Processed %1 of %2 nodes\n";

float L1Distance(const V3f& a, const V3f& b)
{
    return std::fabs(a.X() - b.X()) + std::fabs(a.Y() - b.Y()) + std::fabs(a.Z() - b.Z());
}

// Angle (radians) between the direction and the unit axis; FLT_MAX for a
// zero direction.
float AngleTo(V3f vDirection, const V3f& vAxis)
{
    if (vDirection.Normalize() <= 0.0f) {
        return FLT_MAX;
    }
    // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN; the
    // clamp prevents that.
    return std::acos(std::max(-1.0f, std::min(1.0f, vDirection.Dot(vAxis))));
}

}  // namespace

// One way to carry a node on: a straight post to hNode, or a junction at vJoinPoint that both
// nodes run to. A candidate left at the default join height counts as a straight post.
struct SupportForestGenerator::JoinCandidate
{
    NodeHandle hNode;
    V3f vJoinPoint = V3f(0.0f, 0.0f, 0.0f);
    float fJoinHeight = kNoJoinHeight;
    float fAngle = FLT_MAX;
    float fCost = 0.0f;
    bool bDirect = false;
    bool bTerminator = false;
};

// ---- candidates ----------------------------------------------------------------------------

void SupportForestGenerator::FindMergeCandidates(NodeHandle hNode, std::vector<JoinCandidate>& vOut)
{
    const V3f vUp = UpAxis();
    const float fSearch = 10.0f * m_fPostRadius;
    const float fCone = GrowthConeAngle();
    auto it = m_Front.find(hNode);
    if (it == m_Front.end()) {
        return;
    }
    for (++it; it != m_Front.end(); ++it) {
        const NodeHandle hOther = *it;
        // Leaving the loop instead of skipping relies on the front being ordered by fY: once one
        // node is too far off in height, those after it are too.
        if (std::fabs(hNode->fY - hOther->fY) > fSearch) {
            break;
        }
        if ((hOther->vPosition - hNode->vPosition).Length() > fSearch) {
            continue;
        }
        V3f vJoin;
        if (!ComputeConeJoinPoint(hNode->vPosition, hOther->vPosition, vUp, fCone, vJoin)) {
            continue;
        }
        const float fJoinHeight = HeightAboveGround(vJoin);
        if (fJoinHeight < m_fDiscHeight) {
            continue;
        }
        JoinCandidate merge;
        merge.hNode = hOther;
        merge.vJoinPoint = vJoin;
        merge.fJoinHeight = fJoinHeight;
        // Both legs count, since both get built. Nodes at (0,10,0) and (4,10,0) joining at (2,8,0)
        // cost 4 each, so 8 together.
        merge.fCost = L1Distance(hNode->vPosition, vJoin) + L1Distance(hOther->vPosition, vJoin);
        vOut.push_back(merge);
        // The other node lies steeply enough below for a straight post. That costs no more than
        // the two legs through the junction, so it tends to be tried first. Coincident nodes give
        // FLT_MAX and get no such candidate.
        if (AngleTo(hNode->vPosition - hOther->vPosition, vUp) < fCone) {
            JoinCandidate direct;
            direct.hNode = hOther;
            direct.vJoinPoint = hOther->vPosition;
            direct.fJoinHeight = hOther->fY;
            direct.fCost = L1Distance(hNode->vPosition, hOther->vPosition);
            direct.bDirect = true;
            vOut.push_back(direct);
        }
    }
}

// Offers posts straight onto terminator tops no higher than the node. The cone comes from
// m_fMaxDraftAngle, in degrees, not from GrowthConeAngle() as in the other searches.
void SupportForestGenerator::FindTerminatorCandidates(NodeHandle hNode, std::vector<JoinCandidate>& vOut)
{
    const V3f vDown = -UpAxis();
    const float fSearch = 10.0f * m_fPostRadius;
    const float fCone = m_fMaxDraftAngle * static_cast<float>(M_PI / 180.0);
    for (const NodeHandle& hTop : m_pGraph->TerminatorTops) {
        if (hTop->fY > hNode->fY || std::fabs(hNode->fY - hTop->fY) > fSearch) {
            continue;
        }
        const V3f vDirection = hTop->vPosition - hNode->vPosition;
        const float fAngle = AngleTo(vDirection, vDown);
        if (fAngle > fCone || vDirection.Length() > fSearch) {
            continue;
        }
        JoinCandidate c;
        c.hNode = hTop;
        c.fJoinHeight = hTop->fY;
        c.fAngle = fAngle;
        c.fCost = L1Distance(hNode->vPosition, hTop->vPosition);
        c.bTerminator = true;
        vOut.push_back(c);
    }
}

// The search for dangling tips. It asks the graph, so a target need not be on the front. The join
// height stays unset, which is why SelectClearCandidate reports these results as direct joins.
void SupportForestGenerator::FindConeCandidates(NodeHandle hNode, std::vector<JoinCandidate>& vOut)
{
    const V3f vDown = -UpAxis();
    std::vector<NodeHandle> vFound;
    m_pGraph->CollectCandidatesBelow(hNode->vPosition, GrowthConeAngle(), 10.0f * m_fPostRadius, vFound, true, true);
    for (const NodeHandle& h : vFound) {
        if (h == hNode) {
            continue;
        }
        JoinCandidate c;
        c.hNode = h;
        c.fAngle = AngleTo(h->vPosition - hNode->vPosition, vDown);
        c.fCost = L1Distance(hNode->vPosition, h->vPosition);
        c.bTerminator = h->bIsGround || h->bIsObject;
        vOut.push_back(c);
    }
}

void SupportForestGenerator::SortCandidates(std::vector<JoinCandidate>& v)
{
    std::sort(v.begin(), v.end(), [](const JoinCandidate& a, const JoinCandidate& b) {
        if (a.fCost != b.fCost) {
            return a.fCost < b.fCost;
        }
        // Equal costs fall back to the lower ID, so the choice between two nodes does not depend
        // on gathering order.
        return a.hNode->nID < b.hNode->nID;
    });
}

// Takes the first clear candidate, so the list must already be sorted by cost. The returned
// pointer refers into vCandidates and is valid only while that vector is unchanged.
const SupportForestGenerator::JoinCandidate* SupportForestGenerator::SelectClearCandidate(
    NodeHandle hNode, const std::vector<JoinCandidate>& vCandidates, bool& bDoDirectJoin)
{
    bDoDirectJoin = false;
    for (const JoinCandidate& c : vCandidates) {
        if (c.bTerminator || c.bDirect || c.fJoinHeight == kNoJoinHeight) {
            if (!IsSegmentBlocked(hNode->vPosition, c.hNode->vPosition, PostSegment, -1.0f)) {
                bDoDirectJoin = true;
                return &c;
            }
        } else if (!IsSegmentBlocked(hNode->vPosition, c.vJoinPoint, PostSegment, -1.0f) &&
                   !IsSegmentBlocked(c.hNode->vPosition, c.vJoinPoint, PostSegment, -1.0f)) {
            return &c;
        }
    }
    return nullptr;
}

// ---- joins and steps ------------------------------------------------------------------------

int SupportForestGenerator::JoinToCandidate(NodeHandle hNode, const JoinCandidate& candidate, bool bDoDirectJoin)
{
    // Only the upper node is finished here. A target that is on the front stays there and is still
    // grown later.
    if (bDoDirectJoin) {
        m_Front.erase(hNode);
        m_pGraph->ConnectSubdivided(hNode, candidate.hNode, m_fPostRadius, 2.0f * m_fPostRadius);
        return 0;
    }
    // Both nodes leave the front and the junction takes their place, so two open posts become one.
    // GrowFront adds the returned 1 to its node total.
    m_Front.erase(hNode);
    m_Front.erase(candidate.hNode);
    const NodeHandle hJoin = m_pGraph->AddNode(candidate.vJoinPoint, m_fPostRadius);
    m_pGraph->AddEdge(hNode, hJoin, false);
    m_pGraph->Link(hNode, hJoin);
    m_pGraph->AddEdge(candidate.hNode, hJoin, false);
    m_pGraph->Link(candidate.hNode, hJoin);
    m_Front.insert(hJoin);
    return 1;
}

// Finds the place of the next node, or returns false if there is no room. The straight drop is
// tested as the lowest point a step of this length can reach: with post radius 1 and disc height
// 1.5, a node 3 above the ground would land at 1 and is refused.
bool SupportForestGenerator::StepDown(NodeHandle hNode, V3f& vStep)
{
    const float fStep = 2.0f * m_fPostRadius;
    if (HeightAboveGround(hNode->vPosition - UpAxis() * fStep) < m_fDiscHeight) {
        return false;
    }
    return ProbeStep(hNode->vPosition, fStep, GrowthConeAngle(), vStep);
}

SupportForestGenerator::NodeHandle SupportForestGenerator::AppendStepNode(NodeHandle hNode, const V3f& vStep)
{
    const NodeHandle hStep = m_pGraph->AddNode(vStep, m_fPostRadius);
    m_pGraph->AddEdge(hNode, hStep, false);
    m_pGraph->Link(hNode, hStep);
    // Each step must lose height, or a walk could go on without end.
    lgASSERT_AS(hStep->fY < hNode->fY, "newh->fY < curh->fY");
    m_Front.erase(hNode);
    m_Front.insert(hStep);
    return hStep;
}

// ---- the growth run -------------------------------------------------------------------------

bool SupportForestGenerator::GrowFront()
{
    // Returns false only on cancel, with the unhandled nodes still on the front; true means the
    // front is empty.
    unsigned nTotal = static_cast<unsigned>(m_Front.size());
    if (m_pProgress != nullptr) {
        m_pProgress->SetStepCount(nTotal);
        m_pProgress->SetCurrentStep(0);
        m_pProgress->SetTextArgs(0, nTotal);
        m_pProgress->SetText(kProcessedText);
    }
    unsigned nCount = 0;
    std::vector<JoinCandidate> vCandidates;
    while (!m_Front.empty()) {
        if (m_pProgress != nullptr && m_pProgress->IsCancelled()) {
            return false;
        }
        // A copy, because the joins and steps below erase this element from the front.
        const NodeHandle hNode = *m_Front.begin();
        if (nCount % 25 == 0 && m_pProgress != nullptr) {
            m_pProgress->SetTextArgs(nCount + 1, nTotal);
            m_pProgress->SetProgress(nCount + 1, nTotal, std::string(kProcessedText));
        }
        ++nCount;
        vCandidates.clear();
        FindMergeCandidates(hNode, vCandidates);
        FindTerminatorCandidates(hNode, vCandidates);
        SortCandidates(vCandidates);
        bool bDirect = false;
        const JoinCandidate* pChosen = SelectClearCandidate(hNode, vCandidates, bDirect);
        if (pChosen != nullptr) {
            nTotal += static_cast<unsigned>(JoinToCandidate(hNode, *pChosen, bDirect));
            continue;
        }
        V3f vStep;
        if (StepDown(hNode, vStep)) {
            AppendStepNode(hNode, vStep);
            ++nTotal;
            continue;
        }
        m_Front.erase(hNode);
        m_vAborted.push_back(hNode);
    }
    return true;
}

void SupportForestGenerator::GrowDanglingTips()
{
    std::vector<NodeHandle> vDangling;
    std::vector<NodeHandle> vOthers;
    for (const NodeHandle& h : m_vAborted) {
        // The post got no further than the node right under its tip. Reading vParents[0] below
        // relies on this test.
        if (h->vParents.size() == 1 && h->vParents[0]->bIsTip) {
            vDangling.push_back(h);
        } else {
            vOthers.push_back(h);
        }
    }
    m_vAborted.swap(vOthers);
    if (vDangling.empty()) {
        return;
    }
    DebugPrintf("Have %d aborted tips - trying to grow...\n", static_cast<int>(vDangling.size()));
    const float fCone = GrowthConeAngle();
    std::vector<JoinCandidate> vCandidates;
    while (!vDangling.empty()) {
        const NodeHandle hStart = vDangling.back();
        vDangling.pop_back();
        // Paired with PopTolerance at the end of the turn; an early exit between the two would
        // leave the tolerance pushed.
        PushTolerance(0.0f);
        const NodeHandle hTip = hStart->vParents[0];
        V3f vBetter;
        if (FindBestTipOffset(hTip->vPosition, hStart->vPosition, fCone, vBetter, false)) {
            // The node comes off the front before it moves, since changing the height of an
            // element inside an ordered set would break its order.
            m_Front.erase(hStart);
            m_pGraph->SetNodePosition(hStart, vBetter);
        }
        NodeHandle hCur = hStart;
        bool bPlaced = false;
        for (;;) {
            vCandidates.clear();
            FindConeCandidates(hCur, vCandidates);
            SortCandidates(vCandidates);
            bool bDirect = false;
            const JoinCandidate* pChosen = SelectClearCandidate(hCur, vCandidates, bDirect);
            if (pChosen != nullptr) {
                lgASSERT_AS(bDirect, "bDoDirectJoin");
                JoinToCandidate(hCur, *pChosen, true);
                bPlaced = true;
                break;
            }
            bool bStepped = false;
            float fStep = 2.0f * m_fPostRadius;
            // Halves the step after each failure, so a tight spot may still let a short one
            // through. With post radius 1 the ten lengths run 2, 1, 0.5 and on down to about
            // 0.004.
            for (int nAttempt = 0; nAttempt < 10 && !bStepped; ++nAttempt, fStep *= 0.5f) {
                V3f vStep;
                if (HeightAboveGround(hCur->vPosition - UpAxis() * fStep) >= m_fDiscHeight &&
                    ProbeStep(hCur->vPosition, fStep, fCone, vStep)) {
                    hCur = AppendStepNode(hCur, vStep);
                    bStepped = true;
                }
            }
            if (!bStepped) {
                break;
            }
        }
        // A walk that ends in the air hands its last node to recovery; this
        // includes the first node, which would otherwise hang from its tip
        // with nothing below it.
        if (!bPlaced) {
            m_Front.erase(hCur);
            m_vAborted.push_back(hCur);
        }
        PopTolerance();
    }
}

void SupportForestGenerator::GrowForest()
{
    if (!m_pGraph || !m_pSurface) {
        lgASSERT(m_pGraph && m_pSurface);
        return;
    }
    // After a cancel the dangling tips are not retried, but recovery and tree IDs below still run
    // on what was grown.
    if (GrowFront()) {
        GrowDanglingTips();
    }
    if (!m_vAborted.empty()) {
        DebugPrintf("Have %d aborted - searching for candidate node\n", static_cast<int>(m_vAborted.size()));
        const unsigned nSize = static_cast<unsigned>(m_vAborted.size());
        if (m_pProgress != nullptr) {
            m_pProgress->SetTextArgs(nSize, 0);
            m_pProgress->SetProgress(0, nSize, std::string("Fixing %1 dangling nodes\n"));
        }
        HandleAborted_RelaxedTolerances(m_vAborted);
    }
    // Tested again because the relaxed pass may have dealt with every node. Modes other than 0 and
    // 1 end in deletion.
    if (!m_vAborted.empty()) {
        if (m_nAbortedMode == 0) {
            HandleAborted_IgnoreCollisions(m_vAborted);
        } else if (m_nAbortedMode == 1) {
            HandleAborted_BacktrackThenDelete(m_vAborted);
        } else {
            HandleAborted_Delete(m_vAborted);
        }
    }
    // Comes last because the joins and deletions above change which nodes hang together.
    m_pGraph->AssignTreeIDs();
}

}  // namespace xgm
