#pragma once
// What the drop-part panel asks of the drop tool beyond its settings
// interfaces (fc::IDragDrop and fc::IDecal): the mesh object the part goes
// onto. The panel offers create-volume only for a non-manifold one.

#include <memory>

namespace fc {

class MeshSO;

class IDropTarget
{
public:
    virtual ~IDropTarget() = default;

    /// The object the part is dropped on; empty when there is none.
    virtual std::shared_ptr<MeshSO> GetDropTarget() = 0;
};

}  // namespace fc
