// Make Slices in the shown main window on a 20 mm cube, with a fake slicer
// giving three square slabs a little wider than it: the make panel's
// "Compute" draws them through the see-through cube, its offset slider spreads them along z past the
// cube, the final generation slices on the progress window's worker, and
// Accept adds three slab objects with the cube hidden; one Ctrl+Z gives the
// cube back alone and shown. The window's own commands: the start's
// refusals, the action bar's Make and the panel's accept slicing under the
// window's progress window.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QGLWidget>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/ToolManager.h"
#include "FakeSlicer.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/PivotSO.h"
#include "WindowTestSupport.h"
#include "SingleObjectWindowTest.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/parts/MakeToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/AutoSaveManager.h"
#include "tools/MakeTool.h"

namespace {

using Wm4::Vector3f;

class MakeSlicesWindowTest : public fc::test::SingleObjectWindowTest
{
protected:
    void TearDown() override
    {
        fc::test::FakeSlicer::Get().Reset();
        fc::test::SingleObjectWindowTest::TearDown();
    }
    static std::shared_ptr<xgm::GSurface> Cube(float s)
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        unsigned v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = mesh.AppendVertex(Vector3f((i & 1) ? s : 0.0f, (i & 2) ? s : 0.0f, (i & 4) ? s : 0.0f));
        }
        const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
            mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
        }
        return pSurface;
    }
    // After the accept: no tool, the three slabs added beside the hidden
    // cube, the last one selected; one Ctrl+Z gives the cube back alone and
    // shown.
    void ExpectThreeSlabsBesideTheHiddenCubeUndoneInOneStep()
    {
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
        std::vector<std::wstring> vNames;
        for (const auto& pObject : m_pScene->GetObjects()) vNames.push_back(pObject->GetName());
        EXPECT_EQ(vNames,
                  (std::vector<std::wstring>{L"Cube", L"Cube (slice 1)", L"Cube (slice 2)", L"Cube (slice 3)"}));
        EXPECT_FALSE(m_pObject->IsVisible());
        ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
        EXPECT_EQ(m_pScene->GetSelection()[0], m_pScene->GetObjects().back());
        ShowAndActivate();
        QTest::keyClick(Window(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
        EXPECT_EQ(m_pScene->GetObjects()[0], m_pObject);
        EXPECT_TRUE(m_pObject->IsVisible());
    }
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(int(std::floor(vScreen[0])), nHeight - 1 - int(std::floor(vScreen[1])));
    }
    // Pixels within nRadius of the point whose colour differs between the frames.
    int ChangedAround(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, const QPoint& centre,
                      int nRadius)
    {
        QGLWidget* pGL = Window()->GetGraphicsView()->GetGLWidget();
        const int nWidth = pGL->width(), nHeight = pGL->height();
        int n = 0;
        for (int dy = -nRadius; dy <= nRadius; ++dy) {
            for (int dx = -nRadius; dx <= nRadius; ++dx) {
                const int x = centre.x() + dx, y = centre.y() + dy;
                if (x < 0 || y < 0 || x >= nWidth || y >= nHeight) continue;
                const size_t k = (size_t(nHeight - 1 - y) * nWidth + x) * 4;
                n += std::abs(int(a[k]) - int(b[k])) + std::abs(int(a[k + 1]) - int(b[k + 1])) +
                             std::abs(int(a[k + 2]) - int(b[k + 2])) > 30;
            }
        }
        return n;
    }
    template <class T>
    static T* PanelChild(const char* pName)
    {
        for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
            if (T* pWidget = pPanel->findChild<T*>(pName)) return pWidget;
            if (pPanel->objectName() == pName) {
                if (T* pSelf = qobject_cast<T*>(pPanel)) return pSelf;
            }
        }
        return nullptr;
    }
};

