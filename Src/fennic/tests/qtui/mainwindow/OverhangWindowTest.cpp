// The overhang tool in the shown main window: O on a selected table starts
// it, the overhang panel's Generate Support button grows posts into the
// table, Ctrl+Z gives the scene back byte for byte, Ctrl+Y the supports, and
// Remove Support takes them all out as one undo step; Convert to Solid asks
// whether to make a new object and makes "<table> Support" as one step. Seen
// from below, a click on the underside adds a post as one undo step and a
// click on the post takes it away again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGLWidget>
#include <QKeySequence>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>


#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "OverhangTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "FileCommandTestUtil.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::MainWindow;

using Wm4::Vector3f;

class OverhangWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    QGLWidget* GL() { return Window()->GetGraphicsView()->GetGLWidget(); }

    std::vector<unsigned char> Frame() { return ReadViewFrame(); }
    // Looks at the target from the eye (Y up) and waits until two frames in a
    // row agree (the camera moves there over a few frames), at most 50.
    std::vector<unsigned char> LookAt(const Vector3f& vEye, const Vector3f& vTarget)
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(vEye, vTarget, Vector3f(0, 1, 0));
        std::vector<unsigned char> last = Frame();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            std::vector<unsigned char> next = Frame();
            if (next == last) {
                break;
            }
            last.swap(next);
        }
        return last;
    }
    // The view pixel (origin top left) that shows the world point.
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(static_cast<int>(std::floor(vScreen[0])), nHeight - 1 - static_cast<int>(std::floor(vScreen[1])));
    }
    void Click(const Vector3f& p)
    {
        QTest::mouseClick(Window()->GetGraphicsView()->viewport(), Qt::LeftButton, Qt::NoModifier, PixelOf(p));
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(6, 3), 5.0f));
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // The enabled button of the overhang panel with the text.
    QAbstractButton* PanelButton(const QString& sText)
    {
        for (QAbstractButton* pButton : Window()->findChildren<QAbstractButton*>()) {
            if (pButton->text() == sText && pButton->isVisible()) {
                return pButton;
            }
        }
        return nullptr;
    }

    std::string State() const { return fc::test::SceneState(*m_pScene); }
    unsigned Triangles() const { return m_pObject->GetSurface()->GetMesh()->GetTriangleCount(); }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(OverhangWindowTest, OStartsTheToolGenerateAddsPostsConvertMakesASolidAndUndoRestores)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::string sBefore = State();
    const unsigned nBefore = Triangles();

    QTest::keyClick(Window(), Qt::Key_O);
    ASSERT_EQ(m_pManager->GetActiveToolType(), 59);
    auto pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTarget(), m_pObject);


    QAbstractButton* pGenerate = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pGenerate = PanelButton(QStringLiteral("[1] Generate Support"))) != nullptr, 5000);
    ASSERT_TRUE(pGenerate->isEnabled());
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    EXPECT_GT(Triangles(), nBefore);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    const std::string sWith = State();

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(Triangles(), nBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sWith);

    // Remove Support takes every post out in one step.
    QAbstractButton* pRemove = PanelButton(QStringLiteral("Remove Support"));
    ASSERT_NE(pRemove, nullptr);
    ASSERT_TRUE(pRemove->isEnabled());
    QTest::mouseClick(pRemove, Qt::LeftButton);
    EXPECT_EQ(Triangles(), nBefore);
    EXPECT_FALSE(pTool->HasSupportGeometry());
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sWith);

    // Convert to Solid asks first: Cancel changes nothing.
    fc::test::ScriptedBoxes boxes;
    QAbstractButton* pConvert = PanelButton(QStringLiteral("[2] Convert to Solid"));
    ASSERT_NE(pConvert, nullptr);
    ASSERT_TRUE(pConvert->isEnabled());
    boxes.qAnswers = {2};
    QTest::mouseClick(pConvert, Qt::LeftButton);
    ASSERT_EQ(boxes.vAsked.size(), 1u);
    EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Discard Existing Support?"));
    EXPECT_EQ(boxes.vAsked[0].vCaptions,
              (QStringList{QStringLiteral("New Object"), QStringLiteral("Replace Existing"), QStringLiteral("Cancel")}));
    EXPECT_EQ(State(), sWith);

    // New Object: "<table> Support" takes the posts, the table is bare, and
    // one Ctrl+Z brings the posts back.
    boxes.qAnswers = {0};
    QTest::mouseClick(pConvert, Qt::LeftButton);
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    auto pSolid = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().back());
    ASSERT_NE(pSolid, nullptr);
    EXPECT_EQ(pSolid->GetName(), m_pObject->GetName() + L" Support");
    EXPECT_GT(pSolid->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(Triangles(), nBefore);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(State(), sWith);
}

// The table's slab spans x, z 0..30 and y 15..20 (5 mm cells); its legs stand
// in the corners, so the middle of the underside is seen from below.
TEST_F(OverhangWindowTest, AClickOnTheUndersideAddsAPostAndAClickOnThePostTakesItAway)
{
    REQUIRE_DISPLAY();
    Prepare();
    Window()->GetGraphicsViewScene()->SetNavigationMode(0);
    const std::string sBare = State();
    const unsigned nBare = Triangles();
    QTest::keyClick(Window(), Qt::Key_O);
    auto pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);

    const Vector3f vUnder(15, 15, 12);

    // A click on the underside: a post down to the base, one undo step.
    LookAt(Vector3f(15, 2, 50), vUnder);
    Click(vUnder);
    EXPECT_GT(Triangles(), nBare);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    const std::string sPost = State();
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBare);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sPost);

    // A click on the post takes it away.
    LookAt(Vector3f(15, 2, 50), vUnder);
    Click(Vector3f(15, 8, 12));
    EXPECT_EQ(Triangles(), nBare);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sPost);
}

}  // namespace
