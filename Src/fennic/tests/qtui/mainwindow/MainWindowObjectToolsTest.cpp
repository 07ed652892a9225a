// The object tools in the real main window: the builders the window registers
// at start-up, Separate Shells by Shift+Y on a two-shell object among three
// with its shells listed in the object browser, Undo by its key, and
// Duplicate by Shift+C; Shift+Y on one closed box, which says there is
// nothing to separate and changes nothing; the Edit palette's Separate Shells on an object of
// two shells and on one of a single shell.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Brushes/AppendSurface.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/CombineTool.h"
#include "EditTools/DuplicateSOTool.h"
#include "EditTools/SeparateShellsTool.h"
#include "EditTools/SeparateTool.h"
#include "EditTools/WeldCracksTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::MainWindow;

class ObjectToolsWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window with three objects: "Left", "Pair" (two separate
    // boxes in one mesh) and "Right"; one undo step.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        auto pSurface = std::make_shared<xgm::GSurface>();
        for (float x : {0.0f, 3.0f}) {
            const auto pBox = fc::test::MakeGridBoxObject(Wm4::Vector3f(x, 0, 0), Wm4::Vector3f(x + 1, 1, 1), 2);
            fc::AppendSurface(*pSurface, *pBox->GetSurface(), nullptr, false, false);
        }
        m_pPair = std::make_shared<fc::MeshSO>();
        m_pPair->SetSurface(pSurface);
        m_pLeft = fc::test::MakeGridBoxObject(Wm4::Vector3f(-3, 0, 0), Wm4::Vector3f(-2, 1, 1), 2);
        m_pRight = fc::test::MakeGridBoxObject(Wm4::Vector3f(6, 0, 0), Wm4::Vector3f(7, 2, 1), 2);
        for (const auto& entry : {std::make_pair(m_pLeft, L"Left"), std::make_pair(m_pPair, L"Pair"),
                                  std::make_pair(m_pRight, L"Right")}) {
            m_pScene->AddSceneObject(entry.first, false);
            m_pScene->SetObjectName(entry.first, entry.second, true);
        }
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }
    void SelectOnly(const std::shared_ptr<fc::SceneObject>& pObject)
    {
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }
    std::vector<QString> BrowserNames() const
    {
        std::vector<QString> vNames;
        const fc::QSceneGraphWidget* pBrowser = m_pWindow->GetObjectBrowser();
        for (int i = 0; i < pBrowser->GetRowCount(); ++i) {
            vNames.push_back(pBrowser->GetRow(i)->GetName());
        }
        return vNames;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pLeft, m_pPair, m_pRight;
};

TEST_F(ObjectToolsWindowTest, TheWindowRegistersTheRealBuilders)
{
    REQUIRE_DISPLAY();
    Prepare();
    const fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
    EXPECT_NE(std::dynamic_pointer_cast<fc::CombineToolBuilder>(registry.FindBuilder(fc::ToolTypeId::Combine)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<fc::SeparateToolBuilder>(registry.FindBuilder(fc::ToolTypeId::Separate)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<fc::DuplicateSOToolBuilder>(registry.FindBuilder(fc::ToolTypeId::Duplicate)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<fc::WeldCracksToolBuilder>(registry.FindBuilder(fc::ToolTypeId::WeldCracks)),
              nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<fc::SeparateShellsToolBuilder>(registry.FindBuilder(fc::ToolTypeId::SeparateShells)),
        nullptr);
}

// Shift+Y on an object of one shell (a closed box) has nothing to separate:
// a box says so, and the scene stays as it was. On
// an object of two boxes it makes one object per box, and one Ctrl+Z gives
// the pair back.
TEST_F(ObjectToolsWindowTest, ShiftYSeparatesTheShellsOrSaysThereIsOneAndCtrlZBringsThePairBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    {
        SelectOnly(m_pLeft);
        const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
        fc::test::RecordingModalBoxes boxes;
        QTest::keyClick(Window(), Qt::Key_Y, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_EQ(boxes.vShown, (std::vector<std::string>{"Separate Shells / No multiple shells found."}));
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
        EXPECT_EQ(m_pScene->GetObjects().size(), 3u);
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
        EXPECT_EQ(m_pLeft->GetName(), L"Left");
    }
    SelectOnly(m_pPair);
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    ASSERT_EQ(before.size(), 3u);

    fc::test::RecordingModalBoxes boxes;
    QTest::keyClick(Window(), Qt::Key_Y, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.vShown.empty());
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(m_pScene->GetObjects().size(), 4u);
    EXPECT_EQ(m_pPair->GetName(), L"Pair (shell 1)");
    ASSERT_NE(m_pScene->FindObjectByName(L"Pair (shell 2)"), nullptr);
    m_pWindow->ShowObjectBrowser();
    QApplication::processEvents();
    EXPECT_EQ(BrowserNames(), (std::vector<QString>{"Left", "Pair (shell 1)", "Right", "Pair (shell 2)"}));

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(m_pScene->GetObjects().size(), 3u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
    EXPECT_EQ(m_pPair->GetName(), L"Pair");
    EXPECT_EQ(BrowserNames(), (std::vector<QString>{"Left", "Pair", "Right"}));
}

TEST_F(ObjectToolsWindowTest, ShiftCNamesTheCopy)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectOnly(m_pRight);
    QTest::keyClick(Window(), Qt::Key_C, Qt::ShiftModifier);
    QApplication::processEvents();
    const auto pCopy = m_pScene->FindObjectByName(L"Right (copy)");
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(m_pScene->GetSelection(), fc::Scene::ObjectList{pCopy});
    EXPECT_EQ(m_pScene->GetObjects().size(), 4u);
}

// Separate Shells from the Edit palette on the object selected in the
// browser: an object of two shells becomes one object per shell in one undo
// step; an object of one shell is left as it is, and a box says why.
TEST_F(ObjectToolsWindowTest, TheEditPalettesSeparateShellsMakesOneObjectPerShellOrSaysWhyNot)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    Prepare();
    struct Row {
        const char* pName;
        bool bPair;         // else "Left", one shell
        size_t nObjects;    // after the click
    };
    const Row rows[] = {{"two shells", true, 4}, {"one shell", false, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        SelectOnly(row.bPair ? m_pPair : m_pLeft);
        const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
        fc::test::RecordingModalBoxes boxes;
        QPushButton* pButton = EditPaletteButton(QStringLiteral("Separate Shells"));
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->isEnabled());
        pButton->click();
        EXPECT_EQ(m_pScene->GetObjects().size(), row.nObjects);
        if (!row.bPair) {
            EXPECT_EQ(boxes.vShown, (std::vector<std::string>{"Separate Shells / No multiple shells found."}));
            EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
            continue;
        }
        EXPECT_TRUE(boxes.vShown.empty());
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
        QTest::keySequence(Window(), QKeySequence::Undo);
        EXPECT_EQ(m_pScene->GetObjects().size(), 3u) << "one Ctrl+Z gives the one object back";
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
        QTest::keySequence(Window(), QKeySequence::Redo);
        EXPECT_EQ(m_pScene->GetObjects().size(), 4u);
        QTest::keySequence(Window(), QKeySequence::Undo);
        ASSERT_EQ(m_pScene->GetObjects().size(), 3u);
    }
}

}  // namespace
