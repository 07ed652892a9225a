// Settings, state machine and the level loop of the mesh boolean. The steps
// live in MeshBooleanIntersection.cpp (cut and contained-triangle removal),
// MeshBooleanLoops.cpp (loop pairing) and MeshBooleanJoin.cpp (refinement,
// joining, reduction and the result change).

#include "Operators/MeshBoolean.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <future>
#include <mutex>
#include <set>

#include "Operators/IntrCurveTraversal.h"
#include "Operators/MeshBooleanKeptLevel.h"
#include "Operators/MeshBooleanTimer.h"
#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/BorderEdgeCurveSet.h"
#include "mesh_processing/MeshBoundaryMerge.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctreeTraversals.h"
#include "spatial/OverlapTests.h"

namespace xgm {

namespace {

// Step text and cancellation check; true when the monitor asks to cancel.
bool ReportStep(ProgressMonitor* pMonitor, unsigned nLevel, unsigned nStep, const char* pText)
{
    if (pMonitor == nullptr) {
        return false;
    }
    pMonitor->SetTextArgs(nLevel, 0);
    pMonitor->SetProgress(nStep, 6, std::string(pText));
    return pMonitor->IsCancelled();
}

bool IsCancelled(ProgressMonitor* pMonitor)
{
    return pMonitor != nullptr && pMonitor->IsCancelled();
}

// The bounding box of the live triangles of the set.
bool TriangleBounds(const IMesh& mesh, const std::set<unsigned>& triangles, Wm4::Vector3f& vMin, Wm4::Vector3f& vMax)
{
    bool bAny = false;
    for (unsigned t : triangles) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        for (const Wm4::Vector3f& p : v) {
            for (int k = 0; k < 3; ++k) {
                vMin[k] = bAny ? std::min(vMin[k], p[k]) : p[k];
                vMax[k] = bAny ? std::max(vMax[k], p[k]) : p[k];
            }
            bAny = true;
        }
    }
    return bAny;
}

// The mean shortest edge of the live triangles of the set, and their area.
struct NarrowSides
{
    float fMeanShortest = 0.0f;
    double dArea = 0.0;
};

NarrowSides MeasureNarrowSides(const IMesh& mesh, const std::set<unsigned>& triangles)
{
    NarrowSides sides;
    double dSum = 0.0;
    unsigned n = 0;
    for (unsigned t : triangles) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        const float f = std::min({(v[1] - v[0]).Length(), (v[2] - v[1]).Length(), (v[0] - v[2]).Length()});
        const double dArea = 0.5 * (double)(v[1] - v[0]).Cross(v[2] - v[0]).Length();
        if (std::isfinite(f) && std::isfinite(dArea)) {
            dSum += f;
            sides.dArea += dArea;
            ++n;
        }
    }
    sides.fMeanShortest = n > 0 ? (float)(dSum / n) : 0.0f;
    return sides;
}

// The levels tried last start from this many times the crossing triangles'
// mean shortest edge.
constexpr float kNarrowSideEdgeScale = 1.5f;

// For each axis, whether every live triangle of the set faces along it, one
// way, within 45 degrees: the triangles make one sheet lying across the
// axis (no thicker along it than they reach across it), not two sides of a
// solid or a sheet running along it.
void FacingAlongAxes(const IMesh& mesh, const std::set<unsigned>& triangles, bool bAlong[3])
{
    bool bUp[3] = {true, true, true}, bDown[3] = {true, true, true};
    for (unsigned t : triangles) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        const Wm4::Vector3f n = (v[1] - v[0]).Cross(v[2] - v[0]);
        const float fLength = n.Length();
        for (int k = 0; k < 3; ++k) {
            bUp[k] = bUp[k] && n[k] >= 0.70710678f * fLength;
            bDown[k] = bDown[k] && n[k] <= -0.70710678f * fLength;
        }
    }
    for (int k = 0; k < 3; ++k) {
        bAlong[k] = bUp[k] || bDown[k];
    }
}

// The extents of the box where the two sets of crossing triangles overlap,
// the thinnest, the middle and the thickest one: the size of the shape the
// cut loops run around. Axes on which the overlap is flat (faces that only
// touch) do not count; all 0 when every axis is flat or the sets do not
// overlap.
// Nor does an axis on which the overlap is just one side's crossing band,
// lying within the other side's, whose triangles all face along the axis
// (FacingAlongAxes), and under a quarter of the overlap's largest extent: a
// band round a crossing curve that lies across the axis, on a surface that
// lies across it too (a dense sphere about its pole, where a pin on its
// axis leaves it), is as thin along the axis as its triangles are tilted to
// it, however thick the overlap is; turned off the axis, the same pair
// gives no such thin extent. (A few large faces of a coarse solid facing
// one way, as thick along the axis as across, still count.)
void OverlapExtents(const IMesh& a, const std::set<unsigned>& hitsA, const IMesh& b, const std::set<unsigned>& hitsB,
                    float& fThinnest, float& fMiddle, float& fThickest)
{
    fThinnest = fMiddle = fThickest = 0.0f;
    Wm4::Vector3f aMin, aMax, bMin, bMax;
    if (!TriangleBounds(a, hitsA, aMin, aMax) || !TriangleBounds(b, hitsB, bMin, bMax)) {
        return;
    }
    bool aAlong[3], bAlong[3];
    FacingAlongAxes(a, hitsA, aAlong);
    FacingAlongAxes(b, hitsB, bAlong);
    float fExtents[3];
    bool bBandOnly[3];
    float fLargest = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float f = std::min(aMax[k], bMax[k]) - std::max(aMin[k], bMin[k]);
        if (!(f >= 0.0f) || !std::isfinite(f)) {
            return;
        }
        fExtents[k] = f;
        fLargest = std::max(fLargest, f);
        const bool bAWithinB = aMin[k] >= bMin[k] && aMax[k] <= bMax[k];
        const bool bBWithinA = bMin[k] >= aMin[k] && bMax[k] <= aMax[k];
        bBandOnly[k] = (bAWithinB && aAlong[k]) || (bBWithinA && bAlong[k]);
    }
    std::vector<float> vExtents;
    for (int k = 0; k < 3; ++k) {
        if (fExtents[k] > 1e-4f * fLargest && !(bBandOnly[k] && fExtents[k] < 0.25f * fLargest)) {
            vExtents.push_back(fExtents[k]);
        }
    }
    std::sort(vExtents.begin(), vExtents.end());
    if (vExtents.empty()) {
        return;
    }
    fThinnest = vExtents[0];
    fMiddle = vExtents[vExtents.size() > 1 ? 1 : 0];
    fThickest = vExtents.back();
}

// The signed volume the live triangles enclose, measured from the point
// (the same for any point when the mesh is closed).
double SignedVolumeAbout(const VFTriangleMesh& mesh, const Wm4::Vector3d& o)
{
    double dVolume = 0.0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            Wm4::Vector3d v[3];
            mesh.GetTriVertices(t, v);
            dVolume += (v[0] - o).Dot((v[1] - o).Cross(v[2] - o)) / 6.0;
        }
    }
    return dVolume;
}

// The centre of the mesh's vertices' box.
Wm4::Vector3d BoxCentre(const VFTriangleMesh& mesh)
{
    Wm4::Vector3d vMin, vMax;
    bool bAny = false;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (!mesh.IsVertex(v)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        for (int k = 0; k < 3; ++k) {
            vMin[k] = bAny ? std::min(vMin[k], (double)p[k]) : (double)p[k];
            vMax[k] = bAny ? std::max(vMax[k], (double)p[k]) : (double)p[k];
        }
        bAny = true;
    }
    return bAny ? (vMin + vMax) * 0.5 : Wm4::Vector3d(0, 0, 0);
}

// Runs the job on the manager, or on the calling thread without one.
// The share of the job manager that the check's walks on a thread beside
// the weld run on (null on every other thread).
thread_local IParallelJobManager* t_pAsideJobs = nullptr;

void RunCheckJob(ISimpleBlockJob& job, IParallelJobManager* pJobs)
{
    if (pJobs != nullptr) {
        pJobs->RunJob(&job, nullptr);
    } else {
        TrivialParallelJobManager local;
        local.RunJob(&job, nullptr);
    }
}

// Inputs of at most this many triangles have their query copies and ray
// trees made beside the refinement and the cut (MeshBoolean::Validate).
constexpr unsigned kInputTreesAsideTriangles = 300000;

// The soundness check's walks run in this many blocks of consecutive items.
constexpr unsigned kCheckBlocks = 64;

// A walk of the check whose blocks are skipped once the monitor is
// cancelled; each block begun is counted into the operator's work.
class CancellableCheckJob : public ISimpleBlockJob
{
public:
    CancellableCheckJob(ISimpleBlockJob& job, const ProgressMonitor* pMonitor, std::atomic<uint64_t>& nWork)
        : m_Job(job), m_pMonitor(pMonitor), m_nWork(nWork)
    {
    }

