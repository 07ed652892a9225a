/*
 * Drives a surface offset operator from tool parameters and keeps a copy of each setting for the
 * getters. Data flows two ways: a setter writes its copy and the operator together, while
 * activation and reset let the operator choose defaults, limit the distance and then read the
 * values back into the copies. World-unit accessors convert with the tool manager's scale and end
 * in the scene-unit ones. Preview, region, validation and commit calls pass the operator on to
 * shared helpers.
 */
#include "EditTools/OffsetTool.h"

#include <algorithm>
#include <cmath>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/SurfaceOffset.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

const char* const kGroup = IOffset::GetParameterGroupName();
const char* const kSource = "Src/libmeshtools/EditTools/OffsetTool";

/// "[OffsetTool - ActivationChanged (Activated)]" / "(Deactivated)".
class OffsetActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<OffsetTool>
{
public:
    OffsetActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<OffsetTool>("OffsetTool", bActivated, sTriangles)
    {
    }
};

// Limits f to [0, 1]: 1.3 gives 1 and -0.2 gives 0. NaN gives 0, because both comparisons are
// false and std::max then returns its first argument; the argument order matters for that.
float Clamp01(float f) { return std::max(0.0f, std::min(f, 1.0f)); }

}  // namespace

OffsetTool::OffsetTool() : m_pOffset(std::make_shared<xgm::SurfaceOffset>())
{
    // The operator takes this setting from the tool, not the other way round: ReadBackParameters
    // leaves it out, so the two are brought in line here and afterwards only by SetPreserveGroups.
    m_pOffset->SetPreserveGroups(m_bPreserveGroups);
    ToolParameterSet& set = *GetParameterSet();
    // The parameters are bound to the public accessors, so a value arriving through the set gets
    // the same clamping, change check and notification as a direct call.
    set.AddFloatParameter(ToolFloatParameter(
        IOffset::kOffset, [this] { return GetOffset(); }, [this](float f) { SetOffset(f); }));
    // A second view of the same stored distance, not a value of its own: setting either parameter
    // changes what the other reads.
    set.AddFloatParameter(ToolFloatParameter(
        IOffset::kOffsetWorld, [this] { return GetOffsetWorld(); }, [this](float f) { SetOffsetWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IOffset::kDensity, [this] { return GetDensity(); }, [this](float f) { SetDensity(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IOffset::kSmooth, [this] { return GetSmooth(); }, [this](float f) { SetSmooth(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IOffset::kConnected, [this] { return GetConnected(); }, [this](bool b) { SetConnected(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IOffset::kFixedBoundary, [this] { return GetFixedBoundary(); }, [this](bool b) { SetFixedBoundary(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IOffset::kPreserveGroups, [this] { return GetPreserveGroups(); }, [this](bool b) { SetPreserveGroups(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        IOffset::kSoften, [this] { return GetSoften(); }, [this](float f) { SetSoften(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IOffset::kSoftenWorld, [this] { return GetSoftenWorld(); }, [this](float f) { SetSoftenWorld(f); }));
    ToolShell::AddGroup(*this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

OffsetTool::~OffsetTool() = default;

int OffsetTool::GetType() const { return TypeID; }

std::string OffsetTool::GetTypeName() const { return "Offset"; }

void OffsetTool::GetResultTriangles(std::set<int>& sResult) { OperatorResultTriangles(m_pOffset.get(), sResult); }

void OffsetTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pOffset.get(), vRegions);
}

int OffsetTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pOffset.get()); }

bool OffsetTool::InitializeEdit()
{
    // The operator is bound first because its default distance depends on the selected region. A
    // failed bind does not end the function; the remaining steps still run and the caller learns
    // of it from the return value.
    const bool bOK = BindOperator(*m_pOffset, true, true);
    m_pOffset->InitializeParameters();
    KeepDefaultOffsetOnTheSlider();
    ReadBackParameters();
    // Opened only once the copies hold the activation values, and not at all during undo or redo.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyParametersChanged();
    return bOK;
}

bool OffsetTool::HasEditOperator() { return m_pOffset != nullptr; }

const xgm::BitSet* OffsetTool::GetEditROITriangles() { return OperatorROITriangles(m_pOffset.get()); }

void OffsetTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(m_pOffset.get(), bounds); }

int OffsetTool::GetEditAcceptAction() { return ToolActionApply; }

bool OffsetTool::ApplyEdit() { return ApplyOperatorEdit(*m_pOffset, kSource); }

std::shared_ptr<ToolHistoryNode> OffsetTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<OffsetActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void OffsetTool::CommitParameterChanges(bool bPushGuard) { CommitWithGuard(bPushGuard); }

bool OffsetTool::ValidateEdit() { return ValidateOperator(m_pOffset.get()); }

bool OffsetTool::IsEditCancelled() { return OperatorCancelled(m_pOffset.get()); }

// The shared core of the setters. BeginParameterEdit runs before store, while the copy still holds
// the old value. An equal value opens no edit and leaves the operator alone; the return value
// tells the setter whether there is anything to notify.
template <class T, class Store>
bool OffsetTool::StoreParameter(const T& current, const T& value, Store store)
{
    // Floats compare equal only when ordered and equal: NaN is always a change.
    if (current == value) {
        return false;
    }
    BeginParameterEdit();
    store();
    return true;
}

void OffsetTool::SetOffset(float fOffset)
{
    if (StoreParameter(m_fOffset, fOffset, [&] {
            m_fOffset = fOffset;
            m_pOffset->SetOffset(fOffset);
        })) {
        NotifyParametersChanged();
    }
}

void OffsetTool::SetDensity(float fDensity)
{
    // Clamped before the comparison, so with the copy at 1 a request for 1.5 becomes 1 and counts
    // as no change.
    const float f = Clamp01(fDensity);
    if (StoreParameter(m_fDensity, f, [&] {
            m_fDensity = f;
            m_pOffset->SetDensity(f);
        })) {
        NotifyParametersChanged();
    }
}

void OffsetTool::SetSmooth(float fSmooth)
{
    const float f = Clamp01(fSmooth);
    if (StoreParameter(m_fSmooth, f, [&] {
            m_fSmooth = f;
            m_pOffset->SetSmooth(f);
        })) {
        NotifyParametersChanged();
    }
}

void OffsetTool::SetConnected(bool bConnected)
{
    if (StoreParameter(m_bConnected, bConnected, [&] {
            m_bConnected = bConnected;
            m_pOffset->SetConnected(bConnected);
        })) {
        NotifyParametersChanged();
    }
}

void OffsetTool::SetFixedBoundary(bool bFixed)
{
    if (StoreParameter(m_bFixedBoundary, bFixed, [&] {
            m_bFixedBoundary = bFixed;
            m_pOffset->SetFixedBoundary(bFixed);
        })) {
        NotifyParametersChanged();
    }
}

void OffsetTool::SetSoften(float fSoften)
{
    // The tool keeps the width as given; the operator stores at least 0.
    if (StoreParameter(m_fSoften, fSoften, [&] {
            m_fSoften = fSoften;
            m_pOffset->SetSoften(fSoften);
        })) {
        NotifyParametersChanged();
    }
}

void OffsetTool::SetPreserveGroups(bool bPreserve)
{
    // No notification for this one.
    StoreParameter(m_bPreserveGroups, bPreserve, [&] {
        m_bPreserveGroups = bPreserve;
        m_pOffset->SetPreserveGroups(bPreserve);
    });
}

// Scene to world units; with a scale of 10, 0.5 becomes 5. Without a tool manager the value passes
// through unchanged, as it does in WorldToScene.
float OffsetTool::SceneToWorld(float x) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? static_cast<float>(x * pManager->GetSceneToWorldScale()) : x;
}

float OffsetTool::WorldToScene(float x) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? static_cast<float>(x * pManager->GetWorldToSceneScale()) : x;
}

float OffsetTool::GetOffsetWorld() { return SceneToWorld(m_fOffset); }

// Converted first, so the change check compares scene units with the stored scene value.
void OffsetTool::SetOffsetWorld(float fOffset) { SetOffset(WorldToScene(fOffset)); }

float OffsetTool::GetSoftenWorld() { return SceneToWorld(m_fSoften); }

void OffsetTool::SetSoftenWorld(float fSoften) { SetSoften(WorldToScene(fSoften)); }

void OffsetTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void OffsetTool::ResetToDefaults()
{
    // The defaults bypass the setters, so no parameter opens its own edit or sends its own
    // notification; the second callback notifies for all of them. The preserve-groups setting is
    // not read back, so its copy survives a reset.
    ResetParametersAsOneStep(
        [this] {
            m_pOffset->InitializeParameters();
            KeepDefaultOffsetOnTheSlider();
            ReadBackParameters();
        },
        [this] { NotifyParametersChanged(); });
}

// Changes the operator only, so it must run after InitializeParameters and before
// ReadBackParameters, or the copy would miss the limited distance. With a world-to-scene scale of
// 0.1 the limit of 10 becomes 1: a default of 2.4 is cut to 1, -2.4 to -1, and 0.6 stays.
void OffsetTool::KeepDefaultOffsetOnTheSlider()
{
    const float fLimit = WorldToScene(DistanceSliderWorldLimit);
    const float fOffset = m_pOffset->GetOffset();
    // A limit of zero is skipped, as it would flatten every default distance to 0.
    if (fLimit > 0.0f && std::fabs(fOffset) > fLimit) {
        m_pOffset->SetOffset(std::copysign(fLimit, fOffset));
    }
}

void OffsetTool::ReadBackParameters()
{
    const xgm::SurfaceOffset& op = *m_pOffset;
    m_fOffset = op.GetOffset();
    m_fDensity = op.GetDensity();
    m_fSmooth = op.GetSmooth();
    m_bConnected = op.GetConnected();
    m_bFixedBoundary = op.GetFixedBoundary();
    m_fSoften = op.GetSoften();
}

void OffsetTool::NotifyParametersChanged() { ToolShell::NotifyParametersChanged(*this, m_OffsetChangedSignal, kGroup); }

OffsetToolBuilder::OffsetToolBuilder() : ShellToolBuilder(OffsetTool::TypeID) {}

std::shared_ptr<Tool> OffsetToolBuilder::MakeTool() { return std::make_shared<OffsetTool>(); }

void OffsetToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Needs a non-empty list and a tool that came from MakeTool, since neither is checked here. A
    // first object that is not a MeshSO arrives at SetTarget as null.
    static_cast<OffsetTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
