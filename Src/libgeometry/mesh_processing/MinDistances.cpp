/*
 * Each of the three jobs asks the target's octree for the closest point to one source vertex, edge
 * or triangle per block and writes the result into the entry with the same index. The Compute
 * methods size the array and build the octree before the job starts, so blocks share no growing
 * state. The Accumulate methods run afterwards and fold vertex or edge entries, from this object
 * or from one computed with the surfaces swapped, into the triangle array. The distance queries
 * then read the arrays as they stand, and FLT_MAX as the no-result marker runs through all of
 * these steps.
 */
#include "mesh_processing/MinDistances.h"

#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "base/DebugGeometry.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Segment3.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

constexpr unsigned kInvalid = IMesh::InvalidID;

// FLT_MAX loses every strict less-than test, so an entry without a result drops out of a minimum
// by itself. A search for a maximum has to exclude it explicitly.
MinDistances::VertexDistance InvalidVertexDistance()
{
    return MinDistances::VertexDistance{FLT_MAX, V3f(0.0f, 0.0f, 0.0f), kInvalid};
}

MinDistances::SimplexDistance InvalidSimplexDistance()
{
    return MinDistances::SimplexDistance{FLT_MAX, V3f(0.0f, 0.0f, 0.0f), V3f(0.0f, 0.0f, 0.0f), kInvalid};
}

// The comparison is strict in both directions, so a tie keeps the current value. With a current
// value of 0.5, a candidate of 0.3 wins only when keeping the minimum, 0.7 only when keeping the
// maximum, and 0.5 never.
bool IsBetter(float fCandidate, float fCurrent, bool bKeepMinimum)
{
    return bKeepMinimum ? fCandidate < fCurrent : fCandidate > fCurrent;
}

float Distance(const V3f& a, const V3f& b)
{
    return (a - b).Length();
}

// The octree is built on the calling thread before any worker queries it.
bool EnsureOctree(GSurface& surface)
{
    IMeshOctree& octree = surface.GetOctree();
    if (octree.IsEmpty()) {
        octree.Rebuild();
    }
    // An octree that is still empty after the rebuild is not an error here: TakeSurfaces tests for
    // it again and the blocks then leave their entries invalid.
    return !octree.IsEmpty();
}

// Empties the array, and with both surfaces sizes it to the source id bound
// (every entry invalid) and runs the job through the manager, or through a
// calling-thread manager when there is none.
template <class Job, class Entry>
void RunDistanceJob(MinDistances& data, std::vector<Entry>& vDistances, unsigned (VFTriangleMesh::*GetMaxID)() const,
                    const Entry& invalid, IParallelJobManager* pManager)
{
    // Clearing comes before the surface check so that results of an earlier run do not survive a
    // call without both surfaces.
    vDistances.clear();
    if (data.GetSource() == nullptr || data.GetTarget() == nullptr) {
        return;
    }
    // The array gets its final size before the job runs. Blocks write straight into their own
    // entries, so resizing it during the run would invalidate the references they hold. The bound
    // also counts free ids, whose entries simply stay invalid.
    vDistances.resize((data.GetSource()->GetMesh()->*GetMaxID)(), invalid);
    EnsureOctree(*data.GetTarget());
    Job job(&data);
    if (pManager != nullptr) {
        pManager->RunJob(&job, nullptr);
    } else {
        TrivialParallelJobManager local;
        local.RunJob(&job, nullptr);
    }
}

// An edge or triangle entry: reset, then, unless bSkip, filled from
// query(vSource, vTarget, tNearest), which finds the closest pair of points
// between the source element and the target.
template <class Query>
void ComputeSimplexDistance(MinDistances::SimplexDistance& entry, bool bSkip, Query query)
{
    // Only the distance and the triangle id are reset. Without a result the two points keep
    // whatever they held, so readers must check fDistance before using them.
    entry.fDistance = FLT_MAX;
    entry.nTriangle = kInvalid;
    if (bSkip) {
        return;
    }
    V3f vSource, vTarget;
    unsigned tNearest = kInvalid;
    // A query that reports success but names no triangle counts as no result, which keeps a finite
    // distance and a valid triangle id together in an entry.
    if (query(vSource, vTarget, tNearest) && tNearest != kInvalid) {
        entry.vSource = vSource;
        entry.vTarget = vTarget;
        entry.nTriangle = tNearest;
        entry.fDistance = Distance(vSource, vTarget);
    }
}

