#pragma once
// The named parameters of one tool, and the undo steps made of their edits.
//
// Every tool owns one set. It keeps the parameters in one list per kind, in
// the order they were added; names are meant to be unique across the set, and
// every lookup walks the lists in a fixed order (float, int, boolean, vector,
// matrix, frame, unless an operation says otherwise) and takes the first match.
//
// An edit is bracketed: BeginValuesChange snapshots every value (the first call
// of a change wins), EndValuesChange reads them again and emits one
// ToolParameterSet_ValuesChangedHistoryNode with the old and the new values on
// the history-node signal. The owning tool forwards that node to the history;
// undoing or redoing it writes the recorded values back through the setters.
// Values are not compared: a bracket without a change still makes a node.
//
// Groups are named after the interfaces a tool exposes; a panel asks the tool,
// through the group's two handlers, to mark a state checkpoint or to reset the
// group to its defaults.
//
// Used on the UI thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"
#include "Core/ToolParameter.h"
#include "base/Signal.h"

namespace fc {

class ToolParameterSet
{
public:
    typedef std::function<void()> GroupHandler;
    typedef xgm::Signal<std::shared_ptr<ToolHistoryNode>> HistoryNodeSignal;
    typedef xgm::Signal<const std::string&> NameSignal;

    ToolParameterSet();
    virtual ~ToolParameterSet();

    ToolParameterSet(const ToolParameterSet&) = delete;
    ToolParameterSet& operator=(const ToolParameterSet&) = delete;

    // ---- signals --------------------------------------------------------------

    /// Carries each values-changed node; the owning tool connects it.
    HistoryNodeSignal m_HistoryNodeSignal;
    /// Emitted with a group's name by NotifyGroupChanged; panels refresh on it.
    NameSignal m_GroupChangedSignal;
    /// Emitted with the parameter's name after every successful set.
    NameSignal m_ValueChangedSignal;

    // ---- adding -----------------------------------------------------------------

    /// Appends a copy to the list of its kind; no check of any kind.
    void AddFloatParameter(const ToolFloatParameter& parameter);
    void AddIntParameter(const ToolIntParameter& parameter);
    void AddBooleanParameter(const ToolBooleanParameter& parameter);
    void AddVector3fParameter(const ToolVector3fParameter& parameter);
    void AddMatrix3fParameter(const ToolMatrix3fParameter& parameter);
    void AddFrame3fParameter(const ToolFrame3fParameter& parameter);

    // ---- reading by name ------------------------------------------------------------
    // Each returns whether a parameter has the name and writes the value only then.

    /// Float parameters, then int parameters (converted to float).
    bool GetFloatValue(const std::string& sName, float& fValue) const;
    /// Int parameters, then float parameters, truncated toward zero (a value
    /// beyond the int range gives the nearest end of it, NaN gives 0).
    bool GetIntValue(const std::string& sName, int& nValue) const;
    bool GetBooleanValue(const std::string& sName, bool& bValue) const;
    bool GetVector3fValue(const std::string& sName, Wm4::Vector3f& vValue) const;
    bool GetMatrix3fValue(const std::string& sName, Wm4::Matrix3f& mValue) const;
    bool GetFrame3fValue(const std::string& sName, xgm::Frame3f& frameValue) const;

    // ---- writing by name -----------------------------------------------------------
    // Each returns true when a parameter took the value: its setter ran and the
    // value-changed signal was emitted with its name. False, with nothing
    // written or emitted, when no searched list has the name.

    /// Float parameters, then int parameters (truncated toward zero, as GetIntValue).
    bool SetFloatValue(const std::string& sName, float fValue);
    /// Int parameters, then boolean parameters (value != 0), then float parameters.
    bool SetIntValue(const std::string& sName, int nValue);
    bool SetBooleanValue(const std::string& sName, bool bValue);
    bool SetVector3fValue(const std::string& sName, const Wm4::Vector3f& vValue);
    bool SetMatrix3fValue(const std::string& sName, const Wm4::Matrix3f& mValue);
    bool SetFrame3fValue(const std::string& sName, const xgm::Frame3f& frameValue);

    // ---- names ------------------------------------------------------------------------

