#pragma once
// A caller's adjustment of a new tool around its activation
// (ToolManager::ActivateTool). The manager never owns an initializer and keeps
// no reference to it after the activation returns.

#include <cstdint>
#include <memory>

namespace fc {

class Tool;

class ToolInitializer
{
public:
    /// Answers of the two hooks: 2 goes on, 4 and 16 abort the activation;
    /// any other value goes on.
    enum Code : int32_t
    {
        Continue = 2,
        Abort = 4,
        AbortAll = 16
    };

    virtual ~ToolInitializer() = default;
    /// Before the tool is pushed and activated; Continue in the base.
    virtual int32_t OnBeforeActivate(const std::shared_ptr<Tool>& /*pTool*/) { return Continue; }
    /// After the tool was activated; Continue in the base.
    virtual int32_t OnAfterActivate(const std::shared_ptr<Tool>& /*pTool*/) { return Continue; }

    /// Whether a hook's answer aborts the activation.
    static bool Aborts(int32_t nCode) { return nCode == Abort || nCode == AbortAll; }
};

}  // namespace fc
