/*
 * Draws the boundary loops of two meshes toward each other in small steps and remeshes the
 * triangles around them. In one Compute, RunJoinStep works out the new positions, ApplyStep writes
 * them with matching UVs, ComputeRegions gathers the triangles to remesh, and DoRefineStep
 * remeshes each mesh and reads its loops back from the boundary. The loops read back are what the
 * next Compute moves, so vCurLoop carries the state from step to step. One MeshInfo per mesh
 * pointer lets several loops on a mesh share a single remeshing pass. Adding loops clears
 * m_bInitialized, so the next Compute runs Setup again.
 */
#include "mesh_processing/MeshBoundaryMerge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "base/DebugAssert.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/BorderEdgeCurveSet.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/NearestItemGrid.h"
#include "mesh_processing/NullBlockData.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/ParallelUtils.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4DistVector3Segment3.h"
#include "spatial/IMeshSpatialDS.h"

namespace xgm {

// Mode 0 takes fLength as an absolute edge length; any other mode takes it as a multiple of the
// mean loop edge length. Only the field for the chosen mode is written, the other keeps its value.
// With mode 1, fLength 0.8 and a mean of 2.5, DoRefineStep aims for edges of at most 2.0, and a
// collapse factor of 0.4 makes the lower limit 0.8.
void BoundaryStepParameters::Set(int nNewMode, float fLength, float fCollapse, float fSmoothing)
{
    nMode = nNewMode;
    if (nNewMode == 0) {
        fFixedLength = fLength;
    } else {
        fLengthScale = fLength;
    }
    fCollapseFactor = fCollapse;
    fSmoothingWeight = fSmoothing;
}

// Index and position of the list vertex nearest to p; false for an empty list.
bool FindNearestLoopVertex(const Wm4::Vector3f& p, const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                       Wm4::Vector3f& vNearest, unsigned& nIndex)
{
    float fNearestSqr = std::numeric_limits<float>::max();
    Wm4::Vector3f q;
    for (unsigned i = 0; i < (unsigned)vLoop.size(); ++i) {
        mesh.GetVertex(vLoop[i], q);
        float fDist = (q - p).SquaredLength();
        // The strict comparison keeps the lowest index when several vertices are equally near.
        if (fDist < fNearestSqr) {
            fNearestSqr = fDist;
            vNearest = q;
            nIndex = i;
        }
    }
    // Still at max means that no vertex was taken; vNearest and nIndex then keep whatever the
    // caller had in them.
    lgASSERT(fNearestSqr != std::numeric_limits<float>::max());
    return fNearestSqr != std::numeric_limits<float>::max();
}

namespace {

// The UV of the source layer at the surface point nearest to p: the nearest
// triangle's corner UVs mixed with the point's barycentric coordinates. False
// when no point is found or the source layer lacks that triangle.
bool SampleUVOnSurface(IMeshSpatialDS* pSurface, const UVLayerMesh& source, const Wm4::Vector3f& p,
                       Wm4::Vector2f& uv)
{
    Wm4::Vector3f q;
    unsigned tID = IMesh::InvalidID;
    const VFTriangleMesh* pBase = source.GetBaseMesh();
    // The triangle id found on the surface is used as an id in the source layer's base mesh, so
    // the surface must index triangles the same way as that mesh.
    if (pBase == nullptr || !pSurface->FindNearestPoint(p, q, tID) || !pBase->IsTriangle(tID) ||
        !source.IsTriangle(tID)) {
        return false;
    }
    unsigned c[3], e[3];
    pBase->GetTriangle(tID, c);
    source.GetTriangle(tID, e);
    Wm4::Vector3f a, b, d, ua, ub, ud;
    pBase->GetVertex(c[0], a);
    pBase->GetVertex(c[1], b);
    pBase->GetVertex(c[2], d);
    source.GetVertex(e[0], ua);
    source.GetVertex(e[1], ub);
    source.GetVertex(e[2], ud);
    Wm4::Vector3f e0 = b - a, e1 = d - a, r = q - a;
    // Barycentric weights from dot products. For a=(0,0,0), b=(2,0,0), d=(0,2,0) and q=(0.5,1,0):
    // d00=4, d01=0, d11=4, d20=1, d21=2, so fDenom=16, fV=4/16=0.25, fW=8/16=0.5, and the first
    // corner gets the remaining 0.25.
    float d00 = e0.Dot(e0), d01 = e0.Dot(e1), d11 = e1.Dot(e1), d20 = r.Dot(e0), d21 = r.Dot(e1);
    float fDenom = d00 * d11 - d01 * d01;
    // fDenom is the squared length of the cross product of the two edges, so it falls to zero for
    // a sliver or a collapsed triangle and the divisions below would blow up.
    if (std::fabs(fDenom) < 1e-20f) {
        return false;
    }
    float fV = (d11 * d20 - d01 * d21) / fDenom;
    float fW = (d00 * d21 - d01 * d20) / fDenom;
    Wm4::Vector3f m = (1.0f - fV - fW) * ua + fV * ub + fW * ud;
    uv = Wm4::Vector2f(m[0], m[1]);
    return true;
}

// Follows the vertices of one loop through a remeshing pass as a set.
class BoundaryLoopTracker
{
public:
    // Takes only ids that are live and on the boundary now, so it has to be built before the
    // remeshing pass starts to edit the mesh.
    BoundaryLoopTracker(VFTriangleMesh* pMesh, const std::vector<unsigned>& vLoop) : m_pMesh(pMesh)
    {
        for (unsigned v : vLoop) {
            if (m_pMesh->IsVertex(v) && m_pMesh->IsBoundaryVertex(v)) {
                m_Vertices.insert(v);
            }
        }
    }

