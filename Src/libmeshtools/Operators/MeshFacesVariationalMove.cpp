/*
 * Moves, turns and scales selected mesh regions and bends a transition zone around them to meet
 * the surface that stays. ExpandROI chooses the zone, then InitializeEditROI measures each
 * region's loops, normal, centroid and frame. ApplyEdit runs the deform method of the transition
 * type, which sorts the vertices through ClassifyVertices when the lists are out of date, and may
 * then refine and relax the zone. One stored motion serves the operator; GetRegionTransform and
 * TransformPoint turn it into positions. Vertex lists, zone submesh and solvers are kept per
 * region between edits, so a change to their inputs must drop them.
 */
#include "Operators/MeshFacesVariationalMove.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "Core/MeshToolsAssert.h"
#include "Operators/FaceRegionSteps.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// A rotation angle at or below this keeps region 0's rotation as it is.
constexpr float kMinCarriedAngle = 1e-5f;

// Marks of the vertices of the triangles around the marked vertices that are
// not marked themselves.
std::vector<char> RingAround(const VFTriangleMesh& M, const std::vector<char>& vIn)
{
    // Membership is tested against vIn and written to vRing, so the ring stays one triangle wide:
    // a vertex marked here does not bring in its own neighbours.
    std::vector<char> vRing(vIn.size(), 0);
    std::vector<unsigned> vTris;
    for (unsigned v = 0; v < vIn.size(); ++v) {
        if (!vIn[v]) {
            continue;
        }
        vTris.clear();
        M.GetVertexTriangles(v, vTris, false);
        for (unsigned tID : vTris) {
            if (!M.IsTriangle(tID)) {
                continue;
            }
            const unsigned* pTri = M.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                // Ids beyond the mark array are skipped, so a mesh with more vertices than marks
                // cannot cause a write past the end.
                if (pTri[j] < vIn.size() && !vIn[pTri[j]]) {
                    vRing[pTri[j]] = 1;
                }
            }
        }
    }
    return vRing;
}

}  // namespace

// ---- MeshFaceVtxSource --------------------------------------------------------------------

MeshFaceVtxSource::MeshFaceVtxSource(const VFTriangleMesh& mesh)
    : m_vCentroids(mesh.GetMaxTriangleID(), Wm4::Vector3f(0.0f, 0.0f, 0.0f))
{
    // The array is indexed directly by triangle id, so gaps in the id range keep the zero vector.
    // A triangle (0,0,0), (3,0,0), (0,3,0) gets the centroid (1,1,0).
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        m_vCentroids[*it] =
            (mesh.GetVertexRef(pTri[0]) + mesh.GetVertexRef(pTri[1]) + mesh.GetVertexRef(pTri[2])) * 0.33333334f;
    }
}

