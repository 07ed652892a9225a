/*
 * Smooths closed vertex loops on a surface, together with a band of triangles around them, while
 * working on a separate edit mesh for each region. ExpandROI picks the band, InitializeEditROI
 * translates loops and pins from surface to edit-mesh indices, and ApplyEdit then alternates loop
 * smoothing with band relaxation for the set number of passes. The surface itself is only read
 * during the passes: new positions are projected back onto it, onto its group borders or onto a
 * separate target, which keeps repeated averaging from drifting away. Pins are stored by surface
 * vertex, so they outlast the per-region data and are handed out again whenever a region is
 * initialised. The per-region arrays share one index, which ties components, regions, loop data
 * and edit results together.
 */
#include "Operators/EdgeLoopSmoother.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/selection/MeshSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4DistVector3Segment3.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

// The two float defaults serve both ResetParameters and the setters, where they replace a NaN
// argument.
constexpr float kDefaultSmoothness = 0.5f;
constexpr float kDefaultPreserveShape = 0.5f;
constexpr int kDefaultIterations = 30;
constexpr int kDefaultExpandLoops = 2;

// NaN has to be caught first: every comparison with it is false, so the min/max pair would hand it
// through and it would spread into the vertex positions.
float ClampUnit(float f, float fDefault)
{
    return std::isnan(f) ? fDefault : std::min(std::max(f, 0.0f), 1.0f);
}

// The count as an unsigned number within [nMin, nMax]: a negative count is a
// large unsigned one and gives nMax.
int ClampCount(int n, unsigned nMin, unsigned nMax)
{
    // With the limits 1 and 1000, 0 gives 1, 5000 gives 1000, and -1 becomes 4294967295 and so
    // also gives 1000.
    return static_cast<int>(std::min(std::max(static_cast<unsigned>(n), nMin), nMax));
}

// v / |v|, or zero when |v| < 1e-6.
V3f UnitOrZero(const V3f& v)
{
    // The threshold keeps a nearly straight stretch of loop, whose bend is only rounding noise,
    // from yielding a full-length direction.
    const float fLength = v.Length();
    return fLength < 0.000001f ? V3f(0.0f, 0.0f, 0.0f) : v / fLength;
}

}  // namespace

EdgeLoopSmoother::EdgeLoopSmoother() = default;

EdgeLoopSmoother::~EdgeLoopSmoother() = default;

// ---- Parameters -----------------------------------------------------------------------------

void EdgeLoopSmoother::SetSmoothness(float fSmoothness)
{
    m_fSmoothness = ClampUnit(fSmoothness, kDefaultSmoothness);
    InvalidateEdit();
}

void EdgeLoopSmoother::SetPreserveShape(float fPreserveShape)
{
    m_fPreserveShape = ClampUnit(fPreserveShape, kDefaultPreserveShape);
    InvalidateEdit();
}

void EdgeLoopSmoother::SetIterations(int nIterations)
{
    m_nIterations = ClampCount(nIterations, 1, 1000);
    InvalidateEdit();
}

// The ring count decides which triangles ExpandROI selects, so the regions themselves go stale
// here, whereas the smoothing settings only invalidate the edit.
void EdgeLoopSmoother::SetExpandLoops(int nExpandLoops)
{
    m_nExpandLoops = ClampCount(nExpandLoops, 0, 100);
    InvalidateROI();
}

void EdgeLoopSmoother::SetPreserveBoundary(bool bPreserve)
{
    m_bPreserveBoundary = bPreserve;
    InvalidateEdit();
}

void EdgeLoopSmoother::SetPreserveGroupBorders(bool bPreserve)
{
    m_bPreserveGroupBorders = bPreserve;
    InvalidateEdit();
}

// The switch has an effect only while a projection target is set; without one, ProjectPoint keeps
// using the surface.
void EdgeLoopSmoother::SetProjectToTarget(bool bProject)
{
    m_bProjectToTarget = bProject;
    InvalidateEdit();
}

void EdgeLoopSmoother::SetProjectionTarget(std::shared_ptr<ISpatialTargetQuery> pTarget)
{
    m_pProjectionTarget = std::move(pTarget);
}

