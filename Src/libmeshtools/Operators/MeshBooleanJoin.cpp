// The mesh boolean's working meshes: copying and refining them around the
// intersection, driving the boundary merge, coarsening the refined regions,
// and the result change (tool part appended, seams welded).

#include <algorithm>
#include <array>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Operators/IntrCurveTraversal.h"
#include "Operators/MeshBoolean.h"
#include "Operators/MeshBooleanCurves.h"
#include "Operators/MeshBooleanKeptLevel.h"
#include "Operators/MeshBooleanTakenRuns.h"
#include "Operators/MeshBooleanTimer.h"
#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/BorderEdgeCurveSet.h"
#include "mesh_processing/EdgeWelder.h"
#include "mesh_processing/MeshBoundaryMerge.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/ParallelUtils.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4DistVector3Segment3.h"

namespace xgm {

namespace {

// The most vertex-segment tests the loops' snap onto the curve may take.
const size_t kLoopSnapWork = 1000000;

// The pairs of triangles, each with one of the candidates, that lie on the
// same three vertices and touch no other triangle: each a closed shell of
// two faces back to back.
std::vector<unsigned> FindLonePillows(const VFTriangleMesh& mesh, const std::vector<unsigned>& vCandidates)
{
    std::vector<unsigned> vPillows, vTris;
    std::set<unsigned> taken;
    for (unsigned t : vCandidates) {
        if (!mesh.IsTriangle(t) || taken.count(t) != 0) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        unsigned nTwin = IMesh::InvalidID;
        bool bLone = true;
        for (int j = 0; j < 3 && bLone; ++j) {
            mesh.GetVertexTriangles(pTri[j], vTris, false);
            bLone = vTris.size() == 2 && (vTris[0] == t || vTris[1] == t);
            if (bLone) {
                const unsigned u = vTris[0] == t ? vTris[1] : vTris[0];
                bLone = u != t && (nTwin == IMesh::InvalidID || u == nTwin);
                nTwin = u;
            }
        }
        if (bLone && nTwin != IMesh::InvalidID && taken.count(nTwin) == 0) {
            taken.insert(t);
            taken.insert(nTwin);
            vPillows.push_back(t);
            vPillows.push_back(nTwin);
        }
    }
    return vPillows;
}

// Moves each vertex of a merged loop onto the nearest point of the inputs'
// crossing curve, when that lies farther than fNear (nearer, the crease pass
// brings seam vertices onto the curve itself) and within fReach and no
// triangle at the vertex turns over (nor turns by more than 60 degrees): on
// coarse inputs the merge stops with the loops a share of the level's edge
// apart, each still on its own input, and the weld would join them by a strip
// lying off both.
void SnapLoopOntoCurve(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                       const std::vector<Wm4::Segment3f>& vCurve, float fNear, float fReach,
                       MeshChangeTracker* pTracker)
{
    std::vector<unsigned> vTris;
    for (unsigned v : vLoop) {
        if (!mesh.IsVertex(v)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        float fBest = fReach * fReach;
        Wm4::Vector3f q = p;
        bool bFound = false;
        for (const Wm4::Segment3f& seg : vCurve) {
            Wm4::DistVector3Segment3f dist(p, seg);
            const float d = dist.GetSquared();
            if (d < fBest) {
                fBest = d;
                q = dist.GetClosestPoint1();
                bFound = true;
            }
        }
        if (!bFound || !(fBest > fNear * fNear)) {
            continue;
        }
        mesh.GetVertexTriangles(v, vTris, false);
        bool bUpright = !vTris.empty();
        for (unsigned t : vTris) {
            Wm4::Vector3f c[3];
            mesh.GetTriVertices(t, c);
            const Wm4::Vector3f nBefore = (c[1] - c[0]).Cross(c[2] - c[0]);
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            for (int j = 0; j < 3; ++j) {
                c[j] = pTri[j] == v ? q : c[j];
            }
            const Wm4::Vector3f nAfter = (c[1] - c[0]).Cross(c[2] - c[0]);
            if (!(nAfter.Dot(nBefore) > 0.5f * nAfter.Length() * nBefore.Length())) {
                bUpright = false;
                break;
            }
        }
        if (!bUpright) {
            continue;
        }
        if (pTracker != nullptr) {
            pTracker->MarkVertexModified(v);
        }
        mesh.SetVertex(v, q);
    }
}

bool IsCancelled(ProgressMonitor* pMonitor)
{
    return pMonitor != nullptr && pMonitor->IsCancelled();
}

// Edges whose two faces turn by more than about 5 degrees are sharp edges
// the post-join reduction keeps.
const float kReduceCreaseCosine = 0.9962f;
// The passes of the post-join reduction on coarse inputs (before the two with
// the region's border free).
const int kCoarseReducePasses = 4;

// The distance from the point to the closed polyline of the loop's vertices.
float DistanceToLoop(const VFTriangleMesh& mesh, const Wm4::Vector3f& p, const std::vector<unsigned>& vLoop)
{
    float fBest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < vLoop.size(); ++i) {
        const Wm4::Vector3f& a = mesh.GetVertexRef(vLoop[i]);
        const Wm4::Vector3f u = mesh.GetVertexRef(vLoop[(i + 1) % vLoop.size()]) - a;
        const float uu = u.Dot(u);
        const float t = uu > 0.0f ? std::max(0.0f, std::min(1.0f, (p - a).Dot(u) / uu)) : 0.0f;
        fBest = std::min(fBest, (a + u * t - p).Length());
    }
    return fBest;
}

// Whether the weld's own pairing of two loops (each vertex with its nearest
// on the other loop, vTo run backwards) pairs every edge of vFrom with an edge
// of vTo, both ways.
bool NearestPairingIsWhole(const VFTriangleMesh& mesh, const std::vector<unsigned>& vFrom,
                           const std::vector<unsigned>& vTo)
{
    const size_t n1 = vFrom.size(), n2 = vTo.size();
    if (n1 == 0 || n2 == 0) {
        return false;
    }
    std::vector<unsigned> vBack(vTo.rbegin(), vTo.rend());
    auto nearest = [&mesh](unsigned v, const std::vector<unsigned>& vLoop) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(v);
        size_t nBest = 0;
        float fBest = std::numeric_limits<float>::max();
        for (size_t j = 0; j < vLoop.size(); ++j) {
            const float d = (mesh.GetVertexRef(vLoop[j]) - p).SquaredLength();
            if (d < fBest) {
                fBest = d;
                nBest = j;
            }
        }
        return nBest;
    };
    std::vector<size_t> v12(n1), v21(n2);
    for (size_t i = 0; i < n1; ++i) {
        v12[i] = nearest(vFrom[i], vBack);
    }
    for (size_t j = 0; j < n2; ++j) {
        v21[j] = nearest(vBack[j], vFrom);
    }
    for (size_t i = 0; i < n1; ++i) {
        const size_t m = v12[i], iNext = (i + 1) % n1, mNext = (m + 1) % n2;
        if (v21[m] != i || v12[iNext] != mNext || v21[mNext] != iNext) {
            return false;
        }
    }
    return true;
}

// Two loops of as many vertices lying close beside each other along their
// whole length (the rim of a thin sliver where the inputs graze, its two
// sides a small fraction of an edge apart): the nearest vertex across can lie
// on the sliver's other side, and the nearest pairing crosses over. Paired in
// loop order instead, vertex i of vFrom with vertex i of vTo run backwards
// from the turn that brings the pairs closest, when every pair lies within a
// quarter of the loops' shortest edge. vAligned is vTo turned so that the
// weld's pairing by index gives that order.
bool PairLoopsInOrder(const VFTriangleMesh& mesh, const std::vector<unsigned>& vFrom, const std::vector<unsigned>& vTo,
                      std::vector<unsigned>& vAligned)
{
    const size_t n = vFrom.size();
    if (n < 3 || vTo.size() != n) {
        return false;
    }
    float fShortest = std::numeric_limits<float>::max();
    for (const std::vector<unsigned>* pLoop : {&vFrom, &vTo}) {
        for (size_t i = 0; i < n; ++i) {
            fShortest = std::min(fShortest, (mesh.GetVertexRef((*pLoop)[(i + 1) % n]) -
                                             mesh.GetVertexRef((*pLoop)[i])).Length());
        }
    }
    size_t nBestTurn = n;
    float fBest = std::numeric_limits<float>::max();
    for (size_t r = 0; r < n; ++r) {
        float fWorst = 0.0f;
        for (size_t i = 0; i < n && fWorst < fBest; ++i) {
            fWorst = std::max(fWorst,
                              (mesh.GetVertexRef(vFrom[i]) - mesh.GetVertexRef(vTo[(r + n - i) % n])).Length());
        }
        if (fWorst < fBest) {
            fBest = fWorst;
            nBestTurn = r;
        }
    }
    if (nBestTurn == n || !(fBest < 0.25f * fShortest)) {
        return false;
    }
    // The weld runs its second loop backwards: entry k of vAligned meets
    // vertex n - 1 - k of vFrom.
    vAligned.resize(n);
    for (size_t k = 0; k < n; ++k) {
        vAligned[k] = vTo[(nBestTurn + 1 + k) % n];
    }
    return true;
}

// The ascending vertex list of the live triangles.
std::vector<unsigned> TriangleVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    BitSet marked(mesh.GetMaxVertexID());
    for (unsigned t : vTriangles) {
        if (mesh.IsTriangle(t)) {
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            for (int j = 0; j < 3; ++j) {
                marked.Set(pTri[j]);
            }
        }
    }
    std::vector<unsigned> vVertices;
    for (size_t v = 0; v < marked.size(); ++v) {
        if (marked.Get(v)) {
            vVertices.push_back((unsigned)v);
        }
    }
    return vVertices;
}

// The live triangles of the hit triangles' one-ring region (the region a
// level refines).
std::set<unsigned> HitRegion(const VFTriangleMesh& mesh, const std::set<unsigned>& hits)
{
    BitSet marked(mesh.GetMaxTriangleID());
    std::vector<unsigned> vTris;
    for (unsigned t : hits) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            mesh.GetVertexTriangles(pTri[j], vTris, false);
            for (unsigned u : vTris) {
                marked.Set(u);
            }
        }
    }
    std::set<unsigned> roi;
    for (size_t u = 0; u < marked.size(); ++u) {
        if (marked.Get(u)) {
            roi.insert(roi.end(), (unsigned)u);
        }
    }
    return roi;
}

// About how many triangles splitting the region's edges down to the length
// makes: each triangle's area over that of an equilateral triangle of that
// edge, and at least its longest edge over the length (a long thin triangle
// is split along it). Infinite for a length that is not positive and finite.
double EstimateRefinedTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& region, float fLength)
{
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
        return std::numeric_limits<double>::infinity();
    }
    const double L = fLength;
    const double dUnitArea = 0.4330127 * L * L;
    double dCount = 0.0;
    for (unsigned t : region) {
        Wm4::Vector3d v[3];
        mesh.GetTriVertices(t, v);
        const double dArea = 0.5 * (v[1] - v[0]).Cross(v[2] - v[0]).Length();
        double dLongest = 0.0;
        for (int k = 0; k < 3; ++k) {
            dLongest = std::max(dLongest, (v[(k + 1) % 3] - v[k]).Length());
        }
        dCount += std::max(1.0, std::max(dArea / dUnitArea, dLongest / L));
    }
    return dCount;
}

// Crossing regions of curves lying close together that refining whole to a
// third of the gap would split into at most this many triangles are refined
// whole; larger ones only around the curves.
constexpr double kWholeCloseRegionTriangles = 30000.0;

// The work of both sides (0 the target, 1 the tool), one a worker, both at
// once. The job has many blocks, only two of them with work, far apart: a
// manager that hands each worker a stretch of consecutive blocks (and runs a
// job of fewer blocks than workers on the calling thread) then gives the
// two sides to two workers.
class BothSidesJob : public ISimpleBlockJob
{
public:
    static constexpr unsigned kBlocks = 64;
    explicit BothSidesJob(const std::function<void(int)>& side) : m_Side(side) {}
    unsigned NumBlocks() override { return kBlocks; }
    void MakeBlockData(std::shared_ptr<IBlockData>&) override {}
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        if (nBlock == 0) {
            m_Side(0);
        } else if (nBlock == kBlocks / 2) {
            m_Side(1);
        }
    }

private:
    const std::function<void(int)>& m_Side;
};

}  // namespace

// The join steps project onto the inputs, and the check after them asks the
// inputs for nearest points and rays: when both inputs' queries so far reached
// half the count that makes their ray trees (those of the preview's join
// steps), the join steps to come ask at least as many more, so the trees are
// made now, side by side. The answers are the same with the trees made now or
// later.
void MeshBoolean::MakeInputRayTrees()
{
    if (m_pTargetOctreeInput == nullptr || m_pToolOctreeInput == nullptr ||
        !m_pTargetOctreeInput->IsRayTreeHalfDue() || !m_pToolOctreeInput->IsRayTreeHalfDue()) {
        return;
    }
    // Made on demand, each would be made by the first query that reaches its
    // count while every other worker asking that input waits, and the
    // second input's after the first's. Here both are made at once, the
    // tool's on a thread of its own: each build's steps of one task (its
    // first split, its layout of the parts) run on its own thread, and its
    // steps of many tasks on all the workers, while the other build does
    // not hold them (the same trees).
    if (m_pJobManager == nullptr) {
        m_pTargetOctreeInput->BuildQueryLayout();
        m_pToolOctreeInput->BuildQueryLayout();
        return;
    }
    std::mutex workers;
    const IMeshOctree::BuildParallelFor onWorkers = [this, &workers](size_t nTasks,
                                                                     const std::function<void(size_t)>& task) {
        if (nTasks == 1) {
            task(0);
            return;
        }
        BooleanTakenRunsJob job(nTasks, 1, task);
        std::lock_guard<std::mutex> lock(workers);
        m_pJobManager->RunJob(&job, nullptr);
    };
    if (m_pToolOctreeInput == m_pTargetOctreeInput) {
        m_pTargetOctreeInput->BuildQueryLayout(&onWorkers);
        return;
    }
    // A future of std::async waits for its thread when it goes, so the
    // tool's build is waited for whatever the target's does.
    std::future<void> tool =
        std::async(std::launch::async, [this, &onWorkers]() { m_pToolOctreeInput->BuildQueryLayout(&onWorkers); });
    m_pTargetOctreeInput->BuildQueryLayout(&onWorkers);
    tool.get();
}

