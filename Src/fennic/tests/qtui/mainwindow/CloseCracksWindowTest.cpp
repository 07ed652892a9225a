// Close Cracks from the Edit palette on models as users bring them. Two
// hemispheres a hair apart (their rims 0.002 from each other, as an
// exporter that split a part leaves them) have open edges but no boundary
// vertices at the same position: nothing welds, the user is told so in the
// window, and neither the scene nor the history changes. A seam of
// duplicated vertices at the same positions is closed, and one Ctrl+Z opens
// it again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::MainWindow;

class CloseCracksWindowTest : public fc::test::WindowTest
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

    // The window as start-up leaves it for editing.
    void ShowWindow()
    {
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pScene = m_pContext->GetScene();
        m_pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
        m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(m_pBoxes);
    }

    // The mesh written as a binary STL and opened as start-up opens a file,
    // the one object selected.
    std::shared_ptr<fc::MeshSO> OpenAsFile(const xgm::VFTriangleMesh& mesh)
    {
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/crack.stl");
        fc::test::WriteMeshSTL(sPath, mesh);
        EXPECT_EQ(Window()->OpenFileAtStartup(sPath, false), 1);
        EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
        if (m_pScene->GetObjects().size() != 1u) {
            return nullptr;
        }
        auto pObject = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects()[0]);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        QApplication::processEvents();
        return pObject;
    }

    // Edit on the action bar, then the palette's Close Cracks.
    void ClickCloseCracks()
    {
        fc::UIManager* pUI = UI();
        pUI->updateActionBarForActiveSelection();
        QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
        QApplication::processEvents();
        QPushButton* pRow = nullptr;
        for (QWidget* pPanel : pUI->GetPanelWidgets()) {
            for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
                if (pButton->text() == QStringLiteral("Close Cracks") && pButton->isVisible()) {
                    pRow = pButton;
                }
            }
        }
        ASSERT_NE(pRow, nullptr) << "the Edit palette shows Close Cracks";
        QTest::mouseClick(pRow, Qt::LeftButton);
        QApplication::processEvents();
        Window()->GetGraphicsView()->viewport()->repaint();
    }

    // The text of the program's tip box, or an empty text when none is shown.
    static QString ShownTip()
    {
        QWidget* pTip = UI()->GetToolTip();
        if (pTip == nullptr || !pTip->isVisible()) {
            return QString();
        }
        const QList<QLabel*> vLabels = pTip->findChildren<QLabel*>();
        return vLabels.isEmpty() ? QString() : vLabels.front()->text();
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::test::RecordingErrorBoxes> m_pBoxes;
};

// The crack a user met: the two halves of a 40 x 60 sphere of radius 10,
// 0.002 apart, opened from an STL file.
TEST_F(CloseCracksWindowTest, ACrackWithNothingToWeldIsReportedAndChangesNothing)
{
    REQUIRE_DISPLAY();
    ShowWindow();
    xgm::VFTriangleMesh file;
    usermodels::AddCrackedSphere(file, 0.002f);
    const std::shared_ptr<fc::MeshSO> pObject = OpenAsFile(file);
    ASSERT_NE(pObject, nullptr);
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    ASSERT_EQ(mesh.CountOpenEdges(), 120u) << "two rims of 60 edges";
    const unsigned nVertices = mesh.GetVertexCount();
    const std::string sBefore = fc::test::SceneState(*m_pScene);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    const uint32_t nHistorySize = pHistory->GetSize(), nHistoryPosition = pHistory->GetPosition();

    ClickCloseCracks();

    const QString sTip = ShownTip();
    std::string sSaid = sTip.toStdString();
    for (const std::string& sBox : m_pBoxes->vShown) {
        sSaid += " | " + sBox;
    }
    EXPECT_NE(sSaid.find("no cracks to close"), std::string::npos) << "said: " << sSaid;
    EXPECT_NE(sSaid.find("open edges"), std::string::npos) << "said: " << sSaid;
    EXPECT_FALSE(m_pContext->GetToolManager()->HasActiveTool()) << "no tool is left running";
    EXPECT_EQ(mesh.CountOpenEdges(), 120u);
    EXPECT_EQ(mesh.GetVertexCount(), nVertices);
    EXPECT_EQ(fc::test::SceneState(*m_pScene), sBefore);
    EXPECT_EQ(pHistory->GetSize(), nHistorySize) << "nothing recorded";
    EXPECT_EQ(pHistory->GetPosition(), nHistoryPosition);
}

// A seam of duplicated vertices (the same sphere with no gap, as a reader
// that does not weld leaves it): Close Cracks closes it, says nothing is
// wrong, and one Ctrl+Z gives the open seam back.
TEST_F(CloseCracksWindowTest, ASeamOfDuplicatedVerticesClosesAndOneUndoOpensIt)
{
    REQUIRE_DISPLAY();
    ShowWindow();
    auto* pMesh = new xgm::VFTriangleMesh();
    usermodels::AddCrackedSphere(*pMesh, 0.0f);
    const std::shared_ptr<fc::MeshSO> pObject = AddSelectedMesh(pMesh);
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    ASSERT_EQ(mesh.CountOpenEdges(), 120u);
    const unsigned nVertices = mesh.GetVertexCount();
    const unsigned nTriangles = mesh.GetTriangleCount();

    ClickCloseCracks();

    EXPECT_FALSE(ShownTip().contains(QStringLiteral("no cracks to close"))) << ShownTip().toStdString();
    EXPECT_FALSE(m_pContext->GetToolManager()->HasActiveTool());
    EXPECT_EQ(mesh.CountOpenEdges(), 0u) << "the seam is closed";
    EXPECT_EQ(mesh.GetVertexCount(), nVertices - 60u) << "the 60 rim vertices of one half merged";
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles);
    EXPECT_EQ(usermodels::CountShells(mesh), 1);

    QTest::keyClick(Window(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(mesh.CountOpenEdges(), 120u) << "one undo opens the seam again";
    EXPECT_EQ(mesh.GetVertexCount(), nVertices);
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles);
}

}  // namespace
