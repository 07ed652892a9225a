/*
 * Moves, scales and rotates selected face regions and bridges the gaps this opens with strips of
 * new triangles, coloured from the surface along the loops. Initialization measures each region's
 * loops, normal, centroid and start frame; the setters then store a motion per region and
 * invalidate the edit. ApplyEdit works on a region's edit mesh: it cuts the selection free, moves
 * it and bridges fixed to moved loop vertices. FinalizeEdit then renders an image per strip and
 * UpdateUVMaterial places the images in the material set. The three must run in that order, since
 * each reads what the one before left in the region's joins.
 */
#include "Operators/MeshFacesTransform.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <limits>

#include "Core/MeshToolsAssert.h"
#include "Operators/FaceRegionSteps.h"
#include "geometry/VectorUtil.h"
#include "image/Image.h"
#include "image/SurfaceUVPatchSampler.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MaterialUtils.h"
#include "mesh_processing/MeshEdits.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// The displacement below which a move counts as none (FLT_EPSILON).
constexpr float kNoDisplacement = 1.1920929e-7f;
// A rotation angle below this keeps region 0's rotation as it is.
constexpr float kMinCarriedAngle = 1e-5f;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The loop edge a-b is an edge of the mesh with a single triangle.
bool IsLoopBoundaryEdge(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    const unsigned eID = mesh.FindEdge(a, b);
    return eID != IMesh::InvalidID && mesh.IsBoundaryEdge(eID);
}

}  // namespace

// ---- JoinMeshSampleFunction -------------------------------------------------------------

Wm4::Vector4f JoinMeshSampleFunction::Evaluate(float u, float /*v*/) const
{
    // The strip's second coordinate is ignored, so a colour sampled on the loop runs unchanged
    // across the whole width of the strip.
    return m_Lerp.Evaluate(u * m_fScale);
}

// ---- Parameters ---------------------------------------------------------------------------

MeshFacesTransform::MeshFacesTransform() = default;

MeshFacesTransform::~MeshFacesTransform() = default;

// Reads the loops of the regions, so the regions must be initialized first. The fields are written
// directly, without InvalidateEdit, and the motions of the regions stay as they are.
float MeshFacesTransform::InitializeParameters()
{
    m_fAvgLoopEdgeLength = FaceRegionSteps::MeanLoopEdgeLength(m_vTransformROIs);
    m_fHarden = 0.0f;
    m_bUseSharedOrigin = m_bSharedFrame = true;
    m_nPivotFrameMode = 1;
    m_bFixBoundary = false;
    return m_fAvgLoopEdgeLength;
}

void MeshFacesTransform::SetHarden(float fHarden)
{
    // NaN needs its own test because it would pass through both std::max and std::min unchanged.
    // Other values are clamped: 1.7 becomes 1 and -0.2 becomes 0.
    m_fHarden = std::isnan(fHarden) ? 0.0f : std::min(std::max(fHarden, 0.0f), 1.0f);
    InvalidateEdit();
}

void MeshFacesTransform::SetFixBoundary(bool bFix)
{
    m_bFixBoundary = bFix;
    InvalidateEdit();
}

// Mode 1 makes MoveRegion scale along the axes of the pivot frame; any other value scales along
// the mesh's own axes. Rotation and translation do not depend on it.
void MeshFacesTransform::SetPivotFrameMode(int nMode)
{
    m_nPivotFrameMode = nMode;
    InvalidateEdit();
}

void MeshFacesTransform::SetSharedFrame(bool bShared)
{
    m_bSharedFrame = bShared;
    InvalidateEdit();
}

void MeshFacesTransform::SetUseSharedOrigin(bool bUse)
{
    m_bUseSharedOrigin = bUse;
    InvalidateEdit();
}

void MeshFacesTransform::SetTranslation(const Wm4::Vector3f& vTranslation)
{
    for (TransformROI& troi : m_vTransformROIs) {
        troi.vTranslation = vTranslation;
    }
    InvalidateEdit();
}

void MeshFacesTransform::SetScale(const Wm4::Vector3f& vScale)
{
    for (TransformROI& troi : m_vTransformROIs) {
        troi.vScale = vScale;
    }
    InvalidateEdit();
}

void MeshFacesTransform::SetRotation(const Wm4::Matrix3f& mRotation)
{
    for (TransformROI& troi : m_vTransformROIs) {
        troi.mRotation = mRotation;
    }
    InvalidateEdit();
}

void MeshFacesTransform::SetTranslation(unsigned nROI, const Wm4::Vector3f& vTranslation)
{
    // An index past the end changes no region, yet the edit is still invalidated. The scale and
    // rotation setters by index behave the same way.
    if (nROI < m_vTransformROIs.size()) {
        m_vTransformROIs[nROI].vTranslation = vTranslation;
    }
    InvalidateEdit();
}

