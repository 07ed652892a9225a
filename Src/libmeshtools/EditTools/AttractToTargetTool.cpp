/*
 * Connects the face selection tool framework to one xgm::AttractToTarget operator that does the
 * geometry. The constructor hands the operator to the base class and registers the parameters;
 * InitializeEdit then binds it to the mesh and the projection target and starts the edit. Each
 * setting lives twice, in a field here and in the operator: the setters write both, and
 * ResetOperatorParameters reads the operator's values back into the fields. After a run,
 * GetResultTriangles tells which triangles form the edited area, and EditFailureReason puts a
 * refusal into words.
 */
#include "EditTools/AttractToTargetTool.h"

#include <cstdio>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/AttractToTarget.h"
#include "SceneGraph/MeshSO.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// The same name registers the group and marks its change notifications, so both have to use this
// constant.
const char* const kGroup = IAttractToTarget::GetParameterGroupName();
const char* const kSource = "Src/libmeshtools/EditTools/AttractToTargetTool";

/// "[AttractToTargetTool - ActivationChanged (Activated)]" / "(Deactivated)".
class AttractActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<AttractToTargetTool>
{
public:
    // The triangles are those selected when the node is made; the template base keeps them for
    // undo and redo.
    AttractActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<AttractToTargetTool>("AttractToTargetTool", bActivated,
                                                                        sTriangles)
    {
    }
};

}  // namespace