double MeshBoolean::InputTriangleCount() const
{
    return (double)m_pTarget->GetMesh()->GetTriangleCount() + (double)m_pTool->GetMesh()->GetTriangleCount();
}

double MeshBoolean::RefineTriangleBudget() const
{
    return std::max((double)kMinRefineTriangleBudget, 4.0 * InputTriangleCount());
}

void MeshBoolean::NoteRefineBudgetExceeded()
{
    m_bRefineBudgetExceeded = true;
    // Only the first level's own edge tells of the overlap: a finer level's
    // comes from the levels refused before it, and an edge brought down
    // around close curves or to the facets' narrow sides from those.
    m_bOverlapTooThin = m_nLevelsTried == 1 && !m_bNarrowSideLevels && m_bEdgeFollowsThinOverlap &&
                        m_fTargetEdgeLength == m_fFirstLevelEdgeLength;
}

bool MeshBoolean::WithinComputationBudget(double dEstimate, bool bRefines)
{
    // A refused result is joined again, at finer levels and at the same one
    // in other ways, and each join at another level refines it afresh. Where every
    // join is refused for the same fault (open rims lying in one plane that
    // the join folds over, faces lying on each other) they run their whole
    // order, minutes behind the progress window for nothing. The whole
    // computation refines at most kComputationBudgetShare level budgets of
    // triangles, or kComputationInputShare times the inputs' triangles where
    // that is more: a level it has refined before counts what it made then,
    // another what the estimate says, and a join again at the level kept
    // (TakeKeptLevel) nothing, as it refines nothing. What a dense input needs grows with
    // it: a million-triangle sphere united with a coarse cube through it is
    // right only at its eighth join, after refining about nineteen times its
    // triangles, where a coarse pair refined finely by its joins again is
    // held to the level budgets. The welds' crease steps, which a join
    // of a large or finely faceted input pays in full at every join, are
    // bounded the same way: what they have tried so far, and for the join
    // to come as much as the most any join of the computation took, against
    // kCreaseBudgetShare level budgets, or kCreaseInputShare times the
    // inputs' triangles where that is more (the sphere's two unreduced joins
    // restore the creases of 3.2 million refined triangles, 26 million
    // tries each). Both bounds grow with what was given, not with what a
    // fine Target Length Scale makes of a coarse pair. The
    // first refinement is held only by the level budget. Once the budget has
    // stopped one join, it stops the rest of the order too: they would join
    // again at the levels already refused.
    if (m_bComputationBudgetExceeded) {
        return false;
    }
    m_nLargestJoinCreaseWork = std::max(m_nLargestJoinCreaseWork, m_nCreaseWork - m_nCreaseWorkAtRefinement);
    m_nCreaseWorkAtRefinement = m_nCreaseWork;
    if (m_dComputationRefined <= 0.0) {
        return true;
    }
    double dNext = bRefines ? dEstimate : 0.0;
    for (const std::pair<float, double>& edge : m_vRefinedAtEdge) {
        if (bRefines && edge.first == m_fTargetEdgeLength) {
            dNext = std::max(dNext, edge.second);
        }
    }
    const double dBound =
        std::max(kComputationBudgetShare * RefineTriangleBudget(), kComputationInputShare * InputTriangleCount());
    // A join without the post-join reduction restores the creases of every
    // triangle its level refined, many times what the reduced joins before
    // it tried (a level of 354,000 refined triangles: 6.2 million tries
    // against at most 0.7 million of the three joins before it, a
    // million-triangle sphere's level of 3.2 million: 26 million): it is
    // taken to try kUnreducedCreaseTriesPerTriangle for each.
    double dNextJoinTries = kCreaseTriesPerUnit * (double)m_nLargestJoinCreaseWork;
    if (m_bJoiningUnreduced) {
        const double dLevel = bRefines ? dEstimate : m_pKeptLevel->dRefined;
        dNextJoinTries = std::max(dNextJoinTries, kUnreducedCreaseTriesPerTriangle * dLevel);
    }
    const double dCreaseTries = kCreaseTriesPerUnit * (double)(m_nCreaseWork - m_nCreaseWorkAtStart) + dNextJoinTries;
    const double dCreaseBound =
        std::max(kCreaseBudgetShare * RefineTriangleBudget(), kCreaseInputShare * InputTriangleCount());
    // A join again at the level kept refines nothing: only its welds are
    // held, even where a refinement made more than its estimate and took
    // the computation past the triangles' bound.
    if ((!bRefines || m_dComputationRefined + dNext <= dBound) && dCreaseTries <= dCreaseBound) {
        return true;
    }
    DebugPrintf("[MeshBoolean::UpdateRefinement] refining to edge %g once more would make about %.3g triangles after "
                "%.3g in this computation (at most %.0f), its crease steps having tried %.3g (at most %.0f): not "
                "refined\n",
                m_fTargetEdgeLength, dNext, m_dComputationRefined, dBound, dCreaseTries, dCreaseBound);
    m_bComputationBudgetExceeded = true;
    return false;
}

void MeshBoolean::NoteRefinedAtEdge(double dTriangles)
{
    m_dComputationRefined += dTriangles;
    for (std::pair<float, double>& edge : m_vRefinedAtEdge) {
        if (edge.first == m_fTargetEdgeLength) {
            edge.second = std::max(edge.second, dTriangles);
            return;
        }
    }
    m_vRefinedAtEdge.emplace_back(m_fTargetEdgeLength, dTriangles);
}

void MeshBoolean::CopyInput(const GSurface& input, VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers)
{
    const VFTriangleMesh& source = *input.GetMesh();
    mesh.Copy(source, false);
    // The copy starts with clear flag words. The change record saves the
    // vertices it touches from this copy, and undo gives those words back:
    // they must be the input's (its boundary bits as they stand, stale or
    // not), or undoing the boolean would change vertices it never moved.
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        for (unsigned nBit = 0; nBit < 32; ++nBit) {
            if (source.IsVertexFlagSet(*it, nBit)) {
                mesh.SetVertexFlag(*it, nBit);
            }
        }
    }
    vUVLayers.clear();
    GSurface& surface = const_cast<GSurface&>(input);
    vUVLayers.reserve(surface.GetUVLayerCount());
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        const UVLayerMesh* pLayer = surface.GetUVLayer(k, false);
        if (pLayer == nullptr) {
            continue;
        }
        vUVLayers.emplace_back(*pLayer);
        vUVLayers.back().SetBaseMesh(&mesh);
    }
}

namespace {

// A split-only refinement of the region to the length: the region's border,
// the mesh boundary and (when asked) the face group borders stay.
void SetUpSplitRefinement(MeshRefinement& refine, VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                          IParallelJobManager* pJobManager, MeshChangeTracker* pTracker,
                          const std::vector<unsigned>& vRegion, bool bConstrainBoundaries, bool bPreserveGroups,
                          float fMaxLength)
{
    refine.Initialize(&mesh, nullptr);
    if (pJobManager != nullptr) {
        refine.SetJobManager(pJobManager);
    }
    for (UVLayerMesh& layer : vUVLayers) {
        refine.AddUVLayer(&layer);
    }
    refine.SetBoundaryMode(MeshRefinement::BoundaryFixed);
    refine.SetPreserveROIBoundary(true);
    if (pTracker != nullptr) {
        refine.SetChangeTracker(pTracker);
    }
    refine.SetROI(vRegion, pTracker != nullptr);
    if (bConstrainBoundaries) {
        refine.ConstrainBoundaryEdges(true);
    }
    refine.SetPreserveGroupBoundaries(bPreserveGroups);
    refine.SetSmoothingAlpha(0.0f);
    refine.SetEdgeLengthRange(0.0f, fMaxLength);
    refine.SetSplitInterpolation(0);
    refine.SetEnableTipCollapse(false);
    refine.SetEnableFlips(false);
    // Nothing else edits the copy between the passes: after the first, each
    // pass looks only at what the one before it split.
    refine.SetIncrementalSplitSteps(true);
    // Long thin input triangles (a drilled hole's tube of narrow rings, a CAD
    // export's strips) split at every long edge leave slivers of no area
    // along their long sides; the join then moves the loop vertices and the
    // merge's rings across them, the slivers turn over and the seam folds
    // through itself at every level. Split at their longest sides only, they
    // come under the level's length without slivers.
    refine.SetSplitThinTrianglesAtLongestSide(true);
}

}  // namespace

uint64_t MeshBoolean::GetRefineSplitsDone() const
{
    return m_nRefineSplits + (m_pSplitting != nullptr ? (uint64_t)m_pSplitting->GetSplitsDone() : 0u);
}

bool MeshBoolean::RunSplitPasses(MeshRefinement& refine, const VFTriangleMesh& mesh, int nPasses, double dLimit,
                                 ProgressMonitor* pMonitor)
{
    // The split pass hears the monitor's cancel every few thousand
    // triangles or splits (a coarse box against a dense sphere splits
    // millions in one pass); a cancel stops the passes there.
    struct Splitting
    {
        MeshBoolean& boolean;
        const MeshRefinement& refine;
        Splitting(MeshBoolean& b, const MeshRefinement& r) : boolean(b), refine(r) { boolean.m_pSplitting = &refine; }
        ~Splitting()
        {
            boolean.m_nRefineSplits += (uint64_t)refine.GetSplitsDone();
            boolean.m_pSplitting = nullptr;
        }
    } splitting(*this, refine);
    for (int i = 0; i < nPasses; ++i) {
        const unsigned nBefore = mesh.GetTriangleCount();
        refine.RefineStep(pMonitor);
        m_dRefineTrianglesLookedAt += (double)refine.GetLastSplitPassTriangleCount();
        if (IsCancelled(pMonitor)) {
            return false;
        }
        if ((double)mesh.GetTriangleCount() > dLimit) {
            DebugPrintf("[MeshBoolean::UpdateRefinement] the refinement passed %.0f triangles: stopped\n", dLimit);
            NoteRefineBudgetExceeded();
            return false;
        }
        if (mesh.GetTriangleCount() == nBefore) {
            break;
        }
    }
    return true;
}

bool MeshBoolean::RefineMeshROI(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                const std::set<unsigned>& hits, std::vector<unsigned>& vROI, float fMaxLength,
                                int nPasses, MeshChangeTracker* pTracker, ProgressMonitor* pMonitor)
{
    // 1. The hit triangles and every triangle sharing a vertex with one.
    const std::set<unsigned> roi = HitRegion(mesh, hits);
    std::vector<unsigned> vStart(roi.begin(), roi.end());

    // 2. Split-only refinement of the region: where the curves lie close
    // together, first to the edge the rest of the region keeps.
    const bool bBands = m_pCloseBands && m_pCloseBands->bTaken && !m_bNarrowSideLevels;
    const float fRegionEdge =
        bBands ? std::max(fMaxLength, m_pCloseBands->fRegionEdge * (fMaxLength / m_pCloseBands->fEdge)) : fMaxLength;
    MeshRefinement refine;
    SetUpSplitRefinement(refine, mesh, vUVLayers, m_pJobManager, pTracker, vStart, m_bConstrainBoundaries,
                         m_bPreserveGroupBoundaryEdges, fRegionEdge);

    // 3. Every pass splits the region's edges longer than the maximum. A
    // pass that splits nothing leaves nothing for the next ones; a region
    // that grows past the budget does not converge on a sound level, and
    // the refinement stops and fails.
    const double dLimit = (double)mesh.GetTriangleCount() + RefineTriangleBudget();
    if (!RunSplitPasses(refine, mesh, nPasses, dLimit, pMonitor)) {
        return false;
    }
    // The refinement's own region, read in place; a copy only where the
    // bands around close curves add to it.
    const std::set<unsigned>* pRegion = &refine.GetROITriangleSet();
    std::set<unsigned> region;
    if (bBands) {
        region = *pRegion;
        pRegion = &region;
        if (!RefineCloseCurveBands(mesh, vUVLayers, region, fRegionEdge, fMaxLength, nPasses, dLimit, pTracker,
                                   pMonitor)) {
            return false;
        }
    }
    // 4-5. The refined region and its normals.
    vROI.clear();
    vROI.reserve(pRegion->size());
    for (unsigned t : *pRegion) {
        if (mesh.IsTriangle(t)) {
            vROI.push_back(t);
        }
    }
    m_dRefinedRegionTriangles += (double)vROI.size();
    const std::vector<unsigned> vVertices = TriangleVertices(mesh, vROI);
    if (pTracker != nullptr) {
        pTracker->MarkVerticesModified(vVertices);
    }
    ParallelUtils::EstimateNormals(&mesh, vVertices, m_pJobManager);
    return true;
}

bool MeshBoolean::RefineCloseCurveBands(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                        std::set<unsigned>& region, float fRegionEdge, float fEdge, int nPasses,
                                        double dLimit, MeshChangeTracker* pTracker, ProgressMonitor* pMonitor)
{
    // Where two curves of the intersection lie close together, the bands the
    // cut strips around them must stay apart, and the join works to an edge
    // of a third of their gap along every curve: the triangles around the
    // curves come down to that edge, halving the edge at each step over the
    // triangles within reach of the curves, so that the rest of the crossing
    // region keeps its own edge and the edge grows back gradually away from
    // the curves. The triangles crossing a curve lie within their own size
    // of it, and the reach of three times the step's starting edge takes
    // them and the join's rings beside them.
    const std::vector<Wm4::Segment3f>& vSegments = m_pCloseBands->vSegments;
    float fFrom = fRegionEdge;
    while (fFrom > fEdge) {
        // (A last step of less than a third goes straight to the edge.)
        const float fTo = 0.5f * fFrom < 1.5f * fEdge ? fEdge : 0.5f * fFrom;
        const CurveSegmentCells cells(vSegments, 3.0f * fFrom);
        BitSet measured(mesh.GetMaxVertexID()), near(mesh.GetMaxVertexID());
        auto isNear = [&](unsigned v) {
            if (!measured.Get(v)) {
                measured.Set(v);
                Wm4::Vector3f p;
                mesh.GetVertex(v, p);
                if (cells.WithinReach(p)) {
                    near.Set(v);
                }
            }
            return near.Get(v);
        };
        // Ascending, as the region is.
        std::vector<unsigned> band;
        for (unsigned t : region) {
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            if (isNear(pTri[0]) || isNear(pTri[1]) || isNear(pTri[2])) {
                band.push_back(t);
            }
        }
        if (band.empty()) {
            break;
        }
        DebugPrintf("[MeshBoolean::UpdateRefinement] %d triangles near the curves split to edge %g\n",
                    (int)band.size(), fTo);
        MeshRefinement refine;
        SetUpSplitRefinement(refine, mesh, vUVLayers, m_pJobManager, pTracker, band, m_bConstrainBoundaries,
                             m_bPreserveGroupBoundaryEdges, fTo);
        // Halving takes a few passes (the splits' new edges wait for the next).
        if (!RunSplitPasses(refine, mesh, std::max(nPasses, 8), dLimit, pMonitor)) {
            return false;
        }
        const std::set<unsigned>& refined = refine.GetROITriangleSet();
        region.insert(refined.begin(), refined.end());
        fFrom = fTo;
    }
    return true;
}