    void Begin() override { m_Job.Begin(); }
    unsigned NumBlocks() override { return m_Job.NumBlocks(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { m_Job.MakeBlockData(pData); }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        if (m_pMonitor != nullptr && m_pMonitor->IsCancelled()) {
            return;
        }
        m_nWork.fetch_add(1, std::memory_order_relaxed);
        m_Job.ProcessBlock(pData, nBlock);
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override { m_Job.Finish(vData); }

private:
    ISimpleBlockJob& m_Job;
    const ProgressMonitor* m_pMonitor;
    std::atomic<uint64_t>& m_nWork;
};

// The items of a walk go to its blocks in runs of kCheckRun consecutive
// items, run r to block r % kCheckBlocks. The job manager hands each worker
// a range of consecutive blocks, and the costly items lie together in id
// order (the triangles near the seam; the weld's and the tool part's last):
// in ranges of items one or two workers took nearly all the work while the
// others waited. Each item's answer goes to its own slot, so which block
// takes it changes nothing. The visit answers whether the walk goes on.
// Fewer items (a few hundred samples) go in shorter runs, down to one, so
// that they too reach every worker.
constexpr size_t kCheckRun = 16;

template <class Visit>
void ForBlockItems(size_t nItems, unsigned nBlock, Visit&& visit)
{
    const size_t nRunLength = std::max<size_t>(1, std::min(kCheckRun, nItems / (4 * kCheckBlocks)));
    for (size_t nRun = nBlock * nRunLength; nRun < nItems; nRun += nRunLength * kCheckBlocks) {
        const size_t nEnd = std::min(nItems, nRun + nRunLength);
        for (size_t i = nRun; i < nEnd; ++i) {
            if (!visit(i)) {
                return;
            }
        }
    }
}

size_t BlockStart(size_t nItems, unsigned nBlock)
{
    return (size_t)((uint64_t)nItems * nBlock / kCheckBlocks);
}

// The filed triangles whose boxes meet the query triangle's (closed boxes,
// so that triangles that only touch are among them).
class TriangleBoxCandidates : public IMeshOctree::ITriangleTraversal
{
public:
    void SetQuery(const Wm4::Vector3f v[3], const IMesh* pMesh)
    {
        // The walk tests the nodes' boxes against the triangle itself too.
        for (int i = 0; i < 3; ++i) {
            m_vTriangle[i] = Wm4::Vector3d(v[i][0], v[i][1], v[i][2]);
        }
        for (int k = 0; k < 3; ++k) {
            m_Box.Min[k] = std::min(v[0][k], std::min(v[1][k], v[2][k]));
            m_Box.Max[k] = std::max(v[0][k], std::max(v[1][k], v[2][k]));
        }
        m_pMesh = pMesh;
        m_vTriangles.clear();
    }
    bool VisitNode(const IMeshOctree::OctreeNode* pNode) override { return TestBoxBoxOverlap(m_Box, pNode->Bounds); }
    void VisitTriangle(unsigned tID) override
    {
        Wm4::Vector3f v[3];
        m_pMesh->GetTriVertices(tID, v);
        for (int k = 0; k < 3; ++k) {
            if (std::max(v[0][k], std::max(v[1][k], v[2][k])) < m_Box.Min[k] ||
                std::min(v[0][k], std::min(v[1][k], v[2][k])) > m_Box.Max[k]) {
                return;
            }
        }
        m_vTriangles.push_back(tID);
    }

    Wm4::AxisAlignedBox3f m_Box;
    const IMesh* m_pMesh = nullptr;
    std::vector<unsigned> m_vTriangles;
};

// Whether two triangles of the welded result cross (MeshBoolean::
// TrianglesCross, exact: pairs that share a corner or an edge too), of every
// pair but two triangles of one input's own part (an input's crossing of
// itself is its own, and stays as the user brought it). The tree files the
// changed triangles and the smaller own part; every other triangle walks
// it: a changed one meets the changed, the filed and, walking itself, the
// other own part; the other own part's triangles meet the changed and the
// filed. So a triangle the boolean kept untouched on one side is tested
// against the other side's untouched ones only where their boxes meet.
// Each block walks its runs of triangle ids through the tree (read only);
// a block stops once any block has found one. Two triangles that meet share
// a point, so each finds the other in the tree: a pair of changed
// triangles is tested once, from the one of the lower id.
class RegionCrossingJob : public ISimpleBlockJob
{
public:
    RegionCrossingJob(const VFTriangleMesh& mesh, IMeshOctree& filed, const std::vector<unsigned char>& vPart,
                      unsigned char nFiledOwn)
        : m_Mesh(mesh), m_Filed(filed), m_vPart(vPart), m_nFiledOwn(nFiledOwn)
    {
    }

    unsigned NumBlocks() override { return kCheckBlocks; }
    void MakeBlockData(std::shared_ptr<IBlockData>& /*pData*/) override {}
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        const size_t nMax = m_Mesh.GetMaxTriangleID();
        // One query for the block: its list keeps its storage from triangle
        // to triangle.
        TriangleBoxCandidates candidates;
        ForBlockItems(nMax, nBlock, [&](size_t t) {
            if (m_bFound.load(std::memory_order_relaxed)) {
                return false;
            }
            if (!m_Mesh.IsTriangle((unsigned)t)) {
                return true;
            }
            const unsigned char nPart = Part((unsigned)t);
            if (nPart == m_nFiledOwn) {
                return true;
            }
            Wm4::Vector3f v[3];
            m_Mesh.GetTriVertices((unsigned)t, v);
            candidates.SetQuery(v, &m_Mesh);
            m_Filed.DoTriangleTraversal(candidates);
            const unsigned* a = m_Mesh.GetTriangleVertexIDs((unsigned)t);
            const bool bChanged = nPart == MeshBoolean::ChangedPart;
            for (unsigned u : candidates.m_vTriangles) {
                const unsigned char nOther = Part(u);
                if (u == (unsigned)t || (bChanged && u < (unsigned)t && nOther == MeshBoolean::ChangedPart) ||
                    (!bChanged && nOther == nPart)) {
                    continue;
                }
                Wm4::Vector3f w[3];
                m_Mesh.GetTriVertices(u, w);
                if (MeshBoolean::TrianglesCross(v, a, w, m_Mesh.GetTriangleVertexIDs(u))) {
                    Found((unsigned)t, u);
                    return false;
                }
            }
            return true;
        });
    }

    void Found(unsigned t, unsigned u)
    {
        bool bFirst = false;
        if (m_bFound.compare_exchange_strong(bFirst, true)) {
            m_nFirst = t;
            m_nSecond = u;
        }
    }

    std::atomic<bool> m_bFound{false};
    // The first two triangles found crossing (written once, by the worker
    // that set m_bFound; read after the walk).
    unsigned m_nFirst = IMesh::InvalidID, m_nSecond = IMesh::InvalidID;

private:
    unsigned char Part(unsigned t) const { return t < m_vPart.size() ? m_vPart[t] : MeshBoolean::ChangedPart; }

    const VFTriangleMesh& m_Mesh;
    IMeshOctree& m_Filed;
    const std::vector<unsigned char>& m_vPart;
    const unsigned char m_nFiledOwn;
};

// The distance from the point to the input's surface, positive outside
// (along the normal of the nearest triangle); 1e30 without a nearest point.
// With fWithin set, only as far as that: 1e30 where the surface is farther
// (nearer, the answer is the same as without the bound).
double SignedDistanceToSurface(GSurface& input, const Wm4::Vector3f& vPoint, float fWithin = -1.0f)
{
    Wm4::Vector3f vNearest;
    unsigned nNearest = 0;
    const bool bFound = fWithin < 0.0f ? input.GetOctree().FindNearestPoint(vPoint, vNearest, nNearest)
                                       : input.GetOctree().FindNearestPointWithin(vPoint, fWithin, vNearest, nNearest);
    if (!bFound || !input.GetMesh()->IsTriangle(nNearest)) {
        return 1e30;
    }
    Wm4::Vector3f v[3];
    input.GetMesh()->GetTriVertices(nNearest, v);
    const Wm4::Vector3f n = (v[1] - v[0]).Cross(v[2] - v[0]);
    const double d = (double)(vNearest - vPoint).Length();
    return (vPoint - vNearest).Dot(n) < 0.0f ? -d : d;
}

// The signed distance of each listed triangle's centroid to both inputs,
// each into its own slot. Only the nearer input's is read: the input a
// triangle came from is searched in full, the other only as far as that
// (1e30 where it is farther).
class CentroidDistanceJob : public ISimpleBlockJob
{
public:
    CentroidDistanceJob(GSurface& target, GSurface& tool, const VFTriangleMesh& mesh,
                        const std::vector<unsigned>& vTriangles, const BitSet& fromTool, std::vector<double>& vToTarget,
                        std::vector<double>& vToTool)
        : m_Target(target), m_Tool(tool), m_Mesh(mesh), m_vTriangles(vTriangles), m_FromTool(fromTool),
          m_vToTarget(vToTarget), m_vToTool(vToTool)
    {
    }

    unsigned NumBlocks() override { return kCheckBlocks; }
    void MakeBlockData(std::shared_ptr<IBlockData>& /*pData*/) override {}
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        ForBlockItems(m_vTriangles.size(), nBlock, [&](size_t i) {
            const unsigned t = m_vTriangles[i];
            Wm4::Vector3f v[3];
            m_Mesh.GetTriVertices(t, v);
            const Wm4::Vector3f vCentroid = (v[0] + v[1] + v[2]) / 3.0f;
            const bool bFromTool = t < m_FromTool.size() && m_FromTool.Get(t);
            double& dFirst = bFromTool ? m_vToTool[i] : m_vToTarget[i];
            double& dSecond = bFromTool ? m_vToTarget[i] : m_vToTool[i];
            dFirst = SignedDistanceToSurface(bFromTool ? m_Tool : m_Target, vCentroid);
            // A little beyond the first distance, so that a tie is still
            // found (and goes to the target, as it would unbounded).
            const double dReach = std::fabs(dFirst) * 1.001 + 1e-30;
            dSecond = SignedDistanceToSurface(bFromTool ? m_Target : m_Tool, vCentroid,
                                              dReach < 1e29 ? std::max((float)dReach, FLT_MIN) : -1.0f);
            return true;
        });
    }

private:
    GSurface& m_Target;
    GSurface& m_Tool;
    const VFTriangleMesh& m_Mesh;
    const std::vector<unsigned>& m_vTriangles;
    const BitSet& m_FromTool;
    std::vector<double>& m_vToTarget;
    std::vector<double>& m_vToTool;
};

// For each sample point of the result, whether it lies on exactly one input
// and on the side of the other that the operation keeps it: -1 on both or
// neither (not told), 0 kept, 1 not. Each into its own slot.
class SampleSideJob : public ISimpleBlockJob
{
public:
    SampleSideJob(GSurface& target, GSurface& tool, const std::vector<Wm4::Vector3f>& vPoints, double dOnSurface,
                  int nOperationType, std::vector<signed char>& vWrong)
        : m_Target(target), m_Tool(tool), m_vPoints(vPoints), m_dOnSurface(dOnSurface),
          m_nOperationType(nOperationType), m_vWrong(vWrong)
    {
    }

    unsigned NumBlocks() override { return kCheckBlocks; }
    void MakeBlockData(std::shared_ptr<IBlockData>& /*pData*/) override {}
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        ForBlockItems(m_vPoints.size(), nBlock, [&](size_t i) {
            const Wm4::Vector3f& p = m_vPoints[i];
            const bool bOnTarget = std::fabs(SignedDistanceToSurface(m_Target, p)) <= m_dOnSurface;
            const bool bOnTool = std::fabs(SignedDistanceToSurface(m_Tool, p)) <= m_dOnSurface;
            if (bOnTarget == bOnTool) {
                m_vWrong[i] = -1;
                return true;
            }
            IMeshOctree& other = bOnTarget ? m_Tool.GetOctree() : m_Target.GetOctree();
            const bool bWantInside =
                bOnTarget ? m_nOperationType == MeshBoolean::Intersection : m_nOperationType != MeshBoolean::Union;
            m_vWrong[i] = other.IsInside(p, 32, IMeshOctree::InsideByParity) != bWantInside ? 1 : 0;
            return true;
        });
    }

private:
    GSurface& m_Target;
    GSurface& m_Tool;
    const std::vector<Wm4::Vector3f>& m_vPoints;
    double m_dOnSurface;
    int m_nOperationType;
    std::vector<signed char>& m_vWrong;
};

// The unit normal of the triangle and its bounding box grown by dOnSurface;
// false for a triangle of no area (no normal).
bool UnitNormalAndGrownBox(const Wm4::Vector3d v[3], double dOnSurface, Wm4::Vector3d& n, Wm4::AxisAlignedBox3f& box)
{
    n = (v[1] - v[0]).Cross(v[2] - v[0]);
    const double dLength = n.Length();
    if (!(dLength > 0.0)) {
        return false;
    }
    n /= dLength;
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = (float)(std::min(v[0][k], std::min(v[1][k], v[2][k])) - dOnSurface);
        box.Max[k] = (float)(std::max(v[0][k], std::max(v[1][k], v[2][k])) + dOnSurface);
    }
    return true;
}

// Whether every corner of triangle w lies within dOnSurface of the plane
// through p with unit normal n.
bool LiesInPlane(const Wm4::Vector3d w[3], const Wm4::Vector3d& n, const Wm4::Vector3d& p, double dOnSurface)
{
    bool bInPlane = true;
    for (int j = 0; j < 3 && bInPlane; ++j) {
        bInPlane = std::fabs(n.Dot(w[j] - p)) <= dOnSurface;
    }
    return bInPlane;
}

// The same answer as MeetsOther from the other input's triangles listed in
// vCandidates, which hold every one that meets the box of the triangle grown
// by dOnSurface (a part of a crossing triangle asks among the triangles near
// the whole one): each is tested as the tree's walks test it.
bool MeetsOtherAmong(const Wm4::Vector3d v[3], const VFTriangleMesh& otherMesh,
                     const std::vector<unsigned>& vCandidates, double dOnSurface)
{
    const Wm4::AxisAlignedBox3d bounds = xgm::TriangleBounds(v[0], v[1], v[2]);
    for (unsigned u : vCandidates) {
        Wm4::Vector3d w[3];
        otherMesh.GetTriVertices(u, w);
        if (TestBoxBoxOverlap(bounds, xgm::TriangleBounds(w[0], w[1], w[2])) &&
            TestTriangleTriangleIntersection(v[0], v[1], v[2], w[0], w[1], w[2])) {
            return true;
        }
    }
    Wm4::Vector3d n;
    Wm4::AxisAlignedBox3f box;
    if (!UnitNormalAndGrownBox(v, dOnSurface, n, box)) {
        return false;
    }
    const Wm4::AxisAlignedBox3d boxD = ToDouble(box);
    for (unsigned u : vCandidates) {
        if (!otherMesh.IsTriangle(u)) {
            continue;
        }
        Wm4::Vector3d w[3];
        otherMesh.GetTriVertices(u, w);
        if (!TestBoxBoxOverlap(xgm::TriangleBounds(w[0], w[1], w[2]), boxD) ||
            !TestTriangleBoxOverlap(boxD, w[0], w[1], w[2])) {
            continue;
        }
        if (LiesInPlane(w, n, v[0], dOnSurface)) {
            return true;
        }
    }
    return false;
}

