/*
 * Places a decal on a target mesh and computes its UVs there on demand. The display frame is the
 * placement frame turned by the angle, and the UVs are built from it, the triangle under it and
 * the radius. The decal listens to its target, so a changed surface gets the decal projected back
 * onto it. Most edits just mark the UVs stale, and the next GetUVSet rebuilds them once, however
 * many edits came before.
 */
#include "SceneGraph/DecalSO.h"

#include <algorithm>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {

namespace {

// The smallest radius a decal takes, and the smallest a scaling leaves.
constexpr float MinimumRadius = 0.0001f;
constexpr float MinimumScaledRadius = 0.001f;

}  // namespace

DecalSO::DecalSO() = default;

DecalSO::DecalSO(const std::shared_ptr<MeshSO>& pTarget) : m_pTarget(pTarget)
{
    if (m_pTarget) {
        // The target is given a plain pointer to this object, so the destructor has to take it
        // back.
        m_pTarget->AddListener(this);
        OnTargetChanged(m_pTarget.get());
    }
    m_nUsers = 0;
}

DecalSO::~DecalSO()
{
    if (m_pTarget) {
        m_pTarget->RemoveListener(this);
    }
}

std::string DecalSO::GetTypeName() const { return "DecalSO"; }

std::shared_ptr<SceneObject> DecalSO::Clone()
{
    fcASSERT(false);
    return std::make_shared<DecalSO>();
}

Wm4::AxisAlignedBox3f DecalSO::GetBounds(bool) { return Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0); }

bool DecalSO::FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) { return false; }

void DecalSO::OnChanged(SceneObject* pObject, SOChangedFlagSet) { OnTargetChanged(pObject); }

void DecalSO::OnTargetChanged(SceneObject* pObject)
{
    if (!m_pTarget || pObject != m_pTarget.get() || !m_pTarget->GetSurface()) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *m_pTarget->GetSurface()->GetMesh();
    // 1. The decal's own UVs, sized for the target; the target's UV sets are
    // left alone.
    m_UVSet.Initialize(mesh);
    m_bUVsValid = false;
    // 3.
    float fMin = 0.0f, fMax = 0.0f, fMean = 0.0f;
    mesh.GetEdgeLengthStats(fMin, fMax, fMean);
    // With a mean edge length of 2 the margin is 3 and the first radius 10, so ComputeUVs maps out
    // to 13.
    m_fMargin = 1.5f * fMean;
    // A radius of -1 means not placed yet. It stays so while the mesh has no vertices, and the
    // next change tries again; the setters only leave positive radii.
    if (m_fRadius == -1.0f) {
        // 4. First placement: at the first valid vertex, along its normal.
        auto it = mesh.BeginVertices();
        if (it != mesh.EndVertices()) {
            Wm4::Vector3f p, n;
            mesh.GetVertex(*it, p, &n);
            m_PlacementFrame = xgm::Frame3f(p);
            m_PlacementFrame.AlignZAxis(n);
            std::vector<unsigned> vTris;
            mesh.GetVertexTriangles(*it, vTris, false);
            m_nTriangle = vTris.empty() ? xgm::IMesh::InvalidID : vTris.front();
            m_fRadius = 5.0f * fMean;
        }
    } else {
        // 5. Back onto the changed surface.
        xgm::Frame3f projected;
        unsigned nTriangle = m_nTriangle;
        // The search writes to copies, so a failed one leaves frame and triangle as they were.
        if (m_pTarget->FindNearestFrame(m_PlacementFrame, projected, &nTriangle)) {
            m_PlacementFrame = projected;
            m_nTriangle = nTriangle;
        }
    }
    // 6.
    m_fAngle = 0.0f;
    UpdateDisplayFrame();
}

void DecalSO::UpdateDisplayFrame()
{
    // Starting from the placement frame each time makes the angle a total turn about its Z axis,
    // so repeated calls do not add up.
    m_DisplayFrame = m_PlacementFrame;
    if (m_fAngle != 0.0f) {
        m_DisplayFrame.Rotate(Wm4::Matrix3f(m_PlacementFrame.GetAxis(2), m_fAngle), false);
    }
}

void DecalSO::MoveTo(const Wm4::Vector3f& vPoint)
{
    if ((vPoint - m_PlacementFrame.GetOrigin()).Length() == 0.0f || !m_pTarget) {
        return;
    }
    // The current orientation is carried to the new point before projecting. The angle is held
    // separately and survives the move.
    xgm::Frame3f frame = m_PlacementFrame;
    frame.SetOrigin(vPoint);
    xgm::Frame3f projected;
    unsigned nTriangle = m_nTriangle;
    if (!m_pTarget->FindNearestFrame(frame, projected, &nTriangle)) {
        return;
    }
    m_PlacementFrame = projected;
    m_nTriangle = nTriangle;
    UpdateDisplayFrame();
    m_bUVsValid = false;
    NotifyChanged(DecalChanged);
}

