/*
 * Merges several mesh objects into one of them in a fixed order. The builder passes the selection
 * to SetObjects, which settles the receiving index; Apply then relies on that index in three
 * passes over the other objects: geometry, pivots, removal. Both methods share m_vObjects, whose
 * order must not change in between.
 */
#include "EditTools/CombineTool.h"

#include "Brushes/AppendSurface.h"
#include "Core/MeshToolsAssert.h"
#include "EditTools/PivotLinks.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

int CombineTool::GetType() const { return TypeID; }

std::string CombineTool::GetTypeName() const { return "Combine"; }

void CombineTool::SetObjects(const std::vector<std::shared_ptr<MeshSO>>& vObjects)
{
    m_vObjects = vObjects;
    SetTargets(ObjectList(vObjects.begin(), vObjects.end()));
    m_nTargetIndex = 0;
    unsigned nMost = 0;
    // The comparison is strict, so a tie goes to the earlier object: counts 10, 50, 50 pick index
    // 1. An object without a surface counts as 0 and wins only by default, at index 0.
    for (unsigned k = 0; k < m_vObjects.size(); ++k) {
        const std::shared_ptr<xgm::GSurface> pSurface = m_vObjects[k]->GetSurface();
        const unsigned nCount = pSurface != nullptr ? pSurface->GetMesh()->GetTriangleCount() : 0;
        if (nCount > nMost) {
            nMost = nCount;
            m_nTargetIndex = k;
        }
    }
}

void CombineTool::Apply()
{
    if (m_vObjects.size() < 2 || m_nTargetIndex >= m_vObjects.size()) {
        return;
    }
    const std::shared_ptr<MeshSO> pTarget = m_vObjects[m_nTargetIndex];
    if (pTarget->GetSurface() == nullptr) {
        return;
    }

    // Step 1-3: every other surface into the target's, one surface change.
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    // All appends collect in the same pChange, which is handed over once after the loop, so one
    // undo takes back the whole merge.
    pTarget->BeginExternalChange();
    for (unsigned k = 0; k < m_vObjects.size(); ++k) {
        if (k != m_nTargetIndex && m_vObjects[k]->GetSurface() != nullptr) {
            AppendSurface(*pTarget->GetSurface(), *m_vObjects[k]->GetSurface(), pChange, true, false);
        }
    }
    pTarget->EndExternalSurfaceChange(pChange, false, false);

    // Step 4: the others' pivots follow the target.
    for (unsigned k = 0; k < m_vObjects.size(); ++k) {
        // Runs before the removal loop, so the links are handed over while their objects have not
        // yet been asked to leave.
        if (k != m_nTargetIndex) {
            const bool bOK = TransferLinkedPivots(m_vObjects[k], pTarget);
            fcASSERT_AS(bOK, "bOK");
        }
    }

    // Step 5: the others leave the scene.
    for (unsigned k = 0; k < m_vObjects.size(); ++k) {
        if (k != m_nTargetIndex) {
            m_vObjects[k]->RequestRemoval();
        }
    }
}

std::shared_ptr<ActivationChangedHistoryNode> CombineTool::MakeActivationNode(bool bActivated) const
{
    return std::make_shared<CombineActivationChangedHistoryNode>(bActivated);
}

CombineToolBuilder::CombineToolBuilder() : ShellToolBuilder(CombineTool::TypeID) {}

std::shared_ptr<Tool> CombineToolBuilder::MakeTool() { return std::make_shared<CombineTool>(); }

void CombineToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    std::vector<std::shared_ptr<MeshSO>> vMeshes;
    // Keeps the order of vTargets, which decides ties in SetObjects.
    for (const std::shared_ptr<SceneObject>& pObject : vTargets) {
        vMeshes.push_back(std::dynamic_pointer_cast<MeshSO>(pObject));
    }
    static_cast<CombineTool&>(tool).SetObjects(vMeshes);
}

}  // namespace fc

CombineActivationChangedHistoryNode::CombineActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("CombineTool", bActivated)
{
}