    void Connect(MeshRefinement& refine)
    {
        m_vConnections.push_back(refine.EdgeSplitSignal.Connect([this](unsigned a, unsigned b, unsigned c) {
            // Two tracked ends are not enough: an interior edge can join two loop vertices across
            // a triangle, and its split point c does not belong to the loop. Asking whether a-c is
            // a boundary edge tells the two cases apart.
            if (Has(a) && Has(b) && m_pMesh->IsBoundaryEdge(a, c)) {
                m_Vertices.insert(c);
            }
        }));
        m_vConnections.push_back(refine.EdgeCollapseSignal.Connect([this](unsigned nKept, unsigned nRemoved) {
            // With both ends on the loop, the kept vertex goes on standing for it, and the removed
            // id must go because it no longer names a loop vertex.
            if (Has(nKept) && Has(nRemoved)) {
                m_Vertices.erase(nRemoved);
            }
        }));
        m_vConnections.push_back(
            refine.EdgeFlipSignal.Connect([this](unsigned, unsigned, unsigned c, unsigned d) {
                // A flip adds and removes no vertex, so the set needs no change; the handler only
                // reports an edge that ended up on the boundary.
                if (m_pMesh->IsBoundaryEdge(c, d)) {
                    DebugOutput("Something weird happened...flip created boundary edge??\n");
                }
            }));
        m_vConnections.push_back(
            refine.DegenerateTriangleSignal.Connect([this](unsigned a, unsigned b, unsigned c, unsigned) {
                // A corner of the removed triangle may live on in other triangles, so each one is
                // dropped only if the mesh no longer has it.
                RemoveDead(a);
                RemoveDead(b);
                RemoveDead(c);
            }));
    }

    // The handlers capture this tracker's address, so they must be cut before the tracker is
    // destroyed. Clearing the list makes a second call do nothing.
    void Disconnect()
    {
        for (SignalConnection& connection : m_vConnections) {
            connection.Disconnect();
        }
        m_vConnections.clear();
    }

    bool Has(unsigned v) const { return m_Vertices.count(v) != 0; }
    const std::set<unsigned>& Vertices() const { return m_Vertices; }

private:
    void RemoveDead(unsigned v)
    {
        if (Has(v) && !m_pMesh->IsVertex(v)) {
            m_Vertices.erase(v);
        }
    }

    VFTriangleMesh* m_pMesh;
    std::set<unsigned> m_Vertices;
    std::vector<SignalConnection> m_vConnections;
};

// The boundary loops through any of the vertices, each as
// MeshUtils::FindBoundaryLoops gives it over the whole mesh (the same first
// vertex and direction) and in its order: the same walk, over only the
// boundary edges that boundary edges connect to those at the vertices. A
// walk never leaves the edges so connected, and every boundary edge at a
// vertex it passes is among them, so it takes the same turns; the loops
// left out run through none of the vertices.
void FindBoundaryLoopsThrough(const VFTriangleMesh& mesh, const std::vector<unsigned>& vSeeds,
                              std::vector<std::vector<unsigned>>& vLoops)
{
    std::set<unsigned> remaining, reached;
    std::vector<unsigned> vStack;
    for (unsigned v : vSeeds) {
        // Dead seeds are skipped, and the insert into reached puts each vertex on the stack at
        // most once, however many trackers name it.
        if (mesh.IsVertex(v) && reached.insert(v).second) {
            vStack.push_back(v);
        }
    }
    // Flood fill along boundary edges, starting from the seeds. It ends because a vertex is
    // stacked only when first reached.
    while (!vStack.empty()) {
        const unsigned v = vStack.back();
        vStack.pop_back();
        IMesh::VtxNbrIterator it;
        it.vID = v;
        mesh.BeginVtxEdges(it);
        for (unsigned e = mesh.GetNextVtxEdge(it); e != IMesh::InvalidID; e = mesh.GetNextVtxEdge(it)) {
            // A boundary edge is met from both of its ends. The second time the insert fails, and
            // nothing is lost by skipping it, as its other end was handled at the first meeting.
            if (!mesh.IsBoundaryEdge(e) || !remaining.insert(e).second) {
                continue;
            }
            unsigned nEnds[2];
            mesh.GetEdgeV(e, nEnds);
            const unsigned w = nEnds[0] == v ? nEnds[1] : nEnds[0];
            if (reached.insert(w).second) {
                vStack.push_back(w);
            }
        }
    }
    MeshUtils::WalkBoundaryLoops(mesh, remaining, vLoops, "MeshBoundaryMerge::DoRefineStep");
}

// Keeps the ids that are in a set.
class TriangleSetValidityFunction : public ValidityFunction<unsigned>
{
public:
    explicit TriangleSetValidityFunction(const std::set<unsigned>& set) : m_Set(set) {}
    bool IsValid(const unsigned& nID) override { return m_Set.count(nID) != 0; }

private:
    const std::set<unsigned>& m_Set;
};

}  // namespace

// Whether moving vertex v to vTo turns none of its triangles over: each
// one's normal after the move against its normal before.
bool MoveTurnsNoTriangleOver(const VFTriangleMesh& mesh, unsigned v, const Wm4::Vector3f& vTo,
                             std::vector<unsigned>& vTris)
{
    // vTris is the caller's scratch list, passed in so that repeated calls can reuse its memory;
    // its old content is dropped.
    vTris.clear();
    mesh.GetVertexTriangles(v, vTris, false);
    for (unsigned t : vTris) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(t, p);
        const Wm4::Vector3f n0 = (p[1] - p[0]).Cross(p[2] - p[0]);
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            if (pTri[j] == v) {
                p[j] = vTo;
            }
        }
        const Wm4::Vector3f n1 = (p[1] - p[0]).Cross(p[2] - p[0]);
        // A dot product of zero counts as turned over, and the negated test also catches NaN. A
        // normal going from (0,0,4) to (0,0,-2) gives -8 and fails. A triangle that had no area
        // before the move gives 0, so it blocks every move of its vertices.
        if (!(n1.Dot(n0) > 0.0f)) {
            return false;
        }
    }
    return true;
}

