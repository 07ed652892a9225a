// The object transform and the object plane cut in the shown main window.
// Transform: T on a cube, a QTest drag of the gizmo's X arrow, Accept moves
// the cube by the camera's world length for the dragged pixels, and Ctrl+Z
// gives the mesh and its frame back. Plane Cut: the Edit palette's button on
// a sphere, its panel showing "Cut (Discard Half)" and "Remeshed Fill",
// Accept removes everything below the plane and closes the opening, one
// Ctrl+Z gives the sphere back byte for byte, and Cancel leaves it as it was.
// Mirror: the Edit palette's button on an off-centre sphere, Accept draws a
// shape symmetric about the plane's line on the screen, and one Ctrl+Z gives
// the sphere back byte for byte; on a 12-triangle box as CAD programs export
// it, Accept gives the closed box of twice the kept part, drawn on both
// sides of the plane, Ctrl+Z the box back exactly and Ctrl+Y the result.
// Typed decimals: under a comma-decimal locale, a distance typed into
// Translate X with the user's comma or with a point moves the box by it.
// Unwrap: the Edit palette's row on a six-group box, Accept adds six flat
// objects drawn to the right of the box (seen from above), the box itself
// unchanged; one Ctrl+Z removes them all.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QGraphicsProxyWidget>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/MirrorTool.h"
#include "EditTools/SimpleCutSOTool.h"
#include "EditTools/TransformSOTool.h"
#include "EditTools/UnwrapTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "LocaleTestUtil.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/transform/SimpleCutSOToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "qtui/UIManager.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "sys/Config.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