// The source triangle entry that a reverse result for source triangle tID
// would replace: null when tID is not a triangle of the source or within the
// array, or when fDistance does not improve on the entry.
MinDistances::SimplexDistance* ReverseTarget(std::vector<MinDistances::SimplexDistance>& vDistancesT,
                                             const VFTriangleMesh& source, unsigned tID, float fDistance,
                                             bool bKeepMinimum)
{
    // Reverse entries without a result carry the invalid triangle id and are dropped here, which
    // is why the reverse loops need no FLT_MAX test of their own. The range check protects the
    // array access below.
    if (tID == kInvalid || !source.IsTriangle(tID) || tID >= vDistancesT.size()) {
        return nullptr;
    }
    MinDistances::SimplexDistance& tri = vDistancesT[tID];
    return IsBetter(fDistance, tri.fDistance, bKeepMinimum) ? &tri : nullptr;
}

// The extreme valid entry over vertices, then edges, then triangles: an entry
// replaces the current one when better(distance, current) holds, so the
// earliest of equal values wins. Kind NoKind (index untouched) when nothing
// replaced fStart.
template <class Better>
float FindExtremeDistance(const MinDistances& data, float fStart, Better better, unsigned* pIndex, int* pKind)
{
    // The start value is also what the caller gets back when nothing beats it. Since the maximum
    // starts at 0 and compares strictly, entries of exactly 0 never set the kind or the index.
    float fExtreme = fStart;
    int nKind = MinDistances::NoKind;
    unsigned nIndex = 0;
    auto Visit = [&](float fDistance, unsigned i, int k) {
        if (better(fDistance, fExtreme)) {
            fExtreme = fDistance;
            nIndex = i;
            nKind = k;
        }
    };
    for (size_t i = 0; i < data.vDistancesV.size(); ++i) {
        Visit(data.vDistancesV[i].fDistance, static_cast<unsigned>(i), MinDistances::VertexKind);
    }
    for (size_t i = 0; i < data.vDistancesE.size(); ++i) {
        Visit(data.vDistancesE[i].fDistance, static_cast<unsigned>(i), MinDistances::EdgeKind);
    }
    for (size_t i = 0; i < data.vDistancesT.size(); ++i) {
        Visit(data.vDistancesT[i].fDistance, static_cast<unsigned>(i), MinDistances::TriangleKind);
    }
    if (pKind != nullptr) {
        *pKind = nKind;
    }
    // The index has a meaning only together with the kind, since it counts within the vertex, edge
    // or triangle array. Callers should therefore look at the kind before using it.
    if (pIndex != nullptr && nKind != MinDistances::NoKind) {
        *pIndex = nIndex;
    }
    return fExtreme;
}

}  // namespace

// ---- Jobs -------------------------------------------------------------------------------

void MinDistances_ComputeDistancesJobBase::TakeSurfaces()
{
    // Taking shared references keeps both surfaces alive for the job's lifetime, even if
    // SetSurfaces is called on the data object meanwhile. Each Begin calls this first, because the
    // blocks read pFrom, pTo and the empty flag.
    pFrom = pData->GetSource();
    pTo = pData->GetTarget();
    // Workers must never build the octree themselves: an octree without a
    // root here belongs to an empty target.
    m_bTargetEmpty = pTo == nullptr || pTo->GetOctree().IsEmpty();
}

void MinDistances_ComputeDistancesVTJob::Begin()
{
    TakeSurfaces();
    // Begin dereferences the source without a null check. RunDistanceJob ensures that by returning
    // early unless both surfaces are set; code that runs a job directly must do the same and size
    // the array first.
    lgASSERT(pData->vDistancesV.size() >= pFrom->GetMesh()->GetMaxVertexID());
}

