// The slice and stability analyses in the shown main window. Slicing a block
// with a thin fin draws the fin's contours in the too-narrow colour over it,
// records them once for unchanged results, and ending the tool gives back
// every vertex colour and the colour mode. Stability on a 12.5 mm³ box shows
// its bar with the volume, area and centre of mass, copies the bare volume,
// shows "??" for an unknown unit, fades out when bound to no tool, and one
// wheel notch moves the contact tolerance by 0.001 as one undo step. On a
// million-triangle ball the slicing runs behind the progress window, whose
// Cancel leaves the contours undone and starts nothing again.

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QClipboard>
#include <QGLWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

#include "AnalysisTools/SliceAnalysisTool.h"
#include "AnalysisTools/StabilityTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "Operators/MeshSliceAnalysis.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SingleObjectWindowTest.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/analysis/SliceAnalysisToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/StabilityAnalysisConfigBar.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/Config.h"

namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

// A closed 12-triangle box from vMin to vMax appended to the mesh.
void AppendBox(xgm::VFTriangleMesh& mesh, const Vector3f& vMin, const Vector3f& vMax)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Vector3f((i & 1) ? vMax.X() : vMin.X(), (i & 2) ? vMax.Y() : vMin.Y(),
                                          (i & 4) ? vMax.Z() : vMin.Z()));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

class SliceStabilityWindowTest : public fc::test::SingleObjectWindowTest
{
protected:
    std::vector<unsigned char> LookAt(const Vector3f& vEye, const Vector3f& vTarget)
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(vEye, vTarget, Vector3f(0, 1, 0));
        std::vector<unsigned char> last = ReadViewFrame();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            std::vector<unsigned char> next = ReadViewFrame();
            if (next == last) break;
            last.swap(next);
        }
        return last;
    }
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(int(std::floor(vScreen[0])), nHeight - 1 - int(std::floor(vScreen[1])));
    }
    std::vector<int> ColourAt(const std::vector<unsigned char>& vFrame, const QPoint& pixel)
    {
        QGLWidget* pGL = Window()->GetGraphicsView()->GetGLWidget();
        const int nWidth = pGL->width(), nHeight = pGL->height();
        const size_t n = (size_t(nHeight - 1 - pixel.y()) * nWidth + pixel.x()) * 4;
        return {vFrame[n], vFrame[n + 1], vFrame[n + 2]};
    }
    // Pixels within nRadius of the point's pixel that show the too-narrow orange.
    int OrangePixelsAround(const std::vector<unsigned char>& vFrame, const QPoint& centre, int nRadius)
    {
        int n = 0;
        for (int dy = -nRadius; dy <= nRadius; ++dy) {
            for (int dx = -nRadius; dx <= nRadius; ++dx) {
                const std::vector<int> c = ColourAt(vFrame, centre + QPoint(dx, dy));
                n += c[0] > 150 && c[0] > c[1] + 50 && c[1] > c[2] + 50;
            }
        }
        return n;
    }
    std::vector<Vector4f> Colours() const
    {
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        std::vector<Vector4f> v(mesh.GetMaxVertexID(), Vector4f(-1, -1, -1, -1));
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            if (mesh.IsVertex(i)) mesh.GetVertexColor(i, v[i]);
        }
        return v;
    }
    StabilityAnalysisConfigBar* VisibleBar()
    {
        for (auto* pBar : WindowAndViewWidgetsOf<StabilityAnalysisConfigBar>()) {
            if (pBar->isVisible()) return pBar;
        }
        return nullptr;
    }
};

TEST(StabilityBarText, CentreCoordinatesReadWithThreeDecimalsAndNoSignedZero)
{
    const std::pair<double, const char*> cases[] = {{1.0, " 1.000"}, {-2.25, "-2.250"}, {10.0, "10.000"},
                                                    {-0.0, " 0.000"}, {-1e-9, " 0.000"}, {-0.0006, "-0.001"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StabilityAnalysisConfigBar::FormatCentre(c.first), QString::fromLatin1(c.second)) << c.first;
    }
}

