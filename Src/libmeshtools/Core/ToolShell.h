#pragma once
// The steps every edit and object tool takes inside the tool framework,
// written once: the tools call them from their own operations.
//
//   Activate:    base Activate, operator and defaults, NotifyParametersChanged,
//                BeginActivationSnapshot, PushActivationChange(true).
//   Deactivate:  base Deactivate, PushActivationChange(false).
//   a setter:    SetParameter (clamp first): nothing while inactive or for the
//                current value; else BeginParameterEdit, store, notify.
//   checkpoint:  OnStateCheckpoint: one values node and an interaction guard
//                when a value really changed since the snapshot; an edit
//                changed back leaves no undo step.
//   reset:       ResetToDefaults: the values node follows at the checkpoint.
//   results:     ComputeOnDemand runs a validation through the manager's
//                guarded executor (directly without a manager).
//
// Nothing records while the history undoes or redoes. UI thread only.

#include <functional>
#include <memory>
#include <string>

#include "Core/Tool.h"
#include "base/Signal.h"

namespace xgm {
class ProgressMonitor;
}

namespace fc {

class ToolHistoryNode;

class ToolShell
{
public:
    typedef std::function<std::shared_ptr<ToolHistoryNode>()> NodeMaker;

    /// Adds the group and binds its checkpoint and reset handlers.
    static void AddGroup(Tool& tool, const std::string& sGroup, std::function<void()> checkpoint,
                         std::function<void()> reset);

    /// Unless undo or redo runs: opens the snapshot of all parameter values.
    static void BeginActivationSnapshot(Tool& tool);
    /// Unless undo or redo runs: makes the tool's activation node and emits it
    /// on the tool's history signal.
    static void PushActivationChange(Tool& tool, const NodeMaker& makeNode);

    /// The setter steps after clamping: false, with nothing done, while the
    /// tool is inactive or when the value equals the field; else
    /// BeginParameterEdit, store, onStored (operator hand-over and
    /// NotifyParametersChanged), true.
    template <class T>
    static bool SetParameter(Tool& tool, T& field, const T& value, const std::function<void()>& onStored)
    {
        if (!tool.IsActive() || field == value) {
            return false;
        }
        tool.BeginParameterEdit();
        field = value;
        if (onStored) {
            onStored();
        }
        return true;
    }

    /// Emits the group's signal, tells the parameter set's panels the group
    /// changed and tells the tool's listeners, in this order.
    static void NotifyParametersChanged(Tool& tool, xgm::Signal<>& changed, const std::string& sGroup);

    /// The checkpoint handler: when the tool is updated and a parameter value
    /// differs from the open snapshot, records the values node and pushes an
    /// interaction guard (true). An open snapshot without a difference is
    /// closed without a node.
    static bool OnStateCheckpoint(Tool& tool);

    /// The reset handler: while the tool is active, BeginParameterEdit,
    /// setDefaults, notify. False while inactive.
    static bool ResetToDefaults(Tool& tool, const std::function<void()>& setDefaults,
                                const std::function<void()>& notify);

    /// Runs the validation through the tool manager's guarded executor
    /// (ToolManager::ExecuteBoolFunction with true), or directly when the
    /// tool has no manager; its answer.
    static bool ComputeOnDemand(Tool& tool, const std::function<bool()>& validate);
    /// The same for a computation that reports progress and stops when
    /// cancelled: it runs with the progress display's monitor
    /// (ToolManager::ExecuteProgressJob with true), or with none without a
    /// manager.
    static bool ComputeWithProgress(Tool& tool, const std::function<bool(xgm::ProgressMonitor*)>& compute);
};

}  // namespace fc
