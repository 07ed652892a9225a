// The mesh query tool in the shown main window, on an object of two shells
// (a coarse grid and a strip of slivers, as a careless CAD export leaves
// along a fillet), seen from above: Shift+M starts the tool, "Aspect Ratio"
// in its panel paints the slivers red and leaves the grid pale, a left click
// on a sliver reports it, a right press is left to the view and keys are
// swallowed by the tool; ending the tool gives back every vertex colour bit
// for bit and the global colour mode, and the colour mode is kept in the
// settings for the next start.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QListWidgetItem>
#include <QTest>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/MeshQueryTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "core/InputEvent.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/analysis/MeshQueryToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "sys/Config.h"

namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

// A 10 x 10 grid of unit squares over x, y in 0..10, and beside it (x 12..22)
// a strip of 100 quads 10 long and 0.1 high, each cut into two slivers. The
// quads share their corners, so the view draws boundary lines only round the
// grid and the strip, not over every sliver.
void GridAndSlivers(xgm::VFTriangleMesh& m)
{
    std::map<std::array<float, 3>, unsigned> corners;
    auto vertex = [&](const Vector3f& p) {
        const auto found = corners.emplace(std::array<float, 3>{p.X(), p.Y(), p.Z()}, 0u);
        if (found.second) {
            found.first->second = m.AppendVertex(p);
        }
        return found.first->second;
    };
    auto quad = [&](Vector3f a, Vector3f b, Vector3f c, Vector3f d) {
        const unsigned ia = vertex(a), ib = vertex(b), ic = vertex(c), id = vertex(d);
        m.AppendTriangle(ia, ib, ic);
        m.AppendTriangle(ia, ic, id);
    };
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const float x = float(i), y = float(j);
            quad({x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0});
        }
    }
    for (int j = 0; j < 100; ++j) {
        const float y0 = 0.1f * j, y1 = 0.1f * (j + 1);
        quad({12, y0, 0}, {22, y0, 0}, {22, y1, 0}, {12, y1, 0});
    }
    for (unsigned v = 0; v < m.GetMaxVertexID(); ++v) {
        m.SetVertexColor(v, Vector4f(0.2f + 0.0003f * v, 0.4f, 0.6f, 1.0f));
    }
}

