/*
 * Computes a convex decomposition of one mesh object and records the tool's steps in the history.
 * The builder binds the target, which enters this tool in the object's owner stack, and Activate()
 * then either computes at once or leaves the work to ComputePending(). The owner entry is paired
 * with m_bHoldsTarget, so it is popped once whichever of Shutdown(), a new target or the
 * destructor comes first.
 */
#include "tools/ConvexDecompTool.h"

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "tools/ConvexDecomposition.h"

namespace fc {

namespace {

/// "[ConvexDecompTool - ActivationChanged (Activated)]" / "(Deactivated)".
class ConvexDecompActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit ConvexDecompActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("ConvexDecompTool", bActivated)
    {
    }
};

/// "[ConvexDecompTool - ParamsChanged]": marks a step and restores nothing;
/// its type is 0 (an interaction guard) or 1.
class ConvexDecompParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit ConvexDecompParamsChangedHistoryNode(int32_t nType) : m_nType(nType) {}
    int32_t GetType() const override { return m_nType; }
    std::string Describe() const override { return "[ConvexDecompTool - ParamsChanged]"; }
    void Apply(const std::shared_ptr<Tool>& pTool, bool) override
    {
        fcASSERT_AS(std::dynamic_pointer_cast<ConvexDecompTool>(pTool) != nullptr, "pTool");
    }

private:
    int32_t m_nType;
};

}  // namespace

ConvexDecompTool::ConvexDecompTool() : m_pDecomposition(std::make_unique<ConvexDecomposition>()) {}

// Covers a tool destroyed without Shutdown(); after a shutdown the flag is clear and this does
// nothing.
ConvexDecompTool::~ConvexDecompTool() { ReleaseTarget(); }

int ConvexDecompTool::GetType() const { return TypeID; }

std::string ConvexDecompTool::GetTypeName() const { return "ConvexHull"; }

bool ConvexDecompTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    m_pDecomposition->SetObject(m_pTarget);
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    const xgm::VFTriangleMesh* pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    // The limit itself still computes at once: 20000 vertices are synchronous, 20001 are left
    // pending. A missing target, surface or mesh also takes the synchronous branch.
    if (pMesh != nullptr && pMesh->GetVertexCount() > SynchronousVertexLimit) {
        // The tool manager runs no progress display during an activation:
        // the UI starts the computation right after it.
        *m_pDecomposition = ConvexDecomposition();
        // The assignment above clears results of an earlier activation and the object with them,
        // so the object is set again.
        m_pDecomposition->SetObject(m_pTarget);
        m_bComputePending = true;
    } else {
        m_pDecomposition->Compute();
        m_bComputePending = false;
    }
    return true;
}

bool ConvexDecompTool::ComputePending()
{
    if (!m_bComputePending) {
        return true;
    }
    // Cleared before the job runs, so a cancelled job is not pending either. A later call then
    // returns true without computing: true means that nothing is left to do, not that a result
    // exists.
    m_bComputePending = false;
    // The renderer reads the tool's decomposition while the display runs
    // the job on a worker: the job fills its own and hands it over at the end.
    auto pFresh = std::make_shared<ConvexDecomposition>();
    pFresh->SetObject(m_pTarget);
    // The job captures the shared pointer by value, which keeps its decomposition alive for as
    // long as the job exists.
    const bool bFinished = ToolShell::ComputeWithProgress(
        *this, [pFresh](xgm::ProgressMonitor* pProgress) { return pFresh->Compute(pProgress); });
    if (!bFinished) {
        return false;
    }
    *m_pDecomposition = std::move(*pFresh);
    return true;
}

bool ConvexDecompTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void ConvexDecompTool::Update()
{
    PushParamsChange(true);
    Tool::Update();
}

void ConvexDecompTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int ConvexDecompTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int ConvexDecompTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void ConvexDecompTool::Apply() {}

void ConvexDecompTool::ApplyAsyncParameterChange(bool bApply) { PushParamsChange(bApply); }

void ConvexDecompTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // Released before the new target is stored, while m_pTarget still names the object holding the
    // entry. Setting the same target twice thus leaves one entry.
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

void ConvexDecompTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        // The pop names no owner, so it relies on this tool being on top of the stack. m_pTarget
        // itself is kept and GetTarget() still returns it.
        m_pTarget->PopOwner();
    }
    m_bHoldsTarget = false;
}

void ConvexDecompTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<ConvexDecompActivationChangedHistoryNode>(bActivated); });
}

void ConvexDecompTool::PushParamsChange(bool bGuard)
{
    // Undo and redo replay the history and must not add steps to it.
    if (!IsInUndoRedo()) {
        ForwardHistoryNode(std::make_shared<ConvexDecompParamsChangedHistoryNode>(bGuard ? 0 : 1));
    }
}

ConvexDecompToolBuilder::ConvexDecompToolBuilder() : ShellToolBuilder(ConvexDecompTool::TypeID) {}

std::shared_ptr<Tool> ConvexDecompToolBuilder::MakeTool() { return std::make_shared<ConvexDecompTool>(); }

void ConvexDecompToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must not be empty, as front() needs an element. An object that is not a mesh
    // becomes null, which SetTarget() accepts without taking an owner entry.
    static_cast<ConvexDecompTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
