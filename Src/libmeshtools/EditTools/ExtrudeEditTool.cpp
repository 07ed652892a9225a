/*
 * Extrudes the selected faces through an xgm::SurfaceExtruder that the tool owns. A setting
 * travels from the panel or the parameter set into a setter, which stores it in a field, hands it
 * to the operator and notifies the listeners. Both ways of starting bind the selection to the
 * operator first and then copy the operator's defaults into the fields, so nothing is read back
 * from an operator that refused the selection. Preview, validation and commit pass the same
 * operator to shared helpers, and a draggable handle offers a second way to set the offset.
 */
#include "EditTools/ExtrudeEditTool.h"

#include <cmath>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/SurfaceExtruder.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

const char* const kSource = "Src/libmeshtools/EditTools/ExtrudeTool";

/// "[ExtrudeTool - ActivationChanged (Activated)]" / "(Deactivated)".
class ExtrudeActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<ExtrudeEditTool>
{
public:
    ExtrudeActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<ExtrudeEditTool>("ExtrudeTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

ExtrudeEditTool::ExtrudeEditTool() : m_pExtruder(std::make_unique<xgm::SurfaceExtruder>())
{
    // Every parameter reads and writes through the tool's own accessors, so a value arriving
    // through the parameter set passes the same equality test and sends the same notification as
    // one from the panel.
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        IExtrude::kOffset, [this] { return GetOffset(); }, [this](float f) { SetOffset(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IExtrude::kHarden, [this] { return GetHarden(); }, [this](float f) { SetHarden(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IExtrude::kDensity, [this] { return GetDensity(); }, [this](float f) { SetDensity(f); }));
    set.AddIntParameter(ToolIntParameter(
        IExtrude::kEndType, [this] { return GetEndType(); }, [this](int n) { SetEndType(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IExtrude::kPreserveGroups, [this] { return GetPreserveGroups(); }, [this](bool b) { SetPreserveGroups(b); }));
    set.AddIntParameter(ToolIntParameter(
        IExtrude::kDirectionType, [this] { return GetDirection(); }, [this](int n) { SetDirection(n); }));
}

ExtrudeEditTool::~ExtrudeEditTool() = default;

int ExtrudeEditTool::GetType() const { return TypeID; }

std::string ExtrudeEditTool::GetTypeName() const { return "Extrude"; }

// The axis types are shifted by two: type 3 gives mode 5, which DirectionTypeForMode turns back
// into 3. Type 0 and unknown values share mode 1.
int ExtrudeEditTool::DirectionModeForType(int nDirectionType)
{
    switch (nDirectionType) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    default: return 1;
    }
}

int ExtrudeEditTool::DirectionTypeForMode(int nMode)
{
    // Modes 2 and 3 both read back as type 1, so the mapping is not one to one: setting type 1
    // again selects mode 2.
    switch (nMode) {
    case 2:
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return 0;
    }
}

bool ExtrudeEditTool::Activate()
{
    Tool::Activate();
    // The regions first: a selection the operator refuses starts nothing and
    // leaves no activation node behind.
    if (!BindRegions()) {
        return false;
    }
    RecordActivationChange(true);
    FinishInitialize();
    return true;
}

int ExtrudeEditTool::GetAcceptAction()
{
    const int nAction = FaceSelectionEditTool::GetAcceptAction();
    // The base reported an edit that cannot be computed and closes; nothing
    // was written, and every tool is cancelled.
    return nAction == ToolActionClose ? static_cast<int>(ToolActionCancelAll) : nAction;
}

void ExtrudeEditTool::GetResultTriangles(std::set<int>& sResult)
{
    OperatorResultTriangles(m_pExtruder.get(), sResult);
}

void ExtrudeEditTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pExtruder.get(), vRegions);
}

int ExtrudeEditTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pExtruder.get()); }

// Starts the edit as Activate does, but without Tool::Activate and without recording an activation
// node.
bool ExtrudeEditTool::InitializeEdit()
{
    if (!BindRegions()) {
        return false;
    }
    FinishInitialize();
    return true;
}

bool ExtrudeEditTool::BindRegions()
{
    if (!BindOperator(*m_pExtruder, false, false)) {
        ReportFatalError(InteriorFacesErrorCode);
        return false;
    }
    return true;
}

// Call this only after BindRegions has succeeded, since the base point is taken from region 0. The
// fields are written directly because the setters would open a parameter edit and send the
// operator its own values again.
void ExtrudeEditTool::FinishInitialize()
{
    m_pExtruder->InitializeDefaults();
    m_fOffset = m_pExtruder->GetOffset();
    m_fHarden = m_pExtruder->GetHarden();
    m_fDensityFactor = m_pExtruder->GetDensity();
    m_nEndType = EndTypeForMode(m_pExtruder->GetEndType());
    m_nDirectionType = DirectionTypeForMode(m_pExtruder->GetDirectionType());
    m_HandleFrame = xgm::Frame3f(m_pExtruder->GetRegionBasePoint(0));
    // A running undo or redo must not have a new values change opened in the middle of it.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyParametersChanged();
}

bool ExtrudeEditTool::HasEditOperator() { return m_pExtruder != nullptr; }

const xgm::BitSet* ExtrudeEditTool::GetEditROITriangles() { return OperatorROITriangles(m_pExtruder.get()); }

void ExtrudeEditTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(m_pExtruder.get(), bounds); }

int ExtrudeEditTool::GetEditAcceptAction() { return ToolActionApply; }