class MeshQueryWindowTest : public fc::test::WindowTest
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
        ShowForEditing(false);
        m_pContext = Window()->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        auto pSurface = std::make_shared<xgm::GSurface>();
        GridAndSlivers(*pSurface->GetMesh());
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }
    std::vector<unsigned char> LookFromAbove()
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(11, 5, 40), Vector3f(11, 5, 0), Vector3f(0, 1, 0));
        std::vector<unsigned char> last = ReadViewFrame();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            std::vector<unsigned char> next = ReadViewFrame();
            if (next == last) {
                break;
            }
            last.swap(next);
        }
        return last;
    }
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(static_cast<int>(std::floor(vScreen[0])), nHeight - 1 - static_cast<int>(std::floor(vScreen[1])));
    }
    std::vector<int> ColourAt(const std::vector<unsigned char>& vFrame, const QPoint& pixel)
    {
        QGLWidget* pGL = Window()->GetGraphicsView()->GetGLWidget();
        const int nWidth = pGL->width(), nHeight = pGL->height();
        const size_t n = (static_cast<size_t>(nHeight - 1 - pixel.y()) * nWidth + pixel.x()) * 4;
        return {vFrame[n], vFrame[n + 1], vFrame[n + 2]};
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    // The panel's colour-mode box: the one listing "Aspect Ratio".
    QCustomCombobox* ColorModeBox()
    {
        for (QCustomCombobox* pBox : WindowAndViewWidgetsOf<QCustomCombobox>()) {
            for (int k = 0; k < pBox->count(); ++k) {
                if (pBox->item(k)->text() == QStringLiteral("Aspect Ratio") && pBox->isVisible()) {
                    return pBox;
                }
            }
        }
        return nullptr;
    }
    std::vector<Vector4f> Colours() const
    {
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        std::vector<Vector4f> v(mesh.GetMaxVertexID());
        for (unsigned k = 0; k < mesh.GetMaxVertexID(); ++k) {
            mesh.GetVertexColor(k, v[k]);
        }
        return v;
    }
    std::shared_ptr<fc::MeshQueryTool> ActiveQuery() const
    {
        return std::dynamic_pointer_cast<fc::MeshQueryTool>(m_pManager->GetActiveTool());
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(MeshQueryWindowTest, ShiftMPaintsSliversRedAndEndingGivesEveryColourBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::vector<Vector4f> vBefore = Colours();
    const uint32_t nColorModeBefore = ::Config::GetInstance()->GetMeshColorMode();

    QTest::keyClick(Window(), Qt::Key_M, Qt::ShiftModifier);
    ASSERT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::MeshQuery);
    auto pTool = ActiveQuery();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), m_pObject);
    EXPECT_EQ(::Config::GetInstance()->GetMeshColorMode(), 0u);

    QCustomCombobox* pBox = nullptr;
    FC_ASSERT_EVENTUALLY((pBox = ColorModeBox()) != nullptr, 5000);
    for (int k = 0; k < pBox->count(); ++k) {
        if (pBox->item(k)->text() == QStringLiteral("Aspect Ratio")) {
            pBox->setCurrentIndex(k);
        }
    }
    ASSERT_EQ(pTool->GetColorMode(), 2);
    const std::vector<unsigned char> vFrame = LookFromAbove();
    const std::vector<int> sliver = ColourAt(vFrame, PixelOf(Vector3f(17, 5, 0)));
    const std::vector<int> grid = ColourAt(vFrame, PixelOf(Vector3f(5.3f, 5.3f, 0)));
    EXPECT_GT(sliver[0], 2 * sliver[1] + 20) << sliver[0] << " " << sliver[1] << " " << sliver[2];
    EXPECT_GT(sliver[0], 2 * sliver[2] + 20);
    // The grid's right isosceles triangles (q = 1.21) are nearly white.
    EXPECT_GT(grid[1], 2 * sliver[1]) << grid[0] << " " << grid[1] << " " << grid[2];
    EXPECT_LT(std::abs(grid[0] - grid[1]), 40);

    // A left click on a sliver reports it.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PixelOf(Vector3f(17, 5.03f, 0)));
    ASSERT_TRUE(pTool->HasQueryResult());
    EXPECT_GE(pTool->GetTriangleID(), 200u);
    EXPECT_GT(pTool->GetTriAspectRatio(), 20.0f);
    // Each 10 x 0.1 quad is cut along its diagonal: its slivers are right
    // triangles, needles with a 90 degree corner.
    EXPECT_NEAR(pTool->GetTriMaxAngle(), 90.0f, 0.5f);
    const unsigned nPicked = pTool->GetTriangleID();
    // A right press elsewhere is the view's: the query stays.
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, PixelOf(Vector3f(5.5f, 5.5f, 0)));
    EXPECT_EQ(pTool->GetTriangleID(), nPicked);
    // Shift or Ctrl with the left button too.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, PixelOf(Vector3f(5.5f, 5.5f, 0)));
    EXPECT_EQ(pTool->GetTriangleID(), nPicked);

    // The UI the tool runs with answers every key as handled, and leaves a
    // right or a modified press to others.
    fc::MeshQueryToolUI ui;
    ui.BindToTool(pTool, m_pManager);
    const fc::KeyEvent key(static_cast<int>(fc::KeyEvent::LeftArrow));
    EXPECT_EQ(ui.OnKeyEvent(key).nCode, fc::InteractionResult::Handled);
    fc::MouseEvent right;
    right.bRight = true;
    EXPECT_EQ(ui.OnMouseDown(right).nCode, fc::InteractionResult::NotHandled);
    fc::MouseEvent ctrl;
    ctrl.bLeft = true;
    ctrl.bCtrl = true;
    EXPECT_EQ(ui.OnMouseDown(ctrl).nCode, fc::InteractionResult::NotHandled);
    EXPECT_FALSE(ui.IsDragging());

    // Ending the tool: colours and colour mode as they were, bit for bit.
    QTest::keyClick(Viewport(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ActiveQuery(), nullptr);
    if (ActiveQuery() != nullptr) {
        m_pManager->CancelActiveTool();
    }
    const std::vector<Vector4f> vAfter = Colours();
    ASSERT_EQ(vAfter.size(), vBefore.size());
    EXPECT_EQ(std::memcmp(vAfter.data(), vBefore.data(), vAfter.size() * sizeof(Vector4f)), 0);
    EXPECT_EQ(::Config::GetInstance()->GetMeshColorMode(), nColorModeBefore);

    // The colour mode was kept at version 205 and comes back with the next start.
    int nStored = -1, nVersion = -1;
    EXPECT_TRUE(::Config::GetInstance()->GetToolSettingInt("MESH_QUERY_TOOL", fc::MeshQueryTool::kColorMode, nStored));
    EXPECT_TRUE(::Config::GetInstance()->GetToolSettingInt("MESH_QUERY_TOOL", "SettingsVersion", nVersion));
    EXPECT_EQ(nStored, 2);
    EXPECT_EQ(nVersion, 205);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    QTest::keyClick(Window(), Qt::Key_M, Qt::ShiftModifier);
    ASSERT_NE(ActiveQuery(), nullptr);
    EXPECT_EQ(ActiveQuery()->GetColorMode(), 2);
    m_pManager->CancelActiveTool();
    const std::vector<Vector4f> vAgain = Colours();
    EXPECT_EQ(std::memcmp(vAgain.data(), vBefore.data(), vAgain.size() * sizeof(Vector4f)), 0);
}

}  // namespace
