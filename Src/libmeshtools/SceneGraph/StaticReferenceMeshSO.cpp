/*
 * Holds the surface of a reference mesh and answers the scene's bounds, ray and nearest-point
 * queries from it. A surface is either prepared in place, shared as it is or copied, and its
 * polygons are validated before the mesh-changed signal goes out. The queries need vertex normals
 * and an octree that match the mesh, so code that moves vertices has to update or clear the octree
 * before the next query. Without a surface they report an empty box or no hit.
 */
#include "SceneGraph/StaticReferenceMeshSO.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "SceneGraph/SceneHitInfo.h"
#include "base/DebugAssert.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "spatial/IMeshOctree.h"

namespace fc {

StaticReferenceMeshSO::StaticReferenceMeshSO() = default;

StaticReferenceMeshSO::~StaticReferenceMeshSO() = default;

std::string StaticReferenceMeshSO::GetTypeName() const { return "StaticReferenceMeshSO"; }

std::shared_ptr<SceneObject> StaticReferenceMeshSO::Clone()
{
    auto pClone = std::make_shared<StaticReferenceMeshSO>();
    if (m_pSurface) {
        // SetSurface alters the surface it is given, so it gets a copy and not the one this object
        // still uses.
        pClone->SetSurface(std::make_shared<xgm::GSurface>(*m_pSurface));
    }
    // The copied vertices already carry the transform; applying it here would move them a second
    // time.
    pClone->SetTransform(m_Transform, false);
    pClone->SetFilename(m_sFilename);
    return pClone;
}

Wm4::AxisAlignedBox3f StaticReferenceMeshSO::GetBounds(bool bAllowCached)
{
    // A minimum above the maximum on each axis marks the empty box: merged with a real box by min
    // and max, it yields the real one.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    if (!m_pSurface) {
        return box;
    }
    if (bAllowCached) {
        return m_pSurface->GetOctree().GetRootBounds();
    }
    if (m_pSurface->GetMesh()->GetTriangleCount() > 0) {
        m_pSurface->GetMesh()->GetTriangleBounds(box);
    }
    return box;
}

bool StaticReferenceMeshSO::FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit)
{
    if (!m_pSurface) {
        return false;
    }
    Wm4::Vector3f vHit;
    unsigned tID = 0;
    if (!m_pSurface->GetOctree().FindRayIntersection(ray.Origin, ray.Direction, vHit, tID)) {
        return false;
    }
    hit.nHitElement = static_cast<int32_t>(tID);
    hit.HitFrame = xgm::Frame3f(vHit);
    // The interpolated normal comes from the vertex normals. SetSurface and CopySurface estimate
    // them, but a surface shared through ReplaceSurface has to bring its own.
    hit.HitFrame.SetFromNormal(m_pSurface->GetMesh()->TriInterpolatedNormal(tID, vHit));
    return true;
}

bool StaticReferenceMeshSO::FindNearestSurfaceFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut,
                                                    unsigned* pTriangle)
{
    if (!m_pSurface) {
        return false;
    }
    Wm4::Vector3f vNearest;
    unsigned tID = 0;
    if (!m_pSurface->GetOctree().FindNearestPoint(frameIn.GetOrigin(), vNearest, tID)) {
        return false;
    }
    if (pTriangle != nullptr) {
        *pTriangle = tID;
    }
    // Starting from frameIn keeps the caller's orientation as the base for turning Z to the
    // normal. On failure neither output is written.
    frameOut = frameIn;
    frameOut.SetOrigin(vNearest);
    frameOut.AlignZAxis(m_pSurface->GetMesh()->TriInterpolatedNormal(tID, vNearest));
    return true;
}

