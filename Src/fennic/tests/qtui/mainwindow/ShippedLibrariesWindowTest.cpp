// The libraries the program ships, as a new user meets them: the first start
// installs the fennic folder from the template beside the program (the test
// program carries a copy of the repository's template), and the main window
// then lists the shipped parts, stamps and brush images. Key 4 starts the
// stamp tool, whose panel lists the stamps; a stamp chosen there and a drag
// across the model press it in, one Ctrl+Z gives the mesh back byte for
// byte. Key 1 shows the smoothing brush's panel. Key 3 starts the surface
// brush with the brush images beside its panel; a click on one makes it the
// brush's stencil.
// A program of its own: the library manager keeps the libraries of the
// first window of a process current, so this start must be the process's first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QListView>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "LibraryTestUtil.h"
#include "MeshRecord.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "Stamps/LocalMeshEdit.h"
#include "WindowTestSupport.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "geometry/TexturedStampUV.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libraries/PolygonLibrary.h"
#include "libraries/PolygonLibraryPart.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/fcBrushConfigBar.h"
#include "qtui/librarylists/QBrushTextureLibraryListView.h"
#include "qtui/librarylists/QPolygonPartLibraryListView.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "libgui/toolui/brushes/SmoothBrushTool.h"
#include "libgui/toolui/brushes/StampTool.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "sys/PanelModes.h"

namespace {

using namespace fc;

QStringList Identifiers(const QListView* pView)
{
    QStringList vNames;
    for (int i = 0; pView != nullptr && i < pView->model()->rowCount(); ++i) {
        vNames.append(pView->model()->index(i, 0).data(Qt::UserRole).toString());
    }
    return vNames;
}

// A ball of radius 20 as a text STL, as a CAD program exports one: 24
// stacks of 32 slices.
void WriteBall(const QString& sPath)
{
    const int nStacks = 24, nSlices = 32;
    const double r = 20.0, pi = std::acos(-1.0);
    auto point = [&](int i, int j) {
        const double phi = pi * i / nStacks, theta = 2 * pi * j / nSlices;
        return std::vector<double>{r * std::sin(phi) * std::cos(theta), r * std::cos(phi),
                                   -r * std::sin(phi) * std::sin(theta)};
    };
    std::string sText = "solid ball\n";
    auto facet = [&](const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c) {
        sText += " facet normal 0 0 0\n  outer loop\n";
        for (const auto* p : {&a, &b, &c}) {
            sText += "   vertex " + std::to_string((*p)[0]) + " " + std::to_string((*p)[1]) + " " +
                     std::to_string((*p)[2]) + "\n";
        }
        sText += "  endloop\n endfacet\n";
    };
    for (int i = 0; i < nStacks; ++i) {
        for (int j = 0; j < nSlices; ++j) {
            const auto a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            if (i > 0) {
                facet(a, b, d);
            }
            if (i < nStacks - 1) {
                facet(b, c, d);
            }
        }
    }
    sText += "endsolid ball\n";
    test::WriteTextFile(sPath, sText);
}

std::set<unsigned> GroupsOf(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> groups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        groups.insert(mesh.GetTriangleGroup(*it));
    }
    return groups;
}

// The shown property sections inside the widget: each title with the
// labels of its rows.
std::map<QString, QStringList> ShownSections(QWidget* pWidget)
{
    std::map<QString, QStringList> sections;
    for (fcStandardToolProperties* pPanel : pWidget->findChildren<fcStandardToolProperties*>()) {
        if (!pPanel->isVisibleTo(pWidget)) {
            continue;
        }
        QStringList& vRows = sections[pPanel->GetTitle()];
        for (const auto& pRow : pPanel->GetParamWidgets()) {
            vRows.append(pRow->m_sLabel);
        }
    }
    return sections;
}

class ShippedLibrariesWindowTest : public test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
        fc::test::DropQueuedAutoSaves();
    }
};