// Lets the distance solver treat a triangle as a graph node placed at its centroid. An id past the
// array yields the origin, and the optional second output is left untouched.
void MeshFaceVtxSource::GetPosition(unsigned nID, Wm4::Vector3f& vPosition, Wm4::Vector3f* /*pSecond*/) const
{
    vPosition = nID < m_vCentroids.size() ? m_vCentroids[nID] : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

// ---- Parameters ------------------------------------------------------------------------------

MeshFacesVariationalMove::MeshFacesVariationalMove() = default;

MeshFacesVariationalMove::~MeshFacesVariationalMove() = default;

// Needs the regions in place, because the mean loop edge length is read from them and the default
// falloff is ten times that: a mean of 0.5 gives 5. The fields are written directly instead of
// through the setters, so one invalidation at the end covers them together.
void MeshFacesVariationalMove::InitializeParameters()
{
    m_bSharedFrame = true;
    m_nPivotFrameMode = 1;
    m_fAvgLoopEdgeLength = FaceRegionSteps::MeanLoopEdgeLength(m_vTransformROIs);
    m_bHoldBoundary = m_bFalloffFixed = false;
    m_nBoundaryContinuity = m_nTransitionType = 0;
    m_nLastBoundaryContinuity = 0;
    m_bRefineMesh = false;
    m_fFalloffDistance = 10.0f * m_fAvgLoopEdgeLength;
    InvalidateROI();
}

void MeshFacesVariationalMove::SetHoldBoundary(bool bHold)
{
    if (bHold == m_bHoldBoundary) {
        return;
    }
    m_bHoldBoundary = bHold;
    InvalidateEdit();
    // Which border vertices are fixed depends on this flag, so the lists have to be rebuilt.
    // ClassifyVertices then also drops the zone submesh and the solvers made from the old lists.
    for (TransformROI& troi : m_vTransformROIs) {
        troi.bClassified = false;
    }
}

void MeshFacesVariationalMove::SetFalloffFixed(bool bFixed)
{
    if (bFixed == m_bFalloffFixed) {
        return;
    }
    m_bFalloffFixed = bFixed;
    // ExpandROI reads this flag when it picks the triangles of the zone, so invalidating the edit
    // alone would leave the old zone in use.
    InvalidateROI();
}

void MeshFacesVariationalMove::SetFalloffDistance(float fDistance)
{
    // A NaN would pass through the max and min below unchanged, and would then differ from the
    // stored distance on every call.
    if (std::isnan(fDistance)) {
        return;
    }
    // The lower limit is the mean loop edge length: with a mean of 0.5, a request of 0.2 becomes
    // 0.5. The upper limit is applied last, so it wins if the two ever conflict.
    const float fClamped = std::min(std::max(fDistance, m_fAvgLoopEdgeLength), MaxFalloffDistance);
    if (fClamped == m_fFalloffDistance) {
        return;
    }
    m_fFalloffDistance = fClamped;
    InvalidateROI();
}

void MeshFacesVariationalMove::SetBoundaryContinuity(int nContinuity)
{
    if (nContinuity == m_nBoundaryContinuity) {
        return;
    }
    m_nBoundaryContinuity = nContinuity;
    // The region and its vertex lists do not depend on the continuity, so the edit alone is
    // invalidated. Solvers built under the old setting are found later by ContinuityChanged.
    InvalidateEdit();
}

void MeshFacesVariationalMove::SetTransitionType(int nType)
{
    if (nType == m_nTransitionType) {
        return;
    }
    m_nTransitionType = nType;
    // Solvers of the former type need no release here: the deform methods compare nDeformerKind
    // with their own kind and replace a set that does not match.
    InvalidateEdit();
}

void MeshFacesVariationalMove::SetRefineMesh(bool bRefine)
{
    if (bRefine == m_bRefineMesh) {
        return;
    }
    m_bRefineMesh = bRefine;
    InvalidateEdit();
}

void MeshFacesVariationalMove::SetPivotFrameMode(int nMode)
{
    m_nPivotFrameMode = nMode;
    InvalidateEdit();
}

void MeshFacesVariationalMove::SetSharedFrame(bool bShared)
{
    m_bSharedFrame = bShared;
    InvalidateEdit();
}

// There is one translation, scale and rotation for the whole operator, not one per region. With
// separate frames they are understood relative to region 0, and GetRegionTransform carries the
// translation and rotation over to the others.
void MeshFacesVariationalMove::SetTranslation(const Wm4::Vector3f& vTranslation)
{
    if (vTranslation == m_vTranslation) {
        return;
    }
    m_vTranslation = vTranslation;
    InvalidateEdit();
}

void MeshFacesVariationalMove::SetScale(const Wm4::Vector3f& vScale)
{
    if (vScale == m_vScale) {
        return;
    }
    m_vScale = vScale;
    InvalidateEdit();
}

void MeshFacesVariationalMove::SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (mRotation == m_mRotation) {
        return;
    }
    m_mRotation = mRotation;
    InvalidateEdit();
}

// ---- Frames and the transform --------------------------------------------------------------

Frame3f MeshFacesVariationalMove::GetPivotFrame() const
{
    // With separate frames region 0's frame stands for the tool, since that is the frame the
    // stored motion refers to.
    if (!m_bSharedFrame && !m_vTransformROIs.empty()) {
        return m_vTransformROIs[0].Frame;
    }
    return m_SharedFrame;
}

Frame3f MeshFacesVariationalMove::GetTransformedPivotFrame() const
{
    Frame3f frame = GetPivotFrame();
    // Without regions the frame is returned unmoved, even if a motion is stored.
    if (!m_vTransformROIs.empty()) {
        frame.Rotate(m_mRotation, true);
        frame.SetOrigin(m_vTranslation, true);
    }
    return frame;
}

void MeshFacesVariationalMove::GetExtentsAlongAxis(const Wm4::Vector3f& vAxis, double& fMin, double& fMax) const
{
    FaceRegionSteps::ExtentsAlongAxis(m_pSurface != nullptr ? &Mesh() : nullptr, m_vComponents, m_bSharedFrame, vAxis,
                                      fMin, fMax);
}

MeshFacesVariationalMove::RegionTransform MeshFacesVariationalMove::GetRegionTransform(unsigned nROI) const
{
    RegionTransform transform;
    transform.Frame = m_SharedFrame;
    transform.vTranslation = m_vTranslation;
    transform.mRotation = m_mRotation;
    // With a shared frame the regions move as one body about one origin, so the stored motion is
    // used unchanged. An index beyond the regions gets the same answer.
    if (m_bSharedFrame || nROI >= m_vTransformROIs.size()) {
        return transform;
    }
    transform.Frame = m_vTransformROIs[nROI].Frame;
    if (nROI == 0) {
        return transform;
    }
    // The motion given about region 0's frame, carried over to this region's frame.
    const Frame3f& frame0 = m_vTransformROIs[0].Frame;
    // The translation is read as coordinates in region 0's frame and replayed along this region's
    // axes. If frame 0 matches the world axes and this frame's Z axis points along world X, a
    // translation of (0,0,2) becomes (2,0,0).
    transform.vTranslation = transform.Frame.FromFrameV(frame0.ToFrameV(m_vTranslation));
    Wm4::Vector3f vAxis;
    float fAngle = 0.0f;
    m_mRotation.ToAxisAngle(vAxis, fAngle);
    // The angle is kept and just the axis is carried over. Near the identity the axis of a
    // rotation is poorly determined, so the matrix copied above stays in place.
    if (std::fabs(fAngle) > kMinCarriedAngle) {
        Wm4::Vector3f vCarried = vAxis;
        frame0.ToFrameV(vCarried);
        transform.Frame.FromFrameV(vCarried);
        transform.mRotation = Wm4::Matrix3f(vCarried, fAngle);
    }
    return transform;
}

