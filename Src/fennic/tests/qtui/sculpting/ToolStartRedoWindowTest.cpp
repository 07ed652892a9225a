// Redo after undo in the shown main window, with the surface brush started by
// key 3 on a 20k-triangle sphere: strokes, a run of Ctrl+Z (past the first
// stroke, which ends the brush by undoing its start, or not that far), then
// Ctrl+Y until nothing is left to redo. Every Ctrl+Y does one visible thing,
// the one its Ctrl+Z took back: the redo of the brush's start opens the brush
// again with its panel and settings, and redo takes exactly as many presses
// as undo did.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "base/BinarySerializer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using V3 = Wm4::Vector3f;

// What the user sees of the session: whether the brush runs, the panel shown,
// the brush's size and the mesh.
struct Seen
{
    bool bBrush = false;
    int nPanelMode = -1;
    float fSize = 0.0f;
    std::vector<unsigned char> vMesh;

    bool operator==(const Seen& o) const
    {
        return bBrush == o.bBrush && nPanelMode == o.nPanelMode && (!bBrush || fSize == o.fSize) && vMesh == o.vMesh;
    }
    std::string Describe() const
    {
        return std::string(bBrush ? "brush running" : "no brush") + ", panel " + std::to_string(nPanelMode) +
               ", size " + std::to_string(fSize) + ", mesh of " + std::to_string(vMesh.size()) + " bytes";
    }
};

class ToolStartRedoWindowTest : public fc::test::WindowTest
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
        fc::MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        m_pContext = pWindow->GetMainToolsContext();
        m_pManager = m_pContext->GetToolManager();
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = 100;
        sphere.m_nSlices = 100;
        sphere.Generate(*pMesh);
        m_pSphere = std::make_shared<fc::MeshSO>();
        m_pSphere->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        m_pContext->GetScene()->AddSceneObject(m_pSphere, true);
        m_pContext->GetScene()->SelectObject(m_pSphere, false, true);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 0, 4), V3(0, 0, 0), V3(0, 1, 0));
        Draw();
    }

    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }
    std::shared_ptr<fc::SurfaceBrushTool> Brush() const
    {
        return std::dynamic_pointer_cast<fc::SurfaceBrushTool>(m_pManager->GetActiveTool());
    }
    Seen Now()
    {
        QApplication::processEvents();
        Seen seen;
        const std::shared_ptr<fc::SurfaceBrushTool> pBrush = Brush();
        seen.bBrush = pBrush != nullptr;
        seen.nPanelMode = fc::UIManager::GetInstance()->GetPanelMode();
        seen.fSize = pBrush != nullptr ? pBrush->GetSize() : 0.0f;
        xgm::BinarySerializer s;
        m_pSphere->GetSurface()->GetMesh()->Store(s);
        seen.vMesh = s.GetBuffer();
        return seen;
    }
    // A drag across the sphere's front at the height given, right of the
    // middle (the library panel lies over the view's left part), a frame
    // after each move.
    void Stroke(int nDy)
    {
        const QPoint c(Viewport()->width() / 2 + 80, Viewport()->height() / 2 + nDy);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c - QPoint(60, 0));
        EXPECT_TRUE(Brush() != nullptr && Brush()->IsStrokeActive()) << "the press reached the brush on the sphere";
        for (int k = 1; k <= 12; ++k) {
            const QPoint p = c + QPoint(-60 + 10 * k, 0);
            QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &move);
            Draw();
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(60, 0));
        Draw();
    }

    std::shared_ptr<fc::MeshToolsContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::MeshSO> m_pSphere;
};

TEST_F(ToolStartRedoWindowTest, EveryRedoBringsBackWhatItsUndoTookIncludingTheToolsStart)
{
    REQUIRE_DISPLAY();
    Prepare();
    struct Case
    {
        int nStrokes;
        int nUndos;
    };
    // Past the first stroke (undoing the start), back to the first stroke,
    // and part of the way.
    const Case cases[] = {{2, 3}, {3, 4}, {3, 3}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nStrokes) + " strokes, " + std::to_string(c.nUndos) + " undos");
        // What each step leaves: before the brush, the brush started, after each stroke.
        std::vector<Seen> vSteps;
        vSteps.push_back(Now());
        ASSERT_FALSE(vSteps.back().bBrush);
        QTest::keyClick(Window(), Qt::Key_3);
        ASSERT_NE(Brush(), nullptr);
        Brush()->SetEnableRefinement(false);
        Brush()->SetSize(0.12f);
        vSteps.push_back(Now());
        for (int k = 0; k < c.nStrokes; ++k) {
            Stroke(-40 + 30 * k);
            vSteps.push_back(Now());
            ASSERT_FALSE(vSteps.back() == vSteps[vSteps.size() - 2]) << "stroke " << k + 1 << " changed the mesh";
        }
        size_t nAt = vSteps.size() - 1;
        for (int k = 0; k < c.nUndos; ++k) {
            QTest::keySequence(Window(), QKeySequence::Undo);
            --nAt;
            const Seen seen = Now();
            ASSERT_TRUE(seen == vSteps[nAt]) << "undo " << k + 1 << " shows " << seen.Describe() << ", not "
                                             << vSteps[nAt].Describe();
        }
        for (int k = 0; k < c.nUndos; ++k) {
            QTest::keySequence(Window(), QKeySequence::Redo);
            ++nAt;
            const Seen seen = Now();
            ASSERT_TRUE(seen == vSteps[nAt]) << "redo " << k + 1 << " shows " << seen.Describe() << ", not "
                                             << vSteps[nAt].Describe();
        }
        EXPECT_FALSE(m_pContext->GetActionHistory()->CanRedo()) << "redo took as many presses as undo";
        // The brush ends for the next case.
        QTest::keyClick(Window(), Qt::Key_Escape);
        QApplication::processEvents();
        if (Brush() != nullptr) {
            m_pManager->CancelActiveTool();
        }
        ASSERT_EQ(Brush(), nullptr);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }
}

}  // namespace