void MeshBoolean::UpdateRefinement(ProgressMonitor* pMonitor)
{
    lgASSERT_AS(m_pInputIntersection != nullptr, "m_pInputIntersection != NULL");
    if (!m_pInputIntersection || m_pInputIntersection->m_Hits1.empty() || m_pInputIntersection->m_Hits2.empty()) {
        return;
    }
    // Inputs that cross along two or more curves lying close together (a
    // cylinder through a box near its edge, a sphere cut by two faces near a
    // corner): at a level edge near half their gap, the bands the cut strips
    // around the curves meet, one side's loops run together into one and no
    // level pairs them. The level's edge comes down to a third of the gap, so
    // that kept triangles stand between the bands, but only around the
    // curves: the rest of the crossing region keeps the level's edge
    // (RefineCloseCurveBands). Taken where refining the whole region to that
    // edge would stay within the budget (curves all but touching keep the
    // level's edge), and only where the crossing is coarse enough to trace
    // its curves; the gap is measured between the segments of distinct
    // curves that come within three level edges of each other or, where no
    // two do, between stretches of one curve that comes back beside itself
    // (round a narrow tongue of one input's kept surface, which the bands
    // would cut off).
    if (!m_pCloseBands || m_pCloseBands->nValidation != m_nValidationCount) {
        m_pCloseBands = std::make_shared<CloseCurveBands>();
        m_pCloseBands->nValidation = m_nValidationCount;
    }
    CloseCurveBands& bands = *m_pCloseBands;
    if (!bands.bTaken && !m_bNarrowSideLevels &&
        m_pInputIntersection->m_Hits1.size() + m_pInputIntersection->m_Hits2.size() <= 4000) {
        ValidateIntersection(true);
        const std::vector<Wm4::Segment3f>* pSegments = m_pInputIntersection->m_pSegments.get();
        const float L = m_fTargetEdgeLength;
        if (pSegments != nullptr && pSegments->size() <= 4000 && L > 0.0f && std::isfinite(L)) {
            // Where the inputs' faces lie in one plane (laid on each other,
            // or side by side), the crossing runs along the shared face as
            // many small curves close to each other, which are no crossing
            // of two separate surfaces: gaps there are not measured.
            std::vector<char> vMeasured = SegmentsOnSharedPlanes(*pSegments);
            for (char& c : vMeasured) {
                c = c != 0 ? 0 : 1;
            }
            // The gap between distinct curves; where there is none, that of
            // a curve coming back beside itself closer than the level's edge
            // (where the bands around it surely meet; a wider one is left to
            // the level's own edge, as it was).
            auto leastGap = [&](bool bBesideItself) {
                const std::vector<float> vGaps = IntersectionCurveGaps(*pSegments, 3.0f * L, &vMeasured, bBesideItself);
                return vGaps.empty() ? FLT_MAX : *std::min_element(vGaps.begin(), vGaps.end());
            };
            // Where most of the crossing lies on faces laid on each other (a
            // model and a copy of it that shares half its faces, one of them
            // turned inside out), the curves off the shared planes are the
            // borders of the shared patches, which meet where two patches
            // do: two such borders close together are no two crossings. The
            // level keeps its edge there; brought down to a third of that
            // gap, every level refined the whole shared region of two
            // models of a few hundred triangles into hundreds of thousands,
            // and each join of the levels (with the check's joins again)
            // took tens of seconds.
            size_t nOnShared = 0;
            for (char c : vMeasured) {
                nOnShared += c == 0 ? 1 : 0;
            }
            float fGap = 2 * nOnShared > vMeasured.size() ? FLT_MAX : leastGap(false);
            if (fGap == FLT_MAX) {
                const float fBeside = leastGap(true);
                fGap = fBeside < L ? fBeside : FLT_MAX;
            }
            // A level whose cut kept nothing on one side (that side's piece,
            // a corner poking through a face by less than the level's edge,
            // lay wholly within its crossing triangles) is followed by one
            // whose edge comes down around the curves to a third of their
            // size, so that the piece keeps triangles of its own.
            // A piece as long as three level edges and more that still lay
            // within its crossing triangles is thinner than the level's
            // edge (a fan cylinder's side grazing out through another's by
            // a sliver): the edge around its curves comes down to a third
            // of the level's.
            if (m_bCutKeptNothing) {
                const float fExtent = LargestCurveExtent(*pSegments, vMeasured);
                fGap = std::min(fGap, fExtent < 3.0f * L ? fExtent : L);
            }
            const float fEdge = fGap / 3.0f;
            const double dWhole =
                fGap > 0.0f && fEdge < L
                    ? EstimateRefinedTriangles(*m_pTarget->GetMesh(),
                                               HitRegion(*m_pTarget->GetMesh(), m_pInputIntersection->m_Hits1), fEdge) +
                          EstimateRefinedTriangles(*m_pTool->GetMesh(),
                                                   HitRegion(*m_pTool->GetMesh(), m_pInputIntersection->m_Hits2), fEdge)
                    : std::numeric_limits<double>::infinity();
            bands.bTaken = dWhole <= RefineTriangleBudget();
            if (bands.bTaken) {
                DebugPrintf("[MeshBoolean::UpdateRefinement] curves %g apart: the level edge %g comes down to %g "
                            "around the curves\n",
                            fGap, L, fEdge);
                bands.vSegments = *pSegments;
                bands.fEdge = fEdge;
                // A region that small at the gap's edge costs no more whole
                // than its bands do: it comes down to the gap's edge whole.
                bands.fRegionEdge = dWhole <= kWholeCloseRegionTriangles ? fEdge : L;
                m_fTargetEdgeLength = fEdge;
                const float fLongest = std::max(m_fTargetAvgEdge, m_fToolAvgEdge);
                m_nRefineSteps = std::max(m_nRefineSteps, (int)(fLongest / fEdge) + 2);
            }
        }
    }
    // An edge far below the size of the crossing faces (a sliver of overlap
    // between coarse parts, degenerate triangles) would split them into more
    // triangles than any level can join: such a level is not refined, and
    // the boolean fails instead of refining without end.
    const double dEstimate =
        EstimateRefinedTriangles(*m_pTarget->GetMesh(), HitRegion(*m_pTarget->GetMesh(), m_pInputIntersection->m_Hits1),
                                 m_fTargetEdgeLength) +
        EstimateRefinedTriangles(*m_pTool->GetMesh(), HitRegion(*m_pTool->GetMesh(), m_pInputIntersection->m_Hits2),
                                 m_fTargetEdgeLength);
    if (!(dEstimate <= RefineTriangleBudget())) {
        DebugPrintf("[MeshBoolean::UpdateRefinement] refining to edge %g would make about %.3g triangles (at most %.0f): "
                    "not refined\n",
                    m_fTargetEdgeLength, dEstimate, RefineTriangleBudget());
        NoteRefineBudgetExceeded();
        return;
    }
    const bool bKept = TakeKeptLevel();
    if (!WithinComputationBudget(dEstimate, !bKept)) {
        return;
    }
    if (bKept) {
        // The same refinement as the level's last one (the refinement is
        // the same for the same inputs and level): its cut is taken up again
        // by InitializeLevel. Nothing is refined, so the computation's bound
        // counts nothing for it; the join to come still counts.
        DebugPrintf("[MeshBoolean::UpdateRefinement] edge %g: the level's refinement and cut as kept\n",
                    m_fTargetEdgeLength);
        m_nFinestLevelRefined = std::max(m_nFinestLevelRefined, m_nLevelsTried);
        m_bKeptLevelTaken = true;
        m_bRefinementValid = true;
        return;
    }
    ++m_nRefinementCount;
    DebugPrintf("[MeshBoolean::UpdateRefinement] Refinement params are minlen %f  maxlen %f  steps %d\n",
                m_fTargetEdgeLength * 0.5f, m_fTargetEdgeLength, m_nRefineSteps);
    CopyInputs();
    const double dRefinedBefore = m_dRefinedRegionTriangles;
    if (!RefineTargetCopy(pMonitor) || !RefineToolCopy(pMonitor)) {
        return;
    }
    NoteRefinedAtEdge(m_dRefinedRegionTriangles - dRefinedBefore);
    // One level is kept at a time: this one from now on. (A refinement that
    // passed the budget keeps the last one, for the joins again at the
    // level joined before it.)
    NoteLevelRefined(m_dRefinedRegionTriangles - dRefinedBefore);
    m_nFinestLevelRefined = std::max(m_nFinestLevelRefined, m_nLevelsTried);
    BuildWorkingOctrees();
    ExtractWorkingGroupBorders();
    m_bRefinementValid = true;
}

namespace {

void CopyLayers(const std::vector<UVLayerMesh>& vFrom, std::vector<UVLayerMesh>& vTo, VFTriangleMesh& base)
{
    vTo = vFrom;
    for (UVLayerMesh& layer : vTo) {
        layer.SetBaseMesh(&base);
    }
}

// A fresh record of the mesh's edits holding what from holds.
std::unique_ptr<MeshChangeTracker> CopyTracker(const MeshChangeTracker& from, VFTriangleMesh& mesh,
                                               std::vector<UVLayerMesh>& vLayers)
{
    auto pTracker = std::make_unique<MeshChangeTracker>();
    for (UVLayerMesh& layer : vLayers) {
        pTracker->AddUVLayer(&layer);
    }
    pTracker->Initialize(&mesh);
    pTracker->CopyRecordsFrom(from);
    return pTracker;
}

}  // namespace

bool MeshBoolean::TakeKeptLevel()
{
    // A refused result is joined again at the same level in other ways
    // (pinched patches kept, unpaired loops grouped, upright loop moves,
    // unreduced, folding nothing over), and each join started from a fresh
    // refinement and cut of that level: seconds apiece on a dense input
    // (5.6 s and 1.8 s of a scanned million-triangle sphere's level). The
    // refinement and the cut give the same meshes for the same inputs,
    // edge, split passes and close curves' bands, so the level's last ones
    // are kept and taken up again instead.
    const KeptLevel* pKept = m_pKeptLevel.get();
    if (pKept == nullptr || !pKept->bCut || pKept->nValidation != m_nValidationCount ||
        pKept->fEdge != m_fTargetEdgeLength || pKept->nRefineSteps != m_nRefineSteps ||
        pKept->bNarrowSide != m_bNarrowSideLevels) {
        return false;
    }
    const bool bBandsTaken = m_pCloseBands && m_pCloseBands->bTaken;
    return pKept->bBandsTaken == bBandsTaken &&
           (!bBandsTaken ||
            (pKept->fBandsEdge == m_pCloseBands->fEdge && pKept->fBandsRegionEdge == m_pCloseBands->fRegionEdge));
}

void MeshBoolean::NoteLevelRefined(double dRefined)
{
    m_pKeptLevel = std::make_unique<KeptLevel>();
    KeptLevel& kept = *m_pKeptLevel;
    kept.nValidation = m_nValidationCount;
    kept.fEdge = m_fTargetEdgeLength;
    kept.nRefineSteps = m_nRefineSteps;
    kept.bNarrowSide = m_bNarrowSideLevels;
    kept.bBandsTaken = m_pCloseBands && m_pCloseBands->bTaken;
    if (kept.bBandsTaken) {
        kept.fBandsEdge = m_pCloseBands->fEdge;
        kept.fBandsRegionEdge = m_pCloseBands->fRegionEdge;
    }
    kept.dRefined = dRefined;
}

void MeshBoolean::KeepLevelCut()
{
    if (!m_pKeptLevel || m_pKeptLevel->bCut || m_pKeptLevel->nValidation != m_nValidationCount) {
        return;
    }
    KeptLevel& kept = *m_pKeptLevel;
    kept.target.CopyAsIs(m_TargetMesh);
    kept.tool.CopyAsIs(m_ToolMesh);
    CopyLayers(m_TargetUVLayers, kept.targetLayers, kept.target);
    CopyLayers(m_ToolUVLayers, kept.toolLayers, kept.tool);
    kept.targetROI = m_TargetROI;
    kept.toolROI = m_ToolROI;
    kept.targetLoops = m_TargetLoops;
    kept.toolLoops = m_ToolLoops;
    kept.pTracker = m_bTrackChanges && m_pChangeTracker
                        ? CopyTracker(*m_pChangeTracker, kept.target, kept.targetLayers)
                        : nullptr;
    kept.pTargetBorders = m_pTargetGroupBorders;
    kept.pToolBorders = m_pToolGroupBorders;
    kept.bCut = true;
}

void MeshBoolean::RestoreKeptCut()
{
    const KeptLevel& kept = *m_pKeptLevel;
    m_TargetMesh.CopyAsIs(kept.target);
    m_ToolMesh.CopyAsIs(kept.tool);
    CopyLayers(kept.targetLayers, m_TargetUVLayers, m_TargetMesh);
    CopyLayers(kept.toolLayers, m_ToolUVLayers, m_ToolMesh);
    m_TargetROI = kept.targetROI;
    m_ToolROI = kept.toolROI;
    m_TargetLoops = kept.targetLoops;
    m_ToolLoops = kept.toolLoops;
    if (kept.pTracker) {
        m_pChangeTracker = CopyTracker(*kept.pTracker, m_TargetMesh, m_TargetUVLayers);
    }
    m_pTargetGroupBorders = kept.pTargetBorders;
    m_pToolGroupBorders = kept.pToolBorders;
    // As the cut leaves them: the working trees gone, the inputs' read.
    m_pTargetOctree.reset();
    m_pToolOctree.reset();
    m_pTargetOctreeInput = &m_pTarget->GetOctree();
    m_pToolOctreeInput = &m_pTool->GetOctree();
}

void MeshBoolean::RunBothSides(const std::function<void(int)>& side, bool bAtOnce)
{
    if (m_pJobManager == nullptr || !bAtOnce) {
        side(0);
        side(1);
        return;
    }
    BothSidesJob job(side);
    m_pJobManager->RunJob(&job, nullptr);
}

