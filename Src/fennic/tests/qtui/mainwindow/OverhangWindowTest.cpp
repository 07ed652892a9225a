// The overhang tool in the shown main window: O on a selected table starts
// it, the overhang panel's Generate Support button grows posts into the
// table, Ctrl+Z gives the scene back byte for byte, Ctrl+Y the supports, and
// Remove Support takes them all out as one undo step; Convert to Solid asks
// whether to make a new object and makes "<table> Support" as one step. Seen
// from below, a click on the underside adds a post as one undo step and a
// click on the post takes it away again. The underside is drawn in the
// overhang red while the tool runs, the top is not. Ctrl on a support takes
// the pieces resting on it along, Ctrl+Shift only the clicked piece; a drag
// from a leg to a post close to horizontal makes a strut at the press height.
// On a million-triangle ball the progress window's Cancel changes nothing;
// on a dense ball's supports Convert to Solid runs behind the progress
// window, its Cancel changing nothing.
// Generate Support runs behind its own progress window with auto-save held
// off, reports its fourteen settings once, lifts the object onto the ground
// and is undone byte for byte; a second press does nothing. In print
// preparation the panel's Remove All Supports and Optimize Orientation are
// one undo step each, the search reporting "Sampling Directions..." first;
// starting the tool fits it to the printer: the bed, its base centre and the
// preset of the printer's maker.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QGLWidget>
#include <QKeySequence>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>


#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "OverhangTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "Operators/OverhangTracker.h"
#include "fabrication/SupportPostGraph.h"
#include "wm4/Wm4Ray3.h"
#include "FileCommandTestUtil.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/mainwindow/OrientationProgressMonitor.h"
#include "qtui/mainwindow/OverhangsProgressMonitor.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"
#include "sys/AnalyticsSignals.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"

#include <functional>
#include <mutex>

namespace {

using fc::MainWindow;

using Wm4::Vector3f;

class OverhangWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The settings store keeps in memory what earlier cases set (the
        // preferences, the overhang tool's stored preset and angles), and a
        // fresh settings file is read over that: each case starts from the
        // defaults, as a first start does.
        Config* pConfig = Config::GetInstance();
        pConfig->SetDefaults();
        pConfig->RestoreConfig();
        pConfig->SetToolSettingInt(fc::Tool::TypeToString(fc::OverhangTool::TypeID), "SettingsVersion", 0);
    }

    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    QGLWidget* GL() { return Window()->GetGraphicsView()->GetGLWidget(); }

