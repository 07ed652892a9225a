#pragma once
// What the drop tool offers its properties panel beyond its two settings
// interfaces: the part it places. The tool itself derives from this class.

#include <memory>

#include "EditTools/IDecal.h"
#include "EditTools/IDragDrop.h"

namespace fc {

class MeshSO;

class DropTool : public IDragDrop, public IDecal
{
public:
    ~DropTool() override = default;

    bool IsEnabled() override { return true; }

    /// The part (a mesh object) that the tool drops; empty when it holds none.
    virtual std::shared_ptr<MeshSO> GetPart() = 0;
};

}  // namespace fc
