#pragma once
// A step that runs when the tool it was attached to is accepted and starts
// the next tool of a sequence (select an object, then start the face
// selection tool on it). The tool manager keeps at most one pending; its
// history keeps clones.

#include <memory>
#include <string>
#include <vector>

namespace fc {

class Tool;
class ToolManager;

class ToolSequenceAction
{
public:
    virtual ~ToolSequenceAction() = default;
    /// "SequenceAction" in the base; each action its own name.
    virtual std::string GetName() const { return "SequenceAction"; }
    /// Starts the next tool (normally through ToolManager::ActivateTool) and
    /// hands it out in pNextTool. vCompletedTools are the tools the accept
    /// closed, bottom first.
    virtual void Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
                     const std::vector<std::shared_ptr<Tool>>& vCompletedTools) = 0;
    /// A new action of the same kind with the same state.
    virtual std::shared_ptr<ToolSequenceAction> Clone() const = 0;
};

}  // namespace fc