void EdgeLoopSmoother::ResetParameters()
{
    m_fSmoothness = kDefaultSmoothness;
    m_fPreserveShape = kDefaultPreserveShape;
    m_nIterations = kDefaultIterations;
    m_nExpandLoops = kDefaultExpandLoops;
    m_bPreserveBoundary = false;
    m_bPreserveGroupBorders = true;
    m_bProjectToTarget = false;
}

// ---- Pinned loop vertices ---------------------------------------------------------------------

bool EdgeLoopSmoother::AddVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition)
{
    // The pin is stored even if no present region has the vertex on a loop and the method returns
    // false. InitializeEditROI offers all stored pins to a region again, so it can still take hold
    // later. A second call for the same vertex replaces the position.
    m_VertexConstraints[vID] = vPosition;
    bool bTaken = false;
    for (unsigned r = 0; r < m_vROIs.size(); ++r) {
        // The call stands left of the || on purpose: with bTaken first, short-circuiting would
        // skip the remaining regions once one had accepted the pin.
        bTaken = AssignConstraintToROI(vID, vPosition, r) || bTaken;
    }
    if (!bTaken) {
        return false;
    }
    InvalidateEdit();
    return true;
}

void EdgeLoopSmoother::RemoveVertexConstraint(unsigned vID)
{
    if (m_VertexConstraints.erase(vID) == 0) {
        return;
    }
    // The region copies must go too, since PinConstraints reads those and not the stored map. With
    // no loop data there is no edit to invalidate.
    for (LoopSmoothData& data : m_vLoopData) {
        data.mConstraints.erase(vID);
        InvalidateEdit();
    }
}

// Also true for a pin that no region has taken up, since it asks the stored map and not the
// regions.
bool EdgeLoopSmoother::HasVertexConstraint(unsigned vID) const
{
    return m_VertexConstraints.count(vID) != 0;
}

bool EdgeLoopSmoother::GetVertexConstraint(unsigned vID, Wm4::Vector3f& vPosition) const
{
    const auto found = m_VertexConstraints.find(vID);
    if (found == m_VertexConstraints.end()) {
        return false;
    }
    vPosition = found->second;
    return true;
}

// Gives a region its own copy of a pin, keyed by surface vertex but carrying the edit-mesh index
// that PinConstraints writes to. It refuses when the vertex is on none of the component's loops,
// or when the per-region arrays do not reach the index.
bool EdgeLoopSmoother::AssignConstraintToROI(unsigned vID, const Wm4::Vector3f& vPosition, unsigned nROI)
{
    if (nROI >= m_vComponents.size() || nROI >= m_vLoopData.size() || nROI >= m_vROIs.size()) {
        return false;
    }
    const ComponentInfo& component = m_vComponents[nROI];
    const bool bOnLoop = std::any_of(component.vLoops.begin(), component.vLoops.end(), [vID](const ROILoop& loop) {
        return std::find(loop.vLoop.begin(), loop.vLoop.end(), vID) != loop.vLoop.end();
    });
    if (!bOnLoop) {
        return false;
    }
    LoopSmoothData& data = m_vLoopData[nROI];
    // emplace leaves an existing entry as it is, so without this erase a moved pin would keep its
    // old position.
    data.mConstraints.erase(vID);
    ROIConstraint constraint;
    constraint.nEditVertex = m_vROIs[nROI].ROIVertexMap.GetNew(vID);
    constraint.vPosition = vPosition;
    data.mConstraints.emplace(vID, constraint);
    return true;
}

// ---- Queries ----------------------------------------------------------------------------------

unsigned EdgeLoopSmoother::FindNearestLoopVertex(const Wm4::Vector3f& vPoint, float fRadius) const
{
    if (m_pSurface == nullptr) {
        return IMesh::InvalidID;
    }
    const VFTriangleMesh& mesh = Mesh();
    unsigned nBest = IMesh::InvalidID;
    // Distances are compared squared, which saves the roots. The comparison is strict: with a
    // radius of 2 the limit is 4, so a vertex exactly 2 away is not found, and of two equally near
    // vertices the first one met is kept.
    float fBest = fRadius * fRadius;
    for (const ComponentInfo& component : m_vComponents) {
        for (const ROILoop& loop : component.vLoops) {
            for (unsigned vID : loop.vLoop) {
                if (!mesh.IsVertex(vID)) {
                    continue;
                }
                const float fDistSqr = (mesh.GetVertexRef(vID) - vPoint).SquaredLength();
                if (fDistSqr < fBest) {
                    fBest = fDistSqr;
                    nBest = vID;
                }
            }
        }
    }
    return nBest;
}