// Fixture for tests that each show one mesh object in a main window. A test calls Prepare first,
// since Mesh(), Positions(), State() and FrameText() read the members it fills. After that it
// starts a tool by key or palette button, draws, accepts or cancels, and compares State() texts
// taken before and after.
class TransformCutMirrorWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // The window is null when a test ended before asking for one, hence the guards. GL calls
        // act on whichever context is current, so this view's context is made current before the
        // base class tears the window down.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window holding the one selected object, seen from +z.
    void Prepare(const std::shared_ptr<fc::MeshSO>& pObject)
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        Config* pConfig = Config::GetInstance();
        // Snapping would round the dragged distance, and the drag test compares the move with the
        // exact world length of the dragged pixels.
        pConfig->SetEnableTransformSnapping(false);
        pConfig->SetTransformFrameType(100);
        pConfig->SetTransformTranslateSnapUnit(-1.0f);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pObject = pObject;
        m_pScene->AddSceneObject(m_pObject, false);
        // The selection is cleared first, so that the tools start with this object as the only
        // selected one.
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        // From z = 60 with y up, world +x points right on the screen and the plane x = 0 is seen
        // edge-on as a vertical line. The X arrow search and the left-right symmetry checks rely
        // on this.
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 0, 60), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        // Pushed last, so that adding and selecting the object lie before the guard in the history
        // and the steps of the test lie after it.
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // A sphere of radius 10 whose offset is put into the vertices themselves. With the centre (4,
    // 0, 0) the mesh spans x from -6 to 14, so the plane x = 0 cuts it unevenly.
    static std::shared_ptr<fc::MeshSO> MakeSphere(const Vector3f& vCentre = Vector3f(0, 0, 0))
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 10.0f;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 48;
        sphere.Generate(*pSurface->GetMesh());
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            mesh.SetVertex(*it, mesh.GetVertexRef(*it) + vCentre);
        }
        // The normals come after the vertices are in place and the mesh is complete, before the
        // object takes the surface.
        MeshUtils::EstimateNormals(mesh, 1, false);
        auto pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(pSurface);
        return pObject;
    }

    // Goes through the object on each call, so a surface replaced by Accept or Undo is picked up.
    // A reference kept across such a step may be left behind by it.
    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    // Vertex positions in iteration order. The move tests pair entry k with the k-th vertex after
    // Accept, which holds only for an edit that keeps the vertices and their order.
    std::vector<Vector3f> Positions() const
    {
        std::vector<Vector3f> vPositions;
        for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
            vPositions.push_back(Mesh().GetVertexRef(*it));
        }
        return vPositions;
    }
    std::shared_ptr<xgm::Camera> Camera() const { return m_pWindow->GetGraphicsViewScene()->GetCamera(); }
    QWidget* Viewport() const { return m_pWindow->GetGraphicsView()->viewport(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }
    // Repaints at once instead of queueing an update, so work done by the tool during a frame has
    // happened when the call returns.
    void Draw() { Viewport()->repaint(); }

    // The origin, axes and scale of the object's frame as text.
    std::string FrameText() const
    {
        // Each pass writes one coordinate of the origin and then the same coordinate of the three
        // axes. std::to_string prints six decimals, so equal texts mean equal to that precision,
        // not bit for bit.
        const xgm::Frame3f f = m_pObject->GetFrame();
        std::string s;
        for (int k = 0; k < 3; ++k) {
            s += std::to_string(f.GetOrigin()[k]) + " ";
            for (int a = 0; a < 3; ++a) {
                s += std::to_string(f.GetAxis(a)[k]) + " ";
            }
        }
        return s;
    }

    // World point to widget pixel. The camera counts y up from the bottom and Qt counts it down
    // from the top, so in a view 600 high the screen y 0 becomes 599 and 599 becomes 0.
    QPoint ToWidget(const Vector3f& p) const
    {
        Wm4::Vector2f s;
        Camera()->WorldToScreen(p, s);
        return QPoint(static_cast<int>(std::lround(s[0])), Viewport()->height() - 1 - static_cast<int>(std::lround(s[1])));
    }

    // Presses on the gizmo's X arrow right of the origin, drags nPixels to
    // the right and releases; false when no X arrow is found.
    bool DragXArrow(fc::TransformManipWidget& gizmo, const Vector3f& vOrigin, int nPixels)
    {
        const QPoint o = ToWidget(vOrigin);
        // Walks right along the origin's pixel row and asks the gizmo itself what lies under each
        // pixel, so the test needs no knowledge of the arrow's drawn size. Starting 8 pixels out
        // keeps clear of what sits at the origin.
        for (int x = o.x() + 8; x < Viewport()->width(); ++x) {
            if (gizmo.PickHandle(Wm4::Vector2f(static_cast<float>(x), static_cast<float>(o.y()))) !=
                fc::TransformManipWidget::XArrow) {
                continue;
            }
            // The press goes 3 pixels past the first hit, off the very edge of the handle. Both
            // ends share one row, so the drag is purely horizontal.
            const QPoint from(x + 3, o.y()), to(x + 3 + nPixels, o.y());
            QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
            // Built by hand because the move must report the left button as held. For a move event
            // the button that caused it is NoButton, and the held ones go in the next argument.
            QMouseEvent move(QEvent::MouseMove, to, Viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &move);
            QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
            return true;
        }
        return false;
    }

    // Finds a button of the Edit palette by its exact shown text. The palette is created anew on
    // each call and taken as the last panel in the list; null means no panel or no such button.
    QPushButton* EditPaletteButton(const QString& sText)
    {
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        pUI->CreateEditToolPanel();
        const QList<QWidget*> vPanels = pUI->GetPanelWidgets();
        if (vPanels.isEmpty()) {
            return nullptr;
        }
        for (QPushButton* pButton : vPanels.back()->findChildren<QPushButton*>()) {
            if (pButton->text() == sText) {
                return pButton;
            }
        }
        return nullptr;
    }

    // Finds a tool's property panel by its title; null when the section does not exist or holds no
    // panel with that title.
    fcStandardToolProperties* Panel(const QString& sTitle) const
    {
        QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return nullptr;
        }
        for (fcStandardToolProperties* pPanel : pSection->findChildren<fcStandardToolProperties*>()) {
            if (pPanel->GetTitle() == sTitle) {
                return pPanel;
            }
        }
        return nullptr;
    }

    // The Edit palette's button pressed; the tool it started.
    std::shared_ptr<fc::Tool> PressEditButton(const QString& sText)
    {
        QPushButton* pButton = EditPaletteButton(sText);
        // EXPECT and a plain return are used because the ASSERT macros work only in functions that
        // return void. The caller's own ASSERT on the returned tool then ends the test.
        EXPECT_NE(pButton, nullptr);
        if (pButton == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(pButton->isEnabled());
        QTest::mouseClick(pButton, Qt::LeftButton);
        // Lets events queued by the click run before the active tool is read.
        QApplication::processEvents();
        return m_pManager->GetActiveTool();
    }
    // Null when the button is missing, when no tool started and also when a tool of another type
    // did, so one ASSERT in the test covers all three.
    std::shared_ptr<fc::SimpleCutSOTool> StartPlaneCut()
    {
        return std::dynamic_pointer_cast<fc::SimpleCutSOTool>(PressEditButton(QStringLiteral("Plane Cut")));
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    // Shared with the scene, so it stays valid for the checks whatever the tools do to the scene's
    // list.
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(TransformCutMirrorWindowTest, TDragOfTheXArrowAcceptMovesTheCubeAndCtrlZPutsItBack)
{
    REQUIRE_DISPLAY();
    Prepare(fc::test::MakeBoxObject(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)));
    // Taken before the tool starts; the state after the drag and the state after Undo are both
    // held against it.
    const std::string sBefore = State();
    const std::string sFrameBefore = FrameText();
    const std::vector<Vector3f> vBefore = Positions();

    QTest::keyClick(Window(), Qt::Key_T);
    const auto pTool = std::dynamic_pointer_cast<fc::TransformSOTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // The tool knows nothing of the screen; the gizmo belongs to its UI object, which the input
    // handler looks up for the active tool.
    const auto pUI = std::dynamic_pointer_cast<fc::TransformSOToolUI>(
        m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    ASSERT_NE(pUI->GetTransformWidget(), nullptr);
    // A frame is drawn before the gizmo is searched for, as the search works on screen positions.
    Draw();

    const int nPixels = 40;
    const Vector3f vOrigin = pTool->ITransformable_GetOrigin();
    ASSERT_TRUE(DragXArrow(*pUI->GetTransformWidget(), vOrigin, nPixels));
    // World length of 40 pixels at the depth of the gizmo's origin. In a perspective view it
    // depends on that depth, so it is asked of the camera and not written as a constant.
    const float fLength = Camera()->PixelsToWorldLength(vOrigin, nPixels, true);
    ASSERT_GT(fLength, 1.0f);
    EXPECT_EQ(State(), sBefore) << "the drag only previews";

    Window()->OnAccept();
    Draw();
    // pTool still holds the old tool, so its address cannot be reused and a different pointer
    // proves that the tool has ended.
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    size_t k = 0;
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it, ++k) {
        const Vector3f& p = Mesh().GetVertexRef(*it);
        // The tolerance grows with the move: for a length of 3 it is 0.006. Y and Z are compared
        // exactly, since a drag along X must not touch them at all.
        EXPECT_NEAR(p.X(), vBefore[k].X() + fLength, 2e-3f * fLength);
        EXPECT_EQ(p.Y(), vBefore[k].Y());
        EXPECT_EQ(p.Z(), vBefore[k].Z());
    }
    // The object's frame has to travel with its vertices; moving the mesh alone would leave the
    // next gizmo at the old place.
    EXPECT_NEAR(m_pObject->GetFrame().GetOrigin().X(), vOrigin.X() + fLength, 2e-3f * fLength);

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(FrameText(), sFrameBefore);
}

TEST_F(TransformCutMirrorWindowTest, ThePlaneCutButtonCutsTheSphereAndOneCtrlZOrCancelLeavesItAsItWas)
{
    REQUIRE_DISPLAY();
    Prepare(MakeSphere());
    const std::string sBefore = State();

    // Cancel first: nothing changes.
    auto pTool = StartPlaneCut();
    ASSERT_NE(pTool, nullptr);
    Draw();
    Window()->OnCancel();
    Draw();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(State(), sBefore);

    pTool = StartPlaneCut();
    ASSERT_NE(pTool, nullptr);
    const auto pUI = std::dynamic_pointer_cast<fc::SimpleCutSOToolUI>(
        m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    EXPECT_NE(pUI->GetTransformWidget(), nullptr);
    fcStandardToolProperties* pPanel = Panel(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPanel, nullptr);
    const QList<QCustomCombobox*> combos = pPanel->findChildren<QCustomCombobox*>();
    ASSERT_EQ(combos.size(), 2);
    // The two boxes are told apart by their entries, not by the order findChildren gives: the one
    // with three entries is the cut type and the other is the fill type.
    QCustomCombobox* pCut = combos[0]->count() == 3 ? combos[0] : combos[1];
    QCustomCombobox* pFill = pCut == combos[0] ? combos[1] : combos[0];
    EXPECT_EQ(pCut->text(), QStringLiteral("Cut (Discard Half)"));
    // Going through entry 0 makes the step to entry 2 a real change even when 2 was already
    // chosen, so the box has a change to pass on to the tool.
    pFill->setCurrentIndex(0);
    pFill->setCurrentIndex(2);
    EXPECT_EQ(pFill->text(), QStringLiteral("Remeshed Fill"));
    // The tool's fill number is not the entry's index: entry 2 stands for fill type 3. Reading it
    // from the tool shows that the choice got past the panel.
    EXPECT_EQ(pTool->GetFillType(), 3);
    EXPECT_EQ(pTool->GetCutType(), 0);
    const size_t nBefore = Mesh().GetTriangleCount();
    Draw();

    Window()->OnAccept();
    Draw();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    // The sphere is centred on the origin and the kept half lies above y = 0. The small allowance
    // is for rounding of the vertices on the cut itself.
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
        EXPECT_GT(Mesh().GetVertexRef(*it).Y(), -1e-3f) << "nothing is left on the discarded side";
    }
    // A boundary edge has a triangle on one side only. An unfilled cut would leave a whole ring of
    // them, so a count of zero means a closed mesh.
    size_t nBoundary = 0;
    for (auto it = Mesh().EdgesBegin(); it != Mesh().EdgesEnd(); ++it) {
        nBoundary += Mesh().IsBoundaryEdge(*it) ? 1 : 0;
    }
    EXPECT_EQ(nBoundary, 0u) << "the opening is filled";
    // The fill adds triangles, but fewer than the discarded half had.
    EXPECT_LT(Mesh().GetTriangleCount(), nBefore);

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
}

TEST_F(TransformCutMirrorWindowTest, MirrorOnAnOffCentreSphereDrawsASymmetricShapeAndCtrlZGivesTheSphereBack)
{
    REQUIRE_DISPLAY();
    Prepare(MakeSphere(Vector3f(4, 0, 0)));
    const std::string sBefore = State();

    const auto pTool = std::dynamic_pointer_cast<fc::MirrorTool>(PressEditButton(QStringLiteral("Mirror")));
    ASSERT_NE(pTool, nullptr);
    const xgm::Frame3f plane = pTool->ITransformable_GetFrame();
    // The mirror plane passes through x = 0 and not through the sphere's centre at x = 4. The
    // frame's Z axis is the plane's normal, here along world x.
    EXPECT_NEAR(plane.GetOrigin().X(), 0.0f, 1e-6f);
    EXPECT_NEAR(plane.GetZAxis().X(), 1.0f, 1e-6f);
    Draw();
    Window()->OnAccept();
    Draw();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    EXPECT_NE(State(), sBefore);

    // Every row of the drawn shape reaches as far left of the plane's line
    // as right of it.
    const std::vector<unsigned char> vFrame = ReadViewFrame();
    const int w = m_pWindow->GetGraphicsView()->GetGLWidget()->width();
    const int h = m_pWindow->GetGraphicsView()->GetGLWidget()->height();
    // Must hold before any pixel is indexed: four bytes per pixel at the widget's size. A frame
    // read at twice the scale would have four times the bytes and stop here.
    ASSERT_EQ(vFrame.size(), static_cast<size_t>(w) * h * 4);
    Wm4::Vector2f vLine;
    Camera()->WorldToScreen(plane.GetOrigin(), vLine);
    // A pixel counts as background when its red, green and blue differences from the pixel at (2,
    // 2) add up to less than 12: 4 + 4 + 3 passes, 4 + 4 + 4 does not. The object must therefore
    // stay clear of that corner.
    auto background = [&](int x, int y) {
        const unsigned char* p = &vFrame[(static_cast<size_t>(y) * w + x) * 4];
        const unsigned char* b = &vFrame[(static_cast<size_t>(2) * w + 2) * 4];
        return std::abs(p[0] - b[0]) + std::abs(p[1] - b[1]) + std::abs(p[2] - b[2]) < 12;
    };
    int nRows = 0;
    for (int y = 0; y < h; ++y) {
        // -1 marks a row with nothing drawn. The first drawn pixel sets nLeft once, while nRight
        // moves on to the last one.
        int nLeft = -1, nRight = -1;
        for (int x = 0; x < w; ++x) {
            if (!background(x, y)) {
                nLeft = nLeft < 0 ? x : nLeft;
                nRight = x;
            }
        }
        if (nLeft < 0) {
            continue;
        }
        ++nRows;
        // With the line at 50 and pixels drawn from 30 to 70, both sides give 20. The sphere
        // before mirroring would fail, reaching 6 units to the left and 14 to the right.
        EXPECT_NEAR(vLine[0] - static_cast<float>(nLeft), static_cast<float>(nRight) - vLine[0], 2.0f) << "row " << y;
    }
    // Empty rows are skipped above, so without this a blank frame would pass.
    EXPECT_GT(nRows, 50);

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
}

TEST_F(TransformCutMirrorWindowTest, MirrorOnATwelveTriangleBoxGivesTheClosedBoxAndUndoRedoAreExact)
{
    REQUIRE_DISPLAY();
    // x from -6 to 10: the plane x = 0 keeps 10 of its 16 units.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& box = *pSurface->GetMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 the x end, bit 1 the y end, bit 2 the z end. For
        // example i = 5 gives (10, -5, 3).
        v[i] = box.AppendVertex(Vector3f((i & 1) ? 10.0f : -6.0f, (i & 2) ? 5.0f : -5.0f, (i & 4) ? 3.0f : -3.0f));
    }
    // The corners of each side run so that its normal points outwards. The volume sum below needs
    // this, as inward triangles would count as negative.
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        box.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        box.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
    MeshUtils::EstimateNormals(box, 1, false);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    Prepare(pObject);
    ASSERT_EQ(Mesh().GetTriangleCount(), 12u);
    const std::string sBefore = State();

    const auto pTool = std::dynamic_pointer_cast<fc::MirrorTool>(PressEditButton(QStringLiteral("Mirror")));
    ASSERT_NE(pTool, nullptr);
    EXPECT_NEAR(pTool->ITransformable_GetFrame().GetOrigin().X(), 0.0f, 1e-6f);
    Draw();
    Window()->OnAccept();
    Draw();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);

    // The closed box from x = -10 to 10: no border, no edge of more than two
    // triangles, no two triangles on the same three vertices, its volume.
    const xgm::VFTriangleMesh& mesh = Mesh();
    ASSERT_GT(mesh.GetTriangleCount(), 0u);
    Wm4::AxisAlignedBox3f bounds;
    mesh.GetBounds(bounds);
    EXPECT_NEAR(bounds.Min[0], -10.0f, 1e-5f);
    EXPECT_NEAR(bounds.Max[0], 10.0f, 1e-5f);
    EXPECT_NEAR(bounds.Min[1], -5.0f, 1e-5f);
    EXPECT_NEAR(bounds.Max[2], 3.0f, 1e-5f);
    size_t nOpen = 0, nCrowded = 0;
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        // Emptied for each edge, as the size is read below as the count for this edge alone.
        vTris.clear();
        mesh.GetEdgeTriangles(*it, vTris);  // two slots, then any extra triangles
        // The list has its two slots even for an edge with one triangle, so its size cannot show
        // an open edge; that needs the separate question. More than two entries means that sheets
        // meet along the edge.
        nOpen += mesh.IsBoundaryEdge(*it) ? 1 : 0;
        nCrowded += vTris.size() > 2 ? 1 : 0;
    }
    EXPECT_EQ(nOpen, 0u);
    EXPECT_EQ(nCrowded, 0u);
    std::set<std::array<unsigned, 3>> corners;
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        // The three vertices are sorted, so triangles on the same corners get one key whatever
        // their winding: (4, 7, 2) and (2, 7, 4) both become (2, 4, 7), and the second insert
        // fails.
        std::array<unsigned, 3> key = {t[0], t[1], t[2]};
        std::sort(key.begin(), key.end());
        EXPECT_TRUE(corners.insert(key).second) << "twin of triangle " << *it;
        Wm4::Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        // Adds the signed volume of the tetrahedron from the origin to each triangle. If the
        // mirrored half kept its old winding it would count -600 against +600 and the sum would be
        // 0.
        dVolume += p[0].Dot(p[1].Cross(p[2])) / 6.0;
    }
    // The kept 10 units doubled give 20 x 10 x 6 = 1200, with an allowance of 0.12. Keeping the
    // other side would give 12 x 10 x 6 = 720.
    EXPECT_NEAR(dVolume, 20.0 * 10.0 * 6.0, 1e-4 * 1200.0);
    const std::string sAfter = State();

    // Drawn: the object reaches as far left of the plane's line as right of it.
    const std::vector<unsigned char> vFrame = ReadViewFrame();
    const int w = m_pWindow->GetGraphicsView()->GetGLWidget()->width();
    const int h = m_pWindow->GetGraphicsView()->GetGLWidget()->height();
    ASSERT_EQ(vFrame.size(), static_cast<size_t>(w) * h * 4);
    Wm4::Vector2f vLine;
    Camera()->WorldToScreen(Vector3f(0, 0, 0), vLine);
    const unsigned char* pBackground = &vFrame[(static_cast<size_t>(2) * w + 2) * 4];
    // The camera looks at the origin, which lies inside the box, so the middle row is sure to
    // cross it.
    const int y = h / 2;
    int nLeft = -1, nRight = -1;
    for (int x = 0; x < w; ++x) {
        const unsigned char* p = &vFrame[(static_cast<size_t>(y) * w + x) * 4];
        if (std::abs(p[0] - pBackground[0]) + std::abs(p[1] - pBackground[1]) + std::abs(p[2] - pBackground[2]) >= 12) {
            nLeft = nLeft < 0 ? x : nLeft;
            nRight = x;
        }
    }
    ASSERT_GE(nLeft, 0) << "the box is drawn";
    EXPECT_NEAR(vLine[0] - static_cast<float>(nLeft), static_cast<float>(nRight) - vLine[0], 2.0f);

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    // Redo is held against the state right after Accept, so it must bring back the same result and
    // not merely a similar one.
    QTest::keySequence(Window(), QKeySequence::Redo);
    Draw();
    EXPECT_EQ(State(), sAfter);
}

