/*
 * Implements a face-selection edit tool whose state lives twice: in the tool's own fields, which
 * the getters and the named parameters return, and in the mesh operator it owns, which computes
 * the preview and the result. Activation binds the operator to the selection, initializes it and
 * copies its values into the fields. After that, the setters that accept a change open a parameter
 * edit, update the field, pass the value to the operator and notify one of the two parameter
 * groups. Transform setters also switch the operator's refinement off for the length of a drag,
 * and the end of the interaction records the checkpoint and switches it on again.
 */
#include "EditTools/FaceVariationalMoveTool.h"

#include <cstring>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/MeshFacesVariationalMove.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

const char* const kSource = "Src/libmeshtools/EditTools/FaceVariationalMoveTool";
/// Moves and scale changes at most this far (squared) are ignored.
constexpr float kMinSquaredChange = 1.1920929e-7f;

/// "[FaceVariationalMoveTool - ActivationChanged (Activated)]" / "(Deactivated)".
class FaceVariationalMoveActivationChangedHistoryNode
    : public SelectedAreaActivationChangedHistoryNode<FaceVariationalMoveTool>
{
public:
    FaceVariationalMoveActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<FaceVariationalMoveTool>("FaceVariationalMoveTool", bActivated,
                                                                            sTriangles)
    {
    }
};

// Compares the nine floats bit for bit, with no tolerance: a rotation differing in the last bit
// counts as new, and so does 0.0 against -0.0.
bool SameBits(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 9 * sizeof(float)) == 0;
}

}  // namespace