TEST_F(MakeSlicesWindowTest, ComputeDrawsThreeSlabsTheSliderSpreadsThemAndAcceptAddsThemAsOneUndoStep)
{
    REQUIRE_DISPLAY();
    fc::test::FakeSlicer& slicer = fc::test::FakeSlicer::Get();
    slicer.Reset();
    // Slabs a little wider than the cube, so that their walls stand out of it.
    slicer.SetSquareSlices(3, 24.0, 20.0 / 3.0, 10.0, 10.0);
    Prepare(Cube(20.0f));
    m_pScene->SetObjectName(m_pObject, L"Cube", false);
    m_pContext->GetActionHistory()->PushInteractionGuard();

    // Until the window's own command exists, the tool starts through its tool manager.
    auto pTool = std::dynamic_pointer_cast<fc::MakeTool>(
        m_pManager->ActivateTool(fc::MakeTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->ShowPanelForMode(fc::PanelMode::MakeSlices);
    auto* pCompute = PanelChild<QPushButton>("MakeComputeButton");
    auto* pThickness = PanelChild<QDoubleSpinBox>("MakeThicknessBox");
    ASSERT_NE(pCompute, nullptr);
    ASSERT_NE(pThickness, nullptr);
    pThickness->setValue(4.0);

    // From the side: z runs across the view, past the cube's far face.
    Window()->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(140, 10, 30), Vector3f(10, 10, 30), Vector3f(0, 1, 0));
    const std::vector<unsigned char> vBefore = ReadViewFrame();
    QTest::mouseClick(pCompute, Qt::LeftButton);
    ASSERT_EQ(pTool->GetSlices().size(), 3u);
    EXPECT_EQ(slicer.lastParams.slice_normal, (std::array<double, 3>{{0, 0, 1}}));
    EXPECT_NEAR(slicer.lastParams.stock_depth, 4.0, 1e-9);
    QAbstractSlider* pSlider = pUI->GetSliceOffsetSlider();
    ASSERT_NE(pSlider, nullptr);
    EXPECT_TRUE(pSlider->isVisible());
    const std::vector<unsigned char> vSlabs = ReadViewFrame();
    // The middle slab's wall stands in front of the cube's face; nothing yet beyond the cube.
    EXPECT_GT(ChangedAround(vBefore, vSlabs, PixelOf(Vector3f(22, 10, 10)), 3), 10);
    const Vector3f vFarSlab(22, 10, 50.0f / 3.0f + 40.0f);
    EXPECT_EQ(ChangedAround(vBefore, vSlabs, PixelOf(vFarSlab), 3), 0);

    // The slider at its end spreads by the cube's side: the last slab moves 40 along z.
    pSlider->setValue(100);
    const auto pMakeUI = std::dynamic_pointer_cast<fc::MakeToolUI>(
        m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pMakeUI, nullptr);
    EXPECT_NEAR(pMakeUI->GetSlicesVisualOffset(), 20.0, 1e-4);
    const std::vector<unsigned char> vSpread = ReadViewFrame();
    EXPECT_GT(ChangedAround(vSlabs, vSpread, PixelOf(vFarSlab), 3), 10);
    const Wm4::AxisAlignedBox3f lastBox = pTool->GetSlices()[2]->GetMesh()->GetBounds();
    EXPECT_LT(lastBox.Max[2], 20.0f) << "the tool's own slices stay in place";

    // Accept: the final generation (sliced on the progress window's worker), then Apply.
    EXPECT_EQ(pTool->GenerateSlices(false), 3);
    EXPECT_NE(slicer.callingThread, std::this_thread::get_id());
    m_pManager->AcceptActiveTool();
    ExpectThreeSlabsBesideTheHiddenCubeUndoneInOneStep();
}

TEST_F(MakeSlicesWindowTest, TheStartRefusesWhatItCannotSliceAndLeavesNoToolRunning)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<xgm::GSurface> pOpen = Cube(20.0f);
    pOpen->GetMesh()->RemoveTriangle(0);
    Prepare(Cube(20.0f));
    auto pSecond = std::make_shared<fc::MeshSO>();
    pSecond->SetSurface(pOpen);
    m_pScene->AddSceneObject(pSecond, false);
    auto pPivot = std::make_shared<fc::PivotSO>();
    m_pScene->AddSceneObject(pPivot, false);
    struct Case
    {
        const char* pName;
        std::vector<std::shared_ptr<fc::SceneObject>> vSelected;
        const char* pText;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, "Cannot operate on multiple selections."},
        {"two", {m_pObject, pSecond}, "Cannot operate on multiple selections."},
        {"pivot", {pPivot}, "Can only apply this tool to a Mesh object."},
        {"open", {pSecond}, "Cannot operate on open, non-manifold model, model or model with defects."},
    };
    fc::test::FakeSlicer::Get().Reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_pScene->ClearSelection();
        for (const auto& pObject : c.vSelected) m_pScene->SelectObject(pObject, false, false);
        // A running tool is accepted and ended first.
        ASSERT_NE(m_pManager->ActivateTool(fc::MakeTool::TypeID, {m_pObject}, nullptr, nullptr, false), nullptr);
        m_pScene->ClearSelection();
        for (const auto& pObject : c.vSelected) m_pScene->SelectObject(pObject, false, false);
        fc::test::RecordingModalBoxes boxes;
        Window()->OnBeginMake();
        EXPECT_EQ(boxes.vShown, std::vector<std::string>{std::string("Make Slices / ") + c.pText});
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    }
    EXPECT_EQ(fc::test::FakeSlicer::Get().nCalls, 0);
    // Without the slice maker the slicing command does nothing.
    fc::test::RecordingModalBoxes boxes;
    const size_t nObjects = m_pScene->GetObjects().size();
    Window()->OnMakeSlicesDoSlicing();
    EXPECT_TRUE(boxes.vShown.empty());
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(fc::test::FakeSlicer::Get().nCalls, 0);
}