TEST_F(TransformCutMirrorWindowTest, UnwrapOnASixGroupBoxAddsSixFlatPiecesRightOfItAndCtrlZRemovesThem)
{
    REQUIRE_DISPLAY();
    // A 4-unit box, one face group per side, left of the world origin where
    // the pieces are packed.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& box = *pSurface->GetMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // Spans x from -20 to -16, y from 0 to 4 and z from -2 to 2.
        v[i] = box.AppendVertex(Vector3f((i & 1) ? -16.0f : -20.0f, (i & 2) ? 4.0f : 0.0f, (i & 4) ? 2.0f : -2.0f));
    }
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (unsigned s = 0; s < 6; ++s) {
        // Both triangles of a side get the side's number s as their group, which makes six groups
        // of two triangles.
        box.AppendTriangleInGroup(v[q[s][0]], v[q[s][1]], v[q[s][2]], s, 0);
        box.AppendTriangleInGroup(v[q[s][0]], v[q[s][2]], v[q[s][3]], s, 0);
    }
    MeshUtils::EstimateNormals(box, 1, false);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    Prepare(pObject);
    // Replaces the camera that Prepare set. Looking down from y = 60 with -z up, world +x still
    // points right, so "right of the box" means larger x.
    Window()->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 60, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -1));
    const std::string sBefore = State();
    const size_t nObjects = m_pScene->GetObjects().size();

    // Columns right of the box's projected box that differ from the background.
    auto countRightOfBox = [this]() {
        const std::vector<unsigned char> vFrame = ReadViewFrame();
        const int w = m_pWindow->GetGraphicsView()->GetGLWidget()->width();
        const int h = m_pWindow->GetGraphicsView()->GetGLWidget()->height();
        EXPECT_EQ(vFrame.size(), static_cast<size_t>(w) * h * 4);
        float fBoxRight = -1.0f;
        // All four corners of the right side are projected because perspective decides which lands
        // furthest right: at y = 4 it is -16/56 = -0.286, at y = 0 it is -16/60 = -0.267, so here
        // the lower ones win.
        for (const Vector3f& c : {Vector3f(-16, 4, 2), Vector3f(-16, 4, -2), Vector3f(-16, 0, 2), Vector3f(-16, 0, -2)}) {
            Wm4::Vector2f s;
            Camera()->WorldToScreen(c, s);
            fBoxRight = std::max(fBoxRight, s[0]);
        }
        const unsigned char* pBackground = &vFrame[(static_cast<size_t>(2) * w + 2) * 4];
        int nPixels = 0;
        for (int y = 0; y < h; ++y) {
            // Starts 3 pixels beyond the box, so that its smoothed edge is not counted.
            for (int x = static_cast<int>(fBoxRight) + 3; x < w; ++x) {
                const unsigned char* p = &vFrame[(static_cast<size_t>(y) * w + x) * 4];
                nPixels += std::abs(p[0] - pBackground[0]) + std::abs(p[1] - pBackground[1]) +
                                       std::abs(p[2] - pBackground[2]) >= 12
                               ? 1
                               : 0;
            }
        }
        return nPixels;
    };
    Draw();
    // Whatever else the view draws in that area is counted beforehand, so the later checks look
    // only at the difference.
    const int nEmpty = countRightOfBox();

    const auto pTool = std::dynamic_pointer_cast<fc::UnwrapTool>(PressEditButton(QStringLiteral("Unwrap")));
    ASSERT_NE(pTool, nullptr);
    Draw();
    Window()->OnAccept();
    Draw();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    // An ASSERT, because the loop below indexes the six new entries. They are expected behind the
    // objects that were there before.
    ASSERT_EQ(m_pScene->GetObjects().size(), nObjects + 6);
    for (size_t i = nObjects; i < nObjects + 6; ++i) {
        const auto pPiece = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects()[i]);
        ASSERT_NE(pPiece, nullptr);
        EXPECT_EQ(pPiece->GetName().substr(0, 7), L"Unwrap ");
        // One side of the box is two triangles, so each piece holds exactly one side.
        EXPECT_EQ(pPiece->GetSurface()->GetMesh()->GetTriangleCount(), 2u);
    }
    EXPECT_EQ(Mesh().GetTriangleCount(), 12u);
    EXPECT_GT(countRightOfBox(), nEmpty + 100) << "the flat pieces are drawn right of the box";

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(State(), sBefore);
    // Ten pixels of slack for small differences between two frames, far below the 100 demanded
    // when the pieces are shown.
    EXPECT_LE(countRightOfBox(), nEmpty + 10);
}

