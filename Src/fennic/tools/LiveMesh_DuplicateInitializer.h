#pragma once
// Turns the duplicate of a single live mesh into a snapshot: the copy is not
// selected and its name says "snapshot" instead of "copy". Any other
// duplication is left as it is. Handed to the duplicate tool's activation by
// the Duplicate command.

#include <cstdint>
#include <memory>

#include "Core/ToolInitializer.h"

namespace fc {

class LiveMesh_DuplicateInitializer : public ToolInitializer
{
public:
    /// Always Continue.
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;
};

}  // namespace fc
