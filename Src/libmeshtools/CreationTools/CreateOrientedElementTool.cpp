/*
 * Turns a ray from the pointer into an oriented frame on one of the target objects and hands that
 * frame to CreateElement when the element is dropped. UpdateFromRay runs PlaceByMode for the
 * current position mode and keeps the result as the surface frame; ApplyFrameMode then derives the
 * element frame from a copy of it. Setters for frame mode and offset repeat only that second step,
 * so the surface frame must stay free of both. DropElement works on the pending element frame, so
 * a successful UpdateFromRay has to come first. Targets are owned from SetTargets until Shutdown
 * or destruction.
 */
#include "CreationTools/CreateOrientedElementTool.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/SurfacePicking.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

// The same name is used to register the group and to announce its changes, so both refer to one
// parameter group.
const char* const kGroup = ICreateElement::GetParameterGroupName();

// Snapping searches grow the hit triangle by this many one-rings.
constexpr int kSnapRings = 3;

// Admits pivots only.
class COET_PivotSOFilter : public Scene::SOFilter
{
public:
    bool Accept(const std::shared_ptr<SceneObject>& pObject) override
    {
        // A null object is turned away too, because the cast of a null pointer gives null.
        return dynamic_cast<PivotSO*>(pObject.get()) != nullptr;
    }
};

// Puts the Z axis on the normal. The turn about the normal is whatever SetFromNormal picks, so a
// caller that needs a certain X or Y direction must rotate the frame afterwards, as the edge
// snapping does.
xgm::Frame3f FrameFromNormal(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal)
{
    xgm::Frame3f frame(vOrigin);
    frame.SetFromNormal(vNormal);
    return frame;
}

// The centre of the points' box and the direction in which they spread least
// (the eigenvector of the smallest eigenvalue of their covariance).
bool FitPointSet(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, Wm4::Vector3f& vCenter,
                 Wm4::Vector3f& vNormal)
{
    // Without points there is neither a box nor a mean, and the division by the count below would
    // be by zero. Callers rely on this to reject an empty vertex list.
    if (vVertices.empty()) {
        return false;
    }
    Wm4::Vector3f vMin, vMax;
    Eigen::Vector3d vMean = Eigen::Vector3d::Zero();
    for (size_t k = 0; k < vVertices.size(); ++k) {
        Wm4::Vector3f p;
        mesh.GetVertex(vVertices[k], p);
        for (int a = 0; a < 3; ++a) {
            // The first point seeds both corners, since the vectors hold no usable start value.
            vMin[a] = k == 0 ? p[a] : std::min(vMin[a], p[a]);
            vMax[a] = k == 0 ? p[a] : std::max(vMax[a], p[a]);
        }
        vMean += Eigen::Vector3d(p[0], p[1], p[2]);
    }
    vMean /= static_cast<double>(vVertices.size());
    // The sum is not divided by the point count: that would scale the eigenvalues but leave the
    // eigenvectors, the only part used, as they are. The mean is taken off first so that the
    // distance from the origin does not count as spread.
    Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
    for (unsigned vID : vVertices) {
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        const Eigen::Vector3d d = Eigen::Vector3d(p[0], p[1], p[2]) - vMean;
        covariance += d * d.transpose();
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
    if (solver.info() != Eigen::Success) {
        return false;
    }
    // Eigenvalues come in increasing order.
    const Eigen::Vector3d e = solver.eigenvectors().col(0);
    // The centre is that of the box and not the mean, so densely sampled parts do not pull it. For
    // the corners (0,0,0), (4,0,0), (4,2,0), (0,2,0) and an extra point (4,1,0) it is (2,1,0),
    // while the mean has x = 2.4. The normal is the Z direction, with either sign, since an
    // eigenvector has no preferred side.
    vCenter = (vMin + vMax) * 0.5f;
    vNormal = xgm::Normalized(Wm4::Vector3f(static_cast<float>(e[0]), static_cast<float>(e[1]),
                                            static_cast<float>(e[2])));
    return true;
}

}  // namespace