// The kept share of a last-depth part that exactly one triangle of the other
// input crosses, told by that triangle's plane; false where a point must
// tell it instead. The crossing curve of two closed surfaces runs on
// through the part's edges: with one triangle crossing, it is the chord of
// that triangle's plane through the part (both ends within the triangle),
// and each side of the chord lies on one side of the other surface, inside
// where the plane's signed distance is negative. A part near a second
// triangle, laid in the plane of one, or whose corner lies on the plane is
// left to the point.
bool PlaneKeptShare(const Wm4::Vector3d v[3], const VFTriangleMesh& otherMesh, const std::vector<unsigned>& vCandidates,
                    double dOnSurface, bool bKeepInside, double& dKept)
{
    Wm4::Vector3d n;
    Wm4::AxisAlignedBox3f box;
    if (!UnitNormalAndGrownBox(v, dOnSurface, n, box)) {
        return false;
    }
    const Wm4::AxisAlignedBox3d boxD = ToDouble(box);
    unsigned nCrossing = IMesh::InvalidID;
    for (unsigned u : vCandidates) {
        if (!otherMesh.IsTriangle(u)) {
            continue;
        }
        Wm4::Vector3d w[3];
        otherMesh.GetTriVertices(u, w);
        if (!TestBoxBoxOverlap(xgm::TriangleBounds(w[0], w[1], w[2]), boxD) ||
            !TestTriangleBoxOverlap(boxD, w[0], w[1], w[2])) {
            continue;
        }
        if (TestTriangleTriangleIntersection(v[0], v[1], v[2], w[0], w[1], w[2])) {
            if (nCrossing != IMesh::InvalidID) {
                return false;
            }
            nCrossing = u;
        } else if (LiesInPlane(w, n, v[0], dOnSurface)) {
            return false;
        }
    }
    if (nCrossing == IMesh::InvalidID) {
        return false;
    }
    Wm4::Vector3d w[3];
    otherMesh.GetTriVertices(nCrossing, w);
    Wm4::Vector3d m = (w[1] - w[0]).Cross(w[2] - w[0]);
    const double dLength = m.Length();
    if (!(dLength > 0.0)) {
        return false;
    }
    m /= dLength;
    double f[3];
    for (int i = 0; i < 3; ++i) {
        f[i] = m.Dot(v[i] - w[0]);
        if (!(std::fabs(f[i]) > dOnSurface)) {
            return false;
        }
    }
    // The corner alone on its side of the plane, and the chord's ends on
    // its two edges.
    int nLone = -1;
    for (int i = 0; i < 3; ++i) {
        if ((f[i] < 0.0) != (f[(i + 1) % 3] < 0.0) && (f[i] < 0.0) != (f[(i + 2) % 3] < 0.0)) {
            nLone = i;
        }
    }
    if (nLone < 0) {
        return false;
    }
    const int j = (nLone + 1) % 3, k = (nLone + 2) % 3;
    const Wm4::Vector3d vEnds[2] = {v[nLone] + (v[j] - v[nLone]) * (f[nLone] / (f[nLone] - f[j])),
                                    v[nLone] + (v[k] - v[nLone]) * (f[nLone] / (f[nLone] - f[k]))};
    for (const Wm4::Vector3d& p : vEnds) {
        for (int e = 0; e < 3; ++e) {
            const Wm4::Vector3d vEdge = w[(e + 1) % 3] - w[e];
            const double dEdge = vEdge.Length();
            if (!(m.Dot(vEdge.Cross(p - w[e])) >= dOnSurface * dEdge)) {
                return false;
            }
        }
    }
    // The lone corner's side takes f0^2 / ((f0 - f1)(f0 - f2)) of the area.
    const double dLone = f[nLone] * f[nLone] / ((f[nLone] - f[j]) * (f[nLone] - f[k]));
    if (!(dLone >= 0.0 && dLone <= 1.0)) {
        return false;
    }
    const double dInside = f[nLone] < 0.0 ? dLone : 1.0 - dLone;
    dKept = bKeepInside ? dInside : 1.0 - dInside;
    return true;
}

// Whether the triangle meets a triangle of the other input: crosses or
// touches it, or lies in the plane of one near it (faces laid on each other,
// which the crossing test leaves out). Every triangle it can meet meets its
// box grown by dOnSurface: one walk of the other's tree gathers those, and
// both tests run among them (most triangles, away from the other surface,
// gather none).
bool MeetsOther(const Wm4::Vector3d v[3], IMeshOctree& other, const VFTriangleMesh& otherMesh, double dOnSurface,
                std::vector<unsigned>& vNear)
{
    Wm4::AxisAlignedBox3f box;
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = (float)(std::min(v[0][k], std::min(v[1][k], v[2][k])) - dOnSurface);
        box.Max[k] = (float)(std::max(v[0][k], std::max(v[1][k], v[2][k])) + dOnSurface);
    }
    vNear.clear();
    return other.CollectTrianglesInBox(box, vNear) && MeetsOtherAmong(v, otherMesh, vNear, dOnSurface);
}

// The boundary of the exact boolean is the part of each input's surface
// that the operation keeps (the tool's turned inside out in a difference),
// so its volume is the sum over those parts of a third of x . n dA: for a
// flat triangle its plane's offset from the origin times its kept area.
// The kept share of a triangle that crosses the other input is measured by
// splitting it in four, again and again down to the item's depth, where a
// part crosses the other surface: a part that crosses nothing lies on one
// side, which its centroid's ray parity tells; a part at the last depth
// counts by the plane of the one triangle of the other that crosses it
// (PlaneKeptShare), or by one point drawn in it where that cannot tell. A
// part lying on the other's surface is half kept (a face both inputs share
// counts once, two faces laid against each other cancel). Each item writes
// its triangle's kept share and the count of last-depth parts told by a
// point into its slots.
class KeptBoundaryJob : public ISimpleBlockJob
{
public:
    KeptBoundaryJob(const VFTriangleMesh& mesh, IMeshOctree& other, const VFTriangleMesh& otherMesh,
                    bool bKeepInside, double dOnSurface, const std::vector<unsigned>& vTriangles,
                    const std::vector<int>& vDepth, std::vector<double>& vKept, std::vector<double>& vLeaves,
                    const ProgressMonitor* pMonitor)
        : m_Mesh(mesh), m_Other(other), m_OtherMesh(otherMesh), m_bKeepInside(bKeepInside),
          m_dOnSurface(dOnSurface), m_vTriangles(vTriangles), m_vDepth(vDepth), m_vKept(vKept), m_vLeaves(vLeaves),
          m_pMonitor(pMonitor)
    {
    }

    unsigned NumBlocks() override { return kCheckBlocks; }
    void MakeBlockData(std::shared_ptr<IBlockData>& /*pData*/) override {}
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        // The block's triangles reuse one stack of parts and one list of
        // candidates.
        std::vector<Part> vStack;
        std::vector<unsigned> vCandidates;
        ForBlockItems(m_vTriangles.size(), nBlock, [&](size_t i) {
            MeasureTriangle(i, vStack, vCandidates);
            return true;
        });
    }

private:
    struct Part
    {
        Wm4::Vector3d v[3];
        int nDepth;
    };

    bool OnOther(const Wm4::Vector3d& q) const
    {
        const Wm4::Vector3f p((float)q[0], (float)q[1], (float)q[2]);
        Wm4::Vector3f vNearest;
        unsigned nNearest = 0;
        return m_Other.FindNearestPointWithin(p, (float)m_dOnSurface, vNearest, nNearest);
    }

    // 1 kept, 0 not, 0.5 on the other's surface.
    double Kept(const Wm4::Vector3d& q) const
    {
        if (OnOther(q)) {
            return 0.5;
        }
        const Wm4::Vector3f p((float)q[0], (float)q[1], (float)q[2]);
        return m_Other.IsInside(p, 3, IMeshOctree::InsideByParity) == m_bKeepInside ? 1.0 : 0.0;
    }

    void MeasureTriangle(size_t i, std::vector<Part>& vStack, std::vector<unsigned>& vCandidates)
    {
        // Points drawn from a generator seeded by the triangle: the same
        // answer every time.
        uint64_t nState = 0x9E3779B97F4A7C15ull * (m_vTriangles[i] + 1);
        auto uniform = [&nState]() {
            uint64_t z = (nState += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return (double)((z ^ (z >> 31)) >> 11) / 9007199254740992.0;
        };
        const int nMaxDepth = m_vDepth[i];
        double dKept = 0.0, dLeaves = 0.0;
        vStack.resize(1);
        m_Mesh.GetTriVertices(m_vTriangles[i], vStack[0].v);
        vStack[0].nDepth = 0;
        // Every part lies within the whole triangle: the other's triangles
        // near it are all a part can meet.
        vCandidates.clear();
        {
            const Wm4::Vector3d* v = vStack[0].v;
            Wm4::AxisAlignedBox3f box;
            for (int k = 0; k < 3; ++k) {
                box.Min[k] = (float)(std::min(v[0][k], std::min(v[1][k], v[2][k])) - m_dOnSurface);
                box.Max[k] = (float)(std::max(v[0][k], std::max(v[1][k], v[2][k])) + m_dOnSurface);
            }
            m_Other.CollectTrianglesInBox(box, vCandidates);
            std::sort(vCandidates.begin(), vCandidates.end());
            vCandidates.erase(std::unique(vCandidates.begin(), vCandidates.end()), vCandidates.end());
        }
        // A coarse triangle across a dense input is split into thousands of
        // parts, each tested against thousands of candidates: the user's
        // cancel is heard between parts.
        size_t nParts = 0;
        while (!vStack.empty()) {
            if (m_pMonitor != nullptr && ++nParts % 64 == 0 && m_pMonitor->IsCancelled()) {
                break;
            }
            const Part part = vStack.back();
            vStack.pop_back();
            const double dShare = std::ldexp(1.0, -2 * part.nDepth);
            const Wm4::Vector3d c = (part.v[0] + part.v[1] + part.v[2]) / 3.0;
            if (!MeetsOtherAmong(part.v, m_OtherMesh, vCandidates, m_dOnSurface)) {
                dKept += dShare * Kept(c);
                continue;
            }
            if (part.nDepth >= nMaxDepth) {
                double dPlaneKept = 0.0;
                if (PlaneKeptShare(part.v, m_OtherMesh, vCandidates, m_dOnSurface, m_bKeepInside, dPlaneKept)) {
                    dKept += dShare * dPlaneKept;
                    continue;
                }
                double r = uniform(), t = uniform();
                if (r + t > 1.0) {
                    r = 1.0 - r;
                    t = 1.0 - t;
                }
                dKept += dShare * Kept(part.v[0] + (part.v[1] - part.v[0]) * r + (part.v[2] - part.v[0]) * t);
                dLeaves += 1.0;
                continue;
            }
            if (OnOther(c) && OnOther(part.v[0]) && OnOther(part.v[1]) && OnOther(part.v[2])) {
                dKept += dShare * 0.5;
                continue;
            }
            const Wm4::Vector3d m01 = (part.v[0] + part.v[1]) * 0.5, m12 = (part.v[1] + part.v[2]) * 0.5,
                                m20 = (part.v[2] + part.v[0]) * 0.5;
            const int d = part.nDepth + 1;
            vStack.push_back({{part.v[0], m01, m20}, d});
            vStack.push_back({{m01, part.v[1], m12}, d});
            vStack.push_back({{m20, m12, part.v[2]}, d});
            vStack.push_back({{m12, m20, m01}, d});
        }
        m_vKept[i] = dKept;
        m_vLeaves[i] = dLeaves;
    }

    const VFTriangleMesh& m_Mesh;
    IMeshOctree& m_Other;
    const VFTriangleMesh& m_OtherMesh;
    bool m_bKeepInside;
    double m_dOnSurface;
    const std::vector<unsigned>& m_vTriangles;
    const std::vector<int>& m_vDepth;
    std::vector<double>& m_vKept;
    std::vector<double>& m_vLeaves;
    const ProgressMonitor* m_pMonitor;
};

