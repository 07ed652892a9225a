/*
 * Splits a mesh into its connected shells in two phases. GetAcceptAction finds the shells, ranks
 * them by area and copies all but the largest, without touching the scene; Apply then renames,
 * adds objects and removes the moved triangles. The three vectors link the phases: m_vOrder[k] is
 * the index in m_vComponents of the shell with rank k, and m_vCopies[k - 1] is its copy. The
 * stored triangle ids refer to the target's mesh as it was at accept, so that mesh must not change
 * before Apply has used them.
 */
#include "EditTools/SeparateShellsTool.h"

#include <algorithm>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/ObjectSplitSteps.h"
#include "EditTools/PivotLinks.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsMeasures.h"

namespace fc {

int SeparateShellsTool::GetType() const { return TypeID; }

std::string SeparateShellsTool::GetTypeName() const { return "SeparateShells"; }

int SeparateShellsTool::GetAcceptAction()
{
    // Results of an earlier accept go first; when there is no target surface, Apply then finds no
    // components and returns at once.
    m_bSearched = false;
    m_vComponents.clear();
    m_vOrder.clear();
    m_vCopies.clear();
    if (m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr) {
        return ToolActionApply;
    }
    // A large mesh takes a while: the search and the copies run under the
    // progress display, whose Cancel leaves everything as it was.
    bool bStopped = false;
    ToolShell::ComputeWithProgress(*this, [this, &bStopped](xgm::ProgressMonitor* pMonitor) {
        bStopped = FindShells(pMonitor);
        return !bStopped;
    });
    if (bStopped) {
        // A stopped search may already have filled m_vComponents. m_bSearched stays false, so the
        // emptied list is not reported as a mesh with nothing to separate.
        m_vComponents.clear();
        m_vOrder.clear();
        m_vCopies.clear();
        return ToolActionStayActive;
    }
    if (m_vOrder.size() != m_vComponents.size()) {
        // The display did not run the search: it runs here, without one.
        FindShells(nullptr);
    }
    m_bSearched = true;
    return ToolActionApply;
}

// Returns true when stopped. Order and copies are built in locals and swapped in at the very end,
// so a stop leaves those two members empty. Cancelling is polled between steps: a cancel during
// one copy takes effect once that copy is finished. With a null monitor the search cannot be
// stopped.
bool SeparateShellsTool::FindShells(xgm::ProgressMonitor* pMonitor)
{
    auto Stopped = [pMonitor] { return pMonitor != nullptr && pMonitor->IsCancelled(); };
    m_vComponents.clear();
    m_vOrder.clear();
    m_vCopies.clear();
    xgm::GSurface& surface = *m_pTarget->GetSurface();
    if (pMonitor != nullptr) {
        pMonitor->SetProgress(0, 1, std::string("Finding shells..."));
    }
    MeshUtils::GetConnectedComponents(*surface.GetMesh(), m_vComponents);
    if (Stopped()) {
        return true;
    }
    // The shells by area, largest first; on equal areas the later shell first.
    const size_t nComponents = m_vComponents.size();
    std::vector<std::pair<size_t, double>> vInfo;
    for (size_t i = 0; i < nComponents; ++i) {
        vInfo.emplace_back(i, MeshUtils::ComputeArea(*surface.GetMesh(), m_vComponents[i]));
    }
    // Areas 4, 9, 4 for shells 0, 1, 2 give the order 1, 2, 0. Comparing indices on a tie leaves
    // no two entries equal, so the result does not depend on std::sort, which is not stable.
    std::sort(vInfo.begin(), vInfo.end(), [](const std::pair<size_t, double>& a, const std::pair<size_t, double>& b) {
        return a.second != b.second ? a.second > b.second : a.first > b.first;
    });
    std::vector<size_t> vOrder;
    for (const auto& info : vInfo) {
        vOrder.push_back(info.first);
    }
    std::vector<std::shared_ptr<xgm::GSurface>> vCopies;
    if (nComponents > 1) {
        // Starts at 1 because the shell of rank 0 stays in the target: three shells give two
        // copies.
        for (size_t k = 1; k < nComponents; ++k) {
            if (pMonitor != nullptr) {
                pMonitor->SetProgress(static_cast<unsigned>(k), static_cast<unsigned>(nComponents),
                                      std::string("Separating shells..."));
            }
            if (Stopped()) {
                return true;
            }
            vCopies.push_back(CopyTrianglesToNewSurface(surface, m_vComponents[vOrder[k]]));
        }
    }
    if (Stopped()) {
        return true;
    }
    m_vOrder.swap(vOrder);
    m_vCopies.swap(vCopies);
    return false;
}

void SeparateShellsTool::SetObjects(const ObjectList& vObjects)
{
    SetTargets(vObjects);
    // An object that is not a mesh object casts to null, and the tool then changes nothing.
    m_pTarget = vObjects.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vObjects.front());
}

