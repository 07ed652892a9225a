/*
 * Answers spatial queries by turning a point or ray into a query on the held object and unpacking
 * the resulting frame into a position and a normal. Both nearest-point calls meet in FindNearest,
 * which treats mesh objects apart because only they report the triangle found. With no object
 * held, the queries answer false.
 */
#include "Core/SceneProjectionTargetWrapper.h"

#include <utility>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/SceneObject.h"
#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

SceneProjectionTargetWrapper::SceneProjectionTargetWrapper(std::shared_ptr<SceneObject> pObject)
    : m_pObject(std::move(pObject))
{
}

SceneProjectionTargetWrapper::~SceneProjectionTargetWrapper() = default;

void SceneProjectionTargetWrapper::Prepare()
{
    // A mesh object builds its search tree on the first query; one query here,
    // on the calling thread, keeps the parallel queries that follow from
    // building it at the same time.
    if (auto* pMesh = dynamic_cast<MeshSO*>(m_pObject.get())) {
        xgm::Frame3f projected;
        unsigned nTriangle = 0;
        // The result is dropped, so the query position does not matter. Without an object the cast
        // gives null and nothing is built.
        pMesh->FindNearestFrame(xgm::Frame3f(Wm4::Vector3f::ZERO), projected, &nTriangle);
    }
}

bool SceneProjectionTargetWrapper::FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest,
                                                    Wm4::Vector3f* pNormal, float)
{
    return FindNearest(vPoint, vNearest, pNormal, false);
}

bool SceneProjectionTargetWrapper::FindNearestPointWithFaceNormal(const Wm4::Vector3f& vPoint,
                                                                  Wm4::Vector3f& vNearest, Wm4::Vector3f* pNormal)
{
    return FindNearest(vPoint, vNearest, pNormal, true);
}

// Writes vNearest and the normal only when a point was found; after false the caller's values are
// unchanged. A null pNormal skips the normal.
bool SceneProjectionTargetWrapper::FindNearest(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest,
                                               Wm4::Vector3f* pNormal, bool bFaceNormal)
{
    if (m_pObject == nullptr) {
        return false;
    }
    const xgm::Frame3f query(vPoint);
    xgm::Frame3f projected;
    if (auto* pMesh = dynamic_cast<MeshSO*>(m_pObject.get())) {
        // Filled in by the query and used only for the flat normal, so it has meaning only when
        // bFound is true.
        unsigned nTriangle = 0;
        const bool bFound = pMesh->FindNearestFrame(query, projected, &nTriangle);
        if (bFound) {
            vNearest = projected.GetOrigin();
            if (pNormal != nullptr) {
                *pNormal = bFaceNormal ? pMesh->GetSurface()->GetMesh()->GetTriNormal(nTriangle) : projected.GetZAxis();
            }
        }
        return bFound;
    }
    // Other objects report no triangle, so bFaceNormal has no effect here and both public calls
    // give the frame's Z axis.
    const bool bFound = m_pObject->ProjectFrame(query, projected);
    if (bFound) {
        vNearest = projected.GetOrigin();
        if (pNormal != nullptr) {
            *pNormal = projected.GetZAxis();
        }
    }
    return bFound;
}

// Tests the class, while HasInsideTest asks the object itself, so the two need not agree. The cast
// of a null object gives null, hence false.
bool SceneProjectionTargetWrapper::HasNormals() { return dynamic_cast<MeshSO*>(m_pObject.get()) != nullptr; }

bool SceneProjectionTargetWrapper::HasInsideTest() { return m_pObject != nullptr && m_pObject->IsMeshObject(); }

bool SceneProjectionTargetWrapper::IsInside(const Wm4::Vector3f& vPoint)
{
    return m_pObject != nullptr && m_pObject->IsPointInside(vPoint);
}

// True even without an object; FindRayIntersection then reports no hit.
bool SceneProjectionTargetWrapper::HasRayIntersection() { return true; }

bool SceneProjectionTargetWrapper::FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                                       Wm4::Vector3f& vHit, Wm4::Vector3f* pNormal)
{
    if (m_pObject == nullptr) {
        return false;
    }
    SceneHitInfo hit;
    // The direction is passed on as given, with no normalisation here. On a miss vHit and pNormal
    // are not written.
    if (!m_pObject->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit)) {
        return false;
    }
    vHit = hit.HitFrame.GetOrigin();
    if (pNormal != nullptr) {
        *pNormal = hit.HitFrame.GetZAxis();
    }
    return true;
}

}  // namespace fc