void MeshBoolean::CopyInputs()
{
    // Each copy reads only its input and writes only its working mesh; one
    // surface as both inputs is read by one copy at a time.
    BooleanStepTimer timer("[MeshBoolean::UpdateRefinement] copy inputs time is %f\n", m_nVerbosity > 0);
    RunBothSides(
        [this](int nSide) {
            if (nSide == 0) {
                CopyInput(*m_pTarget, m_TargetMesh, m_TargetUVLayers);
            } else {
                CopyInput(*m_pTool, m_ToolMesh, m_ToolUVLayers);
            }
        },
        m_pTarget != m_pTool);
}

bool MeshBoolean::RefineTargetCopy(ProgressMonitor* pMonitor)
{
    // Restart the change record on the fresh copy, refine.
    BooleanStepTimer timer("[MeshBoolean::UpdateRefinement] refine target time is %f\n", m_nVerbosity > 0);
    m_TargetROI.clear();
    MeshChangeTracker* pTracker = nullptr;
    if (m_bTrackChanges) {
        // The tracker takes its layers before it binds the mesh, so a fresh
        // one is made for the fresh layer copies of every level.
        m_pChangeTracker = std::make_unique<MeshChangeTracker>();
        for (UVLayerMesh& layer : m_TargetUVLayers) {
            m_pChangeTracker->AddUVLayer(&layer);
        }
        m_pChangeTracker->Initialize(&m_TargetMesh);
        pTracker = m_pChangeTracker.get();
    }
    if (!m_vTargetSlits.empty() && !CloseHairlineSlits(m_TargetMesh, m_vTargetSlits, pTracker)) {
        DebugPrintf("[MeshBoolean::UpdateRefinement] a hairline slit of the target could not be welded\n");
    }
    if (!RefineMeshROI(m_TargetMesh, m_TargetUVLayers, m_pInputIntersection->m_Hits1, m_TargetROI,
                       m_fTargetEdgeLength, m_nRefineSteps, pTracker, pMonitor)) {
        timer.Discard();
        return false;
    }
    return true;
}

bool MeshBoolean::RefineToolCopy(ProgressMonitor* pMonitor)
{
    // The same, untracked.
    BooleanStepTimer timer("[MeshBoolean::UpdateRefinement] refine tool time is %f\n", m_nVerbosity > 0);
    m_ToolROI.clear();
    if (!m_vToolSlits.empty() && !CloseHairlineSlits(m_ToolMesh, m_vToolSlits, nullptr)) {
        DebugPrintf("[MeshBoolean::UpdateRefinement] a hairline slit of the tool could not be welded\n");
    }
    if (!RefineMeshROI(m_ToolMesh, m_ToolUVLayers, m_pInputIntersection->m_Hits2, m_ToolROI, m_fTargetEdgeLength,
                       m_nRefineSteps, nullptr, pMonitor)) {
        timer.Discard();
        return false;
    }
    return true;
}

void MeshBoolean::BuildWorkingOctrees()
{
    // Over the refined regions only.
    BooleanStepTimer timer("[MeshBoolean::UpdateRefinement] create octrees time is %f\n", m_nVerbosity > 0);
    m_pTargetOctree = std::make_unique<IMeshOctree>();
    m_pTargetOctree->SetMesh(&m_TargetMesh);
    m_pTargetOctree->SetMaxDepthFromTriangleCount(m_TargetROI.size());
    m_pTargetOctree->Rebuild(&m_TargetROI);
    m_pToolOctree = std::make_unique<IMeshOctree>();
    m_pToolOctree->SetMesh(&m_ToolMesh);
    m_pToolOctree->SetMaxDepthFromTriangleCount(m_ToolROI.size());
    m_pToolOctree->Rebuild(&m_ToolROI);
}

void MeshBoolean::ExtractWorkingGroupBorders()
{
    BooleanStepTimer timer("[MeshBoolean::UpdateRefinement] extract group border edges time is %f\n",
                           m_nVerbosity > 0);
    if (m_bPreserveGroupBoundaryEdges) {
        m_pTargetGroupBorders = ExtractGroupBorderEdges(*m_pTarget->GetMesh(), m_pInputIntersection->m_Hits1);
        m_pToolGroupBorders = ExtractGroupBorderEdges(*m_pTool->GetMesh(), m_pInputIntersection->m_Hits2);
    } else {
        m_pTargetGroupBorders.reset();
        m_pToolGroupBorders.reset();
    }
}

std::shared_ptr<BorderEdgeCurveSet> MeshBoolean::ExtractGroupBorderEdges(const VFTriangleMesh& mesh,
                                                                         const std::set<unsigned>& triangles) const
{
    auto pSet = std::make_shared<BorderEdgeCurveSet>();
    std::set<std::pair<unsigned, unsigned>> done;
    for (unsigned t : triangles) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(t, nNbrs);
        const unsigned nGroup = mesh.GetTriangleGroup(t);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = pTri[j], b = pTri[(j + 1) % 3];
            // The neighbour across edge (a, b).
            unsigned nOther = IMesh::InvalidID;
            for (unsigned n : nNbrs) {
                if (n != IMesh::InvalidID && mesh.IsTriangle(n)) {
                    const unsigned* pN = mesh.GetTriangleVertexIDs(n);
                    const bool bHasA = pN[0] == a || pN[1] == a || pN[2] == a;
                    const bool bHasB = pN[0] == b || pN[1] == b || pN[2] == b;
                    if (bHasA && bHasB) {
                        nOther = n;
                    }
                }
            }
            const unsigned nOtherGroup = nOther != IMesh::InvalidID ? mesh.GetTriangleGroup(nOther) : IMesh::InvalidID;
            if (nOtherGroup == nGroup || !done.insert({std::min(a, b), std::max(a, b)}).second) {
                continue;
            }
            Wm4::Vector3f pa, pb;
            mesh.GetVertex(a, pa);
            mesh.GetVertex(b, pb);
            pSet->AddSegment(pa, pb, nGroup, nOtherGroup);
        }
    }
    return pSet;
}

bool MeshBoolean::JoinSurfaces(bool bComplete, ProgressMonitor* pMonitor)
{
    BooleanStepTimer total("    [MeshBoolean::JoinSurfaces] total time was %f\n", m_nVerbosity > 1);
    if (m_nVerbosity > 1) {
        DebugPrintf("    [MeshBoolean::JoinSurfaces] merging %d loop pairs\n", (int)m_pMerge->NumPairs());
    }
    // Without fast preview 25 join and 25 refine steps; completing a preview
    // 10 and 5; a preview exactly its iterations of join steps.
    JoinSchedule schedule;
    if (m_bFastPreview && bComplete) {
        schedule.nJoinSteps = 10;
        schedule.nRefineSteps = 5;
    } else if (m_bFastPreview) {
        schedule.nJoinSteps = m_nPreviewIterations;
        schedule.nRefineSteps = 0;
        schedule.nMinJoin = m_nPreviewIterations;
    }
    m_nLastJoinSteps = 0;
    m_nLastMergeRefineSteps = 0;
    if (bComplete && m_nSolutionType != 0) {
        MakeInputRayTrees();
    }
    if (!RunJoinSteps(schedule, pMonitor) || !RunMergeRefineSteps(schedule, pMonitor)) {
        total.Discard();
        return false;
    }
    if (bComplete && m_bPreserveGroupBoundaryEdges) {
        m_pMerge->ExplicitlyFixMergeFailures();
    }
    return true;
}

bool MeshBoolean::RunJoinSteps(const JoinSchedule& schedule, ProgressMonitor* pMonitor)
{
    const float L = m_fTargetEdgeLength;
    const int nTotal = schedule.nJoinSteps + schedule.nRefineSteps;
    double err = 0.0;
    for (int i = 0; i < schedule.nJoinSteps; ++i) {
        if (pMonitor != nullptr) {
            pMonitor->SetTextArgs((unsigned)(i + 1), (unsigned)schedule.nJoinSteps);
            pMonitor->SetProgress((unsigned)i, (unsigned)nTotal, std::string("Joining %1/%2..."));
            if (pMonitor->IsCancelled()) {
                return false;
            }
        }
        BooleanStepTimer step;
        m_pMerge->SetStepParameters(0, L, 0.4f, 0.5f);
        m_pMerge->Compute(1.0f);
        err = m_pMerge->GetMaxStep();
        ++m_nLastJoinSteps;
        if (m_nVerbosity > 1) {
            DebugPrintf("      [JoinStep %d] time is %3.5f  err is %6.5f  (stop tolerance %f)\n", i, step.Elapsed(), err,
                        0.1f * L);
        }
        if (err < 0.1 * L && i + 1 >= schedule.nMinJoin) {
            break;
        }
    }
    if (m_nVerbosity > 1) {
        DebugPrintf("     [JoinStep] final error is %f\n", err);
    }
    return true;
}

bool MeshBoolean::RunMergeRefineSteps(const JoinSchedule& schedule, ProgressMonitor* pMonitor)
{
    const float L = m_fTargetEdgeLength;
    const int nTotal = schedule.nJoinSteps + schedule.nRefineSteps;
    double err = 0.0;
    for (int j = 0; j < schedule.nRefineSteps; ++j) {
        if (pMonitor != nullptr) {
            pMonitor->SetTextArgs((unsigned)(j + 1), (unsigned)schedule.nRefineSteps);
            pMonitor->SetProgress((unsigned)(schedule.nJoinSteps + j), (unsigned)nTotal,
                                  std::string("Refining %1/%2..."));
            if (pMonitor->IsCancelled()) {
                return false;
            }
        }
        BooleanStepTimer step;
        m_pMerge->SetStepParameters(0, L, 0.4f, 0.0f);
        m_pMerge->Compute(1.0f);
        err = m_pMerge->GetMaxStep();
        ++m_nLastMergeRefineSteps;
        if (m_nVerbosity > 1) {
            DebugPrintf("      [RefineStep %d] time is %3.5f  err is %6.5f (stop tolerance %f)\n", j, step.Elapsed(),
                        err, 0.025f * L);
        }
        if (err < 0.025 * L) {
            break;
        }
    }
    if (schedule.nRefineSteps > 0 && m_nVerbosity > 1) {
        DebugPrintf("     [RefineStep] final error is %f\n", err);
    }
    return true;
}

void MeshBoolean::ReduceRefinedRegions(ProgressMonitor* pMonitor)
{
    for (int nSide = 0; nSide < 2; ++nSide) {
        if (pMonitor != nullptr) {
            pMonitor->SetTextArgs((unsigned)(nSide + 1), 0);
            pMonitor->SetProgress((unsigned)nSide, 2, std::string("Reducing mesh %1..."));
            if (pMonitor->IsCancelled()) {
                return;
            }
        }
        ReduceRefinedSide(nSide, pMonitor);
    }
}

void MeshBoolean::ReduceRefinedSide(int nSide, ProgressMonitor* pMonitor)
{
    VFTriangleMesh& mesh = nSide == 0 ? m_TargetMesh : m_ToolMesh;
    std::vector<UVLayerMesh>& vLayers = nSide == 0 ? m_TargetUVLayers : m_ToolUVLayers;
    std::vector<unsigned>& vROI = nSide == 0 ? m_TargetROI : m_ToolROI;
    // The refined regions go back to the input's mean edge. On coarse
    // inputs that edge is longer than the overlap is thick, and coarsening
    // towards it would collapse the shape just cut, but the sharp edges
    // (the inputs' and the seam's) are held below: the faces between them
    // are flat, and their few long triangles are what the input had there.
    const float b = nSide == 0 ? m_fTargetAvgEdge : m_fToolAvgEdge;
    m_nLastReducePasses[nSide] = 0;

    std::set<unsigned> region;
    for (unsigned t : vROI) {
        if (mesh.IsTriangle(t)) {
            region.insert(t);
        }
    }
    std::vector<unsigned> vMerged;
    m_pMerge->GetRefinedTriangles(&mesh, vMerged);
    for (unsigned t : vMerged) {
        if (mesh.IsTriangle(t)) {
            region.insert(t);
        }
    }
    if (region.empty() || !(b > 0.0f)) {
        return;
    }
    std::vector<unsigned> vRegion(region.begin(), region.end());
    float fMin = 0.0f, fMax = 0.0f, a = 0.0f;
    MeshUtils::GetEdgeLengthStatistics(mesh, vRegion, fMin, fMax, a);
    if (!(a > 0.0f) || std::max(a, b) / std::min(a, b) < 1.5f) {
        return;
    }
    MeshChangeTracker* pTracker = (nSide == 0 && m_bTrackChanges) ? m_pChangeTracker.get() : nullptr;
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    if (m_pJobManager != nullptr) {
        refine.SetJobManager(m_pJobManager);
    }
    for (UVLayerMesh& layer : vLayers) {
        refine.AddUVLayer(&layer);
    }
    if (pTracker != nullptr) {
        refine.SetChangeTracker(pTracker);
    }
    refine.SetBoundaryMode(MeshRefinement::BoundaryFixed);
    refine.SetPreserveROIBoundary(true);
    refine.SetROI(vRegion, pTracker != nullptr);
    if (m_bConstrainBoundaries) {
        refine.ConstrainBoundaryEdges(false);
    }
    refine.SetPreserveGroupBoundaries(m_bPreserveGroupBoundaryEdges);
    // The sharp edges of the inputs (a box's edges, a low-poly sphere's
    // facet edges) and the creases the cut made stay where they are:
    // smoothing and collapsing across them and projecting back onto the
    // input would cut a nick along each and lose volume. Their vertices
    // only slide and merge along their own chains.
    refine.AddConstraint(MeshRefinement::BuildCreaseConstraint(mesh, kReduceCreaseCosine));
    refine.SetPreventNormalFlips(true);
    refine.SetEdgeLengthRange(0.4f * b, 1.3333334f * b);
    refine.SetSmoothingAlpha(1.0f);
    // At most as many passes as the refinement takes for the same ratio of
    // edge lengths (its level count, trunc(long / short) + 2), when that is
    // below the level's count. On coarse inputs the level's count follows the
    // input's long edges against the level edge (thirty passes and more):
    // each pass collapses every edge under 0.4 b at once, so a few take the
    // band back to the faces between the held edges, and past them each pass
    // splits, collapses and flips a few hundred edges back and forth and
    // never settles.
    int nPasses = std::min(m_nRefineSteps, static_cast<int>(std::max(a, b) / std::min(a, b)) + 2);
    if (m_bCoarseInputs) {
        nPasses = std::min(nPasses, kCoarseReducePasses);
    }
    for (int i = 0; i < nPasses && !IsCancelled(pMonitor); ++i) {
        refine.RefineStep(pMonitor);
        ++m_nLastReducePasses[nSide];
    }
    refine.SetPreserveROIBoundary(false);
    refine.RefineStep(pMonitor);
    refine.RefineStep(pMonitor);
    ProjectOntoInput(mesh, TriangleVertices(mesh, refine.GetROI()), nSide == 0 ? m_pTargetOctreeInput : m_pToolOctreeInput,
                     pTracker);
    vROI = refine.GetROI();
}

