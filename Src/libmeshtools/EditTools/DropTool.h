#pragma once
// What the drop tool offers its properties panel beyond its settings
// interfaces (fc::IDragDrop and, through the decal tool, fc::IDecal): the
// part it places. The tool derives from this class and the two interfaces.

#include <memory>

namespace fc {

class MeshSO;

class DropTool
{
public:
    virtual ~DropTool() = default;

    /// The part (a mesh object) that the tool drops; empty when it holds none.
    virtual std::shared_ptr<MeshSO> GetPart() = 0;
};

}  // namespace fc