    /// The type code of the first list holding the name; NoToolParameter (6) when none does.
    int FindParameterType(const std::string& sName) const;
    /// Appends one line per parameter, kind by kind, as in "\"radius\" : float \n".
    void ListParameters(std::string& sOut) const;

    // ---- edits ----------------------------------------------------------------------------

    /// Snapshots every current value, unless a snapshot is already taken.
    void BeginValuesChange();
    /// Closes the snapshot: emits one values-changed node holding the recorded
    /// and the current values of every parameter that was snapshotted, and
    /// returns true. False, with nothing emitted, without a snapshot or when no
    /// parameter was recorded.
    bool EndValuesChange();
    /// Whether a snapshot is open and some snapshotted parameter's current
    /// value differs from it (exact comparison).
    bool HasValueChangedSinceSnapshot() const;
    /// Whether a snapshot is open (a change is under way).
    bool IsValuesChangeOpen() const { return m_bSnapshotTaken; }
    /// Closes an open snapshot without emitting anything; nothing without one.
    void DiscardValuesChange();
    /// Writes each record through the setter of its kind, in list order; records
    /// whose name is gone are skipped, records of an unknown kind are reported
    /// and skipped. Returns true.
    bool SetValues(const std::vector<ToolParameterValue>& vValues);

    // ---- groups -------------------------------------------------------------------------

    /// Adds (or, reported, replaces) the group with empty handlers.
    void AddGroup(const std::string& sGroup);
    /// Replaces both handlers of an existing group; a missing group is reported.
    void SetGroupHandlers(const std::string& sGroup, GroupHandler checkpoint, GroupHandler reset);
    /// Calls the group's checkpoint handler; without one, writes a line to the
    /// debug output. A missing group is reported and nothing is called.
    void NotifyPotentialStateCheckpoint(const std::string& sGroup);
    /// Calls the group's reset handler, as NotifyPotentialStateCheckpoint.
    void ResetToDefaults(const std::string& sGroup);
    /// Emits the group-changed signal with the name (a missing group is reported first).
    void NotifyGroupChanged(const std::string& sGroup);

private:
    struct ParameterGroup
    {
        std::string sName;
        GroupHandler checkpoint;
        GroupHandler reset;
    };

    void SnapshotValues();
    void RecordChanges(std::vector<ToolParameterValue>& vOld, std::vector<ToolParameterValue>& vNew) const;

    std::vector<ToolFloatParameter> m_vFloatParams;
    std::vector<ToolIntParameter> m_vIntParams;
    std::vector<ToolBooleanParameter> m_vBooleanParams;
    std::vector<ToolVector3fParameter> m_vVector3fParams;
    std::vector<ToolMatrix3fParameter> m_vMatrix3fParams;
    std::vector<ToolFrame3fParameter> m_vFrame3fParams;
    bool m_bSnapshotTaken = false;
    std::vector<ToolParameterValue> m_vSnapshot;
    std::map<std::string, ParameterGroup> m_vGroups;
};

/// The undo step of one parameter edit: the values before and after it, of
/// state type 1 (application state). Undo writes the old values back, redo the
/// new ones.
class ToolParameterSet_ValuesChangedHistoryNode : public ToolHistoryNode
{
public:
    ToolParameterSet_ValuesChangedHistoryNode(std::vector<ToolParameterValue> vOld,
                                              std::vector<ToolParameterValue> vNew);

    int32_t GetType() const override;
    std::string Describe() const override;
    /// Redo with bRedo, Undo otherwise.
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

    /// Writes the new (Redo) or old (Undo) values to the tool's parameter set;
    /// the answer of ToolParameterSet::SetValues, false without a tool.
    bool Redo(const std::shared_ptr<Tool>& pTool);
    bool Undo(const std::shared_ptr<Tool>& pTool);

    const std::vector<ToolParameterValue>& GetOldValues() const { return m_vOldValues; }
    const std::vector<ToolParameterValue>& GetNewValues() const { return m_vNewValues; }

private:
    std::vector<ToolParameterValue> m_vOldValues;
    std::vector<ToolParameterValue> m_vNewValues;
};

}  // namespace fc
