#include "EditTools/PlaneCutCommit.h"

#include <cstring>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/EditSoundness.h"
#include "EditTools/ISurfaceCut.h"
#include "Operators/MeshPlaneCut.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

std::shared_ptr<xgm::SurfaceChange> CommitPlaneCut(Tool& tool, MeshSO& target, xgm::MeshPlaneCut& op,
                                                   const PlaneCutChangeMaker& makeChange, unsigned int nErrorCode)
{
    const std::shared_ptr<xgm::GSurface> pSurface = target.GetSurface();
    if (pSurface == nullptr) {
        return nullptr;
    }
    target.BeginExternalChange();
    op.SetFastMode(false);
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    bool bUVChanged = false;
    std::vector<std::pair<int, int>> vNewGroups;
    bool bMade = makeChange(pChange, &bUVChanged, &vNewGroups);
    if (bMade) {
        // A cut that left vertices that are not finite, or two triangles on
        // the same three vertices, could not be saved and read again.
        std::vector<unsigned> vAdded;
        CollectAddedTriangles(*pChange, vAdded);
        bMade = AllVerticesFinite(*pSurface->GetMesh()) && !HasTwinTriangle(*pSurface->GetMesh(), vAdded);
    }
    if (!bMade) {
        // A failed or unsound cut is not recorded: whatever it wrote is taken
        // back, the user is told, and the mesh stays as it was.
        const bool bTouched = !pChange->GetChanges().empty();
        if (bTouched) {
            pChange->Apply(*pSurface, false, true);
        }
        target.CancelExternalChange();
        if (bTouched) {
            target.NotifyMeshChanged(false);
        }
        tool.ReportFatalError(nErrorCode);
        return nullptr;
    }
    if (const std::shared_ptr<ToolManager> pManager = tool.GetToolManager()) {
        std::vector<ToolManager::NewGroupRecord> vRecords;
        for (const auto& g : vNewGroups) {
            ToolManager::NewGroupRecord record;
            record.nGroupID = g.first;
            record.nValue = g.second;
            vRecords.push_back(record);
        }
        pManager->AddNewGroupIDs(vRecords);
    }
    target.EndExternalSurfaceChange(pChange, false, bUVChanged);
    return pChange;
}

void NotifyPlaneCutGroup(Tool& tool, xgm::Signal<>& surfaceCutChanged, xgm::Signal<>& transformableChanged,
                         const char* pGroup)
{
    if (const std::shared_ptr<Tool> pSelf = tool.weak_from_this().lock()) {
        tool.m_ToolChangedSignal.Emit(pSelf);
    }
    const bool bSurfaceCut = std::strcmp(pGroup, ISurfaceCut::InterfaceName()) == 0;
    ToolShell::NotifyParametersChanged(tool, bSurfaceCut ? surfaceCutChanged : transformableChanged, pGroup);
}

}  // namespace fc