TEST_F(SliceStabilityWindowTest, SlicingDrawsTheThinFinTooNarrowAndEndingGivesTheColoursBack)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    // A 20 mm block with a fin 0.5 mm thick and 10 mm high on top.
    AppendBox(*pSurface->GetMesh(), Vector3f(0, 0, 0), Vector3f(20, 20, 20));
    AppendBox(*pSurface->GetMesh(), Vector3f(2, 20, 9.75f), Vector3f(18, 30, 10.25f));
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) mesh.SetVertexColor(v, Vector4f(0.01f * float(v), 0.5f, 0.25f, 1));
    Prepare(pSurface);
    const std::vector<Vector4f> vOwn = Colours();
    Config::GetInstance()->SetMeshColorMode(1);

    Window()->OnBeginSliceAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::SliceAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::SliceAnalysis);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 0u);
    auto pRenderer =
        std::dynamic_pointer_cast<fc::SliceAnalysisToolRenderer>(m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);

    const std::vector<unsigned char> vFrame = LookAt(Vector3f(10, 25, 70), Vector3f(10, 20, 10));
    const auto pSlices = pTool->GetSliceSet(false);
    ASSERT_TRUE(pSlices->AreFeaturesValid());
    const size_t nFeatures = pSlices->GetFeatures().size();
    ASSERT_GT(nFeatures, 0u);
    // The fin's face is covered by its orange contours; the block's front is not.
    EXPECT_GT(OrangePixelsAround(vFrame, PixelOf(Vector3f(10, 25, 10.25f)), 3), 10);
    EXPECT_EQ(OrangePixelsAround(vFrame, PixelOf(Vector3f(10, 10, 20)), 3), 0);

    // Unchanged results replay the one recorded list.
    const uint32_t nList = pRenderer->GetContourList();
    EXPECT_NE(nList, 0u);
    const int nRecords = pRenderer->GetContourRecordCount();
    ReadViewFrame();
    ReadViewFrame();
    EXPECT_EQ(pRenderer->GetContourList(), nList);
    EXPECT_EQ(pRenderer->GetContourRecordCount(), nRecords);
    // A feature size below the fin's thickness records fewer once more.
    pTool->SetMinFeatureSize(0.1f);
    ReadViewFrame();
    EXPECT_EQ(pRenderer->GetContourRecordCount(), nRecords + 1);
    EXPECT_LT(pSlices->GetFeatures().size(), nFeatures);

    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(Colours(), vOwn);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 1u);
}

TEST_F(SliceStabilityWindowTest, CancelInTheProgressWindowOfAMillionTriangleBallStopsTheSlicing)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nSlices = 1000;
    sphere.m_nStacks = 500;
    sphere.Generate(*pSurface->GetMesh());
    pSurface->UpdateSpatialStructures(false, true, false);
    ASSERT_GE(pSurface->GetMesh()->GetTriangleCount(), 990000u);
    Prepare(pSurface);
    Window()->OnBeginSliceAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::SliceAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    {
        // The job reports no steps: its reports are its questions whether it
        // was cancelled, the first of them once the ball is sliced, between
        // the slicing and the features' classification. Cancel is pressed
        // there, part way.
        fc::test::ProgressWindowCanceller canceller(0.0);
        ReadViewFrame();
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_TRUE(pTool->GetSliceSet(false)->AreSlicesValid()) << "Cancel was pressed once the ball was sliced";
    EXPECT_FALSE(pTool->GetSliceSet(false)->AreFeaturesValid());
    // Later frames do not start it again.
    {
        fc::test::ProgressWindowCanceller canceller(0.0);
        ReadViewFrame();
        EXPECT_FALSE(canceller.Pressed());
    }
    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
}