// Scales about the frame's origin first, then rotates, then translates; another order would give
// other positions. In world-axis mode with origin (1,0,0), scale (2,1,1), a quarter turn about Z
// and translation (0,0,5), the point (2,0,0) has offset (1,0,0), scaled to (2,0,0), turned to
// (0,2,0), and ends at (1,2,5).
Wm4::Vector3f MeshFacesVariationalMove::TransformPoint(const RegionTransform& transform, const Wm4::Vector3f& p) const
{
    const Wm4::Vector3f o = transform.Frame.GetOrigin();
    Wm4::Vector3f q = p - o;
    // In mode 1 the offset is expressed in frame coordinates for the scaling and brought back
    // afterwards. Both conversions must stay paired, because the rotation below expects world
    // coordinates.
    if (m_nPivotFrameMode == 1) {
        transform.Frame.ToFrameV(q);
    }
    q = Wm4::Vector3f(q[0] * m_vScale[0], q[1] * m_vScale[1], q[2] * m_vScale[2]);
    if (m_nPivotFrameMode == 1) {
        transform.Frame.FromFrameV(q);
    }
    return transform.mRotation * q + o + transform.vTranslation;
}

// ---- Regions -----------------------------------------------------------------------------------

void MeshFacesVariationalMove::ExpandROI(ComponentInfo& component, ROI& roi)
{
    // The zone grows in one of two ways: by whole neighbouring face groups when the selection's
    // outline follows group borders, or by distance over the surface otherwise.
    const VFTriangleMesh& S = Mesh();

    // Is the selection made of whole face groups, with other groups around it?
    std::set<unsigned> inside, outside;
    for (unsigned tID : component.sTriangles) {
        if (S.IsTriangle(tID)) {
            inside.insert(S.GetTriangleGroup(tID));
        }
    }
    bool bOK = true;
    std::vector<unsigned> vEdgeTris;
    for (unsigned tID : component.sTriangles) {
        unsigned nEdges[3];
        if (!S.IsTriangle(tID) || !S.GetTriEdges(tID, nEdges)) {
            continue;
        }
        const unsigned nGroup = S.GetTriangleGroup(tID);
        for (unsigned eID : nEdges) {
            if (eID == IMesh::InvalidID) {
                continue;
            }
            vEdgeTris.clear();
            S.GetEdgeTriangles(eID, vEdgeTris);
            for (unsigned tNbr : vEdgeTris) {
                if (tNbr == IMesh::InvalidID || tNbr == tID || !S.IsTriangle(tNbr) ||
                    component.sTriangles.count(tNbr) != 0) {
                    continue;
                }
                const unsigned nNbrGroup = S.GetTriangleGroup(tNbr);
                outside.insert(nNbrGroup);
                // A neighbour across the outline with the same group means the selection cuts
                // through that group. The flag stops further comparisons, but the walk goes on
                // collecting outside groups.
                if (bOK && nNbrGroup == nGroup) {
                    bOK = false;
                }
            }
        }
    }
    // A group may also lie on both sides without touching itself across an edge of the outline.
    // With groups {3} inside and {3, 5} outside, the selection does not hold group 3 whole, so
    // growth goes by distance.
    for (unsigned nGroup : outside) {
        if (inside.count(nGroup) != 0) {
            bOK = false;
            break;
        }
    }

    const bool bOnlyGroupZero = outside.size() == 1 && *outside.begin() == 0;
    // Groups {3} inside and {5, 7} outside add groups 5 and 7 completely, whatever the falloff
    // distance. When group 0 is the sole neighbour, distance is used instead. A selection with no
    // neighbours at all also enters this branch, adds nothing and returns.
    if (!bOnlyGroupZero && bOK && !m_bFalloffFixed) {
        std::vector<unsigned> vGroupTris;
        for (unsigned nGroup : outside) {
            vGroupTris.clear();
            FaceGroupUtils::GetGroupTriangles(S, nGroup, vGroupTris);
            roi.sTriangles.insert(vGroupTris.begin(), vGroupTris.end());
        }
        return;
    }

    if (m_fFalloffDistance > 0.0f) {
        const MeshFaceVtxSource positions(S);
        const TriangleNeighbourSource neighbours(&S);
        GraphDistanceSolver solver;
        // The solver is given the addresses of these two local sources, so they have to outlive
        // Compute.
        solver.m_pPositions = &positions;
        solver.m_pNeighbours = &neighbours;
        // Distances are measured from the triangles already in the region, which start at zero,
        // and run from centroid to centroid through neighbouring triangles.
        solver.AddSeeds(roi.sTriangles, 0.0f);
        solver.m_fMaxDistance = m_fFalloffDistance;
        solver.Compute();
        for (const GraphDistanceSolver::GraphNode& node : solver.m_vNodes) {
            // The limit is exclusive: with a falloff of 5, a triangle at 4.9 joins the zone and
            // one at exactly 5 does not.
            if (node.fDistance < m_fFalloffDistance && S.IsTriangle(node.nID)) {
                roi.sTriangles.insert(node.nID);
            }
        }
    }
}

