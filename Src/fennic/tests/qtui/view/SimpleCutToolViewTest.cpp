// The plane-cut tool's UI in a shown 3D view, bound to a stand-in of the tool
// (a recording ITransformable holding the cut plane's frame, which records
// each finished interaction in the manager's history): a QTest drag of the
// gizmo's X arrow moves the plane by the world length that the view's camera
// gives the dragged pixels, and undo puts the frame back exactly; a QTest
// click on the flip handle's arrow beside the plane turns the plane half a
// turn about its frame Y, a second click restores it exactly, and a release
// dragged off the arrow changes nothing.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "../../libgui/widgets/TransformGizmoTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolStateChange.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/ISimpleCut.h"
#include "SceneGraph/Camera.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/transform/SimpleCutSOToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/DirectionOffsetManipWidget.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;

constexpr unsigned int kSimpleCutTool = ToolTypeId::SimpleCutSO;

/// The cut plane's frame before and after one interaction.
struct PlaneFrame
{
    Vector3f vOrigin;
    Wm4::Matrix3f mRotation;
};

/// The plane-cut tool as its UI sees it. Each interaction that moved the
/// plane is recorded as one state change, so the manager's undo restores it.
class FakeCutTool : public Tool, public test::RecordingTransformable, public ISimpleCut
{
public:
    int GetType() const override { return static_cast<int>(kSimpleCutTool); }
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }
    std::shared_ptr<MeshSO> GetTargetObject() override { return nullptr; }
    xgm::MeshPlaneCut* GetPlaneCut() override { return nullptr; }

    void ITransformable_EndInteraction() override;

    PlaneFrame Current() const { return {m_vOrigin, m_mRotation}; }
    void Restore(const PlaneFrame& frame)
    {
        m_vOrigin = frame.vOrigin;
        m_mRotation = frame.mRotation;
        m_Committed = frame;
    }

    PlaneFrame m_Committed{m_vOrigin, m_mRotation};
};

class PlaneFrameChange : public ToolStateChange
{
public:
    PlaneFrameChange(const PlaneFrame& before, const PlaneFrame& after) : m_Before(before), m_After(after) {}
    bool Apply(const std::shared_ptr<Tool>& pTool) override { return Set(pTool, m_After); }
    bool Revert(const std::shared_ptr<Tool>& pTool) override { return Set(pTool, m_Before); }
    std::string Describe() const override { return "plane frame"; }

private:
    static bool Set(const std::shared_ptr<Tool>& pTool, const PlaneFrame& frame)
    {
        auto pCut = std::dynamic_pointer_cast<FakeCutTool>(pTool);
        if (pCut == nullptr) {
            return false;
        }
        pCut->Restore(frame);
        return true;
    }

    PlaneFrame m_Before;
    PlaneFrame m_After;
};

void FakeCutTool::ITransformable_EndInteraction()
{
    test::RecordingTransformable::ITransformable_EndInteraction();
    const PlaneFrame now = Current();
    if (now.vOrigin == m_Committed.vOrigin && now.mRotation == m_Committed.mRotation) {
        return;
    }
    PushToolStateChange(std::make_shared<PlaneFrameChange>(m_Committed, now), true);
    m_Committed = now;
}

class FakeCutBuilder : public ToolBuilder
{
public:
    explicit FakeCutBuilder(std::shared_ptr<FakeCutTool> pTool) : m_pTool(std::move(pTool)) {}
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        m_pTool->SetToolManager(pManager);
        pTool = m_pTool;
    }

private:
    std::shared_ptr<FakeCutTool> m_pTool;
};

class SimpleCutToolViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Config::GetInstance()->SetEnableTransformSnapping(false);
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    }

    void StartTool()
    {
        std::shared_ptr<SceneUIContext> pContext = MainContext();
        std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(kSimpleCutTool);
        pManager->GetToolRegistry()->RegisterBuilder(kSimpleCutTool, std::make_shared<FakeCutBuilder>(m_pTool));
        pContext->GetToolManagerInputHandler()->RegisterToolUI(kSimpleCutTool, std::make_shared<SimpleCutSOToolUI>());
        ASSERT_EQ(pManager->ActivateTool(kSimpleCutTool, {}, nullptr, nullptr, false), m_pTool);
        m_pUI = std::dynamic_pointer_cast<SimpleCutSOToolUI>(
            pContext->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
        ASSERT_NE(m_pUI, nullptr);
        ASSERT_NE(m_pUI->GetTransformWidget(), nullptr);
        Frame();
    }

    // The first pixel right of the origin's row that picks the X arrow, a few pixels in.
    QPoint FindXArrow()
    {
        TransformManipWidget& gizmo = *m_pUI->GetTransformWidget();
        Wm4::Vector2f vScreen;
        m_pViewScene->GetCamera()->WorldToScreen(m_pTool->m_vOrigin, vScreen);
        const int y = Height - 1 - static_cast<int>(vScreen[1]);
        for (int x = static_cast<int>(vScreen[0]) + 8; x < Width; ++x) {
            if (gizmo.PickHandle(Wm4::Vector2f(static_cast<float>(x), static_cast<float>(y))) ==
                TransformManipWidget::XArrow) {
                return QPoint(x + 3, y);
            }
        }
        return QPoint(-1, -1);
    }

    void Drag(const QPoint& vFrom, int nPixels)
    {
        QWidget* pViewport = m_pView->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vFrom);
        const QPoint vTo = vFrom + QPoint(nPixels, 0);
        QMouseEvent move(QEvent::MouseMove, vTo, pViewport->mapToGlobal(vTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vTo);
    }

    // The centre of the pixels that pick the flip handle's arrow, as drawn in a new frame.
    QPoint FindFlipArrow()
    {
        Frame();
        DirectionOffsetManipWidget& handle = *m_pUI->GetSideWidget();
        int nCount = 0, nSumX = 0, nSumY = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (handle.PickHandle(Wm4::Vector2f(static_cast<float>(x), static_cast<float>(y))) ==
                    DirectionOffsetManipWidget::FlipArrow) {
                    ++nCount;
                    nSumX += x;
                    nSumY += y;
                }
            }
        }
        if (nCount == 0) {
            return QPoint(-1, -1);
        }
        const QPoint vCentre(nSumX / nCount, nSumY / nCount);
        const bool bOnArrow = handle.PickHandle(Wm4::Vector2f(static_cast<float>(vCentre.x()),
                                                              static_cast<float>(vCentre.y()))) ==
                              DirectionOffsetManipWidget::FlipArrow;
        return bOnArrow ? vCentre : QPoint(-1, -1);
    }

    std::shared_ptr<FakeCutTool> m_pTool = std::make_shared<FakeCutTool>();
    std::shared_ptr<SimpleCutSOToolUI> m_pUI;
};

TEST_F(SimpleCutToolViewTest, DraggingTheGizmoArrowMovesThePlaneAndUndoRestoresItExactly)
{
    // A plane facing the camera, off the origin, its frame X along world X.
    m_pTool->m_vOrigin = Vector3f(-0.25f, 0.125f, 0.5f);
    m_pTool->m_Committed = m_pTool->Current();
    const PlaneFrame before = m_pTool->Current();
    ASSERT_NO_FATAL_FAILURE(StartTool());
    const QPoint vArrow = FindXArrow();
    ASSERT_GE(vArrow.x(), 0) << "the gizmo's X arrow is drawn and picked right of the plane's origin";

    const int nPixels = 30;
    Drag(vArrow, nPixels);
    const float fLength =
        m_pViewScene->GetCamera()->PixelsToWorldLength(before.vOrigin, static_cast<float>(nPixels), true);
    ASSERT_GT(fLength, 0.0f);
    EXPECT_NEAR(m_pTool->m_vOrigin[0], before.vOrigin[0] + fLength, 1e-4f);
    EXPECT_NEAR(m_pTool->m_vOrigin[1], before.vOrigin[1], 1e-4f);
    EXPECT_NEAR(m_pTool->m_vOrigin[2], before.vOrigin[2], 1e-4f);
    EXPECT_EQ(m_pTool->m_mRotation, before.mRotation) << "an arrow drag only moves the plane";
    EXPECT_EQ(m_pTool->Count("EndInteraction"), 1);
    EXPECT_EQ(m_pUI->GetDragState(), PlaneFrameToolUI::Idle) << "the gizmo took the press, not the screen line";
    const PlaneFrame moved = m_pTool->Current();

    std::shared_ptr<ActionHistory> pHistory = MainContext()->GetToolManager()->GetActionHistory();
    ASSERT_TRUE(pHistory->CanUndo());
    pHistory->Undo(false);
    EXPECT_EQ(m_pTool->m_vOrigin, before.vOrigin);
    EXPECT_EQ(m_pTool->m_mRotation, before.mRotation);
    pHistory->Redo(false);
    EXPECT_EQ(m_pTool->m_vOrigin, moved.vOrigin);
    EXPECT_EQ(m_pTool->m_mRotation, moved.mRotation);
}

