/*
 * Keeps a tool's parameters in six lists, one per kind, and reaches them by name. Reads call the
 * tool's getters; each write that finds its name calls the setter and then emits the value-changed
 * signal. An edit runs from BeginValuesChange, which records the values, to EndValuesChange, which
 * pairs them with the current ones and emits both as one history node. Undo and redo of that node
 * send the recorded values back through SetValues, and so through the same setters and signals.
 * Groups are separate: each is a name with a checkpoint and a reset handler.
 */
#include "Core/ToolParameterSet.h"

#include <climits>
#include <cmath>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Core/Tool.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// Float to int toward zero. Values outside the int range (scripts and panels
// can send anything) give the nearest end of it and NaN gives 0, where a plain
// cast would be undefined.
int TruncateToInt(float fValue)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast.
    if (std::isnan(fValue)) {
        return 0;
    }
    // The limit is 2^31, which a float holds exactly, while INT_MAX itself does not fit in one.
    // The largest float below it, 2147483520, still casts correctly.
    if (fValue >= 2147483648.0f) {
        return INT_MAX;
    }
    // Strictly less, because -2147483648 is itself a valid int and may go to the cast.
    if (fValue < -2147483648.0f) {
        return INT_MIN;
    }
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(fValue);
}

// Searches from the front, so of two parameters with the same name in a list the one added first
// is found. The pointer leads into the vector and may dangle once a parameter is added to that
// list.
template <class Parameter>
const Parameter* FindByName(const std::vector<Parameter>& vParameters, const std::string& sName)
{
    for (const Parameter& parameter : vParameters) {
        if (parameter.GetName() == sName) {
            return &parameter;
        }
    }
    return nullptr;
}

// Compares names only, not kinds. Snapshot pairing therefore relies on a name belonging to a
// single kind, which the check in PairWithSnapshot tests.
const ToolParameterValue* FindRecord(const std::vector<ToolParameterValue>& vValues, const std::string& sName)
{
    for (const ToolParameterValue& value : vValues) {
        if (value.sName == sName) {
            return &value;
        }
    }
    return nullptr;
}

// The slot of a value record that holds the value of a parameter kind.
float& Slot(ToolParameterValue& r, const ToolFloatParameter*) { return r.fValue; }
int& Slot(ToolParameterValue& r, const ToolIntParameter*) { return r.nValue; }
bool& Slot(ToolParameterValue& r, const ToolBooleanParameter*) { return r.bValue; }
Wm4::Vector3f& Slot(ToolParameterValue& r, const ToolVector3fParameter*) { return r.vVector3f; }
Wm4::Matrix3f& Slot(ToolParameterValue& r, const ToolMatrix3fParameter*) { return r.mMatrix3f; }
xgm::Frame3f& Slot(ToolParameterValue& r, const ToolFrame3fParameter*) { return r.frame3f; }

// Takes the value by calling the getter, so the tool's own code runs for each record made.
template <class Parameter>
ToolParameterValue RecordOf(const Parameter& parameter)
{
    ToolParameterValue value;
    value.sName = parameter.GetName();
    value.eType = parameter.Type();
    // The address only selects the Slot overload and is never read through. The value thus lands
    // in the slot that eType names, settled at compile time.
    Slot(value, &parameter) = parameter.Get();
    return value;
}

template <class Parameter>
void AppendRecords(const std::vector<Parameter>& vParameters, std::vector<ToolParameterValue>& vOut)
{
    for (const Parameter& parameter : vParameters) {
        vOut.push_back(RecordOf(parameter));
    }
}

// For each parameter of one list that the snapshot recorded, the recorded
// value goes to vOld and the current one to vNew. pTypeCheck is the text the
// kind check reports.
template <class Parameter>
void PairWithSnapshot(const std::vector<Parameter>& vParameters, const std::vector<ToolParameterValue>& vSnapshot,
                      const char* pTypeCheck, std::vector<ToolParameterValue>& vOld,
                      std::vector<ToolParameterValue>& vNew)
{
    for (const Parameter& parameter : vParameters) {
        ToolParameterValue current = RecordOf(parameter);
        const ToolParameterValue* pv = FindRecord(vSnapshot, parameter.GetName());
        if (pv == nullptr) {
            continue;  // added after the snapshot
        }
        fcASSERT_AS(pv->eType == parameter.Type(), pTypeCheck);
        // Both vectors grow together, so equal indexes mean the same parameter;
        // HasValueChangedSinceSnapshot depends on that. Unchanged values are paired as well.
        vOld.push_back(*pv);
        vNew.push_back(std::move(current));
    }
}