// Finds the nearest point on the target if projection to it is on and one is set, else on the
// surface. There is no fallback from a target that finds nothing to the surface.
bool EdgeLoopSmoother::ProjectPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vResult) const
{
    Wm4::Vector3f vNearest;
    bool bFound = false;
    if (m_bProjectToTarget && m_pProjectionTarget) {
        bFound = m_pProjectionTarget->FindNearestPoint(vPoint, vNearest, nullptr, FLT_MAX);
    } else if (m_pSurface != nullptr) {
        unsigned tID = IMesh::InvalidID;
        bFound = m_pSurface->GetOctree().FindNearestPoint(vPoint, vNearest, tID);
    }
    if (bFound) {
        // Written only on success: SmoothLoop presets the result with the unprojected point and
        // relies on it staying untouched after a miss.
        vResult = vNearest;
    }
    return bFound;
}

VFTriangleMesh* EdgeLoopSmoother::GetSurfaceMesh() const
{
    return m_pSurface != nullptr ? m_pSurface->GetMesh() : nullptr;
}

// Moves q to the nearest point on the segments from vertex a to its neighbours. Vertices are
// looked up in the mesh passed in; SmoothLoop passes the surface, so the border that loop vertices
// slide along stays fixed over all passes. With no neighbours it returns false and leaves vResult
// alone.
bool EdgeLoopSmoother::ProjectToBorderSegments(const VFTriangleMesh& mesh, unsigned a, const std::set<unsigned>& sNeighbours,
                                               const Wm4::Vector3f& q, Wm4::Vector3f& vResult)
{
    Wm4::Vector3d pa;
    mesh.GetVertex(a, pa);
    const Wm4::Vector3d vQuery(q[0], q[1], q[2]);
    double fBest = static_cast<double>(FLT_MAX);
    bool bFound = false;
    for (unsigned c : sNeighbours) {
        Wm4::Vector3d pc;
        mesh.GetVertex(c, pc);
        const Wm4::Vector3d vAxis = pc - pa;
        const double fLength = vAxis.Length();
        // Coinciding end points would divide by zero; a zero direction with zero extent turns the
        // segment into a single point instead.
        const Wm4::Vector3d vDirection =
            fLength > 0.0 ? vAxis / fLength : Wm4::Vector3d(0.0, 0.0, 0.0);
        // The segment is given by centre, unit direction and half length: end points at x = 0 and
        // x = 4 give centre 2, direction +x and extent 2.
        const Wm4::Segment3d segment((pa + pc) * 0.5, vDirection, 0.5 * fLength);
        Wm4::DistVector3Segment3d distance(vQuery, segment);
        const double fDistance = distance.Get();
        if (fDistance < fBest) {
            fBest = fDistance;
            // Closest point 1 belongs to the segment, the second argument of the distance object;
            // point 0 would be the query itself.
            const Wm4::Vector3d& p = distance.GetClosestPoint1();
            vResult = Wm4::Vector3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
            bFound = true;
        }
    }
    return bFound;
}

// ---- Regions ------------------------------------------------------------------------------------

void EdgeLoopSmoother::ExpandROI(ComponentInfo& component, ROI& roi)
{
    // The band: the triangles at the loop vertices, grown by rings, leaving
    // out triangles that carry a secondary group.
    VFTriangleMesh& mesh = Mesh();
    MeshSelection selection(&mesh);
    // The filter has to be in place before the first selection, so that it governs both the
    // triangles at the loops and the growth rings.
    selection.SetTriangleFilter(
        [&mesh](unsigned tID) { return mesh.GetTriangleSecondaryGroup(tID) == IMesh::InvalidID; });
    for (const ROILoop& loop : component.vLoops) {
        selection.SelectVertexTriangles(loop.vLoop);
    }
    for (int k = 0; k < m_nExpandLoops; ++k) {
        selection.GrowTriangles(false);
    }
    roi.sTriangles = selection.m_SelectedTriangles;
}

void EdgeLoopSmoother::ResizeROIData(unsigned nCount)
{
    // Clearing first makes every entry a fresh one; resize alone would keep the old data of
    // regions whose index still exists.
    m_vLoopData.clear();
    m_vLoopData.resize(nCount);
}