// A decimal typed into Translate X as users of each locale type it.
struct TypedTranslateCase
{
    const char* pLocale;  // the process locale and Qt's default locale
    // Typed key by key exactly as written, with no conversion to the locale.
    const char* pTyped;
    float fMoved;  // what the box moves by
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the type. It makes
// a failing case read as de_DE.UTF-8 '3,75' instead of raw bytes.
void PrintTo(const TypedTranslateCase& c, std::ostream* pOut)
{
    *pOut << c.pLocale << " '" << c.pTyped << "'";
}

// Adds a parameter to the window fixture. The locale is set once the base has been set up and
// restored before the base is torn down, so only the test itself runs under it.
class TransformTypedDecimalWindowTest :
    public TransformCutMirrorWindowTest,
    public ::testing::WithParamInterface<TypedTranslateCase>
{
protected:
    void SetUp() override
    {
        TransformCutMirrorWindowTest::SetUp();
        if (!m_Locale.Set(GetParam().pLocale, true)) {
            // Skipping in SetUp leaves out the test body, but TearDown still runs, so Restore is
            // also called after a failed Set.
            GTEST_SKIP() << "the " << GetParam().pLocale << " locale is not installed (scripts/setup.sh makes it)";
        }
    }
    void TearDown() override
    {
        m_Locale.Restore();
        TransformCutMirrorWindowTest::TearDown();
    }

    // Gives the row's entry the focus as a click on it does, types the text
    // over what it shows and presses Return, as the user does.
    void TypeInto(QNumericLineEditWithLabel* pRow, const QString& sText)
    {
        QLineEdit* pEdit = pRow->findChild<QLineEdit*>();
        ASSERT_NE(pEdit, nullptr);
        // A widget has keyboard focus only while its window is the active one; without this the
        // hasFocus check below would fail.
        QApplication::setActiveWindow(Window());
        Window()->GetGraphicsView()->setFocus(Qt::MouseFocusReason);
        QWidget* pTop = pEdit;
        // Climbs from the entry to the widget that is embedded in the graphics scene, if there is
        // one. For an ordinary widget the climb ends at the top-level one, whose proxy is null,
        // and the next step is skipped.
        while (pTop->parentWidget() != nullptr && pTop->graphicsProxyWidget() == nullptr) {
            pTop = pTop->parentWidget();
        }
        if (QGraphicsProxyWidget* pProxy = pTop->graphicsProxyWidget()) {
            pProxy->setFocus(Qt::MouseFocusReason);
        }
        pEdit->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(pEdit->hasFocus());
        // The shown text is selected so that the first key replaces it; otherwise the keys would
        // be added to the old number.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, sText);
        // Shows a key refused by the field, such as the comma, as a failure of its own and not as
        // a wrong value later.
        EXPECT_EQ(pEdit->text(), sText) << "the field takes every key";
        QTest::keyClick(pEdit, Qt::Key_Return);
        QApplication::processEvents();
    }

    fc::test::ScopedTestLocale m_Locale;
};

TEST_P(TransformTypedDecimalWindowTest, ADecimalTypedIntoTranslateXMovesTheBoxByIt)
{
    REQUIRE_DISPLAY();
    const TypedTranslateCase& c = GetParam();
    Prepare(fc::test::MakeBoxObject(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)));
    const std::vector<Vector3f> vBefore = Positions();