// Whether each listed triangle meets a triangle of the other input (crosses
// it, touches it or lies on it), each into its own slot.
class MeetsOtherJob : public ISimpleBlockJob
{
public:
    MeetsOtherJob(const VFTriangleMesh& mesh, IMeshOctree& other, const VFTriangleMesh& otherMesh, double dOnSurface,
                  const std::vector<unsigned>& vTriangles, std::vector<char>& vMeets)
        : m_Mesh(mesh), m_Other(other), m_OtherMesh(otherMesh), m_dOnSurface(dOnSurface), m_vTriangles(vTriangles),
          m_vMeets(vMeets)
    {
    }

    unsigned NumBlocks() override { return kCheckBlocks; }
    void MakeBlockData(std::shared_ptr<IBlockData>& /*pData*/) override {}
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        std::vector<unsigned> vNear;
        ForBlockItems(m_vTriangles.size(), nBlock, [&](size_t i) {
            Wm4::Vector3d v[3];
            m_Mesh.GetTriVertices(m_vTriangles[i], v);
            m_vMeets[i] = MeetsOther(v, m_Other, m_OtherMesh, m_dOnSurface, vNear) ? 1 : 0;
            return true;
        });
    }

private:
    const VFTriangleMesh& m_Mesh;
    IMeshOctree& m_Other;
    const VFTriangleMesh& m_OtherMesh;
    double m_dOnSurface;
    const std::vector<unsigned>& m_vTriangles;
    std::vector<char>& m_vMeets;
};

// A third of the triangle's plane offset from the point times its area: its
// share of the volume a closed surface encloses.
double TriangleVolumeTerm(const VFTriangleMesh& mesh, unsigned t, const Wm4::Vector3d& o)
{
    Wm4::Vector3d v[3];
    mesh.GetTriVertices(t, v);
    return (v[0] - o).Dot((v[1] - o).Cross(v[2] - o)) / 6.0;
}

// What the walk over a mesh's parts reads of each live triangle, by id: its
// volume term (TriangleVolumeTerm), twice its area and its three edge
// neighbours, gathered on the workers so that the walk itself only adds.
class TriangleWalkDataJob : public ISimpleBlockJob
{
public:
    TriangleWalkDataJob(const VFTriangleMesh& mesh, const Wm4::Vector3d& o, std::vector<double>& vTerms,
                        std::vector<double>& vAreas, std::vector<unsigned>& vNeighbours)
        : m_Mesh(mesh), m_O(o), m_vTerms(vTerms), m_vAreas(vAreas), m_vNeighbours(vNeighbours)
    {
    }

    unsigned NumBlocks() override { return kCheckBlocks; }
    void MakeBlockData(std::shared_ptr<IBlockData>& /*pData*/) override {}
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        const size_t n = m_Mesh.GetMaxTriangleID();
        for (size_t t = BlockStart(n, nBlock); t < BlockStart(n, nBlock + 1); ++t) {
            if (!m_Mesh.IsTriangle((unsigned)t)) {
                continue;
            }
            Wm4::Vector3d v[3];
            m_Mesh.GetTriVertices((unsigned)t, v);
            m_vTerms[t] = (v[0] - m_O).Dot((v[1] - m_O).Cross(v[2] - m_O)) / 6.0;
            m_vAreas[t] = (v[1] - v[0]).Cross(v[2] - v[0]).Length();
            m_Mesh.GetTriNeighbourTris((unsigned)t, &m_vNeighbours[3 * t]);
        }
    }

private:
    const VFTriangleMesh& m_Mesh;
    const Wm4::Vector3d& m_O;
    std::vector<double>& m_vTerms;
    std::vector<double>& m_vAreas;
    std::vector<unsigned>& m_vNeighbours;
};

}  // namespace

double MeshBoolean::KeptBoundaryVolume(int nPass, double& dUncertainty) const
{
    // The parts about the other surface each pass aims at, the budget's cap
    // and the deepest split of a crossing triangle: the last pass lifts both
    // caps, which otherwise hold a large coarse triangle (a CAD box's face,
    // whose volume term dwarfs a small result) to the same split in every
    // pass.
    static constexpr double kLastParts[kKeptBoundaryPasses] = {2e4, 2e5, 2e6};
    static constexpr double kBudgetCap[kKeptBoundaryPasses] = {1e7, 1e7, 1e8};
    static constexpr int kMaxDepth[kKeptBoundaryPasses] = {10, 10, 13};
    const double dLastParts = kLastParts[nPass];
    dUncertainty = 0.0;
    if (!m_pInputIntersection) {
        return 0.0;
    }
    Wm4::Vector3d o;
    double dOnSurface = 0.0;
    if (!KeptBoundaryFrame(o, dOnSurface)) {
        return 0.0;
    }
    // 1. The triangles that meet the other input.
    std::set<unsigned> meets[2];
    if (!FindMeetingTriangles(dOnSurface, meets)) {
        return 0.0;
    }
    // 2. The crossing triangles of both inputs share a budget of parts by
    //    their weight in the sum: each is split down to parts of about the
    //    square root of its share along a side (at most 2^10). The parts the
    //    other surface runs through, about twice that each, are about
    //    2 sqrt(budget x triangles) in all: many crossing triangles (dense
    //    inputs) get a smaller budget, so that those stay near dLastParts.
    const VFTriangleMesh* pMeshes[2] = {m_pTarget->GetMesh(), m_pTool->GetMesh()};
    const size_t nMeeting = std::max<size_t>(1, meets[0].size() + meets[1].size());
    const double dPartBudget = std::min(kBudgetCap[nPass], 0.25 * dLastParts * dLastParts / (double)nMeeting);
    std::vector<double> vTerms[2];
    double dTotalWeight = 0.0;
    for (int s = 0; s < 2; ++s) {
        for (unsigned t : meets[s]) {
            const double dTerm = pMeshes[s]->IsTriangle(t) ? TriangleVolumeTerm(*pMeshes[s], t, o) : 0.0;
            vTerms[s].push_back(dTerm);
            dTotalWeight += std::fabs(dTerm);
        }
    }
    // 3. Each side's crossing triangles, then the parts of it that cross
    //    nothing.
    double dVolume = 0.0, dSpread = 0.0;
    for (int s = 0; s < 2; ++s) {
        const KeptBoundarySide side{s, meets[s], vTerms[s], o, dOnSurface, kMaxDepth[nPass]};
        if (!AddCrossingShares(side, dPartBudget, dTotalWeight, dVolume, dSpread) ||
            !AddUncrossedParts(side, dVolume)) {
            return 0.0;
        }
    }
    dUncertainty = 3.0 * std::sqrt(dSpread);
    return dVolume;
}

bool MeshBoolean::KeptBoundaryFrame(Wm4::Vector3d& o, double& dOnSurface) const
{
    const VFTriangleMesh* pMeshes[2] = {m_pTarget->GetMesh(), m_pTool->GetMesh()};
    Wm4::Vector3d vMin, vMax;
    bool bAny = false;
    for (const VFTriangleMesh* pMesh : pMeshes) {
        for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
            if (pMesh->IsVertex(v)) {
                Wm4::Vector3f p;
                pMesh->GetVertex(v, p);
                for (int k = 0; k < 3; ++k) {
                    vMin[k] = bAny ? std::min(vMin[k], (double)p[k]) : (double)p[k];
                    vMax[k] = bAny ? std::max(vMax[k], (double)p[k]) : (double)p[k];
                }
                bAny = true;
            }
        }
    }
    if (!bAny) {
        return false;
    }
    o = (vMin + vMax) * 0.5;
    dOnSurface = 1e-5 * (vMax - vMin).Length();
    return true;
}

bool MeshBoolean::FindMeetingTriangles(double dOnSurface, std::set<unsigned> meets[2]) const
{
    // The intersection's hits and any other that a test of its own finds
    // touching or lying on the other (faces laid on each other, which the
    // crossing search leaves out).
    meets[0] = m_pInputIntersection->m_Hits1;
    meets[1] = m_pInputIntersection->m_Hits2;
    const VFTriangleMesh* pMeshes[2] = {m_pTarget->GetMesh(), m_pTool->GetMesh()};
    IMeshOctree* pOthers[2] = {&m_pTool->GetOctree(), &m_pTarget->GetOctree()};
    for (int s = 0; s < 2; ++s) {
        const VFTriangleMesh& mesh = *pMeshes[s];
        pOthers[s]->GetRootBounds();
        std::vector<unsigned> vOthers;
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            if (mesh.IsTriangle(t) && meets[s].count(t) == 0) {
                vOthers.push_back(t);
            }
        }
        std::vector<char> vMeets(vOthers.size(), 0);
        if (!vOthers.empty()) {
            MeetsOtherJob job(mesh, *pOthers[s], *pMeshes[1 - s], dOnSurface, vOthers, vMeets);
            if (!RunCheckWalk(job)) {
                return false;
            }
        }
        for (size_t i = 0; i < vOthers.size(); ++i) {
            if (vMeets[i] != 0) {
                meets[s].insert(vOthers[i]);
            }
        }
    }
    return true;
}

bool MeshBoolean::KeptBoundarySideKeepsInside(int nSide) const
{
    // The target's surface is kept outside the tool but for an
    // intersection; the tool's inside the target but for a union.
    return nSide == 0 ? m_nOperationType == Intersection : m_nOperationType != Union;
}

double MeshBoolean::KeptBoundarySideSign(int nSide) const
{
    // The tool's part of a difference is turned inside out.
    return nSide == 1 && m_nOperationType == Difference ? -1.0 : 1.0;
}

bool MeshBoolean::AddCrossingShares(const KeptBoundarySide& side, double dPartBudget, double dTotalWeight,
                                    double& dVolume, double& dSpread) const
{
    const int s = side.nSide;
    const VFTriangleMesh& mesh = s == 0 ? *m_pTarget->GetMesh() : *m_pTool->GetMesh();
    const VFTriangleMesh& otherMesh = s == 0 ? *m_pTool->GetMesh() : *m_pTarget->GetMesh();
    IMeshOctree& other = s == 0 ? m_pTool->GetOctree() : m_pTarget->GetOctree();
    other.GetRootBounds();
    // Each crossing triangle split down to its depth, on the workers.
    std::vector<unsigned> vHits;
    std::vector<double> vHitTerms;
    std::vector<int> vDepth;
    size_t nItem = 0;
    for (unsigned t : side.meets) {
        const double dTerm = side.vTerms[nItem++];
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const double dSide = std::sqrt(dPartBudget * (dTotalWeight > 0.0 ? std::fabs(dTerm) / dTotalWeight : 0.0));
        vDepth.push_back(std::max(1, std::min(side.nMaxDepth, (int)std::ceil(std::log2(std::max(1.0, dSide))))));
        vHits.push_back(t);
        vHitTerms.push_back(dTerm);
    }
    std::vector<double> vKept(vHits.size(), 0.0), vLeaves(vHits.size(), 0.0);
    if (!vHits.empty()) {
        KeptBoundaryJob job(mesh, other, otherMesh, KeptBoundarySideKeepsInside(s), side.dOnSurface, vHits, vDepth,
                            vKept, vLeaves, m_pCheckMonitor);
        if (!RunCheckWalk(job)) {
            return false;
        }
    }
    const double dSign = KeptBoundarySideSign(s);
    for (size_t i = 0; i < vHits.size(); ++i) {
        dVolume += dSign * vHitTerms[i] * vKept[i];
        // Each last-depth part the other surface runs through is judged by
        // one point: right or wrong by up to half its share.
        const double dPart = 0.5 * std::fabs(vHitTerms[i]) * std::ldexp(1.0, -2 * vDepth[i]);
        dSpread += dPart * dPart * vLeaves[i];
    }
    return true;
}

