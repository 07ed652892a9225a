// The hollow tool's UI in a scene UI context, over a ball whose inner shell
// lies 2 mm inside it: double clicks add a hole point on the shell, remove one
// near or on an existing point and do nothing off the shell; handles follow
// the points through undo; a drag moves a point over the shell, leaves it
// where it was when the ray leaves the shell and records one move.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/HollowTool.h"
#include "LazyTestApplication.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/solid/HollowToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using V3 = Wm4::Vector3f;

struct HollowUIRig
{
    HollowUIRig()
    {
        // The shell is computed under the context's progress window.
        test::LazyTestApplication("fennic_toolui_tests");
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        // Looking straight down at the ball from 60 mm above it.
        auto pCamera = std::make_shared<xgm::Camera>();
        pCamera->SetViewport(0, 0, 400, 400);
        pCamera->SetPerspective(45.0f, 1.0f, 1.0f, 200.0f);
        pCamera->SetFrameImmediate(V3(0, 60, 0), V3(-1, 0, 0), V3(0, 0, -1), V3(0, -1, 0));
        pManager->SetCamera(pCamera);
        pScene = pContext->GetScene();
        pScene->SetUnits(3, false);
        pHistory = pManager->GetActionHistory();
        pManager->GetToolRegistry()->ReserveID(HollowTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(HollowTool::TypeID, std::make_shared<HollowToolBuilder>());
        pContext->GetToolManagerInputHandler()->RegisterToolUI(HollowTool::TypeID, std::make_shared<HollowToolUI>());
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 10.0f;
        sphere.m_nStacks = 16;
        sphere.m_nSlices = 24;
        auto pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        pBall = std::make_shared<MeshSO>();
        pBall->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        pScene->AddSceneObject(pBall, false);
        pScene->SelectObject(pBall, false, true);
        pHistory->PushInteractionGuard();
        pTool = std::dynamic_pointer_cast<HollowTool>(
            pManager->ActivateTool(HollowTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr) {
            pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kSolidResolution, 24);
            pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kMeshResolution, 24);
            pTool->PushSettingsToOperator();
            pUI = std::dynamic_pointer_cast<HollowToolUI>(
                pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
        }
        pHistory->PushInteractionGuard();
    }
    ~HollowUIRig() { pContext->Shutdown(); }

    /// A ray straight down at (x, z).
    static MouseEvent Down(float x, float z)
    {
        MouseEvent event;
        event.bLeft = true;
        event.vRayOrigin = V3(x, 50, z);
        event.vRayDirection = V3(0, -1, 0);
        event.bRayValid = true;
        return event;
    }
    InteractionResult DoubleClick(float x, float z) { return pUI->OnMouseDoubleClickUp(Down(x, z)); }

    std::vector<uint32_t> PointIds() const
    {
        std::vector<SurfacePointToolAddOn::PointEntry> v;
        pTool->GetPoints(v);
        std::vector<uint32_t> vIDs;
        for (const auto& e : v) {
            vIDs.push_back(e.first);
        }
        return vIDs;
    }
    V3 PointAt(uint32_t nID) const
    {
        SurfacePointToolAddOn::SurfacePoint p;
        EXPECT_TRUE(pTool->GetPoint(nID, p));
        return p.frame.GetOrigin();
    }
    /// The handles' overlay pass, after which they can be picked.
    void DrawHandles()
    {
        xgm::GLRecorder recorder;
        xgm::ScopedGLApi useRecorder(recorder);
        pUI->GetHandleSet()->RenderOverlay(nullptr);
    }
    size_t HandleCount() const { return pUI->GetHandleSet()->GetHandles().size(); }
    /// The world length of n pixels at the point, in the tool's view.
    float Pixels(const V3& p, float n) const { return pManager->GetCamera()->PixelsToWorldLength(p, n, true); }

    std::shared_ptr<SceneUIContext> pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<MeshSO> pBall;
    std::shared_ptr<HollowTool> pTool;
    std::shared_ptr<HollowToolUI> pUI;
};

TEST(HollowToolUITest, DoubleClicksAddOnTheShellRemoveNearAPointAndIgnoreMisses)
{
    HollowUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    EXPECT_TRUE(r.pUI->WantsDoubleClick());

    EXPECT_EQ(InteractionResult::NotHandled, r.DoubleClick(30.0f, 0.0f).nCode) << "off the shell";
    EXPECT_TRUE(r.PointIds().empty());

    EXPECT_EQ(InteractionResult::Handled, r.DoubleClick(0.0f, 0.0f).nCode);
    ASSERT_EQ((std::vector<uint32_t>{1}), r.PointIds());
    const V3 vPoint = r.PointAt(1);
    EXPECT_NEAR(8.0f, vPoint.Y(), 0.75f) << "on the inner shell, 2 mm inside";
    EXPECT_EQ(1u, r.HandleCount());

    // Well beyond 10 pixels: a second point.
    const float fTen = r.Pixels(vPoint, 10.0f);
    ASSERT_GT(fTen, 0.0f);
    const float fFar = std::min(3.0f * fTen, 4.0f);
    EXPECT_EQ(InteractionResult::Handled, r.DoubleClick(fFar, 0.0f).nCode);
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), r.PointIds());

    // Within 10 pixels of point 1: removed, nothing added.
    EXPECT_EQ(InteractionResult::Handled, r.DoubleClick(0.0f, 0.3f * fTen).nCode);
    EXPECT_EQ((std::vector<uint32_t>{2}), r.PointIds());
    EXPECT_EQ(1u, r.HandleCount());

    // Undo brings point 1 and its handle back.
    r.pHistory->Undo(false);
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), r.PointIds());
    EXPECT_EQ(2u, r.HandleCount());

    // A double click on point 2's handle removes it.
    r.DrawHandles();
    const V3 vSecond = r.PointAt(2);
    EXPECT_EQ(InteractionResult::Handled, r.DoubleClick(vSecond.X(), vSecond.Z()).nCode);
    EXPECT_EQ((std::vector<uint32_t>{1}), r.PointIds());
}

