// The units tool in the real main window: U starts it on a cube seen from
// above, two drags across the top face make two dimensions whose handles are
// read back from the drawn frame (7 pixels in radius at the depth of the
// scene origin, 10.5 for the active one), a target of twice the active
// dimension's length typed into the "Set From Measurements" panel doubles the
// world size at once, and Ctrl+Z takes it back.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "tools/Dimension.h"
#include "tools/DimensionMarkup.h"
#include "tools/UnitsTool.h"

namespace {

using fc::test::KeepBackBuffer;
using Wm4::Vector2f;
using Wm4::Vector3f;

class UnitsWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // The 3D drawing alone (the widgets laid over the view hidden), read
    // back; rows from the bottom.
    std::vector<unsigned char> Frame()
    {
        std::vector<QGraphicsItem*> vHidden;
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            if (pItem->isVisible()) {
                pItem->hide();
                vHidden.push_back(pItem);
            }
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        KeepBackBuffer(pWidget);
        Window()->Invalidate3DView();
        Viewport()->repaint();
        pWidget->makeCurrent();
        m_nWidth = pWidget->width();
        m_nHeight = pWidget->height();
        std::vector<unsigned char> v(static_cast<size_t>(m_nWidth) * m_nHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        for (QGraphicsItem* pItem : vHidden) {
            pItem->show();
        }
        return v;
    }

    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }

    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int k = 1; k <= 4; ++k) {
            const QPoint p = from + (to - from) * k / 4;
            QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &move);
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // The vertical extent, in pixels, of what differs from the cube's face
    // colour in the columns about the point's image: the handle's diameter.
    float HandleDiameter(const std::vector<unsigned char>& v, const Vector3f& p)
    {
        Wm4::Vector2f s;
        m_pCamera->WorldToScreen(p, s);
        const int cx = static_cast<int>(std::lround(s[0]));
        const int cy = static_cast<int>(std::lround(s[1]));
        auto at = [&](int x, int y) { return &v[(static_cast<size_t>(y) * m_nWidth + x) * 4]; };
        // The face's colour a little away from the handle, off the line.
        const unsigned char* pFace = at(cx, cy + 40);
        auto differs = [&](int x, int y) {
            const unsigned char* q = at(x, y);
            return std::abs(q[0] - pFace[0]) + std::abs(q[1] - pFace[1]) + std::abs(q[2] - pFace[2]) > 40;
        };
        int nLow = cy, nHigh = cy;
        for (int x = cx - 2; x <= cx + 2; ++x) {
            for (int y = cy - 30; y <= cy + 30; ++y) {
                if (differs(x, y)) {
                    nLow = std::min(nLow, y);
                    nHigh = std::max(nHigh, y);
                }
            }
        }
        return static_cast<float>(nHigh - nLow + 1);
    }

    // The radius in pixels that a handle of nPixels at the scene origin's depth has at p.
    float ExpectedRadius(const Vector3f& p, float nPixels) const
    {
        const float fWorld = m_pCamera->PixelsToWorldLength(Vector3f(0, 0, 0), 100.0f, true) / 100.0f * nPixels;
        return fWorld / (m_pCamera->PixelsToWorldLength(p, 100.0f, true) / 100.0f);
    }

    std::shared_ptr<xgm::Camera> m_pCamera;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

TEST_F(UnitsWindowTest, UDimensionsOnACubeAndATypedTargetRescaleTheWorldUntilUndone)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    ShowForEditing(false);
    const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext();
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
    auto pCube = fc::test::MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 4);
    pScene->AddSceneObject(pCube, false);
    pContext->GetActionHistory()->PushInteractionGuard();
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    // From above: the top face (y = 1) fills the middle of the view.
    pScene3D->SetCameraLookAt(Vector3f(0, 6, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -1));
    m_pCamera = pScene3D->GetCamera();
    Viewport()->repaint();

    QTest::keyClick(pWindow, Qt::Key_U);
    const auto pTool = std::dynamic_pointer_cast<fc::UnitsTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(pManager->ActiveToolUsesAcceptCancel());
    QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pSection, nullptr);
    fcStandardToolProperties* pMeasurements = nullptr;
    QStringList vTitles;
    for (fcStandardToolProperties* pPanel : pSection->findChildren<fcStandardToolProperties*>()) {
        vTitles << pPanel->GetHeader()->title();
        if (pPanel->GetHeader()->title() == QString("Set From Measurements")) {
            pMeasurements = pPanel;
        }
    }
    EXPECT_EQ(vTitles, (QStringList{"Dimensions", "Set From Measurements"}));
    ASSERT_NE(pMeasurements, nullptr);

    // Two drags across the top face, 30 pixels apart.
    const QPoint c(Viewport()->width() / 2, Viewport()->height() / 2);
    Drag(c + QPoint(-50, -30), c + QPoint(50, -30));
    Drag(c + QPoint(-50, 30), c + QPoint(50, 30));
    const auto& vDimensions = pTool->GetDimensionMarkup()->GetDimensions();
    ASSERT_EQ(vDimensions.size(), 2u);
    const std::shared_ptr<fc::Dimension> pFirst = vDimensions.front();
    const std::shared_ptr<fc::Dimension> pActive = vDimensions.back();
    EXPECT_EQ(pTool->GetDimensionMarkup()->GetActiveDimension(), pActive);
    EXPECT_NEAR(pActive->pointA[1], 1.0f, 1e-3f);
    EXPECT_NEAR(pActive->pointB[1], 1.0f, 1e-3f);

    const std::vector<unsigned char> v = Frame();
    EXPECT_NEAR(HandleDiameter(v, pFirst->pointA) / 2.0f, ExpectedRadius(pFirst->pointA, 7.0f), 1.5f);
    EXPECT_NEAR(HandleDiameter(v, pActive->pointB) / 2.0f, ExpectedRadius(pActive->pointB, 10.5f), 1.5f);

    // A target of twice the active dimension's length doubles the world size.
    const xgm::XForm3d before = pScene->GetSceneTransform();
    const float fWorldX = pTool->GetWorldDimension(0);
    const float fLength = static_cast<float>(pTool->GetWorldLength(*pActive));
    auto* pEntry = qobject_cast<QNumericLineEditWithLabel*>(pMeasurements->GetParamWidgets().at(1)->m_pWidget.data());
    ASSERT_NE(pEntry, nullptr);
    pEntry->lineEdit()->setText(QString::number(2.0 * fLength, 'f', 6));
    QTest::keyClick(pEntry->lineEdit(), Qt::Key_Return);
    EXPECT_NEAR(pTool->GetWorldDimension(0), 2.0f * fWorldX, 1e-3f * fWorldX);
    EXPECT_NEAR(pTool->GetWorldLength(*pActive), 2.0 * fLength, 1e-3 * fLength);

    // The entry lets the focus go, so that Ctrl+Z reaches the window.
    pEntry->lineEdit()->clearFocus();
    Viewport()->setFocus();
    QTest::keySequence(pWindow, QKeySequence::Undo);
    EXPECT_EQ(pScene->GetSceneTransform().GetScale(), before.GetScale());
    EXPECT_EQ(pScene->GetSceneTransform().GetTranslation(), before.GetTranslation());
    EXPECT_NEAR(pTool->GetWorldDimension(0), fWorldX, 1e-5f * fWorldX);
}

}  // namespace