unsigned MinDistances_ComputeDistancesVTJob::NumBlocks()
{
    // One block per array slot, free ids included; ProcessBlock has to filter those out itself.
    return static_cast<unsigned>(pData->vDistancesV.size());
}

void MinDistances_ComputeDistancesVTJob::ProcessBlock(IBlockData*, unsigned i)
{
    MinDistances::VertexDistance& entry = pData->vDistancesV[i];
    // The entry is made invalid before any early return, so a free id, an empty target or a failed
    // search all end in the same state.
    entry = InvalidVertexDistance();
    const VFTriangleMesh& mesh = *pFrom->GetMesh();
    if (m_bTargetEmpty || !mesh.IsVertex(i)) {
        return;
    }
    V3f vPosition;
    mesh.GetVertex(i, vPosition);
    V3f vNearest;
    unsigned tNearest = kInvalid;
    if (!pTo->GetOctree().FindNearestPoint(vPosition, vNearest, tNearest)) {
        return;
    }
    entry.vNearest = vNearest;
    entry.nTriangle = tNearest;
    entry.fDistance = Distance(vPosition, vNearest);
}

void MinDistances_ComputeDistancesETJob::Begin()
{
    TakeSurfaces();
    lgASSERT(pData->vDistancesE.size() >= pFrom->GetMesh()->GetMaxEdgeID());
}

unsigned MinDistances_ComputeDistancesETJob::NumBlocks()
{
    return static_cast<unsigned>(pData->vDistancesE.size());
}

void MinDistances_ComputeDistancesETJob::ProcessBlock(IBlockData*, unsigned i)
{
    const VFTriangleMesh& mesh = *pFrom->GetMesh();
    // The skip condition is evaluated before the query runs, so the edge's vertices are read only
    // for a live edge. The lambda can capture by reference because it is called before
    // ComputeSimplexDistance returns.
    ComputeSimplexDistance(pData->vDistancesE[i], m_bTargetEmpty || !mesh.IsEdge(i),
                           [&](V3f& vSource, V3f& vTarget, unsigned& tNearest) {
                               V3f v[2];
                               mesh.GetEdgeVertices(i, v);
                               const Wm4::Segment3f segment = MakeSegment3(v[0], v[1]);
                               return pTo->GetOctree().FindNearestTriangleToSegment(segment, vSource, vTarget,
                                                                                    tNearest);
                           });
}

void MinDistances_ComputeDistancesTTJob::Begin()
{
    TakeSurfaces();
    lgASSERT(pData->vDistancesT.size() >= pFrom->GetMesh()->GetMaxTriangleID());
}

unsigned MinDistances_ComputeDistancesTTJob::NumBlocks()
{
    return static_cast<unsigned>(pData->vDistancesT.size());
}

void MinDistances_ComputeDistancesTTJob::ProcessBlock(IBlockData*, unsigned i)
{
    const VFTriangleMesh& mesh = *pFrom->GetMesh();
    // Same scheme as for edges, with the three corners of the source triangle. The pair found may
    // lie inside the triangle, so this distance can be smaller than those of its corners and
    // edges.
    ComputeSimplexDistance(pData->vDistancesT[i], m_bTargetEmpty || !mesh.IsTriangle(i),
                           [&](V3f& vSource, V3f& vTarget, unsigned& tNearest) {
                               V3f v[3];
                               mesh.GetTriVertices(i, v);
                               return pTo->GetOctree().FindNearestTriangleToTriangle(v[0], v[1], v[2], vSource,
                                                                                     vTarget, tNearest);
                           });
}

// ---- MinDistances ----------------------------------------------------------------------

MinDistances::MinDistances() = default;

// The result arrays are not touched, so they still describe the previous pair of surfaces until
// they are computed or initialised again.
void MinDistances::SetSurfaces(std::shared_ptr<GSurface> pSource, std::shared_ptr<GSurface> pTarget)
{
    m_pSource = std::move(pSource);
    m_pTarget = std::move(pTarget);
}

void MinDistances::ComputeVertexDistances(IParallelJobManager* pManager)
{
    RunDistanceJob<MinDistances_ComputeDistancesVTJob>(*this, vDistancesV, &VFTriangleMesh::GetMaxVertexID,
                                                       InvalidVertexDistance(), pManager);
}

