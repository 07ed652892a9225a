/*
 * Exposes a surface remesher's settings as a parameter group and keeps a copy of each setting
 * beside the operator. A write, whether direct or through the parameter set, goes through a setter
 * into ChangeParameter(), which updates the operator and the copy together and then notifies.
 * Getters answer from the copies, and the world-unit variants convert on the way in and out.
 * Starting the edit binds the operator first and then refills every copy from it, as does a reset
 * to defaults.
 */
#include "EditTools/RemeshTool.h"

#include <algorithm>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/SurfaceRemesher.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

// The same name registers the group in the constructor and labels the change notification, so the
// two cannot drift apart.
const char* const kGroup = IRemesh::GetParameterGroupName();
// The base stores this pointer and not the text, so it must point to storage that outlives the
// tool, as a string literal does.
const char* const kSource = "Src/libmeshtools/EditTools/RemeshTool";

/// "[RemeshTool - ActivationChanged (Activated)]" / "(Deactivated)".
class RefineActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<RemeshTool>
{
public:
    RefineActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<RemeshTool>("RemeshTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

// The base is constructed before the members, so EditOperator() already returns the remesher when
// m_pRemesher is set. The static_cast is valid because the object was made with exactly that type
// one line earlier. m_pRemesher is a plain alias; the base's unique_ptr does the deleting.
RemeshTool::RemeshTool()
    : RegionOperatorTool(std::make_unique<xgm::SurfaceRemesher>(), kSource),
      m_pRemesher(static_cast<xgm::SurfaceRemesher*>(EditOperator()))
{
    // Each entry reads and writes through the tool's own methods, so a value arriving through the
    // set meets the same clamping, activity and equality checks as a direct call. The lambdas
    // capture this, which ties the entries to the tool's lifetime.
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        IRemesh::kGoalType, [this] { return GetGoalType(); }, [this](int n) { SetGoalType(n); }));
    set.AddIntParameter(ToolIntParameter(
        IRemesh::kIterations, [this] { return GetIterations(); }, [this](int n) { SetIterations(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kDensity, [this] { return GetDensity(); }, [this](float f) { SetDensity(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kEdgeLength, [this] { return GetEdgeLength(); }, [this](float f) { SetEdgeLength(f); }));
    // A second view of the edge length, not a second value: it has no field of its own and ends up
    // in m_fEdgeLength. The transition width pair below works the same way.
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kEdgeLengthWorld, [this] { return GetEdgeLengthWorld(); },
        [this](float f) { SetEdgeLengthWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kSmooth, [this] { return GetSmooth(); }, [this](float f) { SetSmooth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kTransitionWidth, [this] { return GetTransitionWidth(); },
        [this](float f) { SetTransitionWidth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kTransitionWidthWorld, [this] { return GetTransitionWidthWorld(); },
        [this](float f) { SetTransitionWidthWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kNormalThreshold, [this] { return GetNormalThreshold(); },
        [this](float f) { SetNormalThreshold(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IRemesh::kPreserveGroups, [this] { return GetPreserveGroups(); }, [this](bool b) { SetPreserveGroups(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IRemesh::kSmoothAcrossGroups, [this] { return GetSmoothAcrossGroups(); },
        [this](bool b) { SetSmoothAcrossGroups(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IRemesh::kFindSharpEdges, [this] { return GetFindSharpEdges(); }, [this](bool b) { SetFindSharpEdges(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        IRemesh::kSharpThreshold, [this] { return GetSharpThreshold(); }, [this](float f) { SetSharpThreshold(f); }));
    set.AddIntParameter(ToolIntParameter(
        IRemesh::kBoundaryMode, [this] { return GetBoundaryMode(); }, [this](int n) { SetBoundaryMode(n); }));
    ToolShell::AddGroup(*this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

RemeshTool::~RemeshTool() = default;

int RemeshTool::GetType() const { return TypeID; }

std::string RemeshTool::GetTypeName() const { return "Remesh"; }

bool RemeshTool::InitializeEdit()
{
    // The bind is an argument, so it runs before StartEditParameters() resets the operator. That
    // order matters because the default edge length comes from the bound regions.
    return StartEditParameters(BindOperator(*m_pRemesher, true, true));
}

std::shared_ptr<ToolHistoryNode> RemeshTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<RefineActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void RemeshTool::SetGoalType(int nGoalType)
{
    // The lambda may capture by reference because ChangeParameter() calls it before returning.
    // Operator and copy must both be written in it: a copy left behind would make the getter wrong
    // and spoil the next equality test.
    ChangeParameter(m_nGoalType, nGoalType, [&] {
        m_pRemesher->SetGoalType(nGoalType);
        m_nGoalType = nGoalType;
    });
}

void RemeshTool::SetIterations(int nIterations)
{
    // Clamping comes before the comparison, so with 1000 stored a request for 5000 becomes 1000
    // and counts as no change, while 0 becomes 1.
    const int nClamped = std::max(MinIterations, std::min(nIterations, MaxIterations));
    ChangeParameter(m_nIterations, nClamped, [&] {
        m_pRemesher->SetIterations(nClamped);
        m_nIterations = nClamped;
    });
}

void RemeshTool::SetDensity(float fDensity)
{
    ChangeParameter(m_fDensity, fDensity, [&] {
        m_pRemesher->SetDensity(fDensity);
        // Stores the requested value, not what the operator made of it, so asking again for the
        // same density is recognised as no change even if the operator clamped it.
        m_fDensity = fDensity;
    });
}

void RemeshTool::SetEdgeLength(float fLength)
{
    ChangeParameter(m_fEdgeLength, fLength, [&] {
        m_pRemesher->SetEdgeLength(fLength);
        m_fEdgeLength = fLength;
    });
}

void RemeshTool::SetSmooth(float fSmooth)
{
    ChangeParameter(m_fSmooth, fSmooth, [&] {
        m_pRemesher->SetSmooth(fSmooth);
        m_fSmooth = fSmooth;
    });
}

void RemeshTool::SetNormalThreshold(float fThreshold)
{
    ChangeParameter(m_fNormalThreshold, fThreshold, [&] {
        m_pRemesher->SetNormalThreshold(fThreshold);
        m_fNormalThreshold = fThreshold;
    });
}

void RemeshTool::SetTransitionWidth(float fWidth)
{
    ChangeParameter(m_fTransitionWidth, fWidth, [&] {
        m_pRemesher->SetTransitionWidth(fWidth);
        m_fTransitionWidth = fWidth;
    });
}

void RemeshTool::SetBoundaryMode(int nMode)
{
    ChangeParameter(m_nBoundaryMode, nMode, [&] {
        m_pRemesher->SetBoundaryMode(nMode);
        m_nBoundaryMode = nMode;
    });
}

void RemeshTool::SetPreserveGroups(bool bPreserve)
{
    ChangeParameter(m_bPreserveGroups, bPreserve, [&] {
        m_pRemesher->SetPreserveGroups(bPreserve);
        m_bPreserveGroups = bPreserve;
    });
}

void RemeshTool::SetSmoothAcrossGroups(bool bSmooth)
{
    ChangeParameter(m_bSmoothAcrossGroups, bSmooth, [&] {
        m_pRemesher->SetSmoothAcrossGroups(bSmooth);
        m_bSmoothAcrossGroups = bSmooth;
    });
}

void RemeshTool::SetFindSharpEdges(bool bFind)
{
    ChangeParameter(m_bFindSharpEdges, bFind, [&] {
        m_pRemesher->SetFindSharpEdges(bFind);
        m_bFindSharpEdges = bFind;
    });
}

void RemeshTool::SetSharpThreshold(float fDegrees)
{
    ChangeParameter(m_fSharpThreshold, fDegrees, [&] {
        m_pRemesher->SetSharpThreshold(fDegrees);
        m_fSharpThreshold = fDegrees;
    });
}

float RemeshTool::SceneToWorld(float x) const
{
    // Without a manager there is no scale to apply and the value passes through unchanged. With a
    // scene-to-world scale of 10, a length of 2.5 becomes 25.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? static_cast<float>(x * pManager->GetSceneToWorldScale()) : x;
}

float RemeshTool::WorldToScene(float x) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Uses the manager's own inverse scale. Rounding in the two conversions can make a world value
    // that is read and written back differ slightly from the stored one, and it then counts as a
    // change.
    return pManager != nullptr ? static_cast<float>(x * pManager->GetWorldToSceneScale()) : x;
}

float RemeshTool::GetEdgeLengthWorld() { return SceneToWorld(m_fEdgeLength); }

// Converts first and then delegates, so the comparison with the current value happens in scene
// units.
void RemeshTool::SetEdgeLengthWorld(float fLength) { SetEdgeLength(WorldToScene(fLength)); }

float RemeshTool::GetTransitionWidthWorld() { return SceneToWorld(m_fTransitionWidth); }

void RemeshTool::SetTransitionWidthWorld(float fWidth) { SetTransitionWidth(WorldToScene(fWidth)); }

void RemeshTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void RemeshTool::ResetToDefaults() { ResetParametersToDefaults(); }

void RemeshTool::ResetOperatorParameters()
{
    xgm::SurfaceRemesher& op = *m_pRemesher;
    // Writes the fields directly, without ChangeParameter(), so no parameter edit is opened and
    // nobody is notified here; the callers do that once for the whole set. The operator must be
    // reset before the reads below. A new parameter needs its own line here, or its copy stays
    // stale after a reset and a setter call matching that stale value is ignored.
    op.ResetParameters();
    m_nGoalType = op.GetGoalType();
    m_nIterations = op.GetIterations();
    m_fDensity = op.GetDensity();
    m_fEdgeLength = op.GetEdgeLength();
    m_fTransitionWidth = op.GetTransitionWidth();
    m_fSmooth = op.GetSmooth();
    m_fNormalThreshold = op.GetNormalThreshold();
    m_bPreserveGroups = op.GetPreserveGroups();
    m_bSmoothAcrossGroups = op.GetSmoothAcrossGroups();
    m_bFindSharpEdges = op.GetFindSharpEdges();
    m_fSharpThreshold = op.GetSharpThreshold();
    m_nBoundaryMode = op.GetBoundaryMode();
}

void RemeshTool::NotifyParametersChanged() { ToolShell::NotifyParametersChanged(*this, m_RemeshChangedSignal, kGroup); }

RemeshToolBuilder::RemeshToolBuilder() : ShellToolBuilder(RemeshTool::TypeID) {}

std::shared_ptr<Tool> RemeshToolBuilder::MakeTool() { return std::make_shared<RemeshTool>(); }

void RemeshToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The static_cast relies on the tool coming from MakeTool() above. vTargets must hold at least
    // one object, and one that is not a MeshSO arrives at SetTarget() as null.
    static_cast<RemeshTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
