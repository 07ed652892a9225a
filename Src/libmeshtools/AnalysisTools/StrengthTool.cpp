/*
 * Binds one mesh object to a strength analysis, runs that analysis on first demand and paints the
 * result onto the object's vertices. SetTarget hands over the surface and clears m_bComputed; the
 * next EnsureComputed, GetAnalysis or ComputeAndColour runs the sweep, and the result then stands
 * until a target is bound again. Parameter edits are committed from Update, which closes the open
 * snapshot and pushes an interaction guard when a value really changed. The tool manager has to be
 * set before the target, because SetTarget takes the unit scale from it.
 */
#include "AnalysisTools/StrengthTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

const char* const kGroup = StrengthTool::ParameterGroup;

// Averages over triangle sides, not distinct edges, so an edge shared by two triangles counts
// twice. A unit square split by its diagonal gives (4 x 1 + 2 x 1.414) / 6 = 1.138, where its five
// distinct edges would average 1.083. A mesh without triangles gives 0.
float AverageEdgeLength(const xgm::VFTriangleMesh& mesh)
{
    double fSum = 0.0;
    size_t nCount = 0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        // GetMaxTriangleID bounds the ids and is not a count: ids in the range that hold no
        // triangle must be skipped.
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned v[3];
        mesh.GetTriangle(tID, v);
        Wm4::Vector3f p[3];
        for (int j = 0; j < 3; ++j) {
            mesh.GetVertex(v[j], p[j]);
        }
        for (int j = 0; j < 3; ++j) {
            fSum += (p[(j + 1) % 3] - p[j]).Length();
        }
        nCount += 3;
    }
    return nCount > 0 ? float(fSum / double(nCount)) : 0.0f;
}

}  // namespace

// Both constructors pass through here, so the analysis exists before any handler or SetTarget uses
// it. The bounds stay a zero box until a target with a mesh is bound.
StrengthTool::StrengthTool(NoParameters) : m_pAnalysis(std::make_shared<xgm::MeshStrengthAnalysis>())
{
    m_TargetBounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
}

StrengthTool::StrengthTool() : StrengthTool(NoParameters{})
{
    ToolParameterSet& set = *GetParameterSet();
    // The handlers capture the bare this pointer, so the parameter set must not call them once the
    // tool is gone.
    set.AddBooleanParameter(ToolBooleanParameter(
        StrengthTool::kShowSections, [this] { return GetShowSections(); }, [this](bool b) { SetShowSections(b); }));
    set.AddGroup(kGroup);
    set.SetGroupHandlers(
        kGroup, [this] { OnEndOfEdit(); }, [this] { OnStartOfEdit(); });
}

StrengthTool::~StrengthTool()
{
    m_pAnalysis.reset();
    m_pTarget.reset();
}

std::string StrengthTool::GetTypeName() const { return "Strength"; }

bool StrengthTool::IsTransient() const { return true; }

bool StrengthTool::Activate()
{
    Tool::Activate();
    // Written directly instead of through SetShowSections, so listeners hear only the notice at
    // the end. It comes before the snapshot, which therefore holds false as the starting value.
    m_bShowSections = false;
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    stateChanged.Emit();
    NotifyListeners();
    return true;
}

