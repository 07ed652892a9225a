/*
 * Runs a one-shot extraction whose result becomes a new scene object. The target must be set
 * before Activate, which hands its surface to a fresh extractor; a target set later does not reach
 * that extractor. Pre-render updates compute the surface for the preview, while accept and Apply
 * ask for the result themselves and so do not depend on a frame having been drawn. The tool's
 * entry on the target's owner stack is guarded by a flag, so shutdown, destruction and retargeting
 * can all release it.
 */
#include "CreationTools/ExtractExteriorSurfaceTool.h"

#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "CreationTools/DerivedObjectSteps.h"
#include "Operators/ExtractExteriorSurface.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/surface/GSurface.h"

namespace fc {

ExtractExteriorSurfaceTool::ExtractExteriorSurfaceTool()
{
    // Both handlers capture this, so they are usable only while the tool lives; the calls are
    // virtual, so a subclass's override is reached.
    ToolShell::AddGroup(
        *this, ParameterGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

ExtractExteriorSurfaceTool::~ExtractExteriorSurfaceTool() { ReleaseTarget(); }

int ExtractExteriorSurfaceTool::GetType() const { return TypeID; }

std::string ExtractExteriorSurfaceTool::GetTypeName() const { return "Extract exterior surface"; }

bool ExtractExteriorSurfaceTool::IsInteractive() const { return false; }

bool ExtractExteriorSurfaceTool::Activate()
{
    Tool::Activate();
    m_pOperator = std::make_shared<xgm::ExtractExteriorSurface>();
    // The extractor receives a raw pointer, or null without a target, so this call passes it no
    // ownership of the surface.
    m_pOperator->SetSurface(m_pTarget != nullptr ? m_pTarget->GetSurface().get() : nullptr);
    return true;
}

void ExtractExteriorSurfaceTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int ExtractExteriorSurfaceTool::GetAcceptAction()
{
    if (GetResult() == nullptr) {
        ReportFatalError(ErrorNoResult);
        return ToolActionCancelAll;
    }
    return ToolActionApply;
}

int ExtractExteriorSurfaceTool::GetCancelAction() { return ToolActionClose; }

std::shared_ptr<xgm::GSurface> ExtractExteriorSurfaceTool::GetResult()
{
    return m_pOperator != nullptr ? m_pOperator->GetResult() : nullptr;
}

std::shared_ptr<xgm::GSurface> ExtractExteriorSurfaceTool::GetPreview() const
{
    // Null before activation as well, because the extractor does not exist until then.
    return m_pOperator != nullptr ? m_pOperator->GetComputedResult() : nullptr;
}

void ExtractExteriorSurfaceTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    if (m_pOperator != nullptr) {
        m_pOperator->Compute();
    }
}

void ExtractExteriorSurfaceTool::Apply()
{
    const std::shared_ptr<xgm::GSurface> pResult = GetResult();
    if (pResult == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene != nullptr && m_pTarget != nullptr) {
        auto pObject = std::make_shared<MeshSO>();
        // Must come before AddDerivedObject, which clears the selection; toggled afterwards, the
        // source would no longer be selected and would keep its visibility.
        DerivedObjectSteps::ToggleSelectionVisibility(*pScene);
        DerivedObjectSteps::AddDerivedObject(*pManager, *pScene, *m_pTarget, pObject, pResult, L" (exterior)", true,
                                             true);
    }
    if (pManager != nullptr) {
        PushInteractionGuard();
    }
}

void ExtractExteriorSurfaceTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // Releasing first keeps pushes and pops paired: setting the same object twice pops once and
    // pushes again, leaving one entry.
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

void ExtractExteriorSurfaceTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    // Clearing the flag makes a second call harmless, as when the destructor follows Shutdown. The
    // pointer itself is kept, so GetTargetObject still answers after release.
    m_bHoldsTarget = false;
}

void ExtractExteriorSurfaceTool::OnStateCheckpoint() {}

void ExtractExteriorSurfaceTool::OnResetToDefaults() {}

ExtractExteriorSurfaceToolBuilder::ExtractExteriorSurfaceToolBuilder()
    : ShellToolBuilder(ExtractExteriorSurfaceTool::TypeID)
{
}

std::shared_ptr<Tool> ExtractExteriorSurfaceToolBuilder::MakeTool()
{
    return std::make_shared<ExtractExteriorSurfaceTool>();
}

void ExtractExteriorSurfaceToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The cast relies on the tool coming from MakeTool. Only the first object is used, and an
    // empty list or an object that is not a MeshSO binds null.
    static_cast<ExtractExteriorSurfaceTool&>(tool).SetTarget(
        vTargets.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
