// The hollow tool in the real main window: the Edit palette's "Hollow" on a
// sphere, a double click on the inner shell seen through the x-ray wall adds
// an escape hole, Accept gives the sphere its inner shell joined to the outer
// one through the hole, and one Ctrl+Z gives the sphere back byte for byte.
// The panel's Generate Holes places the tool's holes through the window's
// command, Remove All Holes takes them all as one step, and removing when
// there are none records nothing.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "EditTools/HollowTool.h"
#include "Operators/MakeSolid.h"
#include "SceneGraph/Camera.h"
#include "ShellTestKit.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/solid/HollowToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QToolbarButton.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

// Works the hollow tool in the real window by clicking its buttons and viewport, then compares the
// scene's contents and the undo history before and after. Prepare puts one selected sphere in
// front of the camera, and the pixel helper turns a point in space into a place to click. Panel
// changes go through the tool's parameter set and reach the operator when they are pushed or
// "Update Hollow" is clicked; a redraw then brings the renderer up to date. The context, manager
// and scene pointers are empty until Prepare, or the plate test's own set-up, fills them, so that
// step comes first.
class HollowWindowTest : public fc::test::WindowTest
{
protected:
    // The view's GL context is made current before the base class tears the window down, because
    // GL resources can be released only in a current context. The pointers are tested first since
    // a test may end before it has a window.
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // repaint() draws before it returns, whereas update() would merely queue a paint. The tests
    // read the renderer's state on the lines right after it.
    void Draw() { Window()->GetGraphicsView()->viewport()->repaint(); }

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
        // The radius fixes the numbers used later: the outer wall crosses the view axis at z = 20,
        // and the test clicks the inner shell at z = 18.
        sphere.m_fRadius = 20.0f;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 32;
        auto pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        m_pSphere = std::make_shared<fc::MeshSO>();
        m_pSphere->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        m_pScene->AddSceneObject(m_pSphere, false);
        // Cleared first so that the sphere is the whole selection the tool will start from.
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pSphere, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        // The camera sits on the z axis and looks at the origin, so points such as (0, 0, 18) fall
        // in the middle of the view with the sphere's front wall before them.
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 0, 120), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        Draw();
    }

    /// The view pixel that sees the point.
    QPoint Pixel(const Vector3f& p) const
    {
        Wm4::Vector2f vScreen;
        m_pWindow->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = m_pWindow->GetGraphicsView()->viewport()->height();
        // The camera's y runs up from the bottom edge and Qt's runs down from the top, so it is
        // flipped. In a view 600 pixels high, a screen y of 200 becomes 600 - 1 - 200 = 399.
        return QPoint(static_cast<int>(vScreen[0]), nHeight - 1 - static_cast<int>(vScreen[1]));
    }

    /// QTest's double click ends with the double-click event; the button's
    /// release follows it, as the user's does.
    static void DoubleClick(QWidget* pViewport, const QPoint& vAt)
    {
        QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::NoModifier, vAt);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vAt);
    }

    // Searches all descendants and returns the first exact match of caption or object name, or
    // null, which callers must check. "Hollow" therefore does not match "Update Hollow", and
    // "AcceptButton" can be found by its object name.
    static QPushButton* FindButton(QWidget* pParent, const QString& sTextOrName)
    {
        for (QPushButton* pButton : pParent->findChildren<QPushButton*>()) {
            if (pButton->text() == sTextOrName || pButton->objectName() == sTextOrName) {
                return pButton;
            }
        }
        return nullptr;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pSphere;
};

