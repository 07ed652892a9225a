// The development menu's "Per-Vertex AO color": bakes ambient occlusion for a
// mesh of the scene on the tool manager's worker threads and writes it into
// the vertex colours as grey, shown when the mesh colour mode is vertex colour.

#include <memory>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sg/MeshBakedLighting.h"

namespace fc {

namespace {

constexpr int AOSmoothingPasses = 4;

// The first selected mesh object, else the scene's first mesh object.
std::shared_ptr<MeshSO> MeshToBake(const Scene& scene)
{
    for (const auto* pList : {&scene.GetSelection(), &scene.GetObjects()}) {
        for (const std::shared_ptr<SceneObject>& pObject : *pList) {
            auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
            if (pMesh && pMesh->GetSurface() && pMesh->GetSurface()->GetMesh() != nullptr) {
                return pMesh;
            }
        }
    }
    return nullptr;
}

}  // namespace

void MainWindow::OnTestRenderTricks()
{
    const std::shared_ptr<MeshToolsContext> pContext = GetMainToolsContext();
    if (!pContext || !pContext->GetScene()) {
        return;
    }
    const std::shared_ptr<MeshSO> pMeshSO = MeshToBake(*pContext->GetScene());
    const std::shared_ptr<ToolManager> pTools = GetMainToolManager();
    if (!pMeshSO || !pTools || !pTools->GetJobManager()) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pSurface = pMeshSO->GetSurface();
    xgm::MeshBakedLighting lighting;
    lighting.AddMesh(pSurface);
    lighting.ComputeAmbientOcclusion(pSurface, AOSmoothingPasses, pTools->GetJobManager());
    const std::vector<float>& vValues = lighting.GetVertexValues(pSurface);
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned vID = 0; vID < vValues.size(); ++vID) {
        if (mesh.IsVertex(vID)) {
            mesh.SetVertexColor(vID, Wm4::Vector4f(vValues[vID], vValues[vID], vValues[vID], 1.0f));
        }
    }
    if (auto pUIContext = std::dynamic_pointer_cast<SceneUIContext>(pContext)) {
        if (std::shared_ptr<SceneRenderer> pSceneRenderer = pUIContext->GetSceneRenderer()) {
            pSceneRenderer->OnMeshColorModeChanged();
        }
    }
    Invalidate3DView();
}

}  // namespace fc