bool ExtrudeEditTool::ApplyEdit() { return ApplyOperatorEdit(*m_pExtruder, kSource); }

std::shared_ptr<ToolHistoryNode> ExtrudeEditTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<ExtrudeActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void ExtrudeEditTool::CommitParameterChanges(bool bPushGuard)
{
    CommitWithGuard(bPushGuard);
    ITransformable_EndInteraction();
}

bool ExtrudeEditTool::ValidateEdit() { return ValidateOperator(m_pExtruder.get()); }

bool ExtrudeEditTool::IsEditCancelled() { return OperatorCancelled(m_pExtruder.get()); }

// The pattern shared by the setters: an unchanged value returns early, so it neither opens an edit
// nor notifies. BeginParameterEdit comes first, while the field still holds the old value.
void ExtrudeEditTool::SetOffset(float fOffset)
{
    if (m_fOffset == fOffset) {
        return;
    }
    BeginParameterEdit();
    m_fOffset = fOffset;
    m_pExtruder->SetOffset(fOffset);
    NotifyParametersChanged();
}

void ExtrudeEditTool::SetHarden(float fHarden)
{
    if (m_fHarden == fHarden) {
        return;
    }
    BeginParameterEdit();
    m_fHarden = fHarden;
    m_pExtruder->SetHarden(fHarden);
    NotifyParametersChanged();
}

void ExtrudeEditTool::SetDensity(float fDensity)
{
    // The field holds the operator's factor, so the comparison is made on the scaled value. A
    // density of 0.4 is stored and passed on as 2.0, and GetDensity divides it back to 0.4.
    const float fFactor = 5.0f * fDensity;
    if (m_fDensityFactor == fFactor) {
        return;
    }
    BeginParameterEdit();
    m_fDensityFactor = fFactor;
    m_pExtruder->SetDensity(fFactor);
    NotifyParametersChanged();
}

void ExtrudeEditTool::SetDirection(int nDirection)
{
    if (m_nDirectionType == nDirection) {
        return;
    }
    BeginParameterEdit();
    // The type is kept as given, even an unknown one: 9 reads back as 9 while the operator works
    // in mode 1. The same vector accompanies every mode.
    m_nDirectionType = nDirection;
    m_pExtruder->SetDirectionMode(DirectionModeForType(nDirection), Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    NotifyParametersChanged();
}

void ExtrudeEditTool::SetEndType(int nType)
{
    if (m_nEndType == nType) {
        return;
    }
    BeginParameterEdit();
    m_nEndType = nType;
    // Only type 1 asks for the flat end; any other value is stored as it is and passed on as
    // false.
    m_pExtruder->SetEndMode(nType == 1, xgm::Frame3f());
    NotifyParametersChanged();
}

void ExtrudeEditTool::SetPreserveGroups(bool bPreserve)
{
    if (m_bPreserveGroups == bPreserve) {
        return;
    }
    BeginParameterEdit();
    m_bPreserveGroups = bPreserve;
    m_pExtruder->SetPreserveGroups(bPreserve);
    NotifyParametersChanged();
}

void ExtrudeEditTool::OnInteractionCompleted() { ToolShell::OnStateCheckpoint(*this); }

Wm4::Vector3f ExtrudeEditTool::ITransformable_GetOrigin() { return m_HandleFrame.GetOrigin(); }

// The threshold is a squared length, so moves of up to about 0.00035 units are dropped before
// anything is set or signalled.
void ExtrudeEditTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    if ((vOrigin - m_HandleFrame.GetOrigin()).SquaredLength() <= MinHandleMoveSquared) {
        return;
    }
    // The distance is measured from the region's fixed base point, not from the last handle
    // position, so successive drags do not add up. With the base at the origin, a handle at (3, 4,
    // 0) gives an offset of 5.
    SetOffset((vOrigin - m_pExtruder->GetRegionBasePoint(0)).Length());
    // The frame is set after SetOffset, whose own notification still shows the old handle
    // position; the signal and second notification below announce the new one. They are also
    // needed when the distance is unchanged and SetOffset returns early.
    m_HandleFrame.SetOrigin(vOrigin);
    m_TransformChangedSignal.Emit();
    NotifyListeners();
}

Wm4::Vector3f ExtrudeEditTool::ITransformable_GetTranslation() { return m_HandleFrame.GetOrigin(); }

void ExtrudeEditTool::ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation)
{
    ITransformable_SetOrigin(vTranslation);
}

Wm4::Vector3f ExtrudeEditTool::ITransformable_GetScale() { return Wm4::Vector3f(1.0f, 1.0f, 1.0f); }

Wm4::Matrix3f ExtrudeEditTool::ITransformable_GetRotation()
{
    // The handle keeps the world axes.
    return Wm4::Matrix3f::IDENTITY;
}

void ExtrudeEditTool::NotifyParametersChanged()
{
    m_ExtrudeChangedSignal.Emit();
    NotifyListeners();
}

ExtrudeToolBuilder::ExtrudeToolBuilder() : ShellToolBuilder(ExtrudeEditTool::TypeID) {}

std::shared_ptr<Tool> ExtrudeToolBuilder::MakeTool() { return std::make_shared<ExtrudeEditTool>(); }

void ExtrudeToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must not be empty. The static cast relies on MakeTool having built the tool, while
    // a first object that is not a MeshSO is passed on as a null target.
    static_cast<ExtrudeEditTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
