// Generate Complex and Filter Complex in the real main window, started from
// the edit palette as a user does: the interior-surface panel with its
// Auto-Generate button and Accept, the complex object listed in the object
// browser beside the hidden box, its exterior extracted, and two Ctrl+Z that
// bring the box back alone; on models opened from STL files (a 12-triangle
// CAD box, a latitude-longitude sphere) the complex object has triangles and
// Ctrl+E writes them all to a binary STL.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <QFile>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolTypeIds.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "FileCommandTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "sys/Config.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QModelStatusText.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/PanelModes.h"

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

    // Generate Complex: its panel, Accept. The box is one face group: with
    // no border to fill, Auto-Generate is disabled and its tool tip says why.
    StartFromPalette(fc::CreateInteriorSurfaceTool::TypeID);
    auto pTool = std::dynamic_pointer_cast<fc::CreateInteriorSurfaceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::InteriorSurface));
    Draw();
    EXPECT_EQ(PanelButton("AutoGenerateButton"), nullptr);
    bool bShown = false;
    for (QWidget* pPanel : UI()->GetPanelWidgets()) {
        for (QPushButton* pButton : pPanel->findChildren<QPushButton*>("AutoGenerateButton")) {
            bShown = bShown || pButton->isVisible();
            EXPECT_EQ(pButton->text(), QString("Auto-Generate"));
            EXPECT_FALSE(pButton->isEnabled());
            EXPECT_FALSE(pButton->toolTip().isEmpty());
        }
    }
    EXPECT_TRUE(bShown);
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
    StartFromPalette(fc::ToolTypeId::ExtractExteriorSurface);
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

// The model files a user opens, by name.
struct ComplexModel
{
    const char* pName;
    unsigned nStacks;  // 0: the 12-triangle box
};

void PrintTo(const ComplexModel& model, std::ostream* pOut) { *pOut << model.pName; }

class ComplexOnOpenedModels : public ComplexWindowTest, public ::testing::WithParamInterface<ComplexModel>
{
protected:
    // The window as start-up builds it with the model opened from its file.
    void OpenModel(const ComplexModel& model)
    {
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        const QString sFolder = fc::test::NewTestFolder();
        const QString sPath = sFolder + QStringLiteral("/") + QLatin1String(model.pName) + QStringLiteral(".stl");
        if (model.nStacks == 0) {
            const float vMin[3] = {0, 0, 0}, vMax[3] = {10, 10, 10};
            fc::test::WriteBoxSTL(sPath, vMin, vMax);
        } else {
            xgm::VFTriangleMesh mesh;
            xgm::SphereGenerator sphere;
            sphere.m_fRadius = 10.0f;
            sphere.m_nStacks = model.nStacks;
            sphere.m_nSlices = 2 * model.nStacks;
            sphere.Generate(mesh);
            fc::test::WriteMeshSTL(sPath, mesh);
        }
        ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
        m_pBox = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front());
        ASSERT_NE(m_pBox, nullptr);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pBox, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        m_pWindow->ShowObjectBrowser();
        QApplication::processEvents();
        m_sFolder = sFolder;
    }

    QString m_sFolder;
};

TEST_P(ComplexOnOpenedModels, GenerateComplexMakesAnObjectWithTrianglesThatExports)
{
    REQUIRE_DISPLAY();
    OpenModel(GetParam());
    const std::wstring sName = m_pBox->GetName();
    const unsigned nSourceTriangles = m_pBox->GetSurface()->GetMesh()->GetTriangleCount();
    ASSERT_GT(nSourceTriangles, 0u);

    StartFromPalette(fc::CreateInteriorSurfaceTool::TypeID);
    auto pTool = std::dynamic_pointer_cast<fc::CreateInteriorSurfaceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    Draw();
    // A model read from STL is one face group: with no border to fill,
    // Auto-Generate is disabled and its tool tip says why; the model alone
    // makes the object.
    EXPECT_EQ(PanelButton("AutoGenerateButton"), nullptr);
    for (QWidget* pPanel : UI()->GetPanelWidgets()) {
        for (QPushButton* pButton : pPanel->findChildren<QPushButton*>("AutoGenerateButton")) {
            EXPECT_FALSE(pButton->isEnabled());
            EXPECT_FALSE(pButton->toolTip().isEmpty());
        }
    }
    QPushButton* pAccept = PanelButton("AcceptButton");
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    QApplication::processEvents();
    Draw();

    const auto pComplex = std::dynamic_pointer_cast<fc::NonManifoldMeshSO>(m_pScene->FindObjectByName(sName + L" (complex)"));
    ASSERT_NE(pComplex, nullptr) << "the complex object is made";
    const xgm::VFTriangleMesh& complex = *pComplex->GetSurface()->GetMesh();
    EXPECT_GE(complex.GetTriangleCount(), nSourceTriangles) << "it holds the model's triangles";
    EXPECT_FALSE(m_pBox->IsVisible());

    // The new object is the one selected, so the status line counts its
    // triangles and Ctrl+E at once writes all of them.
    EXPECT_EQ(m_pScene->GetSelection(), fc::Scene::ObjectList{pComplex});
    ASSERT_NE(Window()->GetModelStatusText(), nullptr);
    EXPECT_TRUE(Window()->GetModelStatusText()->GetText().contains(
        QStringLiteral("triangles: %1").arg(complex.GetTriangleCount())))
        << Window()->GetModelStatusText()->GetText().toStdString();
    Config::GetInstance()->SetExportFileFormat(QStringLiteral("STL Binary Format (*.stl)"));
    Config::GetInstance()->SetExportSelectionOnly(true);
    fc::test::ScriptedFileDialogs dialogs;
    const QString sExport = m_sFolder + QStringLiteral("/complex.stl");
    dialogs.qPaths.push_back(sExport);
    fc::test::ScriptedBoxes boxes;
    boxes.qAnswers.push_back(0);  // "Continue" if the complex object is called non-manifold
    QTest::keyClick(Window(), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    QFile file(sExport);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the file is written";
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 84);
    uint32_t nFacets = 0;
    std::memcpy(&nFacets, bytes.constData() + 80, 4);
    EXPECT_EQ(nFacets, complex.GetTriangleCount());
    EXPECT_EQ(static_cast<size_t>(bytes.size()), 84u + 50u * static_cast<size_t>(nFacets));
    for (const auto& asked : boxes.vAsked) {
        EXPECT_FALSE(asked.sText.contains(QStringLiteral("Error"))) << asked.sText.toStdString();
    }

    // Two Ctrl+Z: the model alone, shown again.
    for (int i = 0; i < 2 && m_pScene->GetObjects().size() > 1; ++i) {
        QTest::keySequence(Window(), QKeySequence::Undo);
        QApplication::processEvents();
    }
    EXPECT_EQ(m_pScene->GetObjects(), fc::Scene::ObjectList{m_pBox});
    EXPECT_TRUE(m_pBox->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(UserModels, ComplexOnOpenedModels,
                         ::testing::Values(ComplexModel{"coarse_box", 0}, ComplexModel{"sphere", 24}),
                         [](const ::testing::TestParamInfo<ComplexModel>& info) { return std::string(info.param.pName); });

}  // namespace
