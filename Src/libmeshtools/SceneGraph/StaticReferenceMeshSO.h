#pragma once
// A mesh brought in only as a reference: shown, aimed at and picked, but not
// edited by the tools and never stored with the scene. It keeps its surface,
// the transform applied on import and the name of its file, answers the
// scene's queries through the surface's octree, and tells its renderer when
// its mesh changes. UI thread only.

#include <memory>
#include <string>

#include "SceneGraph/CustomSO.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox2.h"

namespace xgm {
class GSurface;
class Material;
class MeshTransform;
}  // namespace xgm

namespace fc {

class StaticReferenceMeshSO : public CustomSO
{
public:
    typedef xgm::Signal<std::shared_ptr<StaticReferenceMeshSO>> MeshChangedSignal;
    typedef xgm::Signal<std::shared_ptr<StaticReferenceMeshSO>, std::shared_ptr<xgm::Material>,
                        Wm4::AxisAlignedBox2i>
        MaterialChangedSignal;

    StaticReferenceMeshSO();
    ~StaticReferenceMeshSO() override;

    /// "StaticReferenceMeshSO".
    std::string GetTypeName() const override;
    /// A new object with a prepared copy of the surface, the transform (not
    /// applied again) and the file name.
    std::shared_ptr<SceneObject> Clone() override;
    /// Cached: the octree's box; otherwise the box of the vertices used by
    /// triangles (the empty box without triangles).
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    /// The nearest hit; the frame's Z axis is the interpolated vertex normal.
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;
    /// Distance to the nearest surface point; FLT_MAX when there is none.
    float FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest) override;
    virtual bool FindNearestSurfaceFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut, unsigned* pTriangle);

    /// Installs the surface itself: splits non-manifold vertices, empties its
    /// polygons, re-estimates normals; then the mesh-changed signal.
    void SetSurface(const std::shared_ptr<xgm::GSurface>& pSurface);
    /// Nothing for the surface already installed. bShare: installs that very
    /// surface (not prepared again) and raises the mesh-changed signal;
    /// otherwise CopySurface. The previous surface lives until the signal's
    /// slots have run.
    void ReplaceSurface(const std::shared_ptr<xgm::GSurface>& pSurface, bool bShare);
    /// Installs a copy of the surface with area-weighted vertex normals, then
    /// the mesh-changed signal.
    void CopySurface(const xgm::GSurface& surface);
    std::shared_ptr<xgm::GSurface> GetSurface() const { return m_pSurface; }
    /// Stores the transform; with bApply maps positions and normals through it
    /// and clears the octree (rebuilt by the next query). No signal.
    void SetTransform(const xgm::XForm3d& transform, bool bApply);
    const xgm::XForm3d& GetTransform() const { return m_Transform; }
    /// Moves positions and normals forward through the sequence (the stored
    /// transform stays); the object-changed notification, the mesh-changed
    /// signal and, outside undo and redo in a scene, the object-changed
    /// signal once more.
    void ApplyMeshTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform);
    /// Centres the mesh on the origin with its largest side 2 and keeps that
    /// map as the transform. No signal; nothing for a mesh without extent.
    void NormalizeToUnitBox();
    void SetFilename(const std::string& sName) { m_sFilename = sName; }
    const std::string& GetFilename() const { return m_sFilename; }
    void NotifyMeshChanged();

    MeshChangedSignal& GetMeshChangedSignal() { return m_MeshChangedSignal; }
    MaterialChangedSignal& GetMaterialChangedSignal() { return m_MaterialChangedSignal; }

private:
    void ValidatePolygons();

    MeshChangedSignal m_MeshChangedSignal;
    MaterialChangedSignal m_MaterialChangedSignal;
    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::string m_sFilename;
    xgm::XForm3d m_Transform;
};

}  // namespace fc