TEST_F(ShippedLibrariesWindowTest, ANewUsersWindowListsTheShippedLibrariesAndItsStampsAndBrushImagesAct)
{
    REQUIRE_DISPLAY();
    test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    test::ScriptedBoxes boxes;
    ASSERT_EQ(LibraryManager::GetInstance()->GetCurrentPolygonLibrary(), nullptr) << "not the first start";

    // The first start of a new account: no fennic folder yet, the template
    // beside the program copied in.
    const QString sRoot = xgm::AbstractUI::GetRootFolderPath(false);
    QDir(sRoot).removeRecursively();
    ASSERT_TRUE(QFileInfo::exists(xgm::AbstractUI::GetApplicationDirPath() + "/fennic/libraries"))
        << "the template beside the test program";
    ASSERT_TRUE(xgm::AbstractUI::InstallFennicFolder());
    ASSERT_EQ(xgm::AbstractUI::CheckFolderTree(), xgm::AbstractUI::FCFOLDER_OK);

    const QString sBall = test::NewTestFolder() + "/ball.stl";
    WriteBall(sBall);
    Config::GetInstance()->SetDrawGrid(false);
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(1000, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    ASSERT_EQ(pWindow->OpenFileAtStartup(sBall, false), 1);

    // Every shipped entry loads.
    LibraryManager* pLibraries = LibraryManager::GetInstance();
    const std::shared_ptr<PolygonLibrary> pStamps = pLibraries->GetCurrentPolygonLibrary();
    const std::shared_ptr<BrushTextureLibrary> pBrushes = pLibraries->GetCurrentBrushTextureLibrary();
    const std::shared_ptr<PartLibrary> pParts = pLibraries->GetPartLibraries().at(0);
    ASSERT_NE(pStamps, nullptr);
    ASSERT_NE(pBrushes, nullptr);
    auto partNames = [&] {
        QStringList vNames;
        std::vector<PartLibrary::PartHandle> vHandles;
        pParts->GetParts(vHandles, false);
        for (const PartLibrary::PartHandle& h : vHandles) {
            vNames.append(QFileInfo((*h)->m_sPath).fileName());
        }
        return vNames;
    };
    const QStringList vShippedStamps = {"flower", "heart", "hexagon", "star"};
    const QStringList vShippedBrushes = {"dots", "noise", "rings", "weave"};
    const QStringList vShippedParts = {"Ball.obj", "Cylinder.obj", "Dome.obj", "Ring.obj"};
    ASSERT_TRUE(test::PumpUntil([&] {
        for (const QString& s : vShippedStamps) {
            if (pStamps->GetPart(pStamps->FindPart(s)) == nullptr) {
                return false;
            }
        }
        for (const QString& s : vShippedBrushes) {
            if (pBrushes->GetTexture(pBrushes->FindTexture(s)) == nullptr) {
                return false;
            }
        }
        for (const QString& s : vShippedParts) {
            if (!partNames().contains(s)) {
                return false;
            }
        }
        return true;
    })) << partNames().join(", ").toStdString();

    // The shipped parts in the library panel's part list (the "Primitives"
    // folder), each with its own icon.
    UIManager* pUI = UIManager::GetInstance();
    pUI->CreateDefaultToolPanel();
    ASSERT_TRUE(test::PumpUntil([&] { return Identifiers(pWindow->GetLibraryListView()).size() >= 4; }));
    QStringList vListed;
    for (const QString& s : Identifiers(pWindow->GetLibraryListView())) {
        vListed.append(QFileInfo(s).fileName());
    }
    for (const QString& s : vShippedParts) {
        EXPECT_TRUE(vListed.contains(s)) << s.toStdString() << " in " << vListed.join(", ").toStdString();
    }
    for (const PartLibrary::PartHandle& h : [&] {
             std::vector<PartLibrary::PartHandle> v;
             pParts->GetParts(v, false);
             return v;
         }()) {
        // Its own picture, not the placeholder of a part without one.
        EXPECT_NE((*h)->m_Part.m_pIcon, nullptr) << (*h)->m_sPath.toStdString();
        EXPECT_EQ((*h)->m_Part.m_nPartType, (*h)->m_sPath.endsWith("Dome.obj") ? 0u : 1u);
        EXPECT_EQ((*h)->m_bBoundaryValid, (*h)->m_sPath.endsWith("Dome.obj")) << (*h)->m_sPath.toStdString();
    }

    const std::shared_ptr<MeshToolsContext> pContext = pWindow->GetMainToolsContext();
    ASSERT_EQ(pContext->GetScene()->GetObjects().size(), 1u);
    auto pBall = std::dynamic_pointer_cast<MeshSO>(pContext->GetScene()->GetObjects()[0]);
    ASSERT_NE(pBall, nullptr);
    pContext->GetScene()->SelectObject(pBall, false, true);
    const xgm::VFTriangleMesh& mesh = *pBall->GetSurface()->GetMesh();
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 90), Wm4::Vector3f(0, 0, 0),
                                                     Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();

    // Key 4: the stamp tool, its panel the stamp library.
    QTest::keyClick(pWindow, Qt::Key_4);
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    auto pStampTool = std::dynamic_pointer_cast<StampTool>(pManager->GetActiveTool());
    ASSERT_NE(pStampTool, nullptr) << "key 4 starts the stamp tool";
    EXPECT_EQ(pUI->GetPanelMode(), static_cast<int>(fc::PanelMode::Stamp));
    auto* pStampList = qobject_cast<QPolygonPartLibraryListView*>(pWindow->GetLibraryListView());
    ASSERT_NE(pStampList, nullptr) << "the panel shows the stamp library";
    ASSERT_TRUE(pWindow->GetLibraryEnclosure()->isVisible());
    for (const QString& s : vShippedStamps) {
        EXPECT_TRUE(Identifiers(pStampList).contains(s)) << s.toStdString();
    }
    ASSERT_NE(pUI->GetToolPropertiesWidget(), nullptr);
    EXPECT_TRUE(pUI->GetToolPropertiesWidget()->isVisible()) << "the tool's strip below the list";

    // The star chosen in the list becomes the stamp's shape.
    const QModelIndex star = pStampList->model()->index(Identifiers(pStampList).indexOf("star"), 0);
    pStampList->setCurrentIndex(star);
    const std::shared_ptr<PolygonLibraryPart> pStar = pStamps->GetPart(pStamps->FindPart("star"));
    EXPECT_EQ(PersistentBrushSettingsManager::GetInstance()->GetDefaultPolygonPart(), pStar);
    auto pEdit = std::dynamic_pointer_cast<xgm::InsertPolyLineEditUV>(pStampTool->GetStampEdit());
    ASSERT_NE(pEdit, nullptr) << "the program's own stamp edit";
    EXPECT_NE(pEdit->GetPolygon().GetVertexCount(), 63u) << "not the default circle";

    // A drag across the ball presses the star in: one step, undone whole.
    const std::vector<unsigned char> vBefore = test::MeshRecord(*pBall);
    const unsigned nTriangles = mesh.GetTriangleCount();
    const size_t nGroups = GroupsOf(mesh).size();
    const QPoint centre(pViewport->width() / 2, pViewport->height() / 2);
    DragInView(centre, centre + QPoint(40, 0));
    QApplication::processEvents();
    EXPECT_FALSE(pStampTool->IsStampDragActive());
    EXPECT_EQ(pStampTool->GetNewGroupIDs().size(), 1u) << "the release applied the stamp";
    EXPECT_NE(test::MeshRecord(*pBall), vBefore) << "the stamp changed the mesh";
    EXPECT_GT(mesh.GetTriangleCount(), nTriangles);
    EXPECT_EQ(GroupsOf(mesh).size(), nGroups + 1) << "the star's inside is a face group of its own";
    QTest::keySequence(pWindow, QKeySequence::Undo);
    EXPECT_EQ(test::MeshRecord(*pBall), vBefore) << "one Ctrl+Z restores the mesh exactly";

    // Key 1: the smoothing brush shows its panel.
    QTest::keyClick(pWindow, Qt::Key_1);
    ASSERT_NE(std::dynamic_pointer_cast<SmoothBrushTool>(pManager->GetActiveTool()), nullptr);
    QWidget* pProperties = pUI->GetToolPropertiesPanel();
    ASSERT_NE(pProperties, nullptr);
    EXPECT_TRUE(pProperties->isVisible()) << "the smoothing brush's panel is shown";
    const std::map<QString, QStringList> sections = ShownSections(pProperties);
    ASSERT_EQ(sections.count("Brush"), 1u);
    ASSERT_EQ(sections.count("SmoothBrush"), 1u);
    EXPECT_EQ(sections.at("Brush"), QStringList({"Strength", "Size"}));
    EXPECT_EQ(sections.at("SmoothBrush"), QStringList({"Fixed Boundary", "Type"}));
    EXPECT_FALSE(pWindow->GetLibraryEnclosure()->isVisible());

    // Key 3: the surface brush, its brush images in the bar's Stencils
    // pop-up; a click on one makes it the brush's stencil.
    QTest::keyClick(pWindow, Qt::Key_3);
    auto pSurfaceBrush = std::dynamic_pointer_cast<SurfaceBrushTool>(pManager->GetActiveTool());
    ASSERT_NE(pSurfaceBrush, nullptr);
    EXPECT_FALSE(pWindow->GetLibraryEnclosure()->isVisible()) << "nothing opens beside the panel unasked";
    BrushConfigBar* pBar = pUI->GetBrushConfigBar();
    ASSERT_NE(pBar, nullptr);
    ASSERT_NE(pBar->GetStencilsButton(), nullptr);
    QTest::mouseClick(pBar->GetStencilsButton(), Qt::LeftButton);
    QWidget* pPanel = pBar->GetTexturesPopUp();
    ASSERT_TRUE(test::PumpUntil([&] { return pPanel->isVisible(); }));
    QBrushTextureLibraryListView* pBrushList = pBar->GetTextureView();
    ASSERT_NE(pBrushList, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return Identifiers(pBrushList).size() >= vShippedBrushes.size(); }));
    for (const QString& s : vShippedBrushes) {
        EXPECT_TRUE(Identifiers(pBrushList).contains(s)) << s.toStdString();
    }
    const std::shared_ptr<BrushTexture> pNoise = pBrushes->GetTexture(pBrushes->FindTexture("noise"));
    ASSERT_NE(pNoise, nullptr);
    // The pop-up taken out of the view's scene into the window, so that a
    // plain click reaches its rows.
    if (QGraphicsProxyWidget* pItem = pPanel->graphicsProxyWidget()) {
        pItem->setWidget(nullptr);
    }
    pPanel->setParent(pWindow);
    pPanel->move(200, 60);
    pPanel->show();
    QApplication::processEvents();
    const QModelIndex noise = pBrushList->model()->index(Identifiers(pBrushList).indexOf("noise"), 0);
    pBrushList->doItemsLayout();
    pBrushList->scrollTo(noise);
    QApplication::processEvents();
    const QRect cell = pBrushList->visualRect(noise);
    ASSERT_TRUE(pBrushList->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(pWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      pBrushList->viewport()->mapTo(pWindow, cell.center()));
    QApplication::processEvents();
    EXPECT_EQ(PersistentBrushSettingsManager::GetInstance()->GetPrimaryBrushTexture(), pNoise->GetImage());
    auto pTextured = std::dynamic_pointer_cast<xgm::TexturedStampUV>(pSurfaceBrush->GetActiveStamp());
    ASSERT_NE(pTextured, nullptr) << "the brush stamps through the chosen image";
    EXPECT_EQ(pTextured->GetImage(), pNoise->GetImage());
}

}  // namespace