    std::vector<unsigned char> Frame() { return ReadViewFrame(); }
    // Looks at the target from the eye (Y up) and waits until two frames in a
    // row agree (the camera moves there over a few frames), at most 50.
    std::vector<unsigned char> LookAt(const Vector3f& vEye, const Vector3f& vTarget)
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(vEye, vTarget, Vector3f(0, 1, 0));
        std::vector<unsigned char> last = Frame();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            std::vector<unsigned char> next = Frame();
            if (next == last) {
                break;
            }
            last.swap(next);
        }
        return last;
    }
    // The view pixel (origin top left) that shows the world point.
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(static_cast<int>(std::floor(vScreen[0])), nHeight - 1 - static_cast<int>(std::floor(vScreen[1])));
    }
    void Click(const Vector3f& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(Viewport(), Qt::LeftButton, modifiers, PixelOf(p));
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    // What the ray through the view pixel hits on the table: its face group
    // (-1 for nothing) and the point.
    int GroupAt(const QPoint& pixel, Vector3f* pHit = nullptr)
    {
        Vector3f vOrigin, vDirection;
        if (!Window()->GetGraphicsViewScene()->GetCamera()->GetPixelRay(
                static_cast<float>(pixel.x()), static_cast<float>(pixel.y()), vOrigin, vDirection, false)) {
            return -1;
        }
        fc::SceneHitInfo hit;
        if (!m_pObject->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit) || hit.nHitElement < 0) {
            return -1;
        }
        if (pHit != nullptr) {
            *pHit = hit.HitFrame.GetOrigin();
        }
        return static_cast<int>(Mesh().GetTriangleGroup(static_cast<unsigned>(hit.nHitElement)));
    }
    // The RGB of the frame at the view pixel (origin top left).
    std::vector<int> ColourAt(const std::vector<unsigned char>& vFrame, const QPoint& pixel)
    {
        const int nWidth = GL()->width(), nHeight = GL()->height();
        const size_t n = (static_cast<size_t>(nHeight - 1 - pixel.y()) * nWidth + pixel.x()) * 4;
        return {vFrame[n], vFrame[n + 1], vFrame[n + 2]};
    }
    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    // Triangle count of each face group of the table.
    std::map<int, unsigned> GroupSizes() const
    {
        std::map<int, unsigned> sizes;
        for (unsigned t = 0; t < Mesh().GetMaxTriangleID(); ++t) {
            if (Mesh().IsTriangle(t)) {
                ++sizes[static_cast<int>(Mesh().GetTriangleGroup(t))];
            }
        }
        return sizes;
    }

    // Without the development root the program works in the user's own
    // application folder, which an installed program always has.
    static void MakeUserApplicationFolder()
    {
        ASSERT_TRUE(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                  QStringLiteral("/fennic")));
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        // With the UI manager's panels, as start-up leaves them: the overhang
        // buttons stand in the tool panel over the view.
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(6, 3), 5.0f));
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // O on the selected table, with the view's navigation in its first mode;
    // the tool it started.
    std::shared_ptr<fc::OverhangTool> StartWithO()
    {
        Window()->GetGraphicsViewScene()->SetNavigationMode(0);
        QTest::keyClick(Window(), Qt::Key_O);
        return std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    }

    // The enabled button of the overhang panel with the text.
    QAbstractButton* PanelButton(const QString& sText)
    {
        return ShownButton(sText);
    }

    // Runs events until the panel shows "[1] Generate Support" (at most 5 s);
    // null when it does not.
    QAbstractButton* WaitForGenerateButton()
    {
        QAbstractButton* pButton = nullptr;
        QTest::qWaitFor([&] { return (pButton = PanelButton(QStringLiteral("[1] Generate Support"))) != nullptr; },
                        5000);
        return pButton;
    }

    std::string State() const { return fc::test::SceneState(*m_pScene); }
    // What the objects hold, whatever their meshes' id bounds: taking
    // appended supports out again leaves the bounds above the live ids.
    std::map<int32_t, std::string> Content() const { return fc::test::ObjectContentStates(*m_pScene); }
    unsigned Triangles() const { return m_pObject->GetSurface()->GetMesh()->GetTriangleCount(); }

    // A generated ball in the modelling window, alone and selected, behind an
    // interaction guard.
    void ShowSelectedBall(float fRadius, int nStacks, int nSlices)
    {
        MainWindow* pWindow = Window();
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        auto pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = fRadius;
        sphere.m_nStacks = nStacks;
        sphere.m_nSlices = nSlices;
        sphere.Generate(*pMesh);
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // Every entry of the history, to check that a cancelled job kept them.
    std::vector<std::shared_ptr<fc::ActionHistoryNode>> HistoryEntries() const
    {
        const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
        std::vector<std::shared_ptr<fc::ActionHistoryNode>> vEntries;
        for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
            vEntries.push_back(pHistory->GetEntry(i));
        }
        return vEntries;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(OverhangWindowTest, OStartsTheToolGenerateAddsPostsConvertMakesASolidAndUndoRestores)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::string sBefore = State();
    const unsigned nBefore = Triangles();

    QTest::keyClick(Window(), Qt::Key_O);
    ASSERT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::Overhang);
    auto pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTarget(), m_pObject);


    QAbstractButton* pGenerate = WaitForGenerateButton();
    ASSERT_NE(pGenerate, nullptr) << "the panel's Generate Support";
    ASSERT_TRUE(pGenerate->isEnabled());
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    EXPECT_GT(Triangles(), nBefore);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    const std::string sWith = State();

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(Triangles(), nBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sWith);

    // Remove Support takes every post out in one step.
    QAbstractButton* pRemove = PanelButton(QStringLiteral("Remove Support"));
    ASSERT_NE(pRemove, nullptr);
    ASSERT_TRUE(pRemove->isEnabled());
    QTest::mouseClick(pRemove, Qt::LeftButton);
    EXPECT_EQ(Triangles(), nBefore);
    EXPECT_FALSE(pTool->HasSupportGeometry());
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sWith);

    // Convert to Solid asks first: Cancel changes nothing.
    fc::test::ScriptedBoxes boxes;
    QAbstractButton* pConvert = PanelButton(QStringLiteral("[2] Convert to Solid"));
    ASSERT_NE(pConvert, nullptr);
    ASSERT_TRUE(pConvert->isEnabled());
    boxes.qAnswers = {2};
    QTest::mouseClick(pConvert, Qt::LeftButton);
    ASSERT_EQ(boxes.vAsked.size(), 1u);
    EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Discard Existing Support?"));
    EXPECT_EQ(boxes.vAsked[0].vCaptions,
              (QStringList{QStringLiteral("New Object"), QStringLiteral("Replace Existing"), QStringLiteral("Cancel")}));
    EXPECT_EQ(State(), sWith);

    // New Object: "<table> Support" takes the posts, the table is bare, and
    // one Ctrl+Z brings the posts back.
    boxes.qAnswers = {0};
    QTest::mouseClick(pConvert, Qt::LeftButton);
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    auto pSolid = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().back());
    ASSERT_NE(pSolid, nullptr);
    EXPECT_EQ(pSolid->GetName(), m_pObject->GetName() + L" Support");
    EXPECT_GT(pSolid->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(Triangles(), nBefore);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(State(), sWith);
}

// The table's slab spans x, z 0..30 and y 15..20 (5 mm cells); its legs stand
// in the corners, so the middle of the underside is seen from below.
TEST_F(OverhangWindowTest, AClickOnTheUndersideAddsAPostAndAClickOnThePostTakesItAway)
{
    REQUIRE_DISPLAY();
    Prepare();
    Window()->GetGraphicsViewScene()->SetNavigationMode(0);
    const std::string sBare = State();
    const unsigned nBare = Triangles();
    QTest::keyClick(Window(), Qt::Key_O);
    auto pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);

    const Vector3f vUnder(15, 15, 12);

    // A click on the underside: a post down to the base, one undo step.
    LookAt(Vector3f(15, 2, 50), vUnder);
    Click(vUnder);
    EXPECT_GT(Triangles(), nBare);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    const std::string sPost = State();
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBare);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sPost);

    // A click on the post takes it away.
    LookAt(Vector3f(15, 2, 50), vUnder);
    Click(Vector3f(15, 8, 12));
    EXPECT_EQ(Triangles(), nBare);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sPost);
}

