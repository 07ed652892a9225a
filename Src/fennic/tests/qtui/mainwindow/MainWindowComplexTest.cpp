// Generate Complex and Filter Complex in the real main window, started from
// the edit palette as a user does: the interior-surface panel with its
// Auto-Generate button and Accept, the complex object listed in the object
// browser beside the hidden box, its exterior extracted, and two Ctrl+Z that
// bring the box back alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

using fc::MainWindow;

class ComplexWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    static fc::UIManager* UI() { return fc::UIManager::GetInstance(); }

    // A shown window with one closed box "Box", selected; one undo step.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        // As start-up does: the UI manager's action bar and panels, then the
        // full menu bar of a window with a model.
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pBox = fc::test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), 4);
        m_pScene->AddSceneObject(m_pBox, false);
        m_pScene->SetObjectName(m_pBox, L"Box", true);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pBox, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        m_pWindow->ShowObjectBrowser();
        QApplication::processEvents();
    }

    // The button of the current panels whose property or name matches.
    static QPushButton* PanelButton(const char* pObjectName, int nToolId = 0)
    {
        for (QWidget* pPanel : UI()->GetPanelWidgets()) {
            for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
                const bool bNamed = pObjectName != nullptr && pButton->objectName() == QLatin1String(pObjectName);
                const bool bTool = nToolId != 0 && pButton->property("fcToolId").toInt() == nToolId;
                if ((bNamed || bTool) && pButton->isVisible() && pButton->isEnabled()) {
                    return pButton;
                }
            }
        }
        return nullptr;
    }

    // Opens the edit palette with its category button and presses the row of
    // the tool.
    void StartFromPalette(int nToolId)
    {
        ASSERT_NE(UI()->GetEditButton(), nullptr);
        UI()->GetEditButton()->click();
        QApplication::processEvents();
        QPushButton* pRow = PanelButton(nullptr, nToolId);
        ASSERT_NE(pRow, nullptr) << "no enabled palette row for tool " << nToolId;
        QTest::mouseClick(pRow, Qt::LeftButton);
        QApplication::processEvents();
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

    void Draw() { Window()->GetGraphicsView()->viewport()->repaint(); }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pBox;
};

TEST_F(ComplexWindowTest, GenerateThenFilterComplexAndTwoUndosBringTheBoxBackAlone)
{
    REQUIRE_DISPLAY();
    Prepare();
    const unsigned nBoxTriangles = m_pBox->GetSurface()->GetMesh()->GetTriangleCount();

    // Generate Complex: its panel, Auto-Generate, Accept.
    StartFromPalette(fc::CreateInteriorSurfaceTool::TypeID);
    auto pTool = std::dynamic_pointer_cast<fc::CreateInteriorSurfaceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(UI()->GetPanelMode(), 38);
    Draw();
    QPushButton* pAutoGenerate = PanelButton("AutoGenerateButton");
    ASSERT_NE(pAutoGenerate, nullptr);
    EXPECT_EQ(pAutoGenerate->text(), QString("Auto-Generate"));
    QTest::mouseClick(pAutoGenerate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(pTool->GetResult(), nullptr);
    QPushButton* pAccept = PanelButton("AcceptButton");
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);

    const auto pComplex = std::dynamic_pointer_cast<fc::NonManifoldMeshSO>(m_pScene->FindObjectByName(L"Box (complex)"));
    ASSERT_NE(pComplex, nullptr);
    EXPECT_EQ(pComplex->GetSurface()->GetMesh()->GetTriangleCount(), nBoxTriangles);
    EXPECT_FALSE(m_pBox->IsVisible());
    EXPECT_EQ(BrowserNames(), (std::vector<QString>{"Box", "Box (complex)"}));

    // Filter Complex on the complex object.
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pComplex, false, false);
    StartFromPalette(72);
    QApplication::processEvents();
    Draw();
    const auto pExterior = m_pScene->FindObjectByName(L"Box (complex) (exterior)");
    ASSERT_NE(pExterior, nullptr);
    EXPECT_EQ(m_pScene->GetSelection(), fc::Scene::ObjectList{pExterior});
    EXPECT_FALSE(pComplex->IsVisible());
    EXPECT_EQ(BrowserNames(), (std::vector<QString>{"Box", "Box (complex)", "Box (complex) (exterior)"}));

    // Two Ctrl+Z: the box alone, shown again.
    for (int i = 0; i < 2; ++i) {
        QTest::keySequence(Window(), QKeySequence::Undo);
        QApplication::processEvents();
    }
    Draw();
    EXPECT_EQ(m_pScene->GetObjects(), fc::Scene::ObjectList{m_pBox});
    EXPECT_TRUE(m_pBox->IsVisible());
    EXPECT_EQ(BrowserNames(), (std::vector<QString>{"Box"}));
}

}  // namespace
