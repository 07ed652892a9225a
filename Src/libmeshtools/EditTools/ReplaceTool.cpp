/*
 * Erases the selected area and fills the opening with a surface replacer that the tool owns,
 * forwarding preview, edit region, validation and apply to it. Setters pass through a local
 * ChangeParameter(), which opens a parameter edit, writes operator and copy, and notifies. The
 * fill type has two numberings, the tool's and the operator's, translated by a pair of static
 * functions. When a fill cannot be made, EditFailureReason() works out the message, examining the
 * selection if the operator gave no error.
 */
#include "EditTools/ReplaceTool.h"

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/SurfaceReplacer.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kGroup = IReplace::GetParameterGroupName();
const char* const kSource = "Src/libmeshtools/EditTools/ReplaceTool";
constexpr int kOperatorTypes = 6;

/// "[ReplaceTool - ActivationChanged (Activated)]" / "(Deactivated)".
class ReplaceActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<ReplaceTool>
{
public:
    ReplaceActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<ReplaceTool>("ReplaceTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

ReplaceTool::ReplaceTool() : m_pReplacer(std::make_unique<xgm::SurfaceReplacer>())
{
    // Entries route through the tool's getters and setters, so "replaceType" style values in the
    // set use the tool's numbering, not the operator's.
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        IReplace::kReplaceType, [this] { return GetReplaceType(); }, [this](int n) { SetReplaceType(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReplace::kDensity, [this] { return GetDensity(); }, [this](float f) { SetDensity(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReplace::kSmooth, [this] { return GetSmooth(); }, [this](float f) { SetSmooth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReplace::kScale, [this] { return GetScale(); }, [this](float f) { SetScale(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReplace::kBoundaryRotate, [this] { return GetBoundaryRotate(); }, [this](float f) { SetBoundaryRotate(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IReplace::kCreateNewGroups, [this] { return GetCreateNewGroups(); },
        [this](bool b) { SetCreateNewGroups(b); }));
    ToolShell::AddGroup(*this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

ReplaceTool::~ReplaceTool() = default;

int ReplaceTool::GetType() const { return TypeID; }

std::string ReplaceTool::GetTypeName() const { return "Replace"; }

int ReplaceTool::ReplaceTypeForToolValue(int nValue)
{
    // Values outside 0 to 2 give the flat minimal fill.
    return nValue == 1 ? 5 : nValue == 2 ? 3 : 4;
}

int ReplaceTool::ToolValueForReplaceType(int nType)
{
    // Undoes the mapping above for types 4, 5 and 3. Type 2 also reads as 1, so it does not
    // survive a round trip: writing that 1 back selects type 5. Types 0 and 1 fall to the default
    // and read as 0.
    switch (nType) {
    case 4: return 0;
    case 5: return 1;
    case 3: return 2;
    case 2: return 1;
    default: return 0;
    }
}

void ReplaceTool::GetResultTriangles(std::set<int>& sResult) { OperatorResultTriangles(m_pReplacer.get(), sResult); }

void ReplaceTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pReplacer.get(), vRegions);
}

int ReplaceTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pReplacer.get()); }

bool ReplaceTool::InitializeEdit()
{
    // Binding precedes the reset, so the values read back belong to the operator in its bound
    // state. The result is held until the end, so the copies are filled and announced even when
    // the bind fails.
    const bool bOK = BindOperator(*m_pReplacer, true, false);
    ResetOperatorParameters();
    // During undo or redo no new snapshot of the values is started.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyParametersChanged();
    return bOK;
}

bool ReplaceTool::HasEditOperator() { return m_pReplacer != nullptr; }

const xgm::BitSet* ReplaceTool::GetEditROITriangles() { return OperatorROITriangles(m_pReplacer.get()); }

void ReplaceTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(m_pReplacer.get(), bounds); }

int ReplaceTool::GetEditAcceptAction()
{
    // Bound to an object, a fill that cannot be made is the base's refusal:
    // the user is told why and the tool stays open.
    if (GetTargetSO() != nullptr) {
        return ToolActionApply;
    }
    // With no target object, an operator that does not validate ends the tool through cancel
    // instead of apply.
    return ValidateOperator(m_pReplacer.get()) ? ToolActionApply : ToolActionCancelAll;
}

std::string ReplaceTool::EditFailureReason()
{
    // The operator's own message takes precedence; the selection is examined only when it left
    // none.
    if (!m_pReplacer->GetError().empty()) {
        return m_pReplacer->GetError();
    }
    // A selection without a border (every triangle of a closed shell) leaves
    // no opening to fill.
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    if (pTarget != nullptr && pTarget->GetSurface() != nullptr) {
        const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
        const std::set<unsigned> sSelected = GetValidSelectedTriangles();
        bool bBorder = false;
        // Stops at the first triangle found on a border, so the full selection is walked only when
        // there is none.
        for (auto it = sSelected.begin(); it != sSelected.end() && !bBorder; ++it) {
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(*it, nNbrs);
            for (unsigned tOther : nNbrs) {
                // An edge is on the border when nothing lies across it or when the triangle there
                // is not selected. With all four faces of a tetrahedron selected, every neighbour
                // is in the set and bBorder stays false; deselect one face and each of the other
                // three touches it, so the first one tested sets bBorder.
                bBorder = bBorder || tOther == xgm::IMesh::InvalidID || sSelected.count(tOther) == 0;
            }
        }
        // An empty selection also leaves bBorder false, so it is excluded here and gets the
        // general message below.
        if (!sSelected.empty() && !bBorder) {
            return "The selection covers a whole closed shell, so erasing it leaves no opening to fill. "
                   "Select a smaller area.";
        }
    }
    return "Erase & Fill could not fill the erased area. Try another fill type or change the selection.";
}

bool ReplaceTool::ApplyEdit() { return ApplyOperatorEdit(*m_pReplacer, kSource); }

std::shared_ptr<ToolHistoryNode> ReplaceTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<ReplaceActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void ReplaceTool::CommitParameterChanges(bool bPushGuard) { CommitWithGuard(bPushGuard); }

bool ReplaceTool::ValidateEdit() { return ValidateOperator(m_pReplacer.get()); }

bool ReplaceTool::IsEditCancelled() { return OperatorCancelled(m_pReplacer.get()); }

void ReplaceTool::StepReplaceTypeForward()
{
    BeginParameterEdit();
    m_pReplacer->SetReplaceType((m_pReplacer->GetReplaceType() + 1) % kOperatorTypes);
}

void ReplaceTool::StepReplaceTypeBackward()
{
    BeginParameterEdit();
    const int nType = m_pReplacer->GetReplaceType();
    m_pReplacer->SetReplaceType(nType <= 0 ? kOperatorTypes - 1 : nType - 1);
}

// Unlike the template in RegionOperatorTool, this one does not test IsActive();
// SetCreateNewGroups() makes that test itself before calling. The edit is opened while the old
// value is still in place, and listeners are told once operator and copy both hold the new one.
template <class T, class Store>
void ReplaceTool::ChangeParameter(const T& current, const T& value, Store store)
{
    // Floats compare equal only when ordered and equal: NaN is always a change.
    if (current == value) {
        return;
    }
    BeginParameterEdit();
    store();
    NotifyParametersChanged();
}

void ReplaceTool::SetReplaceType(int nType)
{
    // The comparison and the copy use the tool's numbering and only the operator receives the
    // translated type: setting 2 hands it 3, while GetReplaceType() goes on to report 2.
    ChangeParameter(m_nReplaceType, nType, [&] {
        m_pReplacer->SetReplaceType(ReplaceTypeForToolValue(nType));
        m_nReplaceType = nType;
    });
}

void ReplaceTool::SetDensity(float fDensity)
{
    ChangeParameter(m_fDensity, fDensity, [&] {
        m_pReplacer->SetDensity(fDensity);
        m_fDensity = fDensity;
    });
}

void ReplaceTool::SetSmooth(float fSmooth)
{
    ChangeParameter(m_fSmooth, fSmooth, [&] {
        m_pReplacer->SetSmooth(fSmooth);
        m_fSmooth = fSmooth;
    });
}

void ReplaceTool::SetScale(float fScale)
{
    ChangeParameter(m_fScale, fScale, [&] {
        m_pReplacer->SetScale(fScale);
        m_fScale = fScale;
    });
}

void ReplaceTool::SetBoundaryRotate(float fRadians)
{
    ChangeParameter(m_fBoundaryRotate, fRadians, [&] {
        m_pReplacer->SetBoundaryRotate(fRadians);
        m_fBoundaryRotate = fRadians;
    });
}

void ReplaceTool::SetCreateNewGroups(bool bCreate)
{
    if (!IsActive()) {
        return;
    }
    ChangeParameter(m_bCreateNewGroups, bCreate, [&] {
        m_pReplacer->SetCreateNewGroups(bCreate);
        m_bCreateNewGroups = bCreate;
    });
}

void ReplaceTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void ReplaceTool::ResetToDefaults()
{
    // The reset and the notification are passed separately so that the whole set changes as one
    // step with one announcement, instead of one per parameter.
    ResetParametersAsOneStep([this] { ResetOperatorParameters(); }, [this] { NotifyParametersChanged(); });
}

void ReplaceTool::ResetOperatorParameters()
{
    // The operator's fill type is not reset.
    m_pReplacer->ResetParameters();
    const xgm::SurfaceReplacer& op = *m_pReplacer;
    // Because the type survives the reset, the copy is derived from whatever the operator holds:
    // an operator at type 3 gives tool value 2. The other copies take the operator's values
    // unchanged. These are direct writes, so the caller must notify afterwards.
    m_nReplaceType = ToolValueForReplaceType(op.GetReplaceType());
    m_fDensity = op.GetDensity();
    m_fSmooth = op.GetSmooth();
    m_fScale = op.GetScale();
    m_fBoundaryRotate = op.GetBoundaryRotate();
    m_bCreateNewGroups = op.GetCreateNewGroups();
}

void ReplaceTool::NotifyParametersChanged() { ToolShell::NotifyParametersChanged(*this, m_ReplaceChangedSignal, kGroup); }

ReplaceToolBuilder::ReplaceToolBuilder() : ShellToolBuilder(ReplaceTool::TypeID) {}

std::shared_ptr<Tool> ReplaceToolBuilder::MakeTool() { return std::make_shared<ReplaceTool>(); }

void ReplaceToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Expects a tool made by MakeTool() and a non-empty target list; a first object of another
    // type is passed on as null.
    static_cast<ReplaceTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
