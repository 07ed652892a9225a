#include "mesh_processing/GraphDistanceSolver.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/DebugAssert.h"

namespace xgm {

INeighbourSource::~INeighbourSource() = default;
IPositionSource::~IPositionSource() = default;

}  // namespace xgm

namespace {

float UnsetDistance()
{
    const uint32_t nBits = 0x7effffffu;
    float f;
    std::memcpy(&f, &nBits, sizeof(f));
    return f;
}

}  // namespace

GraphDistanceSolver::GraphDistanceSolver()
    : m_pPositions(nullptr),
      m_pNeighbours(nullptr),
      m_fUnsetDistance(UnsetDistance()),
      m_fMaxDistance(0.0f),
      m_fActiveMaxDistance(0.0f)
{
}

GraphDistanceSolver::~GraphDistanceSolver() = default;

void GraphDistanceSolver::AddSeed(unsigned nID, float fDistance)
{
    if (!IsAllowed(nID)) {
        lgDebugBreak();
    }
    m_vSeeds.emplace_back(nID, fDistance);
}

void GraphDistanceSolver::AddSeeds(const std::vector<unsigned>& vIDs, float fDistance)
{
    for (unsigned nID : vIDs) {
        AddSeed(nID, fDistance);
    }
}

void GraphDistanceSolver::AddSeeds(const std::set<unsigned>& IDs, float fDistance)
{
    for (unsigned nID : IDs) {
        AddSeed(nID, fDistance);
    }
}

void GraphDistanceSolver::SetMaxDistance(float fDistance)
{
    if (fDistance > 0.0f) {
        m_fMaxDistance = fDistance;
    }
}

float GraphDistanceSolver::GetLastDistance() const
{
    if (m_vOrder.empty() || m_vOrder.back() >= m_vNodes.size()) {
        return FLT_MAX;
    }
    return m_vNodes[m_vOrder.back()].fDistance;
}

void GraphDistanceSolver::Compute()
{
    const unsigned n = m_pNeighbours != nullptr ? m_pNeighbours->GetMaxID() : 0;
    m_vNodes.clear();
    m_vNodes.resize(n, GraphNode{0, 0.0f, false});
    m_RemainingTargets = m_TargetNodes;
    m_fActiveMaxDistance = m_fMaxDistance;

    // Records outside a non-empty allowed set stay zero and are never visited.
    if (m_AllowedNodes.empty()) {
        for (unsigned i = 0; i < n; ++i) {
            m_vNodes[i] = GraphNode{i, m_fUnsetDistance, false};
        }
    } else {
        for (unsigned nID : m_AllowedNodes) {
            if (nID < n) {
                m_vNodes[nID] = GraphNode{nID, m_fUnsetDistance, false};
            }
        }
    }
    m_Queue.clear();

    for (const std::pair<unsigned, float>& seed : m_vSeeds) {
        // A seed beyond the graph, or with no distance to order by, cannot be queued.
        if (seed.first >= n || std::isnan(seed.second)) {
            lgDebugBreak();
            continue;
        }
        GraphNode& node = m_vNodes[seed.first];
        // An earlier seed may have queued this node already: re-key its entry.
        m_Queue.erase(&node);
        node.nID = seed.first;
        node.fDistance = seed.second;
        node.bFrozen = true;
        m_Queue.insert(&node);
        UpdateNeighbours(seed.first);
    }
    RunQueue(nullptr, true);
}

void GraphDistanceSolver::Solve(std::vector<unsigned>* pFrozen)
{
    RunQueue(pFrozen, false);
}

void GraphDistanceSolver::ExtendTo(float fDistance, std::vector<unsigned>* pFrozen)
{
    m_fMaxDistance = fDistance;
    if (fDistance > m_fActiveMaxDistance) {
        m_fActiveMaxDistance = fDistance;
        Solve(pFrozen);
    }
}

void GraphDistanceSolver::RunQueue(std::vector<unsigned>* pFrozen, bool bTakeHead)
{
    // The distance limit applies only when one is set: targets alone run
    // until every target is final (or the queue empties). The limit is tested
    // before a node is taken, so a solve continued by ExtendTo never takes a
    // node beyond its new limit, and extending in steps freezes exactly what
    // one solve to the final limit freezes.
    const bool bDistanceLimit = m_fActiveMaxDistance > 0.0f;
    bool bFirst = bTakeHead;
    while (!m_Queue.empty()) {
        GraphNode* p = *m_Queue.begin();
        if (bDistanceLimit && !bFirst && p->fDistance != m_fUnsetDistance && p->fDistance > m_fActiveMaxDistance) {
            break;
        }
        bFirst = false;

        p->bFrozen = true;
        m_vOrder.push_back(p->nID);
        if (pFrozen != nullptr) {
            pFrozen->push_back(p->nID);
        }
        if (!m_RemainingTargets.empty()) {
            m_RemainingTargets.erase(p->nID);
            if (m_RemainingTargets.empty()) {
                // The last target is final; it stays queued, unrelaxed.
                break;
            }
        }
        if (!IsAllowed(p->nID)) {
            lgDebugBreak();
        }
        m_Queue.erase(m_Queue.begin());
        UpdateNeighbours(p->nID);
    }
}

void GraphDistanceSolver::UpdateNeighbours(unsigned nID)
{
    std::vector<unsigned> vNeighbours;
    m_pNeighbours->GetNeighbours(nID, vNeighbours);
    Wm4::Vector3f vFrom;
    m_pPositions->GetPosition(nID, vFrom, nullptr);
    const float fFrom = m_vNodes[nID].fDistance;

    for (unsigned a : vNeighbours) {
        if (a >= m_vNodes.size() || !IsAllowed(a)) {
            continue;
        }
        GraphNode& node = m_vNodes[a];
        if (node.bFrozen) {
            continue;
        }
        Wm4::Vector3f vTo;
        m_pPositions->GetPosition(a, vTo, nullptr);
        const float dx = vTo[0] - vFrom[0];
        const float dy = vTo[1] - vFrom[1];
        const float dz = vTo[2] - vFrom[2];
        const float fSquared = dx * dx + dy * dy + dz * dz;
        const float fCandidate = static_cast<float>(std::sqrt(static_cast<double>(fSquared))) + fFrom;
        // Not greater (a NaN on either side included): no improvement.
        if (!(node.fDistance > fCandidate)) {
            continue;
        }
        m_Queue.erase(&node);
        node.fDistance = fCandidate;
        m_Queue.insert(&node);
    }
}