// Builds the region's loop data from scratch. It needs the region's mesh and vertex map to exist
// and m_vLoopData to be sized already, and must run before ApplyEdit, which reads everything
// filled in here.
bool EdgeLoopSmoother::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    const ROI& roi = m_vROIs[nROI];
    const ComponentInfo& component = m_vComponents[nROI];
    LoopSmoothData& data = m_vLoopData[nROI];
    data = LoopSmoothData();
    VFTriangleMesh& mesh = Mesh();

    // The copy still holds surface indices at this point. Positions, normals and boundary flags
    // are read from the surface mesh with them, so this must happen before the loops are rewritten
    // to edit-mesh indices below.
    data.vSmoothLoops = component.vLoops;
    for (const ROILoop& loop : data.vSmoothLoops) {
        std::vector<bool> vOnBoundary;
        std::vector<Wm4::Vector3f> vPositions, vNormals;
        for (unsigned vID : loop.vLoop) {
            // A vertex that no longer exists still gets an entry, with placeholder values and a
            // false boundary flag, so that position k in these arrays keeps matching position k in
            // the loop.
            Wm4::Vector3f p(0.0f, 0.0f, 0.0f), n(0.0f, 0.0f, 1.0f);
            const bool bLive = mesh.IsVertex(vID);
            if (bLive) {
                mesh.GetVertex(vID, p, &n);
            }
            vOnBoundary.push_back(bLive && mesh.IsBoundaryVertex(vID));
            vPositions.push_back(p);
            vNormals.push_back(n);
        }
        data.vLoopOnMeshBoundary.push_back(std::move(vOnBoundary));
        data.vOriginalPositions.push_back(std::move(vPositions));
        data.vOriginalNormals.push_back(std::move(vNormals));
    }

    std::set<unsigned> sBand;
    MeshIndexUtil::GetAllVertices(roi.ROIMesh, sBand);
    for (ROILoop& loop : data.vSmoothLoops) {
        for (unsigned& vID : loop.vLoop) {
            // From here on the loops hold edit-mesh indices. Taking the loop vertices out of the
            // band keeps RelaxBand from moving them, and with them any pinned vertex.
            vID = roi.ROIVertexMap.GetNew(vID);
            sBand.erase(vID);
        }
    }
    // The region's own loops are still in surface indices, hence the mapping. Their vertices are
    // left out of the band as well and so stay unrelaxed.
    for (const ROILoop& loop : roi.vLoops) {
        for (unsigned vID : loop.vLoop) {
            sBand.erase(roi.ROIVertexMap.GetNew(vID));
        }
    }
    data.vBandVertices.assign(sBand.begin(), sBand.end());

    // One new group per initialised region; BuildFollowUpChange later assigns it to the
    // component's triangles.
    data.nGroupID = static_cast<int>(mesh.AllocateGroupID());

    // The reset above dropped the region's pins, so they are restored from the stored map. Those
    // that lie on none of this component's loops are refused without effect.
    for (const auto& pin : m_VertexConstraints) {
        AssignConstraintToROI(pin.first, pin.second, nROI);
    }
    return true;
}

// ---- The edit ---------------------------------------------------------------------------------------

void EdgeLoopSmoother::PinConstraints(VFTriangleMesh& editMesh, const LoopSmoothData& data) const
{
    for (const auto& pin : data.mConstraints) {
        if (editMesh.IsVertex(pin.second.nEditVertex)) {
            editMesh.SetVertex(pin.second.nEditVertex, pin.second.vPosition);
        }
    }
}

