// The mesh boolean's cut: the cached intersection of the inputs, the
// intersection of the refined working meshes, and the removal of the
// crossing triangles and of the regions the operation does not keep.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <cstring>
#include <limits>
#include <set>

#include "Operators/IntrCurveTraversal.h"
#include "Operators/IntrTrisTest.h"
#include "Operators/MeshBoolean.h"
#include "Operators/MeshBooleanTimer.h"
#include "base/BitSet.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4DistVector3Triangle3.h"

namespace xgm {

namespace {

// Boundary loops of the mesh whose vertices all lie in the set.
void FindStrippedLoops(const VFTriangleMesh& mesh, const BitSet& stripped, std::vector<std::vector<unsigned>>& vOut)
{
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    vOut.clear();
    for (std::vector<unsigned>& vLoop : vLoops) {
        bool bAll = !vLoop.empty();
        for (unsigned v : vLoop) {
            if (v >= stripped.size() || !stripped.Get(v)) {
                bAll = false;
                break;
            }
        }
        if (bAll) {
            vOut.push_back(std::move(vLoop));
        }
    }
}

// Grows the edge-connected region from the seeds (marking it in bRegion) and
// returns the centroid of the last triangle added.
Wm4::Vector3f CollectConnectedRegion(const VFTriangleMesh& mesh, const std::vector<unsigned>& vSeeds, BitSet& marked,
                                     std::vector<unsigned>& vRegion)
{
    std::vector<unsigned> vStack;
    for (unsigned t : vSeeds) {
        if (!marked.Get(t)) {
            marked.Set(t);
            vRegion.push_back(t);
            vStack.push_back(t);
        }
    }
    while (!vStack.empty()) {
        const unsigned t = vStack.back();
        vStack.pop_back();
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(t, nNbrs);
        for (unsigned n : nNbrs) {
            if (n != IMesh::InvalidID && mesh.IsTriangle(n) && !marked.Get(n)) {
                marked.Set(n);
                vRegion.push_back(n);
                vStack.push_back(n);
            }
        }
    }
    Wm4::Vector3f vCentroid = Wm4::Vector3f::ZERO;
    if (!vRegion.empty()) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(vRegion.back(), v);
        vCentroid = (v[0] + v[1] + v[2]) * 0.33333334f;
    }
    return vCentroid;
}

// Where a region lies on the other input's surface, on a face both inputs
// share (an intersection keeps the target's copy), the ray vote from a test
// point there cannot tell inside from outside. The test point is then the
// centroid of the latest added region triangle that lies off the other input
// (a bounded number of tries). When every tried triangle lies on it, the
// region is a shared face itself: counted inside when it faces the way the
// other input does (an intersection keeps it, and so does a union's target)
// and outside when it faces against it (the faces of solids that only
// touch). Only the target of an intersection or a union keeps shared faces;
// every other cut gives them up as crossing.
enum class RegionSide
{
    Vote,
    Inside,
    Outside
};

RegionSide FindRegionTestPoint(const VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion,
                               IMeshOctree& otherOctree, Wm4::Vector3f& vTestPoint)
{
    const int kMaxTries = 256;
    const IMesh* pOther = otherOctree.GetMesh();
    int nTries = 0;
    RegionSide side = RegionSide::Vote;
    for (auto it = vRegion.rbegin(); it != vRegion.rend() && nTries < kMaxTries; ++it, ++nTries) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(*it, v);
        const Wm4::Vector3f vCentroid = (v[0] + v[1] + v[2]) * 0.33333334f;
        float fSize = 0.0f;
        for (int k = 0; k < 3; ++k) {
            fSize = std::max(fSize, (v[(k + 1) % 3] - v[k]).Length());
        }
        Wm4::Vector3f vNearest;
        unsigned tNearest = IMesh::InvalidID;
        if (!otherOctree.FindNearestPoint(vCentroid, vNearest, tNearest) || pOther == nullptr ||
            !pOther->IsTriangle(tNearest) || (vNearest - vCentroid).Length() > 1e-4f * fSize) {
            vTestPoint = vCentroid;
            return RegionSide::Vote;
        }
        if (nTries == 0) {
            Wm4::Vector3f o[3];
            pOther->GetTriVertices(tNearest, o);
            const Wm4::Vector3f n = (v[1] - v[0]).Cross(v[2] - v[0]);
            const Wm4::Vector3f m = (o[1] - o[0]).Cross(o[2] - o[0]);
            side = n.Dot(m) > 0.0f ? RegionSide::Inside : RegionSide::Outside;
        }
    }
    return side;
}

}  // namespace

void MeshBoolean::RemoveTriangles(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                  const std::vector<unsigned>& vTriangles, MeshChangeTracker* pTracker)
{
    for (unsigned t : vTriangles) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        if (pTracker != nullptr) {
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            pTracker->MarkVertexModified(pTri[0]);
            pTracker->MarkVertexModified(pTri[1]);
            pTracker->MarkVertexModified(pTri[2]);
            pTracker->MarkTriangleModified(t);
        }
        mesh.RemoveTriangle(t);
        for (UVLayerMesh& layer : vUVLayers) {
            if (layer.IsTriangle(t)) {
                layer.RemoveTriangle(t);
            }
        }
    }
}

void MeshBoolean::ValidateIntersection(bool bWithCurves)
{
    if (m_pInputIntersection && (!bWithCurves || m_pInputIntersection->m_pSegments)) {
        return;
    }
    BooleanStepTimer timer("[MeshBoolean::ValidateIntersection] FindIntersection time is %f\n", m_nVerbosity > 0);
    m_pInputIntersection = std::make_unique<IntrCurveTraversal>();
    m_pInputIntersection->m_pJobManager = m_pJobManager;
    if (m_bRobustMode) {
        m_pInputIntersection->m_fRobustDelta = m_fRobustModeDelta;
    }
    if (m_bUseIntersectionCurves || bWithCurves) {
        m_pInputIntersection->m_pSegments = std::make_shared<std::vector<Wm4::Segment3f>>();
    }
    m_pInputIntersection->Run(m_pTarget->GetMesh(), &m_pTarget->GetOctree(), m_pTool->GetMesh(),
                              &m_pTool->GetOctree());
}