bool MeshBoolean::AddUncrossedParts(const KeptBoundarySide& side, double& dVolume) const
{
    // One edge-connected part at a time: each part lies wholly on one side
    // of the other input, which the centroid of its largest triangle tells.
    const int s = side.nSide;
    const VFTriangleMesh& mesh = s == 0 ? *m_pTarget->GetMesh() : *m_pTool->GetMesh();
    IMeshOctree& other = s == 0 ? m_pTool->GetOctree() : m_pTarget->GetOctree();
    const bool bKeepInside = KeptBoundarySideKeepsInside(s);
    const double dSign = KeptBoundarySideSign(s);
    const Wm4::Vector3d& o = side.o;
    BitSet done(mesh.GetMaxTriangleID());
    for (unsigned t : side.meets) {
        if (t < mesh.GetMaxTriangleID()) {
            done.Set(t);
        }
    }
    std::vector<unsigned> vStack;
    size_t nWalked = 0;
    if (!BeginCheckStep()) {
        return false;
    }
    // Only the triangles the parts are walked over are read; the arrays go
    // before the next side's are made.
    const size_t nMax = mesh.GetMaxTriangleID();
    std::vector<double> vTerms(nMax, 0.0), vAreas(nMax, 0.0);
    std::vector<unsigned> vNeighbours(3 * nMax, IMesh::InvalidID);
    TriangleWalkDataJob data(mesh, o, vTerms, vAreas, vNeighbours);
    if (!RunCheckWalk(data)) {
        return false;
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t) || done.Get(t)) {
            continue;
        }
        double dPart = 0.0, dLargest = -1.0;
        unsigned nLargest = t;
        done.Set(t);
        vStack.assign(1, t);
        while (!vStack.empty()) {
            if (++nWalked % 65536 == 0 && CheckCancelled()) {
                return false;
            }
            const unsigned u = vStack.back();
            vStack.pop_back();
            dPart += vTerms[u];
            const double dArea = vAreas[u];
            if (dArea > dLargest) {
                dLargest = dArea;
                nLargest = u;
            }
            for (int k = 0; k < 3; ++k) {
                const unsigned w = vNeighbours[3 * (size_t)u + k];
                if (w != IMesh::InvalidID && mesh.IsTriangle(w) && !done.Get(w)) {
                    done.Set(w);
                    vStack.push_back(w);
                }
            }
        }
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(nLargest, v);
        const Wm4::Vector3f c = (v[0] + v[1] + v[2]) / 3.0f;
        Wm4::Vector3f vNearest;
        unsigned nNearest = 0;
        double dKept = 0.0;
        if (other.FindNearestPointWithin(c, (float)side.dOnSurface, vNearest, nNearest)) {
            dKept = 0.5;
        } else if (other.IsInside(c, 32, IMeshOctree::InsideByParity) == bKeepInside) {
            dKept = 1.0;
        }
        dVolume += dSign * dPart * dKept;
    }
    return true;
}

bool MeshBoolean::ResultMatchesKeptBoundary(double dVolume) const
{
    // A right result lies within half a percent of the boolean, beyond the
    // measure's own error; a result near nothing is held to a thousandth
    // of the smaller input. A coarse measure (some 20,000 parts along the
    // other surface) settles most results; one it leaves in doubt is
    // measured again finer (some 200,000), and one that measure's figure
    // puts within the half percent but its error bound leaves in doubt once
    // more, finer still and split deeper (some 2,000,000).
    const double dFloor = 0.001 * std::min(m_dTargetVolume, m_dToolVolume);
    for (int nPass = 0; nPass < kKeptBoundaryPasses; ++nPass) {
        if (!m_bKeptBoundaryMeasured[nPass]) {
            m_dKeptBoundaryVolume[nPass] = KeptBoundaryVolume(nPass, m_dKeptBoundaryUncertainty[nPass]);
            // A measure the user's cancel cut short is no measure.
            if (CheckCancelled()) {
                return false;
            }
            m_bKeptBoundaryMeasured[nPass] = true;
        }
        const double dExpected = m_dKeptBoundaryVolume[nPass];
        const double dUncertainty = m_dKeptBoundaryUncertainty[nPass];
        const double dAllowed = 0.005 * std::max(std::fabs(dExpected), dFloor);
        if (std::fabs(dVolume - dExpected) + dUncertainty <= dAllowed) {
            return true;
        }
        // A figure within the half percent whose error bound reaches past it
        // is no proof: a result 0.50 % off one measure was 0.51 % off the
        // exact volume. It is measured once more, finer, and offered only
        // when that measure's bound puts it inside; a figure outside the
        // half percent, or the last measure's doubt, is not offered.
        if (nPass == 1 && std::fabs(dVolume - dExpected) <= dAllowed) {
            continue;
        }
        if (nPass >= 1) {
            DebugPrintf("[MeshBoolean::ComputeResultChange] the result encloses %g where the inputs' kept surfaces "
                        "enclose %g (within %g)\n",
                        dVolume, dExpected, dUncertainty);
            // A figure the last measure leaves in doubt says how far.
            const double dScale = 100.0 / std::max(std::fabs(dExpected), dFloor);
            char sWhy[96];
            if (std::fabs(dVolume - dExpected) <= dAllowed) {
                std::snprintf(sWhy, sizeof(sWhy), "%.2f %% (measured to %.2f %%) off the kept surfaces' volume",
                              dScale * (dVolume - dExpected), dScale * dUncertainty);
            } else {
                std::snprintf(sWhy, sizeof(sWhy), "%.2f %% off the kept surfaces' volume",
                              dScale * (dVolume - dExpected));
            }
            m_sCheckFailure = sWhy;
            return false;
        }
    }
    return false;
}

// The job manager lent to the operator, shared by the weld and the measure
// beside it. The first to ask runs its job on the workers; meanwhile the
// other waits (the measure) or runs its job on its own thread (the weld). A
// job asked for from inside a job on the thread holding the workers goes to
// them as before.
struct MeshBoolean::KeptBoundaryAside
{
    class Side : public IParallelJobManager
    {
    public:
        Side(KeptBoundaryAside& shared, bool bWait) : m_Shared(shared), m_bWait(bWait) {}
        bool RunJob(ISimpleBlockJob* pJob, const JobProgressFunction* pProgress) override
        {
            std::unique_lock<std::recursive_mutex> lock(m_Shared.mutex, std::defer_lock);
            if (m_bWait) {
                lock.lock();
            } else if (!lock.try_lock()) {
                TrivialParallelJobManager local;
                return local.RunJob(pJob, pProgress);
            }
            return m_Shared.pLent->RunJob(pJob, pProgress);
        }

    private:
        KeptBoundaryAside& m_Shared;
        bool m_bWait;
    };

    explicit KeptBoundaryAside(IParallelJobManager* pJobs) : pLent(pJobs) {}
    IParallelJobManager* pLent;
    std::recursive_mutex mutex;
    Side weld{*this, false};
    Side measure{*this, true};
    std::future<void> done;
};

void MeshBoolean::StartKeptBoundaryAside()
{
    if (m_pKeptBoundaryAside || m_pJobManager == nullptr || m_bKeptBoundaryMeasured[0] || !m_bClosedInputs ||
        !(m_dTargetVolume > 0.0) || !(m_dToolVolume > 0.0) || !m_pInputIntersection) {
        return;
    }
    // The inputs' trees are complete before two threads read them.
    m_pTarget->GetOctree().GetRootBounds();
    m_pTool->GetOctree().GetRootBounds();
    m_pKeptBoundaryAside = std::make_unique<KeptBoundaryAside>(m_pJobManager);
    KeptBoundaryAside& aside = *m_pKeptBoundaryAside;
    m_pJobManager = &aside.weld;
    aside.done = std::async(std::launch::async, [this, &aside]() {
        t_pAsideJobs = &aside.measure;
        struct Reset
        {
            ~Reset() { t_pAsideJobs = nullptr; }
        } reset;
        m_dKeptBoundaryVolume[0] = KeptBoundaryVolume(0, m_dKeptBoundaryUncertainty[0]);
    });
}

void MeshBoolean::FinishKeptBoundaryAside()
{
    if (!m_pKeptBoundaryAside) {
        return;
    }
    std::unique_ptr<KeptBoundaryAside> pAside = std::move(m_pKeptBoundaryAside);
    pAside->done.wait();
    m_pJobManager = pAside->pLent;
    // A measure the user's cancel cut short is no measure; one that threw
    // is taken again where the check asks for it.
    try {
        pAside->done.get();
    } catch (...) {
        m_dKeptBoundaryVolume[0] = m_dKeptBoundaryUncertainty[0] = 0.0;
        throw;
    }
    m_bKeptBoundaryMeasured[0] = !CheckCancelled();
}

bool MeshBoolean::CheckCancelled() const
{
    return IsCancelled(m_pCheckMonitor);
}

bool MeshBoolean::BeginCheckStep() const
{
    // A step the user's cancel came before is not begun (nor counted).
    if (CheckCancelled()) {
        return false;
    }
    m_nCheckWork.fetch_add(1, std::memory_order_relaxed);
    // The monitor shows text from the thread that runs the computation only.
    if (m_pCheckMonitor != nullptr && t_pAsideJobs == nullptr) {
        // The joins again at finer levels show texts of their own between
        // the check's steps.
        m_pCheckMonitor->SetProgress(0, 1, std::string("Checking the result..."));
    }
    return !CheckCancelled();
}

bool MeshBoolean::RunCheckWalk(ISimpleBlockJob& job) const
{
    CancellableCheckJob cancellable(job, m_pCheckMonitor, m_nCheckWork);
    RunCheckJob(cancellable, t_pAsideJobs != nullptr ? t_pAsideJobs : m_pJobManager);
    return !CheckCancelled();
}

bool MeshBoolean::ResultCrossesItself(const VFTriangleMesh& mesh, const std::vector<unsigned char>& vPart,
                                      unsigned* pCrossing) const
{
    if (pCrossing != nullptr) {
        pCrossing[0] = pCrossing[1] = IMesh::InvalidID;
    }
    if (mesh.GetTriangleCount() == 0) {
        return false;
    }
    auto part = [&vPart](unsigned t) { return t < vPart.size() ? vPart[t] : (unsigned char)ChangedPart; };
    // The smaller of the two own parts is filed with the changed triangles.
    size_t nOwn[3] = {0, 0, 0};
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            ++nOwn[std::min<unsigned>(part(t), 2)];
        }
    }
    const unsigned char nFiledOwn = nOwn[ToolOwnPart] <= nOwn[TargetOwnPart] ? ToolOwnPart : TargetOwnPart;
    std::vector<unsigned> vFiled;
    vFiled.reserve(nOwn[ChangedPart] + nOwn[nFiledOwn]);
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t) && (part(t) == ChangedPart || part(t) == nFiledOwn)) {
            vFiled.push_back(t);
        }
    }
    // Nothing changed and one input's part alone: no pair to test.
    if (vFiled.empty()) {
        return false;
    }
    IMeshOctree octree(&mesh);
    octree.SetMaxDepthFromTriangleCount(vFiled.size());
    octree.Rebuild(&vFiled);
    // The tree is complete before the workers walk it.
    octree.GetRootBounds();
    RegionCrossingJob job(mesh, octree, vPart, nFiledOwn);
    // A triangle of no area is no part of a solid's surface (and meets
    // nothing in the pair test).
    for (unsigned t : vFiled) {
        if (part(t) != ChangedPart) {
            continue;
        }
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        if (TriangleHasNoArea(v)) {
            job.Found(t, t);
            break;
        }
    }
    // A walk cut short by a cancel finds no crossing: the caller, asking
    // CheckCancelled, hands nothing out.
    const bool bCrosses = job.m_bFound.load() || !RunCheckWalk(job) || job.m_bFound.load();
    if (pCrossing != nullptr) {
        pCrossing[0] = job.m_nFirst;
        pCrossing[1] = job.m_nSecond;
    }
    return bCrosses;
}

