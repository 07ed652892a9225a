/*
 * Pastes a part into the target mesh at the decal and records the edits of its values for undo and
 * redo. Most drop values live in the paste itself; setters compare with it and write to it between
 * BeginDropEdit and EndDropEdit. Two flags steer the history: one lets the first edit after a tool
 * event record the values before it, the other lets a checkpoint record the values after it only
 * if something changed. History nodes replay through the same setters, and the undo/redo tests
 * keep a replay from recording itself. Queries refresh the decal before they read the paste.
 */
#include "EditTools/DropTool.h"

#include <algorithm>
#include <set>

#include "Core/CompositeToolHistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "Parts/MeshPaste.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "base/BitSet.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"

namespace fc {

// ---- History nodes ---------------------------------------------------------------------------

std::string DropParamsChangedHistoryNode::Describe() const { return "[DropTool - ParamsChanged]"; }

// The node holds absolute values, so the direction flag is ignored and undo and redo run the same
// code. Going through the setters keeps the paste, the signals and the listeners in step.
void DropParamsChangedHistoryNode::Apply(const std::shared_ptr<Tool>& pTool, bool)
{
    DropTool* pDrop = dynamic_cast<DropTool*>(pTool.get());
    fcASSERT_AS(pDrop != nullptr, "pTool");
    if (pDrop == nullptr) {
        return;
    }
    pDrop->SetDropType(m_nDeformType);
    pDrop->SetOptimize(m_bOptimize);
    pDrop->SetFlip(m_bFlip);
    pDrop->SetBend(m_fBend);
    pDrop->SetOffset(m_fOffset);
    pDrop->SetBulge(m_fBulge);
    pDrop->SetSmoothRadius(m_fSmoothRadius);
    pDrop->SetDropScale(m_fScale);
    pDrop->SetScaleFalloff(m_fScaleFalloff);
    pDrop->SetTweakRadius(m_fTweakRadius);
    // The same condition guards the recording in MakeParamsNode, so the three values are applied
    // only to a tool that has them.
    if (pDrop->HasDeformerVector()) {
        pDrop->SetDeformerVector(m_vDeformer[0], m_vDeformer[1], m_vDeformer[2]);
    }
}

std::string DropInternalParamsChangedHistoryNode::Describe() const { return "[DropTool - InternalParams]"; }

void DropInternalParamsChangedHistoryNode::Apply(const std::shared_ptr<Tool>& pTool, bool)
{
    DropTool* pDrop = dynamic_cast<DropTool*>(pTool.get());
    fcASSERT_AS(pDrop != nullptr, "pTool");
    if (pDrop == nullptr) {
        return;
    }
    // The reference scale is written straight to the paste, outside the edit bracket, so the
    // result has to be invalidated here. False says that the placement itself did not change.
    pDrop->GetPaste().SetReferenceScale(m_fReferenceSize);
    pDrop->GetPaste().Invalidate(false);
}

// ---- Tool ------------------------------------------------------------------------------------

DropTool::DropTool() : m_pPaste(new xgm::MeshPaste())
{
    // Getters and setters go through the tool, so a value changed through the set is recorded and
    // announced like one set by a direct call.
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        IDragDrop::kDeformType, [this] { return GetDropType(); }, [this](int n) { SetDropType(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IDragDrop::kOptimize, [this] { return GetOptimize(); }, [this](bool b) { SetOptimize(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IDragDrop::kFlip, [this] { return GetFlip(); }, [this](bool b) { SetFlip(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IDragDrop::kCreateVolume, [this] { return GetCreateVolume(); }, [this](bool b) { SetCreateVolume(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDrop::kBend, [this] { return GetBend(); }, [this](float f) { SetBend(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDrop::kBulge, [this] { return GetBulge(); }, [this](float f) { SetBulge(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDrop::kOffset, [this] { return GetOffset(); }, [this](float f) { SetOffset(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDrop::kScale, [this] { return GetDropScale(); }, [this](float f) { SetDropScale(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDrop::kScaleFalloff, [this] { return GetScaleFalloff(); }, [this](float f) { SetScaleFalloff(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDrop::kSmoothRadius, [this] { return GetSmoothRadius(); }, [this](float f) { SetSmoothRadius(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDrop::kTweakRadius, [this] { return GetTweakRadius(); }, [this](float f) { SetTweakRadius(f); }));
    ToolShell::AddGroup(
        *this, GetParameterGroupName(), [this] { OnDropCheckpoint(); }, [this] { OnResetToDefaults(); });
}

// The tool is the sole deleter of the paste it created in the constructor.
DropTool::~DropTool() { delete m_pPaste; }

int DropTool::GetType() const { return TypeID; }

std::string DropTool::GetTypeName() const { return "DragDrop"; }

bool DropTool::Activate()
{
    DecalTool::Activate();
    // While history is being replayed the tool is activated by a node, and emitting another one
    // would add to the history being walked.
    if (!IsInUndoRedo()) {
        m_HistorySignal.Emit(std::make_shared<DropActivationChangedHistoryNode>(m_Part, m_pPartOwner, true));
    }
    if (m_pTarget) {
        // Must come before PreparePart, which does nothing as long as the paste has no base
        // surface.
        m_pPaste->SetBaseSurface(m_pTarget->GetSurface().get(), &m_pTarget->GetExpMap());
    }
    PreparePart();
    // Nothing has been edited yet, so a checkpoint before the first edit emits no node.
    m_bChangedSinceSnapshot = false;
    return true;
}

bool DropTool::Deactivate()
{
    // The values are emitted before the deactivation node. Undo walks backwards, so it first
    // brings back an active tool with its part and then restores the values into it.
    auto pComposite = std::make_shared<CompositeToolHistoryNode>(1);
    pComposite->GetChildren().push_back(MakeParamsNode(true));
    pComposite->GetChildren().push_back(MakeDecalParamsNode(1));
    // The reference scale is not among the values of the parameter node, so it travels in a node
    // of its own.
    pComposite->GetChildren().push_back(std::make_shared<DropInternalParamsChangedHistoryNode>(m_pPaste->GetReferenceScale()));
    m_HistorySignal.Emit(pComposite);
    if (!IsInUndoRedo()) {
        m_HistorySignal.Emit(std::make_shared<DropActivationChangedHistoryNode>(m_Part, m_pPartOwner, false));
    }
    // The base class comes last, so the nodes above are emitted while the tool is still active.
    return DecalTool::Deactivate();
}

void DropTool::Update()
{
    // Drop and decal values travel in one composite, so that they are undone and redone together.
    auto pComposite = std::make_shared<CompositeToolHistoryNode>(0);
    pComposite->GetChildren().push_back(MakeParamsNode(true));
    pComposite->GetChildren().push_back(MakeDecalParamsNode(1));
    m_HistorySignal.Emit(pComposite);
    DecalTool::Update();
    // The first change after activation records the values before it.
    OnToolEvent(0);
}

int DropTool::GetAcceptAction()
{
    PublishFrame(GetFrame());
    UpdateDecal();
    xgm::MeshPaste* pPaste = m_pPaste;
    // The status is asked for inside the callback, after the decal was refreshed. The local
    // pointer lets the lambda capture only the paste and not the tool.
    const bool bValid =
        ToolShell::ComputeOnDemand(*this, [pPaste] { return pPaste->GetStatus() == xgm::MeshPaste::StatusValid; });
    if (!bValid) {
        // A paste that cannot be made leaves nothing to decide: a plain error, not a question.
        ReportFatalError(0);
        return 16;
    }
    return 8;
}

int DropTool::GetCancelAction()
{
    // As on accept, the frame goes out when the tool is cancelled.
    PublishFrame(GetFrame());
    return 4;
}

void DropTool::Apply()
{
    if (!m_pTarget) {
        return;
    }
    // The paste's validity is not tested again: Apply relies on GetAcceptAction having answered 8.
    // GetChange has to stay between the begin and end calls.
    m_pTarget->BeginExternalChange();
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    m_pPaste->GetChange(*pChange);
    m_pTarget->EndExternalSurfaceChange(pChange, true, true);
}

void DropTool::OnToolEvent(int nCode)
{
    // Any event except the tool's own checkpoint arms a snapshot for the next edit. The checkpoint
    // has just recorded the current values, so arming after it would record them a second time.
    if (nCode != DropCheckpointSource) {
        m_bSnapshotPending = true;
    }
    DecalTool::OnToolEvent(nCode);
}

void DropTool::OnDecalChanged(bool bPlacementChanged)
{
    // Only marks the result as stale; it is computed again when a preview, a query or the accept
    // asks for it.
    m_pPaste->Invalidate(bPlacementChanged);
    m_ToolChangedSignal.Emit(shared_from_this());
}

// ---- part and results ------------------------------------------------------------------------

int DropTool::SetPart(const xgm::MeshPart& part, const std::shared_ptr<void>& pOwner)
{
    m_Part = part;
    m_pPartOwner = pOwner;
    // Undo and redo hand the part back after the rebuilt tool was activated.
    if (IsActive()) {
        // Unlike the solid tool, this hands over just the part and resets none of the drop values
        // itself.
        PreparePart();
    }
    return 2;
}

void DropTool::PreparePart()
{
    // A part set before activation stays in m_Part until Activate has bound the surface and calls
    // this again.
    if (m_pPaste->GetBaseSurface() == nullptr) {
        return;
    }
    m_pPaste->SetPart(m_Part.Surface(), m_Part.m_Boundary);
}

// The returned UV set is not used; the call is made for its effect on the decal before the paste
// is read.
void DropTool::UpdateDecal() { GetDecalUVSet(); }

// Returns null without a surface, without a part or when no triangle would be replaced. Otherwise
// the pointer refers to the paste's own set, so the caller must neither delete it nor keep it
// beyond the paste.
const xgm::BitSet* DropTool::GetPreviewTriangles(Wm4::AxisAlignedBox3f* pBounds)
{
    UpdateDecal();
    if (m_pPaste->GetBaseSurface() == nullptr || !m_pPaste->HasPart()) {
        return nullptr;
    }
    const xgm::BitSet& triangles = m_pPaste->GetReplacedTriangles();
    if (triangles.CountSet() == 0) {
        return nullptr;
    }
    if (pBounds != nullptr) {
        const Wm4::AxisAlignedBox3f box = m_pPaste->GetRegionBounds();
        for (int i = 0; i < 3; ++i) {
            // The box is grown, not overwritten, so the caller must pass an initialised one. A Min
            // of 0 with a region starting at -2 becomes -2; a Max of 5 with a region ending at 3
            // stays 5.
            pBounds->Min[i] = std::min(pBounds->Min[i], box.Min[i]);
            pBounds->Max[i] = std::max(pBounds->Max[i], box.Max[i]);
        }
    }
    return &triangles;
}

void DropTool::GetPreviewMeshes(std::list<PreviewGeometry>& vPreviews)
{
    // Cleared first, so the caller gets an empty list when there is nothing to show.
    vPreviews.clear();
    UpdateDecal();
    if (m_pPaste->GetBaseSurface() == nullptr || !m_pPaste->HasPart()) {
        return;
    }
    bool bValid = false;
    const xgm::VFTriangleMesh* pMesh = m_pPaste->GetResultMesh(&bValid);
    AppendMeshPreview(vPreviews, pMesh, bValid);
}

bool DropTool::IsPreviewReady()
{
    UpdateDecal();
    // Stricter than having a part: a decal that covers no triangle to replace is not ready either.
    // The order of the tests keeps the paste from being queried without a surface or part.
    return m_pPaste->GetBaseSurface() != nullptr && m_pPaste->HasPart() &&
           m_pPaste->GetReplacedTriangles().CountSet() > 0;
}

bool DropTool::ComputeResultValid()
{
    UpdateDecal();
    // The surface test comes first, so Validate is not run on a paste that has nothing to paste
    // into.
    return m_pPaste->GetBaseSurface() != nullptr && m_pPaste->Validate();
}

void DropTool::GetResultGroups(std::vector<unsigned>& vGroups)
{
    vGroups.clear();
    if (!m_pPaste->HasPart()) {
        return;
    }
    // The set removes duplicates and yields ascending ids. If part groups 1, 1 and 2 occur, 1 maps
    // to 7, 2 has no mapping and the fallback is 4, the result is 4, 7.
    std::set<unsigned> groups;
    const xgm::VFTriangleMesh& partMesh = m_pPaste->GetPartMesh();
    const xgm::IDMap& groupMap = m_pPaste->GetGroupMap();
    for (auto it = partMesh.BeginTriangles(), itEnd = partMesh.EndTriangles(); it != itEnd; ++it) {
        const unsigned nMapped = groupMap.GetNew(partMesh.GetTriangleGroup(*it));
        groups.insert(nMapped != xgm::IMesh::InvalidID ? nMapped : m_pPaste->GetFallbackGroup());
    }
    vGroups.assign(groups.begin(), groups.end());
}

bool DropTool::UpdateDrop()
{
    PublishFrame(GetFrame());
    UpdateDecal();
    if (m_pPaste->GetBaseSurface() == nullptr || !m_pPaste->HasPart()) {
        return false;
    }
    xgm::MeshPaste* pPaste = m_pPaste;
    // Validates like ComputeResultValid, but also publishes the frame and runs the computation
    // through ToolShell.
    return ToolShell::ComputeOnDemand(*this, [pPaste] { return pPaste->Validate(); });
}

void DropTool::GetResultIDs(std::vector<int>& vIDs)
{
    std::vector<unsigned> vGroups;
    GetResultGroups(vGroups);
    for (unsigned nGroup : vGroups) {
        // Appends without clearing, unlike GetResultGroups, so ids already in the caller's vector
        // are kept.
        vIDs.push_back(static_cast<int>(nGroup));
    }
}

// ---- snapshots -------------------------------------------------------------------------------

std::shared_ptr<DropParamsChangedHistoryNode> DropTool::MakeParamsNode(bool bIsEnd)
{
    // The flag tells a node with the values after an edit (true) from one with the values before
    // it (false). The values are read through the getters, so the moment of the call decides which
    // state is stored.
    auto pNode = std::make_shared<DropParamsChangedHistoryNode>(bIsEnd);
    pNode->m_nDeformType = GetDropType();
    pNode->m_bOptimize = GetOptimize();
    pNode->m_bFlip = GetFlip();
    pNode->m_fBend = GetBend();
    pNode->m_fOffset = GetOffset();
    pNode->m_fBulge = GetBulge();
    pNode->m_fSmoothRadius = GetSmoothRadius();
    pNode->m_fScale = GetDropScale();
    pNode->m_fScaleFalloff = GetScaleFalloff();
    pNode->m_fTweakRadius = GetTweakRadius();
    if (HasDeformerVector()) {
        GetDeformerVector(pNode->m_vDeformer[0], pNode->m_vDeformer[1], pNode->m_vDeformer[2]);
    }
    return pNode;
}

void DropTool::BeginDropEdit()
{
    // Must run before the paste is written, or the node would hold the new value. Dragging the
    // bend through 0.1, 0.2 and 0.3 emits one node here, before 0.1 is set, and one with 0.3 at
    // the checkpoint.
    if (m_bSnapshotPending) {
        if (!IsInUndoRedo()) {
            m_HistorySignal.Emit(MakeParamsNode(false));
        }
        m_bSnapshotPending = false;
    }
}

void DropTool::EndDropEdit()
{
    m_DragDropChangedSignal.Emit();
    NotifyListeners();
    m_ToolChangedSignal.Emit(shared_from_this());
    // A replayed value is not a new edit; marking it would make the next checkpoint record it
    // again.
    if (!IsInUndoRedo()) {
        m_bChangedSinceSnapshot = true;
    }
}

void DropTool::OnDropCheckpoint()
{
    // Without an update or a change since the last checkpoint there is nothing to record, so
    // repeated checkpoints add no nodes.
    if (!IsUpdated() || !m_bChangedSinceSnapshot) {
        return;
    }
    if (!IsInUndoRedo()) {
        m_HistorySignal.Emit(MakeParamsNode(true));
    }
    // The tool's own code keeps OnToolEvent from arming a snapshot, while the base class still
    // gets the event.
    OnToolEvent(DropCheckpointSource);
    m_bChangedSinceSnapshot = false;
}

// ---- drop values -------------------------------------------------------------------------------

int DropTool::GetDropType()
{
    const int nType = m_pPaste->GetDeformType();
    fcASSERT(nType == 0 || nType == 1);
    // Any value other than 0 and 1 trips the assertion above and is reported as 0.
    return nType == 1 ? 1 : 0;
}

void DropTool::SetDropType(int nType)
{
    if (nType == GetDropType()) {
        return;
    }
    BeginDropEdit();
    if (nType == 0 || nType == 1) {
        m_pPaste->SetDeformType(nType);
        if (m_pPaste->HasPart()) {
            // The paste is validated at once, on a refreshed decal, before EndDropEdit tells the
            // listeners. The result is not used here; accept asks for the status itself.
            UpdateDecal();
            m_pPaste->Validate();
        }
    }
    EndDropEdit();
}

bool DropTool::GetCreateVolume() { return m_pPaste->GetCreateVolume(); }

bool DropTool::GetFlip() { return m_pPaste->GetFlip(); }

void DropTool::SetCreateVolume(bool bCreate) { m_pPaste->SetCreateVolume(bCreate); }

void DropTool::SetFlip(bool bFlip)
{
    if (bFlip == m_pPaste->GetFlip()) {
        return;
    }
    BeginDropEdit();
    m_pPaste->SetFlip(bFlip);
    EndDropEdit();
    // Flip stands apart from the generated setters because it also marks the result as stale.
    // False is passed since the decal has not moved.
    OnDecalChanged(false);
}

// The setters that differ only in the value they hand on.
#define FC_DROP_VALUE(Type, Name, OperatorGet, OperatorSet)                                                           \
    Type DropTool::Get##Name() { return m_pPaste->OperatorGet(); }                                                     \
    void DropTool::Set##Name(Type value)                                                                               \
    {                                                                                                                  \
        if (value == m_pPaste->OperatorGet()) {                                                                        \
            return;                                                                                                    \
        }                                                                                                              \
        BeginDropEdit();                                                                                               \
        m_pPaste->OperatorSet(value);                                                                                  \
        EndDropEdit();                                                                                                 \
    }

// Each line yields a getter and a setter on the paste. An equal value returns before
// BeginDropEdit, so it neither records nor signals. DropScale is the one whose name differs from
// the paste's, which calls it Scale.
FC_DROP_VALUE(bool, Optimize, GetOptimize, SetOptimize)
FC_DROP_VALUE(float, Bend, GetBend, SetBend)
FC_DROP_VALUE(float, Offset, GetOffset, SetOffset)
FC_DROP_VALUE(float, Bulge, GetBulge, SetBulge)
FC_DROP_VALUE(float, SmoothRadius, GetSmoothRadius, SetSmoothRadius)
FC_DROP_VALUE(float, DropScale, GetScale, SetScale)
FC_DROP_VALUE(float, ScaleFalloff, GetScaleFalloff, SetScaleFalloff)
FC_DROP_VALUE(float, TweakRadius, GetTweakRadius, SetTweakRadius)

#undef FC_DROP_VALUE

void DropTool::GetDeformerVector(float& a, float& b, float& c) const
{
    // Answers from the tool's own copy, which SetDeformerVector keeps equal to what it last passed
    // to the paste.
    a = m_vDeformer[0];
    b = m_vDeformer[1];
    c = m_vDeformer[2];
}

void DropTool::SetDeformerVector(float a, float b, float c)
{
    // There is no equality test here, so even unchanged values open an edit and send the signals.
    BeginDropEdit();
    m_vDeformer[0] = a;
    m_vDeformer[1] = b;
    m_vDeformer[2] = c;
    m_pPaste->SetDeformerValues(a, b, c);
    EndDropEdit();
}

// Tilt, heading and twist are components 0, 1 and 2 of the deformer vector, so they are recorded
// and replayed with it.
void DropTool::SetOrientation(float fTilt, float fHeading, float fTwist) { SetDeformerVector(fTilt, fHeading, fTwist); }

// ---- builder ---------------------------------------------------------------------------------

DropToolBuilder::DropToolBuilder() : ShellToolBuilder(DropTool::TypeID) {}

std::shared_ptr<Tool> DropToolBuilder::MakeTool() { return std::make_shared<DropTool>(); }

void DropToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The mesh has to be first and the decal second; with any other count the tool gets no
    // targets.
    if (vTargets.size() != 2) {
        return;
    }
    static_cast<DropTool&>(tool).SetTargets(std::dynamic_pointer_cast<MeshSO>(vTargets[0]),
                                            std::dynamic_pointer_cast<DecalSO>(vTargets[1]));
}

}  // namespace fc