// Moves one loop toward its partner: one block per loop vertex, each writing
// only its own entry of the new positions.
class MeshBoundaryMerge_JoinStepJob : public ISimpleBlockJob
{
public:
    MeshBoundaryMerge_JoinStepJob(MeshBoundaryMerge::LoopRecord* pLoop,
                                  const std::vector<const MeshBoundaryMerge::LoopRecord*>& vPartners, float fT,
                                  bool bPreserveGroupBoundaries, std::shared_ptr<std::vector<Wm4::Segment3f>> pSeam)
        : m_pLoop(pLoop), m_fT(fT), m_bPreserveGroupBoundaries(bPreserveGroupBoundaries), m_pSeam(std::move(pSeam))
    {
        // The seam and the partner's vertices stay put while the step runs:
        // index them once for the nearest-point lookups of every block.
        std::vector<Wm4::Vector3f> vLow, vHigh;
        // Each segment runs Extent to either side of Origin, so its length is twice Extent. The
        // grid gets one box per segment, in seam order, which makes an index it returns an index
        // into the seam. It is also given the mean segment length: lengths 2 and 4 give 3, and an
        // empty seam gives 0 instead of a division by zero.
        if (m_pSeam) {
            double fLength = 0.0;
            for (const Wm4::Segment3f& seg : *m_pSeam) {
                const Wm4::Vector3f a = seg.Origin - seg.Extent * seg.Direction;
                const Wm4::Vector3f b = seg.Origin + seg.Extent * seg.Direction;
                vLow.emplace_back(std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2]));
                vHigh.emplace_back(std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]));
                fLength += 2.0 * seg.Extent;
            }
            m_SeamGrid.Build(vLow, vHigh, m_pSeam->empty() ? 0.0f : static_cast<float>(fLength / m_pSeam->size()));
        }
        double fGaps = 0.0;
        size_t nGaps = 0;
        // All partner loops go into one point list, so a vertex can be drawn to whichever loop has
        // the nearest vertex.
        for (const MeshBoundaryMerge::LoopRecord* pPartner : vPartners) {
            const VFTriangleMesh& partner = *pPartner->pMesh;
            const std::vector<unsigned>& vLoop = pPartner->vCurLoop;
            for (size_t i = 0; i < vLoop.size(); ++i) {
                Wm4::Vector3f q;
                partner.GetVertex(vLoop[i], q);
                // Starting at the second vertex keeps the jump from one partner's last point to
                // the next partner's first out of the mean. The closing edge is not counted
                // either: a loop of four vertices adds three gaps.
                if (i > 0) {
                    fGaps += (q - m_vPartnerPoints.back()).Length();
                    ++nGaps;
                }
                m_vPartnerPoints.push_back(q);
            }
        }
        // A point is its own box, so the same list serves as low and high corners.
        m_PartnerGrid.Build(m_vPartnerPoints, m_vPartnerPoints,
                            nGaps > 0 ? static_cast<float>(fGaps / nGaps) : 0.0f);
    }

    // Without partner points there is no block to run and vNewPositions is left unfilled;
    // RunJoinStep checks HasPartners and puts the current positions there instead.
    unsigned NumBlocks() override { return m_vPartnerPoints.empty() ? 0u : (unsigned)m_pLoop->vCurLoop.size(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<NullBlockData>(); }
    bool HasPartners() const { return !m_vPartnerPoints.empty(); }

    // Finds the target of loop vertex i from positions alone and leaves the mesh as it is. The
    // caller must have sized vNewPositions to vCurLoop first, because blocks write by index and
    // may run at the same time.
    void ProcessBlock(IBlockData*, unsigned i) override
    {
        const VFTriangleMesh& mesh = *m_pLoop->pMesh;
        unsigned v = m_pLoop->vCurLoop[i];
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        // With a seam, the vertex first goes halfway to its nearest seam point whatever m_fT is,
        // and the partner search starts from there. A vertex at 0 with the seam at 4, a partner
        // vertex at 8 and m_fT 0.5 goes to 2, then 6 * 0.5 * 0.5 = 1.5 further, to 3.5.
        if (m_pSeam && !m_pSeam->empty()) {
            // FindNearestPointOnSegments over the seam, through its grid.
            const std::vector<Wm4::Segment3f>& vSeam = *m_pSeam;
            Wm4::Vector3f q = p;
            float fBest;
            const long nSegment = m_SeamGrid.Find(
                p,
                [&](size_t n) {
                    Wm4::DistVector3Segment3f dist(p, vSeam[n]);
                    // Get does the computation that fills in the closest point, so it has to come
                    // before GetClosestPoint1.
                    dist.Get();
                    return (dist.GetClosestPoint1() - p).SquaredLength();
                },
                fBest);
            if (nSegment >= 0) {
                Wm4::DistVector3Segment3f dist(p, vSeam[static_cast<size_t>(nSegment)]);
                dist.Get();
                q = dist.GetClosestPoint1();
            }
            p = (p + q) * 0.5f;
        }
        // FindNearestLoopVertex over the partner's loop, through its grid.
        Wm4::Vector3f w = p;
        float fNearest;
        const long nVertex = m_PartnerGrid.Find(
            p, [&](size_t n) { return (m_vPartnerPoints[n] - p).SquaredLength(); }, fNearest);
        lgASSERT(nVertex >= 0 || m_vPartnerPoints.empty());
        if (nVertex >= 0) {
            w = m_vPartnerPoints[static_cast<size_t>(nVertex)];
        }
        Wm4::Vector3f vTarget = p;
        Wm4::Vector3f d = w - p;
        float fLen = d.Length();
        // Each side covers half the gap times m_fT, because the partner comes the other way: with
        // a gap of 8 and m_fT 1, two vertices nearest to each other both move 4 and meet. At a
        // distance near zero the division is skipped and the vertex stays at p.
        if (fLen > 1e-6f) {
            vTarget = p + (d / fLen) * (fLen * 0.5f * m_fT);
        }
        // A vertex between triangle groups follows the border curves and is not projected, since
        // the surface projection could pull it off the border. Other vertices go to the surface,
        // or keep the plain target if no nearest point is found.
        if (m_bPreserveGroupBoundaries && mesh.IsGroupBoundaryVertex(v)) {
            vTarget = SnapToBorderCurves(v, vTarget);
        } else if (m_pLoop->pProjectSurf != nullptr) {
            Wm4::Vector3f vNearest;
            unsigned tNearest = 0;
            if (m_pLoop->pProjectSurf->FindNearestPoint(vTarget, vNearest, tNearest)) {
                vTarget = vNearest;
            }
        }
        m_pLoop->vNewPositions[i] = vTarget;
    }

private:
    // A vertex can lie on several group borders. Each border edge at it names a pair of groups,
    // the curve for that pair is asked for its nearest point, and the point closest to the target
    // wins. Without curves, or without such an edge, the target comes back unchanged.
    Wm4::Vector3f SnapToBorderCurves(unsigned v, const Wm4::Vector3f& vTarget) const
    {
        const VFTriangleMesh& mesh = *m_pLoop->pMesh;
        if (!m_pLoop->pBorderCurves) {
            return vTarget;
        }
        std::vector<unsigned> vEdges;
        mesh.GetVertexEdges(v, vEdges, false);
        Wm4::Vector3f vBest = vTarget;
        float fBest = std::numeric_limits<float>::max();
        for (unsigned eID : vEdges) {
            if (!mesh.IsGroupBoundaryEdge(eID)) {
                continue;
            }
            int nGroups[2] = {0, 0};
            mesh.GetEdgeTriangleGroups(eID, nGroups);
            // Starting q at the target gives it a defined value: a lookup that leaves it alone
            // yields distance 0 and the unsnapped target.
            Wm4::Vector3f q = vTarget;
            m_pLoop->pBorderCurves->FindNearestPoint(vTarget, (unsigned)nGroups[0], (unsigned)nGroups[1], q);
            float fDist = (q - vTarget).SquaredLength();
            if (fDist < fBest) {
                fBest = fDist;
                vBest = q;
            }
        }
        return vBest;
    }

    MeshBoundaryMerge::LoopRecord* m_pLoop;
    float m_fT;
    bool m_bPreserveGroupBoundaries;
    std::shared_ptr<std::vector<Wm4::Segment3f>> m_pSeam;
    NearestItemGrid m_SeamGrid;
    // Copies of the partners' positions, taken when the job is built. The blocks read these and
    // not the partner meshes; m_PartnerGrid returns indices into this list.
    std::vector<Wm4::Vector3f> m_vPartnerPoints;
    NearestItemGrid m_PartnerGrid;
};

