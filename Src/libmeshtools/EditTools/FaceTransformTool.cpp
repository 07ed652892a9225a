/*
 * Moves, turns and scales the selected faces of a mesh object, with a region operator doing the
 * geometry. The editable values live both in the operator and in members here: InitializeEdit
 * copies them out of the operator, and a setter skips a repeated value, opens a parameter edit,
 * stores the member, passes the value on and notifies the listeners of its interface. The
 * parameter set is wired to the same getters and setters, so values written by name take that path
 * too. Preview, validation and apply hand the operator to the shared helpers of the base class.
 */
#include "EditTools/FaceTransformTool.h"

#include <cstring>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolShell.h"
#include "Operators/MeshFacesTransform.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

// Names the source in the debug output and the assertion of ApplyOperatorEdit when an edit fails.
const char* const kSource = "Src/libmeshtools/EditTools/FaceTransformTool";
/// Moves and scale changes at most this far (squared) are ignored.
constexpr float kMinSquaredChange = 1.1920929e-7f;

/// "[FaceTransformTool - ActivationChanged (Activated)]" / "(Deactivated)".
class FaceTransformActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<FaceTransformTool>
{
public:
    FaceTransformActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<FaceTransformTool>("FaceTransformTool", bActivated, sTriangles)
    {
    }
};

// Compares the nine floats as bytes and without tolerance: 0.0 and -0.0 count as different, while
// a NaN matches itself when its bits are the same.
bool SameBits(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 9 * sizeof(float)) == 0;
}

}  // namespace

FaceTransformTool::FaceTransformTool() : m_pOperator(std::make_unique<xgm::MeshFacesTransform>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    // Translation has no field of its own. It is derived from the base and the transformed pivot
    // frame, and writing it sets the origin, so the two parameters are views of one state.
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kTranslation, [this] { return GetFrameTranslation(); },
        [this](const Wm4::Vector3f& v) { SetFrameTranslation(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kScale, [this] { return ITransformable_GetScale(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetScale(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IFaceTransform::kFixBoundary, [this] { return GetFixBoundary(); }, [this](bool b) { SetFixBoundary(b); }));
    set.AddIntParameter(ToolIntParameter(
        ITransformable::kPivotFrameMode, [this] { return GetPivotFrameMode(); },
        [this](int n) { SetPivotFrameMode(n); }));
    ToolShell::AddGroup(*this, ITransformable::InterfaceName(), [this] { ITransformable_EndInteraction(); },
                        [this] { ResetTransformToDefaults(); });
    set.AddFloatParameter(ToolFloatParameter(
        IFaceTransform::kHarden, [this] { return GetHarden(); }, [this](float f) { SetHarden(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IFaceTransform::kSharedFrame, [this] { return GetSharedFrame(); }, [this](bool b) { SetSharedFrame(b); }));
    ToolShell::AddGroup(*this, IFaceTransform::InterfaceName(), [this] { NotifyPotentialStateCheckpoint(); },
                        [this] { ResetToDefaults(); });
}

FaceTransformTool::~FaceTransformTool() = default;

int FaceTransformTool::GetType() const { return TypeID; }

std::string FaceTransformTool::GetTypeName() const { return "FaceTransform"; }

void FaceTransformTool::GetResultTriangles(std::set<int>& sResult)
{
    // The faces to select afterwards are the operator's output, not the ids selected before, which
    // the base would give back.
    OperatorResultTriangles(m_pOperator.get(), sResult);
}

void FaceTransformTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pOperator.get(), vRegions);
}

int FaceTransformTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pOperator.get()); }

// Binds the operator and copies its starting values into the members. The copying and the
// notifications also run when binding fails, so listeners see values that match the operator; the
// binding's answer is still what Activate returns.
bool FaceTransformTool::InitializeEdit()
{
    xgm::MeshFacesTransform& op = *m_pOperator;
    const bool bOK = BindOperator(op, true, true);
    // Runs after the binding, so the operator already has its surface and triangles when it sets
    // its starting values, and before the reads below, which would otherwise copy older ones.
    op.InitializeParameters();
    m_fHarden = op.GetHarden();
    m_vOrigin = op.GetSharedFrameValue().GetOrigin();
    m_vScale = op.GetScale(0);
    m_mRotation = op.GetRotation(0);
    m_bSharedFrame = op.GetSharedFrame();
    m_nPivotFrameMode = op.GetPivotFrameMode();
    m_bFixBoundary = op.GetFixBoundary();
    if (!IsInUndoRedo()) {
        // Opened once the members are filled, so the first undo step starts from the operator's
        // values. Undo and redo must record nothing, so no edit is opened then.
        GetParameterSet()->BeginValuesChange();
    }
    NotifyGroup(ITransformable::InterfaceName());
    NotifyGroup(IFaceTransform::InterfaceName());
    return bOK;
}

bool FaceTransformTool::HasEditOperator() { return m_pOperator != nullptr; }

const xgm::BitSet* FaceTransformTool::GetEditROITriangles() { return OperatorROITriangles(m_pOperator.get()); }

void FaceTransformTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(m_pOperator.get(), bounds); }

