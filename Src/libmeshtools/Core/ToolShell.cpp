/*
 * Carries out the recording and notification steps shared by the tools as functions without state
 * of their own: what persists between calls lies in the tool and its parameter set. An edit opens
 * a value snapshot, and a later OnStateCheckpoint either turns it into an undo step or drops it.
 */
#include "Core/ToolShell.h"

#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"

namespace fc {

void ToolShell::AddGroup(Tool& tool, const std::string& sGroup, std::function<void()> checkpoint,
                         std::function<void()> reset)
{
    ToolParameterSet& parameters = *tool.GetParameterSet();
    parameters.AddGroup(sGroup);
    parameters.SetGroupHandlers(sGroup, std::move(checkpoint), std::move(reset));
}

void ToolShell::BeginActivationSnapshot(Tool& tool)
{
    if (!tool.IsInUndoRedo()) {
        tool.GetParameterSet()->BeginValuesChange();
    }
}

void ToolShell::PushActivationChange(Tool& tool, const NodeMaker& makeNode)
{
    if (tool.IsInUndoRedo()) {
        return;
    }
    tool.ForwardHistoryNode(makeNode());
}

void ToolShell::NotifyParametersChanged(Tool& tool, xgm::Signal<>& changed, const std::string& sGroup)
{
    changed.Emit();
    tool.GetParameterSet()->NotifyGroupChanged(sGroup);
    tool.NotifyListeners();
}

bool ToolShell::OnStateCheckpoint(Tool& tool)
{
    // The snapshot stays open here, so a later checkpoint can still record the edit.
    if (!tool.IsUpdated()) {
        return false;
    }
    ToolParameterSet& parameters = *tool.GetParameterSet();
    // A value moved from 2 to 5 and back to 2 ends here.
    if (!parameters.HasValueChangedSinceSnapshot()) {
        parameters.DiscardValuesChange();
        return false;
    }
    if (!parameters.EndValuesChange()) {
        return false;
    }
    tool.PushInteractionGuard();
    return true;
}

bool ToolShell::ResetToDefaults(Tool& tool, const std::function<void()>& setDefaults,
                                const std::function<void()>& notify)
{
    if (!tool.IsActive()) {
        return false;
    }
    // The snapshot has to be opened before setDefaults overwrites the old values, or undo could
    // not bring them back.
    tool.BeginParameterEdit();
    setDefaults();
    notify();
    return true;
}

bool ToolShell::ComputeOnDemand(Tool& tool, const std::function<bool()>& validate)
{
    if (const std::shared_ptr<ToolManager> pManager = tool.GetToolManager()) {
        return pManager->ExecuteBoolFunction(validate, true);
    }
    return validate();
}

bool ToolShell::ComputeWithProgress(Tool& tool, const std::function<bool(xgm::ProgressMonitor*)>& compute)
{
    if (const std::shared_ptr<ToolManager> pManager = tool.GetToolManager()) {
        return pManager->ExecuteProgressJob(compute, true);
    }
    // Without a manager the computation gets a null monitor and has to accept one.
    return compute(nullptr);
}

}  // namespace fc