TEST_F(SimpleCutToolViewTest, FlipArrowTurnsThePlaneHalfAboutFrameYAndTwiceRestoresIt)
{
    // A plane seen edge on: frame X away from the camera, Y along world X, the
    // normal Z down world -Y. The handle sits 100 px out along X and back
    // along Y (left of the origin), its flip arrow along -Z (up the screen).
    m_pTool->m_mRotation = Wm4::Matrix3f(Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, -1, 0), true);
    const float s = m_pViewScene->GetCamera()->PixelsToWorldLength(Vector3f(0, 0, 0), 100.0f, true);
    m_pTool->m_vOrigin = Vector3f(0.5f * s, -0.25f, 0.0f);
    m_pTool->m_Committed = m_pTool->Current();
    const PlaneFrame before = m_pTool->Current();
    const xgm::Frame3f frameBefore = m_pTool->ITransformable_GetFrame();
    ASSERT_NEAR((frameBefore.GetAxis(2) - Vector3f(0, -1, 0)).Length(), 0.0f, 1e-6f) << "rotation columns are the axes";
    ASSERT_NO_FATAL_FAILURE(StartTool());
    ASSERT_NE(m_pUI->GetSideWidget(), nullptr);
    QWidget* pViewport = m_pView->viewport();

    QPoint vFlip = FindFlipArrow();
    ASSERT_GE(vFlip.x(), 0) << "the flip arrow is drawn beside the plane";
    EXPECT_LT(vFlip.x(), Width / 2) << "the handle sits left of the plane's origin";

    // Pressed on the arrow and released off it: nothing changes.
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vFlip);
    const QPoint vOff(Width - 5, Height - 5);
    QMouseEvent move(QEvent::MouseMove, vOff, pViewport->mapToGlobal(vOff), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vOff);
    EXPECT_EQ(m_pTool->ChangeCount(), 0);
    EXPECT_EQ(m_pUI->GetDragState(), PlaneFrameToolUI::Idle) << "the handle took the press, not the screen line";

    QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, vFlip);
    ASSERT_EQ(m_pTool->Count("SetRotation"), 1);
    const xgm::Frame3f flipped = m_pTool->ITransformable_GetFrame();
    for (int i = 0; i < 3; ++i) {
        const float fSign = i == 1 ? 1.0f : -1.0f;
        EXPECT_NEAR((flipped.GetAxis(i) - frameBefore.GetAxis(i) * fSign).Length(), 0.0f, 1e-6f) << "axis " << i;
    }
    EXPECT_EQ(m_pTool->m_vOrigin, before.vOrigin);

    // The arrow now points down the screen; clicked again, the frame is back exactly.
    vFlip = FindFlipArrow();
    ASSERT_GE(vFlip.x(), 0);
    QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, vFlip);
    EXPECT_EQ(m_pTool->Count("SetRotation"), 2);
    EXPECT_EQ(m_pTool->m_mRotation, before.mRotation);
    EXPECT_EQ(m_pTool->m_vOrigin, before.vOrigin);
}

}  // namespace
}  // namespace fc