// Returns false without a signal when the list lacks the name, which lets callers try one list
// after another with ||.
template <class Parameter, class Value>
bool SetNamed(const std::vector<Parameter>& vParameters, const std::string& sName, const Value& value,
              ToolParameterSet::NameSignal& changed)
{
    const Parameter* pParameter = FindByName(vParameters, sName);
    if (pParameter == nullptr) {
        return false;
    }
    // The setter runs before the signal so that a listener reading the parameter gets the new
    // value. The old value is not compared, so setting an equal value also emits.
    pParameter->Set(value);
    changed.Emit(sName);
    return true;
}

// Appends one line per parameter; a float named Radius gives "Radius" in quotes, then " : float "
// and a line break.
template <class Parameter>
void ListNames(const std::vector<Parameter>& vParameters, const char* pKind, std::string& sOut)
{
    for (const Parameter& parameter : vParameters) {
        sOut += '"';
        sOut += parameter.GetName();
        sOut += "\" : ";
        sOut += pKind;
        sOut += " \n";
    }
}

}  // namespace

ToolParameterSet::ToolParameterSet() = default;

ToolParameterSet::~ToolParameterSet() = default;

// ---- adding -------------------------------------------------------------------------

void ToolParameterSet::AddFloatParameter(const ToolFloatParameter& parameter) { m_vFloatParams.push_back(parameter); }

// None of the add functions looks for an existing parameter of that name; a second one in the same
// list is stored, but lookups stop at the first.
void ToolParameterSet::AddIntParameter(const ToolIntParameter& parameter) { m_vIntParams.push_back(parameter); }

void ToolParameterSet::AddBooleanParameter(const ToolBooleanParameter& parameter)
{
    m_vBooleanParams.push_back(parameter);
}

void ToolParameterSet::AddVector3fParameter(const ToolVector3fParameter& parameter)
{
    m_vVector3fParams.push_back(parameter);
}

void ToolParameterSet::AddMatrix3fParameter(const ToolMatrix3fParameter& parameter)
{
    m_vMatrix3fParams.push_back(parameter);
}

void ToolParameterSet::AddFrame3fParameter(const ToolFrame3fParameter& parameter)
{
    m_vFrame3fParams.push_back(parameter);
}

// ---- reading ----------------------------------------------------------------------------

bool ToolParameterSet::GetFloatValue(const std::string& sName, float& fValue) const
{
    // A float parameter is preferred and an integer one is converted if no float has the name.
    // When neither does, fValue is left as it was, as in the other getters.
    if (const ToolFloatParameter* p = FindByName(m_vFloatParams, sName)) {
        fValue = p->Get();
        return true;
    }
    if (const ToolIntParameter* p = FindByName(m_vIntParams, sName)) {
        // Integers beyond 2^24 may be rounded here: 16777217 comes back as 16777216.
        fValue = static_cast<float>(p->Get());
        return true;
    }
    return false;
}

bool ToolParameterSet::GetIntValue(const std::string& sName, int& nValue) const
{
    // The reverse preference of GetFloatValue: an exact integer match comes before a float cut
    // toward zero. Boolean parameters are not looked at, although SetIntValue can write them.
    if (const ToolIntParameter* p = FindByName(m_vIntParams, sName)) {
        nValue = p->Get();
        return true;
    }
    if (const ToolFloatParameter* p = FindByName(m_vFloatParams, sName)) {
        nValue = TruncateToInt(p->Get());
        return true;
    }
    return false;
}

bool ToolParameterSet::GetBooleanValue(const std::string& sName, bool& bValue) const
{
    // Booleans, vectors, matrices and frames are read from their own kind only, with no
    // conversion.
    if (const ToolBooleanParameter* p = FindByName(m_vBooleanParams, sName)) {
        bValue = p->Get();
        return true;
    }
    return false;
}

bool ToolParameterSet::GetVector3fValue(const std::string& sName, Wm4::Vector3f& vValue) const
{
    if (const ToolVector3fParameter* p = FindByName(m_vVector3fParams, sName)) {
        vValue = p->Get();
        return true;
    }
    return false;
}

bool ToolParameterSet::GetMatrix3fValue(const std::string& sName, Wm4::Matrix3f& mValue) const
{
    if (const ToolMatrix3fParameter* p = FindByName(m_vMatrix3fParams, sName)) {
        mValue = p->Get();
        return true;
    }
    return false;
}

bool ToolParameterSet::GetFrame3fValue(const std::string& sName, xgm::Frame3f& frameValue) const
{
    if (const ToolFrame3fParameter* p = FindByName(m_vFrame3fParams, sName)) {
        frameValue = p->Get();
        return true;
    }
    return false;
}