TEST(HollowToolUITest, ADragMovesAPointOverTheShellKeepsItOffTheShellAndRecordsOneMove)
{
    HollowUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    r.DoubleClick(0.0f, 0.0f);
    ASSERT_EQ((std::vector<uint32_t>{1}), r.PointIds());
    const V3 vStart = r.PointAt(1);
    const uint32_t nEntries = r.pHistory->GetSize();
    r.DrawHandles();

    const InteractionResult pressed = r.pUI->OnMouseDown(r.Down(0.0f, 0.0f));
    ASSERT_EQ(InteractionResult::Capture, pressed.nCode) << "pressed on the handle";
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseDrag(r.Down(2.0f, 0.0f)).nCode);
    const V3 vMoved = r.PointAt(1);
    EXPECT_NEAR(2.0f, vMoved.X(), 0.2f);
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseDrag(r.Down(30.0f, 0.0f)).nCode);
    EXPECT_EQ(vMoved, r.PointAt(1)) << "off the shell the point stays";
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseUp(r.Down(30.0f, 0.0f)).nCode);
    EXPECT_EQ(nEntries + 2, r.pHistory->GetSize()) << "one move and its guard";
    EXPECT_EQ(vMoved, r.pUI->GetHandleSet()->GetHandles().front()->GetFrame().GetOrigin());

    r.pHistory->Undo(false);
    // Snapped onto the shell again: the same point up to rounding.
    EXPECT_LT((vStart - r.PointAt(1)).Length(), 1e-4f);

    // A press and release without motion records nothing.
    r.DrawHandles();
    const uint32_t nBefore = r.pHistory->GetSize();
    r.pUI->OnMouseDown(r.Down(vStart.X(), vStart.Z()));
    r.pUI->OnMouseUp(r.Down(vStart.X(), vStart.Z()));
    EXPECT_EQ(nBefore, r.pHistory->GetSize());
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseUp(r.Down(0.0f, 0.0f)).nCode);
}

TEST(HollowToolUITest, WheelAndKeysAreLeftToOthers)
{
    HollowUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    SlideEvent slide;
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseWheel(slide).nCode);
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnKeyEvent(KeyEvent('a')).nCode);
}

TEST(HollowToolUITest, GeneratedHolesGetHandles)
{
    HollowUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    r.pTool->AutoGenerateHoles();
    EXPECT_EQ(r.pTool->GetPointCount(), r.HandleCount());
    EXPECT_GT(r.HandleCount(), 0u);
    r.pTool->RemoveAllPoints();
    EXPECT_EQ(0u, r.HandleCount());
}

}  // namespace
}  // namespace fc
