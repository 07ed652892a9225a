#pragma once
// A millimetre scene with its tool manager and history, the print tool's
// builder registered, and a fresh printer database and bed over the fake
// flat API (its default printer: 200 mm wide on x, 100 high on y, 150 deep
// on z, around its centre), for the print tool's tests.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "PrintTestPrinters.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PRXToolBuilder.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PrinterBed.h"

namespace prx {
namespace test {

// A coarse CAD export's box: eight corners, twelve triangles.
inline std::shared_ptr<fc::MeshSO> Box(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    for (unsigned i = 0; i < 8; ++i) {
        m.AppendVertex(Wm4::Vector3f((i & 1) ? vMax[0] : vMin[0], ((i >> 1) & 1) ? vMax[1] : vMin[1],
                                     ((i >> 2) & 1) ? vMax[2] : vMin[2]));
    }
    const unsigned tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        m.AppendTriangle(t[0], t[1], t[2]);
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// A dense scan's stand-in: a million-triangle ball of radius 30 around the
// origin, its poles fans of long thin triangles.
inline std::shared_ptr<fc::MeshSO> DenseBall()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 30.0f;
    sphere.m_nStacks = 501;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pSurface->GetMesh());
    auto pBall = std::make_shared<fc::MeshSO>();
    pBall->SetSurface(pSurface);
    return pBall;
}

inline Wm4::AxisAlignedBox3f BoundsOf(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    return GetObjectsBounds(vObjects);
}

template <class Corner>
void ExpectBox(const Wm4::AxisAlignedBox3f& box, const Corner& vMin, const Corner& vMax)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.Min[k], vMin[k], 1e-4f) << "min " << k;
        EXPECT_NEAR(box.Max[k], vMax[k], 1e-4f) << "max " << k;
    }
}

class PrintToolScene : public FreshPrinters
{
protected:
    void SetUp() override
    {
        FreshPrinters::SetUp();
        PRXTool::DiscardStateSnapshot();
        m_pContext = std::make_shared<fc::MeshToolsContext>();
        m_pContext->Initialize();
        Scene().SetUnits(3, false);
        Manager()->GetToolRegistry()->ReserveID(fc::ToolTypeId::PrintPreview);
        Manager()->GetToolRegistry()->RegisterBuilder(fc::ToolTypeId::PrintPreview, std::make_shared<PRXToolBuilder>());
        InitializePrinterBed();
    }
    void TearDown() override
    {
        Manager()->CancelAllTools(false);
        m_pContext.reset();
        PRXTool::DiscardStateSnapshot();
        FreshPrinters::TearDown();
    }

    fc::Scene& Scene() { return *m_pContext->GetScene(); }
    std::shared_ptr<fc::ToolManager> Manager() { return m_pContext->GetToolManager(); }
    std::shared_ptr<fc::ActionHistory> History() { return m_pContext->GetActionHistory(); }

    std::shared_ptr<fc::MeshSO> Add(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
    {
        std::shared_ptr<fc::MeshSO> pObject = Box(vMin, vMax);
        Scene().AddSceneObject(pObject, false);
        return pObject;
    }
    // The print tool on every object of the scene, as the main window starts it.
    std::shared_ptr<PRXTool> Start()
    {
        History()->Clear();
        History()->PushInteractionGuard();
        const fc::ToolManager::ObjectList vObjects = Scene().GetObjects();
        return std::dynamic_pointer_cast<PRXTool>(Manager()->ActivateTool(fc::ToolTypeId::PrintPreview, vObjects, nullptr, nullptr, true));
    }

    std::shared_ptr<fc::MeshToolsContext> m_pContext;
};

}  // namespace test
}  // namespace prx