namespace {

// Faces that both inputs have in common (coplanar, facing the same way) are
// part of an intersection, but the cut takes every triangle that touches the
// other input, so both working meshes would give up the whole shared face and
// the join would have to grow two bands across it from the side walls; those
// bands fold where they meet. The target keeps its copy of a shared face
// instead: of its crossing triangles, those whose every crossing (without
// jitter) is with a tool triangle lying flat on a target triangle stay, and
// the tool alone gives the face up, so the cut runs only where the tool
// leaves the shared face. Triangles with no crossing found here (robust
// mode's jittered hits) stay crossing.
//
// A union keeps the target's copy of a shared face too, and further gives up
// no target triangle in a shared plane that reaches nowhere into the tool
// (pToolInput given): it meets a tool triangle lying in its plane and facing
// its way, every point of it lies outside the tool or on the tool's surface,
// and it neither crosses a tool triangle properly nor meets one lying in its
// plane facing against it (faces that only touch). The union keeps such a
// triangle whole, so where a tool triangle only touches it (the end wall of
// a box sunk flush into the target's side) no seam runs. Triangles off the
// shared planes are cut as before. Without this, the target's shared faces are
// cut where the tool's inner wall meets them and the join has to bridge the
// whole overlap along the shared planes, where it folds.
//
// A sample counts as on the solid's surface within the tolerance
// OnSurfaceTolerance gives; only the others go to the ray-parity inside test
// (counted in *pInsideTests when given). pNear, when given, holds triangles
// of the solid's surface met near a (those a crosses): a sample within the
// tolerance of one of them is on the surface without a nearest-point search.
bool ReachesInto(const Wm4::Vector3d a[3], IMeshOctree& solid, double dTolerance, size_t* pInsideTests = nullptr,
                 const std::vector<Wm4::Triangle3d>* pNear = nullptr)
{
    const Wm4::Vector3d vCentroid = (a[0] + a[1] + a[2]) / 3.0;
    const Wm4::Vector3d vSamples[7] = {a[0], a[1], a[2], (a[0] + a[1]) * 0.5, (a[1] + a[2]) * 0.5,
                                       (a[2] + a[0]) * 0.5, vCentroid};
    for (const Wm4::Vector3d& q : vSamples) {
        const Wm4::Vector3f p((float)q[0], (float)q[1], (float)q[2]);
        bool bOnNear = false;
        if (pNear != nullptr) {
            const Wm4::Vector3d pd(p[0], p[1], p[2]);
            for (size_t k = 0; k < pNear->size() && !bOnNear; ++k) {
                bOnNear = Wm4::DistVector3Triangle3d(pd, (*pNear)[k]).GetSquared() <= dTolerance * dTolerance;
            }
        }
        if (bOnNear) {
            continue;
        }
        Wm4::Vector3f vNearest;
        unsigned tNearest = IMesh::InvalidID;
        if (solid.FindNearestPoint(p, vNearest, tNearest) && (vNearest - p).Length() <= dTolerance) {
            continue;
        }
        if (pInsideTests != nullptr) {
            ++*pInsideTests;
        }
        if (solid.IsInside(p, 32, IMeshOctree::InsideByParity)) {
            return true;
        }
    }
    return false;
}

// How near the surface of the other input a sample of the triangle (corners
// a, longest edge dSize) has to lie to count as on it: 1e-5 of the triangle's
// size, and never less than eight units in the last place of single-precision
// coordinates of the triangle's magnitude. Below that the distance is the
// rounding of the stored corners and of the nearest-point search, not an
// offset: a refined triangle of a face the inputs share (edges a hundredth of
// the coordinates, a 200k-triangle model or one placed away from the origin)
// would otherwise send most of its samples, all on the other's surface, to a
// ray-parity inside test that cannot decide a point on the surface anyway.
double OnSurfaceTolerance(const Wm4::Vector3d a[3], double dSize)
{
    double dMagnitude = 0.0;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            dMagnitude = std::max(dMagnitude, std::fabs(a[k][j]));
        }
    }
    return std::max(1e-5 * dSize, 8.0 * (double)std::numeric_limits<float>::epsilon() * dMagnitude);
}

// Whether b has corners strictly on both sides of a's plane, farther from it
// than the on-surface tolerance of either triangle.
bool PassesThrough(const Wm4::Vector3d a[3], const Wm4::Vector3d b[3])
{
    Wm4::Vector3d n = (a[1] - a[0]).Cross(a[2] - a[0]);
    const double dLength = n.Normalize();
    if (!(dLength > 0.0)) {
        return false;
    }
    double dSize = 0.0;
    for (int k = 0; k < 3; ++k) {
        dSize = std::max({dSize, (a[(k + 1) % 3] - a[k]).Length(), (b[(k + 1) % 3] - b[k]).Length()});
    }
    const double dTolerance = std::max(OnSurfaceTolerance(a, dSize), OnSurfaceTolerance(b, dSize));
    bool bAbove = false, bBelow = false;
    for (int k = 0; k < 3; ++k) {
        const double d = n.Dot(b[k] - a[0]);
        bAbove = bAbove || d > dTolerance;
        bBelow = bBelow || d < -dTolerance;
    }
    return bAbove && bBelow;
}

// Runs the job on the manager, or on the calling thread without one.
void RunBlocks(ISimpleBlockJob& job, IParallelJobManager* pJobs)
{
    if (pJobs != nullptr) {
        pJobs->RunJob(&job, nullptr);
    } else {
        TrivialParallelJobManager local;
        local.RunJob(&job, nullptr);
    }
}

// Blocks of consecutive hits of the shared-face test (a dense overlap has a
// million of them, each with its own box search and pair tests).
constexpr unsigned kSharedFaceBlocks = 256;

unsigned BlockOf(size_t nItems, unsigned nBlock, unsigned nBlocks)
{
    return (unsigned)((nItems * nBlock) / nBlocks);
}

// The first pass: for each hit the tool triangles it crosses (each block's in
// a list of its own, joined in order), and the marks, in bit sets of each
// worker's own, ORed at the end.
class SharedFaceCrossingsJob : public ISimpleBlockJob
{
public:
    struct WorkerData : public IBlockData
    {
        BitSet lyingFlat, sharingPlane, alwaysCut;
        std::vector<unsigned> vCandidates;
    };