TEST_F(SliceStabilityWindowTest, StabilityShowsTheBarCopiesTheVolumeAndTheWheelMovesTheTolerance)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    // 2.5 x 2 x 2.5 mm = 12.5 mm³ about (1, -2.25, 10).
    AppendBox(*pSurface->GetMesh(), Vector3f(-0.25f, -3.25f, 8.75f), Vector3f(2.25f, -1.25f, 11.25f));
    Prepare(pSurface);
    LookAt(Vector3f(1, 0, 25), Vector3f(1, -2.25f, 10));

    Window()->OnBeginStabilityAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::StabilityTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::Stability);
    StabilityAnalysisConfigBar* pBar = nullptr;
    FC_ASSERT_EVENTUALLY((pBar = VisibleBar()) != nullptr, 5000);
    EXPECT_EQ(pBar->GetVolumeEdit()->text(), QString::fromUtf8("12.5 mm³"));
    EXPECT_EQ(pBar->GetVolumeEdit()->toolTip(), QString::fromUtf8("12.5 mm³"));
    EXPECT_EQ(pBar->GetAreaEdit()->text(), QString::fromUtf8("32.5 mm²"));
    EXPECT_EQ(pBar->GetCenterEdit(0)->text(), QStringLiteral(" 1.000"));
    EXPECT_EQ(pBar->GetCenterEdit(1)->text(), QStringLiteral("-2.250"));
    EXPECT_EQ(pBar->GetCenterEdit(2)->text(), QStringLiteral("10.000"));

    // The volume's menu copies the bare number.
    QApplication::clipboard()->clear();
    bool bTriggered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) return;
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == QStringLiteral("Copy to Clipboard")) {
                bTriggered = true;
                pAction->trigger();
                pMenu->close();
            }
        }
    });
    poll.start();
    QTimer::singleShot(5000, [&] {
        if (auto* pMenu = QApplication::activePopupWidget()) pMenu->close();
    });
    emit pBar->GetVolumeEdit()->customContextMenuRequested(QPoint(5, 5));
    poll.stop();
    EXPECT_TRUE(bTriggered);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12.5"));

    // An unknown unit code shows "??".
    m_pScene->SetUnits(4, false);
    pBar->SetTool(pTool);
    EXPECT_EQ(pBar->GetVolumeEdit()->text(), QString::fromUtf8("12.5 ??³"));
    m_pScene->SetUnits(3, false);

    // One notch forward and two back, from 0.005: one pending change of id 1.
    // In the default navigation mode the plain wheel zooms; with Ctrl it
    // goes to the tool.
    pTool->SetContactTolerance(0.005f);
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("IStabilityAnalysis");
    m_pContext->GetActionHistory()->PushInteractionGuard();
    WheelOverView(120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), 0.006f);
    EXPECT_TRUE(pTool->IsAsyncChangePending(1));
    WheelOverView(-120, Qt::ControlModifier);
    WheelOverView(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), 0.004f);
    // The tool's update commits the three notches as one undo step (the
    // change stays marked pending until a flush: Accept, Cancel or a change
    // of another kind, as for every tool with asynchronous changes).
    pTool->Update();
    m_pContext->GetActionHistory()->Undo(false);
    EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), 0.005f);
    // Far back the tool's own minimum (height 2: 0.0002) holds.
    for (int i = 0; i < 10; ++i) WheelOverView(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(pTool->GetContactTolerance(), pTool->GetMinContactTolerance());

    // Bound to no tool the bar fades out over 150 ms, then hides.
    pBar->SetTool(nullptr);
    const auto vAnimations = pBar->findChildren<QPropertyAnimation*>();
    ASSERT_FALSE(vAnimations.isEmpty());
    EXPECT_EQ(vAnimations.back()->duration(), 150);
    EXPECT_EQ(vAnimations.back()->propertyName(), QByteArray("windowOpacity"));
    EXPECT_EQ(vAnimations.back()->endValue().toDouble(), 0.0);
    FC_ASSERT_EVENTUALLY(!pBar->isVisible(), 5000);

    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
}

}  // namespace