void MeshFacesVariationalMove::ResizeROIData(unsigned nCount)
{
    // Clearing first gives each region a fresh entry. A plain resize would keep old vertex lists
    // and solvers, whose ids belong to the former region meshes.
    m_vTransformROIs.clear();
    m_vTransformROIs.resize(nCount);
}

bool MeshFacesVariationalMove::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    TransformROI& troi = m_vTransformROIs[nROI];
    const ROI& roi = m_vROIs[nROI];
    const ComponentInfo& component = m_vComponents[nROI];
    const VFTriangleMesh& roiMesh = roi.ROIMesh;

    troi.vLoops = component.vLoops;
    troi.vTriangles = ROITrianglesOf(component, roi);

    // The last loop's mean edge length remains.
    troi.fLoopEdgeLength = FaceRegionSteps::MapLoopsAndMeasure(troi.vLoops, roi);

    troi.vROIVertices = FaceRegionSteps::TriangleVertices(roiMesh, troi.vTriangles);

    // Area-weighted normal and centroid of the selected triangles.
    Wm4::Vector3d vNormalSum(0.0, 0.0, 0.0), vPositionSum(0.0, 0.0, 0.0);
    double fAreaSum = 0.0;
    for (unsigned tID : troi.vTriangles) {
        if (!roiMesh.IsTriangle(tID)) {
            continue;
        }
        Wm4::Vector3d v[3];
        roiMesh.GetTriVertices(tID, v);
        const Wm4::Vector3d vCross = (v[1] - v[0]).Cross(v[2] - v[0]);
        const double fArea = 0.5 * vCross.Length();
        vNormalSum += vCross * 0.5;  // unit normal times area
        // The corner sum over three is the triangle's centroid, weighted here by its area. Areas 1
        // and 3 with centroids at x = 0 and x = 4 sum to 12, and dividing by the total area 4
        // gives x = 3.
        vPositionSum += (v[0] + v[1] + v[2]) * (fArea / 3.0);
        fAreaSum += fArea;
    }
    troi.vNormal = FaceRegionSteps::UnitNormalOrZ(vNormalSum);
    // No valid triangles, or only ones without area, would make the division 0/0, so the centroid
    // is set to infinity instead of NaN.
    if (fAreaSum == 0.0) {
        const float fInf = std::numeric_limits<float>::infinity();
        troi.vCentroid = Wm4::Vector3f(fInf, fInf, fInf);
    } else {
        troi.vCentroid = Wm4::Vector3f(float(vPositionSum[0] / fAreaSum), float(vPositionSum[1] / fAreaSum),
                                       float(vPositionSum[2] / fAreaSum));
    }

    // Region 0's frame is an input for the other regions too, so region 0 has to be initialised
    // before them.
    troi.Frame = FaceRegionSteps::RegionStartFrame(nROI, m_vTransformROIs[0].Frame, troi.vCentroid, troi.vNormal);

    // Two group ids per region are reserved.
    Mesh().AllocateGroupID();
    Mesh().AllocateGroupID();
    troi.bClassified = false;
    return true;
}

void MeshFacesVariationalMove::PostInitializeEditROIs()
{
    // The start frame and the identity motion are set once. When the regions are built again, for
    // example after a new falloff distance, the user's frame and motion are kept.
    if (m_bFrameInitialized) {
        return;
    }
    m_SharedFrame = FaceRegionSteps::SharedFrameOf(m_vTransformROIs);
    m_vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    m_vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    m_mRotation = Wm4::Matrix3f::IDENTITY;
    m_bFrameInitialized = true;
}

void MeshFacesVariationalMove::GetOutputTriangles(EditROI& /*eroi*/, unsigned nROI, std::vector<unsigned>& vTriangles)
{
    // The list is filled by ClassifyVertices and holds the selected triangles without the zone, so
    // it is empty until a region has been classified. It goes in front of what the caller already
    // collected.
    const std::vector<unsigned>& vOutput = m_vTransformROIs[nROI].vOutputTriangles;
    vTriangles.insert(vTriangles.begin(), vOutput.begin(), vOutput.end());
}

// ---- The edit ------------------------------------------------------------------------------------

