#pragma once
// What the mirror tool offers its user interface besides its mirror plane
// (which it exposes as an ITransformable frame: origin on the plane, Z the
// normal): the mesh object it mirrors. Reached by a dynamic cast of the bound tool.

#include <memory>

namespace fc {

class MeshSO;

class IMirror
{
public:
    virtual ~IMirror() = default;
    /// The mesh object being mirrored; empty when there is none.
    virtual std::shared_ptr<MeshSO> GetTargetObject() = 0;
};

}  // namespace fc
