// The mesh boolean's loop pairing: every cut-loop vertex votes for the loop of
// the other working mesh that holds its nearest loop vertex, and pairs are
// taken greedily by score (votes over the sum of the two loop sizes).

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "Operators/IntrCurveTraversal.h"
#include "Operators/MeshBoolean.h"
#include "base/DebugAssert.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/BorderEdgeCurveSet.h"
#include "mesh_processing/MeshBoundaryMerge.h"
#include "mesh_processing/NullBlockData.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"

namespace xgm {

// One block per loop vertex: the index of the other mesh's loop that holds
// the vertex's nearest loop vertex. Each block writes only its own vote.
class MB_FindNearestLoopPerVertex_Job : public ISimpleBlockJob
{
public:
    unsigned NumBlocks() override { return (unsigned)m_pLoop->size(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<NullBlockData>(); }
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        Wm4::Vector3f p;
        m_pMesh->GetVertex((*m_pLoop)[nBlock], p);
        float fBest = FLT_MAX;
        unsigned nBest = 0;
        bool bFound = false;
        for (size_t l = 0; l < m_pOtherLoops->size(); ++l) {
            for (unsigned v : (*m_pOtherLoops)[l]) {
                Wm4::Vector3f q;
                m_pOtherMesh->GetVertex(v, q);
                const float d = (q - p).SquaredLength();
                if (!bFound || d < fBest) {
                    fBest = d;
                    nBest = (unsigned)l;
                    bFound = true;
                }
            }
        }
        (*m_pVotes)[nBlock] = bFound ? nBest : 0;
    }

    const VFTriangleMesh* m_pMesh = nullptr;
    const std::vector<unsigned>* m_pLoop = nullptr;
    const VFTriangleMesh* m_pOtherMesh = nullptr;
    const std::vector<std::vector<unsigned>>* m_pOtherLoops = nullptr;
    std::vector<unsigned>* m_pVotes = nullptr;
};

void MeshBoolean::FindNearestLoopPerVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                           const VFTriangleMesh& otherMesh,
                                           const std::vector<std::vector<unsigned>>& vOtherLoops,
                                           std::vector<unsigned>& vVotes)
{
    vVotes.assign(vLoop.size(), 0);
    MB_FindNearestLoopPerVertex_Job job;
    job.m_pMesh = &mesh;
    job.m_pLoop = &vLoop;
    job.m_pOtherMesh = &otherMesh;
    job.m_pOtherLoops = &vOtherLoops;
    job.m_pVotes = &vVotes;
    if (m_pJobManager != nullptr) {
        m_pJobManager->RunJob(&job, nullptr);
    } else {
        TrivialParallelJobManager local;
        local.RunJob(&job, nullptr);
    }
}