double MeshBoolean::SignedDistanceTo(GSurface& input, const Wm4::Vector3f& vPoint)
{
    return SignedDistanceToSurface(input, vPoint);
}

void MeshBoolean::CentroidDistancesToInputs(const std::vector<unsigned>& vTriangles, std::vector<double>& vToTarget,
                                            std::vector<double>& vToTool) const
{
    vToTarget.assign(vTriangles.size(), 1e30);
    vToTool.assign(vTriangles.size(), 1e30);
    if (vTriangles.empty()) {
        return;
    }
    // The inputs' trees are built here, on the calling thread, before the
    // workers ask them.
    m_pTarget->GetOctree().GetRootBounds();
    m_pTool->GetOctree().GetRootBounds();
    BitSet fromTool(m_TargetMesh.GetMaxTriangleID());
    for (unsigned t : m_vAppendedTriangles) {
        if (t < fromTool.size()) {
            fromTool.Set(t);
        }
    }
    CentroidDistanceJob job(*m_pTarget, *m_pTool, m_TargetMesh, vTriangles, fromTool, vToTarget, vToTool);
    RunCheckWalk(job);
}

void MeshBoolean::SampleSides(const std::vector<Wm4::Vector3f>& vPoints, double dOnSurface,
                              std::vector<signed char>& vWrong) const
{
    vWrong.assign(vPoints.size(), -1);
    if (vPoints.empty()) {
        return;
    }
    // Both inputs' trees are built here, on the calling thread, before the
    // workers ask them.
    m_pTarget->GetOctree().GetRootBounds();
    m_pTool->GetOctree().GetRootBounds();
    SampleSideJob job(*m_pTarget, *m_pTool, vPoints, dOnSurface, m_nOperationType, vWrong);
    RunCheckWalk(job);
}

double MeshBoolean::SignedVolume(const VFTriangleMesh& mesh)
{
    return SignedVolumeAbout(mesh, BoxCentre(mesh));
}

bool MeshBoolean::VolumeIsAllowed(int nOperation, double dTarget, double dTool, double dVolume, double dSlack)
{
    if (!(dVolume > 0.0) || !std::isfinite(dVolume)) {
        return false;
    }
    switch (nOperation) {
    case Union:
        return dVolume >= std::max(dTarget, dTool) - dSlack && dVolume <= dTarget + dTool + dSlack;
    case Difference:
        return dVolume <= dTarget + dSlack && dVolume >= dTarget - dTool - dSlack;
    case Intersection:
        return dVolume <= std::min(dTarget, dTool) + dSlack;
    default:
        return true;
    }
}

void MeshBoolean::MeasureInputs()
{
    // Each input measured on its own worker (each reads only its mesh).
    bool bClosed[2] = {false, false};
    double dVolume[2] = {0.0, 0.0};
    std::vector<std::array<unsigned, 4>> vSlits[2];
    RunBothSides(
        [this, &bClosed, &dVolume, &vSlits](int nSide) {
            const GSurface& surface = *(nSide == 0 ? m_pTarget : m_pTool);
            const VFTriangleMesh& mesh = *surface.GetMesh();
            bClosed[nSide] = MeshUtils::IsClosed(mesh);
            if (!bClosed[nSide]) {
                vSlits[nSide] = FindHairlineSlits(surface);
                bClosed[nSide] = !vSlits[nSide].empty();
            }
            dVolume[nSide] = bClosed[nSide] ? SignedVolume(mesh) : 0.0;
        },
        m_pTarget != m_pTool);
    m_vTargetSlits = std::move(vSlits[0]);
    m_vToolSlits = std::move(vSlits[1]);
    if (!m_vTargetSlits.empty() || !m_vToolSlits.empty()) {
        DebugPrintf("[MeshBoolean::MeasureInputs] hairline slits welded shut: %d target edges, %d tool edges\n",
                    (int)m_vTargetSlits.size(), (int)m_vToolSlits.size());
    }
    m_bTargetClosed = bClosed[0];
    m_bToolClosed = bClosed[1];
    m_bClosedInputs = bClosed[0] && bClosed[1];
    m_dTargetVolume = m_bClosedInputs ? dVolume[0] : 0.0;
    m_dToolVolume = m_bClosedInputs ? dVolume[1] : 0.0;
}

std::vector<std::array<unsigned, 4>> MeshBoolean::FindHairlineSlits(const GSurface& surface)
{
    const VFTriangleMesh& mesh = *surface.GetMesh();
    std::vector<std::array<unsigned, 4>> vSlits;
    if (surface.GetUVLayerCount() > 0) {
        return vSlits;
    }
    // Each boundary edge as its triangle runs along it.
    std::vector<std::array<unsigned, 2>> vEdges;
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        if (!mesh.IsEdge(e)) {
            continue;
        }
        if (mesh.IsNonManifold(e)) {
            return vSlits;
        }
        if (!mesh.IsBoundaryEdge(e)) {
            continue;
        }
        unsigned v[2], t[2];
        mesh.GetEdge(e, v, t);
        const unsigned nTriangle = t[0] != IMesh::InvalidID ? t[0] : t[1];
        const unsigned* pTri = mesh.GetTriangleVertexIDs(nTriangle);
        int j = 0;
        while (j < 3 && pTri[j] != v[0]) {
            ++j;
        }
        vEdges.push_back(pTri[(j + 1) % 3] == v[1] ? std::array<unsigned, 2>{v[0], v[1]}
                                                   : std::array<unsigned, 2>{v[1], v[0]});
        if (vEdges.size() > 10000) {
            return vSlits;
        }
    }
    if (vEdges.empty()) {
        return vSlits;
    }
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const float fTolerance = 1e-6f * Wm4::Vector3f(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1],
                                                   box.Max[2] - box.Min[2]).Length();
    auto near = [&mesh, fTolerance](unsigned a, unsigned b) {
        return a == b || (mesh.GetVertexRef(a) - mesh.GetVertexRef(b)).Length() <= fTolerance;
    };
    // Each edge's twin: the one running the other way between the same two
    // places, and only one such. The edges by the x of their start, so that
    // an edge's twin (starting where it ends) is looked for among a few.
    std::vector<unsigned> vByStart(vEdges.size());
    for (unsigned i = 0; i < (unsigned)vEdges.size(); ++i) {
        vByStart[i] = i;
    }
    auto startX = [&](unsigned i) { return mesh.GetVertexRef(vEdges[i][0])[0]; };
    std::sort(vByStart.begin(), vByStart.end(), [&](unsigned a, unsigned b) { return startX(a) < startX(b); });
    std::vector<unsigned> vTwin(vEdges.size(), ~0u);
    for (size_t i = 0; i < vEdges.size(); ++i) {
        const float x = mesh.GetVertexRef(vEdges[i][1])[0];
        auto it = std::lower_bound(vByStart.begin(), vByStart.end(), x - fTolerance,
                                   [&](unsigned a, float f) { return startX(a) < f; });
        for (; it != vByStart.end() && startX(*it) <= x + fTolerance; ++it) {
            const size_t k = *it;
            if (k == i || !near(vEdges[i][0], vEdges[k][1]) || !near(vEdges[i][1], vEdges[k][0]) ||
                (vEdges[i][0] == vEdges[k][1] && vEdges[i][1] == vEdges[k][0])) {
                continue;
            }
            if (vTwin[i] != ~0u) {
                return vSlits;
            }
            vTwin[i] = (unsigned)k;
        }
        if (vTwin[i] == ~0u || near(vEdges[i][0], vEdges[i][1])) {
            return vSlits;
        }
    }
    for (size_t i = 0; i < vEdges.size(); ++i) {
        if (vTwin[vTwin[i]] != i) {
            return vSlits;
        }
        if (i < vTwin[i]) {
            // Edge a-b and its twin running b'-a': a' merges into a, b' into b.
            const std::array<unsigned, 2>& e = vEdges[i];
            const std::array<unsigned, 2>& f = vEdges[vTwin[i]];
            vSlits.push_back({e[0], e[1], f[1], f[0]});
        }
    }
    return vSlits;
}

bool MeshBoolean::CloseHairlineSlits(VFTriangleMesh& mesh, const std::vector<std::array<unsigned, 4>>& vSlits,
                                     MeshChangeTracker* pTracker)
{
    bool bAll = true;
    for (const std::array<unsigned, 4>& s : vSlits) {
        // A weld before may have merged this pair's corners already.
        if (!mesh.IsVertex(s[2]) || !mesh.IsVertex(s[3])) {
            continue;
        }
        if (mesh.FindEdge(s[0], s[1]) == IMesh::InvalidID || mesh.FindEdge(s[2], s[3]) == IMesh::InvalidID ||
            !mesh.IsBoundaryEdge(s[0], s[1]) || !mesh.IsBoundaryEdge(s[2], s[3])) {
            continue;
        }
        if (pTracker != nullptr) {
            for (unsigned v : s) {
                pTracker->MarkVertexModified(v);
                pTracker->MarkVertexTrianglesModified(v);
            }
        }
        bAll = mesh.MergeBoundaryEdges(s[0], s[1], s[2], s[3]) && bAll;
    }
    return bAll;
}

bool MeshBoolean::PreviewIsPlausible() const
{
    // Only closed, outward inputs have volumes to bound the result by.
    if (!m_bClosedInputs || !(m_dTargetVolume > 0.0) || !(m_dToolVolume > 0.0)) {
        return true;
    }
    const Wm4::Vector3d o = BoxCentre(m_TargetMesh);
    const double dVolume = SignedVolumeAbout(m_TargetMesh, o) + SignedVolumeAbout(m_ToolMesh, o);
    const double dSlack = 0.1 * std::min(m_dTargetVolume, m_dToolVolume);
    if (VolumeIsAllowed(m_nOperationType, m_dTargetVolume, m_dToolVolume, dVolume, dSlack)) {
        return true;
    }
    DebugPrintf("[MeshBoolean::Validate] the joined preview encloses %g, which inputs of %g and %g cannot give\n",
                dVolume, m_dTargetVolume, m_dToolVolume);
    return false;
}

bool MeshBoolean::InputsNested() const
{
    if (!m_bClosedInputs) {
        return false;
    }
    auto firstInside = [](const VFTriangleMesh& mesh, IMeshOctree& other) {
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (mesh.IsVertex(v)) {
                Wm4::Vector3f p;
                mesh.GetVertex(v, p);
                return other.IsInside(p, 32, IMeshOctree::InsideByParity);
            }
        }
        return false;
    };
    return firstInside(*m_pTool->GetMesh(), m_pTarget->GetOctree()) ||
           firstInside(*m_pTarget->GetMesh(), m_pTool->GetOctree());
}