// The overhang shader tints faces that look straight down pure red: the
// underside, seen from below, turns red once the tool runs; the top, seen
// from above, stays as it was. The window runs as a user's does, without the
// development root (whose empty test folder holds no shader sources), and
// draws after the other windows of this program: its own GL context gets
// programs of its own.
TEST_F(OverhangWindowTest, TheUndersideIsDrawnInTheOverhangRedAndTheTopIsNot)
{
    REQUIRE_DISPLAY();
    fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
    MakeUserApplicationFolder();
    Prepare();
    const Vector3f vUnder(15, 15, 12), vTop(15, 20, 12);
    const auto isRed = [](const std::vector<int>& c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; };

    std::vector<unsigned char> vFrame = LookAt(Vector3f(15, 2, 50), vUnder);
    const std::vector<int> underBefore = ColourAt(vFrame, PixelOf(vUnder));
    EXPECT_FALSE(isRed(underBefore)) << underBefore[0] << " " << underBefore[1] << " " << underBefore[2];
    vFrame = LookAt(Vector3f(15, 40, 50), vTop);
    const std::vector<int> topBefore = ColourAt(vFrame, PixelOf(vTop));

    QTest::keyClick(Window(), Qt::Key_O);
    ASSERT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::Overhang);
    vFrame = LookAt(Vector3f(15, 2, 50), vUnder);
    ASSERT_EQ(GroupAt(PixelOf(vUnder)), 0);
    const std::vector<int> under = ColourAt(vFrame, PixelOf(vUnder));
    EXPECT_TRUE(isRed(under)) << under[0] << " " << under[1] << " " << under[2];
    vFrame = LookAt(Vector3f(15, 40, 50), vTop);
    const std::vector<int> top = ColourAt(vFrame, PixelOf(vTop));
    EXPECT_FALSE(isRed(top)) << top[0] << " " << top[1] << " " << top[2];
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(top[k], topBefore[k], 8) << k;
    }
}

// Generated supports on the table grow into trees: a trunk's upper node
// carries the branches above it. Ctrl+Shift on the trunk removes the trunk
// alone, Ctrl the trunk with the branches; Ctrl on the table removes nothing.
TEST_F(OverhangWindowTest, CtrlTakesTheConnectedPiecesAndCtrlShiftOnlyTheClickedOne)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::shared_ptr<fc::OverhangTool> pTool = StartWithO();
    ASSERT_NE(pTool, nullptr);
    QAbstractButton* pGenerate = WaitForGenerateButton();
    ASSERT_NE(pGenerate, nullptr) << "the panel's Generate Support";
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    ASSERT_TRUE(pTool->HasSupportGeometry());
    const std::string sWith = State();
    const std::set<int> supports = pTool->GetTracker()->GetSupportGroups();
    const std::shared_ptr<xgm::SupportPostGraph> pGraph = pTool->GetTracker()->GetSupportGraph();
    ASSERT_NE(pGraph, nullptr);

    // The trunks: pieces whose first segment starts at a node that other
    // pieces lead down into.
    std::set<int> seen;
    std::vector<int> vTrunks;
    for (const xgm::SupportPostGraph::Edge& e : pGraph->vEdges) {
        if (supports.count(e.nTag) == 0 || !seen.insert(e.nTag).second) {
            continue;
        }
        for (const xgm::SupportPostGraph::NodeHandle& hParent : e.hFrom->vParents) {
            const auto hEdge = pGraph->FindEdge(hParent, e.hFrom);
            if (hEdge != pGraph->vEdges.end() && hEdge->nTag != e.nTag && supports.count(hEdge->nTag) != 0) {
                vTrunks.push_back(e.nTag);
                break;
            }
        }
    }
    ASSERT_FALSE(vTrunks.empty());

    // A view pixel that shows a trunk, looked at from the front, low.
    const std::map<int, unsigned> sizesWith = GroupSizes();
    int nTrunk = -1;
    QPoint pixel;
    for (int g : vTrunks) {
        std::vector<unsigned> vTriangles;
        Wm4::Vector3f vCentre(0, 0, 0);
        for (unsigned t = 0; t < Mesh().GetMaxTriangleID(); ++t) {
            if (Mesh().IsTriangle(t) && static_cast<int>(Mesh().GetTriangleGroup(t)) == g) {
                Wm4::Vector3f v[3];
                Mesh().GetTriVertices(t, v);
                vCentre += (v[0] + v[1] + v[2]) / 3.0f;
                vTriangles.push_back(t);
            }
        }
        vCentre /= static_cast<float>(vTriangles.size());
        for (const Vector3f& vEye : {Vector3f(vCentre[0], vCentre[1], 60), Vector3f(vCentre[0], vCentre[1], -30),
                                     Vector3f(60, vCentre[1], vCentre[2]), Vector3f(-30, vCentre[1], vCentre[2])}) {
            LookAt(vEye, vCentre);
            if (GroupAt(PixelOf(vCentre)) == g) {
                nTrunk = g;
                pixel = PixelOf(vCentre);
                break;
            }
        }
        if (nTrunk >= 0) {
            break;
        }
    }
    ASSERT_GE(nTrunk, 0) << "no trunk in sight";

    const auto removed = [&](const std::map<int, unsigned>& after) {
        std::set<int> gone;
        for (const auto& entry : sizesWith) {
            if (after.count(entry.first) == 0) {
                gone.insert(entry.first);
            } else {
                EXPECT_EQ(after.at(entry.first), entry.second) << entry.first;
            }
        }
        return gone;
    };
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, pixel);
    EXPECT_EQ(removed(GroupSizes()), std::set<int>{nTrunk});
    QTest::keySequence(Window(), QKeySequence::Undo);
    ASSERT_EQ(State(), sWith);

    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, pixel);
    const std::set<int> gone = removed(GroupSizes());
    EXPECT_EQ(gone.count(nTrunk), 1u);
    EXPECT_GT(gone.size(), 1u);
    for (int g : gone) {
        EXPECT_EQ(supports.count(g), 1u) << g;
    }
    QTest::keySequence(Window(), QKeySequence::Undo);
    ASSERT_EQ(State(), sWith);

    // Ctrl on the table's own surface (the top, seen from above) removes nothing.
    const Vector3f vTop(15, 20, 15);
    LookAt(Vector3f(15, 60, 40), vTop);
    ASSERT_EQ(supports.count(GroupAt(PixelOf(vTop))), 0u);
    Click(vTop, Qt::ControlModifier);
    EXPECT_EQ(State(), sWith);
}