void MinDistances::ComputeEdgeDistances(IParallelJobManager* pManager)
{
    RunDistanceJob<MinDistances_ComputeDistancesETJob>(*this, vDistancesE, &VFTriangleMesh::GetMaxEdgeID,
                                                       InvalidSimplexDistance(), pManager);
}

void MinDistances::ComputeTriangleDistances(IParallelJobManager* pManager)
{
    RunDistanceJob<MinDistances_ComputeDistancesTTJob>(*this, vDistancesT, &VFTriangleMesh::GetMaxTriangleID,
                                                       InvalidSimplexDistance(), pManager);
}

void MinDistances::InitializeTriangleDistances()
{
    // Without a source the array becomes empty rather than keeping old entries.
    vDistancesT.assign(m_pSource != nullptr ? m_pSource->GetMesh()->GetMaxTriangleID() : 0,
                       InvalidSimplexDistance());
}

bool MinDistances::PrepareTriangleArray(bool bReset)
{
    if (m_pSource == nullptr) {
        return false;
    }
    if (bReset) {
        InitializeTriangleDistances();
    }
    // Callers index the array with source triangle ids, so a size that differs from the id bound
    // stops them. To combine several folds, reset in the first call and pass false in the later
    // ones.
    return vDistancesT.size() == m_pSource->GetMesh()->GetMaxTriangleID();
}

void MinDistances::AccumulateVertexDistances(bool bReset, bool bKeepMinimum)
{
    if (!PrepareTriangleArray(bReset)) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSource->GetMesh();
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        const unsigned tID = *it;
        SimplexDistance& tri = vDistancesT[tID];
        unsigned nVertices[3];
        mesh.GetTriangle(tID, nVertices);
        for (unsigned vID : nVertices) {
            // The vertex array may be empty or shorter than the id bound, for instance when vertex
            // distances were never computed; such corners contribute nothing.
            if (vID >= vDistancesV.size()) {
                continue;
            }
            const VertexDistance& v = vDistancesV[vID];
            // An entry still at FLT_MAX takes the first value offered, since no distance could
            // exceed it when keeping the maximum. With corner distances 0.2, 0.5 and 0.3, keeping
            // the maximum takes 0.2, replaces it with 0.5 and ignores 0.3; keeping the minimum
            // stays at 0.2.
            if (tri.fDistance == FLT_MAX || IsBetter(v.fDistance, tri.fDistance, bKeepMinimum)) {
                tri.fDistance = v.fDistance;
                tri.nTriangle = v.nTriangle;
                tri.vTarget = v.vNearest;
                // The source point becomes the winning corner itself, so the line from vSource to
                // vTarget still matches fDistance.
                mesh.GetVertex(vID, tri.vSource);
            }
        }
    }
}

void MinDistances::AccumulateEdgeDistances(bool bReset, bool bKeepMinimum)
{
    if (!PrepareTriangleArray(bReset)) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSource->GetMesh();
    std::vector<unsigned> vTris;
    // The smaller of the two counts keeps both the mesh queries and the array reads in range when
    // the edge array is short or empty.
    const unsigned nEdges = std::min<unsigned>(mesh.GetMaxEdgeID(), static_cast<unsigned>(vDistancesE.size()));
    for (unsigned eID = 0; eID < nEdges; ++eID) {
        const SimplexDistance& e = vDistancesE[eID];
        if (!mesh.IsEdge(eID) || e.fDistance == FLT_MAX) {
            continue;
        }
        mesh.GetEdgeTriangles(eID, vTris);
        for (unsigned tID : vTris) {
            if (tID == kInvalid || tID >= vDistancesT.size()) {
                continue;
            }
            SimplexDistance& tri = vDistancesT[tID];
            if (tri.fDistance == FLT_MAX || IsBetter(e.fDistance, tri.fDistance, bKeepMinimum)) {
                // The whole entry can be copied because edge and triangle entries share a
                // direction: source point, target point and target triangle keep their roles.
                tri = e;
            }
        }
    }
}