    unsigned NumBlocks() override { return m_vHits.empty() ? 0 : kSharedFaceBlocks; }
    void Begin() override
    {
        m_vBlockCrossings.assign(kSharedFaceBlocks, {});
        m_vCounts.assign(m_vHits.size(), 0);
    }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        auto pWorker = std::make_shared<WorkerData>();
        pWorker->lyingFlat = BitSet(m_pTool->GetMaxTriangleID());
        pWorker->sharingPlane = BitSet(m_pTarget->GetMaxTriangleID());
        pWorker->alwaysCut = BitSet(m_pTarget->GetMaxTriangleID());
        pData = pWorker;
    }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        WorkerData& worker = *static_cast<WorkerData*>(pData);
        std::vector<unsigned>& vCrossings = m_vBlockCrossings[nBlock];
        const size_t nEnd = BlockOf(m_vHits.size(), nBlock + 1, kSharedFaceBlocks);
        for (size_t i = BlockOf(m_vHits.size(), nBlock, kSharedFaceBlocks); i < nEnd; ++i) {
            const size_t nBefore = vCrossings.size();
            CollectCrossings(m_vHits[i], worker, vCrossings);
            m_vCounts[i] = vCrossings.size() - nBefore;
        }
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        m_LyingFlat = BitSet(m_pTool->GetMaxTriangleID());
        m_SharingPlane = BitSet(m_pTarget->GetMaxTriangleID());
        m_AlwaysCut = BitSet(m_pTarget->GetMaxTriangleID());
        for (const std::shared_ptr<IBlockData>& pData : vData) {
            const WorkerData& worker = *static_cast<const WorkerData*>(pData.get());
            m_LyingFlat.OrWith(worker.lyingFlat);
            m_SharingPlane.OrWith(worker.sharingPlane);
            m_AlwaysCut.OrWith(worker.alwaysCut);
        }
    }

    static Wm4::Vector3d UnitNormal(const Wm4::Vector3d v[3])
    {
        Wm4::Vector3d n = (v[1] - v[0]).Cross(v[2] - v[0]);
        n.Normalize();
        return n;
    }

    const VFTriangleMesh* m_pTarget = nullptr;
    const VFTriangleMesh* m_pTool = nullptr;
    IMeshOctree* m_pToolOctree = nullptr;
    bool m_bUnion = false;
    std::vector<unsigned> m_vHits;
    std::vector<std::vector<unsigned>> m_vBlockCrossings;
    std::vector<size_t> m_vCounts;
    BitSet m_LyingFlat, m_SharingPlane, m_AlwaysCut;

private:
    void CollectCrossings(unsigned t, WorkerData& worker, std::vector<unsigned>& vCrossings) const
    {
        const VFTriangleMesh& target = *m_pTarget;
        const VFTriangleMesh& tool = *m_pTool;
        if (!target.IsTriangle(t)) {
            return;
        }
        Wm4::Vector3d a[3];
        target.GetTriVertices(t, a);
        double dSize = 0.0;
        Wm4::Vector3f vMin, vMax;
        for (int k = 0; k < 3; ++k) {
            dSize = std::max(dSize, (a[(k + 1) % 3] - a[k]).Length());
            vMin[k] = (float)std::min({a[0][k], a[1][k], a[2][k]});
            vMax[k] = (float)std::max({a[0][k], a[1][k], a[2][k]});
        }
        const float fPad = (float)(1e-4 * dSize);
        worker.vCandidates.clear();
        m_pToolOctree->CollectTrianglesInBox(Wm4::AxisAlignedBox3f(vMin[0] - fPad, vMax[0] + fPad, vMin[1] - fPad,
                                                                   vMax[1] + fPad, vMin[2] - fPad, vMax[2] + fPad),
                                             worker.vCandidates);
        const Wm4::Vector3d n = UnitNormal(a);
        const double dPlaneTolerance = OnSurfaceTolerance(a, dSize);
        for (unsigned s : worker.vCandidates) {
            if (!tool.IsTriangle(s)) {
                continue;
            }
            Wm4::Vector3d b[3];
            tool.GetTriVertices(s, b);
            if (!IntrTrisTest::IntersectTrianglePair(a, b, nullptr)) {
                continue;
            }
            vCrossings.push_back(s);
            const double dFacing = UnitNormal(b).Dot(n);
            bool bInPlane = std::fabs(dFacing) > 0.9999;
            for (int k = 0; k < 3 && bInPlane; ++k) {
                bInPlane = std::fabs(n.Dot(b[k] - a[0])) <= dPlaneTolerance;
            }
            if (bInPlane && dFacing > 0.0) {
                worker.lyingFlat.Set(s);
                worker.sharingPlane.Set(t);
            } else if (bInPlane) {
                worker.alwaysCut.Set(t);
            } else if (m_bUnion && PassesThrough(a, b) && PassesThrough(b, a)) {
                // A proper crossing: t reaches into the tool.
                worker.alwaysCut.Set(t);
            }
        }
    }
};

// The second pass: whether each hit stays crossing (one flag per hit, each
// written by its block alone); the inside tests are counted per worker.
class SharedFaceDecisionJob : public ISimpleBlockJob
{
public:
    struct WorkerData : public IBlockData
    {
        std::vector<Wm4::Triangle3d> vNear;
        size_t nInsideTests = 0;
    };

    unsigned NumBlocks() override { return m_pCrossings->m_vHits.empty() ? 0 : kSharedFaceBlocks; }
    void Begin() override { m_vCrossing.assign(m_pCrossings->m_vHits.size(), 0); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<WorkerData>(); }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        WorkerData& worker = *static_cast<WorkerData*>(pData);
        const SharedFaceCrossingsJob& c = *m_pCrossings;
        const size_t nEnd = BlockOf(c.m_vHits.size(), nBlock + 1, kSharedFaceBlocks);
        for (size_t i = BlockOf(c.m_vHits.size(), nBlock, kSharedFaceBlocks); i < nEnd; ++i) {
            m_vCrossing[i] = Decide(i, worker) ? 1 : 0;
        }
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        for (const std::shared_ptr<IBlockData>& pData : vData) {
            m_nInsideTests += static_cast<const WorkerData*>(pData.get())->nInsideTests;
        }
    }

    const SharedFaceCrossingsJob* m_pCrossings = nullptr;
    // The crossings of the i-th hit are (*m_pCrossingList)[m_vFirst[i], m_vFirst[i + 1]).
    const std::vector<unsigned>* m_pCrossingList = nullptr;
    std::vector<size_t> m_vFirst;
    IMeshOctree* m_pToolInput = nullptr;
    std::vector<char> m_vCrossing;
    size_t m_nInsideTests = 0;