// The base is constructed before the members, so EditOperator() already returns the operator
// passed one line above. That is what makes the static_cast valid; passing another operator type
// would break it.
AttractToTargetTool::AttractToTargetTool()
    : RegionOperatorTool(std::make_unique<xgm::AttractToTarget>(), kSource),
      m_pAttractor(static_cast<xgm::AttractToTarget*>(EditOperator()))
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        IAttractToTarget::kDensity, [this] { return GetDensity(); }, [this](float f) { SetDensity(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IAttractToTarget::kSmooth, [this] { return GetSmooth(); }, [this](float f) { SetSmooth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IAttractToTarget::kOffset, [this] { return GetOffset(); }, [this](float f) { SetOffset(f); }));
    // This parameter has no field of its own: it reads and writes the scene offset through a unit
    // conversion, so "offset" and "offsetWorld" change together.
    set.AddFloatParameter(ToolFloatParameter(
        IAttractToTarget::kOffsetWorld, [this] { return GetOffsetWorld(); }, [this](float f) { SetOffsetWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IAttractToTarget::kNormalThreshold, [this] { return GetNormalThreshold(); },
        [this](float f) { SetNormalThreshold(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IAttractToTarget::kEnableRefinement, [this] { return GetEnableRefinement(); },
        [this](bool b) { SetEnableRefinement(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IAttractToTarget::kPreserveGroups, [this] { return GetPreserveGroups(); },
        [this](bool b) { SetPreserveGroups(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IAttractToTarget::kPreserveBoundary, [this] { return GetPreserveBoundary(); },
        [this](bool b) { SetPreserveBoundary(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IAttractToTarget::kFindSharpEdges, [this] { return GetFindSharpEdges(); },
        [this](bool b) { SetFindSharpEdges(b); }));
    ToolShell::AddGroup(*this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

AttractToTargetTool::~AttractToTargetTool() = default;

int AttractToTargetTool::GetType() const { return TypeID; }

std::string AttractToTargetTool::GetTypeName() const { return "AttractToTarget"; }

void AttractToTargetTool::GetResultTriangles(std::set<int>& sResult)
{
    RegionOperatorTool::GetResultTriangles(sResult);
    // Asks the operator for its mode, not the field. With refinement on, an empty result stays
    // empty, because the selected ids may no longer exist after remeshing.
    if (sResult.empty() && m_pAttractor->GetRefinementMode() == 0) {
        // Without refinement the operator only moves vertices and names no
        // new triangles: the selected ones are the area after the edit.
        for (unsigned tID : GetValidSelectedTriangles()) {
            // The end hint makes each insertion cheap when the ids arrive in ascending order; any
            // other order gives the same set, just more slowly.
            sResult.insert(sResult.end(), static_cast<int>(tID));
        }
    }
}

bool AttractToTargetTool::InitializeEdit()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    std::shared_ptr<xgm::ISpatialTargetQuery> pTarget =
        pManager != nullptr ? pManager->GetProjectionTarget() : nullptr;
    // Checked before anything is bound, so a scene without a target leaves the operator as it was.
    if (pTarget == nullptr) {
        return false;
    }
    // The outcome is not returned at once: the target is set in either case, and
    // StartEditParameters receives the result and decides what InitializeEdit returns.
    const bool bOK = BindOperator(*m_pAttractor, true, true);
    m_pAttractor->SetTarget(std::move(pTarget));
    return StartEditParameters(bOK);
}

std::shared_ptr<ToolHistoryNode> AttractToTargetTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<AttractActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

std::string AttractToTargetTool::EditFailureReason()
{
    // An empty string means there is no reason to show. The regions are searched only when the
    // operator has recorded an error.
    if (m_pAttractor == nullptr || m_pAttractor->GetError().empty()) {
        return std::string();
    }
    // What was measured on the first region refused, and nothing else.
    for (const xgm::AttractToTarget::AttractROI& region : m_pAttractor->GetAttractROIs()) {
        if (!region.bFolded) {
            continue;
        }
        // Rounding left in a volume that vanished is shown as none.
        const double fAfter = region.fVolumeAfter < 1e-9 * region.fVolumeBefore ? 0.0 : region.fVolumeAfter;
        // The cut for vanished volumes is relative: with 250 before, it lies at 2.5e-7, so 1e-8
        // left prints as 0 while 0.5 prints as 0.5. The sentence with its three numbers stays well
        // below 320 characters.
        char sText[320];
        std::snprintf(sText, sizeof(sText),
                      "The selected surface would fold onto itself when pulled onto the target: the volume it "
                      "encloses would fall from %.4g to %.4g (%u triangles left).",
                      region.fVolumeBefore, fAfter, region.nTrianglesAfter);
        return sText;
    }
    // No region folded, so the operator's own error is used, closed with a full stop.
    return m_pAttractor->GetError() + ".";
}

void AttractToTargetTool::SetDensity(float fDensity)
{
    // ChangeParameter gets the current and the new value and decides whether the lambda runs. The
    // lambda writes field and operator together, so the panel and the next computation see the
    // same number. The other setters follow this pattern.
    ChangeParameter(m_fDensity, fDensity, [&] {
        m_fDensity = fDensity;
        m_pAttractor->SetDensity(fDensity);
    });
}

void AttractToTargetTool::SetSmooth(float fSmooth)
{
    ChangeParameter(m_fSmooth, fSmooth, [&] {
        m_fSmooth = fSmooth;
        m_pAttractor->SetSmooth(fSmooth);
    });
}

void AttractToTargetTool::SetOffset(float fOffset)
{
    ChangeParameter(m_fOffset, fOffset, [&] {
        m_fOffset = fOffset;
        m_pAttractor->SetOffset(fOffset);
    });
}

void AttractToTargetTool::SetEnableRefinement(bool bEnable)
{
    ChangeParameter(m_bEnableRefinement, bEnable, [&] {
        m_bEnableRefinement = bEnable;
        // The operator takes a mode number, 1 for on and 0 for off; ResetOperatorParameters reads
        // each nonzero mode back as on.
        m_pAttractor->SetRefinementMode(bEnable ? 1 : 0);
    });
}

void AttractToTargetTool::SetNormalThreshold(float fThreshold)
{
    ChangeParameter(m_fNormalThreshold, fThreshold, [&] {
        m_fNormalThreshold = fThreshold;
        m_pAttractor->SetNormalThreshold(fThreshold);
    });
}

void AttractToTargetTool::SetPreserveBoundary(bool bPreserve)
{
    ChangeParameter(m_bPreserveBoundary, bPreserve, [&] {
        m_bPreserveBoundary = bPreserve;
        m_pAttractor->SetPreserveBoundary(bPreserve);
    });
}

void AttractToTargetTool::SetPreserveGroups(bool bPreserve)
{
    ChangeParameter(m_bPreserveGroups, bPreserve, [&] {
        m_bPreserveGroups = bPreserve;
        m_pAttractor->SetPreserveGroups(bPreserve);
    });
}

void AttractToTargetTool::SetFindSharpEdges(bool bFind)
{
    ChangeParameter(m_bFindSharpEdges, bFind, [&] {
        m_bFindSharpEdges = bFind;
        m_pAttractor->SetFindSharpEdges(bFind);
    });
}

float AttractToTargetTool::GetOffsetWorld()
{
    xgm::DebugPrintf("Offset is %f\n", static_cast<double>(m_fOffset));
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Scene units times the scale give world units: an offset of 5 at a scale of 0.1 reads as 0.5.
    // Without a manager there is no scale and the scene value is returned.
    return pManager != nullptr ? static_cast<float>(GetOffset() * pManager->GetSceneToWorldScale()) : GetOffset();
}

void AttractToTargetTool::SetOffsetWorld(float fOffset)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The inverse of GetOffsetWorld: 0.5 at a world-to-scene scale of 10 is stored as 5. Going
    // through SetOffset keeps the change test and the operator update in one place.
    SetOffset(pManager != nullptr ? static_cast<float>(fOffset * pManager->GetWorldToSceneScale()) : fOffset);
}

void AttractToTargetTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void AttractToTargetTool::ResetToDefaults() { ResetParametersToDefaults(); }

void AttractToTargetTool::ResetOperatorParameters()
{
    // The operator resets itself first and the fields are copied from it afterwards, so its
    // defaults win over the initial values in the class. In the other order the fields would keep
    // the old settings.
    m_pAttractor->InitializeParameters();
    const xgm::AttractToTarget& op = *m_pAttractor;
    m_fDensity = op.GetDensity();
    m_fSmooth = op.GetSmooth();
    m_fOffset = op.GetOffset();
    m_bEnableRefinement = op.GetRefinementMode() != 0;
    m_fNormalThreshold = op.GetNormalThreshold();
    m_bPreserveGroups = op.GetPreserveGroups();
    m_bPreserveBoundary = op.GetPreserveBoundary();
    m_bFindSharpEdges = op.GetFindSharpEdges();
}

void AttractToTargetTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_AttractChangedSignal, kGroup);
}

AttractToTargetToolBuilder::AttractToTargetToolBuilder() : ShellToolBuilder(AttractToTargetTool::TypeID) {}

std::shared_ptr<Tool> AttractToTargetToolBuilder::MakeTool() { return std::make_shared<AttractToTargetTool>(); }

void AttractToTargetToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // front() needs a list with at least one entry. The dynamic cast gives null when that entry is
    // not a mesh object.
    static_cast<AttractToTargetTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