// Registers the parameters through accessors, so the set holds no values of its own and the
// members stay the single source.
CreateOrientedElementTool::CreateOrientedElementTool()
{
    // The mirror plane passes through this frame's origin across its Z axis. With Z along (1,0,0)
    // it is the plane x = 0.
    m_SymmetryFrame = FrameFromNormal(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0));
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        ICreateElement::kPositionMode, [this] { return GetPositionModeValue(); },
        [this](int n) { SetPositionModeValue(n); }));
    set.AddIntParameter(ToolIntParameter(
        ICreateElement::kFrameMode, [this] { return GetFrameModeValue(); }, [this](int n) { SetFrameModeValue(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        ICreateElement::kSymmetric, [this] { return GetSymmetric(); }, [this](bool b) { SetSymmetric(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        ICreateElement::kOffset, [this] { return GetOffset(); }, [this](float f) { SetOffset(f); }));
    // Second view of the same stored offset: both parameters end in m_fOffset, which is kept in
    // scene units.
    set.AddFloatParameter(ToolFloatParameter(
        ICreateElement::kOffsetWorld, [this] { return GetOffsetWorld(); }, [this](float f) { SetOffsetWorld(f); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

// Covers a tool destroyed without Shutdown. After a Shutdown the call does nothing, because the
// ownership flag is already down.
CreateOrientedElementTool::~CreateOrientedElementTool() { ReleaseTargets(); }

int CreateOrientedElementTool::GetType() const { return TypeID; }

std::string CreateOrientedElementTool::GetTypeName() const { return "CreateOrientedElement"; }

// Puts the modes, offset, symmetry and mirror plane back to their defaults, so nothing chosen in
// an earlier activation carries over. The targets are left alone and may therefore be set
// beforehand.
bool CreateOrientedElementTool::Activate()
{
    Tool::Activate();
    m_nPositionMode = SurfacePoint;
    m_nFrameMode = GeometryFrame;
    m_fOffset = 0.0f;
    m_bPending = false;
    m_bSymmetric = false;
    m_bEditOpen = false;
    m_SymmetryFrame = FrameFromNormal(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0));
    // Comes after the resets so that the snapshot starts from the default values, not from those
    // of an earlier activation.
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    return true;
}

bool CreateOrientedElementTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void CreateOrientedElementTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void CreateOrientedElementTool::OnBeforeDeactivate() {}

// The base shuts down first, while the targets are still owned by the tool; the owner entries go
// last.
void CreateOrientedElementTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTargets();
}

int CreateOrientedElementTool::GetAcceptAction() { return ToolActionApply; }

int CreateOrientedElementTool::GetCancelAction() { return ToolActionClose; }

// Empty because elements are created one by one in DropElement, which leaves nothing to build on
// accept.
void CreateOrientedElementTool::Apply() {}

void CreateOrientedElementTool::ApplyAsyncParameterChange(bool) {}

// Takes ownership of every listed object, so the list must not contain null pointers. May be
// called again: the new list replaces the old one.
void CreateOrientedElementTool::SetTargets(const ObjectList& vTargets)
{
    // Has to run before the list is replaced, since it pops the owner from the objects still in
    // m_vTargets.
    ReleaseTargets();
    m_BoundaryLoopCache.clear();
    m_vTargets = vTargets;
    for (const std::shared_ptr<SceneObject>& pTarget : m_vTargets) {
        pTarget->PushOwner(this);
        // Creates an empty entry for each target. Empty means that the loops are not known yet;
        // PlaceOnMesh fills the entry at the first boundary snap. The stored vertex ids hold only
        // while the target's mesh keeps its topology.
        m_BoundaryLoopCache[pTarget->GetID()].clear();
    }
    m_bHoldsTargets = true;
}

// Pops one owner for each one pushed by SetTargets. The flag keeps a second call, such as Shutdown
// followed by the destructor, from popping an entry that is not this tool's. The list itself is
// kept.
void CreateOrientedElementTool::ReleaseTargets()
{
    if (!m_bHoldsTargets) {
        return;
    }
    for (const std::shared_ptr<SceneObject>& pTarget : m_vTargets) {
        pTarget->PopOwner();
    }
    m_bHoldsTargets = false;
}

// Triangle ids have a meaning only within one mesh, hence the demand for exactly one target.
void CreateOrientedElementTool::SetTargetTriangles(const std::set<unsigned>& triangles)
{
    fcASSERT_AS(m_vTargets.size() == 1, "m_vTargets.size() == 1");
    m_TargetTriangles = triangles;
}

void CreateOrientedElementTool::ResetSubclassParameters() {}

// Converts on each read, so a changed scene scale shows at once. With a scale of 10, a stored
// offset of 0.5 reads as 5; without a manager the factor is 1.
float CreateOrientedElementTool::GetOffsetWorld()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const double dScale = pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
    return m_fOffset * static_cast<float>(dScale);
}

void CreateOrientedElementTool::SetOffsetWorld(float fOffset)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const float fScale = static_cast<float>(pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0);
    // Goes through SetOffset to get the same activity test, comparison, edit and frame update as a
    // value given in scene units.
    SetOffset(fOffset * fScale);
}

// ---- placement --------------------------------------------------------------------------------

void CreateOrientedElementTool::ToYUp(xgm::Frame3f& frame) { frame.PermuteAxesInverse(); }

// Finds the nearest target in front of the ray's origin. On a miss it returns null, leaves the
// frame untouched and the triangle at InvalidID, so callers must test the result before they use
// the frame.
std::shared_ptr<SceneObject> CreateOrientedElementTool::FindTargetHit(const Wm4::Vector3f& vOrigin,
                                                                      const Wm4::Vector3f& vDirection,
                                                                      xgm::Frame3f& frame, unsigned& nTriangle)
{
    nTriangle = xgm::IMesh::InvalidID;
    std::shared_ptr<SceneObject> pHit;
    float fBest = std::numeric_limits<float>::max();
    const Wm4::Ray3f ray(vOrigin, vDirection);
    for (const std::shared_ptr<SceneObject>& pTarget : m_vTargets) {
        SceneHitInfo hit;
        if (!pTarget->FindRayIntersection(ray, hit)) {
            continue;
        }
        // The position along the ray, comparable between targets as they share one direction. With
        // values 5, 2 and -1, the 5 is taken first, then replaced by 2, and -1 is dropped as lying
        // behind the origin.
        const float t = (hit.HitFrame.GetOrigin() - vOrigin).Dot(vDirection);
        if (t > 0.0f && t < fBest) {
            pHit = pTarget;
            frame = hit.HitFrame;
            nTriangle = static_cast<unsigned>(hit.nHitElement);
            fBest = t;
        }
    }
    // Also covers a miss, as the cast of null gives null. For a mesh the object's hit frame is
    // replaced by one interpolated on the triangle at the same point; other objects keep their
    // own.
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pHit);
    if (pMesh != nullptr && pMesh->GetSurface() != nullptr && nTriangle != xgm::IMesh::InvalidID) {
        const Wm4::Vector3f vPoint = frame.GetOrigin();
        Wm4::Vector3f vX, vY, vNormal;
        pMesh->GetSurface()->GetMesh()->GetTriInterpolatedFrame(nTriangle, vPoint, vX, vY, vNormal);
        frame = xgm::Frame3f(vPoint, vX, vY, vNormal);
    }
    return pHit;
}

// Finds the middle between the hit surface and the surface behind it, either along the view ray or
// along the face normal. Only meshes qualify; with any other object, or no second surface, it
// returns false. The object and triangle are still written then, so they count only on true.
bool CreateOrientedElementTool::FindMidpointHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                                bool bAlongNormal, xgm::Frame3f& frame,
                                                std::shared_ptr<SceneObject>& pObject, unsigned& nTriangle)
{
    xgm::Frame3f hitFrame;
    pObject = FindTargetHit(vOrigin, vDirection, hitFrame, nTriangle);
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
    if (pMesh == nullptr || pMesh->GetSurface() == nullptr || nTriangle == xgm::IMesh::InvalidID) {
        return false;
    }
    xgm::GSurface& surface = *pMesh->GetSurface();
    xgm::IMeshOctree& octree = surface.GetOctree();
    const Wm4::Vector3f vHit = hitFrame.GetOrigin();
    if (!bAlongNormal) {
        std::vector<xgm::IMeshOctree::RayHit> vHits;
        octree.FindAllRayIntersections(vOrigin, vDirection, vHits, true);
        // One crossing has no partner to form a midpoint with, as with a single open sheet. Two
        // crossings at z = 4 and z = 0 give a frame at z = 2 whose Z axis points back along the
        // ray.
        if (vHits.size() < 2) {
            return false;
        }
        frame = FrameFromNormal((vHits[0].vHit + vHits[1].vHit) * 0.5f, -vDirection);
        return true;
    }
    // Uses the flat normal of the hit triangle, so the midpoint depends on the point hit and not
    // on the angle it is viewed from.
    const Wm4::Vector3f n = surface.GetMesh()->GetTriNormal(nTriangle);
    Wm4::Vector3f vOpposite;
    unsigned tOpposite = xgm::IMesh::InvalidID;
    if (!octree.FindRayIntersection(vHit - 1e-6f * n, -n, vOpposite, tOpposite)) {
        return false;
    }
    frame = FrameFromNormal((vOpposite + vHit) * 0.5f, n);
    return true;
}

// Expects a mesh object with a surface and a valid triangle; PlaceByMode checks this first, and
// there is no test here. The frame comes in as the hit frame and goes out snapped, with the normal
// still on Z: the caller does the Y-up step.
bool CreateOrientedElementTool::PlaceOnMesh(int nMode, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f&,
                                            const std::shared_ptr<SceneObject>& pObject, unsigned nTriangle,
                                            xgm::Frame3f& frame)
{
    const auto pMeshSO = std::dynamic_pointer_cast<MeshSO>(pObject);
    const std::shared_ptr<xgm::GSurface> pSurface = pMeshSO->GetSurface();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Wm4::Vector3f vHit = frame.GetOrigin();
    (void)vOrigin;
    switch (nMode) {
    case SurfacePoint:
        // The interpolated frame made by FindTargetHit is already the answer.
        return true;
    case SnapToVertex: {
        unsigned vID = xgm::IMesh::InvalidID;
        if (!pSurface->GetOctree().FindNearestVertex(vHit, vID)) {
            return false;
        }
        Wm4::Vector3f p, n;
        mesh.GetVertex(vID, p, &n);
        frame = FrameFromNormal(p, n);
        return true;
    }
    case SnapToEdge:
    case SnapToEdgeMidpoint: {
        Wm4::Vector3f c;
        unsigned eID = xgm::IMesh::InvalidID;
        // Gives both the edge and the point c on it nearest to the hit; only the plain edge mode
        // uses c.
        xgm::FindNearestTriangleEdge(pSurface, nTriangle, vHit, c, &eID);
        fcASSERT_AS(eID != xgm::IMesh::InvalidID, "snapEID != IMesh::InvalidID");
        if (eID == xgm::IMesh::InvalidID) {
            return false;
        }
        unsigned v[2], t[2];
        mesh.GetEdge(eID, v, t);
        const Wm4::Vector3f n0 = mesh.GetTriNormal(t[0]);
        // A boundary edge has one triangle only. Taking its normal twice makes the average below
        // equal to that normal and avoids a lookup with an invalid id.
        const Wm4::Vector3f n1 = t[1] != xgm::IMesh::InvalidID ? mesh.GetTriNormal(t[1]) : n0;
        Wm4::Vector3f a, b;
        mesh.GetVertex(v[0], a);
        mesh.GetVertex(v[1], b);
        // For an edge from (0,0,0) to (4,0,0) and a hit at (1,0.2,0), edge snapping gives (1,0,0)
        // and midpoint snapping (2,0,0).
        const Wm4::Vector3f vEdgeOrigin = nMode == SnapToEdge ? c : (a + b) * 0.5f;
        frame = FrameFromNormal(vEdgeOrigin, xgm::Normalized((n0 + n1) * 0.5f));
        // The Y axis turns onto the edge direction nearer to it (-d on a tie),
        // so that after the Y-up re-axing the edge runs along X.
        const Wm4::Vector3f d = xgm::Normalized(b - a);
        const Wm4::Vector3f vY = frame.GetAxisY();
        // Choosing the nearer of the two directions keeps the turn within 90 degrees. With d =
        // (1,0,0) and Y = (-0.8,0.6,0) the products are -0.8 and 0.8, so -d is taken.
        const Wm4::Vector3f vAlong = d.Dot(vY) > (-d).Dot(vY) ? d : -d;
        Wm4::Matrix3f R;
        xgm::ComputeAlignRotation(vY, vAlong, R);
        frame.Rotate(R, true);
        return true;
    }
    case SnapToFaceCenter:
        frame = FrameFromNormal(mesh.GetTriCentroid(nTriangle), mesh.GetTriNormal(nTriangle));
        return true;
    case SnapToGroupBorders: {
        Wm4::Vector3f c;
        unsigned eID = xgm::IMesh::InvalidID;
        // When the search finds no border, the case still succeeds and the frame stays at the
        // plain hit point. The boundary centre mode differs: it fails then.
        if (xgm::FindNearestGroupBoundaryEdge(pSurface, nTriangle, vHit, c, &eID, kSnapRings)) {
            fcASSERT_AS(eID != xgm::IMesh::InvalidID, "snapEID != IMesh::InvalidID");
            if (eID == xgm::IMesh::InvalidID) {
                return false;
            }
            unsigned v[2], t[2];
            mesh.GetEdge(eID, v, t);
            Wm4::Vector3f p, na, nb;
            // Only the two vertex normals matter here; the position is overwritten by the next
            // call and not used, since c is the origin.
            mesh.GetVertex(v[0], p, &na);
            mesh.GetVertex(v[1], p, &nb);
            frame = FrameFromNormal(c, xgm::Normalized((na + nb) * 0.5f));
        }
        return true;
    }
    case SnapToGroupCenter:
    case SnapToGroupBorderCenter:
    case SnapToBoundaryCenter: {
        // The three centre modes differ only in the vertices they collect here; the fit after the
        // branches is shared. A list left empty makes the fit, and so the placement, fail.
        std::vector<unsigned> vPoints;
        if (nMode == SnapToBoundaryCenter) {
            Wm4::Vector3f c;
            unsigned eID = xgm::IMesh::InvalidID;
            if (!xgm::FindNearestBoundaryEdge(pSurface, nTriangle, vHit, c, &eID, kSnapRings)) {
                return false;
            }
            fcASSERT_AS(eID != xgm::IMesh::InvalidID, "snapEID != IMesh::InvalidID");
            if (eID == xgm::IMesh::InvalidID) {
                return false;
            }
            fcASSERT_AS(mesh.IsBoundaryEdge(eID), "mesh.IsBoundaryEdge(snapEID)");
            unsigned v[2], t[2];
            mesh.GetEdge(eID, v, t);
            std::vector<std::vector<unsigned>>& vLoops = m_BoundaryLoopCache[pObject->GetID()];
            // Loops are searched once per target and then reused, as this runs again for every
            // ray.
            if (vLoops.empty()) {
                MeshUtils::FindBoundaryLoops(mesh, vLoops);
            }
            for (const std::vector<unsigned>& vLoop : vLoops) {
                // Both ends of the edge must lie in the loop, which tells the wanted hole from the
                // other loops of the mesh.
                if (std::find(vLoop.begin(), vLoop.end(), v[0]) != vLoop.end() &&
                    std::find(vLoop.begin(), vLoop.end(), v[1]) != vLoop.end()) {
                    vPoints = vLoop;
                    break;
                }
            }
        } else {
            std::vector<unsigned> vTriangles;
            // Grows from the hit triangle, so a separate patch elsewhere with the same group id
            // does not shift the centre.
            FaceGroupUtils::FindConnectedGroupTriangles(mesh, nTriangle, vTriangles);
            if (nMode == SnapToGroupCenter) {
                MeshIndexUtil::TrianglesToVertices(mesh, vTriangles, vPoints);
            } else {
                std::vector<std::vector<unsigned>> vLoops;
                MeshUtils::FindROIBoundaryLoops(mesh, std::set<unsigned>(vTriangles.begin(), vTriangles.end()), vLoops);
                // A group without a border, such as one covering a closed mesh, has no loop and is
                // rejected by the fit. With several loops the first one returned is used.
                if (!vLoops.empty()) {
                    vPoints = vLoops.front();
                }
            }
        }
        Wm4::Vector3f vCenter, vNormal;
        if (!FitPointSet(mesh, vPoints, vCenter, vNormal)) {
            return false;
        }
        frame = FrameFromNormal(vCenter, vNormal);
        if (nMode != SnapToBoundaryCenter) {
            // The fitted normal has no side: take the one the surface nearest
            // the centre faces.
            xgm::Frame3f projected;
            // Flips only on a clear disagreement, beyond about 139 degrees. Opposite axes give -1
            // and are turned round; a product of -0.5 leaves the fitted side as it is. Boundary
            // loops skip this and keep the sign that the solver gave.
            if (pMeshSO->ProjectFrame(frame, projected) && projected.GetZAxis().Dot(frame.GetZAxis()) < -0.75f) {
                frame = FrameFromNormal(vCenter, -vNormal);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

// Chooses the frame source for the current position mode. The frame, object and triangle count
// only when it returns true. Modes that snap on a surface go through ToYUp; bounding box, local
// frame and pivot frames are taken as they are.
bool CreateOrientedElementTool::PlaceByMode(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                            xgm::Frame3f& frame, std::shared_ptr<SceneObject>& pObject,
                                            unsigned& nTriangle)
{
    const int nMode = m_nPositionMode;
    nTriangle = xgm::IMesh::InvalidID;
    switch (nMode) {
    case SurfacePoint:
    case SnapToVertex:
    case SnapToEdge:
    case SnapToEdgeMidpoint:
    case SnapToFaceCenter:
    case SnapToGroupBorders:
    case SnapToGroupCenter:
    case SnapToGroupBorderCenter:
    case SnapToBoundaryCenter: {
        pObject = FindTargetHit(vOrigin, vDirection, frame, nTriangle);
        if (pObject == nullptr) {
            return false;
        }
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pMesh == nullptr || pMesh->GetSurface() == nullptr || nTriangle == xgm::IMesh::InvalidID) {
            // Not a mesh: its own hit frame, except where only a mesh has what
            // the mode snaps to.
            if (nMode == SnapToGroupBorders || nMode == SnapToBoundaryCenter) {
                return false;
            }
        } else if (!PlaceOnMesh(nMode, vOrigin, vDirection, pObject, nTriangle, frame)) {
            return false;
        }
        // Moves the axes round by one: the normal goes from Z to Y and the former Y to X.
        // ApplyFrameMode depends on this, since it offsets along Y.
        ToYUp(frame);
        return true;
    }
    case FirstMidpointAlongRay:
    case FirstMidpointAlongNormal:
        if (!FindMidpointHit(vOrigin, vDirection, nMode == FirstMidpointAlongNormal, frame, pObject, nTriangle)) {
            return false;
        }
        ToYUp(frame);
        return true;
    case BoundingBox: {
        xgm::Frame3f hitFrame;
        // The ray only selects the object here; the hit frame is discarded and the box centre
        // becomes the origin.
        pObject = FindTargetHit(vOrigin, vDirection, hitFrame, nTriangle);
        if (pObject == nullptr) {
            return false;
        }
        const Wm4::AxisAlignedBox3f box = pObject->GetBounds(true);
        frame = xgm::Frame3f(Wm4::Vector3f((box.Min[0] + box.Max[0]) * 0.5f, (box.Min[1] + box.Max[1]) * 0.5f,
                                           (box.Min[2] + box.Max[2]) * 0.5f));
        return true;
    }
    case LocalFrame: {
        xgm::Frame3f hitFrame;
        pObject = FindTargetHit(vOrigin, vDirection, hitFrame, nTriangle);
        const auto pTransformable = std::dynamic_pointer_cast<TransformableSceneObject>(pObject);
        // Handles a miss as well as an object without a frame of its own, since both leave the
        // cast result null.
        if (pTransformable == nullptr) {
            return false;
        }
        frame = pTransformable->GetFrame();
        return true;
    }
    case ExistingPivot: {
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
        if (pScene == nullptr) {
            return false;
        }
        COET_PivotSOFilter filter;
        SceneHitInfo hit;
        // Searches the whole scene instead of the targets, with the filter hiding everything that
        // is not a pivot.
        const auto pPivot =
            std::dynamic_pointer_cast<PivotSO>(pScene->FindNearestRayHit(vOrigin, vDirection, hit, &filter));
        if (pPivot == nullptr) {
            return false;
        }
        frame = pPivot->GetFrame();
        // The pivot is not what the element is attached to, so the first target stands in as the
        // hit object, or null when there are no targets.
        pObject = m_vTargets.empty() ? nullptr : m_vTargets.front();
        return true;
    }
    case FromLastTool: {
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        const std::vector<xgm::Frame3f> vFrames =
            pManager != nullptr ? pManager->GetPublishedFrames() : std::vector<xgm::Frame3f>();
        if (vFrames.empty()) {
            return false;
        }
        // Only the first published frame is used and the ray plays no part, so this mode works
        // wherever the pointer is.
        frame = vFrames.front();
        ToYUp(frame);
        pObject = nullptr;
        return true;
    }
    default:
        return false;
    }
}

// Repeats the placement for a new ray and announces the new element frame. After a miss the
// pending flag and the last element frame stay as they were, so DropElement then still uses the
// last place found.
void CreateOrientedElementTool::UpdateFromRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection)
{
    m_bHasHit = false;
    // Stored even when nothing is hit, because SetPositionMode passes this ray on again when it
    // switches to the last tool's frame.
    m_vCurrentRayOrigin = vOrigin;
    m_vCurrentRayDirection = vDirection;
    xgm::Frame3f frame;
    std::shared_ptr<SceneObject> pObject;
    unsigned nTriangle = xgm::IMesh::InvalidID;
    if (PlaceByMode(vOrigin, vDirection, frame, pObject, nTriangle)) {
        m_SurfaceFrame = frame;
        m_pHitObject = pObject;
        m_nHitTriangle = nTriangle;
        m_bHasHit = true;
        m_bPending = true;
    }
    if (m_bPending && m_bHasHit) {
        // Must be stored before ApplyFrameMode runs, which reads the last ray direction for the
        // eye ray mode.
        m_vLastRayOrigin = vOrigin;
        m_vLastRayDirection = vDirection;
        m_ElementFrame = m_SurfaceFrame;
        ApplyFrameMode(m_ElementFrame);
        m_ToolChangedSignal.Emit(shared_from_this());
    }
}

// Replaces the axes as the frame mode asks and then applies the offset. The geometry frame mode
// keeps the axes. Expects a fresh copy of the surface frame, since the offset is added to whatever
// origin comes in.
void CreateOrientedElementTool::ApplyFrameMode(xgm::Frame3f& frame) const
{
    if (m_nFrameMode == WorldFrame) {
        frame.SetAxes(Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0), Wm4::Vector3f(0, 0, 1));
    } else if (m_nFrameMode == EyeRayFrame) {
        frame.AlignZAxis(-m_vLastRayDirection);
        const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
        if (pCamera != nullptr) {
            const Wm4::Vector3f vZ = frame.GetZAxis();
            const Wm4::Vector3f vUp = pCamera->GetYAxis();
            // The turn needs the camera's up direction off the Z axis.
            if ((vUp - vUp.Dot(vZ) * vZ).Length() > 1e-4f) {
                // Turns about Z until Y matches the camera's up direction seen in that plane, so
                // the element does not roll against the view. Looking straight along the up
                // direction leaves no such angle, which the length test excludes.
                const float fAngle = xgm::PlaneAngleSigned(frame.GetAxisY(), vUp, vZ);
                frame.Rotate(Wm4::Matrix3f(vZ, fAngle), true);
            }
        }
        // The direction back to the viewer was on Z and moves to Y, so in this mode a positive
        // offset brings the element closer to the viewer.
        ToYUp(frame);
    }
    // Comes last so that it follows the final Y axis. An origin of (0,1,0) with Y = (0,1,0) and an
    // offset of 2 ends at (0,3,0).
    frame.SetOrigin(frame.GetOrigin() + m_fOffset * frame.GetAxisY());
}

xgm::Frame3f CreateOrientedElementTool::MirrorFrame(const xgm::Frame3f& frame) const
{
    const Wm4::Vector3f c = m_SymmetryFrame.GetOrigin();
    const Wm4::Vector3f n = m_SymmetryFrame.GetZAxis();
    xgm::Frame3f mirrored(frame);
    const Wm4::Vector3f p = frame.GetOrigin();
    // Subtracts twice the signed distance to the plane. With the default plane x = 0, (3,1,2)
    // becomes (-3,1,2), and a point on the plane stays put.
    mirrored.SetOrigin(p - 2.0f * (p - c).Dot(n) * n);
    const Wm4::Vector3f z = frame.GetZAxis();
    // Only the Z direction is reflected and the frame is aligned to it. Reflecting all three axes
    // would turn a right-handed frame into a left-handed one.
    mirrored.AlignZAxis(z - 2.0f * z.Dot(n) * n);
    return mirrored;
}

// Creates the pending element and, with symmetry on, its mirror image for the same hit object.
// Clearing the pending flag makes a second drop do nothing until a ray hits again.
void CreateOrientedElementTool::DropElement()
{
    if (!m_bPending) {
        return;
    }
    CreateElement(m_ElementFrame, m_pHitObject);
    if (m_bSymmetric && m_nPositionMode != FromLastTool) {
        CreateElement(MirrorFrame(m_ElementFrame), m_pHitObject);
    }
    // Pushed once, after both calls, so that an element and its mirror image share one guard.
    PushInteractionGuard();
    m_bPending = false;
    m_ToolChangedSignal.Emit(shared_from_this());
}

// ---- ICreateElement ---------------------------------------------------------------------------

bool CreateOrientedElementTool::IsCreateElementEnabled() { return true; }
bool CreateOrientedElementTool::HasPositionMode() { return true; }
int CreateOrientedElementTool::GetPositionMode() { return m_nPositionMode; }

// Stores the mode without opening a parameter edit. Other modes take effect with the next ray, but
// the last tool's frame needs no hit and is placed at once. The value is not range-checked;
// PlaceByMode returns false for one it does not know.
void CreateOrientedElementTool::SetPositionMode(int nMode)
{
    if (!IsActive() || nMode == m_nPositionMode) {
        return;
    }
    m_nPositionMode = nMode;
    if (nMode == FromLastTool) {
        UpdateFromRay(m_vCurrentRayOrigin, m_vCurrentRayDirection);
    }
    NotifyParametersChanged();
}

bool CreateOrientedElementTool::HasFrameMode() { return true; }
int CreateOrientedElementTool::GetFrameMode() { return m_nFrameMode; }

void CreateOrientedElementTool::SetFrameMode(int nMode)
{
    if (!IsActive() || nMode == m_nFrameMode) {
        return;
    }
    m_nFrameMode = nMode;
    // Starts again from the surface frame, because the element frame already contains the old
    // mode's axes and the offset.
    m_ElementFrame = m_SurfaceFrame;
    ApplyFrameMode(m_ElementFrame);
    NotifyParametersChanged();
}

bool CreateOrientedElementTool::HasSymmetric() { return true; }
bool CreateOrientedElementTool::GetSymmetric() { return m_bSymmetric; }

void CreateOrientedElementTool::SetSymmetric(bool bSymmetric)
{
    // The edit is marked open only when SetParameter returns true; otherwise the next checkpoint
    // has nothing to close.
    if (ToolShell::SetParameter(*this, m_bSymmetric, bSymmetric, [this] { NotifyParametersChanged(); })) {
        m_bEditOpen = true;
    }
}

bool CreateOrientedElementTool::HasOffset() { return true; }
float CreateOrientedElementTool::GetOffset() { return m_fOffset; }

void CreateOrientedElementTool::SetOffset(float fOffset)
{
    // A NaN on either side counts as a change.
    if (!IsActive() || (fOffset == m_fOffset && !std::isnan(fOffset) && !std::isnan(m_fOffset))) {
        return;
    }
    // The edit is opened before the member changes, so that it begins with the old value still in
    // place.
    BeginParameterEdit();
    m_bEditOpen = true;
    m_fOffset = fOffset;
    // Recomputed from the surface frame so that offsets do not add up: going from 1 to 2 over a
    // surface at height 0 gives 2, not 3.
    m_ElementFrame = m_SurfaceFrame;
    ApplyFrameMode(m_ElementFrame);
    NotifyParametersChanged();
}

void CreateOrientedElementTool::OnStateCheckpoint()
{
    // Without an open edit nothing is recorded. When the tool is not updated yet the flag stays
    // set, so a later checkpoint can still close the edit.
    if (m_bEditOpen && IsUpdated()) {
        ToolShell::OnStateCheckpoint(*this);
        m_bEditOpen = false;
    }
}

// Resets the offset and the values a subclass adds through ResetSubclassParameters; position mode,
// frame mode and symmetry keep their values. A reset that takes place counts as an open edit and
// is closed by the next checkpoint.
void CreateOrientedElementTool::OnResetToDefaults()
{
    if (ToolShell::ResetToDefaults(
            *this,
            [this] {
                m_fOffset = 0.0f;
                ResetSubclassParameters();
            },
            [this] { NotifyParametersChanged(); })) {
        m_bEditOpen = true;
    }
}

void CreateOrientedElementTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

}  // namespace fc