    QTest::keyClick(Window(), Qt::Key_T);
    const auto pTool = std::dynamic_pointer_cast<fc::TransformSOTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    Draw();
    // The panel may be rebuilt after a commit: the row is looked up afresh.
    const auto row = [] {
        // Found by its object name under the properties section; null while the section or the row
        // does not exist.
        QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        return pSection != nullptr ? pSection->findChild<QNumericLineEditWithLabel*>(QStringLiteral("Translate X"))
                                   : nullptr;
    };
    ASSERT_NE(row(), nullptr);
    // The expected value is built on what the row shows at the start, so the test does not assume
    // that it begins at zero.
    const double fStartX = row()->value();

    TypeInto(row(), QString::fromLatin1(c.pTyped));
    // An ASSERT inside TypeInto ends only that function, so the test has to look for the failure
    // itself and stop.
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(m_pManager->GetActiveTool(), pTool) << "Return commits the field, the tool stays";
    ASSERT_NE(row(), nullptr);
    EXPECT_NEAR(row()->value(), fStartX + c.fMoved, 1e-6);
    // What the field shows then reads back as the same value.
    const QString sShown = row()->findChild<QLineEdit*>()->text();
    // The typed number is a position and not a further step: 3,75 entered again must stay 3.75 and
    // not become 7.5. This also catches a field that writes its value in a form it reads
    // differently.
    TypeInto(row(), sShown);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_NE(row(), nullptr);
    EXPECT_NEAR(row()->value(), fStartX + c.fMoved, 1e-6) << "the shown " << sShown.toStdString();