TEST_F(HollowWindowTest, APaletteHollowWithADoubleClickedHoleAcceptsJoinedShellsAndCtrlZRestoresTheSphere)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Taken before the tool starts and compared twice: after the hole is placed, when nothing may
    // have changed yet, and after the undo. As the states are held in a map, an added or lost
    // object would show up as well.
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    const double dSphere = fc::test::SignedVolume(*m_pSphere->GetSurface()->GetMesh());

    fc::UIManager* pUI = fc::UIManager::GetInstance();
    // The sphere was selected from code, so the action bar is brought in line with the selection
    // before its Edit button is clicked.
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    // The palette just opened is the last entry of the list; the check above matters because
    // back() on an empty list is undefined.
    QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Hollow"));
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(pRow->isEnabled());
    QTest::mouseClick(pRow, Qt::LeftButton);
    // The cast gives null both when no tool started and when a different one did, so a single
    // check covers the two.
    const auto pTool = std::dynamic_pointer_cast<fc::HollowTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetMeshSO(), m_pSphere);

    // A coarse shell, as the accuracy and density entries would set it; it
    // reaches the operator with "Update Hollow".
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QPushButton* pUpdate = FindButton(pProperties, QStringLiteral("Update Hollow"));
    ASSERT_NE(pUpdate, nullptr);
    ASSERT_NE(FindButton(pProperties, QStringLiteral("Generate Holes")), nullptr);
    ASSERT_NE(FindButton(pProperties, QStringLiteral("Remove All Holes")), nullptr);
    pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kSolidResolution, 40);
    pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kMeshResolution, 40);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    // Confirms that the click carried the value 40 from the parameter set to the operator.
    EXPECT_EQ(pTool->GetSolidOperator()->GetSolidResolution(), 40);
    Draw();
    const auto pRenderer = std::dynamic_pointer_cast<fc::HollowToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_TRUE(pRenderer->HasResult());

    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    // The point lies 2 mm behind the front of the sphere, so the ray meets the outer wall first.
    // The hit has to be taken on the inner shell for the hole to land near z = 18.
    DoubleClick(pViewport, Pixel(Vector3f(0, 0, 18)));
    Draw();
    ASSERT_EQ(pTool->GetHoles().size(), 1u);
    EXPECT_TRUE(pTool->GetHoles()[0]->bThrough);
    // The tolerance allows for the coarse shell, whose surface lies only approximately at z = 18.
    EXPECT_NEAR(pTool->GetHoles()[0]->innerFrame.GetOrigin().Z(), 18.0f, 0.75f);
    EXPECT_EQ(pRenderer->GetLastTubeCount(), 1);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before) << "nothing reaches the sphere before accept";

    QPushButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    // The mesh is fetched after Accept, so these checks read what the surface holds now and not a
    // reference taken earlier.
    xgm::VFTriangleMesh& mesh = *m_pSphere->GetSurface()->GetMesh();
    std::vector<std::vector<unsigned>> vComponents;
    MeshUtils::GetConnectedComponents(mesh, vComponents);
    EXPECT_EQ(vComponents.size(), 1u) << "the hole joins the inner shell to the outer";
    // No open edges means the surface is closed, without which the signed volumes compared next
    // would mean little. A positive volume shows that the faces point outwards.
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    EXPECT_GT(fc::test::SignedVolume(mesh), 0.0);
    // A solid sphere would keep nearly the full volume. With radii of 20 and 18 the cavity takes
    // about 18³ / 20³ = 0.73 of it, which leaves a wall of roughly 0.27, well under the limit of
    // 0.5.
    EXPECT_LT(fc::test::SignedVolume(mesh), 0.5 * dSphere) << "only the wall is left";

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
}

