#pragma once
// Initializers of the main window's tool starts that set a general tool up
// for one command. Both apply their setting before and after activation, so
// that a tool that resets its settings when it activates still ends up with
// the command's; a tool of another kind is left alone and goes on.

#include <cstdint>
#include <memory>

#include "Core/ToolInitializer.h"

namespace fc {

/// The operation of the boolean commands: 0 union, 1 difference, 2 intersection.
class BooleanInitializer : public ToolInitializer
{
public:
    BooleanInitializer() = default;
    explicit BooleanInitializer(int32_t nOperation) : m_nOperation(nOperation) {}

    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;
    int32_t OnAfterActivate(const std::shared_ptr<Tool>& pTool) override;

    int32_t m_nOperation = 0;
};

/// The clear-face-group command: the create-face-group tool assigns group 0
/// to the selected faces instead of a new group.
class SetClearGroupTool_Initializer : public ToolInitializer
{
public:
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;
    int32_t OnAfterActivate(const std::shared_ptr<Tool>& pTool) override;
};

}  // namespace fc