private:
    bool Decide(size_t i, WorkerData& worker) const
    {
        const SharedFaceCrossingsJob& c = *m_pCrossings;
        const std::vector<unsigned>& vCrossings = *m_pCrossingList;
        const unsigned t = c.m_vHits[i];
        const size_t nFirst = m_vFirst[i], nEnd = m_vFirst[i + 1];
        bool bCrossing = nFirst == nEnd;
        if (!bCrossing && m_pToolInput == nullptr) {
            for (size_t k = nFirst; k < nEnd; ++k) {
                bCrossing = bCrossing || !c.m_LyingFlat.Get(vCrossings[k]);
            }
        } else if (!bCrossing) {
            bCrossing = c.m_AlwaysCut.Get(t) || !c.m_SharingPlane.Get(t);
        }
        if (!bCrossing && m_pToolInput != nullptr) {
            Wm4::Vector3d a[3];
            c.m_pTarget->GetTriVertices(t, a);
            double dSize = 0.0;
            for (int k = 0; k < 3; ++k) {
                dSize = std::max(dSize, (a[(k + 1) % 3] - a[k]).Length());
            }
            // The tool triangles t crosses are where its samples lie on the
            // tool, most of the time: each is tried before a search.
            worker.vNear.clear();
            for (size_t k = nFirst; k < nEnd; ++k) {
                Wm4::Vector3d b[3];
                c.m_pTool->GetTriVertices(vCrossings[k], b);
                worker.vNear.emplace_back(b[0], b[1], b[2]);
            }
            bCrossing =
                ReachesInto(a, *m_pToolInput, OnSurfaceTolerance(a, dSize), &worker.nInsideTests, &worker.vNear);
        }
        return bCrossing;
    }
};

// The two passes run in blocks of hits, on the workers when a manager is
// lent: each hit's crossings and decision are those of a pass over the hits
// in order, so the kept set is the same on any worker count. The octrees
// are read only (an octree not built yet is built first, on this thread).
std::set<unsigned> WithoutSharedFaceHits(const VFTriangleMesh& target, const std::set<unsigned>& targetHits,
                                         const VFTriangleMesh& tool, IMeshOctree& toolOctree,
                                         IParallelJobManager* pJobs, IMeshOctree* pToolInput = nullptr,
                                         size_t* pInsideTests = nullptr)
{
    if (toolOctree.GetRoot() == nullptr || (pToolInput != nullptr && pToolInput->GetRoot() == nullptr)) {
        pJobs = nullptr;
    }
    SharedFaceCrossingsJob crossings;
    crossings.m_pTarget = &target;
    crossings.m_pTool = &tool;
    crossings.m_pToolOctree = &toolOctree;
    crossings.m_bUnion = pToolInput != nullptr;
    crossings.m_vHits.assign(targetHits.begin(), targetHits.end());
    RunBlocks(crossings, pJobs);
    if (crossings.m_vHits.empty()) {
        return {};
    }
    // The crossings of the i-th hit (in the set's order) are
    // vCrossings[vFirst[i], vFirst[i + 1]); the marks are by triangle id.
    // Dense overlaps have a million hits: no tree containers per hit.
    std::vector<unsigned> vCrossings;
    size_t nAll = 0;
    for (const std::vector<unsigned>& vBlock : crossings.m_vBlockCrossings) {
        nAll += vBlock.size();
    }
    vCrossings.reserve(nAll);
    for (const std::vector<unsigned>& vBlock : crossings.m_vBlockCrossings) {
        vCrossings.insert(vCrossings.end(), vBlock.begin(), vBlock.end());
    }
    SharedFaceDecisionJob decision;
    decision.m_pCrossings = &crossings;
    decision.m_pCrossingList = &vCrossings;
    decision.m_pToolInput = pToolInput;
    decision.m_vFirst.reserve(crossings.m_vHits.size() + 1);
    decision.m_vFirst.push_back(0);
    for (size_t n : crossings.m_vCounts) {
        decision.m_vFirst.push_back(decision.m_vFirst.back() + n);
    }
    RunBlocks(decision, pJobs);
    if (pInsideTests != nullptr) {
        *pInsideTests += decision.m_nInsideTests;
    }
    std::set<unsigned> hits;
    for (size_t i = 0; i < crossings.m_vHits.size(); ++i) {
        if (decision.m_vCrossing[i] != 0) {
            hits.insert(hits.end(), crossings.m_vHits[i]);
        }
    }
    return hits;
}

}  // namespace

