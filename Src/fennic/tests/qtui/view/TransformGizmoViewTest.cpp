// The transform gizmo in a shown 3D view: a tool UI places it in its widget
// set, the view draws it in the on-top pass, and a QTest drag of its X arrow
// moves a recording target by the world length that the view's camera gives
// the dragged pixels, unsnapped or snapped to step / ticks with the label.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ManagerTestUtil.h"
#include "ToolUITestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "../../libgui/widgets/TransformGizmoTestUtil.h"
#include "sys/Config.h"

namespace fc {
namespace {

using test::RecordingTransformable;
using test::RecordingUI;
using test::UseBase;

class TransformGizmoViewTest : public test::ViewTest
{
protected:
    void StartGizmo(bool bSnapping)
    {
        Config* pConfig = Config::GetInstance();
        pConfig->SetEnableTransformSnapping(bSnapping);
        pConfig->SetEnableTransformAbsoluteSnapping(false);
        pConfig->SetTransformTranslateSnapTicks(4);
        // The view's far plane follows the scene's bounds: an empty scene reports these.
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        m_pViewScene->SetCameraLookAt(Wm4::Vector3f(0, 0, 10), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));

        std::shared_ptr<SceneUIContext> pContext = MainContext();
        std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
        test::ToolSpec spec;
        spec.nType = test::kOffsetTool;
        pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(spec.nType));
        pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(spec.nType),
                                                     std::make_shared<test::FakeBuilder>(spec, nullptr));
        auto pShared = std::make_shared<RecordingUI::Shared>();
        pShared->pLog = &m_vLog;
        pShared->answers = test::Answers{{{"Down", UseBase}, {"Key", UseBase}}};
        pShared->onBind = [this](RecordingUI& ui) {
            m_pGizmo = std::make_shared<TransformManipWidget>();
            m_pGizmo->SetCamera(m_pViewScene->GetCamera());
            m_pGizmo->SetSnapStep(1.0f);
            m_pGizmo->SetTarget(m_pTarget);
            m_pGizmo->HandleReleasedSignal.Connect([this](int n) { m_vReleased.push_back(n); });
            ui.GetWidgetSet()->AddWidget(m_pGizmo);
        };
        pContext->GetToolManagerInputHandler()->RegisterToolUI(static_cast<unsigned int>(spec.nType),
                                                               std::make_shared<RecordingUI>(pShared));
        ASSERT_NE(pManager->ActivateTool(static_cast<unsigned int>(spec.nType), {}, nullptr, nullptr, false), nullptr);
        ASSERT_NE(m_pGizmo, nullptr);
        Frame();
    }

    // The first pixel right of the centre row's start that picks the X arrow.
    QPoint FindXArrow()
    {
        Wm4::Vector2f vScreen;
        m_pViewScene->GetCamera()->WorldToScreen(Wm4::Vector3f(0, 0, 0), vScreen);
        const int y = Height - 1 - static_cast<int>(vScreen[1]);
        for (int x = static_cast<int>(vScreen[0]) + 8; x < Width; ++x) {
            if (m_pGizmo->PickHandle(Wm4::Vector2f(static_cast<float>(x), static_cast<float>(y))) ==
                TransformManipWidget::XArrow) {
                return QPoint(x + 5, y);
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
        m_DuringDrag = Frame();
        m_vLabels.clear();
        for (const auto& label : m_pGizmo->GetGeometry().GetLabels()) {
            m_vLabels.push_back(label.text);
        }
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vTo);
    }

    // World length of n pixels at the gizmo's depth, by the view's camera.
    float PixelLength(int nPixels) const
    {
        return m_pViewScene->GetCamera()->PixelsToWorldLength(Wm4::Vector3f(0, 0, 0), static_cast<float>(nPixels),
                                                              true);
    }

    test::CallLog m_vLog;
    std::shared_ptr<RecordingTransformable> m_pTarget = std::make_shared<RecordingTransformable>();
    std::shared_ptr<TransformManipWidget> m_pGizmo;
    std::vector<int> m_vReleased;
    std::vector<std::string> m_vLabels;
    test::Pixels m_DuringDrag;
};

TEST_F(TransformGizmoViewTest, DraggingTheXArrowMovesTheTargetByThePixelsWorldLength)
{
    StartGizmo(false);
    const QPoint vArrow = FindXArrow();
    ASSERT_GE(vArrow.x(), 0) << "the X arrow is drawn and picked right of the centre";
    const int nPixels = 30;
    Drag(vArrow, nPixels);
    const float fExpected = PixelLength(nPixels);
    EXPECT_GT(fExpected, 0.0f);
    EXPECT_NEAR(m_pTarget->m_vOrigin[0], fExpected, 1e-4f);
    EXPECT_NEAR(m_pTarget->m_vOrigin[1], 0.0f, 1e-4f);
    EXPECT_NEAR(m_pTarget->m_vOrigin[2], 0.0f, 1e-4f);
    EXPECT_TRUE(m_vLabels.empty()) << "no label without snapping";
    EXPECT_EQ(m_pTarget->Count("EndInteraction"), 1);
    EXPECT_EQ(m_vReleased, std::vector<int>{TransformManipWidget::XArrow});

    // The dragged arrow is drawn in its active red where it now lies.
    Wm4::Vector2f vScreen;
    m_pViewScene->GetCamera()->WorldToScreen(Wm4::Vector3f(fExpected + 0.3f * m_pGizmo->GetPixelSize() * 70, 0, 0),
                                             vScreen);
    bool bRed = false;
    for (int dy = -2; dy <= 2; ++dy) {
        const std::array<int, 3> c = m_DuringDrag.At(static_cast<int>(vScreen[0]), static_cast<int>(vScreen[1]) + dy);
        bRed = bRed || (c[0] > c[1] + 60 && c[0] > c[2] + 60);
    }
    EXPECT_TRUE(bRed);
}

TEST_F(TransformGizmoViewTest, WithRelativeSnappingTheMoveIsRoundedToStepOverTicksAndLabelled)
{
    StartGizmo(true);
    const QPoint vArrow = FindXArrow();
    ASSERT_GE(vArrow.x(), 0);
    const int nPixels = 30;
    const float fFree = PixelLength(nPixels);
    // Step 1 over 4 ticks: the nearest quarter (the free length must not sit on a half quarter).
    const float fSnapped = std::round(fFree / 0.25f) * 0.25f;
    ASSERT_GT(std::fabs(std::fmod(fFree, 0.25f) - 0.125f), 0.01f);
    Drag(vArrow, nPixels);
    EXPECT_NEAR(m_pTarget->m_vOrigin[0], fSnapped, 1e-4f);
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(fSnapped));
    EXPECT_EQ(m_vLabels, std::vector<std::string>{text});
    EXPECT_EQ(m_pTarget->Count("EndInteraction"), 1);
}

}  // namespace
}  // namespace fc