TEST_F(MakeSlicesWindowTest, MakeAndThePanelsAcceptSliceOffTheUIThreadAndAcceptTheSliceMaker)
{
    REQUIRE_DISPLAY();
    fc::test::FakeSlicer& slicer = fc::test::FakeSlicer::Get();
    slicer.Reset();
    slicer.SetSquareSlices(3, 24.0, 20.0 / 3.0, 10.0, 10.0);
    Prepare(Cube(20.0f));
    m_pScene->SetObjectName(m_pObject, L"Cube", false);
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->userActionBarMake();
    auto pTool = std::dynamic_pointer_cast<fc::MakeTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    pUI->ShowPanelForMode(fc::PanelMode::MakeSlices);
    auto* pThickness = PanelChild<QDoubleSpinBox>("MakeThicknessBox");
    ASSERT_NE(pThickness, nullptr);
    pThickness->setValue(4.0);

    // While the worker slices, the window is in a modal operation: an
    // auto-save tick then saves nothing.
    slicer.bHold = true;
    int nDepthDuring = -1;
    size_t nSavesDuring = 99;
    QTimer::singleShot(0, Window(), [&] {
        nDepthDuring = Window()->GetModalOperationDepth();
        Window()->OnAutoSaveTimer();
        nSavesDuring = AutoSaveManager::GetInstance()->GetQueueLength();
        slicer.bHold = false;
    });
    pUI->OnAccept();
    EXPECT_EQ(nDepthDuring, 1);
    EXPECT_EQ(nSavesDuring, 0u);
    EXPECT_EQ(Window()->GetModalOperationDepth(), 0);
    EXPECT_EQ(slicer.nCalls, 1);
    EXPECT_NE(slicer.callingThread, std::this_thread::get_id());
    EXPECT_NEAR(slicer.lastParams.stock_depth, 4.0, 1e-9);
    ExpectThreeSlabsBesideTheHiddenCubeUndoneInOneStep();
}

}  // namespace
