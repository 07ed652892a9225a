// The overhang tool in the shown main window: O on a selected table starts
// it, the overhang panel's Generate Support button grows posts into the
// table, Ctrl+Z gives the scene back byte for byte, Ctrl+Y the supports, and
// Remove Support takes them all out as one undo step.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeySequence>
#include <QTest>

#include <memory>
#include <string>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "OverhangTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using fc::MainWindow;

class OverhangWindowTest : public fc::test::WindowTest
{
protected:
    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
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

TEST_F(OverhangWindowTest, OStartsTheToolGenerateAddsPostsAndUndoRestoresTheScene)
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
}

}  // namespace
