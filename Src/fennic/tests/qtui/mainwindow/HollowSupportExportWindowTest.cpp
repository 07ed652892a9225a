// A ball made ready for printing in the shown main window, as a user does
// it: the Edit palette's Hollow with Generate Holes and Accept, O and the
// overhang panel's Generate Support, then File > Export to a name ending in
// .stl. No support post starts or ends inside the cavity, the outside keeps
// its posts, and the exported file is one binary STL solid that our reader,
// admesh and PrusaSlicer's command line read (each where installed).

#include <cstdio>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QGLWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <iostream>
#include <memory>
#include <string>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/HollowTool.h"
#include "EventualAssert.h"
#include "FileCommandTestUtil.h"
#include "Operators/OverhangTracker.h"
#include "OutsideMeshTools.h"
#include "OverhangTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "fabrication/SupportPostGraph.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

class HollowSupportExportWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pScene->SetUnits(3, false);
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 20.0f;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 32;
        auto pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        m_pBall = std::make_shared<fc::MeshSO>();
        m_pBall->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        m_pScene->AddSceneObject(m_pBall, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pBall, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 0, 120), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        pWindow->GetGraphicsView()->viewport()->repaint();
    }

    // The button with the text or object name among the widget's children
    // (only a shown one with bShown).
    static QAbstractButton* FindButton(QWidget* pParent, const QString& sTextOrName, bool bShown = false)
    {
        for (QAbstractButton* pButton : pParent->findChildren<QAbstractButton*>()) {
            if ((pButton->text() == sTextOrName || pButton->objectName() == sTextOrName) &&
                (!bShown || pButton->isVisible())) {
                return pButton;
            }
        }
        return nullptr;
    }

    // The action of the menu bar's menu with the texts (mnemonics ignored).
    QAction* MenuAction(const QString& sMenu, const QString& sAction)
    {
        for (QAction* pMenuAction : Window()->menuBar()->actions()) {
            if (pMenuAction->menu() == nullptr || pMenuAction->text().remove(QLatin1Char('&')) != sMenu) {
                continue;
            }
            for (QAction* pAction : pMenuAction->menu()->actions()) {
                if (pAction->text().remove(QLatin1Char('&')) == sAction) {
                    return pAction;
                }
            }
        }
        return nullptr;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pBall;
};

