// Smooth in the shown main window: a noisy patch, S, its centre selected,
// Ctrl+F starts Smooth with its panel, two Ctrl+wheel notches lower the
// smoothing as one change, the smoothed region is drawn in the selection
// colour over the target, Accept smooths the centre and brings the face
// selection back with it, Ctrl+Z gives the mesh back byte for byte and Ctrl+Y
// the result. The faces are selected through the face selection's own API, as
// painting would.

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QLabel>
#include <QGLWidget>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>


#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/SmoothTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/surface/SmoothToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QSliderBar.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;


// Pixels in the orange of the renderer's selection colour, lit or not.
size_t OrangePixels(const std::vector<unsigned char>& vBytes)
{
    size_t n = 0;
    for (size_t k = 0; k + 3 < vBytes.size(); k += 4) {
        const int r = vBytes[k], g = vBytes[k + 1], b = vBytes[k + 2];
        if (r > 80 && r > g + 40 && g > b + 20) {
            ++n;
        }
    }
    return n;
}

// A 41 x 41 patch of spacing 1 in the XY plane, its vertices moved along Z by
// noise in [-0.15, 0.15] from a fixed sequence.
std::shared_ptr<xgm::GSurface> NoisyPatch()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    uint32_t x = 777u;
    const int n = 41;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            x = x * 214013u + 2531011u;
            const float fNoise = (static_cast<float>((x >> 16) & 0x7FFF) / 32767.0f - 0.5f) * 0.3f;
            mesh.AppendVertex(Vector3f(static_cast<float>(i - 20), static_cast<float>(j - 20), fNoise));
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const unsigned a = static_cast<unsigned>(j * n + i);
            mesh.AppendTriangle(a, a + 1, a + 1 + n);
            mesh.AppendTriangle(a, a + 1 + n, a + n);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return pSurface;
}

class SmoothWindowTest : public fc::test::WindowTest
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
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(NoisyPatch());
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }

    void Wheel(int nDelta, Qt::KeyboardModifiers modifiers) { WheelOverView(nDelta, modifiers); }

    std::vector<unsigned char> Frame() { return ReadViewFrame(); }

    bool PanelHasSlider(const QString& sCaption) const
    {
        QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return false;
        }
        for (QSliderBar* pBar : pSection->findChildren<QSliderBar*>()) {
            if (pBar->objectName() == sCaption) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(SmoothWindowTest, CtrlFSmoothsTheSelectedPatchAndUndoGivesTheMeshBack)
{
    REQUIRE_DISPLAY();
    Prepare();

    // S, then the centre (|x|, |y| <= 10) selected as one undo step.
    QTest::keyClick(Window(), Qt::Key_S);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    std::set<unsigned> centre;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        const unsigned* t = Mesh().GetTriangle(*it);
        bool bInside = true;
        for (int k = 0; k < 3; ++k) {
            const Vector3f& p = Mesh().GetVertexRef(t[k]);
            bInside = bInside && std::abs(p.X()) <= 10.0f && std::abs(p.Y()) <= 10.0f;
        }
        if (bInside) {
            centre.insert(*it);
        }
    }
    pSelection->SetSelection(centre, true, fc::FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    const std::string sBefore = State();
    std::vector<Vector3f> vBefore;
    for (unsigned vID = 0; vID < Mesh().GetMaxVertexID(); ++vID) {
        vBefore.push_back(Mesh().GetVertexRef(vID));
    }

    QTest::keySequence(Window(), QKeySequence(Qt::CTRL + Qt::Key_F));
    const auto pTool = std::dynamic_pointer_cast<fc::SmoothTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetSelectedTrianglesConst().size(), centre.size());
    EXPECT_TRUE(PanelHasSlider(QStringLiteral("Smoothing")));
    EXPECT_TRUE(PanelHasSlider(QStringLiteral("Constraint Rings")));

    // Two Ctrl+wheel notches down: 0.8, one pending change.
    Wheel(-120, Qt::ControlModifier);
    Wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(pTool->GetSmooth(), 0.8f);
    EXPECT_TRUE(pTool->IsAsyncChangePending(1));

    // The preview: the smoothed centre in the selection colour, the target's
    // buffers narrowed to the rest.
    const std::vector<unsigned char> vFrame = Frame();
    const auto pRenderer = std::dynamic_pointer_cast<fc::SmoothToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_TRUE(pRenderer->IsEditRegionBegun());
    EXPECT_GT(OrangePixels(vFrame), 500u);
    EXPECT_EQ(State(), sBefore) << "nothing written before accept";

    Window()->OnAccept();
    Draw();
    EXPECT_NE(State(), sBefore);
    const auto pRestored = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(pRestored->GetSelectedTriangles(), centre);
    // Outside the centre's vertices nothing moved.
    size_t nMoved = 0;
    for (unsigned vID = 0; vID < vBefore.size(); ++vID) {
        const Vector3f& p = Mesh().GetVertexRef(vID);
        if (p != vBefore[vID]) {
            ++nMoved;
            EXPECT_LE(std::abs(vBefore[vID].X()), 10.0f);
            EXPECT_LE(std::abs(vBefore[vID].Y()), 10.0f);
        }
    }
    EXPECT_GT(nMoved, 100u);
    const std::string sAfter = State();

    // The restored face selection is the step after the smoothing.
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    QTest::keySequence(Window(), QKeySequence::Redo);
    Draw();
    EXPECT_EQ(State(), sAfter);
}

}  // namespace