void MeshFacesTransform::SetScale(unsigned nROI, const Wm4::Vector3f& vScale)
{
    if (nROI < m_vTransformROIs.size()) {
        m_vTransformROIs[nROI].vScale = vScale;
    }
    InvalidateEdit();
}

void MeshFacesTransform::SetRotation(unsigned nROI, const Wm4::Matrix3f& mRotation)
{
    if (nROI < m_vTransformROIs.size()) {
        m_vTransformROIs[nROI].mRotation = mRotation;
    }
    InvalidateEdit();
}

Wm4::Vector3f MeshFacesTransform::GetTranslation(unsigned nROI) const
{
    // An unknown region reports the neutral motion: zero translation here, and unit scale and
    // identity rotation in the two getters below.
    return nROI < m_vTransformROIs.size() ? m_vTransformROIs[nROI].vTranslation : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

Wm4::Vector3f MeshFacesTransform::GetScale(unsigned nROI) const
{
    return nROI < m_vTransformROIs.size() ? m_vTransformROIs[nROI].vScale : Wm4::Vector3f(1.0f, 1.0f, 1.0f);
}

Wm4::Matrix3f MeshFacesTransform::GetRotation(unsigned nROI) const
{
    return nROI < m_vTransformROIs.size() ? m_vTransformROIs[nROI].mRotation : Wm4::Matrix3f::IDENTITY;
}

// With a shared frame the axes are the shared ones, while the origin may be region 0's; without
// one, region 0's frame stands for all. Before any region exists the stored shared frame is
// returned, which keeps the accesses to region 0 valid.
Frame3f MeshFacesTransform::GetPivotFrame() const
{
    if (m_vTransformROIs.empty()) {
        return m_SharedFrame;
    }
    if (!m_bSharedFrame) {
        return m_vTransformROIs[0].Frame;
    }
    Frame3f frame = m_SharedFrame;
    if (!m_bUseSharedOrigin) {
        frame.SetOrigin(m_vTransformROIs[0].Frame.GetOrigin());
    }
    return frame;
}

Frame3f MeshFacesTransform::GetTransformedPivotFrame() const
{
    Frame3f frame = GetPivotFrame();
    // Region 0's motion represents the whole selection here, matching the region GetPivotFrame
    // falls back on.
    if (!m_vTransformROIs.empty()) {
        frame.Rotate(m_vTransformROIs[0].mRotation, true);
        frame.SetOrigin(m_vTransformROIs[0].vTranslation, true);
    }
    return frame;
}

void MeshFacesTransform::GetExtentsAlongAxis(const Wm4::Vector3f& vAxis, double& fMin, double& fMax) const
{
    // Mesh() is called only when a surface is set; otherwise the helper receives a null mesh.
    FaceRegionSteps::ExtentsAlongAxis(m_pSurface != nullptr ? &Mesh() : nullptr, m_vComponents, m_bSharedFrame, vAxis,
                                      fMin, fMax);
}

// One row per loop edge length of travel, rounded down, so that strip triangles come out about as
// tall as the loop edges are long. A distance of 3.7 with edge length 1 gives 3 rows, 0.4 gives 1,
// and a positive distance over a zero length gives MaxRows.
int MeshFacesTransform::RowCount(float fAvgDist, float fLoopEdgeLength)
{
    const float fRows = fAvgDist / fLoopEdgeLength;
    // Compared before the conversion: a zero edge length or a huge distance
    // must not overflow it, and a ratio that is not a number gives one row.
    if (!(fRows >= 1.0f)) {
        return 1;
    }
    if (fRows >= static_cast<float>(MaxRows)) {
        return MaxRows;
    }
    return static_cast<int>(fRows);
}

// The width is a fraction of one row's height. Hardness 0, or a move below the epsilon, gives no
// bevel; above 0 the fraction shrinks towards 0.01 as hardness grows. For distance 2, one row and
// hardness 0.5 the fraction is 0.5 * 0.33 + 0.5 * 0.01 = 0.17, so the width is 0.34. With one row
// the fraction starts from 0.33 instead of 0.5.
float MeshFacesTransform::BevelWidth(float fAvgDist, int nRows, float fHarden, float fMaxDisplacement)
{
    float G = 0.0f;
    if (fHarden != 0.0f && !(fMaxDisplacement < kNoDisplacement)) {
        G = (1.0f - fHarden) * (nRows == 1 ? 0.33f : 0.5f) + fHarden * 0.01f;
    }
    return std::fabs(fAvgDist) / static_cast<float>(nRows) * G;
}

// ---- Regions ---------------------------------------------------------------------------------

void MeshFacesTransform::ExpandROI(ComponentInfo& /*component*/, ROI& roi)
{
    // The extra ring gives loop edges inside the surface their outer triangle in the region mesh
    // too. Without it IsLoopBoundaryEdge would take them for open boundary edges and no strip
    // would be built there.
    MeshIndexUtil::ExpandByOneRings(Mesh(), roi.sTriangles);
}

void MeshFacesTransform::ResizeROIData(unsigned nCount)
{
    // Clearing first makes every entry start from its defaults; resize alone would keep the
    // motions and joins of earlier regions.
    m_vTransformROIs.clear();
    m_vTransformROIs.resize(nCount);
}

// Fills one region's entry from its component and region mesh and resets its motion to neutral.
// Region 0 must come first, because the start frame of later regions is computed with region 0's
// frame at hand.
bool MeshFacesTransform::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    TransformROI& troi = m_vTransformROIs[nROI];
    const ROI& roi = m_vROIs[nROI];
    const ComponentInfo& component = m_vComponents[nROI];
    const VFTriangleMesh& roiMesh = roi.ROIMesh;

    // The loops are copied from the component, then rewritten in place by MapLoopsAndMeasure so
    // that they fit the region mesh that ApplyEdit edits.
    troi.vLoops = component.vLoops;
    troi.sTriangles = ROITrianglesOf(component, roi);

    // The last loop's mean edge length remains.
    troi.fLoopEdgeLength = FaceRegionSteps::MapLoopsAndMeasure(troi.vLoops, roi);

    // Area-weighted normal and centroid of the selected triangles.
    Wm4::Vector3d vNormalSum(0.0, 0.0, 0.0), vPositionSum(0.0, 0.0, 0.0);
    double W = 0.0;
    for (unsigned tID : troi.sTriangles) {
        if (!roiMesh.IsTriangle(tID)) {
            continue;
        }
        Wm4::Vector3d v[3];
        roiMesh.GetTriVertices(tID, v);
        Wm4::Vector3d n = (v[1] - v[0]).Cross(v[2] - v[0]);
        const double fTwiceArea = n.Length();
        const double a = 0.5 * fTwiceArea;
        // A degenerate triangle has a zero cross product, which must not be divided by. Its area
        // is zero as well, so it adds nothing to either sum.
        if (fTwiceArea > 0.0) {
            n /= fTwiceArea;
        }
        vNormalSum += n * a;
        vPositionSum += (v[0] + v[1] + v[2]) * a;
        // The position sum holds three corners per triangle, so the weight counts the area three
        // times. A single triangle of area 2 adds its corner sum times 2 and a weight of 6, and
        // the division yields the mean of its corners.
        W += 3.0 * a;
    }
    troi.vNormal = FaceRegionSteps::UnitNormalOrZ(vNormalSum);
    if (W == 0.0) {
        const double fLargest = std::numeric_limits<double>::max();
        troi.vCentroid = Wm4::Vector3f(float(fLargest), float(fLargest), float(fLargest));
    } else {
        troi.vCentroid = Wm4::Vector3f(float(vPositionSum[0] / W), float(vPositionSum[1] / W), float(vPositionSum[2] / W));
    }

    troi.Frame = FaceRegionSteps::RegionStartFrame(nROI, m_vTransformROIs[0].Frame, troi.vCentroid, troi.vNormal);

    troi.vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    troi.vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    troi.mRotation = Wm4::Matrix3f::IDENTITY;
    return true;
}

