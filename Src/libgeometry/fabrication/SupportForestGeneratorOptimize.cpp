// Force-driven relaxation of a grown support forest: free nodes drift toward
// the object, neighbouring posts and the branches resting on them, in bounded
// steps that keep every edge within the growth cone and clear of the object.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportForestGeneratorJobs.h"
#include "fabrication/SupportPostCrossingIndex.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

typedef Wm4::Vector3f V3f;
typedef SupportPostGraph::NodeHandle NodeHandle;
const float kDegree = static_cast<float>(M_PI / 180.0);
const unsigned kInvalid = 0xFFFFFFFFu;

// Unit vector; a vector not longer than 1e-6 gives zero.
V3f UnitOrZero(const V3f& v)
{
    const float fLength = v.Length();
    if (fLength <= 1e-6f) {
        return V3f(0.0f, 0.0f, 0.0f);
    }
    return v / fLength;
}

// The part of v across the up axis.
V3f Horizontal(const V3f& v, const V3f& vUp) { return v - vUp * v.Dot(vUp); }

// Falloff of a pull with the squared distance.
float Falloff(float d2, float fRadius2)
{
    const float t = 1.0f - d2 / fRadius2;
    return t * t;
}

bool IsFixed(const NodeHandle& h) { return h->bIsObject || h->bIsTip || h->bIsGround; }

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Runs the force job over its n blocks, on the job manager's workers when
/// there is one, else block after block here; the progress counter steps
/// once per block.
void RunForceJob(SupportForestGenerator_ComputeOptimizeForcesJob& job, unsigned n, IParallelJobManager* pJobManager,
                 ProgressMonitor* pProgress, unsigned& nCounter)
{
    if (pJobManager == nullptr) {
        job.Begin();
        for (unsigned k = 0; k < n; ++k) {
            ++nCounter;
            if (pProgress != nullptr && nCounter % 1000 == 0) {
                pProgress->SetCurrentStep(nCounter);
            }
            job.ProcessBlock(nullptr, k);
        }
    } else {
        const unsigned nBase = nCounter;
        const JobProgressFunction progress = [pProgress, nBase](unsigned nDone, unsigned) {
            if (pProgress == nullptr) {
                return true;
            }
            const bool bCancelled = pProgress->IsCancelled();
            pProgress->SetCurrentStep(nDone + nBase);
            return !bCancelled;
        };
        pJobManager->RunJob(&job, &progress);
        nCounter += n;
    }
}

/// The forces the job found for each node's block, added into the node's
/// slot in block order, and the surface force of a block that has one kept
/// in the cache.
void AddBlockForces(const SupportForestGenerator_ComputeOptimizeForcesJob& job, const std::vector<NodeHandle>& vList,
                    unsigned n, std::vector<V3f>& vForces, SupportForestGenerator_OptimizeForceCache& cache)
{
    for (unsigned k = 0; k < job.m_vBlockState.size() && k < n; ++k) {
        if (job.m_vBlockState[k] == 0) {
            continue;
        }
        const size_t nID = static_cast<size_t>(vList[k]->nID);
        vForces[nID] += job.m_vBlockForces[k];
        if (job.m_vBlockState[k] == 2) {
            cache.vSurfaceForces[nID] = job.m_vBlockSurfaceForces[k];
            cache.vHasSurfaceForce[nID] = 1;
        }
    }
}

/// Four passes that each give a tenth of every node's force to the nodes
/// its edges reach (next, parents, branches), in place and in list order.
void SmoothForcesAlongEdges(SupportPostGraph& graph, const std::vector<NodeHandle>& vList, std::vector<V3f>& vForces)
{
    const size_t nSlots = vForces.size();
    const auto addTo = [&](const NodeHandle& h, const V3f& f) {
        if (static_cast<size_t>(h->nID) < nSlots) {
            vForces[static_cast<size_t>(h->nID)] += f;
        }
    };
    for (int nPass = 0; nPass < 4; ++nPass) {
        for (const NodeHandle& h : vList) {
            const V3f f = vForces[static_cast<size_t>(h->nID)];
            if (f == V3f(0.0f, 0.0f, 0.0f)) {
                continue;
            }
            const V3f fShare = f * 0.1f;
            if (h->hNext != graph.None()) {
                addTo(h->hNext, fShare);
            }
            for (const NodeHandle& hParent : h->vParents) {
                addTo(hParent, fShare);
            }
            for (const NodeHandle& hBranch : h->vBranches) {
                addTo(hBranch, fShare);
            }
        }
    }
}

}  // namespace