bool StrengthTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void StrengthTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void StrengthTool::Shutdown()
{
    Tool::Shutdown();
    // The flag pairs one PopOwner with the push in SetTarget; a second Shutdown does not pop
    // again.
    if (m_pTarget != nullptr && m_bOwnerPushed) {
        m_pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
}

int StrengthTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int StrengthTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void StrengthTool::ApplyAsyncParameterChange(bool) { CommitValuesChange(); }

void StrengthTool::CommitValuesChange()
{
    ToolParameterSet& set = *GetParameterSet();
    // EndValuesChange is reached only when a value differs from the snapshot, and the guard is
    // pushed only when it returns true, so an Update without an edit leaves no guard.
    if (set.HasValueChangedSinceSnapshot() && set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

void StrengthTool::OnEndOfEdit()
{
    if (IsUpdated() && GetParameterSet()->HasValueChangedSinceSnapshot()) {
        PushInteractionGuard();
        stateChanged.Emit();
        NotifyListeners();
    }
}

void StrengthTool::OnStartOfEdit()
{
    if (IsActive()) {
        BeginParameterEdit();
        stateChanged.Emit();
        NotifyListeners();
    }
}

void StrengthTool::SetShowSections(bool bShow)
{
    if (bShow != m_bShowSections) {
        m_bShowSections = bShow;
        NotifyListeners();
    }
}

void StrengthTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // A null target is ignored and an earlier binding stays as it is.
    if (pTarget == nullptr) {
        return;
    }
    pTarget->PushOwner(this);
    m_bOwnerPushed = true;
    m_pTarget = pTarget;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The length of one scene unit in millimetres. If the manager maps 1 scene unit to 10 mm, the
    // analysis gets 10; without a manager scene units are taken as millimetres.
    const float fScale = pManager != nullptr ? pManager->SceneToMillimeters(1.0f) : 1.0f;
    m_pAnalysis->SetSurface(pTarget->GetSurface(), fScale);
    if (pTarget->GetSurface() && pTarget->GetSurface()->GetMesh()) {
        // The bounds are the mesh's own and are not multiplied by fScale.
        m_TargetBounds = pTarget->GetSurface()->GetMesh()->GetBounds();
    }
    m_bComputed = false;
}

bool StrengthTool::EnsureComputed(bool bThroughExecutor)
{
    if (m_bComputed || m_pTarget == nullptr) {
        return false;
    }
    // The job holds its own shared pointer, so the analysis stays alive for the run whatever
    // happens to the tool's member.
    const std::shared_ptr<xgm::MeshStrengthAnalysis> pAnalysis = m_pAnalysis;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (bThroughExecutor && pManager != nullptr) {
        pManager->ExecuteProgressJob([pAnalysis](xgm::ProgressMonitor* pMonitor) {
            return pAnalysis->ComputeStrength(pMonitor);
        }, true);
    } else {
        pAnalysis->ComputeStrength(nullptr);
    }
    // A cancelled sweep keeps the directions it finished and is not run
    // again on every frame.
    m_bComputed = true;
    return true;
}

std::shared_ptr<xgm::MeshStrengthAnalysis> StrengthTool::GetAnalysis()
{
    EnsureComputed(true);
    return m_pAnalysis;
}

void StrengthTool::ComputeAndColour()
{
    // The result is ignored because false can also mean that the analysis had already run. The
    // colours are written again on every call.
    EnsureComputed(true);
    if (m_pTarget == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr) {
        pManager->ExecuteProgressJob([this](xgm::ProgressMonitor* pMonitor) {
            SetVertexColorsBadnessGradient(pMonitor);
            return true;
        }, false);
    } else {
        SetVertexColorsBadnessGradient(nullptr);
    }
}

void StrengthTool::SetVertexColorsBadnessGradient(xgm::ProgressMonitor*)
{
    xgm::DebugOutput("[StrengthTool::SetVertexColors_BadnessGradient] preprocessing...\n");
    if (m_pTarget == nullptr || !m_pTarget->GetSurface() || !m_pTarget->GetSurface()->GetMesh()) {
        return;
    }
    // The analysis was given the target's surface.
    const float fStep = AverageEdgeLength(*m_pTarget->GetSurface()->GetMesh());
    // Starts inverted, with each minimum above its maximum. If the colouring adds no point it
    // stays so, and the X test below then keeps an inverted box out of the target's bounds.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    m_pAnalysis->ColorVerticesByStrength(fStep, box);
    if (box.Min[0] <= box.Max[0]) {
        m_pTarget->AccumulateBounds(box);
    }
}

// ---- builder ---------------------------------------------------------------------------------------

bool StrengthToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    if (s.selectedCount != 1) {
        return false;
    }
    // An active tool blocks this one unless it is transient: ToolActive alone fails, ToolActive
    // with ToolTransient passes.
    if ((s.stateFlags & S::ToolActive) != 0 && (s.stateFlags & S::ToolTransient) == 0) {
        return false;
    }
    return (s.stateFlags & S::HasSelection) == 0;
}

void StrengthToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Cleared first, so every early return leaves the caller with a null tool.
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    const std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(vSelected.front());
    if (pMesh == nullptr) {
        return;
    }
    auto pStrength = std::make_shared<StrengthTool>();
    pStrength->SetToolManager(pManager);
    pStrength->SetTarget(pMesh);
    pTool = pStrength;
}

}  // namespace fc
