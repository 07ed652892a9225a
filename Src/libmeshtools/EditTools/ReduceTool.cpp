#include "EditTools/ReduceTool.h"

#include <algorithm>
#include <climits>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/SurfaceReducer.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kGroup = IReduce::GetParameterGroupName();
const char* const kSource = "Src/libmeshtools/EditTools/ReduceTool";

/// "[ReduceTool - ActivationChanged (Activated)]" / "(Deactivated)".
class ReduceActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<ReduceTool>
{
public:
    ReduceActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<ReduceTool>("ReduceTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

ReduceTool::ReduceTool()
    : RegionOperatorTool(std::make_unique<xgm::SurfaceReducer>(), kSource),
      m_pReducer(static_cast<xgm::SurfaceReducer*>(EditOperator()))
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        IReduce::kGoalType, [this] { return GetGoalType(); }, [this](int n) { SetGoalType(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReduce::kPercentage, [this] { return GetPercentage(); }, [this](float f) { SetPercentage(f); }));
    set.AddIntParameter(ToolIntParameter(
        IReduce::kTriangleCount, [this] { return GetTriangleCount(); }, [this](int n) { SetTriangleCount(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReduce::kMaxDeviation, [this] { return GetMaxDeviation(); }, [this](float f) { SetMaxDeviation(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReduce::kMaxDeviationWorld, [this] { return GetMaxDeviationWorld(); },
        [this](float f) { SetMaxDeviationWorld(f); }));
    set.AddIntParameter(ToolIntParameter(
        IReduce::kReduceMetric, [this] { return GetReduceMetric(); }, [this](int n) { SetReduceMetric(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReduce::kSmooth, [this] { return GetSmooth(); }, [this](float f) { SetSmooth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IReduce::kNormalThreshold, [this] { return GetNormalThreshold(); },
        [this](float f) { SetNormalThreshold(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IReduce::kPreserveGroups, [this] { return GetPreserveGroups(); }, [this](bool b) { SetPreserveGroups(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IReduce::kPreserveBoundary, [this] { return GetPreserveBoundary(); },
        [this](bool b) { SetPreserveBoundary(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IReduce::kAdaptive, [this] { return GetReduceMetric() == 1; }, [this](bool b) { SetReduceMetric(b ? 1 : 0); }));
    ToolShell::AddGroup(*this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

ReduceTool::~ReduceTool() = default;

int ReduceTool::GetType() const { return TypeID; }

std::string ReduceTool::GetTypeName() const { return "Reduce"; }

bool ReduceTool::InitializeEdit()
{
    return StartEditParameters(BindOperator(*m_pReducer, true, false));
}

std::shared_ptr<ToolHistoryNode> ReduceTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<ReduceActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void ReduceTool::SetGoalType(int nGoalType)
{
    ChangeParameter(m_nGoalType, nGoalType, [&] {
        m_pReducer->SetGoalType(nGoalType);
        m_nGoalType = nGoalType;
    });
}

void ReduceTool::SetPercentage(float fPercentage)
{
    ChangeParameter(m_fPercentage, fPercentage, [&] {
        m_pReducer->SetPercentage(fPercentage);
        m_fPercentage = m_pReducer->GetPercentage();
    });
}

int ReduceTool::ClampTriangleCount(int nCount) const
{
    int nUpper = 1;
    const xgm::GSurface* pSurface = m_pReducer->GetSurface();
    if (pSurface != nullptr && pSurface->GetMesh() != nullptr) {
        const unsigned nMax = pSurface->GetMesh()->GetMaxTriangleID();
        nUpper = nMax > 1 ? static_cast<int>(std::min<unsigned>(nMax - 1, static_cast<unsigned>(INT_MAX))) : 1;
    }
    return std::max(1, std::min(nCount, nUpper));
}

void ReduceTool::SetTriangleCount(int nCount)
{
    const int nClamped = ClampTriangleCount(nCount);
    ChangeParameter(m_nTriangleCount, nClamped, [&] {
        m_pReducer->SetTriangleCount(nClamped);
        m_nTriangleCount = m_pReducer->GetTriangleCount();
    });
}

void ReduceTool::SetMaxDeviation(float fDeviation)
{
    ChangeParameter(m_fMaxDeviation, fDeviation, [&] {
        m_pReducer->SetMaxDeviation(fDeviation);
        m_fMaxDeviation = m_pReducer->GetMaxDeviation();
    });
}

void ReduceTool::SetReduceMetric(int nMetric)
{
    ChangeParameter(m_nReduceMetric, nMetric, [&] {
        m_pReducer->SetReduceMetric(nMetric);
        m_nReduceMetric = nMetric;
    });
}

void ReduceTool::SetSmooth(float fSmooth)
{
    ChangeParameter(m_fSmooth, fSmooth, [&] {
        m_pReducer->SetSmooth(fSmooth);
        m_fSmooth = fSmooth;
    });
}

void ReduceTool::SetNormalThreshold(float fThreshold)
{
    ChangeParameter(m_fNormalThreshold, fThreshold, [&] {
        m_pReducer->SetNormalThreshold(fThreshold);
        m_fNormalThreshold = fThreshold;
    });
}

void ReduceTool::SetPreserveBoundary(bool bPreserve)
{
    ChangeParameter(m_bPreserveBoundary, bPreserve, [&] {
        m_pReducer->SetPreserveBoundary(bPreserve);
        m_bPreserveBoundary = bPreserve;
    });
}

void ReduceTool::SetPreserveGroups(bool bPreserve)
{
    ChangeParameter(m_bPreserveGroups, bPreserve, [&] {
        m_pReducer->SetPreserveGroups(bPreserve);
        m_bPreserveGroups = bPreserve;
    });
}

float ReduceTool::GetMaxDeviationWorld()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->SceneToWorld(m_fMaxDeviation) : m_fMaxDeviation;
}

void ReduceTool::SetMaxDeviationWorld(float fDeviation)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    SetMaxDeviation(pManager != nullptr ? pManager->WorldToScene(fDeviation) : fDeviation);
}

void ReduceTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void ReduceTool::ResetToDefaults() { ResetParametersToDefaults(); }

void ReduceTool::ResetOperatorParameters()
{
    m_pReducer->ResetParameters();
    ReadBackParameters();
}

void ReduceTool::ReadBackParameters()
{
    const xgm::SurfaceReducer& op = *m_pReducer;
    m_nGoalType = op.GetGoalType();
    m_fPercentage = op.GetPercentage();
    m_nTriangleCount = op.GetTriangleCount();
    m_fMaxDeviation = op.GetMaxDeviation();
    m_fSmooth = op.GetSmooth();
    m_nReduceMetric = op.GetReduceMetric();
    m_fNormalThreshold = op.GetNormalThreshold();
    m_bPreserveGroups = op.GetPreserveGroups();
    m_bPreserveBoundary = op.GetPreserveBoundary();
}

void ReduceTool::NotifyParametersChanged() { ToolShell::NotifyParametersChanged(*this, m_ReduceChangedSignal, kGroup); }

ReduceToolBuilder::ReduceToolBuilder() : ShellToolBuilder(ReduceTool::TypeID) {}

std::shared_ptr<Tool> ReduceToolBuilder::MakeTool() { return std::make_shared<ReduceTool>(); }

void ReduceToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<ReduceTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