MeshBoundaryMerge::MeshBoundaryMerge() = default;
MeshBoundaryMerge::~MeshBoundaryMerge() = default;

// Call this before the mesh gets its first loop: GetMeshInfo copies the pointer when it creates
// the mesh's record, and DoRefineStep uses that copy. ApplyStep looks in this map each time.
void MeshBoundaryMerge::SetChangeTracker(VFTriangleMesh* pMesh, MeshChangeTracker* pTracker)
{
    m_Trackers[pMesh] = pTracker;
}

// Calls add up. The set limits the region of the first step only, since later steps are held to
// the region refined before; a mesh with no entry here is not limited.
void MeshBoundaryMerge::AddAllowedRefineTriangles(VFTriangleMesh* pMesh, const std::vector<unsigned>& vTriangles)
{
    m_AllowedTriangles[pMesh].insert(vTriangles.begin(), vTriangles.end());
}

void MeshBoundaryMerge::SetStepParameters(int nMode, float fLength, float fCollapseFactor, float fSmoothingWeight)
{
    m_Params.Set(nMode, fLength, fCollapseFactor, fSmoothingWeight);
}

// Finds or creates the record of a mesh. The tracker and the UV layers are taken only by the call
// that creates it; UV layers passed later for the same mesh are ignored. Records sit behind
// unique_ptr, so the reference stays valid when more meshes are added.
MeshBoundaryMerge::MeshInfo& MeshBoundaryMerge::GetMeshInfo(VFTriangleMesh* pMesh,
                                                            const std::vector<UVLayerMesh*>* pUVLayers)
{
    std::unique_ptr<MeshInfo>& pInfo = m_MeshInfos[pMesh];
    if (!pInfo) {
        pInfo = std::make_unique<MeshInfo>();
        pInfo->pMesh = pMesh;
        auto it = m_Trackers.find(pMesh);
        pInfo->pTracker = (it != m_Trackers.end()) ? it->second : nullptr;
        if (pUVLayers != nullptr) {
            pInfo->vUVLayers = *pUVLayers;
        }
    }
    return *pInfo;
}

// Resets the working state of a loop from vLoop, which stays as given while vCurLoop changes with
// every step. The mean edge length is measured here only, so the target edge length does not drift
// as the loop moves.
void MeshBoundaryMerge::InitializeLoop(LoopRecord& loop)
{
    size_t n = loop.vLoop.size();
    double dSum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        Wm4::Vector3f a, b;
        loop.pMesh->GetVertex(loop.vLoop[i], a);
        // The modulo closes the loop: with n = 4, the last pass measures from vertex 3 back to
        // vertex 0. A single vertex is paired with itself and gives a mean of 0.
        loop.pMesh->GetVertex(loop.vLoop[(i + 1) % n], b);
        dSum += (b - a).Length();
    }
    loop.fMeanEdgeLength = (n > 0) ? (float)(dSum / (double)n) : 0.0f;
    loop.vCurLoop = loop.vLoop;
    loop.vNewPositions.assign(n, Wm4::Vector3f::ZERO);
    loop.bFailed = false;
}

void MeshBoundaryMerge::AddLoopPair(VFTriangleMesh* pMesh1, const std::vector<UVLayerMesh*>& vUVLayers1,
                                    const std::vector<unsigned>& vLoop1, VFTriangleMesh* pMesh2,
                                    const std::vector<UVLayerMesh*>& vUVLayers2, const std::vector<unsigned>& vLoop2,
                                    IMeshSpatialDS* pProjectSurf1, IMeshSpatialDS* pProjectSurf2,
                                    const std::vector<UVLayerMesh*>* pSourceUVLayers1,
                                    const std::vector<UVLayerMesh*>* pSourceUVLayers2,
                                    std::shared_ptr<BorderEdgeCurveSet> pBorderCurves1,
                                    std::shared_ptr<BorderEdgeCurveSet> pBorderCurves2,
                                    std::shared_ptr<std::vector<Wm4::Segment3f>> pSeamCurve)
{
    lgASSERT(vLoop1.size() > 0 && vLoop2.size() > 0);
    auto pPair = std::make_unique<LoopPair>();
    pPair->pSeamCurve = std::move(pSeamCurve);
    auto fill = [this](LoopRecord& loop, VFTriangleMesh* pMesh, const std::vector<UVLayerMesh*>& vUV,
                       const std::vector<unsigned>& vLoop, IMeshSpatialDS* pSurf,
                       const std::vector<UVLayerMesh*>* pSource, std::shared_ptr<BorderEdgeCurveSet> pCurves) {
        loop.pMesh = pMesh;
        loop.vUVLayers = vUV;
        loop.vLoop = vLoop;
        loop.pProjectSurf = pSurf;
        // Without source layers the list stays empty, and ApplyStep then leaves the UVs of this
        // loop alone.
        if (pSource != nullptr) {
            loop.vSourceUVLayers = *pSource;
        }
        loop.pBorderCurves = std::move(pCurves);
        InitializeLoop(loop);
    };
    fill(pPair->Loop1, pMesh1, vUVLayers1, vLoop1, pProjectSurf1, pSourceUVLayers1, std::move(pBorderCurves1));
    fill(pPair->Loop2, pMesh2, vUVLayers2, vLoop2, pProjectSurf2, pSourceUVLayers2, std::move(pBorderCurves2));
    // The pair lives behind a unique_ptr, so the LoopRecord pointers that ComputeRegions stores do
    // not depend on this vector's storage.
    m_vLoopPairs.push_back(std::move(pPair));
    RegisterMesh(pMesh1, vUVLayers1, pProjectSurf1);
    RegisterMesh(pMesh2, vUVLayers2, pProjectSurf2);
    m_bInitialized = false;
}