// Does one smoothing step on one closed loop, in edit-mesh indices: average, push back out,
// project. It moves pinned and boundary vertices too, so the caller has to put them back
// afterwards. A loop with any missing vertex is left entirely unchanged.
void EdgeLoopSmoother::SmoothLoop(VFTriangleMesh& editMesh, const ROILoop& loop,
                                  const std::map<unsigned, std::pair<unsigned, std::set<unsigned>>>& mBorderSegments)
{
    const std::vector<unsigned>& v = loop.vLoop;
    const size_t n = v.size();
    if (n == 0) {
        return;
    }
    for (unsigned vID : v) {
        if (!editMesh.IsVertex(vID)) {
            return;
        }
    }
    // These buffers are members, so their memory is reused between passes. RelaxBand overwrites
    // m_vNewPositions as well, so nothing may be kept in it between the two calls.
    m_vNewPositions.resize(n);
    m_vMoveLengths.resize(n);
    m_vShapeDirections.resize(n);

    // Every vertex towards the middle of its loop neighbours, all from the
    // positions before this step.
    const float e = 0.6f * m_fSmoothness;
    for (size_t k = 0; k < n; ++k) {
        const V3f& p = editMesh.GetVertexRef(v[k]);
        // Adding n before subtracting keeps the unsigned index from wrapping at k = 0; the modulo
        // closes the loop, so the first and last vertices are neighbours.
        const V3f& pPrev = editMesh.GetVertexRef(v[(k + n - 1) % n]);
        const V3f& pNext = editMesh.GetVertexRef(v[(k + 1) % n]);
        // At smoothness 0.5, e is 0.3: a vertex at y = 1 whose neighbours' midpoint is at y = 0
        // goes to 0.7, a move of 0.3. Since e is at most 0.6, no vertex reaches the midpoint in
        // one step.
        m_vNewPositions[k] = (pPrev + pNext) * 0.5f * e + p * (1.0f - e);
        m_vMoveLengths[k] = (m_vNewPositions[k] - p).Length();
    }

    // Back out along the loop's bend by a share of the move, against shrinking.
    const float h = m_fPreserveShape;
    if (h > 0.0f) {
        // All directions are worked out before any position changes; in a single loop, later
        // vertices would see neighbours that were already pushed out.
        for (size_t k = 0; k < n; ++k) {
            const V3f& qPrev = m_vNewPositions[(k + n - 1) % n];
            const V3f& qNext = m_vNewPositions[(k + 1) % n];
            m_vShapeDirections[k] = UnitOrZero(m_vNewPositions[k] - (qPrev + qNext) * 0.5f);
        }
        for (size_t k = 0; k < n; ++k) {
            // Continuing the example with h = 0.5, the push is 0.5 * 0.5 * 0.3 = 0.075, so the
            // vertex ends at 0.775 if its bend direction is +y. Even at h = 1 only half the length
            // of the move is given back.
            m_vNewPositions[k] += m_vShapeDirections[k] * (0.5f * h * m_vMoveLengths[k]);
        }
    }

    // Onto the group border the vertex lies on, else onto the target or the
    // unedited surface. A projection that finds nothing keeps the point.
    const VFTriangleMesh& surfaceMesh = Mesh();
    for (size_t k = 0; k < n; ++k) {
        V3f vResult = m_vNewPositions[k];
        // The map is keyed by edit-mesh vertex but holds surface indices, which is why the
        // segments are looked up in the surface mesh.
        const auto found = mBorderSegments.find(v[k]);
        if (found != mBorderSegments.end()) {
            ProjectToBorderSegments(surfaceMesh, found->second.first, found->second.second, m_vNewPositions[k], vResult);
        } else {
            ProjectPoint(m_vNewPositions[k], vResult);
        }
        editMesh.SetVertex(v[k], vResult);
    }
}

// Moves each band vertex towards the centroid of its one-ring and back onto the surface, even when
// loops are projected to a separate target. Vertices on group borders stay put, so borders inside
// the band keep their shape.
void EdgeLoopSmoother::RelaxBand(VFTriangleMesh& editMesh, const LoopSmoothData& data,
                                 const std::set<unsigned>& sGroupBorder)
{
    const std::vector<unsigned>& vBand = data.vBandVertices;
    const float s = m_fSmoothness;
    m_vNewPositions.resize(vBand.size());
    m_vBandSmoothed.assign(vBand.size(), false);
    // The new positions are collected first and written in a second loop, so that each centroid is
    // taken from the positions before this step and the result does not depend on vertex order.
    for (size_t k = 0; k < vBand.size(); ++k) {
        const unsigned w = vBand[k];
        if (!editMesh.IsVertex(w) || sGroupBorder.count(w) != 0) {
            continue;
        }
        const V3f c = MeshUtils::GetOneRingCentroid(editMesh, w);
        m_vNewPositions[k] = editMesh.GetVertexRef(w) * (1.0f - s) + c * s;
        m_vBandSmoothed[k] = true;
    }
    IMeshOctree& octree = m_pSurface->GetOctree();
    for (size_t k = 0; k < vBand.size(); ++k) {
        // Skipped vertices may have a leftover position from an earlier use of the buffer, so only
        // flagged entries may be written.
        if (!m_vBandSmoothed[k]) {
            continue;
        }
        V3f vResult = m_vNewPositions[k];
        unsigned tID = IMesh::InvalidID;
        V3f vNearest;
        if (octree.FindNearestPoint(m_vNewPositions[k], vNearest, tID)) {
            vResult = vNearest;
        }
        editMesh.SetVertex(vBand[k], vResult);
    }
}