// ---- the forces job ------------------------------------------------------------------------

void SupportForestGenerator_ComputeOptimizeForcesJob::Begin()
{
    const size_t n = NumBlocks();
    m_vBlockForces.assign(n, V3f(0.0f, 0.0f, 0.0f));
    m_vBlockSurfaceForces.assign(n, V3f(0.0f, 0.0f, 0.0f));
    m_vBlockState.assign(n, 0);
}

unsigned SupportForestGenerator_ComputeOptimizeForcesJob::NumBlocks()
{
    return m_pNodes != nullptr ? static_cast<unsigned>(m_pNodes->size()) : 0u;
}

void SupportForestGenerator_ComputeOptimizeForcesJob::MakeBlockData(std::shared_ptr<IBlockData>& pData)
{
    pData = std::make_shared<SupportForestGenerator_GroundVisibilityJob_Data>();
}

void SupportForestGenerator_ComputeOptimizeForcesJob::ProcessBlock(IBlockData*, unsigned nBlock)
{
    const NodeHandle hNode = (*m_pNodes)[nBlock];
    m_vBlockState[nBlock] = 1;
    // 1. Fixed nodes and nodes resting on nothing feel no force.
    if (IsFixed(hNode) || hNode->hNext == m_pGraph->None()) {
        return;
    }
    const V3f p = hNode->vPosition;
    const size_t nID = static_cast<size_t>(hNode->nID);
    const float R2 = m_fInfluenceRadius2;

    // 2. Toward the object around the node, from rays all round it (5 degree
    // steps in single precision give 73 rays), unless the node has not moved
    // since its force was cached.
    V3f S(0.0f, 0.0f, 0.0f);
    if (m_pCache != nullptr && m_pCache->vHasSurfaceForce[nID] != 0 && m_pCache->vPositions[nID] == p) {
        S = m_pCache->vSurfaceForces[nID];
    } else {
        IMeshOctree& octree = m_pSurface->GetOctree();
        const float fStep = 5.0f * kDegree;
        const float fTwoPi = static_cast<float>(2.0 * M_PI);
        int nHits = 0;
        for (float fAngle = 0.0f; fAngle < fTwoPi; fAngle += fStep) {
            const V3f vDirection = m_vAxisA * std::cos(fAngle) + m_vAxisB * std::sin(fAngle);
            V3f vHit;
            unsigned tHit = kInvalid;
            if (!octree.FindRayIntersection(p, vDirection, vHit, tHit)) {
                continue;
            }
            const float d2 = (vHit - p).SquaredLength();
            if (d2 < R2) {
                S += UnitOrZero(vHit - p) * Falloff(d2, R2);
                ++nHits;
            }
        }
        if (nHits > 0) {
            S /= static_cast<float>(nHits);
        }
        m_vBlockSurfaceForces[nBlock] = S;
        m_vBlockState[nBlock] = 2;
    }

    // 3. Toward the nodes resting on this one, across the up axis.
    V3f Q(0.0f, 0.0f, 0.0f);
    for (const NodeHandle& hParent : hNode->vParents) {
        const V3f v = Horizontal(hParent->vPosition - p, m_vUp);
        const float d2 = v.SquaredLength();
        if (d2 < R2) {
            Q += UnitOrZero(v) * Falloff(d2, R2);
        }
    }
    if (!hNode->vParents.empty()) {
        Q /= static_cast<float>(hNode->vParents.size());
    }

    // 4. Toward the posts crossing the node's height; its own edges cross at
    // the node and count with a zero pull.
    V3f T(0.0f, 0.0f, 0.0f);
    std::vector<V3f> vCrossings;
    if (m_pCrossings != nullptr) {
        m_pCrossings->FindPostCrossings(p, vCrossings, FLT_MAX);
    } else {
        m_pGraph->FindPostCrossings(p, vCrossings, FLT_MAX, m_vUp);
    }
    int nCrossings = 0;
    for (const V3f& c : vCrossings) {
        const float d2 = (c - p).SquaredLength();
        if (d2 < R2) {
            T += UnitOrZero(c - p) * Falloff(d2, R2);
            ++nCrossings;
        }
    }
    if (nCrossings > 0) {
        T /= static_cast<float>(nCrossings);
    }

    // 5.
    m_vBlockForces[nBlock] = S * m_fSurfaceWeight + T * m_fPostWeight + Q * m_fParentWeight;
}

