/*
 * Keeps one mesh object and a set of triangle ids for tools that act at once on a face selection,
 * and records their activation and deactivation. m_bHoldsTarget, not the pointer, tells whether an
 * owner push is still to be undone, so SetTarget, Shutdown and the destructor can each release
 * without popping twice. Derived tools supply the record through MakeActivationNode and read the
 * usable ids through GetValidTriangles.
 */
#include "EditTools/SelectedAreaOneShotTool.h"

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

SelectedAreaOneShotTool::SelectedAreaOneShotTool() = default;

SelectedAreaOneShotTool::~SelectedAreaOneShotTool()
{
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
}

bool SelectedAreaOneShotTool::IsInteractive() const { return false; }

bool SelectedAreaOneShotTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    return true;
}

bool SelectedAreaOneShotTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void SelectedAreaOneShotTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_bHoldsTarget = false;
}

int SelectedAreaOneShotTool::GetAcceptAction() { return ToolActionApply; }

int SelectedAreaOneShotTool::GetCancelAction() { return ToolActionClose; }

void SelectedAreaOneShotTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old hold goes before the new one is taken, so setting the same object again still leaves
    // one push to undo.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

std::shared_ptr<MeshSO> SelectedAreaOneShotTool::GetTargetSO() { return m_pTargetSO; }

void SelectedAreaOneShotTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    // GetSelectedTriangles hands out the member itself, so a caller may pass that very set back.
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
}

std::set<int>& SelectedAreaOneShotTool::GetSelectedTriangles() { return m_SelectedTriangles; }

std::set<unsigned> SelectedAreaOneShotTool::GetValidTriangles() const
{
    std::set<unsigned> sValid;
    if (m_pTargetSO == nullptr || m_pTargetSO->GetSurface() == nullptr) {
        return sValid;
    }
    const xgm::VFTriangleMesh& mesh = *m_pTargetSO->GetSurface()->GetMesh();
    for (int t : m_SelectedTriangles) {
        // The sign test must precede the cast, which would turn -1 into 4294967295.
        if (t >= 0 && mesh.IsTriangle(static_cast<unsigned>(t))) {
            sValid.insert(static_cast<unsigned>(t));
        }
    }
    return sValid;
}

void SelectedAreaOneShotTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(*this, [&] { return MakeActivationNode(bActivated); });
}

}  // namespace fc
