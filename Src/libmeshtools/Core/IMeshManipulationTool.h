#pragma once
// What a tool that edits one mesh object adds to Tool.

#include <memory>

namespace fc {

class MeshSO;

class IMeshManipulationTool
{
public:
    virtual ~IMeshManipulationTool() = default;

    /// The mesh object the tool edits.
    virtual std::shared_ptr<MeshSO> GetTargetSO() = 0;
};

}  // namespace fc