// DoRefineStep projects a whole mesh onto one surface, so all loops on a mesh have to come with
// the same one. A different surface trips the assert, and the last one given is the one kept.
void MeshBoundaryMerge::RegisterMesh(VFTriangleMesh* pMesh, const std::vector<UVLayerMesh*>& vUVLayers,
                                     IMeshSpatialDS* pProjectSurf)
{
    MeshInfo& mi = GetMeshInfo(pMesh, &vUVLayers);
    if (mi.pProjectSurf != nullptr && mi.pProjectSurf != pProjectSurf) {
        lgASSERT(mi.pProjectSurf == pProjectSurf);
    }
    mi.pProjectSurf = pProjectSurf;
}

// Unlike a pair, the two sides may have different numbers of loops: every vertex heads for the
// nearest vertex of any loop on the other side. Groups carry no source UV layers and no border
// curves.
void MeshBoundaryMerge::AddLoopGroup(VFTriangleMesh* pMesh1, const std::vector<UVLayerMesh*>& vUVLayers1,
                                     const std::vector<std::vector<unsigned>>& vLoops1, VFTriangleMesh* pMesh2,
                                     const std::vector<UVLayerMesh*>& vUVLayers2,
                                     const std::vector<std::vector<unsigned>>& vLoops2, IMeshSpatialDS* pProjectSurf1,
                                     IMeshSpatialDS* pProjectSurf2,
                                     std::shared_ptr<std::vector<Wm4::Segment3f>> pSeamCurve)
{
    lgASSERT(!vLoops1.empty() && !vLoops2.empty());
    auto pGroup = std::make_unique<LoopGroup>();
    pGroup->pSeamCurve = std::move(pSeamCurve);
    auto fill = [this](std::vector<LoopRecord>& vRecords, VFTriangleMesh* pMesh, const std::vector<UVLayerMesh*>& vUV,
                       const std::vector<std::vector<unsigned>>& vLoops, IMeshSpatialDS* pSurf) {
        // Sized once and never resized afterwards, so pointers to the records stay valid.
        vRecords.resize(vLoops.size());
        for (size_t k = 0; k < vLoops.size(); ++k) {
            LoopRecord& loop = vRecords[k];
            loop.pMesh = pMesh;
            loop.vUVLayers = vUV;
            loop.vLoop = vLoops[k];
            loop.pProjectSurf = pSurf;
            InitializeLoop(loop);
        }
    };
    fill(pGroup->vLoops1, pMesh1, vUVLayers1, vLoops1, pProjectSurf1);
    fill(pGroup->vLoops2, pMesh2, vUVLayers2, vLoops2, pProjectSurf2);
    m_vLoopGroups.push_back(std::move(pGroup));
    RegisterMesh(pMesh1, vUVLayers1, pProjectSurf1);
    RegisterMesh(pMesh2, vUVLayers2, pProjectSurf2);
    m_bInitialized = false;
}

// Prepares the per-mesh totals from which DoRefineStep takes its mean edge length, and forgets the
// regions of earlier steps. Loops keep their current vertices.
void MeshBoundaryMerge::Setup()
{
    for (auto& entry : m_MeshInfos) {
        MeshInfo& info = *entry.second;
        info.vLastRefinedRegion.clear();
        info.AllRefinedTriangles.clear();
        info.fEdgeScaleSum = 0.0f;
        info.nEdgeScaleCount = 0;
    }
    for (const std::unique_ptr<LoopPair>& pPair : m_vLoopPairs) {
        // Both sides of a pair get the same scale, so both boundaries are remeshed to similar edge
        // lengths: means of 2 and 4 give 3 on either mesh. If both loops are on one mesh, the sum
        // is 6 with a count of 2, again 3.
        float fScale = 0.5f * (pPair->Loop1.fMeanEdgeLength + pPair->Loop2.fMeanEdgeLength);
        MeshInfo& mi1 = GetMeshInfo(pPair->Loop1.pMesh, nullptr);
        mi1.fEdgeScaleSum += fScale;
        mi1.nEdgeScaleCount += 1;
        MeshInfo& mi2 = GetMeshInfo(pPair->Loop2.pMesh, nullptr);
        mi2.fEdgeScaleSum += fScale;
        mi2.nEdgeScaleCount += 1;
    }
    for (const std::unique_ptr<LoopGroup>& pGroup : m_vLoopGroups) {
        for (const std::vector<LoopRecord>* pSide : {&pGroup->vLoops1, &pGroup->vLoops2}) {
            for (const LoopRecord& loop : *pSide) {
                MeshInfo& mi = GetMeshInfo(loop.pMesh, nullptr);
                // Group loops add their own mean without mixing in the other side: loops with
                // means 1 and 3 on one mesh average 2.
                mi.fEdgeScaleSum += loop.fMeanEdgeLength;
                mi.nEdgeScaleCount += 1;
            }
        }
    }
    // Makes the next ComputeRegions build its regions from the loops and not from a previous step.
    m_bRegionsComputed = false;
    m_bInitialized = true;
}

// Works out where one loop should go and returns the longest distance, without moving anything.
// Keeping this apart from ApplyStep lets both sides be planned from the same positions. The
// distance is the planned one, before ApplyStep may shorten a move.
double MeshBoundaryMerge::RunJoinStep(LoopRecord& moving, const std::vector<const LoopRecord*>& vPartners, float fT,
                                      const std::shared_ptr<std::vector<Wm4::Segment3f>>& pSeam)
{
    // The job's blocks write by index, so the list must have its full size before the job starts.
    moving.vNewPositions.assign(moving.vCurLoop.size(), Wm4::Vector3f::ZERO);
    MeshBoundaryMerge_JoinStepJob job(&moving, vPartners, fT, m_bPreserveGroupBoundaries, pSeam);
    // Stands in when no job manager was set.
    TrivialParallelJobManager localManager;
    IParallelJobManager* pManager = (m_pJobManager != nullptr) ? m_pJobManager : &localManager;
    pManager->RunJob(&job, nullptr);
    double dMax = 0.0;
    for (size_t i = 0; i < moving.vCurLoop.size(); ++i) {
        Wm4::Vector3f p;
        moving.pMesh->GetVertex(moving.vCurLoop[i], p);
        // A group member whose partners were all lost stays where it is.
        if (job.HasPartners()) {
            dMax = std::max(dMax, (double)(moving.vNewPositions[i] - p).Length());
        } else {
            moving.vNewPositions[i] = p;
        }
    }
    return dMax;
}