// Generate Support from the panel lifts the ball onto the ground, so the
// inner shell kept from the hollowing is moved with it before the posts are
// counted against it.
TEST_F(HollowSupportExportWindowTest, HollowedBallGetsSupportsOnlyOutsideAndExportsOneBinarySolid)
{
    REQUIRE_DISPLAY();
    Prepare();
    fc::UIManager* pUI = fc::UIManager::GetInstance();

    // Hollow from the Edit palette, a coarse shell, holes generated, Accept.
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    QAbstractButton* pRow = FindButton(vPalette.back(), QStringLiteral("Hollow"));
    ASSERT_NE(pRow, nullptr);
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pHollow = std::dynamic_pointer_cast<fc::HollowTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pHollow, nullptr);
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    pHollow->GetParameterSet()->SetIntValue(fc::HollowTool::kSolidResolution, 40);
    pHollow->GetParameterSet()->SetIntValue(fc::HollowTool::kMeshResolution, 40);
    QAbstractButton* pUpdate = FindButton(pProperties, QStringLiteral("Update Hollow"));
    ASSERT_NE(pUpdate, nullptr);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    QAbstractButton* pHoles = FindButton(pProperties, QStringLiteral("Generate Holes"));
    ASSERT_NE(pHoles, nullptr);
    QTest::mouseClick(pHoles, Qt::LeftButton);
    ASSERT_FALSE(pHollow->GetHoles().empty());
    const std::shared_ptr<xgm::GSurface> pInner = pHollow->GetResult();
    ASSERT_NE(pInner, nullptr);
    xgm::VFTriangleMesh innerShell(*pInner->GetMesh());
    ASSERT_GT(innerShell.GetTriangleCount(), 0u);
    QAbstractButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    ASSERT_EQ(m_pManager->GetActiveTool(), nullptr);
    const unsigned nHollowed = m_pBall->GetSurface()->GetMesh()->GetTriangleCount();

    // O, then the panel's Generate Support.
    Window()->GetGraphicsViewScene()->SetNavigationMode(0);
    QTest::keyClick(Window(), Qt::Key_O);
    const auto pOverhang = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pOverhang, nullptr);
    QAbstractButton* pGenerate = nullptr;
    FC_ASSERT_EVENTUALLY(
        (pGenerate = ShownButton(QStringLiteral("[1] Generate Support"))) != nullptr, 5000);
    ASSERT_TRUE(pGenerate->isEnabled());
    const float fLowBefore = m_pBall->GetSurface()->GetMesh()->GetBounds().Min[1];
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    ASSERT_TRUE(pOverhang->HasSupportGeometry());
    const float fLift = m_pBall->GetSurface()->GetMesh()->GetBounds().Min[1] - fLowBefore;
    for (auto it = innerShell.VerticesBegin(); it != innerShell.VerticesEnd(); ++it) {
        Vector3f p;
        innerShell.GetVertex(*it, p);
        innerShell.SetVertex(*it, p + Vector3f(0, fLift, 0));
    }
    EXPECT_GT(m_pBall->GetSurface()->GetMesh()->GetTriangleCount(), nHollowed);
    const std::shared_ptr<xgm::SupportPostGraph> pGraph = pOverhang->GetTracker()->GetSupportGraph();
    ASSERT_NE(pGraph, nullptr);
    const overhangtest::PostCount posts = overhangtest::CountPosts(*pGraph, innerShell);
    EXPECT_GT(posts.nPosts, 0) << "the ball's lower half outside keeps its supports";
    EXPECT_EQ(posts.nInside, 0) << posts.nInside << " of " << posts.nPosts << " posts inside the cavity";
    m_pManager->AcceptActiveTool();

    // File > Export, a name ending in .stl under the remembered OBJ filter.
    fc::test::ScriptedFileDialogs dialogs;
    const QString sFolder = fc::test::NewTestFolder();
    const QString sPath = sFolder + QStringLiteral("/ball.stl");
    dialogs.qPaths = {sPath};
    Config::GetInstance()->SetExportFileFormat(QStringLiteral("OBJ Format (*.obj)"));
    QAction* pExport = MenuAction(QStringLiteral("File"), QStringLiteral("Export"));
    ASSERT_NE(pExport, nullptr);
    ASSERT_TRUE(pExport->isEnabled());
    pExport->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.vTitles, QStringList{QStringLiteral("Export Mesh")});
    ASSERT_TRUE(QFileInfo(sPath).isFile());

    const unsigned nTriangles = m_pBall->GetSurface()->GetMesh()->GetTriangleCount();
    QFile file(sPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 84);
    EXPECT_FALSE(bytes.startsWith("solid")) << "binary, not ASCII";
    EXPECT_EQ(bytes.size(), 84 + 50 * static_cast<qint64>(nTriangles));

    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sPath));
    ASSERT_TRUE(reader.Read()) << reader.GetError();
    EXPECT_EQ(reader.GetBinary(), 1);
    ASSERT_EQ(reader.GetMeshCount(), 1u);
    // A face of the export whose corners weld onto those of another face is
    // kept once by the reader, which says how many it left out.
    unsigned nRepeated = 0;
    for (const std::string& sWarning : reader.GetWarnings()) {
        unsigned n = 0;
        if (std::sscanf(sWarning.c_str(), "Left out %u triangles that repeat", &n) == 1) {
            nRepeated += n;
        }
    }
    EXPECT_EQ(reader.GetMesh(0)->GetMesh()->GetTriangleCount() + nRepeated, nTriangles);
    EXPECT_LT(nRepeated, nTriangles / 100);

    const outsidetools::AdmeshReport admesh = outsidetools::RunAdmesh(sPath.toStdString());
    if (admesh.run.bStarted) {
        EXPECT_TRUE(admesh.bRead) << admesh.run.sOutput;
        EXPECT_EQ(admesh.nFacets, static_cast<long>(nTriangles));
    } else {
        std::cout << "[ NOTE     ] admesh is not installed: the export was not read by it\n";
    }
    const outsidetools::SliceReport slice =
        outsidetools::RunPrusaSlicer(sPath.toStdString(), (sPath + QStringLiteral(".gcode")).toStdString(),
                                     (sFolder + QStringLiteral("/prusa-slicer-settings")).toStdString());
    if (slice.run.bStarted) {
        EXPECT_FALSE(slice.run.bTimedOut);
        EXPECT_TRUE(slice.bSliced) << "exit " << slice.run.nExitCode << "\n" << slice.run.sOutput;
    } else {
        std::cout << "[ NOTE     ] prusa-slicer is not installed (Debian package prusa-slicer): the export was not "
                     "sliced\n";
    }
}

}  // namespace