void MeshBoolean::ProjectOntoInput(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, IMeshOctree* pInput,
                                   MeshChangeTracker* pTracker)
{
    if (pInput == nullptr || vVertices.empty()) {
        return;
    }
    std::vector<Wm4::Vector3f> vPositions;
    ParallelUtils::ProjectVertexList(&mesh, vVertices, pInput, m_pJobManager, vPositions);
    for (size_t i = 0; i < vVertices.size() && i < vPositions.size(); ++i) {
        if (pTracker != nullptr) {
            pTracker->MarkVertexModified(vVertices[i]);
        }
        mesh.SetVertex(vVertices[i], vPositions[i]);
    }
    ParallelUtils::EstimateNormals(&mesh, vVertices, m_pJobManager);
}

void MeshBoolean::RemoveLoopFins(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                 std::vector<unsigned>& vLoop, MeshChangeTracker* pTracker)
{
    // A fin: a loop vertex whose only triangle is the one with its two loop
    // neighbours. The loop runs out to it and back; the weld would pair both
    // passes with the same vertices of the other loop and fold the seam.
    std::vector<unsigned> vTris;
    for (size_t i = 0; vLoop.size() > 3 && i < vLoop.size();) {
        const size_t n = vLoop.size();
        const unsigned prev = vLoop[(i + n - 1) % n], v = vLoop[i], next = vLoop[(i + 1) % n];
        mesh.GetVertexTriangles(v, vTris, false);
        bool bFin = false;
        if (vTris.size() == 1) {
            const unsigned* pTri = mesh.GetTriangleVertexIDs(vTris[0]);
            bool bPrev = false, bNext = false;
            for (int j = 0; j < 3; ++j) {
                bPrev = bPrev || pTri[j] == prev;
                bNext = bNext || pTri[j] == next;
            }
            bFin = bPrev && bNext && prev != next;
        }
        if (!bFin) {
            ++i;
            continue;
        }
        RemoveTriangles(mesh, vUVLayers, vTris, pTracker);
        vLoop.erase(vLoop.begin() + (std::ptrdiff_t)i);
        i = i > 0 ? i - 1 : 0;
    }
}

void MeshBoolean::AddMissingSeamPartners(const std::vector<unsigned>& vFrom, std::vector<unsigned>& vTo,
                                         MeshChangeTracker* pTracker)
{
    // The weld pairs loop vertices that are each other's nearest. A vertex of
    // one loop between two vertices of the other, with no counterpart there,
    // pairs with nothing, and the gap the weld then fills folds over. Such a
    // vertex gets a counterpart: the other loop's edge next to it is split at
    // the vertex's own position.
    const VFTriangleMesh& mesh = m_TargetMesh;
    auto nearest = [&mesh](const Wm4::Vector3f& p, const std::vector<unsigned>& vLoop) {
        size_t nBest = 0;
        float fBest = std::numeric_limits<float>::max();
        for (size_t j = 0; j < vLoop.size(); ++j) {
            Wm4::Vector3f q;
            mesh.GetVertex(vLoop[j], q);
            const float d = (q - p).SquaredLength();
            if (d < fBest) {
                fBest = d;
                nBest = j;
            }
        }
        return nBest;
    };
    for (size_t i = 0; i < vFrom.size() && vTo.size() >= 3; ++i) {
        Wm4::Vector3f p, q;
        mesh.GetVertex(vFrom[i], p);
        const size_t j = nearest(p, vTo);
        mesh.GetVertex(vTo[j], q);
        if (nearest(q, vFrom) == i) {
            continue;
        }
        // The better of vTo's two edges at j, split strictly inside.
        size_t nEdge = vTo.size();
        float fBestT = 0.0f, fBestDistance = (q - p).Length();
        for (size_t e : {(j + vTo.size() - 1) % vTo.size(), j}) {
            Wm4::Vector3f a, b;
            mesh.GetVertex(vTo[e], a);
            mesh.GetVertex(vTo[(e + 1) % vTo.size()], b);
            const Wm4::Vector3f u = b - a;
            const float uu = u.Dot(u);
            if (!(uu > 0.0f)) {
                continue;
            }
            const float t = (p - a).Dot(u) / uu;
            const float d = (a + u * t - p).Length();
            if (t > 0.1f && t < 0.9f && d < fBestDistance) {
                nEdge = e;
                fBestT = t;
                fBestDistance = d;
            }
        }
        if (nEdge == vTo.size()) {
            continue;
        }
        const unsigned a = vTo[nEdge], b = vTo[(nEdge + 1) % vTo.size()];
        if (!m_TargetMesh.IsBoundaryEdge(a, b)) {
            continue;
        }
        VFTriangleMesh::EdgeSplitInfo info;
        if (SplitWorkingEdge(a, b, fBestT, p, true, pTracker, info)) {
            vTo.insert(vTo.begin() + (std::ptrdiff_t)(nEdge + 1), info.newV);
        }
    }
}

void MeshBoolean::CloseLoopSlits(std::vector<unsigned>& vLoop, const std::vector<unsigned>& vOther,
                                 MeshChangeTracker* pTracker)
{
    // A slit: the loop runs in to a vertex and straight back out beside
    // itself, the surface all round that vertex but for the narrow wedge
    // between the two loop edges (the cut took a fan of thin triangles there).
    // The other loop runs past the slit's mouth, and the weld pairs nothing
    // with the slit's two sides: the hole it then fills folds over the mouth.
    // The slit is closed by merging the mouth's two vertices, so that the two
    // loop edges become one inner edge. (Where the other loop runs into the
    // slit too, both rim a thin sliver where the inputs graze, and the slit
    // stays: the two are paired along it.)
    VFTriangleMesh& mesh = m_TargetMesh;
    std::vector<unsigned> vTris;
    for (size_t i = 0; vLoop.size() > 4 && i < vLoop.size();) {
        const size_t n = vLoop.size();
        const unsigned p = vLoop[(i + n - 1) % n], v = vLoop[i], q = vLoop[(i + 1) % n];
        const Wm4::Vector3f& vp = mesh.GetVertexRef(p);
        const Wm4::Vector3f& vv = mesh.GetVertexRef(v);
        const Wm4::Vector3f& vq = mesh.GetVertexRef(q);
        const float fMouth = (vq - vp).Length();
        const float fDepth = std::min((vp - vv).Length(), (vq - vv).Length());
        bool bSlit = p != q && fMouth < 0.1f * fDepth && mesh.FindEdge(p, q) == IMesh::InvalidID &&
                     mesh.IsBoundaryEdge(p, v) && mesh.IsBoundaryEdge(v, q) &&
                     DistanceToLoop(mesh, vv, vOther) > 0.5f * fDepth;
        // The surface turns all the way round v but for the slit: its
        // corners' angles at v add up to more than a half turn (a narrow
        // tongue of surface between the two edges instead adds up to little).
        double dAngle = 0.0;
        if (bSlit) {
            mesh.GetVertexTriangles(v, vTris, false);
            for (unsigned t : vTris) {
                const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
                int j = 0;
                while (j < 3 && pTri[j] != v) {
                    ++j;
                }
                Wm4::Vector3f a = mesh.GetVertexRef(pTri[(j + 1) % 3]) - vv;
                Wm4::Vector3f b = mesh.GetVertexRef(pTri[(j + 2) % 3]) - vv;
                a.Normalize();
                b.Normalize();
                dAngle += std::acos(std::max(-1.0, std::min(1.0, (double)a.Dot(b))));
            }
            bSlit = dAngle > 3.14159265358979;
        }
        // Merging q into p joins no edge twice: v is the only vertex both
        // are joined to.
        if (bSlit) {
            std::vector<unsigned> vAroundP, vAroundQ;
            mesh.GetVertexOneRing(p, vAroundP, false);
            mesh.GetVertexOneRing(q, vAroundQ, false);
            for (unsigned w : vAroundQ) {
                bSlit = bSlit && (w == v || std::find(vAroundP.begin(), vAroundP.end(), w) == vAroundP.end());
            }
        }
        if (!bSlit) {
            ++i;
            continue;
        }
        if (pTracker != nullptr) {
            pTracker->MarkVertexModified(p);
            pTracker->MarkVertexModified(v);
            pTracker->MarkVertexModified(q);
        }
        if (!mesh.MergeBoundaryEdges(v, p, v, q)) {
            ++i;
            continue;
        }
        DebugPrintf("[MeshBoolean::ComputeResultChange] a slit of the loop at vertex %u is closed\n", v);
        // v and q leave the loop; p stays, now joined to the vertex after q.
        const size_t nQ = (i + 1) % n;
        vLoop.erase(vLoop.begin() + (std::ptrdiff_t)std::max(i, nQ));
        vLoop.erase(vLoop.begin() + (std::ptrdiff_t)std::min(i, nQ));
        i = i > 0 ? i - 1 : 0;
    }
}

bool MeshBoolean::ResultIsSound() const
{
    const VFTriangleMesh& mesh = m_TargetMesh;
    m_sCheckFailure.clear();
    // Each step first hears the user's cancel (the check then answers
    // unsound, and its caller hands nothing out).
    if (!BeginCheckStep()) {
        return false;
    }
    // Two triangles on the same three vertices (two tiny shells joined into
    // a pillow of two faces back to back): the mesh's record refuses them, so
    // no scene holding the result could be saved.
    if (mesh.HasTwinTriangles()) {
        DebugPrintf("[MeshBoolean::ComputeResultChange] the result has two triangles on the same three vertices\n");
        m_sCheckFailure = "twin triangles";
        return false;
    }
    // Two corners at one point, or a needle or a cap flat to the float
    // positions' precision, made by the join: no sound surface (a slicer's
    // outline through it, a normal, the program's own tools all trip on it).
    if (!BeginCheckStep()) {
        return false;
    }
    const unsigned nFlat = FindFlatResultTriangle();
    if (nFlat != IMesh::InvalidID) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(nFlat, v);
        DebugPrintf("[MeshBoolean::ComputeResultChange] the result has a triangle of no area: triangle %u: (%g %g %g) "
                    "(%g %g %g) (%g %g %g)\n",
                    nFlat, v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2], v[2][0], v[2][1], v[2][2]);
        m_sCheckFailure = "a triangle of no area";
        return false;
    }
    // Open inputs give an open result: of the checks below only the
    // crossing test applies to it (their closedness was measured when the
    // computation started). A closed input stays closed, though: with an
    // open sheet through a solid, the result may be open only where the
    // sheet was (a seam loop of the solid's left unjoined cuts it open).
    if (!m_bClosedInputs) {
        if (m_bTargetClosed != m_bToolClosed) {
            if (!BeginCheckStep()) {
                return false;
            }
            const unsigned nOff = CountOpenEdgesOffOpenRims();
            if (nOff > 0) {
                DebugPrintf("[MeshBoolean::ComputeResultChange] the result has %u open edges off the open input's "
                            "rim\n",
                            nOff);
                m_sCheckFailure = std::to_string(nOff) + " open edges off the open object's rim";
                return false;
            }
        }
        return ResultIsFreeOfCrossings();
    }
    if (!BeginCheckStep()) {
        return false;
    }
    if (!MeshUtils::IsClosed(mesh)) {
        DebugPrintf("[MeshBoolean::ComputeResultChange] the result has %d open edges\n", (int)mesh.CountOpenEdges());
        m_sCheckFailure = std::to_string(mesh.CountOpenEdges()) + " open edges";
        return false;
    }
    if (!BeginCheckStep()) {
        return false;
    }
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        if (mesh.IsEdge(e) && mesh.IsNonManifold(e)) {
            DebugPrintf("[MeshBoolean::ComputeResultChange] the result has non-manifold edges\n");
            m_sCheckFailure = "non-manifold edges";
            return false;
        }
    }
    if (!BeginCheckStep()) {
        return false;
    }
    // The result's volume, measured once for the checks below.
    const double dVolume = SignedVolume(mesh);
    // A result that encloses a volume the operation cannot give (a kept
    // part dropped, a part turned inside out) is wrong however closed it is.
    if (m_bClosedInputs && m_dTargetVolume > 0.0 && m_dToolVolume > 0.0) {
        const double dSlack = 0.0025 * (m_dTargetVolume + m_dToolVolume);
        if (!VolumeIsAllowed(m_nOperationType, m_dTargetVolume, m_dToolVolume, dVolume, dSlack)) {
            DebugPrintf("[MeshBoolean::ComputeResultChange] the result encloses %g, which inputs of %g and %g cannot "
                        "give\n",
                        dVolume, m_dTargetVolume, m_dToolVolume);
            m_sCheckFailure = "a volume the operation cannot give";
            return false;
        }
    }
    if (m_bClosedInputs && !ResultFollowsInputs(dVolume)) {
        return false;
    }
    if (m_bClosedInputs && m_dTargetVolume > 0.0 && m_dToolVolume > 0.0 && !ResultMatchesKeptBoundary(dVolume)) {
        if (m_sCheckFailure.empty()) {
            m_sCheckFailure = "off the kept surfaces' volume";
        }
        return false;
    }
    return ResultIsFreeOfCrossings();
}