void MeshFacesTransform::PostInitializeEditROIs()
{
    // Computed from all regions together, so it has to wait until each of them has its centroid,
    // normal and frame.
    m_SharedFrame = FaceRegionSteps::SharedFrameOf(m_vTransformROIs);
}

// ---- The edit ----------------------------------------------------------------------------------

void MeshFacesTransform::AddLoopJoins(const VFTriangleMesh& mesh, const ROILoop& loop,
                                      std::vector<JoinLoop>& vJoins) const
{
    const std::vector<unsigned>& v = loop.vLoop;
    const size_t n = v.size();
    // With the boundary fixed, open edges are bridged like the others, so the loop stays whole.
    // Otherwise only the runs between open-boundary edges get a strip, and the selection slides
    // free along the open ones.
    if (!loop.bHasMeshBoundaryEdge || m_bFixBoundary) {
        JoinLoop join;
        join.vFixedVertices = v;
        join.bClosed = true;
        vJoins.push_back(join);
        return;
    }
    // Finds an open-boundary edge to start after, so that no run of inner edges is split where the
    // loop's array wraps around.
    size_t s = n;
    for (size_t i = 0; i < n; ++i) {
        if (IsLoopBoundaryEdge(mesh, v[i], v[(i + 1) % n])) {
            s = i;
            break;
        }
    }
    if (s == n) {
        // The flags named an open-boundary edge the edit mesh does not have:
        // the loop is joined whole.
        JoinLoop join;
        join.vFixedVertices = v;
        vJoins.push_back(join);
        return;
    }
    bool bOpen = false;
    // Visits the other n - 1 edges once, opening a join at the first inner edge of each run. With
    // five vertices and open edges 1 and 3, s is 1: edge 2 gives the join v2, v3, and edges 4 and
    // 0 give the join v4, v0, v1. A loop made of open edges alone gives no join.
    for (size_t i = s + 1; i < s + n; ++i) {
        const unsigned a = v[i % n], b = v[(i + 1) % n];
        if (IsLoopBoundaryEdge(mesh, a, b)) {
            bOpen = false;
            continue;
        }
        if (!bOpen) {
            JoinLoop join;
            join.bClosed = false;
            join.vFixedVertices.push_back(a);
            vJoins.push_back(join);
            bOpen = true;
        }
        vJoins.back().vFixedVertices.push_back(b);
    }
}