float StaticReferenceMeshSO::FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest)
{
    xgm::Frame3f nearest;
    // Goes through the virtual FindNearestSurfaceFrame, so an override there changes this distance
    // too. vNearest stays as it was when nothing is found.
    if (!FindNearestSurfaceFrame(xgm::Frame3f(vPoint), nearest, nullptr)) {
        return FLT_MAX;
    }
    vNearest = nearest.GetOrigin();
    // Taken in double so that squaring large float coordinates does not overflow. An offset of (3,
    // 4, 0) gives 5.
    const double dx = double(vNearest.X()) - vPoint.X(), dy = double(vNearest.Y()) - vPoint.Y(),
                 dz = double(vNearest.Z()) - vPoint.Z();
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void StaticReferenceMeshSO::SetSurface(const std::shared_ptr<xgm::GSurface>& pSurface)
{
    m_pSurface = pSurface;
    if (m_pSurface) {
        xgm::VFTriangleMesh& mesh = *m_pSurface->GetMesh();
        // Splitting goes first because it changes the vertices: normals and polygon data made
        // before it would not match the resulting mesh.
        mesh.DisconnectNonmanifoldBoundaryVertices();
        if (xgm::MeshPolygons* pPolygons = m_pSurface->GetPolygons()) {
            pPolygons->Clear();
        }
        MeshUtils::EstimateNormals(mesh, 1, false);
        ValidatePolygons();
    }
    NotifyMeshChanged();
}

void StaticReferenceMeshSO::ReplaceSurface(const std::shared_ptr<xgm::GSurface>& pSurface, bool bShare)
{
    if (pSurface == m_pSurface) {
        return;
    }
    if (!bShare) {
        // Null can be shared, which leaves the object without a surface, but not copied: then the
        // current surface stays and no signal is raised.
        lgASSERT(pSurface != nullptr);
        if (pSurface) {
            CopySurface(*pSurface);
        }
        return;
    }
    // Held until the renderer, told by the signal, has let go of it.
    const std::shared_ptr<xgm::GSurface> pPrevious = m_pSurface;
    m_pSurface = pSurface;
    ValidatePolygons();
    NotifyMeshChanged();
}

void StaticReferenceMeshSO::CopySurface(const xgm::GSurface& surface)
{
    // Made before m_pSurface changes, so passing this object's own surface works too. Unlike
    // SetSurface, this neither splits vertices nor clears polygons.
    auto pCopy = std::make_shared<xgm::GSurface>(surface);
    MeshUtils::EstimateNormals(*pCopy->GetMesh(), 1, false);
    // Keeps the old surface alive until the slots have run, as in ReplaceSurface.
    const std::shared_ptr<xgm::GSurface> pPrevious = m_pSurface;
    m_pSurface = pCopy;
    ValidatePolygons();
    NotifyMeshChanged();
}

void StaticReferenceMeshSO::ValidatePolygons()
{
    if (m_pSurface && m_pSurface->GetPolygons() != nullptr) {
        m_pSurface->GetPolygons()->Validate(*m_pSurface->GetMesh());
    }
}

void StaticReferenceMeshSO::ApplyMeshTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform)
{
    if (!pTransform || !m_pSurface) {
        return;
    }
    // The vertices and spatial structures are updated before the first notification, so a listener
    // that queries the object from its slot meets the moved mesh.
    pTransform->Apply(*m_pSurface->GetMesh(), true, m_pSurface->GetOctree());
    m_pSurface->UpdateSpatialStructures(true, false, false);
    NotifyChanged(SOChanged);
    NotifyMeshChanged();
    if (!IsSceneInUndoRedo()) {
        GetChangedSignal().Emit(weak_from_this().lock(), SOChanged);
    }
}

void StaticReferenceMeshSO::SetTransform(const xgm::XForm3d& transform, bool bApply)
{
    // Replaces the stored transform; an earlier one is not multiplied in.
    m_Transform = transform;
    if (bApply && m_pSurface) {
        MeshUtils::Transform(*m_pSurface->GetMesh(), transform);
        // The tree was built for the old positions and would go on answering with them.
        m_pSurface->GetOctree().ClearTree();
    }
}

void StaticReferenceMeshSO::NormalizeToUnitBox()
{
    if (!m_pSurface) {
        return;
    }
    const Wm4::AxisAlignedBox3f box = m_pSurface->GetMesh()->GetBounds();
    double fSide = 0.0;
    Wm4::Vector3d vCenter;
    for (int i = 0; i < 3; ++i) {
        // fSide starts at 0, so an inverted box or NaN differences leave it there and the test
        // below returns. A box from (0, 0, 0) to (10, 4, 2) gives side 10 and centre (5, 2, 1).
        fSide = std::max(fSide, double(box.Max[i]) - double(box.Min[i]));
        vCenter[i] = (double(box.Min[i]) + double(box.Max[i])) * 0.5;
    }
    // A mesh without extent has no scale that fits it (and would become NaN).
    if (!(fSide > 0.0) || !std::isfinite(fSide)) {
        return;
    }
    xgm::XForm3d transform;
    transform.SetCenter(vCenter);
    // Scaling is about vCenter, and the translation then brings that point to the origin. In the
    // box above the scale is 0.2: x from 0 to 10 becomes -1 to 1, and y from 0 to 4 becomes -0.4
    // to 0.4.
    const double fScale = 2.0 / fSide;
    transform.SetScale(Wm4::Vector3d(fScale, fScale, fScale));
    transform.SetTranslation(-vCenter);
    SetTransform(transform, true);
}

void StaticReferenceMeshSO::NotifyMeshChanged()
{
    // lock() gives null when no shared_ptr owns the object, where shared_from_this would throw;
    // slots then receive a null pointer.
    m_MeshChangedSignal.Emit(std::static_pointer_cast<StaticReferenceMeshSO>(weak_from_this().lock()));
}

}  // namespace fc
