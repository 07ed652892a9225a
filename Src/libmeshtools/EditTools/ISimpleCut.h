#pragma once
// What the plane-cut tool offers its user interface besides its cut plane
// (which it exposes as an ITransformable frame: origin on the plane, Z the
// normal): the mesh object it cuts. Reached by a dynamic cast of the bound tool.

#include <memory>

namespace fc {

class MeshSO;

class ISimpleCut
{
public:
    virtual ~ISimpleCut() = default;
    /// The mesh object being cut; empty when there is none.
    virtual std::shared_ptr<MeshSO> GetTargetObject() = 0;
};

}  // namespace fc