void MeshFacesVariationalMove::ClassifyVertices(VFTriangleMesh& M, unsigned n)
{
    TransformROI& troi = m_vTransformROIs[n];
    const ROI& roi = m_vROIs[n];
    const VFTriangleMesh& S = Mesh();

    troi.vOutputTriangles.assign(troi.vTriangles.begin(), troi.vTriangles.end());
    troi.vTransitionTriangles.clear();
    // Whatever is not selected belongs to the zone. This also holds after refinement, when new
    // triangles have ids the selection does not contain.
    for (auto it = M.TrianglesBegin(); it != M.TrianglesEnd(); ++it) {
        if (troi.vTriangles.count(*it) == 0) {
            troi.vTransitionTriangles.push_back(*it);
        }
    }

    const unsigned nMax = M.GetMaxVertexID();
    // A marks the selection's vertices and B the unselected border vertices to be held. Both must
    // be complete before the rings around them are taken.
    std::vector<char> A(nMax, 0), B(nMax, 0);
    for (unsigned v : troi.vROIVertices) {
        if (v < nMax) {
            A[v] = 1;
        }
    }
    for (auto it = M.VerticesBegin(); it != M.VerticesEnd(); ++it) {
        const unsigned v = *it;
        if (A[v] || !M.IsBoundaryVertex(v)) {
            continue;
        }
        // Where the region mesh ends, the surface either continues or ends as well. Vertices on
        // the surface's own open boundary may follow the deformation unless the boundary is held;
        // the others must stay put or the region would tear away from its surroundings.
        if (!m_bHoldBoundary) {
            const unsigned vSurface = roi.ROIVertexMap.GetOld(v);
            if (vSurface != IMesh::InvalidID && S.IsVertex(vSurface) && S.IsBoundaryVertex(vSurface)) {
                continue;
            }
        }
        B[v] = 1;
    }
    const std::vector<char> D = RingAround(M, B);
    const std::vector<char> E = RingAround(M, A);

    troi.vMovedVertices.clear();
    troi.vFixedVertices.clear();
    troi.vFixedRingVertices.clear();
    troi.vMovedRingVertices.clear();
    troi.vFreeVertices.clear();
    for (auto it = M.VerticesBegin(); it != M.VerticesEnd(); ++it) {
        const unsigned v = *it;
        // The first matching mark wins, in the order moved ring, fixed ring, fixed, moved, free.
        // Each vertex therefore lands in exactly one list, even in a narrow zone where the rings
        // overlap.
        if (E[v]) {
            troi.vMovedRingVertices.push_back(v);
        } else if (D[v]) {
            troi.vFixedRingVertices.push_back(v);
        } else if (B[v]) {
            troi.vFixedVertices.push_back(v);
        } else if (A[v]) {
            troi.vMovedVertices.push_back(v);
        } else {
            troi.vFreeVertices.push_back(v);
        }
    }
    // The iteration runs in id order; the lists stay ascending either way.
    for (std::vector<unsigned>* pList : {&troi.vMovedVertices, &troi.vFixedVertices, &troi.vFixedRingVertices,
                                         &troi.vMovedRingVertices, &troi.vFreeVertices}) {
        std::sort(pList->begin(), pList->end());
    }

    // The zone submesh and the solver constraints were made from the previous lists, so they are
    // discarded together with them.
    troi.bTransitionMeshValid = false;
    ReleaseDeformers(troi);
    DebugPrintf("Have %d boundary, %d fixed, %d free\n", static_cast<int>(troi.vFixedVertices.size()),
                static_cast<int>(troi.vMovedVertices.size()), static_cast<int>(troi.vFreeVertices.size()));
}

bool MeshFacesVariationalMove::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    VFTriangleMesh& M = eroi.EditMesh;
    // Types 2 and 3 share the same solve; type 3 adds a relaxation after refinement. Any other
    // value skips the deformation.
    switch (m_nTransitionType) {
    case 0:
        DeformLaplacian(M, nROI);
        break;
    case 1:
        DeformARAP(M, nROI);
        break;
    case 2:
    case 3:
        DeformSmooth(M, nROI);
        break;
    default:
        break;
    }
    m_nLastBoundaryContinuity = m_nBoundaryContinuity;
    // Refinement follows the deformation because it works on edge lengths, which the stretching of
    // the zone has just changed.
    if (m_bRefineMesh) {
        RefineTransition(M, nROI, true, 3);
    }
    // Relaxing comes after refinement so that the solve also places the vertices that were just
    // inserted.
    if (m_nTransitionType == 3) {
        RelaxTransition(M, nROI);
    }
    MeshUtils::EstimateNormals(M, 1, false);
    return true;
}