void DecalSO::RotateBy(float fAngle)
{
    m_fAngle += fAngle;
    UpdateDisplayFrame();
    m_bUVsValid = false;
    NotifyChanged(DecalChanged);
}

void DecalSO::ScaleRadius(float fFactor)
{
    // Clamping comes before the comparison: 0.0015 halved gives 0.001, and halving again changes
    // nothing and notifies nobody.
    const float fNew = std::max(m_fRadius * fFactor, MinimumScaledRadius);
    if (fNew == m_fRadius) {
        return;
    }
    m_bUVsValid = false;
    m_fRadius = std::max(fNew, MinimumRadius);
    NotifyChanged(DecalChanged);
}

void DecalSO::SetFrame(const xgm::Frame3f& frame)
{
    if (!m_pTarget) {
        return;
    }
    xgm::Frame3f projected;
    unsigned nTriangle = m_nTriangle;
    if (!m_pTarget->FindNearestFrame(frame, projected, &nTriangle)) {
        return;
    }
    m_PlacementFrame = projected;
    m_nTriangle = nTriangle;
    // The turn restarts from zero relative to the new frame. Unlike MoveTo, this sends no
    // notification.
    m_fAngle = 0.0f;
    UpdateDisplayFrame();
    m_bUVsValid = false;
}

void DecalSO::SetRadius(float fRadius)
{
    if (fRadius == m_fRadius) {
        return;
    }
    m_bUVsValid = false;
    m_fRadius = std::max(fRadius, MinimumRadius);
    NotifyChanged(DecalChanged);
}

void DecalSO::SetAngle(float fAngle)
{
    if (fAngle == m_fAngle) {
        return;
    }
    m_fAngle = fAngle;
    UpdateDisplayFrame();
    m_bUVsValid = false;
    NotifyChanged(DecalChanged);
}

void DecalSO::AlignNormal(const Wm4::Vector3f& vDirection)
{
    Wm4::Matrix3f R;
    xgm::ComputeAlignRotation(m_PlacementFrame.GetAxis(2), vDirection, R);
    m_PlacementFrame.Rotate(R, true);
    UpdateDisplayFrame();
}

void DecalSO::SetInitialFrameX(const Wm4::Vector3f& vDirection)
{
    const Wm4::Vector3f vZ = m_PlacementFrame.GetAxis(2);
    // Keeps only the part of the direction perpendicular to Z: with Z = (0, 0, 1), (3, 0, 4)
    // becomes (3, 0, 0). A direction almost parallel to Z leaves too little and is ignored.
    Wm4::Vector3f vX = vDirection - vDirection.Dot(vZ) * vZ;
    if (vX.Normalize() < 1e-6f) {
        return;
    }
    Wm4::Matrix3f R;
    xgm::ComputeAlignRotation(m_PlacementFrame.GetAxis(0), vX, R);
    m_PlacementFrame.Rotate(R, true);
    UpdateDisplayFrame();
    m_bUVsValid = false;
}

void DecalSO::RestoreFrame(const xgm::Frame3f& frame)
{
    m_PlacementFrame = frame;
    Wm4::Vector3f vOrigin = frame.GetOrigin();
    // Shifted off its origin, the frame no longer matches that point, so a following MoveTo there
    // passes the zero-distance test, projects and notifies.
    vOrigin += Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    m_PlacementFrame.SetOrigin(vOrigin);
}

void DecalSO::AddUser() { ++m_nUsers; }

void DecalSO::ReleaseUser()
{
    --m_nUsers;
    if (m_nUsers <= 0) {
        RequestRemoval();
    }
}

const xgm::IMesh::UVSet& DecalSO::GetUVSet()
{
    if (!m_bUVsValid) {
        ComputeUVs();
    }
    return m_UVSet;
}

void DecalSO::ComputeUVs()
{
    m_UVSet.Clear();
    // Without a surface or triangle the set stays empty and still marked stale, so the next
    // request tries again.
    if (!m_pTarget || !m_pTarget->GetSurface() || m_nTriangle == xgm::IMesh::InvalidID) {
        return;
    }
    xgm::MeshExpMap& map = m_pTarget->GetExpMap();
    map.Reset();
    map.Compute(m_DisplayFrame, m_nTriangle, m_fRadius + m_fMargin);
    map.StoreUVsInMap(m_UVSet);
    m_bUVsValid = true;
}

}  // namespace fc