// ---- the optimiser ---------------------------------------------------------------------------

bool SupportForestGenerator::ReaimTowardNeighbours(NodeHandle hNode, V3f& vDirection, bool bLowerIsGround)
{
    const V3f vUp = UpAxis();
    // 1-2.
    std::vector<V3f> vPositions;
    if (!bLowerIsGround && hNode->hNext != m_pGraph->None()) {
        vPositions.push_back(hNode->hNext->vPosition);
    }
    for (const NodeHandle& h : hNode->vParents) {
        vPositions.push_back(h->vPosition);
    }
    for (const NodeHandle& h : hNode->vBranches) {
        vPositions.push_back(h->vPosition);
    }
    if (vPositions.size() < 2) {
        return false;
    }
    // 3. The centroid at the node's own height.
    V3f vSum(0.0f, 0.0f, 0.0f);
    for (const V3f& v : vPositions) {
        vSum += v;
    }
    const V3f d = Horizontal(vSum / static_cast<float>(vPositions.size()) - hNode->vPosition, vUp);
    // 4.
    const float fLength = d.Length();
    if (fLength < 1e-4f) {
        return false;
    }
    const V3f vToward = d / fLength;
    if (std::acos(std::max(-1.0f, std::min(1.0f, vDirection.Dot(vToward)))) > 30.0f * kDegree) {
        return false;
    }
    vDirection = vToward;
    return true;
}

void SupportForestGenerator::CheckIncidentEdgeAngles(NodeHandle hNode, const V3f& vPoint, bool bLowerIsGround)
{
    const V3f vUp = UpAxis();
    const float fCheckAngle = 50.0f * kDegree;
    const auto check = [&](const V3f& v) {
        const float fAngle = std::acos(std::min(1.0f, std::fabs(UnitOrZero(v).Dot(vUp))));
        lgASSERT(fAngle < fCheckAngle);
    };
    if (!bLowerIsGround && hNode->hNext != m_pGraph->None()) {
        check(vPoint - hNode->hNext->vPosition);
    }
    for (const NodeHandle& h : hNode->vParents) {
        check(h->vPosition - vPoint);
    }
}