// A post under the middle, then a drag from the front left leg's inner side
// to the post at eye height: the strut runs horizontally at the height of
// the press, a new support piece and one undo step.
TEST_F(OverhangWindowTest, ADragCloseToHorizontalMakesAStrutAtThePressHeight)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::shared_ptr<fc::OverhangTool> pTool = StartWithO();
    ASSERT_NE(pTool, nullptr);
    const Vector3f vUnder(15, 15, 12);
    LookAt(Vector3f(15, 2, 50), vUnder);
    Click(vUnder);
    ASSERT_TRUE(pTool->HasSupportGeometry());
    const std::string sPost = State();
    const std::set<int> supportsBefore = pTool->GetTracker()->GetSupportGroups();

    LookAt(Vector3f(15, 8, 100), Vector3f(15, 8, 12));
    const QPoint press = PixelOf(Vector3f(5, 8, 27.5f));
    const QPoint release = PixelOf(Vector3f(15, 8, 12));
    ASSERT_TRUE(Viewport()->rect().contains(press));
    Vector3f vPressHit;
    ASSERT_EQ(GroupAt(press, &vPressHit), 0);
    ASSERT_EQ(supportsBefore.count(GroupAt(release)), 1u);
    DragInView(press, release);

    std::set<int> added;
    for (int g : pTool->GetTracker()->GetSupportGroups()) {
        if (supportsBefore.count(g) == 0) {
            added.insert(g);
        }
    }
    ASSERT_EQ(added.size(), 1u);
    float fLow = 1e9f, fHigh = -1e9f, fLeft = 1e9f, fRight = -1e9f;
    for (unsigned t = 0; t < Mesh().GetMaxTriangleID(); ++t) {
        if (Mesh().IsTriangle(t) && static_cast<int>(Mesh().GetTriangleGroup(t)) == *added.begin()) {
            Wm4::Vector3f v[3];
            Mesh().GetTriVertices(t, v);
            for (const Wm4::Vector3f& p : v) {
                fLow = std::min(fLow, p[1]);
                fHigh = std::max(fHigh, p[1]);
                fLeft = std::min(fLeft, p[0]);
                fRight = std::max(fRight, p[0]);
            }
        }
    }
    // A rod about the press height, thinner than a post, from the leg to the post.
    EXPECT_NEAR(0.5f * (fLow + fHigh), vPressHit[1], 1e-3f);
    EXPECT_LT(fHigh - fLow, pTool->GetPostTopSize());
    EXPECT_LT(fLeft, 6.0f);
    EXPECT_GT(fRight, 14.0f);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sPost);
}

// Convert to Solid on the supports of a dense ball (200k triangles) meshes
// the solid behind the supports' progress window: its Cancel leaves the
// scene and every history entry as they were, with the supports still there;
// run to the end it makes "<ball> Support" as one step that one Ctrl+Z takes
// back.
TEST_F(OverhangWindowTest, ConvertToSolidOfADenseModelRunsBehindTheProgressWindowAndCancelChangesNothing)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowSelectedBall(15.0f, 201, 500);
    ASSERT_GE(Triangles(), 200000u);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();

    const auto pTool = StartWithO();
    ASSERT_NE(pTool, nullptr);
    QAbstractButton* pGenerate = WaitForGenerateButton();
    ASSERT_NE(pGenerate, nullptr) << "the panel's Generate Support";
    const unsigned nBare = Triangles();
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    ASSERT_TRUE(pTool->HasSupportGeometry());
    const std::string sWith = State();
    const uint32_t nPosition = pHistory->GetPosition();
    const auto vEntries = HistoryEntries();
    QAbstractButton* pConvert = PanelButton(QStringLiteral("[2] Convert to Solid"));
    ASSERT_NE(pConvert, nullptr);
    ASSERT_TRUE(pConvert->isEnabled());

    fc::test::ScriptedBoxes boxes;
    {
        boxes.qAnswers = {0};
        bool bSolidJob = false;
        fc::test::LookInsideTheRun look(
            [&] { return qobject_cast<fc::OverhangsProgressMonitor*>(fc::test::RunningProgressWindow()) != nullptr; },
            [&] {
                const auto* pRunning = qobject_cast<fc::OverhangsProgressMonitor*>(fc::test::RunningProgressWindow());
                bSolidJob = pRunning->GetJob() == fc::OverhangsProgressMonitor::ConvertToSolid &&
                            pTool->IsGenerating() && pWindow->GetModalOperationDepth() == 1;
            });
        // Three quarters of the way through the solid's pieces.
        fc::test::ProgressWindowCanceller canceller(0.75);
        QTest::mouseClick(pConvert, Qt::LeftButton);
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        EXPECT_TRUE(canceller.PressedPartWay());
        ASSERT_TRUE(look.Seen());
        EXPECT_TRUE(bSolidJob) << "the solid's own job, the tool busy, auto-save held off";
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_FALSE(pTool->IsGenerating());
    EXPECT_EQ(pWindow->GetModalOperationDepth(), 0);
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(State(), sWith);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    EXPECT_EQ(HistoryEntries(), vEntries);
    EXPECT_TRUE(pTool->HasSupportGeometry());

    // To the end: the ball is bare, the solid stands beside it, and one
    // Ctrl+Z gives the supports back.
    boxes.qAnswers = {0};
    QTest::mouseClick(pConvert, Qt::LeftButton);
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    auto pSolid = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().back());
    ASSERT_NE(pSolid, nullptr);
    EXPECT_EQ(pSolid->GetName(), m_pObject->GetName() + L" Support");
    EXPECT_GT(pSolid->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(Triangles(), nBare);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(State(), sWith);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    m_pManager->CancelAllTools(true);
}