void MeshBoundaryMerge::ApplyStep(LoopRecord& loop)
{
    // The tracker is told while the mesh still holds the old positions.
    auto it = m_Trackers.find(loop.pMesh);
    if (it != m_Trackers.end() && it->second != nullptr) {
        it->second->MarkVerticesModified(loop.vCurLoop);
    }
    std::vector<unsigned> vAtVertex;
    for (size_t i = 0; i < loop.vCurLoop.size(); ++i) {
        if (m_bKeepLoopMovesUpright) {
            // The whole step where no triangle at the vertex turns over,
            // else the longest of its halvings that turns none (or none of
            // it); the next steps take the vertex the rest of the way.
            const unsigned v = loop.vCurLoop[i];
            // Vertices are moved one after another, so the test for this one sees neighbours that
            // have already moved.
            const Wm4::Vector3f vFrom = loop.pMesh->GetVertexRef(v);
            Wm4::Vector3f vTo = vFrom;
            float f = 1.0f;
            // Tries the fractions 1, 1/2, 1/4, 1/8 and 1/16. For a move of 8 that is 8, 4, 2, 1
            // and 0.5; if all of them fail, vTo is still vFrom and the vertex stays put.
            for (int k = 0; k < 5; ++k, f *= 0.5f) {
                const Wm4::Vector3f vTry = vFrom + (loop.vNewPositions[i] - vFrom) * f;
                if (MoveTurnsNoTriangleOver(*loop.pMesh, v, vTry, vAtVertex)) {
                    vTo = vTry;
                    break;
                }
            }
            // Written back because the UV sampling below must use the place the vertex really went
            // to.
            loop.vNewPositions[i] = vTo;
        }
        loop.pMesh->SetVertex(loop.vCurLoop[i], loop.vNewPositions[i]);
    }
    // UVs are re-sampled on the projection surface, one source layer per UV
    // layer; without them the moved vertices keep their UVs.
    if (loop.vUVLayers.empty() || loop.pProjectSurf == nullptr ||
        loop.vSourceUVLayers.size() < loop.vUVLayers.size()) {
        return;
    }
    // Leads from a vertex id to its slot in vNewPositions, and tells loop corners from the other
    // corners of a triangle.
    std::map<unsigned, size_t> index;
    for (size_t i = 0; i < loop.vCurLoop.size(); ++i) {
        index[loop.vCurLoop[i]] = i;
    }
    std::vector<unsigned> vTris, vAround;
    for (unsigned v : loop.vCurLoop) {
        vAround.clear();
        loop.pMesh->GetVertexTriangles(v, vAround, false);
        vTris.insert(vTris.end(), vAround.begin(), vAround.end());
    }
    // Neighbouring loop vertices share triangles, so the gathered list holds duplicates; sorting
    // first is what lets unique remove them.
    std::sort(vTris.begin(), vTris.end());
    vTris.erase(std::unique(vTris.begin(), vTris.end()), vTris.end());
    for (size_t b = 0; b < loop.vUVLayers.size(); ++b) {
        UVLayerMesh* pLayer = loop.vUVLayers[b];
        const UVLayerMesh* pSource = loop.vSourceUVLayers[b];
        if (pLayer == nullptr || pSource == nullptr) {
            continue;
        }
        // New UVs are collected first and written after the loop, so no sample reads a value set
        // in this pass, even if source and target were the same layer.
        std::vector<std::pair<unsigned, Wm4::Vector3f>> vRecords;
        for (unsigned g : vTris) {
            if (!pLayer->IsTriangle(g)) {
                continue;
            }
            unsigned c[3], e[3];
            loop.pMesh->GetTriangle(g, c);
            pLayer->GetTriangle(g, e);
            for (int k = 0; k < 3; ++k) {
                auto it = index.find(c[k]);
                Wm4::Vector2f uv;
                // Only corners on the loop get a new UV. A UV vertex shared by several triangles
                // is recorded more than once with the same value, and where the UVs are split at a
                // mesh vertex, each of its UV vertices is set.
                if (it != index.end() && SampleUVOnSurface(loop.pProjectSurf, *pSource,
                                                           loop.vNewPositions[it->second], uv)) {
                    vRecords.emplace_back(e[k], Wm4::Vector3f(uv[0], uv[1], 0.0f));
                }
            }
        }
        for (const auto& record : vRecords) {
            pLayer->SetVertex(record.first, record.second);
        }
    }
}