bool MeshBoolean::FindBestPairCorrespondences(const std::vector<std::vector<unsigned>>& vVotes1,
                                              const std::vector<std::vector<unsigned>>& vVotes2,
                                              std::vector<std::pair<unsigned, unsigned>>& vPairs)
{
    vPairs.clear();
    if (vVotes1.empty() || vVotes2.empty()) {
        return false;
    }
    const size_t nSet1Count = vVotes1.size(), nSet2Count = vVotes2.size();
    std::map<std::pair<unsigned, unsigned>, int> votes;
    for (size_t vi = 0; vi < nSet1Count; ++vi) {
        for (size_t k = 0; k < vVotes1[vi].size(); ++k) {
            const bool bOK = vVotes1[vi][k] < nSet2Count;
            lgASSERT_AS(bOK, "vi < nSet1Count && vVotesA[k] < nSet2Count");
            if (bOK) {
                ++votes[{(unsigned)vi, vVotes1[vi][k]}];
            }
        }
    }
    for (size_t vi = 0; vi < nSet2Count; ++vi) {
        for (size_t k = 0; k < vVotes2[vi].size(); ++k) {
            const bool bOK = vVotes2[vi][k] < nSet1Count;
            lgASSERT_AS(bOK, "vVotesB[k] < nSet1Count && vi < nSet2Count");
            if (bOK) {
                ++votes[{vVotes2[vi][k], (unsigned)vi}];
            }
        }
    }
    DebugPrintf("    [FindBestPairCorrespondences] votes\n");
    std::set<std::tuple<float, unsigned, unsigned>> candidates;
    for (const auto& vote : votes) {
        const unsigned l1 = vote.first.first, l2 = vote.first.second;
        const size_t nSize1 = vVotes1[l1].size(), nSize2 = vVotes2[l2].size();
        const float fScore = (float)vote.second / (float)(nSize2 + nSize1);
        candidates.insert(std::make_tuple(fScore, l1, l2));
        DebugPrintf("      %2d <--> %2d - votes %d - score %f  (sizes are %d and %d)\n", (int)l1, (int)l2, vote.second,
                    fScore, (int)nSize1, (int)nSize2);
    }
    const size_t n = std::min(nSet1Count, nSet2Count);
    DebugPrintf("    [FindBestPairCorrespondences] matches\n");
    std::vector<bool> vTaken1(nSet1Count, false), vTaken2(nSet2Count, false);
    for (auto it = candidates.rbegin(); it != candidates.rend() && vPairs.size() < n; ++it) {
        const unsigned l1 = std::get<1>(*it), l2 = std::get<2>(*it);
        if (vTaken1[l1] || vTaken2[l2]) {
            continue;
        }
        DebugPrintf("      Adding match %d <--> %d  (score %f)\n", (int)l1, (int)l2, std::get<0>(*it));
        vTaken1[l1] = vTaken2[l2] = true;
        vPairs.emplace_back(l1, l2);
    }
    return !vPairs.empty();
}

void MeshBoolean::SetLoopsForMatching(const VFTriangleMesh& targetMesh,
                                      const std::vector<std::vector<unsigned>>& vTargetLoops,
                                      const VFTriangleMesh& toolMesh,
                                      const std::vector<std::vector<unsigned>>& vToolLoops)
{
    m_TargetMesh.Copy(targetMesh, false);
    m_ToolMesh.Copy(toolMesh, false);
    m_TargetUVLayers.clear();
    m_ToolUVLayers.clear();
    m_TargetLoops = vTargetLoops;
    m_ToolLoops = vToolLoops;
    m_UnmatchedTargetLoops.clear();
    m_UnmatchedToolLoops.clear();
}