bool MeshBoolean::InputsOnlyTouch() const
{
    // Closed inputs that meet (crossing triangles on both) but where no
    // triangle of either passes through one of the other, and no point of
    // either's crossing triangles lies inside the other off its surface:
    // faces, edges or corners laid on each other, the volumes apart.
    if (!m_pInputIntersection || m_pInputIntersection->m_Hits1.empty() || m_pInputIntersection->m_Hits2.empty() ||
        !MeshUtils::IsClosed(*m_pTarget->GetMesh()) || !MeshUtils::IsClosed(*m_pTool->GetMesh())) {
        return false;
    }
    const VFTriangleMesh& target = *m_pTarget->GetMesh();
    const VFTriangleMesh& tool = *m_pTool->GetMesh();
    IMeshOctree& targetOctree = m_pTarget->GetOctree();
    IMeshOctree& toolOctree = m_pTool->GetOctree();
    std::vector<unsigned> vCandidates;
    for (unsigned t : m_pInputIntersection->m_Hits1) {
        if (!target.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3d a[3];
        target.GetTriVertices(t, a);
        Wm4::Vector3f vMin, vMax;
        for (int k = 0; k < 3; ++k) {
            vMin[k] = (float)std::min({a[0][k], a[1][k], a[2][k]});
            vMax[k] = (float)std::max({a[0][k], a[1][k], a[2][k]});
        }
        vCandidates.clear();
        toolOctree.CollectTrianglesInBox(
            Wm4::AxisAlignedBox3f(vMin[0], vMax[0], vMin[1], vMax[1], vMin[2], vMax[2]), vCandidates);
        for (unsigned s : vCandidates) {
            if (!tool.IsTriangle(s)) {
                continue;
            }
            Wm4::Vector3d b[3];
            tool.GetTriVertices(s, b);
            if (PassesThrough(a, b) && PassesThrough(b, a) && IntrTrisTest::IntersectTrianglePair(a, b, nullptr)) {
                return false;
            }
        }
    }
    auto reachesInto = [](const VFTriangleMesh& mesh, const std::set<unsigned>& hits, IMeshOctree& other) {
        for (unsigned t : hits) {
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            Wm4::Vector3d a[3];
            mesh.GetTriVertices(t, a);
            double dSize = 0.0;
            for (int k = 0; k < 3; ++k) {
                dSize = std::max(dSize, (a[(k + 1) % 3] - a[k]).Length());
            }
            if (ReachesInto(a, other, OnSurfaceTolerance(a, dSize))) {
                return true;
            }
        }
        return false;
    };
    return !reachesInto(target, m_pInputIntersection->m_Hits1, toolOctree) &&
           !reachesInto(tool, m_pInputIntersection->m_Hits2, targetOctree);
}

bool MeshBoolean::InputsShareFacePlanes() const
{
    // Faces laid on each other (a part set flush on another's face, or two
    // parts sharing a face plane side by side): the seam runs along the
    // shared plane, where the crossing triangles of both lie in one plane.
    if (!m_pInputIntersection || m_pInputIntersection->m_Hits1.empty() || m_pInputIntersection->m_Hits2.empty()) {
        return false;
    }
    const VFTriangleMesh& target = *m_pTarget->GetMesh();
    const VFTriangleMesh& tool = *m_pTool->GetMesh();
    IMeshOctree& toolOctree = m_pTool->GetOctree();
    const std::set<unsigned>& toolHits = m_pInputIntersection->m_Hits2;
    std::vector<unsigned> vCandidates;
    for (unsigned t : m_pInputIntersection->m_Hits1) {
        if (!target.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3d a[3];
        target.GetTriVertices(t, a);
        const Wm4::Vector3d na = (a[1] - a[0]).Cross(a[2] - a[0]);
        const double dNa = na.Length();
        double dSize = 0.0;
        for (int k = 0; k < 3; ++k) {
            dSize = std::max(dSize, (a[(k + 1) % 3] - a[k]).Length());
        }
        if (!(dNa > 0.0)) {
            continue;
        }
        const double dTolerance = OnSurfaceTolerance(a, dSize);
        Wm4::Vector3f vMin, vMax;
        for (int k = 0; k < 3; ++k) {
            vMin[k] = (float)std::min({a[0][k], a[1][k], a[2][k]});
            vMax[k] = (float)std::max({a[0][k], a[1][k], a[2][k]});
        }
        vCandidates.clear();
        toolOctree.CollectTrianglesInBox(
            Wm4::AxisAlignedBox3f(vMin[0], vMax[0], vMin[1], vMax[1], vMin[2], vMax[2]), vCandidates);
        for (unsigned s : vCandidates) {
            if (!tool.IsTriangle(s) || toolHits.count(s) == 0) {
                continue;
            }
            Wm4::Vector3d b[3];
            tool.GetTriVertices(s, b);
            const Wm4::Vector3d nb = (b[1] - b[0]).Cross(b[2] - b[0]);
            const double dNb = nb.Length();
            if (!(dNb > 0.0) || std::fabs(na.Dot(nb)) < (1.0 - 1e-6) * dNa * dNb) {
                continue;
            }
            bool bInPlane = true;
            for (int k = 0; k < 3 && bInPlane; ++k) {
                bInPlane = std::fabs(na.Dot(b[k] - a[0])) / dNa <= dTolerance;
            }
            if (bInPlane && IntrTrisTest::IntersectTrianglePair(a, b, nullptr)) {
                return true;
            }
        }
    }
    return false;
}

std::vector<char> MeshBoolean::SegmentsOnSharedPlanes(const std::vector<Wm4::Segment3f>& vSegments) const
{
    std::vector<char> vOnShared(vSegments.size(), 0);
    if (!m_pTarget || !m_pTool || m_pTarget->GetMesh() == nullptr || m_pTool->GetMesh() == nullptr) {
        return vOnShared;
    }
    const VFTriangleMesh& target = *m_pTarget->GetMesh();
    const VFTriangleMesh& tool = *m_pTool->GetMesh();
    IMeshOctree& targetOctree = m_pTarget->GetOctree();
    IMeshOctree& toolOctree = m_pTool->GetOctree();
    std::vector<unsigned> vTargetNear, vToolNear;
    // The unit normals of the faces of one input that hold the point (within
    // their on-surface tolerance).
    auto facesHolding = [](const VFTriangleMesh& mesh, const std::vector<unsigned>& vNear, const Wm4::Vector3d& m,
                           std::vector<Wm4::Vector3d>& vOut) {
        vOut.clear();
        for (unsigned t : vNear) {
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            Wm4::Vector3d a[3];
            mesh.GetTriVertices(t, a);
            Wm4::Vector3d n = (a[1] - a[0]).Cross(a[2] - a[0]);
            if (!(n.Normalize() > 0.0)) {
                continue;
            }
            double dSize = 0.0;
            for (int k = 0; k < 3; ++k) {
                dSize = std::max(dSize, (a[(k + 1) % 3] - a[k]).Length());
            }
            const double dTolerance = OnSurfaceTolerance(a, dSize);
            const Wm4::Triangle3d triangle(a[0], a[1], a[2]);
            if (Wm4::DistVector3Triangle3d(m, triangle).GetSquared() <= dTolerance * dTolerance) {
                vOut.push_back(n);
            }
        }
    };
    std::vector<Wm4::Vector3d> vTargetFaces, vToolFaces;
    for (size_t i = 0; i < vSegments.size(); ++i) {
        const Wm4::Vector3f c = vSegments[i].Origin;
        const Wm4::Vector3d m(c[0], c[1], c[2]);
        // A box a little larger than the rounding of the middle point.
        float fPad = 1e-6f;
        for (int k = 0; k < 3; ++k) {
            fPad = std::max(fPad, 1e-5f * std::fabs(c[k]));
        }
        fPad = std::max(fPad, 1e-4f * vSegments[i].Extent);
        const Wm4::AxisAlignedBox3f box(c[0] - fPad, c[0] + fPad, c[1] - fPad, c[1] + fPad, c[2] - fPad, c[2] + fPad);
        vTargetNear.clear();
        targetOctree.CollectTrianglesInBox(box, vTargetNear);
        facesHolding(target, vTargetNear, m, vTargetFaces);
        if (vTargetFaces.empty()) {
            continue;
        }
        vToolNear.clear();
        toolOctree.CollectTrianglesInBox(box, vToolNear);
        facesHolding(tool, vToolNear, m, vToolFaces);
        for (const Wm4::Vector3d& a : vTargetFaces) {
            for (const Wm4::Vector3d& b : vToolFaces) {
                if (std::fabs(a.Dot(b)) >= 1.0 - 1e-6) {
                    vOnShared[i] = 1;
                }
            }
        }
    }
    return vOnShared;
}

bool MeshBoolean::InitializeOperation(int nOperationType)
{
    m_bOperationInitialized = false;
    IntrCurveTraversal intr;
    IntersectWorkingMeshes(intr);
    m_pTargetOctreeInput = &m_pTarget->GetOctree();
    m_pToolOctreeInput = &m_pTool->GetOctree();
    // The target's hits are settled against the tool's copy before the tool's
    // cut changes it; then the two cuts run side by side, each on its own
    // working mesh, reading only the other input's tree (complete before
    // the workers ask it).
    const std::set<unsigned> targetHits = TargetHitsToCut(nOperationType, intr.m_Hits1);
    // The working octrees have been read for the last time: the cuts
    // below change the meshes under them, and a level that cuts again
    // refines (and builds them) afresh.
    m_pTargetOctree.reset();
    m_pToolOctree.reset();
    m_pTargetOctreeInput->GetRootBounds();
    m_pToolOctreeInput->GetRootBounds();
    bool bCut[2] = {false, false}, bKeptNothing[2] = {false, false};
    RunBothSides(
        [&](int nSide) {
            bCut[nSide] = nSide == 0 ? CutWorkingTarget(nOperationType, targetHits, bKeptNothing[0])
                                     : CutWorkingTool(nOperationType, intr.m_Hits2, bKeptNothing[1]);
        },
        true);
    // The tool's cut counts only where the target's went through, as when
    // the tool was cut after the target alone.
    m_bCutKeptNothing = m_bCutKeptNothing || bKeptNothing[0] || (bCut[0] && bKeptNothing[1]);
    if (!bCut[0] || !bCut[1]) {
        return false;
    }
    m_bOperationInitialized = true;
    return true;
}

void MeshBoolean::IntersectWorkingMeshes(IntrCurveTraversal& intr)
{
    BooleanStepTimer timer("    [MeshBoolean::InitializeOperation] FindIntersection() time: %f\n", m_nVerbosity > 0);
    intr.m_pJobManager = m_pJobManager;
    if (m_bRobustMode) {
        intr.m_fRobustDelta = m_fRobustModeDelta;
    }
    if (!m_pTargetOctree || !m_pToolOctree) {
        BuildWorkingOctrees();
    }
    intr.Run(&m_TargetMesh, m_pTargetOctree.get(), &m_ToolMesh, m_pToolOctree.get());
    DebugPrintf("[MeshBoolean::InitializeOperation] found %d and %d intersections\n", (int)intr.m_Hits1.size(),
                (int)intr.m_Hits2.size());
}

std::set<unsigned> MeshBoolean::TargetHitsToCut(int nOperationType, const std::set<unsigned>& hits)
{
    // An intersection keeps the faces the inputs share from the target, and
    // so does a union.
    std::set<unsigned> targetHits =
        nOperationType == Intersection
            ? WithoutSharedFaceHits(m_TargetMesh, hits, m_ToolMesh, *m_pToolOctree, m_pJobManager)
        : nOperationType == Union
            ? WithoutSharedFaceHits(m_TargetMesh, hits, m_ToolMesh, *m_pToolOctree, m_pJobManager, m_pToolOctreeInput,
                                    &m_nSharedFaceInsideTests)
            : hits;
    if (m_nVerbosity > 1 && targetHits.size() != hits.size()) {
        DebugPrintf("[MeshBoolean::InitializeOperation] target keeps %d triangles of faces shared with the tool\n",
                    (int)(hits.size() - targetHits.size()));
    }
    return targetHits;
}

bool MeshBoolean::CutWorkingTarget(int nOperationType, const std::set<unsigned>& targetHits, bool& bKeptNothing)
{
    DebugPrintf("[MeshDebug::InitializeOperation] processing Target\n");
    BooleanStepTimer timer("    [MeshBoolean::InitializeOperation] Target RemoveContainedTriangles() time: %f\n",
                           m_nVerbosity > 0);
    m_TargetLoops.clear();
    if (!RemoveContainedTriangles(m_TargetMesh, m_TargetUVLayers, m_pToolOctreeInput, targetHits, m_TargetLoops,
                                  nOperationType == Intersection, m_bTrackChanges ? m_pChangeTracker.get() : nullptr,
                                  bKeptNothing, m_bRobustMode ? 5 : 0, nOperationType == Union)) {
        timer.Discard();
        return false;
    }
    return true;
}

bool MeshBoolean::CutWorkingTool(int nOperationType, const std::set<unsigned>& hits, bool& bKeptNothing)
{
    DebugPrintf("[MeshDebug::InitializeOperation] processing Tool\n");
    BooleanStepTimer timer("    [MeshBoolean::InitializeOperation] Tool RemoveContainedTriangles() time: %f\n",
                           m_nVerbosity > 0);
    m_ToolLoops.clear();
    if (!RemoveContainedTriangles(m_ToolMesh, m_ToolUVLayers, m_pTargetOctreeInput, hits, m_ToolLoops,
                                  nOperationType == Difference || nOperationType == Intersection, nullptr,
                                  bKeptNothing, m_bRobustMode ? 5 : 0)) {
        timer.Discard();
        return false;
    }
    // A difference keeps the tool's inside part turned inside out.
    if (nOperationType == Difference) {
        m_ToolMesh.ReverseOrientation(true);
        for (UVLayerMesh& layer : m_ToolUVLayers) {
            layer.ReverseOrientation(false);
        }
        for (std::vector<unsigned>& vLoop : m_ToolLoops) {
            std::reverse(vLoop.begin(), vLoop.end());
        }
    }
    return true;
}

bool MeshBoolean::RemoveContainedTriangles(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                           IMeshOctree* pOtherOctree, const std::set<unsigned>& hitTriangles,
                                           std::vector<std::vector<unsigned>>& vLoops, bool bKeepInside,
                                           MeshChangeTracker* pTracker, bool& bKeptNothing, int nDebrisLimit,
                                           bool bKeepSharedFaces)
{
    // 1-3. Strip the crossing triangles; the cut loops.
    BitSet stripped(mesh.GetMaxVertexID());
    StripCrossingTriangles(mesh, vUVLayers, hitTriangles, stripped, pTracker);
    std::vector<std::vector<unsigned>> vCutLoops;
    OpenPinchedCutLoops(mesh, vUVLayers, stripped, vCutLoops, pTracker);
    if (vCutLoops.empty()) {
        return false;
    }
    DebugPrintf("          Found %d merge loops\n", (int)vCutLoops.size());

    // 4-6. One region per connected part next to the cut, inside or outside the other input.
    CutRegions regions;
    {
        BooleanStepTimer timer("      [MeshBoolean::RemoveContainedTriangles]  inside/outside time: %f\n",
                               m_nVerbosity > 1);
        CollectCutRegions(mesh, vCutLoops, regions);
        ClassifyCutRegions(mesh, *pOtherOctree, bKeepInside, bKeepSharedFaces, regions);
    }

    // 7-9. Remove the regions not kept, and kept debris below the limit; the loops of the kept regions.
    BooleanStepTimer timer("      [MeshBoolean::RemoveContainedTriangles]  output loops time: %f\n", m_nVerbosity > 1);
    for (size_t r = 0; r < regions.vRegions.size(); ++r) {
        if (regions.vKeep[r] && nDebrisLimit > 0 && (int)regions.vRegions[r].size() < nDebrisLimit) {
            regions.vKeep[r] = false;
        }
        if (!regions.vKeep[r]) {
            RemoveTriangles(mesh, vUVLayers, regions.vRegions[r], pTracker);
        }
    }
    vLoops.clear();
    for (size_t i = 0; i < vCutLoops.size(); ++i) {
        if (regions.vLoopRegion[i] >= 0 && regions.vKeep[(size_t)regions.vLoopRegion[i]]) {
            vLoops.push_back(vCutLoops[i]);
        }
    }
    // Nothing kept next to the cut: the piece this side keeps lay wholly
    // within its crossing triangles (UpdateRefinement brings the next level's
    // edge down to the size of the crossing curves).
    bKeptNothing = bKeptNothing || vLoops.empty();
    return !vLoops.empty();
}

void MeshBoolean::StripCrossingTriangles(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                         const std::set<unsigned>& hitTriangles, BitSet& stripped,
                                         MeshChangeTracker* pTracker)
{
    BooleanStepTimer timer("      [MeshBoolean::RemoveContainedTriangles]  initial strip time: %f\n", m_nVerbosity > 1);
    std::vector<unsigned> vStrip;
    for (unsigned t : hitTriangles) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            stripped.Set(pTri[j]);
        }
        vStrip.push_back(t);
    }
    RemoveTriangles(mesh, vUVLayers, vStrip, pTracker);
}