// ---- writing ------------------------------------------------------------------------------

bool ToolParameterSet::SetFloatValue(const std::string& sName, float fValue)
{
    // The || stops at the first list that has the name, so at most one parameter is set and one
    // signal emitted. An integer parameter given 3.7 receives 3.
    return SetNamed(m_vFloatParams, sName, fValue, m_ValueChangedSignal) ||
           SetNamed(m_vIntParams, sName, TruncateToInt(fValue), m_ValueChangedSignal);
}

bool ToolParameterSet::SetIntValue(const std::string& sName, int nValue)
{
    // The order decides the conversion: an integer takes the number as it is, a boolean takes any
    // nonzero number as true, and a float takes it converted. So 5 sets a boolean to true and a
    // float to 5.0.
    return SetNamed(m_vIntParams, sName, nValue, m_ValueChangedSignal) ||
           SetNamed(m_vBooleanParams, sName, nValue != 0, m_ValueChangedSignal) ||
           SetNamed(m_vFloatParams, sName, static_cast<float>(nValue), m_ValueChangedSignal);
}

bool ToolParameterSet::SetBooleanValue(const std::string& sName, bool bValue)
{
    return SetNamed(m_vBooleanParams, sName, bValue, m_ValueChangedSignal);
}

bool ToolParameterSet::SetVector3fValue(const std::string& sName, const Wm4::Vector3f& vValue)
{
    return SetNamed(m_vVector3fParams, sName, vValue, m_ValueChangedSignal);
}

bool ToolParameterSet::SetMatrix3fValue(const std::string& sName, const Wm4::Matrix3f& mValue)
{
    return SetNamed(m_vMatrix3fParams, sName, mValue, m_ValueChangedSignal);
}

bool ToolParameterSet::SetFrame3fValue(const std::string& sName, const xgm::Frame3f& frameValue)
{
    return SetNamed(m_vFrame3fParams, sName, frameValue, m_ValueChangedSignal);
}

// ---- names --------------------------------------------------------------------------------

int ToolParameterSet::FindParameterType(const std::string& sName) const
{
    // Searches the lists in the order of their type codes, so a name present in two kinds answers
    // with the lower code.
    if (FindByName(m_vFloatParams, sName)) return FloatToolParameter;
    if (FindByName(m_vIntParams, sName)) return IntToolParameter;
    if (FindByName(m_vBooleanParams, sName)) return BooleanToolParameter;
    if (FindByName(m_vVector3fParams, sName)) return Vector3fToolParameter;
    if (FindByName(m_vMatrix3fParams, sName)) return Matrix3fToolParameter;
    if (FindByName(m_vFrame3fParams, sName)) return Frame3fToolParameter;
    return NoToolParameter;
}

void ToolParameterSet::ListParameters(std::string& sOut) const
{
    // The names come out grouped by kind, in the order they were added within each, and are
    // appended to whatever sOut already holds.
    ListNames(m_vFloatParams, "float", sOut);
    ListNames(m_vIntParams, "integer", sOut);
    ListNames(m_vBooleanParams, "boolean", sOut);
    ListNames(m_vVector3fParams, "vector3f", sOut);
    ListNames(m_vMatrix3fParams, "matrix3f", sOut);
    ListNames(m_vFrame3fParams, "frame3f", sOut);
}

// ---- edits ----------------------------------------------------------------------------------

void ToolParameterSet::BeginValuesChange()
{
    // Calls are not counted: after two Begin calls the first End closes the edit, and a second End
    // returns false.
    if (m_bSnapshotTaken) {
        return;  // the first call of a change wins
    }
    m_bSnapshotTaken = true;
    SnapshotValues();
}

bool ToolParameterSet::EndValuesChange()
{
    if (!m_bSnapshotTaken) {
        return false;
    }
    // The flag and the snapshot are both cleared before the signal goes out, so a listener may
    // begin a new edit without losing its records. The snapshot has to last until RecordChanges
    // has read it.
    m_bSnapshotTaken = false;
    std::vector<ToolParameterValue> vOld;
    std::vector<ToolParameterValue> vNew;
    RecordChanges(vOld, vNew);
    m_vSnapshot.clear();
    // Empty means that no recorded parameter was left to pair, not that the values are equal. An
    // edit that changed nothing still emits a node; HasValueChangedSinceSnapshot can tell the
    // difference while the edit is open.
    if (vOld.empty()) {
        return false;
    }
    m_HistoryNodeSignal.Emit(
        std::make_shared<ToolParameterSet_ValuesChangedHistoryNode>(std::move(vOld), std::move(vNew)));
    return true;
}