void MeshBoundaryMerge::Compute(float fT)
{
    // Written as a negation so that NaN fails along with zero, negative and infinite values. The
    // meshes are then left untouched and the step size reads 0.
    if (!(fT > 0 && std::isfinite(fT))) {
        lgASSERT_AS(false, "fT > 0 && _finite(fT)");
        m_dMaxStep = 0.0;
        return;
    }
    if (!m_bInitialized) {
        Setup();
    }
    double dMaxStep = 0.0;
    // Pairs are handled in turn, so a pair that shares a mesh with an earlier one sees that pair's
    // moves.
    for (const std::unique_ptr<LoopPair>& pPair : m_vLoopPairs) {
        // Both sides read the positions as they were before either moved.
        double d1 = RunJoinStep(pPair->Loop1, {&pPair->Loop2}, fT, pPair->pSeamCurve);
        double d2 = RunJoinStep(pPair->Loop2, {&pPair->Loop1}, fT, pPair->pSeamCurve);
        dMaxStep = std::max(dMaxStep, std::max(d1, d2));
        ApplyStep(pPair->Loop1);
        ApplyStep(pPair->Loop2);
    }
    for (const std::unique_ptr<LoopGroup>& pGroup : m_vLoopGroups) {
        // Every loop of the group reads the positions as they were before any moved.
        std::vector<const LoopRecord*> vSide1, vSide2;
        for (const LoopRecord& loop : pGroup->vLoops1) {
            vSide1.push_back(&loop);
        }
        for (const LoopRecord& loop : pGroup->vLoops2) {
            vSide2.push_back(&loop);
        }
        for (LoopRecord& loop : pGroup->vLoops1) {
            dMaxStep = std::max(dMaxStep, RunJoinStep(loop, vSide2, fT, pGroup->pSeamCurve));
        }
        for (LoopRecord& loop : pGroup->vLoops2) {
            dMaxStep = std::max(dMaxStep, RunJoinStep(loop, vSide1, fT, pGroup->pSeamCurve));
        }
        for (std::vector<LoopRecord>* pSide : {&pGroup->vLoops1, &pGroup->vLoops2}) {
            for (LoopRecord& loop : *pSide) {
                ApplyStep(loop);
            }
        }
    }
    m_dMaxStep = dMaxStep;
    // Comes after all moves and before any remeshing: it copies the current loops into the mesh
    // records, and DoRefineStep builds its trackers from those copies.
    ComputeRegions();
    for (auto& entry : m_MeshInfos) {
        DoRefineStep(*entry.second);
    }
}

double MeshBoundaryMerge::GetMaxStep(double& dMaxStep) const
{
    dMaxStep = m_dMaxStep;
    return m_dMaxStep;
}

// Regroups the loops by mesh and chooses the triangles to remesh. The lists are rebuilt at every
// step because the previous remeshing replaced the loops' vertices.
void MeshBoundaryMerge::ComputeRegions()
{
    for (auto& entry : m_MeshInfos) {
        MeshInfo& info = *entry.second;
        info.vLoops.clear();
        info.vLoopRecords.clear();
        info.LoopVertices.clear();
        info.vRefineRegion.clear();
    }
    for (const std::unique_ptr<LoopPair>& pPair : m_vLoopPairs) {
        for (LoopRecord* pLoop : {&pPair->Loop1, &pPair->Loop2}) {
            MeshInfo& info = GetMeshInfo(pLoop->pMesh, nullptr);
            // vLoops and vLoopRecords grow together: entry k of both is the same loop, and
            // DoRefineStep counts on this to write the result for tracker k back to the right
            // record.
            info.vLoops.push_back(pLoop->vCurLoop);
            info.vLoopRecords.push_back(pLoop);
            info.LoopVertices.insert(pLoop->vCurLoop.begin(), pLoop->vCurLoop.end());
        }
    }
    for (const std::unique_ptr<LoopGroup>& pGroup : m_vLoopGroups) {
        for (std::vector<LoopRecord>* pSide : {&pGroup->vLoops1, &pGroup->vLoops2}) {
            for (LoopRecord& loop : *pSide) {
                MeshInfo& info = GetMeshInfo(loop.pMesh, nullptr);
                info.vLoops.push_back(loop.vCurLoop);
                info.vLoopRecords.push_back(&loop);
                info.LoopVertices.insert(loop.vCurLoop.begin(), loop.vCurLoop.end());
            }
        }
    }
    for (auto& entry : m_MeshInfos) {
        MeshInfo& info = *entry.second;
        // With reuse on, only the first step after Setup builds a region; later steps go on with
        // the region that the last remeshing returned.
        if (m_bReuseRefinedRegion && m_bRegionsComputed) {
            info.vRefineRegion = info.vLastRefinedRegion;
            continue;
        }
        // Starts with the triangles that touch a loop vertex and widens them ring by ring, so the
        // remesher has room on the inner side of the boundary.
        MeshIndexUtil::VerticesToTriangles(*info.pMesh, info.LoopVertices, info.vRefineRegion, &m_vScratch);
        for (int k = 0; k < m_nRefineRings; ++k) {
            MeshIndexUtil::ExpandByOneRings(*info.pMesh, info.vRefineRegion, &m_vScratch);
        }
        auto itAllowed = m_AllowedTriangles.find(info.pMesh);
        if (itAllowed != m_AllowedTriangles.end()) {
            // After the first step the region stays within the last one.
            std::vector<unsigned> vLastRegion;
            if (m_bRegionsComputed) {
                vLastRegion = info.vLastRefinedRegion;
                std::sort(vLastRegion.begin(), vLastRegion.end());
            }
            const std::set<unsigned>& allowed = itAllowed->second;
            std::vector<unsigned> vKept;
            for (unsigned tID : info.vRefineRegion) {
                // The allowed ids describe the mesh before the first remeshing and cannot name
                // triangles made since. From the second step on, the last refined region takes
                // their place; it is sorted above because binary_search needs that.
                if (m_bRegionsComputed ? std::binary_search(vLastRegion.begin(), vLastRegion.end(), tID)
                                       : allowed.count(tID) != 0) {
                    vKept.push_back(tID);
                }
            }
            info.vRefineRegion.swap(vKept);
        }
    }
    // One flag serves all meshes, so it is set only after the loop; set earlier, it would send the
    // remaining meshes of the first step down the later-step path.
    m_bRegionsComputed = true;
}

