/*
 * Drives a surface UV generator from a face-selection session and from a two-value parameter
 * group. The edit hooks of the base class pass the owned generator on to shared operator helpers,
 * so the tool itself holds little more than its own copies of the map type and the smoothing
 * weight. InitializeEdit binds the generator, resets its parameters and reads them back into those
 * copies. After that, a setter drops an unchanged value, opens a parameter edit, writes copy and
 * generator together and then announces the change.
 */
#include "UVTools/SetUVTool.h"

#include <algorithm>
#include <cmath>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolShell.h"
#include "Operators/SurfaceUVGenerator.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

const char* const kGroup = IUVGenerator::GetParameterGroupName();
const char* const kSource = "Src/libmeshtools/UVTools/SetUVTool";

/// "[SetUVTool - ActivationChanged (Activated)]" / "(Deactivated)".
class SetUVActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<SetUVTool>
{
public:
    SetUVActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<SetUVTool>("SetUVTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

SetUVTool::SetUVTool() : m_pGenerator(std::make_unique<xgm::SurfaceUVGenerator>())
{
    // The callbacks capture this, so they are valid only while the tool lives. Writes through the
    // parameter set run the same setters as direct calls, with the same clamping and
    // unchanged-value checks.
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        IUVGenerator::kMapType, [this] { return GetMapType(); }, [this](int n) { SetMapType(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IUVGenerator::kInputSmoothingAlpha, [this] { return GetInputSmoothingAlpha(); },
        [this](float f) { SetInputSmoothingAlpha(f); }));
    // No reset handler: resetting this group only writes the parameter set's
    // line about the missing handler.
    ToolShell::AddGroup(*this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, nullptr);
}

// Defined here, where SurfaceUVGenerator is a complete type: the header only forward-declares it,
// and unique_ptr cannot delete an incomplete type.
SetUVTool::~SetUVTool() = default;

int SetUVTool::GetType() const { return TypeID; }

std::string SetUVTool::GetTypeName() const { return "SetUV"; }

void SetUVTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pGenerator.get(), vRegions);
}

int SetUVTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pGenerator.get()); }

bool SetUVTool::InitializeEdit()
{
    const bool bOK = BindOperator(*m_pGenerator, false, false);
    // Reset first, then read back, so that the tool's copies match the generator. This and the
    // notification below also run when binding failed; bOK only decides the return value.
    m_pGenerator->InitializeParameters();
    m_nMapType = m_pGenerator->GetMapType() == xgm::SurfaceUVGenerator::AsRigidAsPossible ? 1 : 0;
    m_fInputSmoothingAlpha = m_pGenerator->GetInputSmoothingAlpha();
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyParametersChanged();
    return bOK;
}

bool SetUVTool::HasEditOperator() { return m_pGenerator != nullptr; }

const xgm::BitSet* SetUVTool::GetEditROITriangles() { return OperatorROITriangles(m_pGenerator.get()); }

void SetUVTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(m_pGenerator.get(), bounds); }

int SetUVTool::GetEditAcceptAction() { return ToolActionApply; }

bool SetUVTool::ApplyEdit() { return ApplyOperatorEdit(*m_pGenerator, kSource); }

std::shared_ptr<ToolHistoryNode> SetUVTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<SetUVActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void SetUVTool::CommitParameterChanges(bool bPushGuard) { CommitWithGuard(bPushGuard); }

bool SetUVTool::ValidateEdit() { return ValidateOperator(m_pGenerator.get()); }

bool SetUVTool::IsEditCancelled() { return OperatorCancelled(m_pGenerator.get()); }

void SetUVTool::SetMapType(int nMapType)
{
    // Compares the raw number, not the flattening it leads to: going from 0 to 7 counts as a
    // change although both select FreeBoundary.
    if (nMapType == m_nMapType) {
        return;
    }
    BeginParameterEdit();
    m_nMapType = nMapType;
    m_pGenerator->SetMapType(nMapType == 1 ? xgm::SurfaceUVGenerator::AsRigidAsPossible
                                           : xgm::SurfaceUVGenerator::FreeBoundary);
    NotifyParametersChanged();
}

void SetUVTool::SetInputSmoothingAlpha(float fAlpha)
{
    // NaN becomes 0: no smoothing.
    const float fClamped = std::isnan(fAlpha) ? 0.0f : std::max(0.0f, std::min(fAlpha, 1.0f));
    // Tested after clamping, so asking for 1.5 while the weight is 1 opens no parameter edit and
    // notifies nobody.
    if (fClamped == m_fInputSmoothingAlpha) {
        return;
    }
    BeginParameterEdit();
    m_fInputSmoothingAlpha = fClamped;
    m_pGenerator->SetInputSmoothingAlpha(fClamped);
    NotifyParametersChanged();
}

void SetUVTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void SetUVTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_UVGeneratorChangedSignal, kGroup);
}

SetUVToolBuilder::SetUVToolBuilder() : ShellToolBuilder(SetUVTool::TypeID) {}

std::shared_ptr<Tool> SetUVToolBuilder::MakeTool() { return std::make_shared<SetUVTool>(); }

void SetUVToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must not be empty. The static cast relies on MakeTool having made the tool; a first
    // target that is not a MeshSO gives SetTarget a null pointer.
    static_cast<SetUVTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