namespace {

// Looks only at the slot that a's type names, so the caller must compare the types first. The
// comparison is exact, with no tolerance, and a float NaN counts as different from itself.
bool SameValue(const ToolParameterValue& a, const ToolParameterValue& b)
{
    switch (a.eType) {
    case FloatToolParameter:
        return a.fValue == b.fValue;
    case IntToolParameter:
        return a.nValue == b.nValue;
    case BooleanToolParameter:
        return a.bValue == b.bValue;
    case Vector3fToolParameter:
        return a.vVector3f == b.vVector3f;
    case Matrix3fToolParameter:
        return a.mMatrix3f == b.mMatrix3f;
    case Frame3fToolParameter:
        // Frames are equal when origin, scale and rotation all are.
        return a.frame3f.GetOrigin() == b.frame3f.GetOrigin() && a.frame3f.GetScale() == b.frame3f.GetScale() &&
               a.frame3f.GetRotation() == b.frame3f.GetRotation();
    // Records of no known kind have no slot to compare and pass as equal.
    default:
        return true;
    }
}

}  // namespace

bool ToolParameterSet::HasValueChangedSinceSnapshot() const
{
    if (!m_bSnapshotTaken) {
        return false;
    }
    // Builds the same pairs as EndValuesChange but leaves the snapshot and the flag alone, so it
    // can be asked repeatedly during an edit.
    std::vector<ToolParameterValue> vOld;
    std::vector<ToolParameterValue> vNew;
    RecordChanges(vOld, vNew);
    for (size_t k = 0; k < vOld.size(); ++k) {
        if (vOld[k].eType != vNew[k].eType || !SameValue(vOld[k], vNew[k])) {
            return true;
        }
    }
    return false;
}

void ToolParameterSet::DiscardValuesChange()
{
    // Only the records are dropped. Values set since BeginValuesChange stay in the tool, and no
    // history node is emitted.
    m_bSnapshotTaken = false;
    m_vSnapshot.clear();
}

void ToolParameterSet::SnapshotValues()
{
    // Starts from empty so that records of an earlier snapshot cannot be found ahead of the new
    // ones.
    m_vSnapshot.clear();
    AppendRecords(m_vFloatParams, m_vSnapshot);
    AppendRecords(m_vIntParams, m_vSnapshot);
    AppendRecords(m_vBooleanParams, m_vSnapshot);
    AppendRecords(m_vVector3fParams, m_vSnapshot);
    AppendRecords(m_vMatrix3fParams, m_vSnapshot);
    AppendRecords(m_vFrame3fParams, m_vSnapshot);
}

void ToolParameterSet::RecordChanges(std::vector<ToolParameterValue>& vOld, std::vector<ToolParameterValue>& vNew) const
{
    // The texts name the list in the assertion report, which is why each call passes its own.
    PairWithSnapshot(m_vFloatParams, m_vSnapshot, "pv->eType == m_vFloatParams[k].Type()", vOld, vNew);
    PairWithSnapshot(m_vIntParams, m_vSnapshot, "pv->eType == m_vIntParams[k].Type()", vOld, vNew);
    PairWithSnapshot(m_vBooleanParams, m_vSnapshot, "pv->eType == m_vBooleanParams[k].Type()", vOld, vNew);
    PairWithSnapshot(m_vVector3fParams, m_vSnapshot, "pv->eType == m_vVector3fParams[k].Type()", vOld, vNew);
    PairWithSnapshot(m_vMatrix3fParams, m_vSnapshot, "pv->eType == m_vMatrix3fParams[k].Type()", vOld, vNew);
    PairWithSnapshot(m_vFrame3fParams, m_vSnapshot, "pv->eType == m_vFrame3fParams[k].Type()", vOld, vNew);
}

bool ToolParameterSet::SetValues(const std::vector<ToolParameterValue>& vValues)
{
    // Values are applied one by one in record order, each with its own signal, so listeners can
    // see a state in which only some are restored. A name that no parameter has any more is passed
    // over, and the result is still true.
    for (const ToolParameterValue& value : vValues) {
        switch (value.eType) {
        case FloatToolParameter:
            SetFloatValue(value.sName, value.fValue);
            break;
        case IntToolParameter:
            SetIntValue(value.sName, value.nValue);
            break;
        case BooleanToolParameter:
            SetBooleanValue(value.sName, value.bValue);
            break;
        case Vector3fToolParameter:
            SetVector3fValue(value.sName, value.vVector3f);
            break;
        case Matrix3fToolParameter:
            SetMatrix3fValue(value.sName, value.mMatrix3f);
            break;
        case Frame3fToolParameter:
            SetFrame3fValue(value.sName, value.frame3f);
            break;
        default:
            // Reached by a record whose eType was never set, since it starts as NoToolParameter;
            // the records after it are still applied.
            fcASSERT(false);
            break;
        }
    }
    return true;
}

