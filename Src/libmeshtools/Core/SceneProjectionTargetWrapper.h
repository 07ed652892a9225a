#pragma once
// The scene's projection target as a spatial query: what tools pull geometry
// onto (ToolManager::GetProjectionTarget). Nearest points, normals, inside
// tests and ray hits are answered by the one object it holds.

#include <memory>

#include "mesh/surface/ISpatialTargetQuery.h"

namespace fc {

class SceneObject;

class SceneProjectionTargetWrapper : public xgm::ISpatialTargetQuery
{
public:
    explicit SceneProjectionTargetWrapper(std::shared_ptr<SceneObject> pObject);
    ~SceneProjectionTargetWrapper() override;

    /// Nothing to do: a mesh object keeps its triangle octree up to date.
    void Prepare() override;
    /// A frame at the point projected onto the object: its origin, and its Z
    /// axis as the normal (for a mesh object: the interpolated normal at the
    /// nearest point). The search radius is not used.
    bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, Wm4::Vector3f* pNormal,
                          float fSearchRadius) override;
    /// As FindNearestPoint, but a mesh object gives the flat normal of the
    /// triangle hit.
    bool FindNearestPointWithFaceNormal(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest,
                                        Wm4::Vector3f* pNormal);
    /// True for a mesh object.
    bool HasNormals() override;
    /// The object's own answer (SceneObject::IsMeshObject).
    bool HasInsideTest() override;
    bool IsInside(const Wm4::Vector3f& vPoint) override;
    bool HasRayIntersection() override;
    /// The object's first hit: its position and (when asked) its normal.
    bool FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit,
                             Wm4::Vector3f* pNormal) override;

    const std::shared_ptr<SceneObject>& GetObject() const { return m_pObject; }

private:
    bool FindNearest(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, Wm4::Vector3f* pNormal,
                     bool bFaceNormal);

    std::shared_ptr<SceneObject> m_pObject;
};

}  // namespace fc