MeshBoolean::MeshBoolean() : m_pMerge(std::make_unique<MeshBoundaryMerge>()) {}

MeshBoolean::~MeshBoolean() = default;

void MeshBoolean::Invalidate()
{
    m_pKeptLevel.reset();
    m_bKeptLevelTaken = false;
    m_bRefinementValid = false;
    m_bOperationInitialized = false;
    m_bJoined = false;
    m_eLastResult = Outdated;
}

void MeshBoolean::SetSurfaceA(std::shared_ptr<GSurface> pSurface)
{
    // A new input makes the cached intersection stale.
    if (pSurface != m_pTarget) {
        m_pInputIntersection.reset();
    }
    m_pTarget = std::move(pSurface);
    Invalidate();
}

void MeshBoolean::SetSurfaceB(std::shared_ptr<GSurface> pSurface)
{
    if (pSurface != m_pTool) {
        m_pInputIntersection.reset();
    }
    m_pTool = std::move(pSurface);
    Invalidate();
}

void MeshBoolean::SetOperationType(int nType)
{
    m_nOperationType = nType;
    Invalidate();
}

void MeshBoolean::SetSolutionType(int nType)
{
    m_nSolutionType = nType;
    Invalidate();
}

void MeshBoolean::SetFastPreview(bool bEnable)
{
    m_bFastPreview = bEnable;
    Invalidate();
}

void MeshBoolean::SetTrackChanges(bool bEnable)
{
    m_bTrackChanges = bEnable;
    if (bEnable && !m_pChangeTracker) {
        m_pChangeTracker = std::make_unique<MeshChangeTracker>();
    }
    Invalidate();
}

void MeshBoolean::SetConstrainBoundaries(bool bEnable)
{
    m_bConstrainBoundaries = bEnable;
    Invalidate();
}

void MeshBoolean::SetPreserveGroupBoundaryEdges(bool bEnable)
{
    m_bPreserveGroupBoundaryEdges = bEnable;
    Invalidate();
}

void MeshBoolean::SetUseIntersectionCurves(bool bEnable)
{
    m_bUseIntersectionCurves = bEnable;
    m_pInputIntersection.reset();
    Invalidate();
}

void MeshBoolean::SetPreviewIterations(int nIterations)
{
    m_nPreviewIterations = nIterations;
    Invalidate();
}

void MeshBoolean::SetPostReduce(bool bEnable)
{
    m_bPostReduce = bEnable;
    Invalidate();
}

void MeshBoolean::SetMaxRefineDepth(int nDepth)
{
    m_nMaxRefineDepth = nDepth;
    Invalidate();
}

void MeshBoolean::SetMergeRings(int nRings)
{
    m_nMergeRings = nRings;
    Invalidate();
}

void MeshBoolean::SetTargetLengthScale(float fScale)
{
    m_fTargetLengthScale = fScale;
    Invalidate();
}

void MeshBoolean::SetRobustMode(bool bEnable, float fDelta)
{
    m_bRobustMode = bEnable;
    m_fRobustModeDelta = bEnable ? fDelta : 0.0f;
    m_pInputIntersection.reset();
    Invalidate();
}

void MeshBoolean::ComputeEdgeStatistics()
{
    const IntrCurveTraversal& intr = *m_pInputIntersection;
    m_fTargetMinEdge = m_fTargetMaxEdge = m_fTargetAvgEdge = 0.0f;
    m_fToolMinEdge = m_fToolMaxEdge = m_fToolAvgEdge = 0.0f;
    if (!intr.m_Hits1.empty()) {
        MeshUtils::GetEdgeLengthStatistics(*m_pTarget->GetMesh(), intr.m_Hits1, m_fTargetMinEdge, m_fTargetMaxEdge,
                                           m_fTargetAvgEdge);
    }
    if (!intr.m_Hits2.empty()) {
        MeshUtils::GetEdgeLengthStatistics(*m_pTool->GetMesh(), intr.m_Hits2, m_fToolMinEdge, m_fToolMaxEdge,
                                           m_fToolAvgEdge);
    }
    m_fTargetEdgeLength = std::min(m_fTargetAvgEdge, m_fToolAvgEdge) * m_fTargetLengthScale;
    // Coarse inputs (a CAD box of 12 triangles) have crossing triangles as
    // large as the overlap itself: at their mean edge the cut would strip
    // whole faces and the join would bridge the overlap with a few long
    // triangles. Where either input's mean edge exceeds the overlap's
    // thinnest extent, or half of that and a quarter of its middle one (two fan-capped
    // cylinders crossing: a band that wide around a cut loop only a few
    // edges long cuts the corner it runs round, a fifth of the volume and
    // more at every level), (a coarse cube against a low-poly sphere counts too:
    // at the sphere's edge the cube's few kept faces would all lie in the
    // merge's rings and be smoothed away), the level edge follows the
    // overlap instead: half its thinnest extent and an eighth of its middle
    // one, so that the band between the cut loops stays narrow against the
    // shape it joins.
    float fThinnest = 0.0f, fMiddle = 0.0f, fThickest = 0.0f;
    OverlapExtents(*m_pTarget->GetMesh(), intr.m_Hits1, *m_pTool->GetMesh(), intr.m_Hits2, fThinnest, fMiddle,
                   fThickest);
    m_bCoarseInputs = fThinnest > 0.0f && std::max(m_fTargetAvgEdge, m_fToolAvgEdge) > std::min(fThinnest, std::max(0.5f * fThinnest, 0.25f * fMiddle));
    // (Where the overlap is also a hundred times thinner than it is long or
    // more, a level the budget stops at that edge is one the overlap is too
    // thin for; where it is small every way, a small crossing curve against
    // long triangles, or as thick as a pin, it is not.)
    m_bEdgeFollowsThinOverlap = false;
    if (m_bCoarseInputs) {
        const float fCoarseEdge = std::min(0.5f * fThinnest, 0.125f * fMiddle) * m_fTargetLengthScale;
        m_bEdgeFollowsThinOverlap = fCoarseEdge < m_fTargetEdgeLength && fThinnest < 0.01f * fThickest;
        m_fTargetEdgeLength = std::min(m_fTargetEdgeLength, fCoarseEdge);
    }
    // Many-sided prisms and fan-capped cylinders cross with long thin
    // facets (their sides, their caps' fans): their mean edge, mostly the
    // long sides, splits them along their length only, the cut band is a
    // row of needles as wide as the facets, and the join across it can
    // stray from the inputs or fold over at every level. When no level
    // joins soundly, the levels are tried once more from one and a half
    // times the crossing triangles' mean narrow side (their shortest edge),
    // where that is shorter than the first level's edge, so that the level's
    // triangles come out about as wide as long. Boxes and spheres, whose
    // shortest edge is near their mean one, have none; nor have inputs that
    // refining would take past a quarter of the budget, by the crossing
    // triangles' area.
    const NarrowSides target = MeasureNarrowSides(*m_pTarget->GetMesh(), intr.m_Hits1);
    const NarrowSides tool = MeasureNarrowSides(*m_pTool->GetMesh(), intr.m_Hits2);
    const float fNarrowEdge = kNarrowSideEdgeScale * std::min(target.fMeanShortest, tool.fMeanShortest) *
                              m_fTargetLengthScale;
    m_fNarrowSideEdge = 0.0f;
    m_nNarrowSideLevelsTried = 0;
    m_bNarrowSideLevels = false;
    if (fNarrowEdge > 0.0f && fNarrowEdge < m_fTargetEdgeLength &&
        (target.dArea + tool.dArea) / (0.4330127 * fNarrowEdge * fNarrowEdge) <= 0.25 * RefineTriangleBudget()) {
        m_fNarrowSideEdge = fNarrowEdge;
    }
    m_fFirstLevelEdgeLength = m_fTargetEdgeLength;
    const float L = m_fTargetEdgeLength;
    if (L > 0.0f && std::isfinite(L)) {
        m_nRefineSteps = std::max((int)(m_fTargetAvgEdge / L), (int)(m_fToolAvgEdge / L)) + 2;
    } else {
        m_nRefineSteps = 2;
    }
}

bool MeshBoolean::Validate(ProgressMonitor* pMonitor)
{
    if (m_bJoined) {
        return true;
    }
    if (!StartComputation()) {
        return false;
    }
    BooleanStepTimer total("[MeshBoolean::Validate] Total Time: %f\n", m_nVerbosity > 0);
    if (m_pTarget && m_pTool && m_pTarget->GetMesh() != nullptr && m_pTool->GetMesh() != nullptr &&
        InputsCoincide()) {
        total.Discard();
        return TakeCoincidentResult();
    }
    if (!PrepareLevels(pMonitor)) {
        total.Discard();
        return false;
    }
    // Inputs that cross are refined, cut and joined next, and the join steps
    // and the check ask them for nearest points and rays enough to make
    // their query copies and ray trees on demand, each while the workers
    // asking it wait. With workers lent, the two are made now instead, each
    // on a thread of its own, beside the refinement and the cut (which leave
    // most workers idle); queries meanwhile are answered as before, and the
    // answers are the same with the copies and trees made now or later. They
    // are waited for before this returns, which a cancel then waits for
    // too: only inputs whose copy and tree one thread makes in a tenth of a
    // second or so have them made here (larger ones as before). A future of
    // std::async waits for its thread when it goes; a build that threw has
    // left its copy or tree unmade, to be made (and throw) on demand.
    std::future<void> inputTrees[2];
    if (m_pJobManager != nullptr && m_nSolutionType != 0 && !m_pInputIntersection->m_Hits1.empty() &&
        !m_pInputIntersection->m_Hits2.empty() &&
        m_pTarget->GetMesh()->GetTriangleCount() <= kInputTreesAsideTriangles &&
        m_pTool->GetMesh()->GetTriangleCount() <= kInputTreesAsideTriangles) {
        IMeshOctree* pTargetOctree = &m_pTarget->GetOctree();
        IMeshOctree* pToolOctree = &m_pTool->GetOctree();
        // Both trees are complete before other threads read them.
        pTargetOctree->GetRootBounds();
        pToolOctree->GetRootBounds();
        inputTrees[0] = std::async(std::launch::async, [pTargetOctree]() { pTargetOctree->BuildQueryLayout(); });
        if (pToolOctree != pTargetOctree) {
            inputTrees[1] = std::async(std::launch::async, [pToolOctree]() { pToolOctree->BuildQueryLayout(); });
        }
    }
    LevelTimes times;
    m_bLevelUnsound = false;
    for (int nLevel = 1;; ++nLevel) {
        const LevelOutcome outcome = RunLevel(nLevel, pMonitor, times);
        const bool bBudget = m_bRefineBudgetExceeded || m_bComputationBudgetExceeded;
        if (outcome == LevelNoRefinement && !bBudget &&
            (m_pInputIntersection->m_Hits1.empty() || m_pInputIntersection->m_Hits2.empty())) {
            // No triangle crosses the other input: nested or apart.
            m_bInputsNested = InputsNested();
            m_bInputsApart = m_bClosedInputs && !m_bInputsNested;
            DebugPrintf("[MeshBoolean::Validate] the inputs do not meet (%s)\n",
                        m_bInputsNested ? "one inside the other" : "apart");
        }
        // A finer level beyond the budget ends the levels: the boolean fails
        // for what the levels before it were refused for.
        const bool bBudgetAfterLevels = outcome == LevelNoRefinement && bBudget && nLevel > 1;
        if (outcome == LevelCancelled || (outcome == LevelNoRefinement && !bBudgetAfterLevels)) {
            total.Discard();
            m_pKeptLevel.reset();
            return false;
        }
        if (outcome == LevelRetry && NextLevel(nLevel)) {
            continue;
        }
        break;
    }
    if (!m_bJoined) {
        // Only a joined preview is joined again.
        m_pKeptLevel.reset();
        m_bResultUnsound = m_bLevelUnsound;
        m_bJoinFailed = !m_bLevelUnsound;
        m_bInputsOnlyTouch = InputsOnlyTouch();
        if (m_bInputsOnlyTouch) {
            DebugPrintf("[MeshBoolean::Validate] the inputs only touch\n");
        }
        m_bFacesInOnePlane = !m_bInputsOnlyTouch && (m_bResultUnsound || m_bJoinFailed) && InputsShareFacePlanes();
    }
    if (m_nVerbosity > 0) {
        DebugPrintf("  [MeshBoolean::Validate] loop-join time: %f\n", times.dJoin);
        total.Stop();
        DebugPrintf("[MeshBoolean::Validate] total mesh overhead time: %f\n", times.dMesh);
    }
    return m_bJoined;
}