// ---- groups -------------------------------------------------------------------------------

void ToolParameterSet::AddGroup(const std::string& sGroup)
{
    fcASSERT_AS(m_vGroups.find(sGroup) == m_vGroups.end(), "m_vGroups.find(groupName) == m_vGroups.end()");
    // The group starts with empty handlers until SetGroupHandlers fills them. Assigning over an
    // existing group drops the handlers it had.
    m_vGroups[sGroup] = ParameterGroup{sGroup, GroupHandler(), GroupHandler()};
}

void ToolParameterSet::SetGroupHandlers(const std::string& sGroup, GroupHandler checkpoint, GroupHandler reset)
{
    auto found = m_vGroups.find(sGroup);
    fcASSERT(found != m_vGroups.end());
    // Repeats the assertion's condition so that the end iterator is not used where an assertion
    // lets execution go on.
    if (found == m_vGroups.end()) {
        return;
    }
    // Both handlers are replaced together, so passing an empty one removes the handler that was
    // set.
    found->second.checkpoint = std::move(checkpoint);
    found->second.reset = std::move(reset);
}

void ToolParameterSet::NotifyPotentialStateCheckpoint(const std::string& sGroup)
{
    auto found = m_vGroups.find(sGroup);
    fcASSERT(found != m_vGroups.end());
    if (found == m_vGroups.end()) {
        return;
    }
    // A copy: the handler may replace the group's handlers while it runs.
    const GroupHandler checkpoint = found->second.checkpoint;
    // Calling an empty std::function would throw, so a group without a handler only writes a debug
    // line.
    if (checkpoint) {
        checkpoint();
    } else {
        xgm::DebugPrintf("[ToolParameterSet] NO NotifyPotentialStateCheckpoint CALLBACK REGISTERED!\n");
    }
}

void ToolParameterSet::ResetToDefaults(const std::string& sGroup)
{
    auto found = m_vGroups.find(sGroup);
    fcASSERT(found != m_vGroups.end());
    if (found == m_vGroups.end()) {
        return;
    }
    // Copied for the same reason as the checkpoint handler: a reset that replaces the group's
    // handlers would otherwise destroy the function being run.
    const GroupHandler reset = found->second.reset;
    if (reset) {
        reset();
    } else {
        xgm::DebugPrintf("[ToolParameterSet] NO ResetToDefaults CALLBACK REGISTERED!\n");
    }
}

void ToolParameterSet::NotifyGroupChanged(const std::string& sGroup)
{
    fcASSERT_AS(m_vGroups.find(sGroup) != m_vGroups.end(), "found != m_vGroups.end()");
    // Only emits the signal; neither of the group's handlers is called.
    m_GroupChangedSignal.Emit(sGroup);
}

// ---- values-changed node ------------------------------------------------------------------

ToolParameterSet_ValuesChangedHistoryNode::ToolParameterSet_ValuesChangedHistoryNode(
    std::vector<ToolParameterValue> vOld, std::vector<ToolParameterValue> vNew)
    : m_vOldValues(std::move(vOld)), m_vNewValues(std::move(vNew))
{
}

int32_t ToolParameterSet_ValuesChangedHistoryNode::GetType() const { return ApplicationState; }

std::string ToolParameterSet_ValuesChangedHistoryNode::Describe() const
{
    return "[ToolParameterSet_ValuesChangedHistoryNode]";
}

void ToolParameterSet_ValuesChangedHistoryNode::Apply(const std::shared_ptr<Tool>& pTool, bool bRedo)
{
    // The success result of Redo or Undo is not passed on, as Apply returns nothing.
    if (bRedo) {
        Redo(pTool);
    } else {
        Undo(pTool);
    }
}

bool ToolParameterSet_ValuesChangedHistoryNode::Redo(const std::shared_ptr<Tool>& pTool)
{
    // The parameters are looked up by name in the tool given here, so the node also works on a
    // tool that was built anew. SetValues emits value signals but no history node, so applying a
    // step does not itself record another.
    return pTool != nullptr && pTool->GetParameterSet()->SetValues(m_vNewValues);
}

bool ToolParameterSet_ValuesChangedHistoryNode::Undo(const std::shared_ptr<Tool>& pTool)
{
    // Puts back the values recorded by BeginValuesChange; without a tool it does nothing and
    // returns false.
    return pTool != nullptr && pTool->GetParameterSet()->SetValues(m_vOldValues);
}

}  // namespace fc