void MeshBoolean::OpenPinchedCutLoops(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers, BitSet& stripped,
                                      std::vector<std::vector<unsigned>>& vCutLoops, MeshChangeTracker* pTracker)
{
    // Open every vertex that a cut loop passes twice, until the cut loops are simple.
    BooleanStepTimer timer("      [MeshBoolean::RemoveContainedTriangles]  nonmanifold verts time: %f\n",
                           m_nVerbosity > 1);
    for (;;) {
        FindStrippedLoops(mesh, stripped, vCutLoops);
        std::map<unsigned, int> uses;
        for (const std::vector<unsigned>& vLoop : vCutLoops) {
            for (unsigned v : vLoop) {
                ++uses[v];
            }
        }
        std::vector<unsigned> vBad;
        for (const auto& use : uses) {
            if (use.second > 1) {
                vBad.push_back(use.first);
            }
        }
        DebugPrintf("              [RemoveContainedTriangles] found %d non-manifold vertices\n", (int)vBad.size());
        if (vBad.empty()) {
            return;
        }
        std::set<unsigned> around;
        std::vector<unsigned> vTris;
        for (unsigned v : vBad) {
            mesh.GetVertexTriangles(v, vTris, false);
            around.insert(vTris.begin(), vTris.end());
        }
        std::vector<unsigned> vRemove(around.begin(), around.end());
        for (unsigned t : vRemove) {
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            for (int j = 0; j < 3; ++j) {
                stripped.Set(pTri[j]);
            }
        }
        RemoveTriangles(mesh, vUVLayers, vRemove, pTracker);
    }
}