// In the print context the scene leaves its objects to the overhang
// renderer, which draws every visible one under the overhang shader: a second
// block beside the table shows its underside red as well, a hidden one is
// not drawn at all.
// Supports for a dense scan-like ball of a million triangles run behind the
// progress window; its Cancel leaves the ball, the scene and every history
// entry as they were, and the tool stays up with nothing generated. The
// orientation search cancelled in its window turns nothing.
TEST_F(OverhangWindowTest, CancelInTheProgressWindowOfALargeModelsSupportsChangesNothing)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowSelectedBall(40.0f, 501, 1000);
    ASSERT_GE(Triangles(), 1000000u);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();

    const auto pTool = StartWithO();
    ASSERT_NE(pTool, nullptr);
    QAbstractButton* pGenerate = WaitForGenerateButton();
    ASSERT_NE(pGenerate, nullptr) << "the panel's Generate Support";
    ASSERT_TRUE(pGenerate->isEnabled());
    const std::string sBefore = State();
    const unsigned nBefore = Triangles();
    const uint32_t nPosition = pHistory->GetPosition();
    const auto vEntries = HistoryEntries();

    {
        // Part way: in the sampling of the ground plane, the first of its
        // phases that counts more than one step.
        fc::test::ProgressWindowCanceller canceller(0.25);
        // The click returns when the job has ended (the window runs the event
        // loop meanwhile, and the canceller's timer with it).
        QTest::mouseClick(pGenerate, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pTool->IsGenerating(); }, 240000));
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        EXPECT_TRUE(canceller.PressedPartWay());
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_FALSE(m_pObject->IsInExternalChange());
    EXPECT_EQ(Triangles(), nBefore);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    EXPECT_EQ(HistoryEntries(), vEntries);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    EXPECT_FALSE(pTool->HasSupportGeometry());

    // The orientation search on the same ball, cancelled in its window:
    // nothing is turned, recorded or kept.
    {
        // A quarter of the way through the options it analyses.
        fc::test::ProgressWindowCanceller canceller(0.25);
        pWindow->OnOptimizeOrientationForSupport();
        ASSERT_TRUE(canceller.Pressed()) << "the search's window showed with a Cancel button";
        EXPECT_TRUE(canceller.PressedPartWay());
    }
    EXPECT_FALSE(pTool->AreDirectionsComputed());
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(pHistory->GetSize(), vEntries.size());
    EXPECT_EQ(pWindow->GetModalOperationDepth(), 0);
    m_pManager->CancelAllTools(true);
}