// Adds a zero-area triangle on the edge a-b with its third corner at the midpoint. It runs along
// the edge opposite to the existing triangle, as neighbours in a consistently oriented mesh do.
// Returns the new triangle's ID, which the caller must compare with InvalidID.
unsigned MeshFacesTransform::AppendBoundaryFin(VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    const unsigned eID = mesh.FindEdge(a, b);
    bool bForward = false;
    if (eID != IMesh::InvalidID) {
        std::vector<unsigned> vTris;
        mesh.GetEdgeTriangles(eID, vTris);
        for (unsigned tID : vTris) {
            if (tID != IMesh::InvalidID && mesh.IsTriangle(tID)) {
                bForward = MeshEdits::IsOrientedTriangleEdge(mesh.GetTriangle(tID), a, b);
                break;
            }
        }
    }
    const unsigned vMid = mesh.AppendVertex((mesh.GetVertexRef(a) + mesh.GetVertexRef(b)) * 0.5f);
    return bForward ? mesh.AppendTriangle(b, a, vMid) : mesh.AppendTriangle(a, b, vMid);
}

void MeshFacesTransform::AppendBoundaryFins(VFTriangleMesh& mesh, const ROILoop& loop,
                                            std::vector<unsigned>& vFins) const
{
    const std::vector<unsigned>& v = loop.vLoop;
    const size_t n = v.size();
    // The first edge is met again at the end; by then its fin makes it interior.
    for (size_t j = 0; j <= n && n > 0; ++j) {
        const unsigned a = v[j % n], b = v[(j + 1) % n];
        if (IsLoopBoundaryEdge(mesh, a, b)) {
            const unsigned tFin = AppendBoundaryFin(mesh, a, b);
            // Only fins that were really created are listed, since ApplyEdit removes every listed
            // triangle later.
            if (tFin != IMesh::InvalidID) {
                vFins.push_back(tFin);
            }
        }
    }
}

// Gives the frame and motion that MoveRegion applies. With a shared frame, or for region 0, this
// is the region's own motion; for other regions with separate frames the translation comes from
// region 0, while scale and angle stay the region's own.
void MeshFacesTransform::GetRegionMotion(unsigned nROI, Frame3f& frame, Wm4::Vector3f& vTranslation,
                                         Wm4::Vector3f& vScale, Wm4::Matrix3f& mRotation) const
{
    const TransformROI& troi = m_vTransformROIs[nROI];
    frame = m_SharedFrame;
    vTranslation = troi.vTranslation;
    vScale = troi.vScale;
    mRotation = troi.mRotation;
    if (m_bSharedFrame) {
        return;
    }
    frame = troi.Frame;
    if (nROI == 0) {
        return;
    }
    // The motion given about region 0's frame, carried over to this region's frame.
    const Frame3f& frame0 = m_vTransformROIs[0].Frame;
    // The translation is expressed in region 0's axes and replayed along this region's. If region
    // 0 moves 2 units along its own third axis, this region moves 2 units along its own third
    // axis, whichever way that points.
    vTranslation = frame.FromFrameV(frame0.ToFrameV(m_vTransformROIs[0].vTranslation));
    Wm4::Vector3f vAxis;
    float fAngle = 0.0f;
    mRotation.ToAxisAngle(vAxis, fAngle);
    // Close to a zero angle the axis has no meaningful direction, so there is nothing to carry
    // over. Above the limit the axis is re-expressed in this region's frame and the angle is kept.
    if (std::fabs(fAngle) > kMinCarriedAngle) {
        Wm4::Vector3f vCarried = vAxis;
        frame0.ToFrameV(vCarried);
        frame.FromFrameV(vCarried);
        mRotation = Wm4::Matrix3f(vCarried, fAngle);
    }
}