FaceVariationalMoveTool::FaceVariationalMoveTool() : m_pOperator(std::make_unique<xgm::MeshFacesVariationalMove>())
{
    // The parameters go through the tool's own getters and setters, so a change made by name gets
    // the same filtering, operator update and notification as a direct call.
    ToolParameterSet& set = *GetParameterSet();
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    // Translation is bound to the frame difference because ITransformable_GetTranslation returns a
    // constant zero in this tool.
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kTranslation, [this] { return GetFrameTranslation(); },
        [this](const Wm4::Vector3f& v) { SetFrameTranslation(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kScale, [this] { return ITransformable_GetScale(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetScale(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    set.AddIntParameter(ToolIntParameter(
        ITransformable::kPivotFrameMode, [this] { return GetPivotFrameMode(); },
        [this](int n) { SetPivotFrameMode(n); }));
    // A group ties its parameters to two callbacks: one that ends an edit and one that resets.
    // Ending a transform edit has to go through ITransformable_EndInteraction, since that is where
    // suspended refinement is restored.
    ToolShell::AddGroup(*this, ITransformable::InterfaceName(), [this] { ITransformable_EndInteraction(); },
                        [this] { ResetTransformToDefaults(); });
    set.AddBooleanParameter(ToolBooleanParameter(
        IFaceVariationalTransform::kSharedFrame, [this] { return GetSharedFrame(); },
        [this](bool b) { SetSharedFrame(b); }));
    set.AddIntParameter(ToolIntParameter(
        IFaceVariationalTransform::kBoundaryContinuity, [this] { return GetBoundaryContinuity(); },
        [this](int n) { SetBoundaryContinuity(n); }));
    set.AddIntParameter(ToolIntParameter(
        IFaceVariationalTransform::kTransitionType, [this] { return GetTransitionType(); },
        [this](int n) { SetTransitionType(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IFaceVariationalTransform::kRefineMesh, [this] { return GetRefineMesh(); },
        [this](bool b) { SetRefineMesh(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IFaceVariationalTransform::kHoldBoundary, [this] { return GetHoldBoundary(); },
        [this](bool b) { SetHoldBoundary(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IFaceVariationalTransform::kFalloffFixed, [this] { return GetFalloffFixed(); },
        [this](bool b) { SetFalloffFixed(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        IFaceVariationalTransform::kFalloffDistance, [this] { return GetFalloffDistance(); },
        [this](float f) { SetFalloffDistance(f); }));
    // This is a second view of the falloff distance, not a second value: both parameters read and
    // write m_fFalloffDistance, this one through the scene scale.
    set.AddFloatParameter(ToolFloatParameter(
        IFaceVariationalTransform::kFalloffDistanceWorld, [this] { return GetFalloffDistanceWorld(); },
        [this](float f) { SetFalloffDistanceWorld(f); }));
    ToolShell::AddGroup(*this, IFaceVariationalTransform::InterfaceName(),
                        [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

// Defined here because the header only forward-declares the operator, and destroying the
// unique_ptr needs the complete type.
FaceVariationalMoveTool::~FaceVariationalMoveTool() = default;

int FaceVariationalMoveTool::GetType() const { return TypeID; }

std::string FaceVariationalMoveTool::GetTypeName() const { return "FaceVariationalMove"; }

// The operator is asked first. If the set holds anything after that call, the fallback to the
// selection is skipped.
void FaceVariationalMoveTool::GetResultTriangles(std::set<int>& sResult)
{
    OperatorResultTriangles(m_pOperator.get(), sResult);
    // A pure vertex move keeps every triangle id, and the operator reports
    // output triangles only for region replacements: the selected triangles
    // are the result.
    if (sResult.empty() && m_pOperator->GetChangeType() == xgm::MultiComponentMeshEdit::MoveVertices) {
        for (unsigned tID : GetValidSelectedTriangles()) {
            sResult.insert(static_cast<int>(tID));
        }
    }
}

void FaceVariationalMoveTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pOperator.get(), vRegions);
}

int FaceVariationalMoveTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pOperator.get()); }

// Copies the operator's option values into the tool's fields, so the getters show what the
// operator really starts with. It sends no notification; the callers do that once the fields are
// filled.
void FaceVariationalMoveTool::ReadBackOptions()
{
    const xgm::MeshFacesVariationalMove& op = *m_pOperator;
    m_bHoldBoundary = op.GetHoldBoundary();
    m_bFalloffFixed = op.GetFalloffFixed();
    m_fFalloffDistance = op.GetFalloffDistance();
    m_nBoundaryContinuity = op.GetBoundaryContinuity();
    m_nTransitionType = op.GetTransitionType();
    m_bRefineMesh = op.GetRefineMesh();
}

// The order matters: the operator is bound to the selection, then initialized, and only then read,
// because the fields and PivotOrigin take their values from it. A failed bind does not cut the
// sequence short; its result is returned at the end.
bool FaceVariationalMoveTool::InitializeEdit()
{
    xgm::MeshFacesVariationalMove& op = *m_pOperator;
    const bool bOK = BindOperator(op, true, true);
    op.InitializeParameters();
    ReadBackOptions();
    m_vOrigin = PivotOrigin();
    m_vScale = op.GetScale();
    m_mRotation = op.GetRotation();
    m_bSharedFrame = op.GetSharedFrame();
    m_nPivotFrameMode = op.GetPivotFrameMode();
    // While undo or redo is replaying, no new values change is opened.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyTransformChanged();
    NotifyOptionsChanged();
    // A suspension left from an earlier activation must not carry over, or the next end of
    // interaction would turn refinement on for an operator that was just initialized.
    m_bRefinementSuspended = false;
    return bOK;
}

bool FaceVariationalMoveTool::HasEditOperator() { return m_pOperator != nullptr; }

const xgm::BitSet* FaceVariationalMoveTool::GetEditROITriangles() { return OperatorROITriangles(m_pOperator.get()); }

void FaceVariationalMoveTool::GetEditROIBounds(xgm::AxisBoxSet& bounds)
{
    OperatorROIBounds(m_pOperator.get(), bounds);
}

int FaceVariationalMoveTool::GetEditAcceptAction() { return ToolActionApply; }

bool FaceVariationalMoveTool::ApplyEdit() { return ApplyOperatorEdit(*m_pOperator, kSource); }

std::shared_ptr<ToolHistoryNode> FaceVariationalMoveTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    // The node gets the selection as it stands at the moment of the call.
    return std::make_shared<FaceVariationalMoveActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

// Finishes both parameter groups: the options through their checkpoint, then the transform through
// the end of its interaction, which also resumes refinement.
void FaceVariationalMoveTool::CommitParameterChanges(bool bPushGuard)
{
    CommitWithGuard(bPushGuard);
    NotifyPotentialStateCheckpoint();
    ITransformable_EndInteraction();
}

bool FaceVariationalMoveTool::ValidateEdit() { return ValidateOperator(m_pOperator.get()); }

bool FaceVariationalMoveTool::IsEditCancelled() { return OperatorCancelled(m_pOperator.get()); }

// Gives the untransformed point from which the origin setter counts the translation. The shared
// pivot also serves when there are no regions, which keeps the access to element 0 valid.
Wm4::Vector3f FaceVariationalMoveTool::PivotOrigin() const
{
    const xgm::MeshFacesVariationalMove& op = *m_pOperator;
    if (op.GetSharedFrame() || op.GetTransformROIs().empty()) {
        return op.GetPivotFrame().GetOrigin();
    }
    return op.GetTransformROIs()[0].Frame.GetOrigin();
}

void FaceVariationalMoveTool::NotifyTransformChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_TransformableChangedSignal, ITransformable::InterfaceName());
}

void FaceVariationalMoveTool::NotifyOptionsChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_VariationalChangedSignal, IFaceVariationalTransform::InterfaceName());
}

// Acts only when no values change is open yet, so the transform setters must call it before
// BeginParameterEdit. Only the operator's flag is cleared; m_bRefineMesh keeps the user's choice,
// and with that choice off nothing is suspended.
void FaceVariationalMoveTool::SuspendRefinement()
{
    if (!GetParameterSet()->IsValuesChangeOpen() && m_bRefineMesh) {
        m_bRefinementSuspended = true;
        m_pOperator->SetRefineMesh(false);
    }
}

void FaceVariationalMoveTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    // The limit is on the squared length, so it is about 0.000345 units: a move of 0.0003 gives
    // 9e-8 and is dropped, while 0.0004 gives 1.6e-7 and passes. A dropped move leaves m_vOrigin
    // alone, so slow steps add up until they pass.
    if ((vOrigin - m_vOrigin).SquaredLength() <= kMinSquaredChange) {
        return;
    }
    SuspendRefinement();
    BeginParameterEdit();
    m_vOrigin = vOrigin;
    // The translation is absolute from the pivot, not a step from the last origin: with the pivot
    // at (1,0,0), an origin of (3,0,0) gives (2,0,0) however many moves led there.
    m_pOperator->SetTranslation(vOrigin - PivotOrigin());
    NotifyTransformChanged();
}

void FaceVariationalMoveTool::ITransformable_SetScale(const Wm4::Vector3f& vScale)
{
    if ((vScale - m_vScale).SquaredLength() <= kMinSquaredChange) {
        return;
    }
    SuspendRefinement();
    BeginParameterEdit();
    m_vScale = vScale;
    m_pOperator->SetScale(vScale);
    NotifyTransformChanged();
}

void FaceVariationalMoveTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (SameBits(mRotation, m_mRotation)) {
        return;
    }
    // As in the other transform setters, suspension comes first, then the edit is opened while the
    // getters still return the old value.
    SuspendRefinement();
    BeginParameterEdit();
    m_mRotation = mRotation;
    m_pOperator->SetRotation(mRotation);
    NotifyTransformChanged();
}

// Unlike the origin, scale and rotation setters, this one requires an active tool and leaves
// refinement running.
void FaceVariationalMoveTool::ITransformable_SetFrameMode(int nMode)
{
    if (!IsActive() || nMode == m_nPivotFrameMode) {
        return;
    }
    BeginParameterEdit();
    m_nPivotFrameMode = nMode;
    m_pOperator->SetPivotFrameMode(nMode);
    NotifyTransformChanged();
}

xgm::Frame3f FaceVariationalMoveTool::ITransformable_GetBaseFrame() { return m_pOperator->GetPivotFrame(); }

xgm::Frame3f FaceVariationalMoveTool::ITransformable_GetFrame() { return m_pOperator->GetTransformedPivotFrame(); }

Wm4::Vector3f FaceVariationalMoveTool::GetFrameTranslation()
{
    return ITransformable_GetFrame().GetOrigin() - ITransformable_GetBaseFrame().GetOrigin();
}

// Goes through the origin setter, so the small-move limit, the refinement suspension and the
// notification apply here too.
void FaceVariationalMoveTool::SetFrameTranslation(const Wm4::Vector3f& vTranslation)
{
    ITransformable_SetOrigin(ITransformable_GetBaseFrame().GetOrigin() + vTranslation);
}

void FaceVariationalMoveTool::SetSharedFrame(bool bShared)
{
    if (!IsActive() || bShared == m_bSharedFrame) {
        return;
    }
    BeginParameterEdit();
    m_bSharedFrame = bShared;
    m_pOperator->SetSharedFrame(bShared);
    // Must follow the operator's update, because PivotOrigin reads the operator's shared-frame
    // flag to choose between the shared pivot and the first region's frame.
    m_vOrigin = PivotOrigin();
    NotifyOptionsChanged();
}

// Common path of the option setters. The comparison is exact, so setting an equal value opens no
// edit and sends no notification. The store callback hands the value to the operator before
// listeners are told, so they find both copies updated.
template <class T, class Store>
void FaceVariationalMoveTool::ChangeOption(T& field, const T& value, Store store)
{
    if (field == value) {
        return;
    }
    BeginParameterEdit();
    field = value;
    store();
    NotifyOptionsChanged();
}

void FaceVariationalMoveTool::SetBoundaryContinuity(int nContinuity)
{
    ChangeOption(m_nBoundaryContinuity, nContinuity, [&] { m_pOperator->SetBoundaryContinuity(nContinuity); });
}

void FaceVariationalMoveTool::SetTransitionType(int nType)
{
    ChangeOption(m_nTransitionType, nType, [&] { m_pOperator->SetTransitionType(nType); });
}

void FaceVariationalMoveTool::SetRefineMesh(bool bRefine)
{
    ChangeOption(m_bRefineMesh, bRefine, [&] { m_pOperator->SetRefineMesh(bRefine); });
}

void FaceVariationalMoveTool::SetFalloffFixed(bool bFixed)
{
    ChangeOption(m_bFalloffFixed, bFixed, [&] { m_pOperator->SetFalloffFixed(bFixed); });
}

void FaceVariationalMoveTool::SetHoldBoundary(bool bHold)
{
    ChangeOption(m_bHoldBoundary, bHold, [&] { m_pOperator->SetHoldBoundary(bHold); });
}

void FaceVariationalMoveTool::SetFalloffDistance(float fDistance)
{
    ChangeOption(m_fFalloffDistance, fDistance, [&] { m_pOperator->SetFalloffDistance(fDistance); });
}

// Derived on each call, not stored: a distance of 2 at a scene-to-world scale of 0.5 reads as 1.
// Without a tool manager the scale is 1 and both distances agree.
float FaceVariationalMoveTool::GetFalloffDistanceWorld()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const double fScale = pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
    return static_cast<float>(GetFalloffDistance() * fScale);
}

void FaceVariationalMoveTool::SetFalloffDistanceWorld(float fDistance)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const double fScale = pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0;
    // Converts to scene units and hands over to SetFalloffDistance, which does the change test: 10
    // world units at a world-to-scene scale of 0.1 are stored as 1.
    SetFalloffDistance(static_cast<float>(fDistance * fScale));
}

void FaceVariationalMoveTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void FaceVariationalMoveTool::ITransformable_EndInteraction()
{
    if (!IsUpdated()) {
        return;
    }
    ToolShell::OnStateCheckpoint(*this);
    // Refinement resumes only after the checkpoint. It is set on the operator directly, because
    // m_bRefineMesh never changed during the suspension and no option edit should arise from it.
    if (m_bRefinementSuspended) {
        m_bRefinementSuspended = false;
        m_pOperator->SetRefineMesh(true);
    }
}

void FaceVariationalMoveTool::ResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            // The operator chooses the defaults and the fields are then read back from it, so the
            // tool holds no default list of its own to keep in step.
            m_pOperator->InitializeParameters();
            ReadBackOptions();
        },
        [this] { NotifyOptionsChanged(); });
}

FaceVariationalMoveToolBuilder::FaceVariationalMoveToolBuilder() : ShellToolBuilder(FaceVariationalMoveTool::TypeID) {}

std::shared_ptr<Tool> FaceVariationalMoveToolBuilder::MakeTool() { return std::make_shared<FaceVariationalMoveTool>(); }

void FaceVariationalMoveToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must not be empty, and the tool must be the one MakeTool creates, as the
    // static_cast is unchecked. A first object that is not a MeshSO reaches SetTarget as a null
    // pointer.
    static_cast<FaceVariationalMoveTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