// Runs the whole edit of one region on its edit mesh. What does not change between passes, the
// group borders and the segments to slide along, is worked out once up front.
bool EdgeLoopSmoother::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    VFTriangleMesh& editMesh = eroi.EditMesh;
    const ROI& roi = m_vROIs[nROI];
    LoopSmoothData& data = m_vLoopData[nROI];

    // The surface's octree is the reference surface; a stale one is rebuilt
    // now, before the passes read it.
    m_pSurface->GetOctree().GetBounds();
    // Done once per region, ahead of the many nearest-point queries that ProjectPoint makes during
    // the passes.
    if (m_bProjectToTarget && m_pProjectionTarget) {
        m_pProjectionTarget->Prepare();
    }

    // Pinned before the first pass, so that neighbours are already drawn towards the pinned
    // positions in the first step.
    PinConstraints(editMesh, data);

    std::set<unsigned> sLoopVertices;
    for (const ROILoop& loop : data.vSmoothLoops) {
        sLoopVertices.insert(loop.vLoop.begin(), loop.vLoop.end());
    }

    // Vertices on face-group borders of the edit mesh; a border along a loop
    // counts only while group borders are preserved.
    std::set<unsigned> sGroupBorder;
    // Walking the triangles meets an inner edge from both of its sides; the set makes the second
    // visit harmless.
    for (auto it = editMesh.TrianglesBegin(); it != editMesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = editMesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = pTri[j], b = pTri[(j + 1) % 3];
            const unsigned eID = editMesh.FindEdge(a, b);
            // Group comparison needs exactly two triangles, so non-manifold edges are passed over
            // here and open edges, which lack a second triangle, just below.
            if (eID == IMesh::InvalidID || editMesh.IsNonManifold(eID)) {
                continue;
            }
            unsigned nVertices[2], nTriangles[2];
            editMesh.GetEdge(eID, nVertices, nTriangles);
            if (nTriangles[1] == IMesh::InvalidID) {
                continue;
            }
            if (!m_bPreserveGroupBorders && sLoopVertices.count(a) != 0 && sLoopVertices.count(b) != 0) {
                continue;
            }
            if (editMesh.GetTriangleGroup(nTriangles[0]) != editMesh.GetTriangleGroup(nTriangles[1])) {
                sGroupBorder.insert(a);
                sGroupBorder.insert(b);
            }
        }
    }

    // Loop vertices on a group border slide along the border edges that meet
    // them: edit vertex -> (surface vertex, surface border neighbours).
    std::map<unsigned, std::pair<unsigned, std::set<unsigned>>> mBorderSegments;
    std::vector<unsigned> vRing;
    // Only loop vertices need segments, since RelaxBand does not move band vertices on a border at
    // all.
    for (unsigned x : sGroupBorder) {
        if (sLoopVertices.count(x) == 0) {
            continue;
        }
        vRing.clear();
        editMesh.GetVertexOneRing(x, vRing, false);
        std::set<unsigned> sNeighbours;
        for (unsigned y : vRing) {
            if (sGroupBorder.count(y) != 0) {
                sNeighbours.insert(y);
            }
        }
        if (sNeighbours.empty()) {
            continue;
        }
        std::set<unsigned> sSurfaceNeighbours;
        for (unsigned y : sNeighbours) {
            const unsigned ySurface = roi.ROIVertexMap.GetOld(y);
            if (ySurface != IMesh::InvalidID) {
                sSurfaceNeighbours.insert(ySurface);
            }
        }
        const unsigned xSurface = roi.ROIVertexMap.GetOld(x);
        // A vertex that cannot be traced back to the surface, or has no traceable border
        // neighbour, gets no entry; SmoothLoop then projects it like an ordinary loop vertex.
        if (xSurface != IMesh::InvalidID && !sSurfaceNeighbours.empty()) {
            mBorderSegments.emplace(x, std::make_pair(xSurface, std::move(sSurfaceNeighbours)));
        }
    }

    for (int nPass = 0; nPass < m_nIterations; ++nPass) {
        SetRegionProgress(nROI, nPass, m_nIterations);
        // Loops are handled one after another on the same mesh, so a later loop sees the result of
        // an earlier one where they meet.
        for (size_t l = 0; l < data.vSmoothLoops.size(); ++l) {
            const ROILoop& loop = data.vSmoothLoops[l];
            SmoothLoop(editMesh, loop, mBorderSegments);
            // SmoothLoop has just moved every vertex of the loop, so the pins are set again before
            // another loop or the band reads their positions.
            PinConstraints(editMesh, data);
            // Comes after the pinning, so at a vertex that is both pinned and on the mesh boundary
            // this later write replaces the pinned position. The arrays are indexed by loop l and
            // position k, as InitializeEditROI filled them.
            if (m_bPreserveBoundary && loop.bTouchesMeshBoundary) {
                for (size_t k = 0; k < loop.vLoop.size(); ++k) {
                    if (data.vLoopOnMeshBoundary[l][k] && editMesh.IsVertex(loop.vLoop[k])) {
                        editMesh.SetVertex(loop.vLoop[k], data.vOriginalPositions[l][k], &data.vOriginalNormals[l][k]);
                    }
                }
            }
        }
        // The band follows once all loops have moved, so that its vertices average towards the new
        // loop positions of the same pass.
        RelaxBand(editMesh, data, sGroupBorder);
    }
    // The loop reports the passes already finished, 0 to 29 for 30 iterations; this call adds the
    // final 30 of 30.
    SetRegionProgress(nROI, m_nIterations, m_nIterations);

    // The passes shift vertices mostly without touching normals, so these are estimated once from
    // the final positions.
    MeshUtils::EstimateNormals(editMesh, 1, false);
    return true;
}

