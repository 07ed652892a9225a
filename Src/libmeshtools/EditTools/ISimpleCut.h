#pragma once
// What the plane-cut tool offers its user interface besides its cut plane
// (which it exposes as an ITransformable frame: origin on the plane, Z the
// normal): the mesh object it cuts and the plane-cut operator that previews
// the cut. Reached by a dynamic cast of the bound tool.

#include <memory>

namespace xgm {
class MeshPlaneCut;
}

namespace fc {

class MeshSO;

class ISimpleCut
{
public:
    virtual ~ISimpleCut() = default;
    /// The mesh object being cut; empty when there is none.
    virtual std::shared_ptr<MeshSO> GetTargetObject() = 0;
    /// The tool's plane-cut operator (owned by the tool); null when there is none.
    virtual xgm::MeshPlaneCut* GetPlaneCut() = 0;
};

}  // namespace fc
