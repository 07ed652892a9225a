/*
 * Runs the boundary stitcher as a region edit tool. The operator is exposed through EditOperator,
 * while this class keeps m_fTolerance equal to the stitcher's own tolerance. InitializeEdit binds
 * the operator and chooses the starting value; later changes go through SetTolerance, whether
 * called directly or through the registered parameter. Both paths end by emitting the changed
 * signal and notifying the listeners.
 */
#include "EditTools/StitchBoundaryTool.h"

#include <algorithm>
#include <cmath>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "Operators/BoundaryStitcher.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

const char* const kSource = "Src/libmeshtools/EditTools/StitchBoundaryTool";

/// "[StitchBoundaryTool - ActivationChanged (Activated)]" / "(Deactivated)".
class StitchBoundaryActivationChangedHistoryNode
    : public SelectedAreaActivationChangedHistoryNode<StitchBoundaryTool>
{
public:
    StitchBoundaryActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<StitchBoundaryTool>("StitchBoundaryTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

// m_fTolerance reads the stitcher inside the initializer list, which works only because
// m_pStitcher is declared before it in the class. Keep that order.
StitchBoundaryTool::StitchBoundaryTool()
    : m_pStitcher(std::make_unique<xgm::BoundaryStitcher>()), m_fTolerance(m_pStitcher->GetTolerance())
{
    // The parameter goes through the accessors, so values set that way get the same NaN and
    // negative handling as direct calls.
    GetParameterSet()->AddFloatParameter(ToolFloatParameter(
        IStitchBoundary::kTolerance, [this] { return GetTolerance(); }, [this](float f) { SetTolerance(f); }));
}

// Defaulted here because the header only forward-declares BoundaryStitcher, and unique_ptr needs
// the complete type to delete it.
StitchBoundaryTool::~StitchBoundaryTool() = default;

int StitchBoundaryTool::GetType() const { return TypeID; }

std::string StitchBoundaryTool::GetTypeName() const { return "StitchBoundary"; }

xgm::MultiComponentMeshEdit* StitchBoundaryTool::EditOperator() const { return m_pStitcher.get(); }

const char* StitchBoundaryTool::SourceName() const { return kSource; }

bool StitchBoundaryTool::InitializeEdit()
{
    if (!BindOperator(*m_pStitcher, true, false)) {
        ReportFatalError(EditFailedErrorCode);
        return false;
    }
    // The reset must come first: the step below can only raise the tolerance, so a larger value
    // from an earlier activation would otherwise survive.
    m_pStitcher->ResetParameters();
    // Coincident borders weld at the fixed tolerance; a crack as exporters
    // leave it needs the width its own edges allow.
    if (m_pStitcher->CrackTolerance() > m_pStitcher->GetTolerance()) {
        // With a shortest open edge of 0.01 the crack tolerance is 0.001, which exceeds 0.00005
        // and is taken. With 0.0001 it is 0.00001, and the default stays.
        m_pStitcher->SetTolerance(m_pStitcher->CrackTolerance());
    }
    // Assigned directly, because SetTolerance would begin a parameter edit for what is only the
    // starting value.
    m_fTolerance = m_pStitcher->GetTolerance();
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    m_StitchBoundaryChangedSignal.Emit();
    NotifyListeners();
    return true;
}

void StitchBoundaryTool::SetTolerance(float fTolerance)
{
    // A NaN compares unequal to every tolerance and would reach the weld's
    // distance test; a negative one could only weld coincident ends.
    if (std::isnan(fTolerance)) {
        return;
    }
    const float fValue = std::max(fTolerance, 0.0f);
    // Compared after clamping, so passing -1 while the tolerance is already 0 begins no edit and
    // emits nothing.
    if (fValue == m_fTolerance) {
        return;
    }
    // Called while GetTolerance still returns the old value; the member and the stitcher change
    // only afterwards.
    BeginParameterEdit();
    m_fTolerance = fValue;
    m_pStitcher->SetTolerance(fValue);
    m_StitchBoundaryChangedSignal.Emit();
    NotifyListeners();
}

void StitchBoundaryTool::NotifyPotentialStateCheckpoint()
{
    if (IsUpdated()) {
        CommitWithGuard(true);
    }
}

std::shared_ptr<ToolHistoryNode> StitchBoundaryTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<StitchBoundaryActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

StitchBoundaryToolBuilder::StitchBoundaryToolBuilder() : ShellToolBuilder(StitchBoundaryTool::TypeID) {}

std::shared_ptr<Tool> StitchBoundaryToolBuilder::MakeTool() { return std::make_shared<StitchBoundaryTool>(); }

void StitchBoundaryToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The static_cast relies on MakeTool creating exactly this type. front() requires a non-empty
    // list, and an object that is not a MeshSO arrives as a null target.
    static_cast<StitchBoundaryTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