// This expects reverse to have been computed with the surfaces swapped, which is not checked. Its
// entries are indexed by this object's target vertices, and its nTriangle names a triangle of this
// object's source. If target vertex 7 has its nearest point on source triangle 12 at distance 0.4,
// then entry 12 is the one offered 0.4.
void MinDistances::AccumulateReverseVertexDistances(const MinDistances& reverse, bool bReset, bool bKeepMinimum)
{
    if (!PrepareTriangleArray(bReset) || m_pTarget == nullptr) {
        return;
    }
    const VFTriangleMesh& source = *m_pSource->GetMesh();
    const VFTriangleMesh& target = *m_pTarget->GetMesh();
    for (auto it = target.BeginVertices(), itEnd = target.EndVertices(); it != itEnd; ++it) {
        const unsigned gID = *it;
        if (gID >= reverse.vDistancesV.size()) {
            continue;
        }
        const VertexDistance& r = reverse.vDistancesV[gID];
        SimplexDistance* pTri = ReverseTarget(vDistancesT, source, r.nTriangle, r.fDistance, bKeepMinimum);
        if (pTri == nullptr) {
            continue;
        }
        SimplexDistance& tri = *pTri;
        tri.fDistance = r.fDistance;
        // The roles swap: the reverse run's nearest point lies on this source, and the vertex it
        // started from lies on this target.
        tri.vSource = r.vNearest;
        target.GetVertex(gID, tri.vTarget);
        IMesh::VtxNbrIterator vit;
        vit.vID = gID;
        target.BeginVtxTriangles(vit);
        // A vertex has no single triangle, so the first one the iterator yields stands for it.
        tri.nTriangle = target.GetNextVtxTriangle(vit);
    }
}

void MinDistances::AccumulateReverseEdgeDistances(const MinDistances& reverse, bool bReset, bool bKeepMinimum)
{
    if (!PrepareTriangleArray(bReset) || m_pTarget == nullptr) {
        return;
    }
    const VFTriangleMesh& source = *m_pSource->GetMesh();
    const VFTriangleMesh& target = *m_pTarget->GetMesh();
    const unsigned nEdges = std::min<unsigned>(target.GetMaxEdgeID(), static_cast<unsigned>(reverse.vDistancesE.size()));
    for (unsigned gID = 0; gID < nEdges; ++gID) {
        if (!target.IsEdge(gID)) {
            continue;
        }
        const SimplexDistance& r = reverse.vDistancesE[gID];
        // Several target edges can name the same source triangle; each is compared with what
        // earlier ones left there, so the best one remains.
        SimplexDistance* pTri = ReverseTarget(vDistancesT, source, r.nTriangle, r.fDistance, bKeepMinimum);
        if (pTri == nullptr) {
            continue;
        }
        SimplexDistance& tri = *pTri;
        tri.fDistance = r.fDistance;
        // Source and target points are exchanged for the same reason as in the vertex version,
        // while the distance is the same in either direction.
        tri.vSource = r.vTarget;
        tri.vTarget = r.vSource;
        unsigned nVertices[2], nTriangles[2];
        target.GetEdge(gID, nVertices, nTriangles);
        // The target triangle is taken from the edge's first triangle slot, as either neighbour
        // contains the point on the edge.
        tri.nTriangle = nTriangles[0];
    }
}

float MinDistances::GetMinimumDistance(unsigned* pIndex, int* pKind) const
{
    return FindExtremeDistance(
        *this, FLT_MAX, [](float fDistance, float fMin) { return fDistance < fMin; }, pIndex, pKind);
}

float MinDistances::GetMaximumDistance(unsigned* pIndex, int* pKind) const
{
    // FLT_MAX is rejected first, otherwise a single entry without a result would become the
    // maximum.
    return FindExtremeDistance(
        *this, 0.0f, [](float fDistance, float fMax) { return fDistance != FLT_MAX && fDistance > fMax; }, pIndex,
        pKind);
}