// ---- Commit and preview ---------------------------------------------------------------------------

void EdgeLoopSmoother::BuildFollowUpChange(std::shared_ptr<SurfaceChange> pChange)
{
    const VFTriangleMesh& mesh = Mesh();
    for (unsigned i = 0; i < m_vROIs.size() && i < m_vLoopData.size(); ++i) {
        if (!m_vEditedROIs[i].bEdited) {
            continue;
        }
        auto pGroups = std::make_shared<FaceGroupChange>();
        const int nGroupID = m_vLoopData[i].nGroupID;
        for (unsigned tID : m_vComponents[i].sTriangles) {
            if (mesh.IsTriangle(tID)) {
                pGroups->AddTriangle(mesh, tID, static_cast<int>(mesh.GetTriangleGroup(tID)), nGroupID);
            }
        }
        pChange->AddChange(pGroups);
    }
}

// Adds each edited region's smoothed loops as closed blue lines to the preview the base class has
// built. Previews and edit regions are matched by index, which is what the assertion checks.
void EdgeLoopSmoother::GetPreviewGeometry(std::vector<EditPreview>& vPreviews)
{
    MultiComponentMeshEdit::GetPreviewGeometry(vPreviews);
    const size_t nCount = vPreviews.size();
    fcASSERT_AS(nCount == m_vEditedROIs.size(), "nCount == m_vEditedROIs.size()");
    for (size_t i = 0; i < nCount && i < m_vEditedROIs.size() && i < m_vLoopData.size(); ++i) {
        const EditROI& eroi = m_vEditedROIs[i];
        if (!eroi.bEdited) {
            continue;
        }
        // These loops hold edit-mesh indices, so points come from the edit mesh; a missing vertex
        // is left out and the line closes over the gap.
        for (const ROILoop& loop : m_vLoopData[i].vSmoothLoops) {
            GeometryBuffer::Polyline& line = vPreviews[i].Geometry.AppendLineLoop();
            line.Color = Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
            line.fWidth = 2.0f;
            for (unsigned vID : loop.vLoop) {
                if (eroi.EditMesh.IsVertex(vID)) {
                    line.vPoints.push_back(eroi.EditMesh.GetVertexRef(vID));
                }
            }
        }
    }
}

}  // namespace xgm