int FaceTransformTool::GetEditAcceptAction() { return ToolActionApply; }

bool FaceTransformTool::ApplyEdit() { return ApplyOperatorEdit(*m_pOperator, kSource); }

std::shared_ptr<ToolHistoryNode> FaceTransformTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    // The node takes the selection being edited, not the result triangles.
    return std::make_shared<FaceTransformActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

// Update calls this each time, so it has to be cheap and harmless when nothing changed;
// CommitWithGuard then merely discards the open edit.
void FaceTransformTool::CommitParameterChanges(bool bPushGuard)
{
    CommitWithGuard(bPushGuard);
    NotifyPotentialStateCheckpoint();
    ITransformable_EndInteraction();
}

bool FaceTransformTool::ValidateEdit() { return ValidateOperator(m_pOperator.get()); }

// Lets accept tell a computation the user stopped, which keeps the tool open, from one that
// failed.
bool FaceTransformTool::IsEditCancelled() { return OperatorCancelled(m_pOperator.get()); }

// The point translations are measured from: the shared frame's origin or, with separate frames,
// the origin of the first region's frame. Without regions it falls back to the shared frame, so
// element 0 is not read from an empty list.
Wm4::Vector3f FaceTransformTool::PivotOrigin() const
{
    const xgm::MeshFacesTransform& op = *m_pOperator;
    if (op.GetSharedFrame() || op.GetTransformROIs().empty()) {
        return op.GetSharedFrameValue().GetOrigin();
    }
    return op.GetTransformROIs()[0].Frame.GetOrigin();
}

void FaceTransformTool::NotifyGroup(const char* pGroup)
{
    // The name is compared as text, not by pointer. A name other than that of IFaceTransform goes
    // out on the transformable signal.
    if (std::strcmp(pGroup, IFaceTransform::InterfaceName()) == 0) {
        ToolShell::NotifyParametersChanged(*this, m_FaceTransformChangedSignal, pGroup);
    } else {
        ToolShell::NotifyParametersChanged(*this, m_TransformableChangedSignal, pGroup);
    }
}

void FaceTransformTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    // The limit applies to the squared distance, so it lies near 0.000345 units. A move of 0.0003
    // gives 0.00000009 and is dropped; one of 0.0004 gives 0.00000016 and passes. The stored
    // origin stays put on a dropped move, so small steps from a caller that sends absolute
    // positions add up until they pass.
    if (!IsActive() || (vOrigin - m_vOrigin).SquaredLength() <= kMinSquaredChange) {
        return;
    }
    // Opened before the member changes, while the getter still answers the old value. The other
    // setters keep this order.
    BeginParameterEdit();
    m_vOrigin = vOrigin;
    // The tool stores an absolute position, the operator an offset. With the pivot at (1, 0, 0),
    // an origin of (3, 0, 0) becomes the translation (2, 0, 0).
    m_pOperator->SetTranslation(vOrigin - PivotOrigin());
    NotifyGroup(ITransformable::InterfaceName());
}

void FaceTransformTool::ITransformable_SetScale(const Wm4::Vector3f& vScale)
{
    // The three axes are summed: going from 1 to 1.0001 on each gives 0.00000003 and is ignored,
    // going to 1.001 gives 0.000003 and counts.
    if (!IsActive() || (vScale - m_vScale).SquaredLength() <= kMinSquaredChange) {
        return;
    }
    BeginParameterEdit();
    m_vScale = vScale;
    m_pOperator->SetScale(vScale);
    NotifyGroup(ITransformable::InterfaceName());
}

void FaceTransformTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    // The test is on bits, so even the smallest turn counts as a change, unlike small moves.
    if (!IsActive() || SameBits(mRotation, m_mRotation)) {
        return;
    }
    BeginParameterEdit();
    m_mRotation = mRotation;
    m_pOperator->SetRotation(mRotation);
    NotifyGroup(ITransformable::InterfaceName());
}

void FaceTransformTool::ITransformable_SetFrameMode(int nMode)
{
    if (!IsActive() || nMode == m_nPivotFrameMode) {
        return;
    }
    BeginParameterEdit();
    m_nPivotFrameMode = nMode;
    // The mode is passed on as given; no range is checked here.
    m_pOperator->SetPivotFrameMode(nMode);
    NotifyGroup(ITransformable::InterfaceName());
}

xgm::Frame3f FaceTransformTool::ITransformable_GetBaseFrame() { return m_pOperator->GetPivotFrame(); }

xgm::Frame3f FaceTransformTool::ITransformable_GetFrame() { return m_pOperator->GetTransformedPivotFrame(); }

Wm4::Vector3f FaceTransformTool::GetFrameTranslation()
{
    // With the base at (1, 0, 0) and the transformed pivot at (1, 2, 0) this gives (0, 2, 0).
    return ITransformable_GetFrame().GetOrigin() - ITransformable_GetBaseFrame().GetOrigin();
}

void FaceTransformTool::SetFrameTranslation(const Wm4::Vector3f& vTranslation)
{
    // The reverse step: base (1, 0, 0) plus (0, 2, 0) asks for the origin (1, 2, 0). Going through
    // the origin setter brings its activity check, threshold and notification along.
    ITransformable_SetOrigin(ITransformable_GetBaseFrame().GetOrigin() + vTranslation);
}

void FaceTransformTool::SetHarden(float fHarden)
{
    // Compared exactly, without the tolerance used for origin and scale.
    if (fHarden == m_fHarden) {
        return;
    }
    BeginParameterEdit();
    m_fHarden = fHarden;
    m_pOperator->SetHarden(fHarden);
    NotifyGroup(IFaceTransform::InterfaceName());
}

void FaceTransformTool::SetSharedFrame(bool bShared)
{
    if (!IsActive() || bShared == m_bSharedFrame) {
        return;
    }
    BeginParameterEdit();
    m_bSharedFrame = bShared;
    xgm::MeshFacesTransform& op = *m_pOperator;
    op.SetSharedFrame(bShared);
    op.SetUseSharedOrigin(bShared);
    // Read after the operator has switched, because PivotOrigin chooses the frame by the
    // operator's setting. Read earlier, it would give the pivot of the mode just left.
    m_vOrigin = PivotOrigin();
    NotifyGroup(IFaceTransform::InterfaceName());
}

void FaceTransformTool::SetFixBoundary(bool bFix)
{
    if (!IsActive() || bFix == m_bFixBoundary) {
        return;
    }
    BeginParameterEdit();
    m_bFixBoundary = bFix;
    m_pOperator->SetFixBoundary(bFix);
    NotifyGroup(IFaceTransform::InterfaceName());
}

// The ends of interaction of both interfaces meet here.
void FaceTransformTool::Checkpoint() { ToolShell::OnStateCheckpoint(*this); }

void FaceTransformTool::NotifyPotentialStateCheckpoint() { Checkpoint(); }

void FaceTransformTool::ITransformable_EndInteraction() { Checkpoint(); }

void FaceTransformTool::ResetToDefaults()
{
    // The defaults are the operator's own: it sets them and the members are read back, so no
    // second list of defaults has to be kept here. The notification is passed separately because
    // it has to follow the new values.
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_pOperator->InitializeParameters();
            m_fHarden = m_pOperator->GetHarden();
            m_bSharedFrame = m_pOperator->GetSharedFrame();
        },
        [this] { NotifyGroup(IFaceTransform::InterfaceName()); });
}

FaceTransformToolBuilder::FaceTransformToolBuilder() : ShellToolBuilder(FaceTransformTool::TypeID) {}

std::shared_ptr<Tool> FaceTransformToolBuilder::MakeTool() { return std::make_shared<FaceTransformTool>(); }

void FaceTransformToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Needs at least one target, since front() on an empty list is undefined. An object that is
    // not a MeshSO casts to null, which SetTarget accepts; binding then fails and activation
    // returns false.
    static_cast<FaceTransformTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