unsigned MeshBoolean::CountOpenEdgesOffOpenRims() const
{
    const VFTriangleMesh& mesh = m_TargetMesh;
    const VFTriangleMesh& open = *(m_bTargetClosed ? m_pTool : m_pTarget)->GetMesh();
    // The open input's boundary edges, in a grid of cells over its box.
    Wm4::AxisAlignedBox3f box = open.GetBounds();
    const Wm4::Vector3f vMin(box.Min[0], box.Min[1], box.Min[2]), vMax(box.Max[0], box.Max[1], box.Max[2]);
    const float fDiagonal = (vMax - vMin).Length();
    if (!(fDiagonal > 0.0f) || !std::isfinite(fDiagonal)) {
        return 0;
    }
    // A rim edge split by the refinement keeps its pieces on it to the
    // float positions' precision.
    const float fTolerance = 1e-5f * fDiagonal;
    const float fCell = fDiagonal / 64.0f;
    using Cell = std::array<int, 3>;
    auto cellOf = [&](const Wm4::Vector3f& p) {
        return Cell{(int)std::floor((p[0] - vMin[0]) / fCell), (int)std::floor((p[1] - vMin[1]) / fCell),
                    (int)std::floor((p[2] - vMin[2]) / fCell)};
    };
    std::vector<std::array<Wm4::Vector3f, 2>> vRim;
    std::map<Cell, std::vector<unsigned>> grid;
    for (unsigned e = 0; e < open.GetMaxEdgeID(); ++e) {
        if (!open.IsEdge(e) || !open.IsBoundaryEdge(e)) {
            continue;
        }
        std::array<Wm4::Vector3f, 2> s;
        open.GetEdgeVertices(e, s.data());
        const unsigned nIndex = (unsigned)vRim.size();
        vRim.push_back(s);
        // Cells along the edge, a half cell apart: a point within the
        // tolerance of the edge lies in a cell next to one of them.
        const float fLength = (s[1] - s[0]).Length();
        const int nSteps = 1 + (int)std::ceil(2.0f * fLength / fCell);
        for (int k = 0; k <= nSteps; ++k) {
            std::vector<unsigned>& vCell = grid[cellOf(s[0] + ((float)k / (float)nSteps) * (s[1] - s[0]))];
            if (vCell.empty() || vCell.back() != nIndex) {
                vCell.push_back(nIndex);
            }
        }
    }
    auto onRim = [&](const Wm4::Vector3f& p) {
        const Cell c = cellOf(p);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto it = grid.find(Cell{c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == grid.end()) {
                        continue;
                    }
                    for (unsigned i : it->second) {
                        const Wm4::Vector3f& a = vRim[i][0];
                        const Wm4::Vector3f d = vRim[i][1] - a;
                        const float fSquared = d.SquaredLength();
                        const float t =
                            fSquared > 0.0f ? std::min(1.0f, std::max(0.0f, (p - a).Dot(d) / fSquared)) : 0.0f;
                        if ((a + t * d - p).Length() <= fTolerance) {
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    };
    unsigned nOff = 0;
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        if (!mesh.IsEdge(e) || !mesh.IsBoundaryEdge(e)) {
            continue;
        }
        Wm4::Vector3f v[2];
        mesh.GetEdgeVertices(e, v);
        if (!onRim(v[0]) || !onRim(v[1]) || !onRim(0.5f * (v[0] + v[1]))) {
            ++nOff;
        }
    }
    return nOff;
}

bool MeshBoolean::ResultIsFreeOfCrossings() const
{
    const VFTriangleMesh& mesh = m_TargetMesh;
    if (!BeginCheckStep()) {
        return false;
    }
    unsigned vCrossing[2] = {IMesh::InvalidID, IMesh::InvalidID};
    if (!ResultCrossesItself(mesh, ResultParts(), vCrossing)) {
        return true;
    }
    if (CheckCancelled()) {
        return false;
    }
    // Where the two triangles found crossing came from.
    auto part = [this](unsigned t) {
        auto holds = [t](const std::vector<unsigned>& v) { return std::find(v.begin(), v.end(), t) != v.end(); };
        return holds(m_vSeamTriangles)       ? "seam"
               : holds(m_vAppendedTriangles) ? "tool part"
               : holds(m_vResultRegion)      ? "merged band"
               : holds(m_TargetROI)          ? "refined target"
                                             : "target";
    };
    const std::string sWhere =
        vCrossing[0] == IMesh::InvalidID ? std::string()
        : vCrossing[0] == vCrossing[1]
            ? std::string(" (a ") + part(vCrossing[0]) + " triangle of no area)"
            : std::string(" (") + part(vCrossing[0]) + " and " + part(vCrossing[1]) + ")";
    DebugPrintf("[MeshBoolean::ComputeResultChange] the result crosses itself%s: triangles %u and %u\n",
                sWhere.c_str(), vCrossing[0], vCrossing[1]);
    for (unsigned t : vCrossing) {
        if (mesh.IsTriangle(t)) {
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(t, v);
            DebugPrintf("    triangle %u: (%g %g %g) (%g %g %g) (%g %g %g)\n", t, v[0][0], v[0][1], v[0][2], v[1][0],
                        v[1][1], v[1][2], v[2][0], v[2][1], v[2][2]);
        }
    }
    m_sCheckFailure = "crosses itself" + sWhere;
    return false;
}

std::vector<unsigned char> MeshBoolean::ResultParts() const
{
    const VFTriangleMesh& mesh = m_TargetMesh;
    std::vector<unsigned char> vPart(mesh.GetMaxTriangleID(), ChangedPart);
    // Whether result triangle t has the corners input triangle s has (in
    // any order: the tool part of a difference is turned over).
    auto sameCorners = [&mesh](unsigned t, const VFTriangleMesh& input, unsigned s) {
        if (!mesh.IsTriangle(t) || s >= input.GetMaxTriangleID() || !input.IsTriangle(s)) {
            return false;
        }
        Wm4::Vector3f a[3], b[3];
        mesh.GetTriVertices(t, a);
        input.GetTriVertices(s, b);
        return FlatTriangleKey(a) == FlatTriangleKey(b);
    };
    std::vector<bool> vAppended(mesh.GetMaxTriangleID(), false);
    const VFTriangleMesh& tool = *m_pTool->GetMesh();
    for (size_t i = 0; i < m_vAppendedTriangles.size(); ++i) {
        const unsigned t = m_vAppendedTriangles[i];
        if (t < vPart.size()) {
            vAppended[t] = true;
            if (i < m_vAppendedFrom.size() && sameCorners(t, tool, m_vAppendedFrom[i])) {
                vPart[t] = ToolOwnPart;
            }
        }
    }
    const VFTriangleMesh& target = *m_pTarget->GetMesh();
    for (unsigned t = 0; t < (unsigned)vPart.size(); ++t) {
        if (!vAppended[t] && sameCorners(t, target, t)) {
            vPart[t] = TargetOwnPart;
        }
    }
    for (unsigned t : ChangedResultTriangles(m_bCoarseInputs)) {
        vPart[t] = ChangedPart;
    }
    return vPart;
}

std::vector<unsigned> MeshBoolean::ChangedResultTriangles(bool bWithToolPart) const
{
    const VFTriangleMesh& mesh = m_TargetMesh;
    BitSet marked(mesh.GetMaxTriangleID());
    for (unsigned t : m_TargetROI) {
        if (mesh.IsTriangle(t)) {
            marked.Set(t);
        }
    }
    for (unsigned t : m_vResultRegion) {
        if (mesh.IsTriangle(t)) {
            marked.Set(t);
        }
    }
    // The appended tool part and what the weld and the crease splits made
    // take the ids the cut freed as well as new ones: they are marked by the
    // lists kept when they were made, not by an id range.
    for (unsigned t : m_vSeamTriangles) {
        if (mesh.IsTriangle(t)) {
            marked.Set(t);
        }
    }
    if (bWithToolPart) {
        for (unsigned t : m_vAppendedTriangles) {
            if (mesh.IsTriangle(t)) {
                marked.Set(t);
            }
        }
    }
    std::vector<unsigned> vTriangles;
    for (size_t t = 0; t < marked.size(); ++t) {
        if (marked.Get(t)) {
            vTriangles.push_back((unsigned)t);
        }
    }
    return vTriangles;
}

bool MeshBoolean::ResultFollowsInputs(double dResultVolume) const
{
    const VFTriangleMesh& mesh = m_TargetMesh;
    if (!BeginCheckStep()) {
        return false;
    }
    // The result's box sets the scale of "on a surface".
    Wm4::Vector3d vMin, vMax;
    bool bAny = false;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            for (int k = 0; k < 3; ++k) {
                vMin[k] = bAny ? std::min(vMin[k], (double)p[k]) : (double)p[k];
                vMax[k] = bAny ? std::max(vMax[k], (double)p[k]) : (double)p[k];
            }
            bAny = true;
        }
    }
    if (!bAny) {
        return false;
    }
    const double dOnSurface = 1e-4 * (vMax - vMin).Length();
    // 1. Every triangle lies on an input: the volume between the result and
    //    the inputs' surfaces (each triangle's area times its centroid's
    //    distance to the nearer input) is a small share of the result's, and
    //    the volume it adds or takes away there (the same, signed by the side
    //    of the surface it lies on) is a smaller one.
    // The triangles the boolean made or changed; the others are the inputs'
    // own and lie on them.
    const std::vector<unsigned> vChanged = ChangedResultTriangles(false);
    std::vector<double> vToTarget, vToTool;
    CentroidDistancesToInputs(vChanged, vToTarget, vToTool);
    if (!BeginCheckStep()) {
        return false;
    }
    double dBetween = 0.0, dSignedBetween = 0.0;
    for (size_t i = 0; i < vChanged.size(); ++i) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(vChanged[i], v);
        const double dTriangleArea = 0.5 * (double)(v[1] - v[0]).Cross(v[2] - v[0]).Length();
        const double dTarget = vToTarget[i];
        const double dTool = vToTool[i];
        // Off the surface outwards (along the surface's own outside) adds
        // volume; the tool's part of a difference faces the other way.
        const bool bTarget = std::fabs(dTarget) <= std::fabs(dTool);
        const double dSide = bTarget ? dTarget : (m_nOperationType == Difference ? -dTool : dTool);
        dBetween += dTriangleArea * std::min(std::fabs(dTarget), std::fabs(dTool));
        dSignedBetween += dTriangleArea * dSide;
    }
    const double dVolume = std::fabs(dResultVolume);
    if (!(dBetween <= 0.01 * dVolume) || !(std::fabs(dSignedBetween) <= 0.0025 * dVolume)) {
        DebugPrintf("[MeshBoolean::ComputeResultChange] the result strays from the inputs' surfaces (%g, %g net, of "
                    "%g)\n",
                    dBetween, dSignedBetween, dVolume);
        char sWhy[96];
        std::snprintf(sWhy, sizeof(sWhy), "strays from the inputs (%.2f %%, %.2f %% net)", 100.0 * dBetween / dVolume,
                      100.0 * dSignedBetween / dVolume);
        m_sCheckFailure = sWhy;
        return false;
    }
    // 2. Each part lies where the operation keeps it: the target's faces
    //    outside the tool for a union or a difference and inside it for an
    //    intersection; the tool's faces outside the target for a union and
    //    inside it otherwise. Tested at samples spread over the area.
    if (!BeginCheckStep()) {
        return false;
    }
    const int nSamples = 256;
    // Each triangle's area, by id (0 for free ids), read again by the walk
    // that picks the samples.
    std::vector<double> vAreas(mesh.GetMaxTriangleID(), 0.0);
    double dArea = 0.0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(t, v);
            vAreas[t] = 0.5 * (double)(v[1] - v[0]).Cross(v[2] - v[0]).Length();
            dArea += vAreas[t];
        }
    }
    // The samples' centroids are picked here in id order; each is told on
    // the workers (SampleSides).
    std::vector<Wm4::Vector3f> vSamplePoints;
    double dNext = 0.0, dSeen = 0.0;
    const double dStep = dArea / nSamples;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID() && dArea > 0.0; ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        dSeen += vAreas[t];
        if (dSeen < dNext) {
            continue;
        }
        dNext += dStep;
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        vSamplePoints.push_back((v[0] + v[1] + v[2]) / 3.0f);
    }
    std::vector<signed char> vSampleWrong;
    SampleSides(vSamplePoints, dOnSurface, vSampleWrong);
    if (CheckCancelled()) {
        return false;
    }
    int nTested = 0, nWrong = 0;
    for (const signed char c : vSampleWrong) {
        nTested += c >= 0 ? 1 : 0;
        nWrong += c > 0 ? 1 : 0;
    }
    // Right results leave a few samples next to the seam on the wrong side
    // of the parity test (at most four of some 250 in the random pair
    // test); a kept sliver of the wrong side is more than that. Over many
    // samples a fortieth of them is allowed, over few a twentieth and two.
    if (nWrong > std::min(std::max(2, nTested / 20), std::max(4, nTested / 40))) {
        DebugPrintf("[MeshBoolean::ComputeResultChange] %d of %d samples of the result lie where the operation keeps "
                    "nothing\n",
                    nWrong, nTested);
        m_sCheckFailure = std::to_string(nWrong) + " of " + std::to_string(nTested) +
                          " samples where the operation keeps nothing";
        return false;
    }
    return true;
}