void MeshBoolean::CollectCutRegions(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vCutLoops,
                                    CutRegions& regions)
{
    BitSet marked(mesh.GetMaxTriangleID());
    regions.vLoopRegion.assign(vCutLoops.size(), -1);
    std::vector<int> vTriRegion(mesh.GetMaxTriangleID(), -1);
    std::vector<unsigned> vTris;
    for (size_t i = 0; i < vCutLoops.size(); ++i) {
        std::vector<unsigned> vSeeds;
        for (unsigned v : vCutLoops[i]) {
            mesh.GetVertexTriangles(v, vTris, false);
            vSeeds.insert(vSeeds.end(), vTris.begin(), vTris.end());
        }
        if (vSeeds.empty()) {
            continue;
        }
        if (marked.Get(vSeeds[0])) {
            regions.vLoopRegion[i] = vTriRegion[vSeeds[0]];
            continue;
        }
        regions.vRegions.emplace_back();
        regions.vTestPoints.push_back(CollectConnectedRegion(mesh, vSeeds, marked, regions.vRegions.back()));
        regions.vLoopRegion[i] = (int)regions.vRegions.size() - 1;
        for (unsigned t : regions.vRegions.back()) {
            vTriRegion[t] = regions.vLoopRegion[i];
        }
    }
}

void MeshBoolean::ClassifyCutRegions(const VFTriangleMesh& mesh, IMeshOctree& otherOctree, bool bKeepInside,
                                     bool bKeepSharedFaces, CutRegions& regions)
{
    regions.vKeep.assign(regions.vRegions.size(), false);
    for (size_t r = 0; r < regions.vRegions.size(); ++r) {
        Wm4::Vector3f vTest = regions.vTestPoints[r];
        const RegionSide side = FindRegionTestPoint(mesh, regions.vRegions[r], otherOctree, vTest);
        const bool bInside = side == RegionSide::Vote ? otherOctree.IsInside(vTest, 32, IMeshOctree::InsideByParity)
                                                      : side == RegionSide::Inside;
        // A face both inputs share, facing the same way, is kept by the side
        // that keeps shared faces whatever the operation keeps elsewhere.
        regions.vKeep[r] = (bKeepSharedFaces && side == RegionSide::Inside) || (bInside == bKeepInside);
    }
}

// ---- Inputs that coincide --------------------------------------------------------------
//
// A solid and its own duplicate, or a copy turned onto itself (a cube a
// quarter turn about an axis through its centre), or an open surface and its
// duplicate: every face of each lies on a face of the other, so the cut would take every triangle of both and the
// levels would refine whole surfaces without ever pairing a loop (minutes on
// a 12-triangle box). The answer is known without a cut: the union and the
// intersection are the target as it is, and a difference leaves nothing,
// which is no solid to make.