void MeshFacesVariationalMove::RefineTransition(VFTriangleMesh& M, unsigned n, bool bSplitAtMidpoints, int nPasses)
{
    TransformROI& troi = m_vTransformROIs[n];
    MeshRefinement refine;
    refine.SetJobManager(m_pJobManager);
    refine.Initialize(&M, nullptr);
    // The UV mesh is tied to M and registered as a layer before the first step, so that refinement
    // can carry the UVs along with its edits.
    if (m_bHaveUVs && n < m_vUVROIs.size()) {
        m_vUVROIs[n].UVEditMesh.SetBaseMesh(&M);
        refine.AddUVLayer(&m_vUVROIs[n].UVEditMesh);
    }
    refine.SetROI(troi.vTransitionTriangles, false);
    refine.SetBoundaryMode(MeshRefinement::BoundaryFixed);
    // Edits stay inside the zone; its border edges are neither split nor collapsed.
    refine.SetPreserveROIBoundary(true);
    refine.ConstrainBoundaryEdges(true);
    if (bSplitAtMidpoints) {
        refine.SetSplitInterpolation(0);
    }
    // The target length is a little above the loop's mean edge length, with a narrow band below
    // it: a loop length of 2 gives L = 2.2 and a range of 1.98 to 2.2.
    const float L = troi.fLoopEdgeLength * 1.1f;
    refine.SetEdgeLengthRange(L * 0.9f, L);
    refine.SetSmoothingAlpha(0.2f);
    for (int k = 0; k < nPasses; ++k) {
        refine.RefineStep(nullptr);
    }
}

// Replaces a region's solvers with an empty set and records the continuity it is built for, which
// ContinuityChanged compares later. The returned reference is valid until the set is released or
// replaced, and the caller still has to attach a mesh.
MeshFacesVariationalMove::DeformerSet& MeshFacesVariationalMove::MakeDeformers(TransformROI& troi, int nKind)
{
    troi.pDeformers = std::make_unique<DeformerSet>();
    troi.pDeformers->nBoundaryContinuity = m_nBoundaryContinuity;
    troi.nDeformerKind = nKind;
    ++m_nDeformerSetsMade;
    return *troi.pDeformers;
}

void MeshFacesVariationalMove::ReleaseDeformers(TransformROI& troi)
{
    troi.pDeformers.reset();
    troi.nDeformerKind = -1;
}

// Returns false when there are no solvers; the callers test for that case separately and build a
// set anyway.
bool MeshFacesVariationalMove::ContinuityChanged(const TransformROI& troi) const
{
    // Compared per region: the operator-wide last value is already updated
    // when the next region is edited.
    return troi.pDeformers && troi.pDeformers->nBoundaryContinuity != m_nBoundaryContinuity;
}

bool MeshFacesVariationalMove::DeformLaplacian(VFTriangleMesh& M, unsigned n)
{
    TransformROI& troi = m_vTransformROIs[n];
    // Classification must come before the solver test below, since it releases solvers whose
    // constraints belong to the old lists.
    if (!troi.bClassified) {
        ClassifyVertices(M, n);
        troi.bClassified = true;
    }
    // Ring constraints of an earlier continuity setting would stay in a kept
    // solver with their old targets: a continuity change starts afresh.
    const bool bChanged = ContinuityChanged(troi);
    if (!troi.pDeformers || troi.nDeformerKind != 0 || bChanged) {
        ReleaseDeformers(troi);
        MakeDeformers(troi, 0).Laplacian.SetMesh(&M);
    }
    LaplacianDeformer& deformer = troi.pDeformers->Laplacian;
    // Targets are computed from the positions M holds now, so M must arrive as an undeformed copy.
    // Running this on its own result would apply the motion twice.
    const RegionTransform transform = GetRegionTransform(n);
    // A kept solver gets new targets for the same vertices, because the lists cannot change
    // without the solvers being released. That lets a mere change of the motion reuse the set.
    for (unsigned v : troi.vMovedVertices) {
        deformer.SetPositionConstraint(static_cast<int>(v), TransformPoint(transform, M.GetVertexRef(v)), HardWeight);
    }
    // With continuity 1 the ring beside the selection is also drawn along with the motion, and the
    // ring beside the fixed border towards its place. The zone then tends to leave both borders in
    // their own directions instead of bending sharply there.
    if (m_nBoundaryContinuity == 1) {
        for (unsigned v : troi.vMovedRingVertices) {
            deformer.SetPositionConstraint(static_cast<int>(v), TransformPoint(transform, M.GetVertexRef(v)),
                                           SoftWeight);
        }
    }
    for (unsigned v : troi.vFixedVertices) {
        deformer.SetPositionConstraint(static_cast<int>(v), M.GetVertexRef(v), HardWeight);
    }
    if (m_nBoundaryContinuity == 1) {
        for (unsigned v : troi.vFixedRingVertices) {
            deformer.SetPositionConstraint(static_cast<int>(v), M.GetVertexRef(v), SoftWeight);
        }
    }
    deformer.Solve();
    return true;
}