void SupportForestGenerator::OptimizateSupportGraph2()
{
    if (!m_pGraph || !m_pSurface) {
        return;
    }
    SupportPostGraph& graph = *m_pGraph;
    const V3f vUp = UpAxis();
    // 1. The nodes of every chain, chain after chain; a junction occurs once
    // per chain that reaches it and once more as the start of its own.
    std::vector<SupportPostGraph::NodeChain> vChains;
    graph.ExtractNodeChains(vChains);
    std::vector<NodeHandle> vList;
    for (const SupportPostGraph::NodeChain& chain : vChains) {
        vList.insert(vList.end(), chain.begin(), chain.end());
    }
    const unsigned n = static_cast<unsigned>(vList.size());
    const int R = m_nOptimizeRounds;
    // 2.
    if (m_pProgress != nullptr) {
        m_pProgress->SetTextArgs(n, 0u);
        m_pProgress->SetProgress(0u, n * static_cast<unsigned>(std::max(R, 0)) * 2u,
                                 std::string("Optimizing %1 nodes\n"));
    }
    // 3. Working state by node ID.
    size_t nSlots = 0;
    for (const NodeHandle& h : vList) {
        nSlots = std::max(nSlots, static_cast<size_t>(h->nID) + 1);
    }
    std::vector<V3f> vForces(nSlots, V3f(0.0f, 0.0f, 0.0f));
    std::vector<V3f> vPrevious(nSlots, V3f(0.0f, 0.0f, 0.0f));
    std::vector<int> vLastMoved(nSlots, -1);
    SupportForestGenerator_OptimizeForceCache cache;
    cache.vPositions.assign(nSlots, V3f(0.0f, 0.0f, 0.0f));
    cache.vSurfaceForces.assign(nSlots, V3f(0.0f, 0.0f, 0.0f));
    cache.vHasSurfaceForce.assign(nSlots, 0);
    const auto setLastMoved = [&](const NodeHandle& h, int r) {
        if (static_cast<size_t>(h->nID) < nSlots) {
            vLastMoved[static_cast<size_t>(h->nID)] = r;
        }
    };
    double fForceSeconds = 0.0;
    double fMoveSeconds = 0.0;
    unsigned nCounter = 0;
    const float fStepLength = 3.0f * m_fPostRadius;
    const float fLimit = GrowthConeAngle();
    // Queries on a built tree may run on several workers; the first query
    // builds it here if it is not built yet.
    {
        V3f vHit;
        unsigned tHit = kInvalid;
        m_pSurface->GetOctree().FindRayIntersection(m_GroundFrame.GetOrigin(), vUp, vHit, tHit);
    }

    // 4. Rounds.
    for (int r = 1; r - 1 < R; ++r) {
        // 4.1
        std::fill(vForces.begin(), vForces.end(), V3f(0.0f, 0.0f, 0.0f));
        // 4.2 Forces, added into the nodes in block order.
        const auto forceStart = std::chrono::steady_clock::now();
        SupportForestGenerator_ComputeOptimizeForcesJob job;
        job.m_pSurface = m_pSurface;
        job.m_pGraph = m_pGraph;
        job.m_pNodes = &vList;
        const float fInfluence = 50.0f * m_fPostRadius;
        job.m_fInfluenceRadius2 = fInfluence * fInfluence;
        job.m_pCache = &cache;
        SupportPostCrossingIndex crossings;
        crossings.Build(graph, vUp, 2.0f * m_fPostRadius);
        job.m_pCrossings = &crossings;
        job.m_vUp = vUp;
        job.m_vAxisA = m_GroundFrame.GetAxisX();
        job.m_vAxisB = m_GroundFrame.GetAxisY();
        RunForceJob(job, n, m_pJobManager, m_pProgress, nCounter);
        AddBlockForces(job, vList, n, vForces, cache);
        fForceSeconds += Since(forceStart);

        // 4.3 Smoothing along the edges, in place.
        SmoothForcesAlongEdges(graph, vList, vForces);

        // 4.4 Moves.
        const auto moveStart = std::chrono::steady_clock::now();
        int nUpdated = 0;
        int nSkipped = 0;
        float fMaxStep = 0.0f;
        for (const NodeHandle& h : vList) {
            const size_t nID = static_cast<size_t>(h->nID);
            ++nCounter;
            if (m_pProgress != nullptr && nCounter % 1000 == 0) {
                m_pProgress->SetCurrentStep(nCounter);
            }
            cache.vPositions[nID] = h->vPosition;
            const V3f f = vForces[nID];
            if ((f - vPrevious[nID]).Length() < 1e-6f && vLastMoved[nID] != r - 1) {
                ++nSkipped;
                continue;
            }
            if (IsFixed(h) || f == V3f(0.0f, 0.0f, 0.0f)) {
                continue;
            }
            const bool bLowerIsGround = h->hNext != graph.None() && h->hNext->bIsGround;
            V3f D = f;
            D.Normalize();
            if (MaxIncidentEdgeAngle(h, h->vPosition + D * (0.01f * fStepLength), bLowerIsGround) > fLimit &&
                !ReaimTowardNeighbours(h, D, bLowerIsGround)) {
                continue;
            }
            for (float s = 1.0f; s >= 0.01f; s *= 0.5f) {
                const V3f vMove = D * (s * fStepLength);
                const V3f X = h->vPosition + vMove;
                if (!CanMoveNodeTo(h, X, bLowerIsGround, false)) {
                    continue;
                }
                CheckIncidentEdgeAngles(h, X, bLowerIsGround);
                graph.SetNodePosition(h, X);
                if (bLowerIsGround) {
                    graph.SetNodePosition(h->hNext, h->hNext->vPosition + vMove);
                }
                ++nUpdated;
                fMaxStep = std::max(fMaxStep, s);
                setLastMoved(h, r);
                if (h->hNext != graph.None()) {
                    setLastMoved(h->hNext, r);
                }
                for (const NodeHandle& hParent : h->vParents) {
                    setLastMoved(hParent, r);
                }
                break;
            }
        }
        fMoveSeconds += Since(moveStart);
        // 4.5-4.7
        vPrevious = vForces;
        DebugPrintf("  [SupportForestGenerator::OptimizateSupportGraph2] round %d - updated %d, skipped %d, max step "
                    "was %f\n",
                    r, nUpdated, nSkipped, fMaxStep);
        if (nUpdated == 0) {
            break;
        }
    }
    // 5.
    DebugPrintf("[SupportForestGenerator::OptimizateSupportGraph2] forces: %f  moves: %f\n", fForceSeconds,
                fMoveSeconds);
}

}  // namespace xgm
