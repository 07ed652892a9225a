// UV Layout in the shown main window (development mode): ".fc > UV Layout"
// on a selected sphere drawn with the textured program, one stroke dragged
// across its front, Return to accept: the sphere is drawn in the strip's
// colour where the strip lies; Ctrl+Z gives back its UV layers and materials exactly
// and the plain drawing, Ctrl+Y the layout.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGLWidget>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "SceneGraph/MeshSO.h"
#include "UVLayerFingerprint.h"
#include "UVTools/UVComplex.h"
#include "UVTools/UVLayoutTool.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/Renderer.h"

namespace {

using fc::MainWindow;

class UVLayoutWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    // The development menu's item with the text.
    QAction* DevelopmentItem(const QString& sText)
    {
        for (QAction* pMenuAction : Window()->menuBar()->actions()) {
            if (pMenuAction->menu() == nullptr || pMenuAction->text() != QStringLiteral(".fc")) {
                continue;
            }
            for (QAction* pItem : pMenuAction->menu()->actions()) {
                if (pItem->text() == sText) {
                    return pItem;
                }
            }
        }
        return nullptr;
    }
    std::vector<int> ColourAt(const std::vector<unsigned char>& vFrame, const QPoint& p)
    {
        const int nWidth = Viewport()->width(), nHeight = Viewport()->height();
        const size_t k = (static_cast<size_t>(nHeight - 1 - p.y()) * nWidth + p.x()) * 4;
        return {vFrame[k], vFrame[k + 1], vFrame[k + 2]};
    }
    static int Difference(const std::vector<int>& a, const std::vector<int>& b)
    {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
};

TEST_F(UVLayoutWindowTest, AStrokeAcrossASphereIsDrawnTexturedAfterAcceptAndCtrlZGivesTheLayersBack)
{
    REQUIRE_DISPLAY();
    ShowForEditing(false);
    const std::shared_ptr<fc::SceneUIContext> pContext = Window()->GetSceneUIContext();
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    pManager->GetBrushSettingsManager()->SetBrushSize(0.25f);
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 40;
    sphere.m_nSlices = 60;
    sphere.Generate(*pMesh);
    // The model in a face group of its own colour: the strip's image is filled
    // with the first group's colour, and the textured program lights it as it
    // lights the model, so a model in that group would look the same.
    for (unsigned t = 0; t < pMesh->GetMaxTriangleID(); ++t) {
        if (pMesh->IsTriangle(t)) {
            pMesh->SetTriangleGroup(t, 5);
        }
    }
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(pMesh);
    Window()->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0),
                                                      Wm4::Vector3f(0, 1, 0));
    // Textures show through the textured program, as a user picks it from the
    // shader library (this program's window may have no library: then the
    // program is made the active one directly).
    ReadViewFrame();
    Window()->GetGraphicsViewScene()->SetShaderByName(QStringLiteral("//TEXTURED"));
    fc::Renderer::BuiltInShaders& programs = fc::Renderer::GetBuiltInShaders();
    ASSERT_NE(programs.pTextured, nullptr);
    if (programs.pActive != programs.pTextured) {
        programs.pActive = programs.pTextured;
    }
    const std::string sBefore = uvtest::Fingerprint(*pSphere->GetSurface());
    const std::vector<unsigned char> vPlain = ReadViewFrame();

    QAction* pItem = DevelopmentItem(QStringLiteral("UV Layout"));
    ASSERT_NE(pItem, nullptr);
    ASSERT_TRUE(pItem->isEnabled());
    pItem->trigger();
    QApplication::processEvents();
    ASSERT_EQ(pManager->GetActiveToolType(), fc::ToolTypeId::UVLayout);
    const auto pTool = std::dynamic_pointer_cast<fc::UVLayoutTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), pSphere);
    // The tool's panel ends in one Accept/Cancel row.
    int nAcceptRows = 0;
    for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
        for (QWidget* pRow : pPanel->findChildren<QWidget*>(QStringLiteral("AcceptCancelRow"))) {
            nAcceptRows += pRow->isVisibleTo(pPanel) ? 1 : 0;
        }
    }
    EXPECT_EQ(nAcceptRows, 1);

    // One stroke across the sphere's front, left to right.
    const QPoint c(Viewport()->width() / 2, Viewport()->height() / 2);
    const int nReach = Viewport()->height() / 8;
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c - QPoint(nReach, 0));
    for (int x = -nReach + 5; x <= nReach; x += 5) {
        MoveHeldInView(c + QPoint(x, 0));
        Viewport()->repaint();
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(nReach, 0));
    ASSERT_EQ(pTool->GetComplex()->GetStrips().size(), 1u);

    // Return accepts.
    QTest::keyClick(Viewport(), Qt::Key_Return);
    FC_ASSERT_EVENTUALLY(pManager->GetActiveTool() == nullptr, 5000);
    const std::string sAfter = uvtest::Fingerprint(*pSphere->GetSurface());
    EXPECT_NE(sBefore, sAfter);
    const std::vector<unsigned char> vTextured = ReadViewFrame();
    // Where the strip is the sphere shows the strip's image.
    EXPECT_GT(Difference(ColourAt(vPlain, c), ColourAt(vTextured, c)), 30)
        << "at the stroke's middle: " << ColourAt(vTextured, c)[0] << " " << ColourAt(vTextured, c)[1] << " "
        << ColourAt(vTextured, c)[2];

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(sBefore, uvtest::Fingerprint(*pSphere->GetSurface()));
    const std::vector<unsigned char> vUndone = ReadViewFrame();
    EXPECT_LT(Difference(ColourAt(vPlain, c), ColourAt(vUndone, c)), 12);
    QTest::keySequence(Window(), QKeySequence::Redo);
    QApplication::processEvents();
    EXPECT_EQ(sAfter, uvtest::Fingerprint(*pSphere->GetSurface()));
}

}  // namespace