// Moves the vertices of the selected triangles and returns the largest distance one of them
// travelled, which BevelWidth needs. It must run after the loops are split; before that, the
// selection still shares its loop vertices with the surrounding surface, which would be dragged
// along.
float MeshFacesTransform::MoveRegion(EditROI& eroi, unsigned nROI)
{
    const TransformROI& troi = m_vTransformROIs[nROI];
    const ROI& roi = m_vROIs[nROI];
    VFTriangleMesh& M = eroi.EditMesh;
    Frame3f frame;
    Wm4::Vector3f t, s;
    Wm4::Matrix3f R;
    GetRegionMotion(nROI, frame, t, s, R);
    const Wm4::Vector3f o = frame.GetOrigin();

    m_vVertices = FaceRegionSteps::TriangleVertices(M, troi.sTriangles);
    m_vNewPositions.assign(m_vVertices.size(), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    float fMaxDisplacement = 0.0f;
    for (size_t k = 0; k < m_vVertices.size(); ++k) {
        const unsigned vEditID = m_vVertices[k];
        // The region mesh's ID is needed only for the assertion below; the position is read from
        // the edit mesh.
        const unsigned vRoiID = m_DuplicateMap.GetOld(vEditID);
        fcASSERT_AS(eroi.EditMesh.IsVertex(vEditID), "eroi.EditMesh.IsVertex( vEditID )");
        fcASSERT_AS(roi.ROIMesh.IsVertex(vRoiID), "roi.ROIMesh.IsVertex( vRoiID )");
        const Wm4::Vector3f p = M.GetVertexRef(vEditID);
        Wm4::Vector3f q = p - o;
        if (m_nPivotFrameMode == 1) {
            frame.ToFrameV(q);
        }
        q = Wm4::Vector3f(q[0] * s[0], q[1] * s[1], q[2] * s[2]);
        if (m_nPivotFrameMode == 1) {
            frame.FromFrameV(q);
        }
        // Scaling comes first, then rotation, both about the pivot origin, and the translation
        // last. With origin (1,0,0), scale 2, no rotation and translation (0,0,1), the point
        // (3,0,0) has offset (2,0,0), which becomes (4,0,0), and it lands at (5,0,1).
        m_vNewPositions[k] = R * q + o + t;
        fMaxDisplacement = std::max(fMaxDisplacement, (m_vNewPositions[k] - p).Length());
    }
    for (size_t k = 0; k < m_vVertices.size(); ++k) {
        M.SetVertex(m_vVertices[k], m_vNewPositions[k]);
    }
    return fMaxDisplacement;
}

// Cuts, moves and bridges one region inside its edit mesh. Returns false as soon as one strip
// cannot be built. The order of the steps matters, because splitting changes which edges are open
// and the strips need the final positions.
bool MeshFacesTransform::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    TransformROI& troi = m_vTransformROIs[nROI];
    const ROI& roi = m_vROIs[nROI];
    VFTriangleMesh& M = eroi.EditMesh;
    const bool bUVs = PreserveUVs() && m_bHaveUVs;
    UVLayerMesh* pUV = bUVs ? &m_vUVROIs[nROI].UVEditMesh : nullptr;

    // Joins, and fins that make open-boundary loop edges interior.
    troi.vJoins.clear();
    // The joins are determined for all loops before any vertex is split, as the split itself
    // leaves loop edges with a single triangle and they would then look like open boundary.
    for (const ROILoop& loop : troi.vLoops) {
        AddLoopJoins(M, loop, troi.vJoins);
    }
    std::vector<unsigned> vFins;
    if (m_bFixBoundary) {
        for (const ROILoop& loop : troi.vLoops) {
            if (loop.bHasMeshBoundaryEdge) {
                AppendBoundaryFins(M, loop, vFins);
            }
        }
    }

    // Cut the selection free: its triangles move onto duplicates of the loop vertices.
    for (JoinLoop& join : troi.vJoins) {
        // The fixed vertices stay with the surrounding surface and the fins, and the moved ones
        // belong to the selection. Both lists are later paired by index.
        MeshEdits::SplitVertices(M, join.vFixedVertices, troi.sTriangles, join.vMovedVertices);
    }
    m_DuplicateMap = IDMap(IDMap::Sparse);
    m_DuplicateMap.m_bPassThrough = true;
    // Built after the split so that its size covers the new duplicates. Pass-through serves the
    // inner vertices of the selection, which have no duplicate but are looked up by MoveRegion
    // too.
    m_DuplicateMap.Initialize(roi.ROIMesh.GetMaxVertexID(), M.GetMaxVertexID());
    for (const JoinLoop& join : troi.vJoins) {
        m_DuplicateMap.SetMappings(join.vFixedVertices, join.vMovedVertices);
    }

    const float fMaxDisplacement = MoveRegion(eroi, nROI);

    // The selection's UVs come apart from the rest; each join gets the texel
    // density of the surface along its loop.
    if (pUV != nullptr) {
        std::vector<unsigned> vUVTriangles;
        for (unsigned tID : troi.sTriangles) {
            // Triangle IDs are shared between the edit mesh and its UV mesh, but a triangle may
            // lack UVs and is then left out.
            if (pUV->IsTriangle(tID)) {
                vUVTriangles.push_back(tID);
            }
        }
        UVLayerMeshUtils::SeparateTriangles(*pUV, vUVTriangles);
        const std::shared_ptr<MaterialSet> pSet = m_pSurface->GetMaterialSet(false);
        for (JoinLoop& join : troi.vJoins) {
            // Measured before the strip exists, in texels per unit of length. BuildJoinImage later
            // uses the same number to turn arc length into texels, so both must agree.
            join.fUVScale =
                MaterialUtils::EstimateLoopTexelDensity(M, *pUV, pSet, join.vFixedVertices, join.bClosed);
            if (join.fUVScale < 0.0f) {
                join.fUVScale = 1.0f;
            }
        }
    }

    // How far the loops moved, on average.
    double fDistSum = 0.0;
    // Counts vertex pairs over all joins of the region, so its strips share one row count and
    // bevel. A region without joins, such as a whole component, gets distance 0 and is simply
    // moved.
    int nCount = 0;
    for (const JoinLoop& join : troi.vJoins) {
        for (size_t i = 0; i < join.vFixedVertices.size() && i < join.vMovedVertices.size(); ++i) {
            fDistSum += (M.GetVertexRef(join.vFixedVertices[i]) - M.GetVertexRef(join.vMovedVertices[i])).Length();
            ++nCount;
        }
    }
    const float fAvgDist = nCount > 0 ? static_cast<float>(fDistSum / nCount) : 0.0f;
    DebugPrintf("AvgDist %f  avgcount %d Translate %f\n", fAvgDist, nCount, troi.vTranslation.Length());

    const int nRows = RowCount(fAvgDist, troi.fLoopEdgeLength);
    const float fBevel = BevelWidth(fAvgDist, nRows, m_fHarden, fMaxDisplacement);

    for (JoinLoop& join : troi.vJoins) {
        // The group is allocated on the whole surface mesh rather than on the edit mesh, because
        // the region may hold just some of the groups in use. Each strip gets its own.
        const unsigned nGroup = Mesh().AllocateGroupID();
        MeshEdits::BridgeSpansParams params;
        params.m_pMesh = &M;
        params.m_pSpanA = &join.vFixedVertices;
        params.m_pSpanB = &join.vMovedVertices;
        params.m_bClosed = join.bClosed;
        params.SetSteps(nRows, fBevel);
        // m_vVertices is reused as an output here, so the vertex list from MoveRegion no longer
        // holds after this point.
        params.SetOutputs(&m_vVertices, &join.vJoinTriangles);
        params.SetGroups(static_cast<int32_t>(nGroup), nullptr);
        params.SetUVMesh(pUV, join.fUVScale, &join.vUVBorderRows);
        if (!MeshEdits::BridgeSpans(params)) {
            return false;
        }
    }

    // The fins are needed only while cutting and bridging. They go before the normals are
    // estimated, leaving the outer strip edge as the new open boundary.
    for (unsigned tFin : vFins) {
        M.RemoveTriangle(tFin);
    }
    MeshUtils::EstimateNormals(M, 1, false);
    return true;
}