TEST_F(OverhangWindowTest, InThePrintContextEveryVisibleObjectIsDrawnUnderTheOverhangShader)
{
    REQUIRE_DISPLAY();
    fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
    MakeUserApplicationFolder();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->SwitchContext(QStringLiteral("PRX"));
    ASSERT_TRUE(pWindow->IsPrxContextCurrent());
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    const auto add = [this](const std::set<overhangtest::Cell>& cells) {
        auto pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(overhangtest::MakeSurface(cells, 5.0f));
        m_pScene->AddSceneObject(pObject, false);
        return pObject;
    };
    m_pObject = add(overhangtest::TableCells(6, 3));
    // Blocks at the slab's height, 10 x 10 across, right and left of the table.
    add({{8, 3, 1}, {9, 3, 1}, {8, 3, 2}, {9, 3, 2}});
    add({{-4, 3, 1}, {-3, 3, 1}, {-4, 3, 2}, {-3, 3, 2}})->SetVisible(false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    ASSERT_NE(m_pManager->ActivateTool(fc::OverhangTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false),
              nullptr);

    const Vector3f vTable(15, 15, 15), vBlock(45, 15, 10), vHidden(-15, 15, 10);
    const std::vector<unsigned char> vFrame = LookAt(Vector3f(15, 2, 130), Vector3f(15, 15, 10));
    const auto isRed = [](const std::vector<int>& c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; };
    for (const Vector3f& p : {vTable, vBlock, vHidden}) {
        ASSERT_TRUE(Viewport()->rect().contains(PixelOf(p))) << p[0];
    }
    const std::vector<int> table = ColourAt(vFrame, PixelOf(vTable));
    const std::vector<int> block = ColourAt(vFrame, PixelOf(vBlock));
    const std::vector<int> hidden = ColourAt(vFrame, PixelOf(vHidden));
    EXPECT_TRUE(isRed(table)) << table[0] << " " << table[1] << " " << table[2];
    EXPECT_TRUE(isRed(block)) << block[0] << " " << block[1] << " " << block[2];
    EXPECT_FALSE(isRed(hidden)) << hidden[0] << " " << hidden[1] << " " << hidden[2];
    m_pManager->CancelAllTools(true);
    pWindow->SwitchContext(QStringLiteral("Fennic"));
}

// ---- the commands on the running tool ---------------------------------------------------

// What Generate Support sent to the usage signal.
struct SentCommands
{
    SentCommands()
        : connection(kelGA::CommandWithParamsSignal().Connect(
              [this](const std::string& sName, const kelGA::CMD_PARAMS& params) { vSent.emplace_back(sName, params); }))
    {
    }
    std::vector<std::pair<std::string, kelGA::CMD_PARAMS>> vSent;
    xgm::ScopedSignalConnection connection;
};

// What a look into a run of Generate Support or Optimize Orientation saw:
// the modal depth, whether an auto-save tick did anything, which monitor ran.
struct InsideTheRun
{
    InsideTheRun(MainWindow* pWindow, std::function<bool()> bInside)
        : look(std::move(bInside), [this, pWindow] {
              nDepth = pWindow->GetModalOperationDepth();
              pWindow->OnAutoSaveTimer();
              nQueued = AutoSaveManager::GetInstance()->GetQueueLength();
              bSupportsMonitor = qobject_cast<fc::OverhangsProgressMonitor*>(fc::test::RunningProgressWindow()) != nullptr;
              bOrientationMonitor =
                  qobject_cast<fc::OrientationProgressMonitor*>(fc::test::RunningProgressWindow()) != nullptr;
          })
    {
    }
    int nDepth = -1;
    size_t nQueued = 99;
    bool bSupportsMonitor = false;
    bool bOrientationMonitor = false;
    fc::test::LookInsideTheRun look;
};

float LowestY(const xgm::VFTriangleMesh& mesh)
{
    float fLow = 1e30f;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p;
        mesh.GetVertex(*it, p);
        fLow = std::min(fLow, p[1]);
    }
    return fLow;
}

// The table is four cells wide: on a three-cell one the gaps between the
// legs are a single 5 mm cell and leave the default posts no room at all,
// standing on the ground or not.
TEST_F(OverhangWindowTest, GenerateSupportRunsBehindItsMonitorSendsItsSettingsOnceAndLiftsTheObject)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    // The table standing 10 mm above the ground, as an unplaced download does.
    std::set<overhangtest::Cell> cells;
    for (const overhangtest::Cell& c : overhangtest::TableCells(4, 2)) {
        cells.insert(overhangtest::Cell{c[0], c[1] + 2, c[2]});
    }
    m_pObject = std::make_shared<fc::MeshSO>();
    m_pObject->SetSurface(overhangtest::MakeSurface(cells, 5.0f));
    m_pScene->AddSceneObject(m_pObject, false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    pHistory->PushInteractionGuard();
    ASSERT_EQ(LowestY(Mesh()), 10.0f);
    const std::shared_ptr<fc::OverhangTool> pTool = StartWithO();
    ASSERT_NE(pTool, nullptr);
    QAbstractButton* pGenerate = WaitForGenerateButton();
    ASSERT_NE(pGenerate, nullptr) << "the panel's Generate Support";
    ASSERT_TRUE(pGenerate->isEnabled());
    AutoSaveManager* pAutoSave = AutoSaveManager::GetInstance();
    pAutoSave->StopWriter();
    while (pAutoSave->GetQueueLength() > 0) {
        pAutoSave->TakeNextArchive();
    }
    const std::string sBefore = State();
    const unsigned nBefore = Triangles();

    SentCommands sent;
    {
        InsideTheRun inside(pWindow, [&] { return pTool->IsGenerating(); });
        QTest::mouseClick(pGenerate, Qt::LeftButton);
        ASSERT_TRUE(inside.look.Seen()) << "the UI thread ran its event loop while the supports grew";
        EXPECT_TRUE(inside.bSupportsMonitor);
        EXPECT_EQ(inside.nDepth, 1);
        EXPECT_EQ(inside.nQueued, 0u) << "an auto-save tick inside the run does nothing";
    }
    EXPECT_EQ(pWindow->GetModalOperationDepth(), 0);
    pWindow->OnAutoSaveTimer();
    EXPECT_EQ(pAutoSave->GetQueueLength(), 1u) << "after the run the tick saves again";
    while (pAutoSave->GetQueueLength() > 0) {
        pAutoSave->TakeNextArchive();
    }
    ASSERT_TRUE(pTool->HasSupportGeometry());
    EXPECT_GT(Triangles(), nBefore);
    EXPECT_NEAR(LowestY(Mesh()), static_cast<float>(m_pManager->GetWorldOriginInScene()[1]), 1e-4f)
        << "outside print preparation the object then stands on the ground";

    ASSERT_EQ(sent.vSent.size(), 1u);
    EXPECT_EQ(sent.vSent[0].first, "Fennic.Overhang.SupportAllOverhangs");
    const kelGA::CMD_PARAMS& params = sent.vSent[0].second;
    ASSERT_EQ(params.size(), 14u);
    const char* const names[] = {"AngleTol",  "ContactTol", "Y-Offset",       "Max Angle",        "Density",
                                 "Layer Height", "Post Base", "Post Top",     "Post Tip",         "Tip Height",
                                 "Post Base Disc", "Base Disc Height", "Struct Density", "Post Resolution"};
    for (size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(params[i].first, names[i]);
        EXPECT_NE(params[i].second.Get<float>(), nullptr) << names[i] << " is a float";
    }
    ASSERT_NE(params.front().second.Get<float>(), nullptr);
    EXPECT_EQ(*params.front().second.Get<float>(), pTool->GetOverhangAngleTolerance());
    ASSERT_NE(params.back().second.Get<float>(), nullptr);
    EXPECT_EQ(*params.back().second.Get<float>(), static_cast<float>(pTool->GetPostResolution()));

    // A second Generate Support (as a stored command gives it) does nothing.
    const std::string sWith = State();
    const uint32_t nHistory = pHistory->GetSize();
    pWindow->OnOverhangsSupportAll();
    EXPECT_EQ(State(), sWith);
    EXPECT_EQ(pHistory->GetSize(), nHistory);
    EXPECT_EQ(sent.vSent.size(), 1u);

    // One Ctrl+Z gives back the table as it was, where it was.
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(LowestY(Mesh()), 10.0f);
    m_pManager->CancelAllTools(true);
}