namespace {

bool CoincidentNearSurface(IMeshOctree& octree, const IMesh& other, const Wm4::Vector3f& p, double dTolerance,
                 unsigned& tNearest)
{
    Wm4::Vector3f vNearest;
    tNearest = IMesh::InvalidID;
    return octree.FindNearestPoint(p, vNearest, tNearest) && other.IsTriangle(tNearest) &&
           (double)(vNearest - p).Length() <= dTolerance;
}

// Whether every vertex and every triangle's centroid of the mesh lies on the
// other surface (within the tolerance), each triangle facing the way the
// other surface's nearest triangle faces. Triangles without area give no
// direction and are tested by their corners alone.
// The triangles of a mesh as their corners' coordinates (bit patterns),
// each starting at its least corner so that the winding is kept, sorted.
std::vector<std::array<uint32_t, 9>> SortedTriangleCorners(const VFTriangleMesh& mesh)
{
    std::vector<std::array<uint32_t, 9>> vOut;
    vOut.reserve(mesh.GetTriangleCount());
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3f a[3];
        mesh.GetTriVertices(t, a);
        std::array<std::array<uint32_t, 3>, 3> c;
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j) {
                // +0 and -0 are the same coordinate.
                const float f = a[k][j] == 0.0f ? 0.0f : a[k][j];
                std::memcpy(&c[k][j], &f, sizeof(f));
            }
        }
        const int nFirst = (int)(std::min_element(c.begin(), c.end()) - c.begin());
        std::array<uint32_t, 9> key;
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j) {
                key[3 * k + j] = c[(nFirst + k) % 3][j];
            }
        }
        vOut.push_back(key);
    }
    std::sort(vOut.begin(), vOut.end());
    return vOut;
}

bool SameTriangles(const VFTriangleMesh& a, const VFTriangleMesh& b)
{
    return SortedTriangleCorners(a) == SortedTriangleCorners(b);
}

bool LiesOnAndFacesWith(const VFTriangleMesh& mesh, IMeshOctree& otherOctree, double dTolerance)
{
    const IMesh* pOther = otherOctree.GetMesh();
    if (pOther == nullptr) {
        return false;
    }
    unsigned tNearest = IMesh::InvalidID;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (!mesh.IsVertex(v)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        if (!CoincidentNearSurface(otherOctree, *pOther, p, dTolerance, tNearest)) {
            return false;
        }
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3f a[3];
        mesh.GetTriVertices(t, a);
        const Wm4::Vector3f vCentroid = (a[0] + a[1] + a[2]) * (1.0f / 3.0f);
        if (!CoincidentNearSurface(otherOctree, *pOther, vCentroid, dTolerance, tNearest)) {
            return false;
        }
        const Wm4::Vector3f n = (a[1] - a[0]).Cross(a[2] - a[0]);
        const float fLongest = std::max({(a[1] - a[0]).Length(), (a[2] - a[1]).Length(), (a[0] - a[2]).Length()});
        if (!(n.Length() > 1e-6f * fLongest * fLongest)) {
            continue;
        }
        Wm4::Vector3f b[3];
        pOther->GetTriVertices(tNearest, b);
        const Wm4::Vector3f m = (b[1] - b[0]).Cross(b[2] - b[0]);
        if (!(n.Dot(m) > 0.0f)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool MeshBoolean::InputsCoincide() const
{
    const VFTriangleMesh* pA = m_pTarget->GetMesh();
    const VFTriangleMesh* pB = m_pTool->GetMesh();
    if (pA->GetTriangleCount() == 0 || pB->GetTriangleCount() == 0) {
        return false;
    }
    // Equal bounds first: most pairs differ there, at no cost.
    Wm4::AxisAlignedBox3f boxA, boxB;
    pA->GetBounds(boxA);
    pB->GetBounds(boxB);
    double dDiagonal = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = std::max((double)boxA.Max[k] - boxA.Min[k], (double)boxB.Max[k] - boxB.Min[k]);
        dDiagonal += d * d;
    }
    dDiagonal = std::sqrt(dDiagonal);
    if (!(dDiagonal > 0.0) || !std::isfinite(dDiagonal)) {
        return false;
    }
    const double dTolerance = 1e-5 * dDiagonal;
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs((double)boxA.Min[k] - boxB.Min[k]) <= dTolerance) ||
            !(std::fabs((double)boxA.Max[k] - boxB.Max[k]) <= dTolerance)) {
            return false;
        }
    }
    // A duplicate has the same triangles at the same coordinates: found by
    // sorting, at the cost of a copy even for a million triangles. An open
    // surface and its duplicate coincide as well (the cut would strip both
    // whole and find nothing to join).
    if (pA->GetTriangleCount() == pB->GetTriangleCount() && SameTriangles(*pA, *pB)) {
        return true;
    }
    if (!MeshUtils::IsClosed(*pA) || !MeshUtils::IsClosed(*pB)) {
        return false;
    }
    // Otherwise every point is looked up on the other surface: dense inputs
    // that are no duplicate take the ordinary cut rather than that search.
    if (pA->GetTriangleCount() > kMaxCoincidenceSearchTriangles ||
        pB->GetTriangleCount() > kMaxCoincidenceSearchTriangles) {
        return false;
    }
    return LiesOnAndFacesWith(*pA, m_pTool->GetOctree(), dTolerance) &&
           LiesOnAndFacesWith(*pB, m_pTarget->GetOctree(), dTolerance);
}

bool MeshBoolean::TakeCoincidentResult()
{
    m_bInputsCoincide = true;
    DebugPrintf("[MeshBoolean::Validate] the inputs coincide\n");
    m_TargetLoops.clear();
    m_ToolLoops.clear();
    m_UnmatchedTargetLoops.clear();
    m_UnmatchedToolLoops.clear();
    m_TargetROI.clear();
    m_ToolROI.clear();
    m_ToolMesh.Clear(false);
    m_ToolUVLayers.clear();
    if (m_nOperationType == Difference) {
        m_TargetMesh.Clear(false);
        m_TargetUVLayers.clear();
        m_bRefinementValid = false;
        m_bOperationInitialized = false;
        m_bJoined = false;
        m_eLastResult = Failed;
        return false;
    }
    // The result is the target itself: its working copy, tracked so that
    // the change handed out is an edit of nothing.
    CopyInput(*m_pTarget, m_TargetMesh, m_TargetUVLayers);
    if (m_bTrackChanges) {
        m_pChangeTracker = std::make_unique<MeshChangeTracker>();
        for (UVLayerMesh& layer : m_TargetUVLayers) {
            m_pChangeTracker->AddUVLayer(&layer);
        }
        m_pChangeTracker->Initialize(&m_TargetMesh);
    }
    m_bRefinementValid = true;
    m_bOperationInitialized = true;
    m_bJoined = true;
    m_eLastResult = Success;
    return true;
}

bool MeshBoolean::TakeCoincidentChange(MeshChange& change)
{
    m_bRefinementValid = false;
    m_bOperationInitialized = false;
    m_bJoined = false;
    m_eLastResult = Outdated;
    return m_pChangeTracker->AccumulateChange(change, false);
}

}  // namespace xgm