bool MeshBoolean::ComputeResultChange(MeshChange& change, ProgressMonitor* pMonitor)
{
    if (m_bFastPreview || !m_bTrackChanges || !m_pChangeTracker) {
        return false;
    }
    if (!Validate(pMonitor)) {
        return false;
    }
    // The weld, the check and the joins again hear the monitor's cancel
    // until this returns.
    struct CheckMonitorScope
    {
        ProgressMonitor*& pHeld;
        ~CheckMonitorScope() { pHeld = nullptr; }
    } scope{m_pCheckMonitor};
    m_pCheckMonitor = pMonitor;
    // A cancel leaves the working meshes part welded or part joined again:
    // nothing is handed out, and the next computation starts afresh.
    const auto cancelled = [this]() {
        m_bRefinementValid = false;
        m_bOperationInitialized = false;
        m_bJoined = false;
        m_eLastResult = Cancelled;
        return false;
    };
    if (m_bInputsCoincide) {
        return TakeCoincidentChange(change);
    }
    if (m_ToolMesh.GetTriangleCount() == 0) {
        return false;
    }
    // A join that left the solid open, pinched, folded through itself or of
    // a volume the operation cannot give is no result. The seam of a coarse
    // pair can fold where the cut loops turn a corner, and whether it does
    // depends on where the level's edge puts
    // the loop vertices: such a result is computed again at the next finer
    // level, joined with the full schedule, while levels are left; after the
    // last one the boolean fails rather than hand out the unsound result.
    bool bUnreducedTried = !m_bPostReduce, bUnfoldedTried = false;
    int nPinchedLevel = -1, nGroupedLevel = -1, nUprightLevel = -1;
    // The check's measure of the inputs is taken beside the first weld.
    struct AsideScope
    {
        MeshBoolean& op;
        ~AsideScope()
        {
            // Left by a cancel or a throw: the measure is only waited for.
            try {
                op.FinishKeptBoundaryAside();
            } catch (...) {
            }
        }
    } aside{*this};
    // The level kept for the joins again goes with this computation.
    struct KeptLevelScope
    {
        MeshBoolean& op;
        ~KeptLevelScope()
        {
            op.m_pKeptLevel.reset();
            op.m_bKeptLevelTaken = false;
        }
    } keptLevel{*this};
    StartKeptBoundaryAside();
    for (;;) {
        if (!BeginCheckStep() || !AppendAndWeldResult()) {
            return cancelled();
        }
        FinishKeptBoundaryAside();
        // 7. The working target no longer matches a preview.
        m_bRefinementValid = false;
        m_bOperationInitialized = false;
        m_bJoined = false;
        m_eLastResult = Outdated;
        const bool bSound = ResultIsSound();
        if (CheckCancelled()) {
            return cancelled();
        }
        if (bSound) {
            break;
        }
        NoteRefusedJoin(m_sCheckFailure.empty() ? std::string("unsound") : m_sCheckFailure);
        // Inputs that only touch (a sphere resting on a box's corner, faces
        // laid on each other) have their seam where they touch, and a finer
        // level puts it there again: the boolean fails at once and holds
        // that reason, rather than refine the coarse faces around the touch
        // level after level (a minute and more) to the same end.
        const bool bOnlyTouch = InputsOnlyTouch();
        // Where the crossing curve passes close by itself, the cut band can
        // pinch a piece of the kept surface off into a patch of its own,
        // which the cut drops as debris, and the result then misses it. The
        // same level is joined again with such pieces kept (once per level),
        // before a finer one is tried.
        if (!bOnlyTouch && m_nDroppedPatches > 0 && nPinchedLevel != m_nLevelsTried) {
            nPinchedLevel = m_nLevelsTried;
            if (JoinLastLevelKeepingPinchedPatches(m_bPostReduce && !bUnreducedTried)) {
                continue;
            }
        }
        // Where the other side's strip between two close crossing curves
        // lay within its cut band, one loop of that side runs round both
        // curves and the loop of this side round the second curve is left
        // unpaired and capped, and the cap then closes a hole that the
        // strip should have joined. The same level is joined again with
        // such loops merged with the pair they run beside (once per level).
        if (!bOnlyTouch && m_bUnpairedLoopsGroupable && nGroupedLevel != m_nLevelsTried) {
            nGroupedLevel = m_nLevelsTried;
            if (JoinLastLevelGroupingUnpairedLoops(m_bPostReduce && !bUnreducedTried)) {
                continue;
            }
        }
        // A result crossing itself where the merge's first steps folded the
        // band's thin triangles beside the loops over their neighbours: the
        // same level is joined again with the loop moves kept upright (once
        // per level), before a finer one is tried.
        if (!bOnlyTouch && m_sCheckFailure.compare(0, 14, "crosses itself") == 0 &&
            nUprightLevel != m_nLevelsTried) {
            nUprightLevel = m_nLevelsTried;
            if (JoinLastLevelWithUprightMoves(m_bPostReduce && !bUnreducedTried)) {
                continue;
            }
        }
        bool bJoinedAgain = !bOnlyTouch && JoinAtFinerLevel();
        if (!bJoinedAgain && !bOnlyTouch && !bUnreducedTried) {
            // The post-join reduction coarsens the band next to the seam
            // back to the inputs' edge, and where that edge is long against
            // the curvature the seam runs over (a many-sided prism's or fan
            // cylinder's facets) the long triangles cut across what the
            // finest level joined soundly. The finest level is joined again
            // and kept as the join leaves it: denser, but the boolean.
            bUnreducedTried = true;
            bJoinedAgain = JoinLastLevelUnreduced();
        } else if (!bJoinedAgain && !bOnlyTouch && !bUnfoldedTried) {
            // The merge's remeshing of the band (split, collapse, flip,
            // smooth, then back onto the input) can lay a triangle over its
            // neighbours, most where the band runs over a many-sided prism's
            // long facets, and the result then crosses itself at every
            // level. The finest level is joined once more, unreduced, with
            // that remeshing kept from folding any triangle over. Only a
            // pair no level joined soundly comes here.
            bUnfoldedTried = true;
            bJoinedAgain = JoinLastLevelUnfolded();
        } else if (!bJoinedAgain && !bOnlyTouch && NarrowSideLevelsLeft()) {
            // Long thin facets (a many-sided prism's, a fan cylinder's)
            // crossing at the mean edge: the levels once more, from the
            // facets' narrow sides (ComputeEdgeStatistics).
            bJoinedAgain = JoinAtNarrowSides();
        }
        if (CheckCancelled()) {
            return cancelled();
        }
        if (!bJoinedAgain || m_ToolMesh.GetTriangleCount() == 0) {
            m_bInputsOnlyTouch = bOnlyTouch;
            m_bResultUnsound = !bOnlyTouch;
            m_bFacesInOnePlane = !bOnlyTouch && InputsShareFacePlanes();
            m_bRefinementValid = false;
            m_bOperationInitialized = false;
            m_bJoined = false;
            m_eLastResult = Failed;
            return false;
        }
    }

    // 8-9. The whole edit as one change.
    if (!BeginCheckStep()) {
        return cancelled();
    }
    const bool bTaken = m_pChangeTracker->AccumulateChange(change, false);
    if (CheckCancelled()) {
        return cancelled();
    }
    return bTaken;
}