TEST_F(HollowWindowTest, GenerateHolesPlacesTheToolsHolesAndRemovingNoHolesRecordsNothing)
{
    REQUIRE_DISPLAY();
    Prepare();
    Window()->OnBeginHollow();
    const auto pTool = std::dynamic_pointer_cast<fc::HollowTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kSolidResolution, 40);
    pTool->GetParameterSet()->SetIntValue(fc::HollowTool::kMeshResolution, 40);
    // Does from code what "Update Hollow" does in the panel. The result is asked for next, because
    // holes are placed on an existing inner shell.
    pTool->PushSettingsToOperator();
    ASSERT_NE(pTool->GetResult(), nullptr);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();

    // No holes: the command (as a stored command gives it) records nothing.
    ASSERT_TRUE(pTool->GetHoles().empty());
    // The baseline for two checks: removing from an empty list must leave the size as it is, and
    // generating holes must raise it.
    const uint32_t nEmpty = pHistory->GetSize();
    Window()->OnHollowRemoveHoles();
    EXPECT_EQ(pHistory->GetSize(), nEmpty);

    QWidget* pProperties = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QPushButton* pGenerate = FindButton(pProperties, QStringLiteral("HollowGenerateHolesButton"));
    QPushButton* pRemove = FindButton(pProperties, QStringLiteral("HollowRemoveHolesButton"));
    ASSERT_NE(pGenerate, nullptr);
    ASSERT_NE(pRemove, nullptr);
    ASSERT_TRUE(pGenerate->isEnabled());
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    const size_t nHoles = pTool->GetHoles().size();
    ASSERT_GT(nHoles, 0u) << "holes at the bottom of the sphere's cavity";
    // The sphere has a single cavity, so the limit per component is also the limit for the total.
    EXPECT_LE(nHoles, static_cast<size_t>(pTool->GetHolesPerComponent()));
    const uint32_t nPlaced = pHistory->GetSize();
    EXPECT_GT(nPlaced, nEmpty);

    // Remove All Holes takes every hole, one Ctrl+Z gives them all back.
    ASSERT_TRUE(pRemove->isEnabled());
    QTest::mouseClick(pRemove, Qt::LeftButton);
    EXPECT_TRUE(pTool->GetHoles().empty());
    // The button follows the hole list: enabled after the holes were generated, disabled once the
    // list is empty.
    EXPECT_FALSE(pRemove->isEnabled());
    QTest::keySequence(Window(), QKeySequence::Undo);
    // The single undo has to bring back the full number of holes, and it must stop there without
    // also undoing their generation.
    EXPECT_EQ(pTool->GetHoles().size(), nHoles);
    m_pManager->CancelAllTools(true);
}

// A 2 mm plate from a CAD export (12 triangles) with a 3 mm wall has no
// inner shell: Accept says so in a box, leaves the plate and the history as
// they were and keeps the tool open for a thinner wall.
TEST_F(HollowWindowTest, AcceptWithoutAnInnerShellSaysWhyAndChangesNothing)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    // The members are filled here and not through Prepare, which would add the sphere; m_pSphere
    // stays empty in this test.
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    m_pScene->SetUnits(3, false);
    // Installed before the tool starts, so the message from Accept lands in vShown, where its text
    // can be read.
    auto pErrors = std::make_shared<fc::test::RecordingErrorBoxes>();
    m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(pErrors);
    auto* pPlate = new xgm::VFTriangleMesh();
    // The plate runs from z = -1 to z = 1. A 3 mm wall from both faces needs a body more than 6 mm
    // thick, so no room is left for a cavity.
    usermodels::AddCoarseBox(*pPlate, Vector3f(-20.0f, -20.0f, -1.0f), Vector3f(20.0f, 20.0f, 1.0f));
    AddSelectedMesh(pPlate);
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 0, 120), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    Draw();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);

    QPushButton* pRow = EditPaletteButton(QStringLiteral("Hollow"));
    ASSERT_NE(pRow, nullptr);
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::HollowTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QWidget* pProperties = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    pTool->GetParameterSet()->SetFloatValue(fc::HollowTool::kOffsetDistanceWorld, 3.0f);
    QPushButton* pUpdate = FindButton(pProperties, QStringLiteral("Update Hollow"));
    ASSERT_NE(pUpdate, nullptr);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    Draw();
    // The precondition for the rest: if an inner shell did exist, Accept would go through and the
    // checks below would test a different path.
    ASSERT_TRUE(pTool->HasNoInnerShell());

    // The position is compared, not the size, so a step undone or redone behind the scenes would
    // be noticed too.
    const uint32_t nPosition = m_pContext->GetActionHistory()->GetPosition();
    QPushButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    ASSERT_EQ(pErrors->vShown.size(), 1u);
    EXPECT_NE(pErrors->vShown[0].find("Nothing to Hollow"), std::string::npos) << pErrors->vShown[0];
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the tool stays open for a thinner wall";
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
    EXPECT_EQ(m_pContext->GetActionHistory()->GetPosition(), nPosition);

    // Cancel then leaves the plate as it was.
    QPushButton* pCancel = FindButton(pProperties, QStringLiteral("CancelButton"));
    ASSERT_NE(pCancel, nullptr);
    QTest::mouseClick(pCancel, Qt::LeftButton);
    // Accept was refused earlier, so the tool is still running up to this point and Cancel is what
    // ends it.
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
}

}  // namespace