// The orientation search's first report, seen from the worker that runs it.
class RecordingOrientationMonitor : public fc::OrientationProgressMonitor
{
public:
    using fc::OrientationProgressMonitor::OrientationProgressMonitor;
    void SetText(const std::string& sText) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_vTexts.push_back(sText);
        }
        fc::OrientationProgressMonitor::SetText(sText);
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vTexts;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_vTexts;
};

// In print preparation: the tool started by the window's command takes the
// bed and the printer's preset; Generate Support is reported under the
// print name and leaves the object where it is; Remove All Supports leaves
// the bare table and is one step; Optimize Orientation turns the table over
// as one step. The window's shortcuts do nothing in print preparation and
// its menu bar has no undo entry there, so Ctrl+Z and Ctrl+Y leave the
// scene alone; the steps are taken through the window's undo and redo
// commands. The removal takes the supports out of the mesh, whose id bounds
// stay where the supports had raised them: the bare table is compared by
// what it holds, the table after an undo byte for byte.
TEST_F(OverhangWindowTest, InPrintPreparationTheSupportButtonsAndOptimizeOrientationAreOneStepEach)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    pWindow->SwitchContext(QStringLiteral("PRX"));
    ASSERT_TRUE(pWindow->IsPrxContextCurrent());
    if (prx::GetPrinterBed() == nullptr) {
        prx::InitializePrinterBed();
    }
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    // The table 10 mm above the bed: the supports are to reach the bed.
    std::set<overhangtest::Cell> cells;
    for (const overhangtest::Cell& c : overhangtest::TableCells(3, 2)) {
        cells.insert(overhangtest::Cell{c[0], c[1] + 2, c[2]});
    }
    m_pObject = std::make_shared<fc::MeshSO>();
    m_pObject->SetSurface(overhangtest::MakeSurface(cells, 5.0f));
    m_pScene->AddSceneObject(m_pObject, false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Dremel DigiLab 3D45"), false);
    Config::GetInstance()->SetDrawPrintBed_FCView(true);
    pWindow->OnBeginOverhangAnalysis();
    Config::GetInstance()->SetDrawPrintBed_FCView(false);
    PrintersData::Instance()->SetActivePrinter(QString(), false);
    auto pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetOverhangPreset(), 6);
    EXPECT_TRUE(pTool->GetTracker()->HasBedBounds());
    // The base plane runs through the bed's centre.
    const Vector3f vBase = pTool->GetTracker()->GetBaseFrame().GetOrigin();
    const Vector3f vCentre = prx::GetPrinterBed()->GetBedCenter();
    EXPECT_NEAR(vBase[1], vCentre[1] - pTool->GetVerticalOffset(), 1e-4f) << vBase[1];

    const std::map<int32_t, std::string> bare = Content();
    QAbstractButton* pGenerate = WaitForGenerateButton();
    ASSERT_NE(pGenerate, nullptr) << "the panel's Generate Support";
    SentCommands sent;
    QTest::mouseClick(pGenerate, Qt::LeftButton);
    ASSERT_TRUE(pTool->HasSupportGeometry());
    ASSERT_EQ(sent.vSent.size(), 1u);
    EXPECT_EQ(sent.vSent[0].first, "Fennic.PRX.Overhang.SupportAllOverhangs");
    // Not lifted: the slab stays where it was, the posts reach down to the bed.
    EXPECT_NEAR(LowestY(Mesh()), vBase[1], 1e-3f);
    const std::string sWith = State();

    // Remove All Supports: one step of its own, and the buttons follow.
    QAbstractButton* pRemove = PanelButton(QStringLiteral("Remove All Supports"));
    ASSERT_NE(pRemove, nullptr);
    ASSERT_TRUE(pRemove->isEnabled());
    QTest::mouseClick(pRemove, Qt::LeftButton);
    EXPECT_FALSE(pTool->HasSupportGeometry());
    EXPECT_EQ(Content(), bare);
    EXPECT_FALSE(pRemove->isEnabled());
    EXPECT_TRUE(pGenerate->isEnabled());
    const std::string sRemoved = State();
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    const uint32_t nRemoved = pHistory->GetPosition();
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sRemoved) << "the keyboard's undo and redo are off in print preparation";
    EXPECT_EQ(pHistory->GetPosition(), nRemoved);
    pWindow->Undo();
    EXPECT_EQ(State(), sWith);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    pWindow->Redo();
    EXPECT_EQ(State(), sRemoved);
    EXPECT_FALSE(pTool->HasSupportGeometry());

    // Optimize Orientation turns the table (legs up needs no support) as
    // one step, behind its own monitor.
    QAbstractButton* pOrient = PanelButton(QStringLiteral("Optimize Orientation"));
    ASSERT_NE(pOrient, nullptr);
    ASSERT_TRUE(pOrient->isEnabled());
    {
        InsideTheRun inside(pWindow, [&] {
            return qobject_cast<fc::OrientationProgressMonitor*>(fc::test::RunningProgressWindow()) != nullptr;
        });
        QTest::mouseClick(pOrient, Qt::LeftButton);
        if (inside.look.Seen()) {
            EXPECT_EQ(inside.nDepth, 2) << "print preparation's own, and the search's";
        }
    }
    const std::string sTurned = State();
    EXPECT_NE(Content(), bare);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sTurned);
    pWindow->Undo();
    EXPECT_EQ(State(), sRemoved);
    pWindow->Redo();
    EXPECT_EQ(State(), sTurned);
    pWindow->Undo();

    // The search reports "Sampling Directions..." before anything else.
    pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    m_pManager->CancelAllTools(true);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    pWindow->OnBeginOverhangAnalysis();
    pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_FALSE(pTool->AreDirectionsComputed());
    auto* pMonitor = new RecordingOrientationMonitor(false, pTool, pWindow);
    pMonitor->Run();
    const std::vector<std::string> vTexts = pMonitor->Texts();
    delete pMonitor;
    ASSERT_FALSE(vTexts.empty());
    EXPECT_EQ(vTexts.front(), "Sampling Directions...");
    EXPECT_TRUE(pTool->AreDirectionsComputed());
    m_pManager->CancelAllTools(true);
    pWindow->SwitchContext(QStringLiteral("Fennic"));
}