bool MeshBoolean::AppendAndWeldResult()
{
    MeshChangeTracker* pTracker = m_pChangeTracker.get();

    // 2. The merged loops, without the fins the merge left on them.
    std::vector<std::vector<unsigned>> vTargetLoops, vToolLoops;
    m_pMerge->GetMergedLoops(vTargetLoops, vToolLoops);
    for (std::vector<unsigned>& vLoop : vTargetLoops) {
        RemoveLoopFins(m_TargetMesh, m_TargetUVLayers, vLoop, pTracker);
    }
    for (std::vector<unsigned>& vLoop : vToolLoops) {
        RemoveLoopFins(m_ToolMesh, m_ToolUVLayers, vLoop, nullptr);
    }
    // Only where the crossing curve and the loops are short (coarse inputs):
    // each vertex is tested against every segment of the curve.
    size_t nLoopVertices = 0;
    for (const std::vector<unsigned>& vLoop : vTargetLoops) {
        nLoopVertices += vLoop.size();
    }
    for (const std::vector<unsigned>& vLoop : vToolLoops) {
        nLoopVertices += vLoop.size();
    }
    if (m_pInputIntersection && m_pInputIntersection->m_pSegments && !m_pInputIntersection->m_pSegments->empty() &&
        nLoopVertices * m_pInputIntersection->m_pSegments->size() <= kLoopSnapWork) {
        const float fNear = 5e-2f * m_fTargetEdgeLength, fReach = 0.5f * m_fTargetEdgeLength;
        for (const std::vector<unsigned>& vLoop : vTargetLoops) {
            SnapLoopOntoCurve(m_TargetMesh, vLoop, *m_pInputIntersection->m_pSegments, fNear, fReach, pTracker);
        }
        for (const std::vector<unsigned>& vLoop : vToolLoops) {
            SnapLoopOntoCurve(m_ToolMesh, vLoop, *m_pInputIntersection->m_pSegments, fNear, fReach, nullptr);
        }
    }

    // 3-6. The tool part goes into the target and the seams are welded.
    std::vector<unsigned> vVertexMap, vTriangleMap;
    AppendToolPart(vVertexMap, vTriangleMap);
    m_vAppendedTriangles.clear();
    m_vAppendedFrom.clear();
    for (unsigned s = 0; s < (unsigned)vTriangleMap.size(); ++s) {
        if (vTriangleMap[s] != IMesh::InvalidID) {
            m_vAppendedTriangles.push_back(vTriangleMap[s]);
            m_vAppendedFrom.push_back(s);
        }
    }
    AppendToolUVLayers(vTriangleMap);
    // The tool's working copy is in the target now: its memory goes before
    // the weld, the crease step and the change record take theirs (a finer
    // level, or the same one joined again, copies the tool afresh).
    ReleaseToolCopy();
    // The triangles as they are before the weld: whatever differs afterwards
    // (a new id, a slot the cut freed taken again, corners changed) was made
    // by the weld or the crease splits.
    std::vector<std::array<unsigned, 3>> vBefore(m_TargetMesh.GetMaxTriangleID(),
                                                 {IMesh::InvalidID, IMesh::InvalidID, IMesh::InvalidID});
    for (unsigned t = 0; t < m_TargetMesh.GetMaxTriangleID(); ++t) {
        if (m_TargetMesh.IsTriangle(t)) {
            const unsigned* pTri = m_TargetMesh.GetTriangleVertexIDs(t);
            vBefore[t] = {pTri[0], pTri[1], pTri[2]};
        }
    }
    // The user's cancel is heard between the weld's steps (a dense result's
    // seams and creases take seconds).
    if (!BeginCheckStep()) {
        return false;
    }
    WeldSeams(vTargetLoops, vToolLoops, vVertexMap, pTracker);
    if (!BeginCheckStep()) {
        return false;
    }
    WeldLoopGroups(vVertexMap, pTracker);
    if (!BeginCheckStep()) {
        return false;
    }
    RestoreJoinCreases(vTriangleMap, pTracker);
    if (!BeginCheckStep()) {
        return false;
    }
    MendFlatTriangles(pTracker);
    if (!BeginCheckStep()) {
        return false;
    }
    m_vSeamTriangles.clear();
    for (unsigned t = 0; t < m_TargetMesh.GetMaxTriangleID(); ++t) {
        if (!m_TargetMesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* pTri = m_TargetMesh.GetTriangleVertexIDs(t);
        if (t >= vBefore.size() || vBefore[t][0] != pTri[0] || vBefore[t][1] != pTri[1] || vBefore[t][2] != pTri[2]) {
            m_vSeamTriangles.push_back(t);
        }
    }
    // Where each side kept a single triangle round a small crossing beside
    // the main one (a corner poking through a face by less than the level's
    // edge), the weld pairs those two lone triangles' loops and lays them on
    // the same three vertices: a closed shell of two faces back to back,
    // enclosing nothing, that no saved scene could hold. Such a shell is
    // taken away; the rest of the result is as the weld left it.
    const std::vector<unsigned> vPillows = FindLonePillows(m_TargetMesh, m_vSeamTriangles);
    if (!vPillows.empty()) {
        DebugPrintf("[MeshBoolean::ComputeResultChange] %d shells of two triangles back to back are taken away\n",
                    (int)vPillows.size() / 2);
        RemoveTriangles(m_TargetMesh, m_TargetUVLayers, vPillows, pTracker);
        m_vSeamTriangles.erase(std::remove_if(m_vSeamTriangles.begin(), m_vSeamTriangles.end(),
                                              [this](unsigned t) { return !m_TargetMesh.IsTriangle(t); }),
                               m_vSeamTriangles.end());
    }
    return true;
}

bool MeshBoolean::JoinAtFinerLevel()
{
    // The join is made again at the next finer level, with the same bound
    // as Validate's: at most MaxRefineDepth + 1 levels in all. Where the
    // level's edge puts the loop vertices decides whether a seam folds (a
    // coarse pair's corner, a sliver where a drilled hole meets a thin wall),
    // and a finer level puts them elsewhere.
    int nLevel = m_nLevelsTried;
    const int nJoinedLevel = m_nLevelsTried, nJoinedSteps = m_nRefineSteps;
    const float fJoinedEdge = m_fTargetEdgeLength;
    if (!NextLevel(nLevel)) {
        return false;
    }
    DebugPrintf("[MeshBoolean::ComputeResultChange] the joined result is not sound: joining again at level %d\n",
                nLevel + 1);
    m_sJoinedAgain.clear();
    LevelTimes times;
    for (++nLevel;; ++nLevel) {
        const LevelOutcome outcome = RunLevel(nLevel, m_pCheckMonitor, times);
        if (outcome == LevelJoined) {
            break;
        }
        if (outcome == LevelRetry && NextLevel(nLevel)) {
            continue;
        }
        // A finer level beyond the refinement's budget is not even refined:
        // the joins again unreduced or folding nothing over start from the
        // finest level that joined, rather than from one that joins nothing.
        if (outcome == LevelNoRefinement) {
            m_nLevelsTried = nJoinedLevel;
            m_nRefineSteps = nJoinedSteps;
            m_fTargetEdgeLength = fJoinedEdge;
            m_bRefinementValid = false;
        }
        return false;
    }
    if (m_bPostReduce && !CheckCancelled()) {
        ReduceRefinedRegions(m_pCheckMonitor);
    }
    return m_bJoined;
}

bool MeshBoolean::NarrowSideLevelsLeft()
{
    if (!(m_fNarrowSideEdge > 0.0f) || m_nNarrowSideLevelsTried > m_nMaxRefineDepth) {
        return false;
    }
    // Faces lying on each other in one plane are refused whatever the edge;
    // a crossing whose level came down around close curves has its edge
    // there already, unless the narrow sides' is finer still.
    if (m_nNarrowSideLevelsTried == 0 &&
        (InputsShareFacePlanes() ||
         (m_pCloseBands && m_pCloseBands->bTaken && m_pCloseBands->fEdge < m_fNarrowSideEdge))) {
        m_fNarrowSideEdge = 0.0f;
        return false;
    }
    return true;
}

bool MeshBoolean::JoinAtNarrowSides()
{
    LevelTimes times;
    while (NarrowSideLevelsLeft()) {
        const int nStep = m_nNarrowSideLevelsTried++;
        m_fTargetEdgeLength = m_fNarrowSideEdge * std::pow(0.75f, (float)nStep);
        const float L = m_fTargetEdgeLength;
        m_nRefineSteps = std::max((int)(m_fTargetAvgEdge / L), (int)(m_fToolAvgEdge / L)) + 2 + nStep;
        DebugPrintf("[MeshBoolean::ComputeResultChange] joining again at level %d, edge %g, from the crossing facets' "
                    "narrow sides\n",
                    m_nLevelsTried + 1, L);
        m_sJoinedAgain = "from the facets' narrow sides";
        m_bRefinementValid = false;
        m_bOperationInitialized = false;
        m_bJoined = false;
        m_bNarrowSideLevels = true;
        const LevelOutcome outcome = RunLevel(m_nLevelsTried + 1, m_pCheckMonitor, times);
        if (outcome == LevelJoined && m_bJoined) {
            if (m_bPostReduce && !CheckCancelled()) {
                ReduceRefinedRegions(m_pCheckMonitor);
            }
            return m_bJoined;
        }
        if (outcome != LevelRetry) {
            return false;
        }
    }
    return false;
}

bool MeshBoolean::JoinLastLevelUnreduced()
{
    DebugPrintf("[MeshBoolean::ComputeResultChange] joining level %d again without the post-join reduction\n",
                m_nLevelsTried);
    m_sJoinedAgain = m_bMergeKeepsOrientation ? "unreduced, folding nothing over" : "unreduced";
    m_bRefinementValid = false;
    m_bOperationInitialized = false;
    m_bJoined = false;
    LevelTimes times;
    m_bJoiningUnreduced = true;
    const bool bJoined = RunLevel(m_nLevelsTried, m_pCheckMonitor, times) == LevelJoined && m_bJoined;
    m_bJoiningUnreduced = false;
    return bJoined;
}

bool MeshBoolean::JoinLastLevelUnfolded()
{
    DebugPrintf("[MeshBoolean::ComputeResultChange] joining level %d again, unreduced, with the merge folding no "
                "triangle over\n",
                m_nLevelsTried);
    m_bMergeKeepsOrientation = true;
    const bool bJoined = JoinLastLevelUnreduced();
    m_bMergeKeepsOrientation = false;
    return bJoined;
}

bool MeshBoolean::JoinLastLevelWith(bool MeshBoolean::*pSetting, const char* pJoinedAgain, bool bReduce)
{
    m_bRefinementValid = false;
    m_bOperationInitialized = false;
    m_bJoined = false;
    this->*pSetting = true;
    m_sJoinedAgain = pJoinedAgain;
    LevelTimes times;
    const bool bJoined = RunLevel(m_nLevelsTried, m_pCheckMonitor, times) == LevelJoined && m_bJoined;
    this->*pSetting = false;
    if (bJoined && bReduce && !CheckCancelled()) {
        ReduceRefinedRegions(m_pCheckMonitor);
    }
    return bJoined && m_bJoined;
}

bool MeshBoolean::JoinLastLevelGroupingUnpairedLoops(bool bReduce)
{
    DebugPrintf("[MeshBoolean::ComputeResultChange] joining level %d again with the unpaired loops grouped\n",
                m_nLevelsTried);
    return JoinLastLevelWith(&MeshBoolean::m_bGroupUnpairedLoops, "unpaired loops grouped", bReduce);
}

bool MeshBoolean::JoinLastLevelKeepingPinchedPatches(bool bReduce)
{
    DebugPrintf("[MeshBoolean::ComputeResultChange] joining level %d again with the pinched patches kept\n",
                m_nLevelsTried);
    return JoinLastLevelWith(&MeshBoolean::m_bKeepPinchedPatches, "pinched patches kept", bReduce);
}

bool MeshBoolean::JoinLastLevelWithUprightMoves(bool bReduce)
{
    DebugPrintf("[MeshBoolean::ComputeResultChange] joining level %d again with the loop moves turning no "
                "triangle over\n",
                m_nLevelsTried);
    return JoinLastLevelWith(&MeshBoolean::m_bMergeMovesUpright, "loop moves upright", bReduce);
}

void MeshBoolean::AppendToolPart(std::vector<unsigned>& vVertexMap, std::vector<unsigned>& vTriangleMap)
{
    vVertexMap.assign(m_ToolMesh.GetMaxVertexID(), IMesh::InvalidID);
    vTriangleMap.assign(m_ToolMesh.GetMaxTriangleID(), IMesh::InvalidID);
    for (unsigned v = 0; v < m_ToolMesh.GetMaxVertexID(); ++v) {
        if (m_ToolMesh.IsVertex(v)) {
            vVertexMap[v] = m_TargetMesh.AppendVertex(v, m_ToolMesh);
        }
    }
    for (unsigned t = 0; t < m_ToolMesh.GetMaxTriangleID(); ++t) {
        if (m_ToolMesh.IsTriangle(t)) {
            const unsigned* pTri = m_ToolMesh.GetTriangleVertexIDs(t);
            vTriangleMap[t] = m_TargetMesh.AppendTriangleInGroup(vVertexMap[pTri[0]], vVertexMap[pTri[1]],
                                                                 vVertexMap[pTri[2]], m_ToolMesh.GetTriangleGroup(t),
                                                                 m_ToolMesh.GetTriangleSecondaryGroup(t));
        }
    }
}

void MeshBoolean::ReleaseToolCopy()
{
    m_pToolOctree.reset();
    m_ToolUVLayers.clear();
    m_ToolMesh.Clear(false);
}

void MeshBoolean::AppendToolUVLayers(const std::vector<unsigned>& vTriangleMap)
{
    if (m_TargetUVLayers.empty()) {
        return;
    }
    IDMap triangleMap(IDMap::Dense);
    triangleMap.Initialize(m_ToolMesh.GetMaxTriangleID(), m_TargetMesh.GetMaxTriangleID());
    for (unsigned t = 0; t < (unsigned)vTriangleMap.size(); ++t) {
        if (vTriangleMap[t] != IMesh::InvalidID) {
            triangleMap.SetMapping(t, vTriangleMap[t]);
        }
    }
    for (UVLayerMesh& toolLayer : m_ToolUVLayers) {
        // Only the materials the layer uses are mapped (ids may be sparse
        // and large); one the map does not name keeps its id.
        std::set<unsigned> groups;
        for (unsigned t = 0; t < toolLayer.GetMaxTriangleID(); ++t) {
            if (toolLayer.IsTriangle(t)) {
                groups.insert(toolLayer.GetTriangleGroup(t));
            }
        }
        IDMap groupMap(IDMap::Sparse);
        groupMap.Initialize(IMesh::InvalidID, IMesh::InvalidID);
        for (unsigned g : groups) {
            auto it = m_MaterialMap.find(g);
            groupMap.SetMapping(g, it != m_MaterialMap.end() ? it->second : g);
        }
        IDMap vertexMap(IDMap::Dense);
        m_TargetUVLayers[0].AppendWithIDMaps(toolLayer, triangleMap, vertexMap, nullptr, &groupMap);
    }
}

void MeshBoolean::WeldSeams(std::vector<std::vector<unsigned>>& vTargetLoops,
                            const std::vector<std::vector<unsigned>>& vToolLoops,
                            const std::vector<unsigned>& vVertexMap, MeshChangeTracker* pTracker)
{
    EdgeWelder welder;
    welder.Initialize(&m_TargetMesh, pTracker);
    welder.SetOptions(true, 20);
    for (size_t k = 0; k < vTargetLoops.size() && k < vToolLoops.size(); ++k) {
        std::vector<unsigned> vMapped;
        bool bValid = !vToolLoops[k].empty() && !vTargetLoops[k].empty();
        for (unsigned v : vToolLoops[k]) {
            if (v >= vVertexMap.size() || vVertexMap[v] == IMesh::InvalidID) {
                bValid = false;
                break;
            }
            vMapped.push_back(vVertexMap[v]);
        }
        if (!bValid) {
            DebugPrintf("[MeshBoolean::ComputeResultChange] loop pair %d has no merged loops to weld\n", (int)k);
            continue;
        }
        CloseLoopSlits(vTargetLoops[k], vMapped, pTracker);
        CloseLoopSlits(vMapped, vTargetLoops[k], pTracker);
        AddMissingSeamPartners(vTargetLoops[k], vMapped, pTracker);
        AddMissingSeamPartners(vMapped, vTargetLoops[k], pTracker);
        std::vector<unsigned> vAligned;
        if (!NearestPairingIsWhole(m_TargetMesh, vTargetLoops[k], vMapped) &&
            PairLoopsInOrder(m_TargetMesh, vTargetLoops[k], vMapped, vAligned)) {
            DebugPrintf("[MeshBoolean::ComputeResultChange] loop pair %d is welded in loop order\n", (int)k);
            welder.WeldEdgeSpans(vTargetLoops[k], vAligned, false, true);
        } else {
            welder.WeldEdgeSpans(vTargetLoops[k], vMapped, false, false);
        }
    }
}

void MeshBoolean::WeldLoopGroups(const std::vector<unsigned>& vVertexMap, MeshChangeTracker* pTracker)
{
    // Each loop of a group runs beside stretches of several loops of the
    // other side: every vertex is welded within the stretch it lies beside,
    // the stretch of one target loop against that of one tool loop at a time.
    // Where the stretches end (the points where four pieces meet) the small
    // holes left between them are filled by the welder.
    EdgeWelder welder;
    welder.Initialize(&m_TargetMesh, pTracker);
    welder.SetOptions(true, 20);
    for (unsigned g = 0; g < m_pMerge->NumGroups(); ++g) {
        const MeshBoundaryMerge::LoopGroup& group = m_pMerge->GetGroup(g);
        std::vector<std::vector<unsigned>> vSides[2];
        for (const MeshBoundaryMerge::LoopRecord& loop : group.vLoops1) {
            vSides[0].push_back(loop.vCurLoop);
        }
        bool bValid = true;
        for (const MeshBoundaryMerge::LoopRecord& loop : group.vLoops2) {
            std::vector<unsigned> vMapped;
            for (unsigned v : loop.vCurLoop) {
                if (v >= vVertexMap.size() || vVertexMap[v] == IMesh::InvalidID) {
                    bValid = false;
                    break;
                }
                vMapped.push_back(vVertexMap[v]);
            }
            vSides[1].push_back(std::move(vMapped));
        }
        if (!bValid) {
            DebugPrintf("[MeshBoolean::ComputeResultChange] loop group %d has no merged loops to weld\n", (int)g);
            continue;
        }
        // Which loop of the other side each vertex lies nearest to.
        std::vector<std::vector<int>> vNearest[2];
        for (int s = 0; s < 2; ++s) {
            const std::vector<std::vector<unsigned>>& vOther = vSides[1 - s];
            for (const std::vector<unsigned>& vLoop : vSides[s]) {
                vNearest[s].emplace_back(vLoop.size(), -1);
                for (size_t i = 0; i < vLoop.size(); ++i) {
                    Wm4::Vector3f p;
                    m_TargetMesh.GetVertex(vLoop[i], p);
                    float fBest = std::numeric_limits<float>::max();
                    for (size_t l = 0; l < vOther.size(); ++l) {
                        for (unsigned w : vOther[l]) {
                            Wm4::Vector3f q;
                            m_TargetMesh.GetVertex(w, q);
                            const float d = (q - p).SquaredLength();
                            if (d < fBest) {
                                fBest = d;
                                vNearest[s].back()[i] = (int)l;
                            }
                        }
                    }
                }
            }
        }
        // The loop's vertices beside loop nOther, in loop order from the
        // start of a stretch.
        auto stretch = [&](int s, size_t k, int nOther) {
            const std::vector<unsigned>& vLoop = vSides[s][k];
            const std::vector<int>& vWhich = vNearest[s][k];
            const size_t n = vLoop.size();
            size_t nStart = 0;
            for (size_t i = 0; i < n; ++i) {
                if (vWhich[i] == nOther && vWhich[(i + n - 1) % n] != nOther) {
                    nStart = i;
                    break;
                }
            }
            std::vector<unsigned> vOut;
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (nStart + i) % n;
                if (vWhich[j] == nOther) {
                    vOut.push_back(vLoop[j]);
                }
            }
            return vOut;
        };
        std::vector<std::pair<std::vector<unsigned>, std::vector<unsigned>>> vStretches;
        for (size_t k = 0; k < vSides[0].size(); ++k) {
            for (size_t l = 0; l < vSides[1].size(); ++l) {
                std::vector<unsigned> vTarget = stretch(0, k, (int)l), vTool = stretch(1, l, (int)k);
                if (vTarget.size() >= 2 && vTool.size() >= 2) {
                    vStretches.emplace_back(std::move(vTarget), std::move(vTool));
                }
            }
        }
        std::set<unsigned> groupVertices;
        for (auto& entry : vStretches) {
            AddMissingSeamPartners(entry.first, entry.second, pTracker);
            AddMissingSeamPartners(entry.second, entry.first, pTracker);
            groupVertices.insert(entry.first.begin(), entry.first.end());
            welder.WeldEdgeSpans(entry.first, entry.second, false, false);
        }
        // The holes left where stretches of four loops end at one point: a
        // few edges between the target's surviving vertices and the tool's
        // vertices at the ends of their stretches.
        std::vector<std::vector<unsigned>> vHoles;
        MeshUtils::FindBoundaryLoops(m_TargetMesh, vHoles);
        for (const std::vector<unsigned>& vHole : vHoles) {
            if (vHole.size() < 3 || vHole.size() > 8) {
                continue;
            }
            size_t nOnGroup = 0;
            for (unsigned v : vHole) {
                nOnGroup += groupVertices.count(v);
            }
            if (nOnGroup < 2) {
                continue;
            }
            SimpleHoleFiller filler;
            filler.SetMesh(&m_TargetMesh);
            filler.FillHole(vHole, SimpleHoleFiller::FillOptions());
            std::vector<unsigned> vAdded;
            filler.GetAddedTriangles(vAdded, true);
            if (pTracker != nullptr) {
                pTracker->MarkVerticesModified(vHole);
            }
            DebugPrintf("[MeshBoolean::ComputeResultChange] a hole of %d edges where four pieces meet is closed by %d "
                        "triangles\n",
                        (int)vHole.size(), (int)vAdded.size());
        }
    }
}

void MeshBoolean::RestoreJoinCreases(const std::vector<unsigned>& vTriangleMap, MeshChangeTracker* pTracker)
{
    // The input edges the join rounded off, restored over both sides' worked regions.
    std::vector<unsigned> vRegion = m_TargetROI;
    m_pMerge->GetRefinedTriangles(&m_TargetMesh, vRegion);
    std::vector<unsigned> vToolRegion = m_ToolROI;
    m_pMerge->GetRefinedTriangles(&m_ToolMesh, vToolRegion);
    for (unsigned t : vToolRegion) {
        if (t < vTriangleMap.size() && vTriangleMap[t] != IMesh::InvalidID) {
            vRegion.push_back(vTriangleMap[t]);
        }
    }
    m_vResultRegion = vRegion;
    RestoreInputCreases(vRegion, pTracker);
    // The patches that closed unpaired loops are checked with the rest.
    m_vResultRegion.insert(m_vResultRegion.end(), m_vTargetCapTriangles.begin(), m_vTargetCapTriangles.end());
    for (unsigned t : m_vToolCapTriangles) {
        if (t < vTriangleMap.size() && vTriangleMap[t] != IMesh::InvalidID) {
            m_vResultRegion.push_back(vTriangleMap[t]);
        }
    }
}

}  // namespace xgm