bool MeshFacesVariationalMove::DeformARAP(VFTriangleMesh& M, unsigned n)
{
    TransformROI& troi = m_vTransformROIs[n];
    if (!troi.bClassified) {
        ClassifyVertices(M, n);
        troi.bClassified = true;
    }
    // Must be read before MakeDeformers, which records the current setting and would make the
    // comparison false.
    const bool bChanged = ContinuityChanged(troi);
    if (bChanged) {
        // The next edit classifies afresh; this one uses the current lists.
        troi.bClassified = false;
    }
    if (!troi.pDeformers || troi.nDeformerKind != 1 || bChanged) {
        ReleaseDeformers(troi);
        ARAPDeformer& arap = MakeDeformers(troi, 1).ARAP;
        arap.SetMesh(&M);
        arap.ClearConstraints();
    }
    ARAPDeformer& deformer = troi.pDeformers->ARAP;
    const RegionTransform transform = GetRegionTransform(n);
    // Rings: weight 100 with continuity 1; zeroed when continuity just changed
    // away from 1; otherwise left out.
    const bool bRings = m_nBoundaryContinuity == 1 || bChanged;
    // Rings carry the same weight as the moved vertices here, unlike the soft rings of the
    // Laplacian solves.
    const float fRingWeight = m_nBoundaryContinuity == 1 ? HardWeight : 0.0f;
    for (unsigned v : troi.vMovedVertices) {
        deformer.SetPositionConstraint(static_cast<int>(v), TransformPoint(transform, M.GetVertexRef(v)), HardWeight);
    }
    if (bRings) {
        for (unsigned v : troi.vMovedRingVertices) {
            deformer.SetPositionConstraint(static_cast<int>(v), TransformPoint(transform, M.GetVertexRef(v)),
                                           fRingWeight);
        }
    }
    for (unsigned v : troi.vFixedVertices) {
        deformer.SetPositionConstraint(static_cast<int>(v), M.GetVertexRef(v), HardWeight);
    }
    if (bRings) {
        for (unsigned v : troi.vFixedRingVertices) {
            deformer.SetPositionConstraint(static_cast<int>(v), M.GetVertexRef(v), fRingWeight);
        }
    }
    deformer.Solve(&M, m_pJobManager);
    return true;
}

bool MeshFacesVariationalMove::DeformSmooth(VFTriangleMesh& M, unsigned n)
{
    TransformROI& troi = m_vTransformROIs[n];
    if (!troi.bClassified) {
        ClassifyVertices(M, n);
        troi.bClassified = true;
    }
    // The solve runs on a separate mesh of the zone's triangles, with TransitionMap linking its
    // vertex ids to those of M. It is kept between edits, and solvers attached to its former
    // contents are released when it is rebuilt.
    if (!troi.bTransitionMeshValid) {
        troi.TransitionMesh.Clear(false);
        troi.TransitionMap = IDMap(IDMap::Sparse);
        MeshUtils::GetSubMesh(M, troi.TransitionMesh, troi.vTransitionTriangles, &troi.TransitionMap, nullptr, false);
        troi.bTransitionMeshValid = true;
        ReleaseDeformers(troi);
    }
    VFTriangleMesh& T = troi.TransitionMesh;
    const RegionTransform transform = GetRegionTransform(n);

    // A selection that covers its whole region leaves no zone to solve.
    bool bSolved = false;
    if (T.GetVertexCount() > 0) {
        // See DeformLaplacian: a continuity change drops the old ring constraints.
        const bool bChanged = ContinuityChanged(troi);
        if (!troi.pDeformers || troi.nDeformerKind != 2 || bChanged) {
            ReleaseDeformers(troi);
            LaplacianDeformer& membrane = MakeDeformers(troi, 2).Laplacian;
            membrane.SetMesh(&T);
            // Weight type 0 and cleared vertex offsets set this solve apart from transition type
            // 0, which runs the same solver class on M without these calls.
            membrane.SetWeightType(0);
            membrane.ClearVertexOffsets(false);
        }
        LaplacianDeformer& deformer = troi.pDeformers->Laplacian;
        for (unsigned v : troi.vMovedVertices) {
            const unsigned vID = troi.TransitionMap.GetNew(v);
            // Vertices in the interior of the selection touch no zone triangle and have no
            // counterpart here. Just those on the selection's outline constrain the solve.
            if (vID != IMesh::InvalidID) {
                deformer.SetPositionConstraint(static_cast<int>(vID), TransformPoint(transform, M.GetVertexRef(v)),
                                               HardWeight);
            }
        }
        if (m_nBoundaryContinuity == 1) {
            for (unsigned v : troi.vMovedRingVertices) {
                const unsigned vID = troi.TransitionMap.GetNew(v);
                // A moved ring vertex is not part of the selection, so its triangles are
                // unselected ones and it must appear in the zone mesh.
                fcASSERT_AS(vID != IMesh::InvalidID, "vID != IMesh::InvalidID");
                if (vID != IMesh::InvalidID) {
                    deformer.SetPositionConstraint(static_cast<int>(vID), TransformPoint(transform, M.GetVertexRef(v)),
                                                   SoftWeight);
                }
            }
        }
        for (unsigned v : troi.vFixedVertices) {
            const unsigned vID = troi.TransitionMap.GetNew(v);
            fcASSERT_AS(vID != IMesh::InvalidID, "vID!= IMesh::InvalidID");
            if (vID != IMesh::InvalidID) {
                deformer.SetPositionConstraint(static_cast<int>(vID), M.GetVertexRef(v), HardWeight);
            }
        }
        if (m_nBoundaryContinuity == 1) {
            for (unsigned v : troi.vFixedRingVertices) {
                const unsigned vID = troi.TransitionMap.GetNew(v);
                // This holds even for a ring vertex on the selection's outline: it shares a
                // triangle with an unselected border vertex, and that triangle belongs to the
                // zone.
                fcASSERT_AS(vID != IMesh::InvalidID, "vID != IMesh::InvalidID");
                if (vID != IMesh::InvalidID) {
                    deformer.SetPositionConstraint(static_cast<int>(vID), M.GetVertexRef(v), SoftWeight);
                }
            }
        }
        bSolved = deformer.Solve();
    }

    // The selection is moved after the constraints were read, since they apply the motion to the
    // positions in M; moving it earlier would apply it twice. Outline vertices present in the zone
    // mesh are then overwritten with the solver's result, which closes the seam.
    for (unsigned v : troi.vMovedVertices) {
        M.SetVertex(v, TransformPoint(transform, M.GetVertexRef(v)));
    }
    // A failed solve leaves the zone where it is (the copy may hold an
    // earlier edit's solution).
    for (auto it = T.VerticesBegin(); bSolved && it != T.VerticesEnd(); ++it) {
        const unsigned vM = troi.TransitionMap.GetOld(*it);
        if (vM != IMesh::InvalidID && M.IsVertex(vM)) {
            M.SetVertex(vM, T.GetVertexRef(*it));
        }
    }
    return true;
}