std::wstring SeparateShellsTool::MakeShellName(const std::wstring& sName, int k)
{
    const size_t nShell = sName.rfind(L"(shell");
    const size_t nClose = sName.rfind(L')');
    // The number goes in front of the last closing bracket: "Part (shell 2)" with k = 1 is cut to
    // "Part (shell 2" and becomes "Part (shell 2_1)", while plain "Part" becomes "Part (shell 1)".
    if (nShell != std::wstring::npos && nClose != std::wstring::npos && nClose > nShell) {
        return sName.substr(0, nClose) + L"_" + std::to_wstring(k) + L")";
    }
    return sName + L" (shell " + std::to_wstring(k) + L")";
}

void SeparateShellsTool::Apply()
{
    const size_t nComponents = m_vComponents.size();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (nComponents <= 1 || m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr || pScene == nullptr) {
        return;
    }
    // Step 2: the shells by area, largest first (found at accept).
    fcASSERT_AS(m_vOrder.size() == nComponents, "vInfo.size() == nComponents");
    fcASSERT(m_vCopies.size() + 1 == nComponents);
    // Tested again as a plain condition, so a mismatch returns before the scene is touched even
    // where the assertions do not end the run.
    if (m_vOrder.size() != nComponents || m_vCopies.size() + 1 != nComponents) {
        return;
    }

    // Steps 3-4: the target keeps the largest shell under the first name.
    const std::wstring sName = m_pTarget->GetName();
    auto nameObject = [&](const std::shared_ptr<SceneObject>& pObject, int k) {
        pScene->SetObjectName(pObject, pScene->MakeUniqueName(MakeShellName(sName, k)), true);
    };
    // sName was copied before this rename. Reading the target's name afresh for the later shells
    // would turn "Part" into "Part (shell 1_2)" instead of "Part (shell 2)".
    nameObject(m_pTarget, 1);

    // Step 5: every further shell into an object of its own.
    std::vector<unsigned> vMoved;
    std::vector<std::shared_ptr<MeshSO>> vResults;
    for (size_t k = 1; k < nComponents; ++k) {
        const std::vector<unsigned>& vShell = m_vComponents[m_vOrder[k]];
        // The ids are only gathered here; the target loses them in one removal after the loop.
        vMoved.insert(vMoved.end(), vShell.begin(), vShell.end());
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(m_vCopies[k - 1]);
        PutFrameAtBoundsCentre(*pObject);
        pObject->SetFileTransform(m_pTarget->GetFileTransform(), false);
        pObject->SetFilename(m_pTarget->GetFilename());
        // Cleared on every pass, so the shells added earlier do not stay selected beside the last
        // one.
        pScene->ClearSelection();
        pScene->AddSceneObject(pObject, true);
        pManager->AddNewObjectID(pObject);
        // Ranks count from 0 and names from 1, so k = 1 is "(shell 2)".
        nameObject(pObject, static_cast<int>(k + 1));
        vResults.push_back(pObject);
    }

    // Step 6: the moved triangles leave the target.
    std::sort(vMoved.begin(), vMoved.end());
    RemoveTrianglesRecorded(*m_pTarget, vMoved, true, true);

    // Step 7: the target's pivots follow the nearest result.
    if (!vResults.empty()) {
        // The target goes in last, so its index is size() - 1, which the link call below receives
        // as its fallback. With two moved shells they are 0 and 1, and the target is 2.
        vResults.push_back(m_pTarget);
        std::vector<std::shared_ptr<PivotSO>> vPivots;
        if (FindPivotsLinkedTo(m_pTarget, vPivots)) {
            LinkPivotsToNearestObjects(vPivots, vResults, static_cast<int>(vResults.size() - 1));
        }
    }
}

std::shared_ptr<ActivationChangedHistoryNode> SeparateShellsTool::MakeActivationNode(bool bActivated) const
{
    return std::make_shared<SeparateShellsActivationChangedHistoryNode>(bActivated);
}

SeparateShellsToolBuilder::SeparateShellsToolBuilder() : ShellToolBuilder(SeparateShellsTool::TypeID) {}

std::shared_ptr<Tool> SeparateShellsToolBuilder::MakeTool() { return std::make_shared<SeparateShellsTool>(); }

void SeparateShellsToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The cast relies on the tool being the one MakeTool creates.
    static_cast<SeparateShellsTool&>(tool).SetObjects(vTargets);
}

}  // namespace fc

SeparateShellsActivationChangedHistoryNode::SeparateShellsActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("SeparateShellsTool", bActivated)
{
}