int MeshBoolean::FindJoinLoopPairs()
{
    const size_t nTool = m_ToolLoops.size(), nTarget = m_TargetLoops.size();
    DebugPrintf("[MeshBoolean::FindJoinLoopPairs] have %d loops on Tool and %d loops on Target\n", (int)nTool,
                (int)nTarget);
    if (nTool != nTarget) {
        for (size_t i = 0; i < nTool; ++i) {
            DebugPrintf("    Tool Loop %d - size %d\n", (int)i, (int)m_ToolLoops[i].size());
        }
        for (size_t i = 0; i < nTarget; ++i) {
            DebugPrintf("    Target Loop %d - size %d\n", (int)i, (int)m_TargetLoops[i].size());
        }
    }

    m_pMerge = std::make_unique<MeshBoundaryMerge>();
    MeshBoundaryMerge& merge = *m_pMerge;
    if (m_pJobManager != nullptr) {
        merge.m_pJobManager = m_pJobManager;
    }
    if (m_pChangeTracker && m_bTrackChanges) {
        merge.SetChangeTracker(&m_TargetMesh, m_pChangeTracker.get());
    }
    if (m_bConstrainBoundaries) {
        merge.SetConstrainBoundaryEdges(true);
    }
    merge.SetPreserveGroupBoundaries(m_bPreserveGroupBoundaryEdges);
    merge.SetRefineRings(m_nMergeRings);

    const std::vector<UVLayerMesh*> vTargetLayers = LayerPointers(m_TargetUVLayers);
    const std::vector<UVLayerMesh*> vToolLayers = LayerPointers(m_ToolUVLayers);
    std::vector<UVLayerMesh*> vTargetSource, vToolSource;
    if (m_pTarget) {
        for (unsigned k = 0; k < m_pTarget->GetUVLayerCount(); ++k) {
            vTargetSource.push_back(m_pTarget->GetUVLayer(k, false));
        }
    }
    if (m_pTool) {
        for (unsigned k = 0; k < m_pTool->GetUVLayerCount(); ++k) {
            vToolSource.push_back(m_pTool->GetUVLayer(k, false));
        }
    }
    IMeshSpatialDS* pProject1 = m_nSolutionType != 0 ? m_pTargetOctreeInput : nullptr;
    IMeshSpatialDS* pProject2 = m_nSolutionType != 0 ? m_pToolOctreeInput : nullptr;
    std::shared_ptr<std::vector<Wm4::Segment3f>> pSeam;
    if ((m_bUseIntersectionCurves || m_bCoarseInputs) && m_pInputIntersection) {
        pSeam = m_pInputIntersection->m_pSegments;
    }
    auto addPair = [&](unsigned nTargetLoop, unsigned nToolLoop) {
        merge.AddLoopPair(&m_TargetMesh, vTargetLayers, m_TargetLoops[nTargetLoop], &m_ToolMesh, vToolLayers,
                          m_ToolLoops[nToolLoop], pProject1, pProject2,
                          vTargetSource.empty() ? nullptr : &vTargetSource,
                          vToolSource.empty() ? nullptr : &vToolSource, m_pTargetGroupBorders, m_pToolGroupBorders,
                          pSeam);
    };

    if (nTool == 1 && nTarget == 1) {
        addPair(0, 0);
        return AllLoopsPaired;
    }
    if ((nTool > nTarget ? nTool - nTarget : nTarget - nTool) > 100) {
        return LoopCountsTooDifferent;
    }

    std::vector<std::vector<unsigned>> vToolVotes(nTool), vTargetVotes(nTarget);
    for (size_t i = 0; i < nTool; ++i) {
        FindNearestLoopPerVertex(m_ToolMesh, m_ToolLoops[i], m_TargetMesh, m_TargetLoops, vToolVotes[i]);
    }
    for (size_t i = 0; i < nTarget; ++i) {
        FindNearestLoopPerVertex(m_TargetMesh, m_TargetLoops[i], m_ToolMesh, m_ToolLoops, vTargetVotes[i]);
    }
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    if (!FindBestPairCorrespondences(vTargetVotes, vToolVotes, vPairs)) {
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] FindBestPairCorrespondences failed internally (bOK = "
                    "false)\n");
        return MatchingFailed;
    }
    int nResult = AllLoopsPaired;
    if (vPairs.size() != nTool || vPairs.size() != nTarget) {
        nResult = SomeLoopsUnpaired;
        std::vector<bool> vTarget(nTarget, false), vTool(nTool, false);
        for (const auto& pair : vPairs) {
            vTarget[pair.first] = true;
            vTool[pair.second] = true;
        }
        for (size_t i = 0; i < nTarget; ++i) {
            if (!vTarget[i]) {
                m_UnmatchedTargetLoops.push_back((unsigned)i);
            }
        }
        for (size_t i = 0; i < nTool; ++i) {
            if (!vTool[i]) {
                m_UnmatchedToolLoops.push_back((unsigned)i);
            }
        }
    }
    DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] Matched %d loops, out of %d target and %d tool\n",
                (int)vPairs.size(), (int)nTarget, (int)nTool);
    for (size_t j = 0; j < vPairs.size(); ++j) {
        const unsigned M = vPairs[j].first, L = vPairs[j].second;
        const size_t nA = m_TargetLoops[M].size(), nB = m_ToolLoops[L].size();
        const float fRatio = (float)std::max(nA, nB) / (float)std::max<size_t>(1, std::min(nA, nB));
        DebugPrintf("      Match %d:  targetloop %d (%d verts) <--> toolloop %d (%d verts)  - ratio %f\n", (int)j,
                    (int)M, (int)nA, (int)L, (int)nB, fRatio);
        addPair(M, L);
    }
    return nResult;
}

}  // namespace xgm