// The overhang tool's start: two selected objects and no tool start
// nothing; in print preparation the active printer's maker gives the
// preset, by its exact spelling.
TEST_F(OverhangWindowTest, StartingTheToolTakesThePresetOfThePrintersMaker)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(false);
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    m_pObject = std::make_shared<fc::MeshSO>();
    m_pObject->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(4, 2), 5.0f));
    m_pScene->AddSceneObject(m_pObject, false);
    auto pOther = std::make_shared<fc::MeshSO>();
    pOther->SetSurface(overhangtest::MakeSurface({{8, 0, 0}}, 5.0f));
    m_pScene->AddSceneObject(pOther, false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    m_pScene->SelectObject(pOther, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    const uint32_t nHistory = m_pContext->GetActionHistory()->GetSize();
    pWindow->OnBeginOverhangAnalysis();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(m_pContext->GetActionHistory()->GetSize(), nHistory);
    // Outside print preparation, with the bed not drawn, the printer plays no part.
    Config* pConfig = Config::GetInstance();
    const bool bDrawBed = pConfig->GetDrawPrintBed_FCView();
    pConfig->SetDrawPrintBed_FCView(false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Dremel 3D45"), false);
    pWindow->OnBeginOverhangAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_NE(pTool->GetOverhangPreset(), 6);
    EXPECT_FALSE(pTool->GetTracker()->HasBedBounds());
    m_pManager->CancelAllTools(true);
    pConfig->SetDrawPrintBed_FCView(bDrawBed);

    pWindow->SwitchContext(QStringLiteral("PRX"));
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    m_pObject = std::make_shared<fc::MeshSO>();
    m_pObject->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(4, 2), 5.0f));
    m_pScene->AddSceneObject(m_pObject, false);
    // A tool starts with the preset the last one ended with; -1: left so.
    const struct
    {
        const char* pPrinter;
        int nPreset;
    } cases[] = {{"Dremel 3D45", 6},     {"makerbot replicator", -1}, {"MakerBot Replicator+", 1},
                 {"Lanthorn Form 3", 8}, {"", -1},                    {"Replicator MakerBot Dremel", 1}};
    int nLast = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pPrinter);
        m_pManager->CancelAllTools(true);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        PrintersData::Instance()->SetActivePrinter(QString::fromUtf8(c.pPrinter), false);
        pWindow->OnBeginOverhangAnalysis();
        pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetOverhangPreset(), c.nPreset < 0 ? nLast : c.nPreset);
        nLast = pTool->GetOverhangPreset();
    }
    // With the tool running, the command fits that tool again.
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Dremel 3D20"), false);
    pWindow->OnBeginOverhangAnalysis();
    pTool = std::dynamic_pointer_cast<fc::OverhangTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetOverhangPreset(), 6);
    PrintersData::Instance()->SetActivePrinter(QString(), false);
    m_pManager->CancelAllTools(true);
    pWindow->SwitchContext(QStringLiteral("Fennic"));
}

}  // namespace