// Remeshes one mesh around its loops, projects the result onto the surface if there is one, and
// reads the loops back. It relies on ComputeRegions having filled the record in the same step.
void MeshBoundaryMerge::DoRefineStep(MeshInfo& info)
{
    // Outside mode 0 the length is the scale times the mean: a scale of 0.5 with a sum of 6 over 2
    // loops gives 1.5. A mesh with no counted loop uses the fixed length, which also avoids
    // dividing by zero.
    float fLength = (m_Params.nMode == 0 || info.nEdgeScaleCount == 0)
                        ? m_Params.fFixedLength
                        : m_Params.fLengthScale * info.fEdgeScaleSum / (float)info.nEdgeScaleCount;
    MeshRefinement refine;
    refine.Initialize(info.pMesh, nullptr);
    refine.AddUVLayers(info.vUVLayers);
    if (info.pTracker != nullptr) {
        refine.SetChangeTracker(info.pTracker);
    }
    refine.SetJobManager(m_pJobManager);
    refine.SetBoundaryMode(MeshRefinement::BoundaryFree);
    refine.SetROI(info.vRefineRegion, true);
    refine.SetEdgeLengthRange(fLength * m_Params.fCollapseFactor, fLength);
    refine.SetSmoothingAlpha(m_Params.fSmoothingWeight);
    if (m_bConstrainBoundaryEdges) {
        refine.ConstrainBoundaryEdges(true);
        refine.SetSmoothSplitAtBoundaries(false);
    }
    refine.SetPreserveGroupBoundaries(m_bPreserveGroupBoundaries);
    refine.SetRemoveDegenerateBoundaryTriangles(false);
    refine.SetPreventNormalFlips(m_bPreventNormalFlips);

    // Held by pointer because the connected handlers capture the tracker's address, which must not
    // change when the vector grows.
    std::vector<std::unique_ptr<BoundaryLoopTracker>> vTrackers;
    for (const std::vector<unsigned>& vLoop : info.vLoops) {
        vTrackers.push_back(std::make_unique<BoundaryLoopTracker>(info.pMesh, vLoop));
        vTrackers.back()->Connect(refine);
    }
    refine.SetEmitEditSignals(true);
    refine.RefineStep(nullptr);
    // The remesher's own region after its edits, not the one passed in; the next step may reuse it
    // or be limited to it.
    info.vLastRefinedRegion = refine.GetROI();
    info.AllRefinedTriangles.insert(info.vLastRefinedRegion.begin(), info.vLastRefinedRegion.end());
    for (auto& pTracker : vTrackers) {
        pTracker->Disconnect();
    }

    if (info.pProjectSurf != nullptr) {
        // The helper appends: start from an empty list, or the ids of the
        // previous mesh and step would be projected too.
        m_vRegionVertices.clear();
        MeshIndexUtil::TrianglesToVertices(*info.pMesh, info.vLastRefinedRegion, m_vRegionVertices, &m_vScratch);
        if (info.pTracker != nullptr) {
            info.pTracker->MarkVerticesModified(m_vRegionVertices);
        }
        // Filled with the current positions, then passed to ProjectVertexList, which returns the
        // projected ones in the same list.
        m_vProjected.clear();
        for (unsigned v : m_vRegionVertices) {
            Wm4::Vector3f p;
            info.pMesh->GetVertex(v, p);
            m_vProjected.push_back(p);
        }
        ParallelUtils::ProjectVertexList(info.pMesh, m_vRegionVertices, info.pProjectSurf, m_pJobManager,
                                         m_vProjected);
        for (size_t i = 0; i < m_vRegionVertices.size(); ++i) {
            unsigned v = m_vRegionVertices[i];
            // Group border vertices keep their place, for the same reason that the join step does
            // not project them.
            if (m_bPreserveGroupBoundaries && info.pMesh->IsGroupBoundaryVertex(v)) {
                continue;
            }
            info.pMesh->SetVertex(v, m_vProjected[i]);
        }
    }

    // Read the loops back from the mesh boundary: only those through a
    // tracked vertex can be taken, and only those are walked.
    std::vector<std::vector<unsigned>> vFound;
    std::vector<unsigned> vSeeds;
    for (const auto& pTracker : vTrackers) {
        vSeeds.insert(vSeeds.end(), pTracker->Vertices().begin(), pTracker->Vertices().end());
    }
    FindBoundaryLoopsThrough(*info.pMesh, vSeeds, vFound);
    std::vector<bool> vUsed(vTrackers.size(), false);
    for (const std::vector<unsigned>& vLoop : vFound) {
        // One tracked vertex is enough to claim a loop, as the walk supplies all its vertices in
        // order. The first tracked vertex along the loop decides, and if several trackers hold it,
        // the lowest index wins.
        int k = -1;
        for (unsigned v : vLoop) {
            for (size_t t = 0; t < vTrackers.size(); ++t) {
                if (vTrackers[t]->Has(v)) {
                    k = (int)t;
                    break;
                }
            }
            if (k >= 0) {
                break;
            }
        }
        if (k >= 0) {
            // The start vertex and direction now come from the walk over the boundary, so they
            // need not match the list given at the start.
            info.vLoopRecords[k]->vCurLoop = vLoop;
            vUsed[k] = true;
        }
    }
    int nUsed = (int)std::count(vUsed.begin(), vUsed.end(), true);
    if (nUsed != (int)vTrackers.size()) {
        DebugPrintf("[MeshBoundaryMerge::DoRefineStep] Used %d trackers but %d loops\n", nUsed,
                    (int)vTrackers.size());
    }
    // A loop the remesher lost is marked failed rather than kept with stale ids.
    for (size_t k = 0; k < vTrackers.size(); ++k) {
        if (!vUsed[k]) {
            // The cleared loop moves no more, offers its partner no points, and yields an empty
            // tracker at the next step, so it stays failed until InitializeLoop runs on it.
            info.vLoopRecords[k]->vCurLoop.clear();
            info.vLoopRecords[k]->bFailed = true;
        }
    }
}

// Appends to both lists, one entry per pair and in the order the pairs were added. Groups are not
// included, and a failed loop gives an empty entry, so the positions still match the pair numbers.
void MeshBoundaryMerge::GetMergedLoops(std::vector<std::vector<unsigned>>& vLoops1,
                                       std::vector<std::vector<unsigned>>& vLoops2) const
{
    for (const std::unique_ptr<LoopPair>& pPair : m_vLoopPairs) {
        vLoops1.push_back(pPair->Loop1.vCurLoop);
        vLoops2.push_back(pPair->Loop2.vCurLoop);
    }
}

bool MeshBoundaryMerge::IsLoopFailed(unsigned nPair, int nSide) const
{
    // An unknown pair counts as failed, so a caller does not go on to use a loop that is not
    // there. Side 0 is the first loop, any other value the second.
    if (nPair >= m_vLoopPairs.size()) {
        return true;
    }
    return (nSide == 0) ? m_vLoopPairs[nPair]->Loop1.bFailed : m_vLoopPairs[nPair]->Loop2.bFailed;
}

// Appends the ids gathered over all steps since the last Setup, without checking which of them the
// mesh still has. For a mesh not seen before, GetMeshInfo creates an empty record and nothing is
// appended.
void MeshBoundaryMerge::GetRefinedTriangles(VFTriangleMesh* pMesh, std::vector<unsigned>& vTriangles)
{
    MeshInfo& info = GetMeshInfo(pMesh, nullptr);
    vTriangles.insert(vTriangles.end(), info.AllRefinedTriangles.begin(), info.AllRefinedTriangles.end());
}

}  // namespace xgm
