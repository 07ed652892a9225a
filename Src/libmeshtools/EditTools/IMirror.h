#pragma once
// What the mirror tool offers its user interface and renderer besides its
// mirror plane (which it exposes as an ITransformable frame: origin on the
// plane, Z the normal): the mesh object it mirrors and its mirror operator's
// preview. Reached by a dynamic cast of the bound tool.

#include <memory>

#include "geometry/Frame3.h"

namespace xgm {
class AxisBoxSet;
class BitSet;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class MeshSO;

class IMirror
{
public:
    virtual ~IMirror() = default;
    /// The mesh object being mirrored; empty when there is none.
    virtual std::shared_ptr<MeshSO> GetTargetObject() = 0;
    /// Brings the operator's mirrored result up to date; whether it is valid.
    virtual bool ValidateMirror() = 0;
    /// The operator's result mesh (owned by the tool); null when there is none.
    virtual const xgm::VFTriangleMesh* GetMirrorResultMesh() = 0;
    /// The operator's plane: origin on the plane, Z the normal.
    virtual xgm::Frame3f GetMirrorPlaneFrame() = 0;
    /// The operator's region of interest (triangles of the target, owned by the
    /// tool; never null), adding the region's bounds to pBoxes when given.
    virtual const xgm::BitSet* GetEditRegion(xgm::AxisBoxSet* pBoxes) = 0;
};

}  // namespace fc