    Window()->OnAccept();
    Draw();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    size_t k = 0;
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it, ++k) {
        const Vector3f& p = Mesh().GetVertexRef(*it);
        // With 3.75 typed, the corner at x = -5 must end at -1.25. The mesh is checked as well as
        // the row, since a right number in the panel does not prove that the box moved.
        EXPECT_NEAR(p.X(), vBefore[k].X() + c.fMoved, 1e-4f);
        EXPECT_EQ(p.Y(), vBefore[k].Y());
        EXPECT_EQ(p.Z(), vBefore[k].Z());
    }
}

// The German, French and Turkish locales write decimals with a comma, and the C locale is the
// plain case with a point. "1.000" must give 1, where a thousands point would give 1000. Each case
// is skipped on its own when its locale is not installed.
INSTANTIATE_TEST_SUITE_P(Locales, TransformTypedDecimalWindowTest,
                         ::testing::Values(TypedTranslateCase{"de_DE.UTF-8", "3,75", 3.75f},
                                           TypedTranslateCase{"de_DE.UTF-8", "3.75", 3.75f},
                                           // A point is always the decimal point, never a thousands one.
                                           TypedTranslateCase{"de_DE.UTF-8", "1.000", 1.0f},
                                           TypedTranslateCase{"de_DE.UTF-8", "-1,5", -1.5f},
                                           TypedTranslateCase{"fr_FR.UTF-8", "2,25", 2.25f},
                                           TypedTranslateCase{"tr_TR.UTF-8", "0.5", 0.5f},
                                           TypedTranslateCase{"C.UTF-8", "3.75", 3.75f}));

}  // namespace
