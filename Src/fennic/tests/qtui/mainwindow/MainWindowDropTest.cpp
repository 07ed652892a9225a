// The drop tool in the real main window, started on a ball with an open
// disc part the way the part library starts it (a decal made on the ball,
// the part handed over before activation): its panel edits the tool, the
// pasted disc shows where the decal sits, a drag of the gizmo's move handle
// carries the preview along, Enter accepts the paste into the ball and
// Ctrl+Z gives the ball back.

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "DropTestKit.h"
#include "SceneGraph/Camera.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/parts/DropToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "qtui/UIManager.h"
#include "qtui/panels/fcDragDropProperties.h"
#include "qtui/widgets/QDraggableDoubleSpinBox.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

class DropWindowTest : public fc::test::WindowTest
{
protected:
    void Prepare()
    {
        fc::MainWindow* pWindow = Window();
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pBall = fc::test::MakeIcosphereObject(3, 1.0f, Vector3f::ZERO);
        m_pScene->AddSceneObject(m_pBall, false);
        m_pScene->SetObjectName(m_pBall, L"Ball", true);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pBall, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    std::string BallState() const { return fc::test::ObjectContentStates(*m_pScene).at(m_pBall->GetID()); }

    // The centre (view pixels, origin top left) of the pixels that differ
    // between two frames; false when too few differ.
    bool ChangedCentre(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, Vector2f& vCentre,
                       size_t& nChanged)
    {
        const QWidget* pView = Window()->GetGraphicsView()->viewport();
        const int w = pView->width(), h = pView->height();
        double sx = 0, sy = 0;
        nChanged = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t k = (static_cast<size_t>(y) * w + x) * 4;
                if (k + 3 >= a.size() || k + 3 >= b.size()) {
                    continue;
                }
                bool bChanged = false;
                for (int c = 0; c < 3; ++c) {
                    bChanged = bChanged || std::abs(int(a[k + c]) - int(b[k + c])) > 24;
                }
                if (bChanged) {
                    sx += x;
                    sy += h - 1 - y;
                    ++nChanged;
                }
            }
        }
        if (nChanged < 50) {
            return false;
        }
        vCentre = Vector2f(static_cast<float>(sx / nChanged), static_cast<float>(sy / nChanged));
        return true;
    }

    // The decal's origin in view pixels, origin top left.
    QPoint DecalPoint(const std::shared_ptr<fc::DecalSO>& pDecal)
    {
        Vector2f p;
        m_pManager->GetCamera()->WorldToScreen(pDecal->GetFrame().GetOrigin(), p);
        const int h = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(static_cast<int>(p.X() + 0.5f), h - static_cast<int>(p.Y() + 0.5f));
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pBall;
};

TEST_F(DropWindowTest, TheGizmoMovesThePreviewEnterPastesAndCtrlZRestoresTheBall)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::string before = BallState();
    const std::vector<unsigned char> vPlain = ReadViewFrame();

    // The part library's way in: a decal on the ball facing the camera and
    // the part handed to the tool before it is activated.
    const Vector3f vEye = m_pManager->GetCamera()->GetEye();
    const Vector3f vAt = vEye / vEye.Length();
    const std::shared_ptr<fc::DecalSO> pDecal = m_pScene->AddDecalSO(m_pBall, false);
    fc::test::PartInitializer initializer(fc::test::MakeDiscPart(), vAt, 0.3f);
    const auto pTool = std::dynamic_pointer_cast<fc::DropTool>(
        m_pManager->ActivateTool(fc::DropTool::TypeID, {m_pBall, pDecal}, &initializer, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<fc::DropToolRenderer>(m_pContext->GetSceneRenderer()->GetToolRenderer(pTool)),
              nullptr);

    // The drop panel is shown and edits the tool.
    QWidget* pProperties = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    ASSERT_EQ(pProperties->findChildren<fcDragDropProperties*>().size(), 1);
    auto* pBend = pProperties->findChild<QDraggableDoubleSpinBox*>(QStringLiteral("bendSpinBox"));
    ASSERT_NE(pBend, nullptr);
    pBend->setValue(2.5);
    EXPECT_FLOAT_EQ(pTool->GetBend(), 2.5f);

    const std::vector<unsigned char> vPreview = ReadViewFrame();
    Vector2f vFirst;
    size_t nFirst = 0;
    ASSERT_TRUE(ChangedCentre(vPlain, vPreview, vFirst, nFirst)) << "the preview is drawn";
    const QPoint decalPoint = DecalPoint(pDecal);
    EXPECT_LT((vFirst - Vector2f(decalPoint.x(), decalPoint.y())).Length(), 40.0f)
        << "the preview sits at the decal";

    // The move handle carries decal and preview 60 pixels to the right.
    const Vector3f vOrigin = pDecal->GetFrame().GetOrigin();
    DragInView(decalPoint, decalPoint + QPoint(60, 0));
    EXPECT_GT((pDecal->GetFrame().GetOrigin() - vOrigin).Length(), 0.05f) << "the decal moved";
    const std::vector<unsigned char> vMoved = ReadViewFrame();
    Vector2f vSecond;
    size_t nSecond = 0;
    ASSERT_TRUE(ChangedCentre(vPlain, vMoved, vSecond, nSecond));
    EXPECT_GT(vSecond.X() - vFirst.X(), 20.0f) << "the pixels followed the drag";
    EXPECT_LT(std::abs(vSecond.Y() - vFirst.Y()), 20.0f);
    EXPECT_EQ(BallState(), before) << "nothing reaches the ball before accept";

    // Enter accepts: the disc is part of the ball, closed, in a region of its own.
    const size_t nGroups = fc::test::Groups(*m_pBall->GetSurface()->GetMesh()).size();
    QTest::keyClick(Window()->GetGraphicsView()->viewport(), Qt::Key_Return);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    const std::string after = BallState();
    EXPECT_NE(after, before);
    EXPECT_EQ(m_pBall->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
    EXPECT_EQ(fc::test::Groups(*m_pBall->GetSurface()->GetMesh()).size(), nGroups + 1);

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(BallState(), before);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(BallState(), after);
}

// The library panel's add request reaches the part list only while the drop
// tool runs; the list takes no action on it, so nothing visible changes.
TEST_F(DropWindowTest, AddToLibrarySignalsOnlyWhileTheDropToolRuns)
{
    REQUIRE_DISPLAY();
    Prepare();
    QSignalSpy spy(Window(), &fc::MainWindow::OnAddCurrentPartToLibrary);
    Window()->OnAddToLibrary();
    EXPECT_EQ(spy.count(), 0) << "no tool";
    const Vector3f vEye = m_pManager->GetCamera()->GetEye();
    const std::shared_ptr<fc::DecalSO> pDecal = m_pScene->AddDecalSO(m_pBall, false);
    fc::test::PartInitializer initializer(fc::test::MakeDiscPart(), vEye / vEye.Length(), 0.3f);
    ASSERT_NE(m_pManager->ActivateTool(fc::DropTool::TypeID, {m_pBall, pDecal}, &initializer, nullptr, false),
              nullptr);
    const std::string before = BallState();
    const size_t nObjects = m_pScene->GetObjects().size();
    Window()->OnAddToLibrary();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(BallState(), before);
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::DropTool::TypeID});
}

}  // namespace