float MinDistances::GetVertexDistance(unsigned vID, int nKind) const
{
    if (m_pSource == nullptr) {
        return FLT_MAX;
    }
    const VFTriangleMesh& mesh = *m_pSource->GetMesh();
    if (!mesh.IsVertex(vID)) {
        return FLT_MAX;
    }
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    float fMax = 0.0f;
    switch (nKind) {
    case 0:
        // A live vertex id lies below the id bound, so comparing the array size with the bound is
        // enough to make the access valid.
        return vDistancesV.size() >= mesh.GetMaxVertexID() ? vDistancesV[vID].fDistance : FLT_MAX;
    case 1:
        if (vDistancesE.size() < mesh.GetMaxEdgeID()) {
            return FLT_MAX;
        }
        mesh.BeginVtxEdges(it);
        for (unsigned eID = mesh.GetNextVtxEdge(it); eID != kInvalid; eID = mesh.GetNextVtxEdge(it)) {
            // An edge without a result raises the maximum to FLT_MAX, so one such edge marks the
            // whole vertex as having none. A vertex with no edges gives 0.
            fMax = std::max(fMax, vDistancesE[eID].fDistance);
        }
        return fMax;
    case 2:
        if (vDistancesT.size() < mesh.GetMaxTriangleID()) {
            return FLT_MAX;
        }
        mesh.BeginVtxTriangles(it);
        for (unsigned tID = mesh.GetNextVtxTriangle(it); tID != kInvalid; tID = mesh.GetNextVtxTriangle(it)) {
            fMax = std::max(fMax, vDistancesT[tID].fDistance);
        }
        return fMax;
    default:
        return FLT_MAX;
    }
}

void MinDistances::AddDebugGeometry(bool bVertices, bool bEdges, bool bTriangles, float fThreshold,
                                    bool bSpheres) const
{
    if (bVertices && m_pSource != nullptr) {
        const VFTriangleMesh& mesh = *m_pSource->GetMesh();
        for (size_t i = 0; i < vDistancesV.size(); ++i) {
            const VertexDistance& d = vDistancesV[i];
            // The negated comparison also skips a NaN distance. The liveness test matters because
            // the position is read from the mesh as it is now, not from the stored result.
            if (d.fDistance == FLT_MAX || !(d.fDistance > fThreshold) || !mesh.IsVertex(static_cast<unsigned>(i))) {
                continue;
            }
            V3f vPosition;
            mesh.GetVertex(static_cast<unsigned>(i), vPosition);
            lgDebugAddLineV(vPosition, d.vNearest, 1.0f, 0.0f, 0.0f);
            if (bSpheres) {
                lgDebugAddSphereV(vPosition, d.fDistance, 0.0f, 0.0f, 1.0f);
            }
        }
    }
    // Edge and triangle entries store both end points, so they can be drawn without the source
    // mesh.
    auto AddSimplices = [&](const std::vector<SimplexDistance>& v) {
        for (const SimplexDistance& d : v) {
            if (d.fDistance == FLT_MAX || !(d.fDistance > fThreshold)) {
                continue;
            }
            lgDebugAddLineV(d.vSource, d.vTarget, 0.0f, 1.0f, 0.0f);
            if (bSpheres) {
                lgDebugAddSphereV(d.vSource, d.fDistance, 0.0f, 0.0f, 1.0f);
            }
        }
    };
    if (bEdges) {
        AddSimplices(vDistancesE);
    }
    if (bTriangles) {
        AddSimplices(vDistancesT);
    }
}

// ---- Plane and ray helpers ---------------------------------------------------------------

float IntersectRayPlane(const Plane3f& plane, const V3f& vOrigin, const V3f& vDirection)
{
    // The result is signed and scales with the direction's length: for normal (0,0,1), constant 5,
    // origin (0,0,1) and direction (0,0,-2) it is (5 - 1) / -2 = -2, a hit behind the origin. Only
    // an exact zero counts as parallel, so nearly parallel rays can return very large values.
    const float fDenominator = plane.Normal.Dot(vDirection);
    if (fDenominator == 0.0f) {
        return FLT_MAX;
    }
    return (plane.Constant - plane.Normal.Dot(vOrigin)) / fDenominator;
}

}  // namespace xgm