bool MeshFacesVariationalMove::RelaxTransition(VFTriangleMesh& M, unsigned n)
{
    TransformROI& troi = m_vTransformROIs[n];
    troi.bClassified = false;
    troi.bTransitionMeshValid = false;
    ReleaseDeformers(troi);
    // Refinement may have changed the triangles and vertices of M, so the lists are rebuilt from M
    // as it stands now, not from the mesh the edit started with.
    ClassifyVertices(M, n);

    VFTriangleMesh relaxed;
    IDMap map(IDMap::Sparse);
    MeshUtils::GetSubMesh(M, relaxed, troi.vTransitionTriangles, &map, nullptr, false);
    // A selection that covers its whole region has no zone to relax.
    if (relaxed.GetVertexCount() == 0) {
        return true;
    }
    LaplacianDeformer deformer;
    deformer.SetMesh(&relaxed);
    deformer.SetWeightModes(1, 1);
    deformer.ClearVertexOffsets(false);

    // M already holds the moved selection, so its current positions serve as targets. Going
    // through TransformPoint again would repeat the motion.
    for (unsigned v : troi.vMovedVertices) {
        const unsigned vID = map.GetNew(v);
        if (vID != IMesh::InvalidID) {
            deformer.SetPositionConstraint(static_cast<int>(vID), M.GetVertexRef(v), HardWeight);
        }
    }
    if (m_nBoundaryContinuity == 1) {
        for (unsigned v : troi.vMovedRingVertices) {
            const unsigned vID = map.GetNew(v);
            fcASSERT_AS(vID != IMesh::InvalidID, "vID != IMesh::InvalidID");
            if (vID != IMesh::InvalidID) {
                deformer.SetPositionConstraint(static_cast<int>(vID), M.GetVertexRef(v), SoftWeight);
            }
        }
    }
    for (unsigned v : troi.vFixedVertices) {
        const unsigned vID = map.GetNew(v);
        fcASSERT_AS(vID != IMesh::InvalidID, "vID!= IMesh::InvalidID");
        if (vID != IMesh::InvalidID) {
            deformer.SetPositionConstraint(static_cast<int>(vID), M.GetVertexRef(v), HardWeight);
        }
    }
    if (m_nBoundaryContinuity == 1) {
        for (unsigned v : troi.vFixedRingVertices) {
            const unsigned vID = map.GetNew(v);
            fcASSERT_AS(vID != IMesh::InvalidID, "vID != IMesh::InvalidID");
            if (vID != IMesh::InvalidID) {
                deformer.SetPositionConstraint(static_cast<int>(vID), M.GetVertexRef(v), SoftWeight);
            }
        }
    }
    // Positions are copied back after a successful solve; otherwise the zone keeps the shape that
    // the earlier deformation and refinement gave it.
    if (deformer.Solve()) {
        for (auto it = relaxed.VerticesBegin(); it != relaxed.VerticesEnd(); ++it) {
            const unsigned vM = map.GetOld(*it);
            if (vM != IMesh::InvalidID && M.IsVertex(vM)) {
                M.SetVertex(vM, relaxed.GetVertexRef(*it));
            }
        }
    }
    // bClassified stays false: the next edit classifies its own fresh copy.
    troi.bClassified = false;
    return true;
}

}  // namespace xgm