bool MeshBoolean::StartComputation()
{
    if (m_eLastResult != Outdated) {
        lgASSERT_AS(m_eLastResult != Success, "m_eLastResult != Success");
        return false;
    }
    ++m_nValidationCount;
    m_eLastResult = Failed;
    m_nLevelsTried = 0;
    m_bRefineBudgetExceeded = false;
    m_bComputationBudgetExceeded = false;
    m_nFinestLevelRefined = 0;
    m_dComputationRefined = 0.0;
    m_nCreaseWorkAtStart = m_nCreaseWork;
    m_nCreaseWorkAtRefinement = m_nCreaseWork;
    m_nLargestJoinCreaseWork = 0;
    m_vRefinedAtEdge.clear();
    m_pKeptLevel.reset();
    m_bKeptLevelTaken = false;
    m_bOverlapTooThin = false;
    m_bInputsOnlyTouch = false;
    m_bInputsCoincide = false;
    m_bInputsNested = false;
    m_bInputsApart = false;
    m_bResultUnsound = false;
    m_bLevelUnsound = false;
    m_bJoinFailed = false;
    m_bCutKeptNothing = false;
    m_bFacesInOnePlane = false;
    m_vRefusedJoins.clear();
    m_sJoinedAgain.clear();
    std::fill(std::begin(m_bKeptBoundaryMeasured), std::end(m_bKeptBoundaryMeasured), false);
    if (m_pTarget && m_pTool && m_pTarget->GetMesh() != nullptr && m_pTool->GetMesh() != nullptr) {
        MeasureInputs();
    }
    return true;
}

bool MeshBoolean::PrepareLevels(ProgressMonitor* pMonitor)
{
    // Without both inputs there is nothing to compute.
    if (!m_pTarget || !m_pTool || m_pTarget->GetMesh() == nullptr || m_pTool->GetMesh() == nullptr) {
        DebugPrintf("[MeshBoolean::Validate] missing input surface\n");
        return false;
    }
    if (ReportStep(pMonitor, 1, 1, "Level %1 - Computing Intersection...")) {
        return false;
    }
    ValidateIntersection();
    ComputeEdgeStatistics();
    if (m_bCoarseInputs && !m_bUseIntersectionCurves) {
        // Without the intersection curve as the seam, the join of the long
        // bands that coarse inputs give folds over itself: coarse inputs
        // always join along it (few triangles, so the second run is cheap).
        ValidateIntersection(true);
    }
    return true;
}

MeshBoolean::LevelOutcome MeshBoolean::RunLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times)
{
    m_nLevelsTried = nLevel;
    if (m_nVerbosity > 0) {
        DebugPrintf("[MeshBoolean::Validate] iteration %d\n", nLevel - 1);
    }
    RefineLevel(nLevel, pMonitor, times);
    if (IsCancelled(pMonitor)) {
        m_eLastResult = Cancelled;
        return LevelCancelled;
    }
    if (!m_bRefinementValid) {
        return LevelNoRefinement;
    }
    InitializeLevel(nLevel, pMonitor, times);
    if (IsCancelled(pMonitor)) {
        m_eLastResult = Cancelled;
        return LevelCancelled;
    }
    const bool bHopeless = JoinLevel(nLevel, pMonitor, times);
    if (IsCancelled(pMonitor)) {
        // A join finished just before the cancel is not a result: the
        // state is Cancelled, so Validate must keep answering false.
        m_bJoined = false;
        m_eLastResult = Cancelled;
        return LevelCancelled;
    }
    if (m_bJoined && !PreviewIsPlausible()) {
        // A join that dropped a kept part or turned one inside out is no
        // result: the next level is tried.
        m_bJoined = false;
        m_bLevelUnsound = true;
        NoteRefusedJoin("the preview's volume");
    }
    if (m_bJoined) {
        m_eLastResult = Success;
        return LevelJoined;
    }
    return bHopeless ? LevelHopeless : LevelRetry;
}

void MeshBoolean::RefineLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times)
{
    if (m_bRefinementValid) {
        return;
    }
    ReportStep(pMonitor, (unsigned)nLevel, 2, "Level %1 - Refining...");
    BooleanStepTimer timer("  [MeshBoolean::Validate] UpdateRefinement() time: %f\n", m_nVerbosity > 0, &times.dMesh);
    m_bKeptLevelTaken = false;
    UpdateRefinement(pMonitor);
    m_bOperationInitialized = false;
}

void MeshBoolean::InitializeLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times)
{
    if (m_bOperationInitialized) {
        return;
    }
    ReportStep(pMonitor, (unsigned)nLevel, 3, "Level %1 - Annihilation...");
    BooleanStepTimer timer("  [MeshBoolean::Validate] InitializeOperation() time: %f\n", m_nVerbosity > 0,
                           &times.dMesh);
    m_bJoined = false;
    if (m_bKeptLevelTaken) {
        // A join again at the level kept: its cut as it was made.
        RestoreKeptCut();
        m_bKeptLevelTaken = false;
        m_bOperationInitialized = true;
        return;
    }
    m_bOperationInitialized = InitializeOperation(m_nOperationType);
    if (!m_bOperationInitialized) {
        DebugPrintf("[MeshBoolean::Validate] InitializeOperation failed\n");
        NoteRefusedJoin("the cut failed");
    } else {
        KeepLevelCut();
    }
}

bool MeshBoolean::JoinLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times)
{
    if (!m_bOperationInitialized || m_bJoined) {
        return false;
    }
    BooleanStepTimer timer(nullptr, false, &times.dJoin);
    {
        BooleanStepTimer matching("    [MeshBoolean::Validate] FindJoinLoopPairs() time: %f\n", m_nVerbosity > 1);
        ReportStep(pMonitor, (unsigned)nLevel, 4, "Level %1 - Matching Loops...");
        m_UnmatchedTargetLoops.clear();
        m_UnmatchedToolLoops.clear();
        const int r = FindJoinLoopPairs();
        matching.Stop();
        if (r != AllLoopsPaired) {
            DebugPrintf("[MeshBoolean::Validate] FindJoinLoopPairs failed\n");
            char sWhy[128];
            if (r == SomeLoopsUnpaired) {
                std::snprintf(sWhy, sizeof(sWhy), "%d of %d target and %d of %d tool loops unpaired",
                              (int)m_UnmatchedTargetLoops.size(), (int)m_TargetLoops.size(),
                              (int)m_UnmatchedToolLoops.size(), (int)m_ToolLoops.size());
            } else {
                std::snprintf(sWhy, sizeof(sWhy), "%d target and %d tool loops not paired",
                              (int)m_TargetLoops.size(), (int)m_ToolLoops.size());
            }
            NoteRefusedJoin(sWhy);
            return r == LoopCountsTooDifferent;
        }
    }
    ReportStep(pMonitor, (unsigned)nLevel, 5, "Level %1 - Joining...");
    BooleanStepTimer joining("    [MeshBoolean::Validate] JoinSurfaces() time: %f\n", m_nVerbosity > 1);
    if (JoinSurfaces(false, nullptr)) {
        m_bJoined = true;
    } else {
        DebugPrintf("[MeshBoolean::Validate] JoinSurfaces failed\n");
        NoteRefusedJoin("the merge failed");
    }
    return false;
}

void MeshBoolean::NoteRefusedJoin(const std::string& sWhy)
{
    m_vRefusedJoins.push_back("level " + std::to_string(m_nLevelsTried) +
                              (m_sJoinedAgain.empty() ? std::string() : ", " + m_sJoinedAgain) + ": " + sWhy);
}

bool MeshBoolean::NextLevel(int nLevel)
{
    if (nLevel - 1 >= m_nMaxRefineDepth) {
        return false;
    }
    m_nRefineSteps += 1;
    m_fTargetEdgeLength *= 0.75f;
    m_bRefinementValid = false;
    return true;
}

bool MeshBoolean::Validate_CompleteFastPreview(ProgressMonitor* pMonitor)
{
    if (!m_bFastPreview || !m_bJoined) {
        return false;
    }
    if (!m_bTrackChanges || !m_pChangeTracker) {
        lgASSERT_AS(false, "false");
    }
    if (m_bInputsCoincide) {
        // The target as it is: nothing to join or reduce.
        m_bFastPreview = false;
        return true;
    }
    BooleanStepTimer total("[MeshBoolean::Validate_CompleteFastPreview] Total Time: %f\n", m_nVerbosity > 0);
    if (m_nVerbosity > 0) {
        DebugPrintf("[MeshBoolean::Validate_CompleteFastPreview]\n");
    }
    if (!JoinSurfaces(true, pMonitor)) {
        DebugPrintf("[MeshBoolean::Validate_CompleteFastPreview] JoinSurfaces update failed\n");
    }
    if (m_nVerbosity > 0) {
        DebugPrintf("  [MeshBoolean::Validate] JoinSurfaces() time: %f\n", total.Elapsed());
    }
    if (IsCancelled(pMonitor)) {
        total.Discard();
        return false;
    }
    if (m_bPostReduce) {
        ReduceRefinedRegions(pMonitor);
    }
    m_bFastPreview = false;
    if (m_nVerbosity > 0) {
        double dMin = 0.0, dMax = 0.0, dMean = 0.0, dVariance = 0.0, dDeviation = 0.0;
        m_pMerge->GetLoopEdgeStatistics(dMin, dMax, dMean, dVariance, dDeviation);
        DebugPrintf("  [MeshBoolean] final boundary loop stats:  target %f  edge min %f   max %f   avg %f  variance %f  "
                    "stddev %f\n",
                    m_fTargetEdgeLength, dMin, dMax, dMean, dVariance, dDeviation);
    } else {
        total.Discard();
    }
    return true;
}

void MeshBoolean::GetUnmatchedLoops(std::vector<PolyLoop3<float>>& vTargetLoops,
                                    std::vector<PolyLoop3<float>>& vToolLoops) const
{
    auto fill = [](const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops,
                   const std::vector<unsigned>& vIndices, std::vector<PolyLoop3<float>>& vOut) {
        vOut.resize(vIndices.size());
        for (size_t k = 0; k < vIndices.size(); ++k) {
            vOut[k].Clear();
            if (vIndices[k] >= vLoops.size()) {
                continue;
            }
            for (unsigned v : vLoops[vIndices[k]]) {
                Wm4::Vector3f p = Wm4::Vector3f::ZERO;
                if (mesh.IsVertex(v)) {
                    mesh.GetVertex(v, p);
                }
                vOut[k].AppendVertex(p);
            }
        }
    };
    fill(m_TargetMesh, m_TargetLoops, m_UnmatchedTargetLoops, vTargetLoops);
    fill(m_ToolMesh, m_ToolLoops, m_UnmatchedToolLoops, vToolLoops);
}

std::vector<UVLayerMesh*> MeshBoolean::LayerPointers(std::vector<UVLayerMesh>& vLayers)
{
    std::vector<UVLayerMesh*> vOut;
    for (UVLayerMesh& layer : vLayers) {
        vOut.push_back(&layer);
    }
    return vOut;
}

}  // namespace xgm
