#pragma once
// The record of a rigid or scaling transformation of a whole mesh object: an
// ordered sequence of transform records applied to every vertex, or to single
// points, directions and frames. Forward applies the transforms first to
// last; backward applies their inverses last to first.

#include <cstdint>
#include <vector>

#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IMeshOctree;
class VFTriangleMesh;

class MeshTransform
{
public:
    MeshTransform();
    virtual ~MeshTransform();

    // The sequence becomes exactly this transform.
    void Set(const XForm3d& xform);
    // Appended after the existing ones.
    void Append(const XForm3d& xform);

    // Maps every vertex position (TransformPoint) and normal (TransformNormal,
    // unit length) of the mesh, then clears the octree, which rebuilds on its
    // next query. The mesh's other spatial indices are the caller's.
    void Apply(VFTriangleMesh& mesh, bool bForward, IMeshOctree& octree);
    // The same on a surface's mesh, clearing both its octree and its BV tree,
    // so that no spatial query of the surface sees the old positions.
    void Apply(GSurface& surface, bool bForward);

    void TransformPoint(Wm4::Vector3f& vPoint, bool bForward) const;
    // The same for a point held as three plain floats.
    void TransformPoint(float vPoint[3], bool bForward) const;
    // Rotation and per-axis scale only, not normalised.
    void TransformVector(Wm4::Vector3f& vVector, bool bForward) const;
    // Origin as a point, axes as vectors; the result has scale (1, 1, 1) and
    // the mapped axes, normalised but not made perpendicular.
    void TransformFrame(Frame3f& frame, bool bForward) const;

    // The number of transforms times the size of one record.
    uint64_t GetMemorySize() const;

    const std::vector<XForm3d>& GetTransforms() const { return m_vTransforms; }

private:
    // The effective list of one direction.
    void GetEffectiveList(bool bForward, std::vector<XForm3d>& vList) const;

    std::vector<XForm3d> m_vTransforms;
};

}  // namespace xgm