void MeshFacesTransform::GetOutputTriangles(EditROI& /*eroi*/, unsigned nROI, std::vector<unsigned>& vTriangles)
{
    const std::set<unsigned>& sTriangles = m_vTransformROIs[nROI].sTriangles;
    // The selection goes in front, in ascending order, and whatever the vector already held
    // follows it.
    vTriangles.insert(vTriangles.begin(), sTriangles.begin(), sTriangles.end());
}

// ---- Strip textures ---------------------------------------------------------------------------

bool MeshFacesTransform::FinalizeEdit(unsigned nROI)
{
    // Missing UVs, surface or material set count as success: the strips then simply have no image.
    if (!m_bHaveUVs || m_pSurface == nullptr) {
        return true;
    }
    const std::shared_ptr<MaterialSet> pSet = m_pSurface->GetMaterialSet(false);
    if (!pSet) {
        return true;
    }
    const unsigned nTextureSize = pSet->GetDefaultTextureSize();
    for (JoinLoop& join : m_vTransformROIs[nROI].vJoins) {
        BuildJoinImage(nROI, join, nTextureSize);
    }
    return true;
}

// Scales the strip's UVs from texels to the unit square and renders its image from colours sampled
// along the fixed loop. It changes the UV mesh in place, so it must run once per ApplyEdit.
void MeshFacesTransform::BuildJoinImage(unsigned nROI, JoinLoop& join, unsigned nTextureSize)
{
    const ROI& roi = m_vROIs[nROI];
    EditROI& eroi = m_vEditedROIs[nROI];
    UVLayerMesh& uv = m_vUVROIs[nROI].UVEditMesh;
    // Reset first, so that each early return below leaves the join without an image and
    // UpdateUVMaterial skips it.
    join.pImage.reset();
    join.nTextureSize = nTextureSize;

    // The strip's UVs, in texels, become UVs of a map of the default size,
    // scaled down uniformly when the patch would not fit the unit square.
    const std::vector<unsigned> vUVVertices = FaceRegionSteps::TriangleVertices(uv, join.vJoinTriangles);
    if (vUVVertices.empty() || nTextureSize == 0) {
        return;
    }
    // From here on e is the total factor from texels to UV units. With size 1024 a strip 2048
    // texels long is 2 wide after the first scaling, so f is 0.5 and e ends as 1/2048.
    float e = 1.0f / static_cast<float>(nTextureSize);
    MeshUtils::Scale(uv, vUVVertices, Wm4::Vector3f(e, e, 1.0f), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    Wm4::Vector2f vMin(FLT_MAX, FLT_MAX), vMax(-FLT_MAX, -FLT_MAX);
    for (unsigned uvID : vUVVertices) {
        const Wm4::Vector3f& p = uv.GetVertexRef(uvID);
        for (int k = 0; k < 2; ++k) {
            vMin[k] = std::min(vMin[k], p[k]);
            vMax[k] = std::max(vMax[k], p[k]);
        }
    }
    float f = 1.0f;
    const float fWidth = vMax[0] - vMin[0], fHeight = vMax[1] - vMin[1];
    if (fWidth > 1.0f) {
        f = 1.0f / fWidth;
    }
    if (fHeight > 1.0f) {
        f = std::min(f, 1.0f / fHeight);
    }
    if (f != 1.0f) {
        MeshUtils::Scale(uv, vUVVertices, Wm4::Vector3f(f, f, 1.0f), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
        e *= f;
    }

    // The colours along the loop that stays, keyed by the u their arc length
    // has on the strip.
    const float g = join.fUVScale;
    // Two texels expressed as arc length: at 100 texels per unit the loop is sampled every 0.02
    // units.
    const float fStep = (1.0f / g) * 2.0f;
    std::vector<unsigned> vLoop;
    vLoop.reserve(join.vFixedVertices.size());
    for (unsigned vID : join.vFixedVertices) {
        // Colours are read from the original surface, so the region's vertex IDs are mapped back
        // to it. The fixed vertices are used because the duplicates do not exist there.
        vLoop.push_back(roi.ROIVertexMap.GetOld(vID));
    }
    std::vector<LoopColorSample> vSamples;
    MaterialUtils::SampleLoopColors(*m_pSurface, vLoop, fStep, vSamples, 3);
    DebugPrintf("[MeshFacesTransform::FinalizeEdit] Loop has %d samples, with stepsize %f\n",
                static_cast<int>(vSamples.size()), fStep);
    if (vSamples.empty()) {
        return;
    }
    JoinMeshSampleFunction colors;
    for (const LoopColorSample& sample : vSamples) {
        // Arc length times density gives texels, and e turns them into the strip's u. At 100
        // texels per unit and e = 1/2048, a sample at arc length 10 is keyed at 1000/2048, about
        // 0.488.
        colors.m_Lerp.AddValue(g * sample.arcLength * e, sample.color);
    }
    // The keys are already in UV units, so the lookup in Evaluate needs no further scaling.
    colors.m_fScale = 1.0f;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point tStart = Clock::now();
    SurfaceUVPatchSampler sampler;
    sampler.SetSource(&eroi.EditMesh, &uv);
    sampler.SetTriangles(join.vJoinTriangles);
    sampler.SetResolution(nTextureSize);
    const float fDefaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    sampler.SetFunction(&colors, fDefaults);
    sampler.InitializeGrids();
    const Clock::time_point tGenerated = Clock::now();
    sampler.EvaluateBatch();
    const Clock::time_point tSampled = Clock::now();
    sampler.SplatBatch();
    const Clock::time_point tSplatted = Clock::now();
    DebugPrintf("[MeshFacesTransform::FinalizeEdit] Sampling time took %f (generate: %f  sample: %f  splat: %f)\n",
                Seconds(tStart, tSplatted), Seconds(tStart, tGenerated), Seconds(tGenerated, tSampled),
                Seconds(tSampled, tSplatted));

    std::vector<unsigned char> vBytes;
    int nWidth = 0, nHeight = 0;
    sampler.GetTexture(vBytes, nWidth, nHeight, 4);
    if (nWidth > 0 && nHeight > 0) {
        join.pImage = std::make_shared<Image>();
        join.pImage->InitializeFromBuffer(uint32_t(nWidth), uint32_t(nHeight), 4, vBytes.data(),
                                          Image::ChannelOrderRGBA, false);
    }
}

// Places the strip images in the material set and points the strip triangles at them. With pChange
// given, the material edits are bracketed as one change and recorded there; if an image cannot be
// placed, they are reverted and the result is false.
bool MeshFacesTransform::UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange)
{
    std::vector<JoinLoop>& vJoins = m_vTransformROIs[nROI].vJoins;
    const bool bAnyImage = std::any_of(vJoins.begin(), vJoins.end(), [](const JoinLoop& j) { return !!j.pImage; });
    const std::shared_ptr<MaterialSet> pSet = m_pSurface->GetMaterialSet(false);
    // Tested before BeginChange, so a region without images neither opens nor records a change.
    if (!bAnyImage || !pSet) {
        return true;
    }
    UVLayerMesh& uv = m_vUVROIs[nROI].UVEditMesh;
    if (pChange != nullptr) {
        pSet->BeginChange();
    }
    for (JoinLoop& join : vJoins) {
        if (!join.pImage) {
            continue;
        }
        const MaterialImagePlacement placement = pSet->FindOrAddMaterialForImage(*join.pImage);
        // An empty map is rejected here because its width and height are divisors further down.
        if (!placement.pMaterial || !placement.pMaterial->DiffuseMap() ||
            placement.pMaterial->DiffuseMap()->Width() == 0 || placement.pMaterial->DiffuseMap()->Height() == 0) {
            if (pChange != nullptr) {
                pSet->RevertChange();
            }
            return false;
        }
        const unsigned nMaterial = static_cast<unsigned>(placement.pMaterial->GetID());
        for (unsigned tID : join.vJoinTriangles) {
            if (uv.IsTriangle(tID)) {
                // In the UV mesh the triangle group holds the material's ID, which ties the strip
                // to the map its UVs address.
                uv.SetTriangleGroup(tID, nMaterial);
            }
        }
        // The strip's UVs address texels of a map of the default size; a map of
        // another size (an atlas made earlier) gets them rescaled to its own
        // texels before they move to where the image landed.
        const Image& map = *placement.pMaterial->DiffuseMap();
        const float W = static_cast<float>(map.Width()), H = static_cast<float>(map.Height());
        const std::vector<unsigned> vUVVertices = FaceRegionSteps::TriangleVertices(uv, join.vJoinTriangles);
        const float n = static_cast<float>(join.nTextureSize);
        // A strip made for 1024 texels that lands in a 2048 map is scaled by 0.5, so it covers the
        // same number of texels as before.
        if (join.nTextureSize != 0 && (n != W || n != H)) {
            MeshUtils::Scale(uv, vUVVertices, Wm4::Vector3f(n / W, n / H, 1.0f), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
        }
        // The offset is in texels of the target map and must follow the rescaling, which would
        // otherwise shrink or stretch it too. An image placed at x = 512 in a 2048 map shifts u by
        // 0.25.
        MeshUtils::Translate(uv, vUVVertices,
                             Wm4::Vector3f(static_cast<float>(placement.x) / W, static_cast<float>(placement.y) / H, 0.0f));
    }
    if (pChange != nullptr) {
        const std::shared_ptr<MaterialSetChangeList> pList = pSet->EndChange();
        // EndChange may return no list, in which case nothing is added to pChange.
        if (pList) {
            pChange->AddChange(std::shared_ptr<MaterialSetChange>(pList));
        }
    }
    return true;
}

}  // namespace xgm
