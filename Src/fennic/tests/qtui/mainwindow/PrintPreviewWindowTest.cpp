// Print preparation in the shown main window over the fake flat API: the
// action bar's 3D Print button switches to the print context and starts the
// print tool on both cubes of the scene, the selected and the other one,
// which end inside the build volume on the floor; the Print menu's drop to
// the platform and its undo, Hollow and its undo; Back to Modelling finds the modelling scene as
// it was, asks first unless "Yes" is remembered for its question, and stays on any other answer. Support faces warn once on a printer that is not an extrusion
// printer and not at all without them; a coloured model gets the tip about
// multicoloured materials. A failed repair is told and the object stays
// unrepaired. The overhang tool's supports on an extrusion printer run
// behind the progress window, whose Cancel keeps everything; a million-
// triangle ball is hollowed there and one undo takes it back. A second
// stability analysis leaves one mass-properties widget. The print view of one cube: the bed's pixels inside its
// projected box and the cube's inside its own, the gizmo's x arrow dragged
// into a pending move of the drag's length, the bed gone when "Toggle
// Printer Bed" is unchecked. Send to Printer: a 3D printer of the system's print pipeline
// (a stand-in service) gets the combined object with the offsets its origin
// asks for; when it refuses, the send goes on to OctoPrint (a server on
// 127.0.0.1), else the printer maker's program, else the save-to-file box.
// The side panel: a typed wall thickness hollows once ("02.50" afterwards),
// the click that ends the typing keeps the toggle, a partly hollowed
// selection applies nothing; undo of a hollow or a repair takes the mesh
// and the tool's mark back and redo brings both again, the panel shown
// throughout; Add Supports, its undo and redo, a help flyout; the printer chosen
// in the flyout names the Send tile and gets the send; the printer list
// rebuilt keeps one connection per signal.
// The side panel's pages over the view: its pages and their sections, the transform
// page moving the selected cube, quarter turns and units, keys by page, the
// price buttons over a quiet stand-in service, the page's height in the view
// and the usage events.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGLWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "FakeBwx.h"
#include "FileCommandTestUtil.h"
#include "LocalHttpServer.h"
#include "MeasuresTestUtil.h"
#include "MeshRecord.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SemanticDB.h"
#include "PrintWindowTest.h"
#include "UserModelMeshes.h"
#include "WidgetImages.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"
#include "SceneGraph/Camera.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "prx/ui/PRXMassPropsWidget.h"
#include "prx/ui/PRXToolUI.h"
#include "prx/services/OctoprintAPI.h"
#include "qtui/mainwindow/MainWindow.h"
#include "triform/JobPackage.h"
#include "triform/PrintService.h"
#include "triform/ServiceSlot.h"
#include "triform/TicketProvider.h"
#include "qtui/UIManager.h"
#include "qtui/printpanel/PRXPanelRecipes.h"
#include "qtui/printpanel/PRXPriceTexts.h"
#include "qtui/printpanel/PRXWallThicknessEntry.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "PrintServiceFakes.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCheckBox.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "qtui/dialogs/SendProgressDialog.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"

namespace {

// The expected text in the form RecordingModalBoxes stores a box, heading and message joined by "
// / ". The support-face cases compare it whole, so a changed word, or a changed space where the
// two literals join, fails them.
const char* const kSupportNotice =
    "3D Print / The support material created in Fennic is not applicable to current printer. You will be switched "
    "to appropriate printer.";

// A coarse CAD box: eight corners, twelve triangles.
xgm::VFTriangleMesh* Box(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    // Bit k of the index i picks the upper bound on axis k: i = 5, binary 101, gives max x, min y,
    // max z. The triangle table below depends on this numbering. The caller receives a plain new
    // mesh; TableTop frees the one it only needs as input.
    auto* pMesh = new xgm::VFTriangleMesh();
    for (unsigned i = 0; i < 8; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f((i & 1) ? vMax[0] : vMin[0], ((i >> 1) & 1) ? vMax[1] : vMin[1],
                                          ((i >> 2) & 1) ? vMax[2] : vMin[2]));
    }
    // Two triangles a face, in the order min z, max z, min y, max y, min x, max x. They are wound
    // so that the normals point outwards as long as vMin lies below vMax on every axis: 0, 2, 1
    // has the edges +y and +x, whose cross product is -z.
    const unsigned tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        pMesh->AppendTriangle(t[0], t[1], t[2]);
    }
    return pMesh;
}

// An open CAD strip of 40 triangles: never clean, so not repaired on the
// way into print preparation.
xgm::VFTriangleMesh* OpenStrip()
{
    // Column i adds the vertices 2i at z = 0 and 2i + 1 at z = 2, so 21 columns make 42 vertices
    // in the plane y = 0. A flat strip has a border all round, which is what keeps it open.
    auto* pMesh = new xgm::VFTriangleMesh();
    for (unsigned i = 0; i < 21; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f(float(i), 0.0f, 0.0f));
        pMesh->AppendVertex(Wm4::Vector3f(float(i), 0.0f, 2.0f));
    }
    // Cell i uses the vertices 2i to 2i + 3 and shares two of them with its neighbour. The last
    // cell, i = 19, reaches vertex 41, the last one there is; 20 cells of two triangles give the
    // 40.
    for (unsigned i = 0; i < 20; ++i) {
        pMesh->AppendTriangle(2 * i, 2 * i + 1, 2 * i + 2);
        pMesh->AppendTriangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
    return pMesh;
}

// The first argument is the lowest corner, not the centre. Cube((0, 30, 0), 20) spans y from 30 to
// 50 and so hangs above the floor y = 0, which gives the placement on the bed something to do.
xgm::VFTriangleMesh* Cube(const Wm4::Vector3f& vMin, float fSide)
{
    return Box(vMin, vMin + Wm4::Vector3f(fSide, fSide, fSide));
}

// A slab on a post, as two overlapping boxes of a CAD export: the slab's
// underside needs supports.
xgm::VFTriangleMesh* TableTop()
{
    // The post reaches from y = 0 to 10 and the slab from y = 9 to 11, so they overlap by one unit
    // without sharing a vertex. The slab covers -4 to 8 in x and z against the post's 0 to 4 and
    // overhangs by 4 on each side.
    xgm::VFTriangleMesh* pMesh = Box(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(4, 10, 4));
    std::unique_ptr<xgm::VFTriangleMesh> pSlab(Box(Wm4::Vector3f(-4, 9, -4), Wm4::Vector3f(8, 11, 8)));
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    pMesh->InsertMeshAtIDs(*pSlab, vertexMap, nullptr, nullptr, nullptr, nullptr, true);
    return pMesh;
}

// Flattened to plain floats so that two boxes compare with one EXPECT_EQ and a failure prints the
// numbers. Index 0 is the lowest x, which the transform test reads directly; indices 3 to 5 are
// the upper corner.
std::vector<float> Corners(const Wm4::AxisAlignedBox3f& box)
{
    return {box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]};
}

// Base of the window tests here: it brings the main window to a known scene, enters print
// preparation as a user would and measures what the view draws. The send and side panel fixtures
// build on it, so a change in SetUp or TearDown reaches them too.
class PrintPreviewWindowTest : public fc::test::PrintWindowTest
{
protected:
    // The stored answer is touched after the base has set up, and only with a display. TearDown
    // repeats the same test for a display, so it writes back nothing that was not read here.
    void SetUp() override
    {
        fc::test::PrintWindowTest::SetUp();
        // Back to Modelling leaves without its question unless a case asks for it.
        if (fc::test::HasDisplay()) {
            // Read before the next line overwrites it; the other way round TearDown would store
            // "Yes" for good.
            m_sBackToModelling = Config::GetInstance()->GetDialogActiveOption(2);
            Config::GetInstance()->SetDialogActiveOption(2, QStringLiteral("Yes"));
        }
    }
    void TearDown() override
    {
        // The answer outlives the settings file: later tests find it as it was.
        if (fc::test::HasDisplay()) {
            Config::GetInstance()->SetDialogActiveOption(2, m_sBackToModelling);
        }
        // The base goes last, so the answer is put back while what the base set up still stands.
        fc::test::PrintWindowTest::TearDown();
    }
    QString m_sBackToModelling;
    // Two cubes, the first one selected; the second sticks out past the bed.
    void AddTwoCubes()
    {
        // The closing SelectObject leaves the first cube as the one selected object although the
        // second was added later. The tests rely on that: they take the front of the tool's
        // selection and expect to find one selected among two print objects. The cubes sit at y =
        // 30 and at x = 150, so both have to be moved to stand on the bed.
        m_pFirst = AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
        m_pSecond = AddSelectedMesh(Cube(Wm4::Vector3f(150, 0, 0), 20));
        Window()->GetMainToolsContext()->GetScene()->SelectObject(m_pFirst, false, true);
    }
    // In the window for editing, one selected object of 24 triangles, a
    // column under a wider slab whose underside overhangs, on a printer
    // that takes supports.
    void AddOverhangingSlab()
    {
        // The window has to be up before anything is added to its scene. The printer is set while
        // still modelling, so that print preparation starts on an extrusion printer and has no
        // reason to switch it.
        ShowForEditing(true);
        auto* pMesh = new xgm::VFTriangleMesh();
        measuretest::AddBox(*pMesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(4, 10, 4));
        measuretest::AddBox(*pMesh, Wm4::Vector3f(-4, 9, -4), Wm4::Vector3f(12, 2, 12));
        AddSelectedMesh(pMesh);
        PrintersData::Instance()->SetActivePrinter(QStringLiteral("MakerBot Replicator 2"), false);
    }
    void ClickPrint()
    {
        // An ASSERT in a helper returns from the helper and not from the test. A disabled or
        // absent button therefore marks the test as failed but lets it run on, which is why
        // callers check the context or PrintTool() before they use the tool. The events processed
        // at the end let work queued by the click run.
        fc::QToolbarButton* pButton = PrintButton();
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->isEnabled()) << pButton->toolTip().toStdString();
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }

    /// The printer flyout, opened by a click on the side panel's printer button
    /// as a user does (null without the button or the flyout).
    fc::QFlyoutWidget* OpenPrinterFlyout()
    {
        // A null panel leaves pButton null as well, so the check on the button covers both and
        // pPanel can be used after it. The flyout comes back whether it is showing or not; callers
        // test isVisible() themselves.
        fc::QPRXPanelWidget* pPanel = fc::UIManager::GetInstance()->GetPrintPanel();
        auto* pButton = pPanel != nullptr ? pPanel->findChild<QPushButton*>(QStringLiteral("PrinterButton")) : nullptr;
        if (pButton == nullptr) {
            return nullptr;
        }
        QTest::mousePress(pButton, Qt::LeftButton);
        QTest::mouseRelease(pButton, Qt::LeftButton);
        return pPanel->GetPrinterFlyout();
    }

    std::shared_ptr<xgm::Camera> Camera() { return Window()->GetGraphicsViewScene()->GetCamera(); }
    // Mouse events for the view are sent here because a QGraphicsView takes them through its
    // viewport widget and not through the view itself.
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    /// The box's projection (view pixels, rows from the bottom as ReadViewFrame gives them), grown by a margin.
    QRect Projected(const Wm4::AxisAlignedBox3f& box, int nMargin)
    {
        // The limits start inside out, so the first corner replaces all four of them. Projecting
        // the eight corners is enough while the box lies in front of the camera, since the picture
        // of a box stays within the outline of its corners.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const Wm4::Vector3f p((i & 1) ? box.Max[0] : box.Min[0], (i & 2) ? box.Max[1] : box.Min[1],
                                  (i & 4) ? box.Max[2] : box.Min[2]);
            Wm4::Vector2f s;
            Camera()->WorldToScreen(p, s);
            x0 = std::min(x0, s[0]), y0 = std::min(y0, s[1]), x1 = std::max(x1, s[0]), y1 = std::max(y1, s[1]);
        }
        // QRect counts both corner points as inside. The cast drops fractions before the margin is
        // applied: x from 100.7 to 180.2 with a margin of 3 becomes 97 to 183. The margin absorbs
        // that rounding and the pixels along a drawn edge.
        return QRect(QPoint(int(x0) - nMargin, int(y0) - nMargin), QPoint(int(x1) + nMargin, int(y1) + nMargin));
    }
    /// Pixels where the frames differ, and how many of them lie outside the rectangle.
    static void CountDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w,
                               const QRect& inside, int& nDiffering, int& nOutside)
    {
        // Pixels are four bytes, of which the first three are compared. A summed difference below
        // 12 counts as equal: changes of 3, 3 and 5 pass as the same pixel, 4, 4 and 4 do not.
        // When the frames differ in length the shorter one ends the count, so callers compare the
        // sizes first.
        nDiffering = nOutside = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
            if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) < 12) {
                continue;
            }
            ++nDiffering;
            // The frame is one run of rows: with w = 800 the byte index 6412 is pixel 1603, that
            // is x = 3 in row 2. Rows count from the bottom, as in the rectangle from Projected,
            // so the two may be compared without flipping.
            const int x = int(i / 4) % w, y = int(i / 4) / w;
            nOutside += inside.contains(x, y) ? 0 : 1;
        }
    }

    // Set by AddTwoCubes and null in tests that do not call it. They are the objects of the
    // modelling scene; what the print tool works on is asked from the tool.
    std::shared_ptr<fc::MeshSO> m_pFirst, m_pSecond;
};

// One pass through the whole round trip, whose steps build on each other: place, lift, drop, undo,
// hollow, undo, leave. The modelling boxes are taken before the click and must be equal to the
// last bit at the end, whatever was done to the print objects in between.
TEST_F(PrintPreviewWindowTest, ThePrintButtonPlacesBothCubesOnTheBedAndBackToModellingFindsThemUnmoved)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddTwoCubes();
    const std::vector<float> first = Corners(m_pFirst->GetBounds(false));
    const std::vector<float> second = Corners(m_pSecond->GetBounds(false));
    fc::test::RecordingModalBoxes boxes;
    ClickPrint();

    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(Window()->GetSceneUIContext()->GetToolManager()->GetActiveToolType(), fc::ToolTypeId::PrintPreview);
    ASSERT_EQ(pTool->GetPrintObjects().size(), 2u) << "the unselected cube too";
    // The joint box of both cubes is measured, with y pointing up. Its lowest point has to be the
    // floor at y = 0, and the box has to fit the build volume on all three axes within a
    // thousandth.
    const Wm4::AxisAlignedBox3f joint = prx::GetObjectsBounds(pTool->GetPrintObjects());
    const Wm4::AxisAlignedBox3f volume = pTool->GetBuildVolume();
    EXPECT_NEAR(joint.Min[1], 0.0f, 1e-4f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(joint.Min[k], volume.Min[k] - 1e-3f) << k;
        EXPECT_LE(joint.Max[k], volume.Max[k] + 1e-3f) << k;
    }
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list. The same pattern closes most of the tests here.
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    // Lift the selected cube, drop it to the platform from the Print menu,
    // and take the drop back.
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetSelectedObjects().front();
    // SetPosition only changes the pending placement; the commit carries it into the mesh, which
    // is what GetBounds reads. Without the commit the box would still stand on the floor, and the
    // drop below would have nothing to prove.
    pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(0, 15, 0));
    pTool->CommitPendingTransform();
    const std::vector<float> lifted = Corners(pCube->GetBounds(false));
    // Both menu items are fetched before either is used, so a renamed item stops the test before
    // the cube has been moved.
    QAction* pDrop = PrintMenuItem(QStringLiteral("Move To Platform"));
    QAction* pUndoDrop = PrintMenuItem(QStringLiteral("Undo Move To Platform"));
    ASSERT_NE(pDrop, nullptr);
    ASSERT_NE(pUndoDrop, nullptr);
    pDrop->trigger();
    EXPECT_NEAR(pCube->GetBounds(false).Min[1], 0.0f, 1e-4f);
    pUndoDrop->trigger();
    const std::vector<float> back = Corners(pCube->GetBounds(false));
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i], lifted[i], 1e-4f) << i;
    }

    // Hollow from the Print menu behind the progress window: one undo step.
    QAction* pHollow = PrintMenuItem(QStringLiteral("Hollow"));
    ASSERT_NE(pHollow, nullptr);
    pHollow->trigger();
    // The fake back end answers a hollow with a shell of the same triangle count: 12 for the cube
    // and 12 for the shell give 24, and a single undo has to bring back 12.
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 24u) << "the fake's inner shell";
    EXPECT_TRUE(pTool->IsHollowed(pCube));
    Window()->OnUndo();
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    QAction* pLeave = PrintMenuItem(QStringLiteral("Back to Modelling"));
    ASSERT_NE(pLeave, nullptr);
    pLeave->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "Fennic");
    EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 2u);
    // Compared without a tolerance, unlike the undone drop above: the modelling objects are not
    // moved and moved back, they are expected not to have been touched.
    EXPECT_EQ(Corners(m_pFirst->GetBounds(false)), first);
    EXPECT_EQ(Corners(m_pSecond->GetBounds(false)), second);
}

TEST_F(PrintPreviewWindowTest, BackToModellingAsksUnlessYesIsStoredAndStaysOnAnythingButYes)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    // The order of the rows matters. The first two leave the window in print preparation and the
    // next row carries on there; the third leaves it, so the fourth has to enter again. The last
    // row gives no answer because no box may appear.
    const struct
    {
        const char* pName;
        const char* pStored;
        int nAnswer;  // the option chosen; -1 closes the box
        size_t nAsked;
        const char* pContextAfter;
    } cases[] = {
        {"asked, No", "Ask", 1, 1, "PRX"},
        {"asked, closed", "Ask", -1, 1, "PRX"},
        {"asked, Yes", "Ask", 0, 1, "Fennic"},
        {"Yes stored", "Yes", -1, 0, "Fennic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // Enters print preparation only when the row before left it. After a "No" or a closed box
        // this continues the same session, which also shows that staying left it usable.
        if (Window()->GetActiveContextName() != QLatin1String("PRX")) {
            ClickPrint();
        }
        ASSERT_NE(PrintTool(), nullptr);
        // Set in every row, because the fixture stored "Yes" and the value of one row would
        // otherwise carry over into the next.
        Config::GetInstance()->SetDialogActiveOption(2, QLatin1String(c.pStored));
        fc::test::ScriptedBoxes boxes;
        // With an empty queue the box is closed unanswered, which is the -1 case. Otherwise the
        // number is the position of the button, 0 for Yes and 1 for No, as the captions checked
        // below show.
        if (c.nAnswer >= 0) {
            boxes.qAnswers = {c.nAnswer};
        }
        QAction* pLeave = PrintMenuItem(QStringLiteral("Back to Modelling"));
        ASSERT_NE(pLeave, nullptr);
        pLeave->trigger();
        QApplication::processEvents();
        ASSERT_EQ(boxes.vAsked.size(), c.nAsked);
        if (c.nAsked > 0) {
            EXPECT_EQ((boxes.vAsked[0].sHeading + " / " + boxes.vAsked[0].sText).toStdString(),
                      "Exiting 3D print preview / The changes that have been made will be lost. Discard changes and "
                      "continue?");
            EXPECT_EQ(boxes.vAsked[0].vCaptions.join(QLatin1Char('|')).toStdString(), "Yes|No");
        }
        EXPECT_EQ(Window()->GetActiveContextName().toStdString(), c.pContextAfter);
        // Wrapped in a std::string because comparing two char pointers with == would compare
        // addresses and not the text.
        if (std::string(c.pContextAfter) == "PRX") {
            EXPECT_NE(PrintTool(), nullptr) << "preparation goes on";
        }
    }
    // Four rounds of entering, staying and leaving must not have added a copy of the cube to the
    // modelling scene or lost it.
    EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
}

TEST_F(PrintPreviewWindowTest, TheTransformToggleAndTheStabilityAnalysisShowTheirWidgetsInTheViewAndASecondAnalysisKeepsOneWidget)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    // The tool's UI, which owns the widgets in the view, is found through the input handler by the
    // active tool. The cast gives null when another kind of UI is bound, and the next line stops
    // there.
    const auto pUI = std::dynamic_pointer_cast<prx::PRXToolUI>(
        Window()->GetSceneUIContext()->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    // The rows run in sequence on one UI without a reset: the second undoes the first, and the
    // fourth repeats the third. nWidgets counts the whole widget set, so a mass-properties widget
    // left over from the earlier analysis would show up as 2.
    const struct
    {
        const char* pName;
        void (prx::PRXActionHandler::*slot)();
        bool bGizmo;
        bool bMassProperties;
        size_t nWidgets;
    } cases[] = {
        {"transform toggle: the gizmo shows", &prx::PRXActionHandler::onTransformToggle, true, false, 1},
        {"transform toggle again: it goes", &prx::PRXActionHandler::onTransformToggle, false, false, 0},
        {"stability analysis: the mass-properties widget", &prx::PRXActionHandler::onStabilityAnalysis, false, true,
         1},
        {"stability analysis again: still one widget", &prx::PRXActionHandler::onStabilityAnalysis, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        (pActions->*c.slot)();
        EXPECT_EQ(pUI->IsTransformShown(), c.bGizmo);
        EXPECT_EQ(pUI->GetTransformWidget() != nullptr, c.bGizmo);
        EXPECT_EQ(pUI->GetMassPropsWidget() != nullptr, c.bMassProperties);
        EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), c.nWidgets);
    }
    // The one left is the latest analysis's.
    EXPECT_TRUE(pUI->GetWidgetSet()->HasWidget(pUI->GetMassPropsWidget()));
    // Switching the analysis on a second time renews it. It does not act as a toggle the way
    // onTransformToggle does.
    EXPECT_TRUE(pTool->IsStabilityAnalysisOn());
}

TEST_F(PrintPreviewWindowTest, OpeningACoarseCADBoxFromPrintPreparationPutsItAloneOnTheBed)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddTwoCubes();
    ClickPrint();
    ASSERT_NE(PrintTool(), nullptr);
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/bracket plate.stl");
    // The box measures 30 x 10 x 50 and lies far from the origin, so being inside the build volume
    // afterwards cannot be an accident of where the file put it.
    const float vMin[3] = {200, 200, 200}, vMax[3] = {230, 210, 250};
    fc::test::WriteBoxSTL(sPath, vMin, vMax);
    // The path has to be queued before onOpen runs, because the dialog is answered from this
    // queue.
    fc::test::ScriptedFileDialogs dialogs;
    dialogs.qPaths = {sPath};
    fc::test::RecordingModalBoxes boxes;
    Window()->GetPrintActions()->onOpen();
    // The model is opened once the handler's slot has returned.
    const auto OnlyTheBox = [this] {
        // The tool is asked for anew at each poll instead of being kept, since opening a model may
        // replace it. The cubes have 12 triangles too, so it is the object count falling from two
        // to one that shows the new model is in.
        const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
        return pTool != nullptr && pTool->GetPrintObjects().size() == 1u &&
               pTool->GetPrintObjects().front()->GetSurface()->GetMesh()->GetTriangleCount() == 12u;
    };
    // Polls with the event loop running for at most ten seconds. A timeout is recorded as a
    // failure, and the assertions below then stop before they use an absent tool.
    EXPECT_TRUE(QTest::qWaitFor(OnlyTheBox, 10000));
    EXPECT_EQ(dialogs.vTitles, QStringList{QStringLiteral("Open model")});
    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetPrintObjects().size(), 1u);
    EXPECT_EQ(Window()->GetSceneUIContext()->GetToolManager()->GetActiveToolType(), fc::ToolTypeId::PrintPreview);
    const Wm4::AxisAlignedBox3f box = pTool->GetPrintObjects().front()->GetBounds(false);
    const Wm4::AxisAlignedBox3f volume = pTool->GetBuildVolume();
    EXPECT_NEAR(box.Min[1], 0.0f, 1e-4f) << "on the floor";
    std::vector<float> vSides;
    // The sides are collected here and sorted below, because the check must hold whichever way the
    // box was turned and whatever unit the scene uses. Only the ratios are compared: 10, 30 and 50
    // give 3 and 5 at any scale.
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(box.Min[k], volume.Min[k] - 1e-3f) << k;
        EXPECT_LE(box.Max[k], volume.Max[k] + 1e-3f) << k;
        vSides.push_back(box.Max[k] - box.Min[k]);
    }
    // The box's 10 x 30 x 50 mm in the scene's units.
    std::sort(vSides.begin(), vSides.end());
    // Stops before the two divisions when the box has come out flat.
    ASSERT_GT(vSides[0], 0.0f);
    EXPECT_NEAR(vSides[1] / vSides[0], 3.0f, 1e-3f);
    EXPECT_NEAR(vSides[2] / vSides[0], 5.0f, 1e-3f);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

// The supports of a printer that is not an extrusion printer come from the back end, here the
// fake. The first call is cancelled and must leave the surface, the history and the modal depth as
// they were; the second call, from that very state, must succeed.
TEST_F(PrintPreviewWindowTest, TheBackEndsSupportsRunBehindTheProgressWindowAndItsCancelKeepsEverything)
{
    REQUIRE_DISPLAY();
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    // Added to the fake before the window is shown and made the active printer afterwards. Its
    // technology is what makes IsActivePrinterExtrusion() false and sends the support action to
    // the back end.
    fake.AddPrinter("Resin Printer", 120, 70, 150, 0, {"Grey"}).params.technology = "sla";
    ShowForEditing(true);
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Resin Printer"), false);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_FALSE(prx::IsActivePrinterExtrusion());
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetSelectedObjects().front();
    const std::shared_ptr<fc::ActionHistory> pHistory = Window()->GetSceneUIContext()->GetActionHistory();
    fc::test::RecordingModalBoxes boxes;

    // Cancelled half way through the preparation of the only object, before
    // the back end's supports: once the geometry is translated and repaired.
    const std::shared_ptr<xgm::GSurface> pSurface = pCube->GetSurface();
    // Both numbers are needed: a cancelled run could leave an extra entry while the position
    // stays, or move the position without adding one.
    const uint32_t nSize = pHistory->GetSize(), nPosition = pHistory->GetPosition();
    const int nDepth = Window()->GetModalOperationDepth();
    {
        // The promise holds the back end until the cancel has been pressed. It may be fulfilled
        // once only, a second set_value would throw. The future is shared because a std::function
        // target has to be copyable, which a plain std::future is not.
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        // Without the time limit, a cancel that does not arrive would hang the whole test run.
        // Bounded like this, it ends in failed checks after 30 seconds at the latest.
        fake.onGetSupports = [released] { released.wait_for(std::chrono::seconds(30)); };
        fc::test::ProgressWindowCanceller canceller(0.5);
        // Runs during the call below: as soon as the canceller reports its press, the waiting back
        // end is let go. So the cancel comes first and the back end's answer second, in that order
        // on any machine.
        fc::test::LookInsideTheRun afterCancel([&] { return canceller.Pressed(); }, [&] { release.set_value(); });
        pActions->onSupportStructure();
        // Cleared before the first ASSERT, which could return from the test and leave the hook in
        // a fake that other tests share.
        fake.onGetSupports = nullptr;
        ASSERT_TRUE(canceller.Pressed()) << "the run showed its window with Cancel";
        EXPECT_TRUE(canceller.PressedPartWay());
        EXPECT_TRUE(afterCancel.Seen());
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_FALSE(pTool->HasSupports(pCube));
    // The very same surface object, not merely an equal one: the translation and repair done
    // before the cancel must not have been written to the cube.
    EXPECT_EQ(pCube->GetSurface(), pSurface);
    EXPECT_EQ(pHistory->GetSize(), nSize);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    EXPECT_EQ(Window()->GetModalOperationDepth(), nDepth);

    // Left to run, the same call gives the cube its supports.
    pActions->onSupportStructure();
    EXPECT_TRUE(pTool->HasSupports(pCube));
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

TEST_F(PrintPreviewWindowTest, TheOverhangToolsSupportsRunBehindTheProgressWindowAndItsCancelKeepsEverything)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(TableTop());
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(prx::IsActivePrinterExtrusion());
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    const std::shared_ptr<fc::MeshSO> pTable = pTool->GetSelectedObjects().front();
    const std::shared_ptr<fc::ActionHistory> pHistory = Window()->GetSceneUIContext()->GetActionHistory();
    fc::test::RecordingModalBoxes boxes;
    // Done up front so that the history taken below already holds the repair. Otherwise the
    // support run would repair first, and its cancel could not be compared with a state before it.
    pActions->onRepairSelection();  // the support run repairs first what is not repaired
    ASSERT_EQ(pTool->GetSelectionRepairState(), 1);

    // Cancelled part way, as the posts' graph is pruned: three quarters of
    // its first pass.
    const std::shared_ptr<xgm::GSurface> pSurface = pTable->GetSurface();
    // Both the surface pointer and its triangle count are kept, since geometry could also be
    // changed in place behind an unchanged pointer.
    const unsigned nTriangles = pSurface->GetMesh()->GetTriangleCount();
    const uint32_t nSize = pHistory->GetSize(), nPosition = pHistory->GetPosition();
    const int nDepth = Window()->GetModalOperationDepth();
    {
        // The canceller lives only in this block, so it is gone before the second run, which has
        // to finish undisturbed.
        fc::test::ProgressWindowCanceller canceller(0.75);
        pActions->onSupportStructure();
        ASSERT_TRUE(canceller.Pressed()) << "the run showed its window with Cancel";
        EXPECT_TRUE(canceller.PressedPartWay());
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_FALSE(pTool->HasSupports(pTable));
    // The posts live in the tool's preview surface and not in the table's mesh. A cancel therefore
    // has to leave that surface empty as well.
    EXPECT_EQ(pTool->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(pTable->GetSurface(), pSurface);
    EXPECT_EQ(pSurface->GetMesh()->GetTriangleCount(), nTriangles);
    EXPECT_EQ(pHistory->GetSize(), nSize);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    EXPECT_EQ(Window()->GetModalOperationDepth(), nDepth);

    // Left to run: the slab gets its posts, one undo step.
    pActions->onSupportStructure();
    EXPECT_TRUE(pTool->HasSupports(pTable));
    EXPECT_GT(pTool->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), 0u);
    Window()->OnUndo();  // what Ctrl+Z runs
    EXPECT_FALSE(pTool->HasSupports(pTable));
    // The undo takes back the posts alone. The repair was made earlier as its own step, so the
    // surface is still the repaired one that pSurface holds.
    EXPECT_EQ(pTable->GetSurface(), pSurface) << "the repair stays";
    EXPECT_EQ(PrintTool(), pTool);
    Window()->OnRedo();
    EXPECT_TRUE(pTool->HasSupports(pTable));
    EXPECT_EQ(pTable->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles) << "the posts stay apart from the table";
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

TEST_F(PrintPreviewWindowTest, AMillionTriangleBallIsHollowedBehindTheProgressWindowAndOneUndoTakesItBack)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    auto* pMesh = new xgm::VFTriangleMesh();
    usermodels::AddLatLongSphere(*pMesh, 501, 1000, 20.0f);
    const unsigned nTriangles = pMesh->GetTriangleCount();
    // Guards the purpose of the test: should the sphere helper produce fewer triangles, the run
    // might end too quickly to show anything about the progress window.
    ASSERT_GE(nTriangles, 1000000u);
    AddSelectedMesh(pMesh);
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pBall = pTool->GetSelectedObjects().front();
    fc::test::RecordingModalBoxes boxes;
    QAction* pHollow = PrintMenuItem(QStringLiteral("Hollow"));
    ASSERT_NE(pHollow, nullptr);
    {
        // Its condition is polled from the event loop, so it can become true only if events are
        // handled while the modal operation is open. Nothing needs doing at that moment, hence the
        // empty second function.
        fc::test::LookInsideTheRun inside([this] { return Window()->GetModalOperationDepth() > 0; }, [] {});
        pHollow->trigger();
        EXPECT_TRUE(inside.Seen()) << "the window's event loop ran while the back end worked";
    }
    // The factor of two comes from the fake's shell, which has as many triangles as the ball: a
    // million become two million, and the undo below returns to the exact first number.
    EXPECT_EQ(pBall->GetSurface()->GetMesh()->GetTriangleCount(), 2 * nTriangles) << "the fake's inner shell";
    EXPECT_TRUE(pTool->IsHollowed(pBall));
    Window()->OnUndo();  // what Ctrl+Z runs
    EXPECT_EQ(pBall->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles);
    EXPECT_FALSE(pTool->IsHollowed(pBall));
    EXPECT_EQ(PrintTool(), pTool) << "print preparation goes on";
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

TEST_F(PrintPreviewWindowTest, SupportFacesWarnOnceOnANonExtrusionPrinterAndAColouredModelGetsTheTip)
{
    REQUIRE_DISPLAY();
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    fake.AddPrinter("Resin Printer", 120, 70, 150, 0, {"Grey"}).params.technology = "sla";
    ShowForEditing(true);
    // A model the user hid in the object browser does not print: its
    // supports neither warn nor change the printer, its colours give no tip.
    const struct
    {
        const char* pName;
        bool bSupports;
        bool bColoured;
        bool bHidden;
        const char* pPrinter;
        size_t nNotices;
        const char* pPrinterAfter;
    } cases[] = {
        {"supports, resin printer", true, false, false, "Resin Printer", 1, "MakerBot Replicator 2"},
        {"no supports, resin printer", false, false, false, "Resin Printer", 0, "Resin Printer"},
        {"supports, extrusion printer", true, false, false, "MakerBot Replicator 2", 0, "MakerBot Replicator 2"},
        {"coloured model", false, true, false, "MakerBot Replicator 2", 0, "MakerBot Replicator 2"},
        {"supports on a hidden model, resin printer", true, false, true, "Resin Printer", 0, "Resin Printer"},
        {"hidden coloured model", false, true, true, "MakerBot Replicator 2", 0, "MakerBot Replicator 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // Set again for each row, because the first row ends with the printer switched to another
        // one.
        PrintersData::Instance()->SetActivePrinter(QString::fromLatin1(c.pPrinter), false);
        const std::shared_ptr<fc::Scene> pScene = Window()->GetMainToolsContext()->GetScene();
        xgm::VFTriangleMesh* pMesh = Cube(Wm4::Vector3f(0, 0, 0), 20);
        if (c.bColoured) {
            // The colours have to be prepared before one can be set. A single vertex of the cube's
            // eight is coloured, and that is expected to be enough for the tip.
            pMesh->PrepareVertexColors();
            pMesh->SetVertexColor(3, Wm4::Vector4f(1.0f, 0.2f, 0.2f, 1.0f));
        }
        const std::shared_ptr<fc::MeshSO> pObject = AddSelectedMesh(pMesh);
        if (c.bSupports) {
            // The type id is looked up by name in the semantic database of this scene, and the tag
            // is put on the surface before the click, since entering print preparation is when
            // support faces are looked for.
            const int32_t nTag = pScene->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY");
            pObject->GetSurface()->GetTagMap().AddTag(static_cast<uint32_t>(nTag), 0);
        }
        if (c.bHidden) {
            // Hidden through the browser's eye button, as a user would do it. Row 0 is the right
            // one because each pass removes its object at the end, which the row count of 1
            // confirms.
            Window()->ShowObjectBrowser();
            fc::QSceneGraphWidget* pBrowser = Window()->GetObjectBrowser();
            ASSERT_NE(pBrowser, nullptr);
            ASSERT_EQ(pBrowser->GetRowCount(), 1);
            QTest::mouseClick(pBrowser->GetRow(0)->GetEyeButton(), Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_FALSE(pObject->IsVisible());
        }
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        // Removes a tip left over from the row before, so that the check further down speaks of
        // this row alone. Deleting null does nothing, so no test for a tip is needed.
        delete pUI->GetToolTip();
        fc::test::RecordingModalBoxes boxes;
        ClickPrint();
        ASSERT_NE(PrintTool(), nullptr);
        EXPECT_EQ(boxes.vShown.size(), c.nNotices);
        EXPECT_EQ(PrintersData::Instance()->GetActivePrinterName().toStdString(), c.pPrinterAfter);
        for (const std::string& s : boxes.vShown) {
            EXPECT_EQ(s, kSupportNotice);
        }
        // Reads from left to right and stops at the first failure: no tip, a hidden tip or one
        // without a label all mean false. The label's text is touched only after the list is known
        // to have an entry.
        const bool bTip = pUI->GetToolTip() != nullptr && pUI->GetToolTip()->isVisible() &&
                          !pUI->GetToolTip()->findChildren<QLabel*>().empty() &&
                          pUI->GetToolTip()->findChildren<QLabel*>().front()->text().contains(
                              QStringLiteral("seems to be multicolored"));
        EXPECT_EQ(bTip, c.bColoured && !c.bHidden);
        PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Window()->GetActiveContextName().toStdString(), "Fennic");
        // The object goes once the window is back in modelling, so the next row again starts with
        // an empty scene and its own cube at row 0 of the browser.
        pScene->RemoveSceneObject(pObject);
    }
}

TEST_F(PrintPreviewWindowTest, AFailedRepairIsToldAndTheNextRepairTriesAgain)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(OpenStrip());
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pStrip = pTool->GetSelectedObjects().front();
    ASSERT_FALSE(pTool->IsRepaired(pStrip));
    const std::shared_ptr<xgm::GSurface> pBefore = pStrip->GetSurface();

    // The fake fails this many repairs and then works again. The first trigger uses the one
    // failure up, so the second, with nothing else changed, must succeed.
    fc::test::FakeBwx::Get().nFailingRepairs = 1;
    fc::test::RecordingModalBoxes boxes;
    PrintMenuItem(QStringLiteral("Repair"))->trigger();
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_EQ(boxes.vShown.front(), "3D Print / 1 of the selected objects could not be repaired. They are left as "
                                     "they were and stay marked as not repaired.");
    EXPECT_FALSE(pTool->IsRepaired(pStrip));
    EXPECT_EQ(pStrip->GetSurface(), pBefore);

    PrintMenuItem(QStringLiteral("Repair"))->trigger();
    // Still the one box from the first attempt: a repair that works says nothing.
    EXPECT_EQ(boxes.vShown.size(), 1u);
    EXPECT_TRUE(pTool->IsRepaired(pStrip));
    // A repair replaces the object's surface with a new one instead of editing it, so a different
    // pointer shows that it took place, just as the equal pointer above shows that the failed one
    // left the object alone.
    EXPECT_NE(pStrip->GetSurface(), pBefore);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPreviewWindowTest, TheBedAndTheCubeAreDrawnInTheirBoxesAndTheGizmoMovesThePendingPlacement)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetPrintObjects().front();
    fc::GraphicsViewScene3D* pView = Window()->GetGraphicsViewScene();
    Wm4::AxisAlignedBox3f bed;
    ASSERT_TRUE(pView->GetPrintBedBounds(bed)) << "the bed is drawn in print preparation";
    QAction* pToggle = MenuItem(QStringLiteral("View"), QStringLiteral("Toggle Printer Bed"));
    ASSERT_NE(pToggle, nullptr);
    ASSERT_TRUE(pToggle->isChecked());

    // The width is needed to turn a byte position of a frame back into x and y; a wrong one would
    // scatter the pixels over the rows and spoil the count of those outside.
    const int w = Window()->GetGraphicsView()->GetGLWidget()->width();
    // Three frames from the same camera: bed and cube, cube alone, nothing. The first pair differs
    // by the bed and the second by the cube, so each can be held against its own projected box.
    const std::vector<unsigned char> vWithBed = ReadViewFrame();
    pToggle->trigger();
    EXPECT_FALSE(pToggle->isChecked());
    const std::vector<unsigned char> vCubeOnly = ReadViewFrame();
    pCube->SetVisible(false);
    const std::vector<unsigned char> vEmpty = ReadViewFrame();
    pCube->SetVisible(true);
    // CountDiffering stops at the shorter frame, so unequal sizes would pass pixels over silently.
    ASSERT_EQ(vWithBed.size(), vEmpty.size());

    // The bed: what the toggle took away, all inside the bed's projection
    // (the camera framed it on entry: it is on screen).
    Wm4::AxisAlignedBox3f drawnBed;
    // The bed is switched on again before its bounds are asked for, so the box is that of the bed
    // as it is drawn.
    pToggle->trigger();
    ASSERT_TRUE(pView->GetPrintBedBounds(drawnBed));
    int nDiffering = 0, nOutside = 0;
    // The lower limit matters as much as the zero outside: with nothing drawn at all, no pixel
    // would lie outside either. Where the cube covers the bed the frames agree, so those pixels
    // are not counted.
    CountDiffering(vWithBed, vCubeOnly, w, Projected(drawnBed, 3), nDiffering, nOutside);
    EXPECT_GT(nDiffering, 2000) << "the bed's floor and frame";
    EXPECT_EQ(nOutside, 0);
    // The cube, in its own colour, inside its own projection; nothing else
    // is left once the bed is off.
    CountDiffering(vCubeOnly, vEmpty, w, Projected(pCube->GetBounds(false), 2), nDiffering, nOutside);
    EXPECT_GT(nDiffering, 200);
    EXPECT_EQ(nOutside, 0);

    // The gizmo: hidden after binding, shown on request.
    const auto pUI = std::dynamic_pointer_cast<prx::PRXToolUI>(
        Window()->GetSceneUIContext()->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    EXPECT_FALSE(pUI->IsTransformShown());
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    pUI->ShowTransformWidget();
    const std::shared_ptr<fc::TransformManipWidget> pGizmo = pUI->GetTransformWidget();
    ASSERT_NE(pGizmo, nullptr);
    EXPECT_EQ(pGizmo->GetSnapStep(),
              float(Window()->GetSceneUIContext()->GetToolManager()->GetScene()->GetGridIncrement()));

    // Seen from the front, the x arrow runs across the screen.
    const Wm4::Vector3f vStart = pTool->GetPosition();
    Camera()->SetFrame(vStart + Wm4::Vector3f(0, 0, 300), Wm4::Vector3f(-1, 0, 0), Wm4::Vector3f(0, 1, 0), vStart);
    pView->OnCameraChanged();
    Viewport()->repaint();
    Wm4::Vector2f o;
    Camera()->WorldToScreen(vStart, o);
    // The projection counts rows from the bottom, Qt from the top: in a viewport 600 high the row
    // 250 becomes 600 - 1 - 250 = 349. The picking below takes the unflipped row, the mouse events
    // take this one.
    const int nRow = Viewport()->height() - 1 - int(std::lround(o[1]));
    int nArrow = -1;
    // Walks right from eight pixels beside the gizmo's origin until the x arrow is hit, so the
    // test does not depend on how large the gizmo is drawn. It stops at the edge of the viewport,
    // leaving nArrow at -1.
    for (int x = int(std::lround(o[0])) + 8; x < Viewport()->width() && nArrow < 0; ++x) {
        if (pGizmo->PickHandle(Wm4::Vector2f(float(x), float(std::lround(o[1])))) == fc::TransformManipWidget::XArrow) {
            nArrow = x;
        }
    }
    ASSERT_GE(nArrow, 0) << "no x arrow right of the gizmo's origin";
    const int nPixels = 40;
    // Three pixels past the first hit, so the press does not land on the very edge of the arrow.
    const QPoint from(nArrow + 3, nRow), to(nArrow + 3 + nPixels, nRow);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // Built by hand so that the left button is in its state of held buttons. The view can then
    // take the move for a drag and not for a pointer passing over.
    QMouseEvent move(QEvent::MouseMove, to, Viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    // The expected distance in world units is what 40 pixels cover at the depth of the gizmo's
    // origin. The tolerance is relative, since this length depends on the size of the view.
    const float fLength = Camera()->PixelsToWorldLength(vStart, nPixels, true);
    ASSERT_GT(fLength, 1.0f);
    const Wm4::Vector3f vMoved = pTool->GetPosition() - vStart;
    EXPECT_NEAR(vMoved[0], fLength, 1e-4f * fLength);
    EXPECT_NEAR(vMoved[1], 0.0f, 1e-4f);
    EXPECT_NEAR(vMoved[2], 0.0f, 1e-4f);
    // The drag has to sit in the pending part of the transform. It enters the mesh with a commit,
    // which this test does not make.
    EXPECT_NEAR(float(pTool->GetPrintTransform().Pending.GetTranslation()[0]), vMoved[0], 1e-4f) << "pending only";
    EXPECT_NEAR(pCube->GetBounds(false).Min[0], 0.0f, 1e-3f + std::abs(pTool->GetBuildVolume().Min[0]))
        << "the mesh itself stays";
    EXPECT_EQ((pTool->GetCurrentFrame().GetOrigin() - pTool->GetPosition()).Length(), 0.0f)
        << "the gizmo's frame follows SetPosition";

    // A double click in the view is taken by the print tool's UI.
    EXPECT_EQ(pUI->OnMouseDoubleClickUp(fc::MouseEvent()).nCode, fc::InteractionResult::Handled);
    pUI->HideTransformWidget();
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

// The system's print service with a 3D pipeline: its printers, each a 3D
// printer of 200 x 150 x 100 mm, and the jobs it was given (the 3MF model
// and the ticket); a refusing service fails every job at its close.
class StandInPipeline : public triform::PrintService
{
public:
    // One job as it was handed over. sModel stays empty until the package writer is opened, so a
    // job closed without a model can be told apart.
    struct Job
    {
        std::string sPrinter, sModel, sTicket;
    };

    explicit StandInPipeline(std::vector<std::string> vPrinters) : m_vPrinters(std::move(vPrinters)) {}

    // Writes the major version alone; any other fields keep what the caller put there.
    bool ReadVersion(triform::OsVersion& version) override
    {
        version.major = 10;
        return true;
    }
    bool ListPrinters3D(std::vector<std::string>& names) override
    {
        names = m_vPrinters;
        return true;
    }
    // A listed printer gets its own provider, any other name gets null, as the pipeline would
    // answer for a printer it does not have.
    std::unique_ptr<triform::TicketProvider> OpenTicketProvider(const std::string& printer) override
    {
        class Provider : public triform::TicketProvider
        {
        public:
            bool GetPrintCapabilities(std::string& document) override
            {
                // The output area is given in thousandths of a millimetre: 200000 is 200 mm of
                // width, 150000 is 150 mm of depth and 100000 is 100 mm of height. Half of the
                // first two, 100 and 75, are the offsets the send test expects for a printer with
                // its origin in the middle.
                document =
                    "<?xml version=\"1.0\"?>\n<psf:PrintCapabilities "
                    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
                    "xmlns:psk3d=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/psk3d\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">\n"
                    "<psf:Property name=\"psk3d:Job3DOutputArea\">"
                    "<psf:Property name=\"psk3d:Job3DOutputAreaWidth\"><psf:Value xsi:type=\"xsd:integer\">200000"
                    "</psf:Value></psf:Property>"
                    "<psf:Property name=\"psk3d:Job3DOutputAreaDepth\"><psf:Value xsi:type=\"xsd:integer\">150000"
                    "</psf:Value></psf:Property>"
                    "<psf:Property name=\"psk3d:Job3DOutputAreaHeight\"><psf:Value xsi:type=\"xsd:integer\">100000"
                    "</psf:Value></psf:Property></psf:Property>\n"
                    "<psf:Feature name=\"psk3d:Job3DMaterials\"><psf:Option name=\"psk3d:PLA\"/></psf:Feature>\n"
                    "</psf:PrintCapabilities>\n";
                return true;
            }
            bool MergeAndValidateTicket(const std::string& ticket, std::string& merged) override
            {
                // The ticket passes unchanged, so what a job records is exactly what the program
                // wrote and the tests can search it for an entry.
                merged = ticket;
                return true;
            }
        };
        return std::find(m_vPrinters.begin(), m_vPrinters.end(), printer) != m_vPrinters.end()
                   ? std::make_unique<Provider>()
                   : nullptr;
    }
    std::unique_ptr<triform::JobPackage> CreateJobPackage(const std::string& printer, const std::string&,
                                                          const std::string& ticket) override
    {
        class Package : public triform::JobPackage
        {
        public:
            // The package refers back to its service and adds to its job list on closing, so it
            // must not outlive the service.
            Package(StandInPipeline& service, Job job) : m_Service(service), m_Job(std::move(job)) {}
            bool OpenPackageWriter(const std::string&, const std::string&, const std::string& model) override
            {
                m_Job.sModel = model;
                return true;
            }
            bool SetModelPrintTicket(const std::string&, const std::string&) override { return true; }
            // The job is recorded before the refusal is decided. That is how a test can see that
            // the pipeline was tried even when the send ended on another route.
            triform::CloseResult Close() override
            {
                m_Service.vJobs.push_back(m_Job);
                return m_Service.bRefuse ? triform::CloseResult::Failed : triform::CloseResult::Ok;
            }

        private:
            StandInPipeline& m_Service;
            Job m_Job;
        };
        return std::make_unique<Package>(*this, Job{printer, std::string(), ticket});
    }

    // Public, as is the switch below, because the tests empty the list before a send and count it
    // afterwards.
    std::vector<Job> vJobs;
    bool bRefuse = false;

private:
    std::vector<std::string> m_vPrinters;
};

// Adds a print pipeline with two printers to the window and keeps real OctoPrint connections out.
// A send from here therefore ends in the job list, or goes on to another route when the pipeline
// refuses.
class PrintSendWindowTest : public PrintPreviewWindowTest
{
protected:
    void SetUp() override
    {
        PrintPreviewWindowTest::SetUp();
        auto pService = std::make_unique<StandInPipeline>(
            std::vector<std::string>{"Desk Printer", "Dremel Idea Builder"});
        // The plain pointer is taken before the service is moved away, since pService is empty
        // after the next call. It may be used until TearDown replaces the service.
        m_pPipeline = pService.get();
        triform::ReplacePrintService(std::move(pService));
        // The OctoPrint list belongs to a single shared object, so printers found by an earlier
        // test could otherwise take a job here.
        prx::OctoprintAPI::Instance()->ClearPrinters();
    }
    void TearDown() override
    {
        prx::OctoprintAPI::Instance()->ClearPrinters();
        triform::ReplacePrintService(nullptr);
        PrintPreviewWindowTest::TearDown();
    }
    // Two cubes in print preparation on the printer.
    std::shared_ptr<prx::PRXTool> StartOn(const std::string& sPrinter)
    {
        ShowForEditing(true);
        AddTwoCubes();
        ClickPrint();
        const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
        if (pTool != nullptr) {
            // Chosen after print preparation has started, through the tool itself. A null tool is
            // handed back as it is, and callers check it first.
            pTool->SelectPrinter(sPrinter, true);
        }
        return pTool;
    }
    void UsePrinter(const std::string& sPrinter)
    {
        // Needs print preparation to be running: the tool is used without a check.
        PrintTool()->SelectPrinter(sPrinter, true);
    }

    StandInPipeline* m_pPipeline = nullptr;
};

// The numbers of the model document's vertices, in order.
std::vector<double> ModelVertices(const std::string& sModel)
{
    // Vertex i lies at 3i, 3i + 1 and 3i + 2 of the result, so two cubes of eight corners give 48
    // numbers. The pattern asks for x, y and z in this order with a single space between them; a
    // vertex written otherwise would be skipped and show up as a wrong size.
    std::vector<double> v;
    const std::regex vertex("<vertex x=\"([^\"]+)\" y=\"([^\"]+)\" z=\"([^\"]+)\"");
    // The iterator keeps pointing into sModel, which therefore has to stay alive during the loop.
    // A default-constructed iterator marks the end.
    for (auto it = std::sregex_iterator(sModel.begin(), sModel.end(), vertex); it != std::sregex_iterator(); ++it) {
        for (int k = 1; k <= 3; ++k) {
            v.push_back(std::stod((*it)[k].str()));
        }
    }
    return v;
}

TEST_F(PrintSendWindowTest, ThePipelinesPrinterGetsTheCombinedObjectWithTheOffsetsItsOriginAsksFor)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Desk Printer");
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(PrintersData::Instance()->GetActivePrinterName().toStdString(), "Desk Printer");
    QAction* pSend = PrintMenuItem(QStringLiteral("Send to Printer"));
    ASSERT_NE(pSend, nullptr);
    EXPECT_TRUE(pSend->isEnabled());
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    // An origin at the corner needs no shift. An origin in the middle moves the object by half the
    // output area: 200 / 2 = 100 in x and 150 / 2 = 75 in y.
    const struct
    {
        int nOriginAtCorner;
        double dOffsetX, dOffsetY;
    } cases[] = {{1, 0.0, 0.0}, {0, 100.0, 75.0}};
    for (const auto& c : cases) {
        // The origin is changed on the fake's printer between two sends in one session, so the
        // offset has to be worked out for each send and not once at the choice of printer.
        fc::test::FakeBwx::Get().Find("Desk Printer")->params.origin_at_corner = c.nOriginAtCorner;
        m_pPipeline->vJobs.clear();
        fc::test::ScriptedBoxes boxes;
        // One answer for two boxes: the question about supports gets 1, which is No, and the
        // closing message is shut without an answer.
        boxes.qAnswers = {1};  // no supports: go on
        // The first row calls the handler's slot, the second goes through the menu item, so both
        // ways to the same send are covered.
        if (c.nOriginAtCorner == 1) {
            pActions->onSendToPrinter();
        } else {
            pSend->trigger();
        }
        ASSERT_EQ(m_pPipeline->vJobs.size(), 1u) << "origin at corner " << c.nOriginAtCorner;
        ASSERT_EQ(boxes.vAsked.size(), 2u);
        EXPECT_EQ(boxes.vAsked[0].sText.toStdString(),
                  "One or more models do not have Supports. Do you wish to add supports?");
        EXPECT_EQ(boxes.vAsked[1].sText.toStdString(), "Models successfully sent to printer...");
        const StandInPipeline::Job& job = m_pPipeline->vJobs.front();
        EXPECT_EQ(job.sPrinter, "Desk Printer");
        // Both cubes in one object: 16 corners, 24 triangles.
        const std::vector<double> vSent = ModelVertices(job.sModel);
        // The last mesh given to the fake is the reference. Comparing the differences, and not the
        // coordinates, checks the offset without repeating how the cubes were placed.
        const std::vector<double>& vMesh = fc::test::FakeBwx::Get().vLastMeshVertices;
        ASSERT_EQ(vSent.size(), 48u);
        ASSERT_EQ(vMesh.size(), 48u);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(vSent[3 * i] - vMesh[3 * i], c.dOffsetX, 1e-4) << i;
            EXPECT_NEAR(vSent[3 * i + 1] - vMesh[3 * i + 1], c.dOffsetY, 1e-4) << i;
        }
        // No object has supports: the printer makes them, the ticket leaves them on.
        EXPECT_EQ(job.sTicket.find("Job3DSupports"), std::string::npos);
    }
    // The objects are the back end's assembly again.
    EXPECT_EQ(fc::test::FakeBwx::Get().assembly.meshes.size(), 2u);
}

TEST_F(PrintSendWindowTest, ARefusedJobGoesOnToOctoPrintThenTheMakersProgramThenTheSaveBox)
{
    REQUIRE_DISPLAY();
    fc::test::LocalHttpServer octoprint;
    // The body is the part of OctoPrint's settings the lookup needs. The name in it is the same as
    // the pipeline's printer, which is what lets a refused job find this server.
    octoprint.Answer(200, "{\"api\": {\"enabled\": true, \"key\": \"K\"}, \"appearance\": {\"name\": \"Desk Printer\"}}");
    // Cuts off the seven characters of the scheme, since the printer is announced by host and port
    // alone.
    const QString sAddress = octoprint.Url("").mid(int(std::strlen("http://")));
    prx::OctoprintAPI::Instance()->printerFound(sAddress);
    QElapsedTimer clock;
    clock.start();
    // The answer comes over a socket and is handled by the event loop, so the loop has to run
    // while waiting, in slices of at most 50 ms and for ten seconds altogether. The ASSERT below
    // decides whether the wait succeeded.
    while (!prx::OctoprintAPI::Instance()->HasPrinter(QStringLiteral("Desk Printer")) && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(prx::OctoprintAPI::Instance()->HasPrinter(QStringLiteral("Desk Printer")));
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Desk Printer");
    ASSERT_NE(pTool, nullptr);
    m_pPipeline->bRefuse = true;
    // The OctoPrint row has to come first: the later ones empty its printer list and nothing fills
    // it again. The same printer, sent to once with and once without the server, ends in two
    // different boxes.
    const struct
    {
        const char* pPrinter;
        bool bOctoprint;
        const char* pLastBox;
    } cases[] = {
        // This program's folder has no slicer profiles: the OctoPrint route ends there.
        {"Desk Printer", true,
         "3D Print / Unable to send the model to Desk Printer as we could not find the appropriate settings for the "
         "printer"},
        {"Dremel Idea Builder", false, "3D Print / You need Dremel3D to 3D print from this computer."},
        {"Desk Printer", false, "Halvard Printwright / <b>We could not locate necessary software to 3D Print on</b>"},
    };
    for (const auto& c : cases) {
        if (!c.bOctoprint) {
            prx::OctoprintAPI::Instance()->ClearPrinters();
        }
        UsePrinter(c.pPrinter);
        m_pPipeline->vJobs.clear();
        fc::test::ScriptedBoxes boxes;
        boxes.qAnswers = {1};  // no supports on the pipeline's printer
        Window()->GetPrintActions()->onSendToPrinter();
        EXPECT_EQ(m_pPipeline->vJobs.size(), 1u) << c.pPrinter << ": tried first";
        ASSERT_FALSE(boxes.vAsked.empty()) << c.pPrinter;
        // The last box names the route on which the send ended, since each route speaks up only
        // when those before it have given up.
        const fc::test::ScriptedBoxes::Asked& last = boxes.vAsked.back();
        EXPECT_EQ((last.sHeading + " / " + last.sText).toStdString(), c.pLastBox);
        // The supports question of the pipeline, then the route's end.
        EXPECT_EQ(boxes.vAsked.size(), 2u) << c.pPrinter;
    }
}

// ---- the side panel --------------------------------------------------------------------------

// The print context entered with both cubes, the first one selected; the
// side panel the UI manager made for it.
class PrintPanelPagesWindowTest : public PrintPreviewWindowTest
{
protected:
    // Overrides the "Yes" the base has just stored, so the call of the base has to come first.
    // Tests that leave by the panel must therefore answer the question themselves.
    void SetUp() override
    {
        PrintPreviewWindowTest::SetUp();
        // Leaving print preparation asks, as it does for a user who never
        // ticked the remember box.
        Config::GetInstance()->SetDialogActiveOption(2, QStringLiteral("Ask"));
        // The connections collect the usage events of the whole test, those of entering print
        // preparation too. Tests look at the latest entry, or empty the list before the action
        // they check.
        m_Commands = kelGA::CommandSignal().Connect([this](const std::string& s) { m_vCommands.push_back(s); });
        m_CommandsWithParams = kelGA::CommandWithParamsSignal().Connect(
            [this](const std::string& s, const kelGA::CMD_PARAMS& params) { m_vCommandsWithParams.push_back({s, params}); });
    }
    // Enters by the window's own slot and not by the action bar's button, then lets the events run
    // that build the panel. The result is null when there is no panel, which each caller asserts
    // first.
    fc::QPRXPanelWidget* EnterPrint()
    {
        ShowForEditing(true);
        AddTwoCubes();
        Window()->OnBeginPrintPreview();
        QApplication::processEvents();
        return Panel();
    }
    // Asked anew on every call, because leaving print preparation takes the panel away and a kept
    // pointer would outlive it.
    static fc::QPRXPanelWidget* Panel() { return fc::UIManager::GetInstance()->GetPrintPanel(); }
    template <class T = QWidget>
    T* Find(const char* pName)
    {
        // Null can mean that there is no panel, no widget of this name, or one of another class,
        // as findChild matches both. Tests use this null to show that a page does not have a
        // section.
        return Panel() != nullptr ? Panel()->findChild<T*>(QString::fromLatin1(pName)) : nullptr;
    }
    /// The page shown, the widgets of the page before gone.
    void ShowPage(int nPage)
    {
        Panel()->setPage(nPage);
        Settle();
    }
    /// Widgets a page change dropped are gone, those it made are shown.
    static void Settle()
    {
        // deleteLater takes effect when control returns to an event loop, which a test body does
        // not do by itself, and processEvents alone does not make up for it. Without this call the
        // widgets of the page before would still be found by name.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QPushButton* CloseButton()
    {
        // The close button is not a child of the panel but sits in the view's scene in a proxy of
        // its own, so it has to be looked for among the scene's items. Null after print
        // preparation has been left.
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            auto* pProxy = dynamic_cast<QGraphicsProxyWidget*>(pItem);
            if (pProxy != nullptr && pProxy->widget() != nullptr &&
                pProxy->widget()->objectName() == QLatin1String("PrintCloseButton")) {
                return qobject_cast<QPushButton*>(pProxy->widget());
            }
        }
        return nullptr;
    }
    void PressKey(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Escape has its own way into the UI manager, and modifiers are ignored for it. Other keys
        // go straight to the manager's key handler and not to the focused widget, so the focus
        // does not decide where they arrive.
        if (nKey == Qt::Key_Escape) {
            fc::UIManager::GetInstance()->OnCancelViaEscape();
            return;
        }
        QKeyEvent event(QEvent::KeyPress, nKey, modifiers);
        fc::UIManager::GetInstance()->HandleKeyPress(&event);
    }

    // A box no test expects is closed at once rather than waited for.
    fc::test::ScriptedBoxes m_UnexpectedBoxes;
    // In the order sent, so back() is the most recent event.
    std::vector<std::string> m_vCommands;
    std::vector<std::pair<std::string, kelGA::CMD_PARAMS>> m_vCommandsWithParams;
    // Declared after the two lists and so destroyed before them; the connected functions hold this
    // and write into those lists.
    xgm::ScopedSignalConnection m_Commands, m_CommandsWithParams;
};

TEST_F(PrintPanelPagesWindowTest, TheTransformPageMovesTheSelectedCubeAndEscapeAndTheCloseButtonLeaveIt)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    ASSERT_NE(pPanel->graphicsProxyWidget(), nullptr);
    EXPECT_EQ(pPanel->graphicsProxyWidget()->pos(), QPointF(0, 0));
    QPushButton* pClose = CloseButton();
    ASSERT_NE(pClose, nullptr);
    EXPECT_EQ(pClose->size(), QSize(40, 40));
    const QSize view = Window()->GetGraphicsView()->size();
    // 50 is the button's width of 40 plus a gap of 10 to the right edge: a view 1000 wide puts it
    // at x = 950.
    EXPECT_EQ(pClose->graphicsProxyWidget()->pos(), QPointF(view.width() - 50, 10));

    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetSelectedObjects().front();
    // Taken before the page is opened, as the measure for two things: typing leaves the mesh
    // alone, and the commit moves it by the right amount.
    const std::vector<float> before = Corners(pCube->GetBounds(false));
    QPushButton* pTransform = Find<QPushButton>("TransformButton");
    ASSERT_NE(pTransform, nullptr);
    QTest::mouseClick(pTransform, Qt::LeftButton);
    Settle();
    ASSERT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::TransformPage);
    EXPECT_EQ(m_vCommands.back(), "Fennic.PRX.TransformStarted");

    auto* pMoveMode = Find<QPushButton>("Move");
    ASSERT_NE(pMoveMode, nullptr);
    QTest::mouseClick(pMoveMode, Qt::LeftButton);
    QWidget* pMoveRow = Find("MoveRow");
    ASSERT_NE(pMoveRow, nullptr);
    EXPECT_TRUE(pMoveRow->isVisible());
    QList<QDoubleSpinBox*> vSpins = pMoveRow->findChildren<QDoubleSpinBox*>();
    ASSERT_EQ(vSpins.size(), 3);
    const Wm4::Vector3f vStart = pTool->GetPosition();
    // Focus is given only within the active window, so the window is activated first; selecting
    // all lets the typed digits replace the old value and not extend it.
    QApplication::setActiveWindow(Window());
    vSpins[0]->setFocus();
    vSpins[0]->selectAll();
    QTest::keyClicks(vSpins[0], QStringLiteral("12"));
    ASSERT_EQ(fc::QPRXPanelWidget::GetFocusedEntry(), pPanel) << "the box has the keyboard focus";
    // The move is pending: the gizmo's placement, not yet the cube's mesh.
    EXPECT_NEAR(pTool->GetPosition()[0], 12.0f, 1e-4f);
    EXPECT_NEAR(pTool->GetPosition()[1], vStart[1], 1e-4f);
    EXPECT_EQ(Corners(pCube->GetBounds(false)), before);
    pTool->CommitPendingTransform();
    const std::vector<float> moved = Corners(pCube->GetBounds(false));
    EXPECT_NEAR(moved[0] - before[0], 12.0f - vStart[0], 1e-3f);

    // The first Escape only leaves the number box, the second the page.
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::TransformPage);
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::PrinterPage);

    Window()->resize(Window()->size() + QSize(60, 0));
    // The view takes its new size when the events of the resize are handled. Only then does the
    // button's place say anything about following the edge.
    ASSERT_TRUE(fc::test::ProcessEventsUntil([&] { return Window()->GetGraphicsView()->size() != view; }));
    const QSize grown = Window()->GetGraphicsView()->size();
    EXPECT_EQ(pClose->graphicsProxyWidget()->pos(), QPointF(grown.width() - 50, 10));

    fc::test::ScriptedBoxes boxes;
    boxes.qAnswers = {0};  // Yes, leave
    QTest::mouseClick(pClose, Qt::LeftButton);
    // Leaving goes on after the click has returned, so the context is waited for. The panel must
    // be gone by then.
    ASSERT_TRUE(fc::test::ProcessEventsUntil([&] { return Window()->GetActiveContextName() == "Fennic"; }));
    EXPECT_EQ(fc::UIManager::GetInstance()->GetPrintPanel(), nullptr);
}

// Every way out of print preparation gives the modelling window its action
// bar back as it was (the bar is hidden while the print panel stands in the
// view); supports or not, the panel and its close button go.
TEST_F(PrintPanelPagesWindowTest, EveryWayBackToModellingShowsTheActionBarAsItWasAndTakesThePanelAway)
{
    REQUIRE_DISPLAY();
    AddOverhangingSlab();
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    QDockWidget* pBar = pUI->GetActionBar();
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(pBar->isVisible());
    // The state of each category button before the first visit. It is compared after every way
    // out, so a button left disabled by one row would fail there and not go unnoticed.
    std::vector<bool> vEnabled;
    for (fc::QToolbarButton* pButton : pUI->GetCategoryButtons()) {
        vEnabled.push_back(pButton->isEnabled());
    }
    ASSERT_NE(PrintButton(), nullptr);
    ASSERT_TRUE(PrintButton()->isEnabled());

    const struct
    {
        const char* pWay;
        bool bSupports;
    } cases[] = {
        {"Print > Back to Modelling", true},
        {"the close button", true},
        {"Escape", false},
    };
    // The rows share one window and one modelling scene, so every round also checks that the one
    // before left the action bar's button usable.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pWay) + (c.bSupports ? ", supports added" : ""));
        fc::test::RecordingModalBoxes shown;
        ClickPrint();
        ASSERT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
        ASSERT_NE(Panel(), nullptr);
        EXPECT_FALSE(pBar->isVisible()) << "the print panel stands in its place";
        if (c.bSupports) {
            auto* pSupports = Find<QPushButton>("SupportButton");
            ASSERT_NE(pSupports, nullptr);
            // Clicked only while the button offers to add supports, so a label showing them
            // already present is left alone. Either way the object must have supports afterwards.
            if (pSupports->text() == QLatin1String("Add Supports")) {
                QTest::mouseClick(pSupports, Qt::LeftButton);
            }
            EXPECT_TRUE(PrintTool()->HasSupports(PrintTool()->GetPrintObjects().front()));
        }
        fc::test::ScriptedBoxes boxes;
        boxes.qAnswers = {0};  // Yes, leave
        const std::string sWay = c.pWay;
        if (sWay == "the close button") {
            QPushButton* pClose = CloseButton();
            ASSERT_NE(pClose, nullptr);
            QTest::mouseClick(pClose, Qt::LeftButton);
        } else if (sWay == "Escape") {
            PressKey(Qt::Key_Escape);
        } else {
            QAction* pLeave = PrintMenuItem(QStringLiteral("Back to Modelling"));
            ASSERT_NE(pLeave, nullptr);
            pLeave->trigger();
        }
        ASSERT_TRUE(fc::test::ProcessEventsUntil([&] { return Window()->GetActiveContextName() == "Fennic"; }));
        // Deferred deletions have to run before the panel and its button are looked for, or the
        // old ones could still be found.
        Settle();
        EXPECT_EQ(boxes.vAsked.size(), 1u) << "asked once whether to leave";
        EXPECT_TRUE(pBar->isVisible());
        std::vector<bool> vNow;
        for (fc::QToolbarButton* pButton : pUI->GetCategoryButtons()) {
            vNow.push_back(pButton->isEnabled());
        }
        EXPECT_EQ(vNow, vEnabled);
        EXPECT_EQ(Panel(), nullptr);
        EXPECT_EQ(CloseButton(), nullptr);
        // The supports belong to print preparation: the modelling scene must still hold the one
        // slab after each round.
        EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
    }
}

TEST_F(PrintPanelPagesWindowTest, EachPageBuildsItsSectionsInOrderAndNoneOfTheOthers)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    // The thirteen names any page may build. Each page is checked against the full list, so a
    // section that turns up on a page where it does not belong fails just like an absent one.
    const std::vector<std::string> vAll = {"ImportTile",   "PrinterSection",        "ShellsSection",   "ServicesSection",
                                           "TransformRow", "RepairRow",             "SupportsRow",     "TransformToolsSection",
                                           "AnalysisSection", "RepairToolsSection", "ExportTile",      "SendTile",
                                           "CartRow"};
    struct Row
    {
        int nPage;
        std::vector<std::string> vInScroll;  // top to bottom
        std::vector<std::string> vBelow;     // under the scroll panel
    };
    // In an order that changes the page each time.
    const Row rows[] = {
        {3, {"TransformToolsSection"}, {}},
        {1, {"ImportTile", "PrinterSection", "ShellsSection", "TransformRow", "RepairRow", "SupportsRow"}, {"ExportTile", "SendTile"}},
        {4, {"AnalysisSection", "RepairToolsSection"}, {}},
        {2, {"ImportTile", "PrinterSection", "ServicesSection", "TransformRow", "RepairRow"}, {"CartRow"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nPage);
        ShowPage(row.nPage);
        ASSERT_EQ(pPanel->GetPage(), row.nPage);
        auto* pScroll = Find<QScrollArea>("scrollpanel");
        ASSERT_NE(pScroll, nullptr);
        ASSERT_NE(pScroll->widget(), nullptr);
        EXPECT_EQ(pScroll->widget()->objectName().toStdString(), "scrollwidget");
        for (const std::string& sName : vAll) {
            // Wanted on the page if it is in either of the row's two lists. The check inside then
            // tells the two apart by whether the widget lies within the scroll area or below it.
            const bool bWanted = std::count(row.vInScroll.begin(), row.vInScroll.end(), sName) +
                                     std::count(row.vBelow.begin(), row.vBelow.end(), sName) >
                                 0;
            QWidget* pWidget = Find(sName.c_str());
            EXPECT_EQ(pWidget != nullptr, bWanted) << sName;
            if (pWidget != nullptr) {
                const bool bInScroll = pScroll->widget()->isAncestorOf(pWidget);
                EXPECT_EQ(bInScroll, std::count(row.vInScroll.begin(), row.vInScroll.end(), sName) > 0) << sName;
            }
        }
        int nLastY = -1;
        for (const std::string& sName : row.vInScroll) {
            QWidget* pWidget = Find(sName.c_str());
            ASSERT_NE(pWidget, nullptr) << sName;
            // Mapped into the scroll area's content, because the sections may sit at different
            // depths and their own y values could not be compared. Each must lie strictly lower
            // than the one before.
            const int nY = pWidget->mapTo(pScroll->widget(), QPoint(0, 0)).y();
            EXPECT_GT(nY, nLastY) << sName << " comes after the one before";
            nLastY = nY;
        }
    }

    // The printer page: the wide Export tile waits hidden, the print object
    // list is 220 px wide in the shells section, the tiles 78 px each.
    ShowPage(1);
    ASSERT_NE(Find("WideExportTile"), nullptr);
    EXPECT_FALSE(Find("WideExportTile")->isVisible());
    fc::QSceneGraphWidget* pList = Window()->GetPRXObjectBrowser();
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(Find("ShellsSection")->isAncestorOf(pList));
    EXPECT_EQ(pList->width(), 220);
    EXPECT_TRUE(pList->isVisible());
    for (const char* pTile : {"ImportTile", "OpenTile", "ModifyTile"}) {
        EXPECT_EQ(Find(pTile)->width(), 78) << pTile;
    }
    // Without a print service the printer section has Printer Properties...
    // and the material choice.
    EXPECT_NE(Find("PrinterPropertiesBlock"), nullptr);
    EXPECT_NE(Find("PrinterMaterialCombo"), nullptr);

    // The transform page starts in Size with the uniform toggle on.
    ShowPage(3);
    EXPECT_TRUE(Find<QPushButton>("Size")->isChecked());
    EXPECT_TRUE(Find("ScaleRow")->isVisible());
    // isHidden() asks whether the row itself was hidden, while isVisible() would also be false if
    // only a parent were not shown.
    EXPECT_TRUE(Find("MoveRow")->isHidden());
    EXPECT_TRUE(Find("RotateRow")->isHidden());
    EXPECT_TRUE(Find<QPushButton>("UniformScaleToggle")->isChecked());

    // The repair page: the wall preview waits hidden; lengths in millimetres.
    ShowPage(4);
    EXPECT_TRUE(Find("PreviewWallToggle")->isHidden());
    EXPECT_EQ(Find<QCheckBox>("HollowToggle")->text().toStdString(), "Hollow with wall thickness");

    // In the ja_JP locale the Import tile takes the width the others give up.
    Config::GetInstance()->SetLocale(QStringLiteral("ja_JP"));
    // The widths are fixed while a page is built. The page before was the repair page, so this
    // call does build a new one; on the page already shown it would keep the widgets of the old
    // locale.
    ShowPage(1);
    // Measured before the locale is put back, and checked after, so a failing expectation cannot
    // leave the Japanese setting behind.
    const int vJapanese[3] = {Find("ImportTile")->width(), Find("OpenTile")->width(), Find("ModifyTile")->width()};
    Config::GetInstance()->SetLocale(QStringLiteral("en_US"));
    // The three tiles still fill the same row: 94 + 70 + 70 = 234 = 3 x 78.
    EXPECT_EQ(vJapanese[0], 94);
    EXPECT_EQ(vJapanese[1], 70);
    EXPECT_EQ(vJapanese[2], 70);
}

TEST_F(PrintPanelPagesWindowTest, SettingTheShownPageKeepsItsWidgetsAndSlotsOfOtherPagesFindTheirWidgetsGone)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    // A QPointer turns null when its widget is deleted. Still set after the deferred deletions
    // have run, it proves that the page was kept and not rebuilt with the same names.
    QPointer<QWidget> pScroll = Find("scrollpanel");
    QPointer<QWidget> pTransformRow = Find("TransformRow");
    ASSERT_NE(pScroll, nullptr);
    pPanel->setPage(fc::QPRXPanelWidget::PrinterPage);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pScroll.data(), Find("scrollpanel"));
    EXPECT_NE(pTransformRow, nullptr);

    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    const size_t nObjects = pTool->GetPrintObjects().size();
    // Starts away from the printer page and ends on it, so each call really changes the page. The
    // slots below are then called on all four pages, although each belongs to some of them.
    for (int nPage : {3, 4, 2, 1}) {
        SCOPED_TRACE(nPage);
        ShowPage(nPage);
        // Every slot reaching into a page, on every page.
        pPanel->PopulateMaterialCombo();
        pPanel->OnPrintServiceMaterialsUpdated(QString());
        pPanel->OnCartUpdated();
        pPanel->updateTransformPanel();
        pPanel->onUniformScaleToggle();
        pPanel->onMoveToPrintPlatform();
        pPanel->onRotateIncrement();
        pPanel->OnAnalysisRemoved();
        pPanel->OnScale();
        pPanel->OnMove();
        pPanel->OnRotate();
        pPanel->updatePanel();
        EXPECT_EQ(pPanel->GetPage(), nPage);
    }
    // Calls such as the move to the platform work on real objects here; none of them may have
    // removed one.
    EXPECT_EQ(pTool->GetPrintObjects().size(), nObjects);
}

TEST_F(PrintPanelPagesWindowTest, QuarterTurnsWrapAroundAndTheUnitsBoxSetsTheUnitsOfThePrint)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    pPanel->onLaunchTransformTools();
    Settle();
    ASSERT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::TransformPage);
    pPanel->OnRotate();
    ASSERT_TRUE(Find("RotateRow")->isVisible());
    const QList<QDoubleSpinBox*> vAngles = Find("RotateRow")->findChildren<QDoubleSpinBox*>();
    ASSERT_EQ(vAngles.size(), 3);
    // A turn adds or takes 90 and wraps only outside 0 to 360: 300 + 90 = 390 becomes 30 and 0 -
    // 90 becomes 270, while 270 + 90 stays 360 and 90 - 90 stays 0.
    const struct
    {
        const char* pButton;
        int nAxis;
        double fFrom, fTo;
    } turns[] = {{"rotate_clock_x", 0, 300, 30}, {"rotate_clock_y", 1, 270, 360},
                 {"rotate_anti_z", 2, 90, 0},    {"rotate_anti_x", 0, 0, 270}};
    for (const auto& turn : turns) {
        // The start value is typed into the box of the button's own axis. The result is read from
        // that box again, so a button wired to another axis fails as well.
        vAngles[turn.nAxis]->setValue(turn.fFrom);
        QTest::mouseClick(Find<QPushButton>(turn.pButton), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(vAngles[turn.nAxis]->value(), turn.fTo) << turn.pButton << " from " << turn.fFrom;
    }

    // The units the print objects are measured in: the bed follows the box,
    // and the box keeps showing the choice after a refresh.
    auto* pUnits = Find<QCustomCombobox>("UnitsCombo");
    ASSERT_NE(pUnits, nullptr);
    ASSERT_NE(prx::GetPrinterBed(), nullptr);
    // The bed's unit codes do not follow the rows of the box: row 1 is mm with code 3, row 2 is
    // inches with code 2. Passing the row number on as the code would be wrong in each case.
    const struct
    {
        int nRow;
        int nCode;
        const char* pText;
    } units[] = {{0, 1, "cm"}, {2, 2, "in"}, {1, 3, "mm"}};
    for (const auto& unit : units) {
        pUnits->setCurrentIndex(unit.nRow);
        EXPECT_EQ(prx::GetPrinterBed()->GetUnits(), unit.nCode) << unit.pText;
        // The refresh fills the box from the bed's units, so a choice that had not reached the bed
        // would jump back here.
        pPanel->updatePanel();
        EXPECT_EQ(pUnits->text().toStdString(), unit.pText);
    }
}

TEST_F(PrintPanelPagesWindowTest, KeysFollowThePageAndAreIgnoredWhileAnEntryHasTheFocus)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_EQ(pTool->GetPrintObjects().size(), 2u);
    ASSERT_EQ(pTool->GetSelectedObjects().size(), 1u);

    // Typing X into a number box deletes nothing; Escape then leaves the box once.
    pPanel->onLineEditFocusIn();
    PressKey(Qt::Key_X);
    EXPECT_EQ(pTool->GetPrintObjects().size(), 2u);
    EXPECT_TRUE(pPanel->onEscape());
    EXPECT_FALSE(pPanel->onEscape());
    // The same key as before, now with no entry focused, deletes the selected cube and leaves one
    // of two.
    PressKey(Qt::Key_X);
    ASSERT_EQ(pTool->GetPrintObjects().size(), 1u);
    fc::test::RecordingModalBoxes boxes;
    // The deletion took the selected object with it, so the remaining one has to be selected for
    // Delete to have a target. As the last object it is refused with a message.
    pTool->SetSelectionFromScene({pTool->GetPrintObjects().front()});
    PressKey(Qt::Key_Delete);
    EXPECT_EQ(pTool->GetPrintObjects().size(), 1u);
    EXPECT_EQ(boxes.vShown, std::vector<std::string>{"3D Print / Can not keep the Printer Bed empty."});

    // With Ctrl and Alt nothing is sent, with Ctrl the signal carries false, with Ctrl and Shift
    // true. takeFirst removes the record it reads, so the count starts again from zero for the
    // next key.
    QSignalSpy visibility(Window(), &fc::MainWindow::onObjectsToggleVisibility);
    PressKey(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(visibility.count(), 0);
    PressKey(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_FALSE(visibility.takeFirst().at(0).toBool()) << "the visibility toggle";
    pTool->GetPrintObjects().front()->SetVisible(false);
    PressKey(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_TRUE(visibility.takeFirst().at(0).toBool()) << "show all";
    EXPECT_TRUE(pTool->GetPrintObjects().front()->IsVisible());

    // T opens the transform page; A, Return and Enter leave it, as Escape does.
    for (int nKey : {Qt::Key_A, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        PressKey(Qt::Key_T);
        Settle();
        ASSERT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::TransformPage) << nKey;
        PressKey(nKey);
        EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::PrinterPage) << nKey;
    }

    // On the repair page the first Escape drops a shown analysis, the second
    // leaves the page.
    ShowPage(fc::QPRXPanelWidget::RepairPage);
    // The state is set without a click, so what is tested is that Escape looks at the checked
    // button and clears it before it thinks of leaving the page.
    Find<QPushButton>("SlicingButton")->setChecked(true);
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::RepairPage);
    EXPECT_FALSE(Find<QPushButton>("SlicingButton")->isChecked());
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::PrinterPage);

    // On the printer page Escape asks whether to leave; No stays.
    fc::test::ScriptedBoxes asked;
    asked.qAnswers = {1};
    PressKey(Qt::Key_Escape);
    ASSERT_EQ(asked.vAsked.size(), 1u);
    EXPECT_EQ(asked.vAsked[0].sHeading.toStdString(), "Exiting 3D print preview");
    // Leaving may be queued, so the events run before the check; otherwise a wrong decision to
    // leave would be noticed too late.
    QApplication::processEvents();
    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::PrinterPage);
}

TEST_F(PrintPanelPagesWindowTest, OneAnalysisButtonIsCheckedAtATimeAndAClickOnTheCheckedOneClearsIt)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    // Both cubes selected: an analysis keeps only the first.
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    // The selection is widened to both cubes on purpose, because an analysis works on a single
    // object and has to cut it down by itself.
    pTool->SetSelectionFromScene({pTool->GetPrintObjects()[0], pTool->GetPrintObjects()[1]});
    ASSERT_EQ(pTool->GetSelectedObjects().size(), 2u);
    QTest::mouseClick(Find<QPushButton>("RepairToolsButton"), Qt::LeftButton);
    Settle();
    ASSERT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::RepairPage);
    auto* pStrength = Find<QPushButton>("StrengthButton");
    auto* pStability = Find<QPushButton>("StabilityButton");
    auto* pSlicing = Find<QPushButton>("SlicingButton");
    ASSERT_TRUE(pStrength != nullptr && pStability != nullptr && pSlicing != nullptr);

    QTest::mouseClick(pStrength, Qt::LeftButton);
    EXPECT_EQ(m_vCommands.back(), "Fennic.PRX.Strength");
    EXPECT_EQ(pTool->GetSelectedObjects().size(), 1u);
    QTest::mouseClick(pSlicing, Qt::LeftButton);
    EXPECT_EQ(m_vCommands.back(), "Fennic.PRX.Slicing");
    EXPECT_FALSE(pStrength->isChecked());
    // Choosing slicing ends the strength analysis, and the notice of that end clears analysis
    // buttons. It must not clear the one just pressed.
    EXPECT_TRUE(pSlicing->isChecked()) << "the invalidation on the way leaves it";
    QTest::mouseClick(pStability, Qt::LeftButton);
    EXPECT_EQ(m_vCommands.back(), "Fennic.PRX.Stability");
    EXPECT_FALSE(pSlicing->isChecked());
    EXPECT_TRUE(pStability->isChecked());

    // The number of events is kept rather than the last one, since the last is the stability event
    // in any case and could not show that a second was sent.
    const size_t nSent = m_vCommands.size();
    QTest::mouseClick(pStability, Qt::LeftButton);
    EXPECT_FALSE(pStability->isChecked());
    EXPECT_EQ(m_vCommands.size(), nSent) << "switching off reports nothing";
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::RepairPage);
}

TEST_F(PrintPanelPagesWindowTest, TheFirstRefreshBuildsOnePrinterFlyoutAndANestedRefreshAppliesNoMaterial)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    // Deferred deletions run first, so a replaced flyout waiting to be deleted is not counted. The
    // search covers top-level windows, because the flyout is a window of its own.
    const auto flyouts = [] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QWidget*> vFound;
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->objectName() == QLatin1String("PrinterFlyout")) {
                vFound.push_back(pWidget);
            }
        }
        return vFound;
    };
    const std::vector<QWidget*> vFirst = flyouts();
    ASSERT_EQ(vFirst.size(), 1u);
    pPanel->updatePanel();
    // The same pointers as before, not just the same number, so building a new flyout and dropping
    // the old one fails too.
    EXPECT_EQ(flyouts(), vFirst) << "a later refresh keeps it";

    // A refresh that runs inside another one (the flyout's list choosing the
    // printer again) ends; a combo change the outer refresh then makes is
    // still its own, not the user's.
    auto* pCombo = Find<QCustomCombobox>("PrinterMaterialCombo");
    ASSERT_NE(pCombo, nullptr);
    ASSERT_GE(pCombo->count(), 2);
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    const std::string sBefore = pTool->GetSelectionMaterial();
    // Picks whichever of the first two materials is not the current one, so choosing it would be a
    // real change.
    const int nOther = pCombo->item(0)->text().toStdString() == sBefore ? 1 : 0;
    {
        // Stands for a refresh in progress. updatePanel() marks the panel busy as well and ends
        // its own mark; the combo change after it still falls under this outer one and must not
        // reach the objects.
        fc::QPRXPanelWidget::BusyScope outer;
        pPanel->updatePanel();
        pCombo->setCurrentIndex(nOther);
    }
    EXPECT_EQ(pTool->GetSelectionMaterial(), sBefore);
    // The user's own choice applies.
    pCombo->setCurrentIndex(nOther == 0 ? 1 : 0);
    pCombo->setCurrentIndex(nOther);
    EXPECT_EQ(pTool->GetSelectionMaterial(), pCombo->item(nOther)->text().toStdString());
}

// A print service that answers nothing by itself: the tests set its prices.
class QuietService : public prx::IPrintService
{
public:
    // Requests, set-up and uploads do nothing, so no price arrives on its own and the texts the
    // tests read depend on the values they set.
    explicit QuietService(const QString& sName) : IPrintService(sName) {}
    int GetServiceType() const override { return 3; }
    void RequestPrices(prx::ServiceModel*) override {}
    void Initialize() override {}
    void UploadToCart(QList<prx::ServiceModel*>) override {}
};

// The side panel with the four services standing in quietly.
class PrintPanelServicesWindowTest : public PrintPanelPagesWindowTest
{
protected:
    void SetUp() override
    {
        PrintPanelPagesWindowTest::SetUp();
        // The manager is dropped first, so that the next call of Instance() builds it with the
        // factories set here and not with services made earlier.
        prx::PrintServicesMgr::DiscardInstance();
        for (const QString& sName : prx::PrintServicesMgr::GetServiceNames()) {
            // The name is captured by value, since the factory is called long after this loop has
            // ended.
            prx::PrintServicesMgr::SetServiceFactory(sName, [sName]() -> prx::IPrintService* { return new QuietService(sName); });
        }
    }
    void TearDown() override
    {
        // The other way round from a careless clean-up: first the manager with its quiet services
        // goes, then the factories, so nothing built here lives on into a later test.
        prx::PrintServicesMgr::DiscardInstance();
        for (const QString& sName : prx::PrintServicesMgr::GetServiceNames()) {
            prx::PrintServicesMgr::SetServiceFactory(sName, nullptr);
        }
        PrintPanelPagesWindowTest::TearDown();
    }
    // Fetched on each call, because the instance is discarded in SetUp and TearDown and a kept
    // pointer would dangle.
    static prx::PrintServicesMgr* Mgr() { return prx::PrintServicesMgr::Instance(); }
};

TEST_F(PrintPanelServicesWindowTest, ThePriceButtonsFollowTheCartAndTheCurrentModel)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
    ShowPage(fc::QPRXPanelWidget::ServicesPage);
    pPanel->subscribeToServicesEvents();
    const QList<prx::ServiceModel*> lModels = Mgr()->GetModels();
    // One model for each of the two print objects. The order of the steps before matters: the
    // service is active before its page is built, and the panel listens before prices change.
    ASSERT_EQ(lModels.size(), 2);
    Mgr()->SetCurrentModel(lModels[0]);
    // Both models cost 7, so the unit button shows 7.00 for the current one and the cart 14 for
    // the two. A cart that counted only the current model would show 7.
    for (prx::ServiceModel* pModel : lModels) {
        pModel->SetPrice(7.0, prx::ServiceModel::eNoError);
    }
    auto* pUnit = Find<QPushButton>("UnitPriceButton");
    auto* pTotal = Find<QPushButton>("CartTotalButton");
    ASSERT_NE(pUnit, nullptr);
    ASSERT_NE(pTotal, nullptr);
    // Sent by hand as the notice that the cart has changed; setting a price on a model does not
    // have to reach the buttons by itself.
    emit prx::ServiceCart::Instance()->OnCartUpdated();
    EXPECT_EQ(pUnit->text().toStdString(), "Per Unit Price Approx.: $7.00");
    EXPECT_TRUE(pUnit->isEnabled());
    EXPECT_EQ(pTotal->text().toStdString(), "My Cart (Total): $14");

    // Two errors at once: the text about the repair wins over the one about the size. One faulty
    // model of two is enough to replace the cart's total as well.
    lModels[0]->SetPrice(-1.0, static_cast<prx::ServiceModel::ECostError>(prx::ServiceModel::eModelNeedsRepair |
                                                                             prx::ServiceModel::eModelTooBig));
    emit prx::ServiceCart::Instance()->OnCartUpdated();
    EXPECT_EQ(pUnit->text().toStdString(), "..repair model to fetch price..");
    EXPECT_FALSE(pUnit->icon().isNull()) << "the warning";
    EXPECT_EQ(pTotal->text().toStdString(), "..repair model(s) to fetch price..");

    // With both models taken out the cart is empty, and that message goes before any error the
    // removed model still carries.
    prx::ServiceCart::Instance()->Remove(lModels[0]);
    prx::ServiceCart::Instance()->Remove(lModels[1]);
    emit prx::ServiceCart::Instance()->OnCartUpdated();
    EXPECT_EQ(pTotal->text().toStdString(), "The Cart is Empty");
    pPanel->unsubscribeToServicesEvents();
}

TEST_F(PrintPanelServicesWindowTest, ThePageFitsIntoTheViewLessTheRowUnderIt)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    ShowPage(fc::QPRXPanelWidget::TransformPage);
    auto* pScroll = Find<QScrollArea>("scrollpanel");
    ASSERT_NE(pScroll, nullptr);
    // The view is 800 high. Content of 500 fits and keeps its height; content of 900 is cut to
    // 756, which leaves 44 for the row below, or to 751 with an active service, which leaves 49.
    const struct
    {
        int nContent;
        bool bService;
        int nScroll;
    } cases[] = {{500, false, 500}, {900, false, 756}, {500, true, 500}, {900, true, 751}};
    for (const auto& c : cases) {
        // An empty name stands for no active service. It is set in each row, so the cases do not
        // depend on the order.
        Mgr()->SetActiveServiceByName(c.bService ? QStringLiteral("Shapeways") : QString());
        pScroll->widget()->setFixedHeight(c.nContent);
        pPanel->UpdatePosition(QSize(1000, 800));
        EXPECT_EQ(pScroll->height(), c.nScroll) << c.nContent << (c.bService ? " with a service" : "");
        EXPECT_EQ(pPanel->height(), 800);
    }
}

TEST_F(PrintPanelPagesWindowTest, TheUsageEventsNameWhatTheUserDid)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    fc::test::ScriptedFileDialogs files;  // every file dialog cancelled
    fc::test::RecordingModalBoxes boxes;
    // Gives an empty string when nothing was sent, so a silent button fails with a readable
    // comparison and not with back() on an empty list.
    const auto last = [this] { return m_vCommands.empty() ? std::string() : m_vCommands.back(); };

    // The dialogs are cancelled, yet the events are expected: they report that the user started
    // the action, not that a file was read.
    pPanel->OnImportFile();
    EXPECT_EQ(last(), "Fennic.PRX.Import");
    pPanel->OnOpenFile();
    EXPECT_EQ(last(), "Fennic.PRX.Open");
    QTest::mouseClick(Find<QPushButton>("SeparateShellsButton"), Qt::LeftButton);
    EXPECT_EQ(last(), "Fennic.PRX.SeparateShells");
    // A double because the parameters of an event are compared with their type, and the count is
    // sent as a number of that kind.
    const double fObjects = static_cast<double>(Window()->GetSceneUIContext()->GetScene()->GetObjects().size());
    m_vCommandsWithParams.clear();
    QTest::mouseClick(Find<QPushButton>("ExportTile"), Qt::LeftButton);
    ASSERT_EQ(m_vCommandsWithParams.size(), 1u);
    EXPECT_EQ(m_vCommandsWithParams[0].first, "Fennic.PRX.File.Export");
    EXPECT_EQ(m_vCommandsWithParams[0].second, (kelGA::CMD_PARAMS{{"objects", fObjects}}));

    // Send to Printer reports the scene's objects and the printer; with
    // nothing selected it tells that and sends nothing.
    m_vCommandsWithParams.clear();
    QTest::mouseClick(Find<QPushButton>("SendTile"), Qt::LeftButton);
    ASSERT_FALSE(m_vCommandsWithParams.empty());
    EXPECT_EQ(m_vCommandsWithParams[0].first, "Fennic.PRX.SendToPrinter");
    const std::string sPrinter = PrintersData::Instance()->GetActivePrinterName().toStdString();
    EXPECT_EQ(m_vCommandsWithParams[0].second,
              (kelGA::CMD_PARAMS{{"total_objects", fObjects}, {"printer_name", sPrinter}}));
    // With nothing selected the tile must stop before the event is sent, so both lists are emptied
    // first and the event list has to stay empty.
    PrintTool()->SetSelectionFromScene({});
    m_vCommandsWithParams.clear();
    boxes.vHeadings.clear();
    QTest::mouseClick(Find<QPushButton>("SendTile"), Qt::LeftButton);
    EXPECT_EQ(boxes.vHeadings, std::vector<std::string>{"Model has defects!"});
    EXPECT_TRUE(m_vCommandsWithParams.empty());
    // The steps that follow act on the selected object, so the selection is put back before them.
    PrintTool()->SetSelectionFromScene({PrintTool()->GetPrintObjects().front()});

    QTest::mouseClick(Find<QPushButton>("TransformButton"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(last(), "Fennic.PRX.TransformStarted");
    QTest::mouseClick(Find<QPushButton>("MoveToPlatformButton"), Qt::LeftButton);
    EXPECT_EQ(last(), "Fennic.PRX.MoveToPlatform");
    // The button's caption follows the state of the selection at a refresh, so one is forced
    // before it is read. The same button now offers the way back and sends another event.
    pPanel->updatePanel();
    ASSERT_EQ(Find<QPushButton>("MoveToPlatformButton")->text().toStdString(), "Reset");
    QTest::mouseClick(Find<QPushButton>("MoveToPlatformButton"), Qt::LeftButton);
    EXPECT_EQ(last(), "Fennic.PRX.MoveToPlatform.Undo");
    pPanel->updatePanel();
    EXPECT_EQ(Find<QPushButton>("MoveToPlatformButton")->text().toStdString(), "Move to Platform");
    QTest::mouseClick(Find<QPushButton>("FitToBuildVolumeButton"), Qt::LeftButton);
    EXPECT_EQ(last(), "Fennic.PRX.FitToBuildVolume");
    pPanel->exitAdvanceTools();
    EXPECT_EQ(last(), "Fennic.PRX.TransformEnded");

    // The event is sent when the button is pressed, before the answer is known; choosing No keeps
    // print preparation going and the event stands.
    fc::test::ScriptedBoxes stay;
    stay.qAnswers = {1};
    QTest::mouseClick(Find<QPushButton>("ModifyTile"), Qt::LeftButton);
    EXPECT_EQ(last(), "Fennic.PRX.Modify(Back to FC)");
    EXPECT_EQ(stay.vAsked.size(), 1u) << "whether to leave";
}

// Needs neither window nor display, because the mark is static to the panel class. That is also
// why it has to be back to not busy when the block ends: a mark left behind would reach every
// later panel.
TEST(PrintPanelPageRules, MarksOfABusyPanelNestSoAnInnerRefreshLeavesTheOuterOneMarked)
{
    EXPECT_FALSE(fc::QPRXPanelWidget::IsPanelBusy());
    {
        fc::QPRXPanelWidget::BusyScope outer;
        {
            fc::QPRXPanelWidget::BusyScope inner;
            EXPECT_TRUE(fc::QPRXPanelWidget::IsPanelBusy());
        }
        EXPECT_TRUE(fc::QPRXPanelWidget::IsPanelBusy()) << "the rest of the outer refresh";
    }
    EXPECT_FALSE(fc::QPRXPanelWidget::IsPanelBusy());
}

TEST(PrintPanelPageRules, PriceTextsFollowTheFirstBitThatMatters)
{
    using fc::prxpanel::CartTotalText;
    // In most rows the flag that decides is paired with the next one in rank, which pins the
    // order: an empty cart first, then repair, price not available, too big, too small, updating.
    // With none of them the sum is shown, or the price counts as not available when it is 0. The
    // last row holds a flag no text belongs to and gives a null string.
    const struct
    {
        bool bEmpty;
        uint32_t nFlags;
        double fTotal;
        const char* pText;  // null: the shown text stays
    } totals[] = {
        {true, 0x10000, 5.0, "The Cart is Empty"},
        {false, 0x10000 | 0x100, 0.0, "..repair model(s) to fetch price.."},
        {false, 0x100 | 0x1000, 0.0, "..price not available.."},
        {false, 0x1000 | 0x100000, 0.0, "..some model(s) are too big.."},
        {false, 0x100000 | 0x10, 0.0, "..some model(s) are too small.."},
        {false, 0x10, 0.0, "..updating total price.."},
        {false, 0, 12.5, "My Cart (Total): $12.5"},
        {false, 0, 0.0, "..price not available.."},
        {false, 0x1000000, 3.0, nullptr},
    };
    for (const auto& t : totals) {
        const QString sText = CartTotalText(t.bEmpty, t.nFlags, t.fTotal);
        if (t.pText == nullptr) {
            EXPECT_TRUE(sText.isNull()) << std::hex << t.nFlags;
        } else {
            EXPECT_EQ(sText.toStdString(), t.pText) << std::hex << t.nFlags;
        }
    }
    // The single price ranks differently from the total: price not available and updating come
    // before the faults, and they disable the button, while the faults leave it enabled and add
    // the warning. The flag 0x1000000, which leaves the total unchanged, does not keep the price
    // from showing here.
    const struct
    {
        uint32_t nFlags;
        double fPrice;
        const char* pService;
        const char* pText;
        bool bEnabled, bWarning;
    } units[] = {
        {0x100 | 0x10, 7.0, "Shapeways", "..price not available..", false, false},
        {0x10, 7.0, "Shapeways", "..updating price..", false, false},
        {0x10000 | 0x1000, 7.0, "Shapeways", "..repair model to fetch price..", true, true},
        {0x1000 | 0x100000, 7.0, "Shapeways", "..model too big for printer..", true, true},
        {0x100000, 7.0, "Shapeways", "..model too small for printer..", true, true},
        {0, 7.0, "Shapeways", "Per Unit Price: $7", true, false},
        {0x1000000, 7.25, "Shapeways", "Per Unit Price: $7.25", true, false},
        {0, 7.0, "3D HUBS", "Per Unit Price Approx.: $7.00", true, false},
        {0, 0.0, "3D HUBS", "..price not available..", true, false},
        {0x1, 7.0, "Shapeways", nullptr, false, false},
    };
    for (const auto& u : units) {
        // The service's name decides the wording and the digits: "3D HUBS" gets an approximate
        // price with two decimals, 7 as $7.00, while the other service shows 7 as $7 and 7.25 as
        // $7.25.
        const fc::prxpanel::UnitPriceText text = fc::prxpanel::MakeUnitPriceText(u.nFlags, u.fPrice, u.pService);
        if (u.pText == nullptr) {
            EXPECT_TRUE(text.sText.isNull()) << std::hex << u.nFlags;
        } else {
            EXPECT_EQ(text.sText.toStdString(), u.pText) << std::hex << u.nFlags;
        }
        EXPECT_EQ(text.bEnabled, u.bEnabled) << std::hex << u.nFlags;
        EXPECT_EQ(text.bWarning, u.bWarning) << std::hex << u.nFlags;
    }
}

TEST(PrintPanelPageRules, QuarterTurnsLengthUnitsAndFileTileWidths)
{
    // The rule behind the turn buttons, without the panel. Besides the wraps it covers a start at
    // 360, where 360 + 90 = 450 becomes 90, and a fraction, which is kept: 45.5 becomes 135.5.
    const struct
    {
        double fFrom;
        bool bClockwise;
        double fTo;
    } turns[] = {{300, true, 30}, {270, true, 360}, {90, false, 0}, {0, false, 270}, {45.5, true, 135.5}, {360, true, 90}};
    for (const auto& t : turns) {
        EXPECT_DOUBLE_EQ(fc::prxpanel::RotateIncrement(t.fFrom, t.bClockwise), t.fTo) << t.fFrom;
    }
    // A code beyond the three that the units box sets also reads as millimetres.
    EXPECT_EQ(fc::prxpanel::UnitText(4).toStdString(), "mm");
    // The wide Import tile is tied to the full locale name: "ja" on its own gets the equal widths
    // of the others.
    const struct
    {
        const char* pLocale;
        int vWidths[3];
    } tiles[] = {{"ja_JP", {94, 70, 70}}, {"ja", {78, 78, 78}}, {"en_US", {78, 78, 78}}, {"zh_CN", {78, 78, 78}}};
    for (const auto& t : tiles) {
        int vWidths[3];
        fc::prxpanel::FileTileWidths(QString::fromLatin1(t.pLocale), vWidths);
        // Copied into vectors, since comparing the arrays themselves would compare their
        // addresses.
        EXPECT_EQ(std::vector<int>(vWidths, vWidths + 3), std::vector<int>(t.vWidths, t.vWidths + 3)) << t.pLocale;
    }
}

// ---- The side panel's repair page, supports row, printer choice and send row ----

class PrintPanelWindowTest : public PrintSendWindowTest
{
protected:
    static fc::QPRXPanelWidget* Panel() { return fc::UIManager::GetInstance()->GetPrintPanel(); }
    template <class T>
    static T* Find(const char* pName)
    {
        fc::QPRXPanelWidget* pPanel = Panel();
        return pPanel != nullptr ? pPanel->findChild<T*>(QString::fromLatin1(pName)) : nullptr;
    }
    /// The wall thicknesses the fake back end was asked to hollow with.
    static std::vector<double> Hollows()
    {
        // The log holds one line for each call, such as "Hollow 2.5". Lines that begin with the
        // seven characters "Hollow " count, and the rest is read as the number. The size of the
        // result is therefore the number of runs, which the tests use to show that nothing ran
        // twice.
        std::vector<double> v;
        for (const std::string& s : fc::test::FakeBwx::Get().vLog) {
            if (s.rfind("Hollow ", 0) == 0) {
                v.push_back(std::stod(s.substr(7)));
            }
        }
        return v;
    }
    /// Two cubes in print preparation, the repair page from the repair row's
    /// settings button, its hollow entry and toggle (null when missing), and
    /// the fake back end's log emptied.
    void StartOnRepairPage()
    {
        // A failed ASSERT returns from here and not from the test. The toggle is the last pointer
        // to be set, so tests check that it is not null before they go on.
        m_pPanelTool = StartOn("Desk Printer");
        ASSERT_NE(m_pPanelTool, nullptr);
        auto* pRepairTools = Find<QPushButton>("RepairToolsButton");
        ASSERT_NE(pRepairTools, nullptr);
        QTest::mouseClick(pRepairTools, Qt::LeftButton);
        ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::RepairPage);
        m_pEdit = Find<QSliderBarLineEdit>("HollowAmountEdit");
        ASSERT_NE(m_pEdit, nullptr);
        m_pToggle = Find<fc::QCustomCheckBox>("HollowToggle");
        ASSERT_NE(m_pToggle, nullptr);
        ASSERT_TRUE(m_pEdit->isEnabled() && m_pToggle->isEnabled());
        // Emptied last, so that Hollows() reports the runs of the test itself and nothing from the
        // way to this page.
        fc::test::FakeBwx::Get().vLog.clear();
    }
    /// Types into the entry as a user does once it has the keyboard focus:
    /// the view's scene, the panel's item in it, then the entry.
    void Type(QLineEdit* pEdit, const char* pText)
    {
        // The entry is inside a proxy in the view's scene, so the focus has to be handed down in
        // steps: window, view, proxy, entry. With one of them left out, the typed keys and the end
        // of the typing may not reach the entry as they do for a user.
        QApplication::setActiveWindow(Window());
        Window()->GetGraphicsView()->setFocus(Qt::MouseFocusReason);
        if (QGraphicsProxyWidget* pItem = Panel()->graphicsProxyWidget()) {
            pItem->setFocus(Qt::MouseFocusReason);
        }
        pEdit->setFocus(Qt::MouseFocusReason);
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QString::fromLatin1(pText));
    }

    std::shared_ptr<prx::PRXTool> m_pPanelTool;
    // Both widgets belong to the repair page and are good only while it is shown. Tests that
    // change what the page shows look them up again.
    QSliderBarLineEdit* m_pEdit = nullptr;
    fc::QCustomCheckBox* m_pToggle = nullptr;
};

TEST_F(PrintPanelWindowTest, ATypedWallHollowsOnceInOneUndoStepAndTheEntryShowsItsAmount)
{
    REQUIRE_DISPLAY();
    StartOnRepairPage();
    ASSERT_NE(m_pToggle, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = m_pPanelTool->GetSelectedObjects().front();
    EXPECT_EQ(m_pToggle->checkState(), Qt::Unchecked);

    Type(m_pEdit, "2.5");
    // Return ends the typing and starts the run. The next line expects one entry in the log, so
    // that the end of the editing and the toggle that switches on with it do not each start a run.
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    EXPECT_EQ(Hollows(), std::vector<double>{2.5}) << "one run";
    EXPECT_EQ(m_pToggle->checkState(), Qt::Checked);
    EXPECT_TRUE(m_pPanelTool->IsHollowed(pCube));
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 24u) << "the fake's inner shell";
    Panel()->updatePanel();
    // Two digits before and two after the point, so 2.5 reads back as 02.50 after a refresh.
    EXPECT_EQ(m_pEdit->text().toStdString(), "02.50");
    Window()->OnUndo();
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, ATypedWallRunShowsItsProgressInItsOwnBarWhileTheBackEndWorks)
{
    REQUIRE_DISPLAY();
    StartOnRepairPage();
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    // The hollow bar sits in its 220 x 20 holder, the thicken bar in the
    // page's column; the page hands the handler the thicken bar.
    const auto inHolder = [](const QProgressBar* pBar) {
        return pBar->parentWidget() != nullptr && pBar->parentWidget()->size() == QSize(220, 20);
    };
    // Before any run the handler holds the thicken bar. The first row of the table runs the
    // hollow, so it also shows that the handler is given the other bar for it.
    ASSERT_NE(pActions->GetHollowThickenProgressBar(), nullptr);
    EXPECT_FALSE(inHolder(pActions->GetHollowThickenProgressBar()));

    const struct
    {
        const char* pEntry;
        const char* pLog;
        bool bHollowBar;
    } runs[] = {{"HollowAmountEdit", "Hollow 2.5", true}, {"ThickenAmountEdit", "Thicken 1.5", false}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.pEntry);
        auto* pEdit = Find<QSliderBarLineEdit>(run.pEntry);
        ASSERT_NE(pEdit, nullptr);
        // Emptied for each row, as the count at the end looks for exactly one line of this run.
        fake.vLog.clear();
        // The back end holds each object's run until the test has looked at
        // the bar (at most 30 s).
        std::promise<void> release;
        // Shared, so that the back end's hook can be copied and can wait on it for more than one
        // object. After the release, later waits return at once.
        const std::shared_future<void> released = release.get_future().share();
        fake.onWallRun = [released] { released.wait_for(std::chrono::seconds(30)); };
        // Filled from inside the run and checked after it, because the bar is set back to its
        // start when the run ends and would have nothing left to show.
        struct
        {
            QPointer<QProgressBar> pBar;
            int nValue = -1, nMaximum = -1;
            bool bShown = false;
            QString sStyle;
        } seen;
        {
            // Inside the run, once the bar has crept past its start.
            fc::test::LookInsideTheRun inside(
                [&] {
                    // True only within the modal operation and once the value has risen above 0.
                    // The value at rest is 0, so a bar that merely exists does not satisfy it.
                    const QProgressBar* pBar = pActions->GetHollowThickenProgressBar();
                    return Window()->GetModalOperationDepth() > 0 && pBar != nullptr && pBar->value() > 0;
                },
                [&] {
                    QProgressBar* pBar = pActions->GetHollowThickenProgressBar();
                    seen.pBar = pBar;
                    seen.nValue = pBar->value();
                    seen.nMaximum = pBar->maximum();
                    seen.bShown = pBar->isVisible();
                    seen.sStyle = pBar->styleSheet();
                    // Lets the back end finish only after the bar has been read, so the run cannot
                    // end between the condition and the look.
                    release.set_value();
                });
            Type(pEdit, run.bHollowBar ? "2.5" : "1.5");
            QTest::keyClick(pEdit, Qt::Key_Return);
            fake.onWallRun = nullptr;
            ASSERT_TRUE(inside.Seen()) << "the bar moved while the back end worked";
        }
        ASSERT_FALSE(seen.pBar.isNull());
        EXPECT_EQ(inHolder(seen.pBar), run.bHollowBar) << "the bar of the toggle that ran";
        EXPECT_TRUE(seen.bShown);
        EXPECT_GT(seen.nMaximum, 0) << "the run's step count";
        EXPECT_LE(seen.nValue, seen.nMaximum);
        EXPECT_TRUE(seen.sStyle.contains(QStringLiteral("background-color: #888480"))) << "the busy style";
        // The thickness typed is part of the log line, so this checks the amount as well as the
        // number of runs.
        EXPECT_EQ(std::count(fake.vLog.begin(), fake.vLog.end(), std::string(run.pLog)), 1) << "one run";
        // Afterwards the bar is back at its start.
        EXPECT_EQ(seen.pBar->value(), 0);
        EXPECT_EQ(pActions->GetHollowThickenProgressBar(), seen.pBar.data());
    }
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, UndoOfATypedHollowGivesTheSolidCubeBackWithItsStatusAndRedoHollowsItAgain)
{
    REQUIRE_DISPLAY();
    StartOnRepairPage();
    ASSERT_NE(m_pToggle, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = m_pPanelTool->GetSelectedObjects().front();
    // The records are compared as bytes and stand for the whole object, so an undo that restored
    // the right triangle count with other coordinates would fail.
    const std::vector<unsigned char> solid = fc::test::MeshRecord(*pCube);
    Type(m_pEdit, "2.5");
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    ASSERT_TRUE(m_pPanelTool->IsHollowed(pCube));
    const std::vector<unsigned char> hollowed = fc::test::MeshRecord(*pCube);
    // Without this check, equal records before and after would let every comparison below pass.
    ASSERT_NE(hollowed, solid);

    const struct
    {
        const char* pName;
        void (fc::MainWindow::*step)();
        bool bHollowed;
    } steps[] = {{"undo", &fc::MainWindow::OnUndo, false},
                 {"redo", &fc::MainWindow::OnRedo, true},
                 {"undo again", &fc::MainWindow::OnUndo, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pName);
        (Window()->*step.step)();  // what the Undo and Redo actions run
        EXPECT_TRUE(fc::test::MeshRecord(*pCube) == (step.bHollowed ? hollowed : solid));
        EXPECT_EQ(m_pPanelTool->IsHollowed(pCube), step.bHollowed);
        // An object that is not hollowed reports -1 for its thickness, not 0, while the state of
        // the selection is 1 for hollowed and 0 for solid.
        EXPECT_FLOAT_EQ(m_pPanelTool->GetHollowValue(pCube), step.bHollowed ? 2.5f : -1.0f);
        EXPECT_EQ(m_pPanelTool->GetSelectionHollowState(), step.bHollowed ? 1 : 0);
        ASSERT_NE(Panel(), nullptr) << "the side panel stays";
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::RepairPage);
        // Looked up again at each step, since undo and redo refresh the panel and a pointer from
        // before might belong to a widget that is gone.
        auto* pToggle = Find<fc::QCustomCheckBox>("HollowToggle");
        ASSERT_NE(pToggle, nullptr);
        EXPECT_EQ(pToggle->checkState(), step.bHollowed ? Qt::Checked : Qt::Unchecked);
    }
    // The log still has the one entry: redo puts the stored result back and does not ask the back
    // end for it again.
    EXPECT_EQ(Hollows(), std::vector<double>{2.5}) << "undo and redo run no new hollowing";
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, UndoOfARepairTakesTheRepairedMarkBackWithThePanelShownAndRedoRepairsAgain)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(OpenStrip());
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pStrip = pTool->GetSelectedObjects().front();
    ASSERT_FALSE(pTool->IsRepaired(pStrip));
    const std::shared_ptr<xgm::GSurface> pBefore = pStrip->GetSurface();
    auto* pRepair = Find<QPushButton>("RepairButton");
    ASSERT_NE(pRepair, nullptr);
    EXPECT_EQ(pRepair->text().toStdString(), "Repair Selected");
    QTest::mouseClick(pRepair, Qt::LeftButton);
    ASSERT_TRUE(pTool->IsRepaired(pStrip));
    const std::shared_ptr<xgm::GSurface> pRepaired = pStrip->GetSurface();
    ASSERT_NE(pRepaired, pBefore);

    const struct
    {
        const char* pName;
        void (fc::MainWindow::*step)();
        bool bRepaired;
    } steps[] = {{"undo", &fc::MainWindow::OnUndo, false}, {"redo", &fc::MainWindow::OnRedo, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pName);
        (Window()->*step.step)();  // what the Undo and Redo actions run
        // Both directions bring back the very surface objects kept above and not copies, so redo
        // does not repair a second time either.
        EXPECT_EQ(pStrip->GetSurface(), step.bRepaired ? pRepaired : pBefore);
        EXPECT_EQ(pTool->IsRepaired(pStrip), step.bRepaired);
        EXPECT_EQ(PrintTool(), pTool);
        ASSERT_NE(Panel(), nullptr) << "the side panel stays";
        EXPECT_TRUE(Panel()->isVisible());
        pRepair = Find<QPushButton>("RepairButton");
        ASSERT_NE(pRepair, nullptr);
        // The blanks at the front belong to the label; the comparison takes them in, so removing
        // them changes the result.
        EXPECT_EQ(pRepair->text().toStdString(), step.bRepaired ? "      Model Repaired" : "Repair Selected");
    }
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, TheClickThatEndsTheTypingKeepsTheToggleOnAndAPartlyHollowedSelectionAppliesNothing)
{
    REQUIRE_DISPLAY();
    StartOnRepairPage();
    ASSERT_NE(m_pToggle, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = m_pPanelTool->GetSelectedObjects().front();

    // An amount typed, then the toggle clicked (the pointer entering it
    // first): the click only ends the typing, which switches the toggle on.
    Type(m_pEdit, "3");
    // A simulated click sends press and release but no Enter event, so the pointer's arrival is
    // sent by hand before it. The toggle needs it to know that the click coming next is the one
    // that ends the typing.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(m_pToggle, &enter);
    QTest::mouseClick(m_pToggle, Qt::LeftButton);
    EXPECT_EQ(m_pToggle->checkState(), Qt::Checked) << "not flipped back off";
    EXPECT_EQ(Hollows(), std::vector<double>{3.0});
    EXPECT_FLOAT_EQ(m_pPanelTool->GetHollowValue(pCube), 3.0f);
    // An ordinary click afterwards switches it off and takes the hollow away.
    QTest::mouseClick(m_pToggle, Qt::LeftButton);
    EXPECT_EQ(m_pToggle->checkState(), Qt::Unchecked);
    EXPECT_FALSE(m_pPanelTool->IsHollowed(pCube));
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);

    // Text that is no number applies nothing; the entry gets the
    // selection's amount back.
    const size_t nRuns = Hollows().size();
    Type(m_pEdit, "thick");
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    EXPECT_EQ(Hollows().size(), nRuns);
    // The word must be gone from the entry: what stands there has to be readable as a thickness
    // again.
    EXPECT_TRUE(prx::ParseWallThickness(m_pEdit->text()).has_value()) << m_pEdit->text().toStdString();

    // One of two selected cubes hollowed: the toggle shows it partly on, and
    // that state applies nothing.
    Type(m_pEdit, "2.5");
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    ASSERT_EQ(Hollows().size(), nRuns + 1);
    const std::shared_ptr<fc::Scene> pScene = Window()->GetSceneUIContext()->GetScene();
    // Adds to the selection, where AddTwoCubes passes true as the last argument and leaves a
    // single object selected. The count of 2 below confirms it.
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_pPanelTool->GetPrintObjects()) {
        pScene->SelectObject(pObject, false, false);
    }
    ASSERT_EQ(m_pPanelTool->GetSelectedObjects().size(), 2u);
    Panel()->updatePanel();
    EXPECT_EQ(m_pToggle->checkState(), Qt::PartiallyChecked);
    // Sent directly, as the half state comes from the refresh and not from a click. Taken for "on"
    // it would hollow the second cube and raise the number of runs.
    emit m_pToggle->stateChanged(Qt::PartiallyChecked);
    EXPECT_EQ(Hollows().size(), nRuns + 1);
    EXPECT_EQ(m_pPanelTool->GetSelectionHollowState(), -1);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, AddSupportsSupportsTheOverhangThroughThePrintActionsAndUndoTakesThemAway)
{
    REQUIRE_DISPLAY();
    AddOverhangingSlab();
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(prx::IsActivePrinterExtrusion());
    auto* pSupports = Find<QPushButton>("SupportButton");
    ASSERT_NE(pSupports, nullptr);
    ASSERT_TRUE(pSupports->isEnabled());
    EXPECT_EQ(pSupports->text().toStdString(), "Add Supports");
    // A section's help button opens its flyout beside it, kept for the next press.
    auto* pHelp = Find<QPushButton>("help_separate_shells");
    ASSERT_NE(pHelp, nullptr);
    QTest::mouseClick(pHelp, Qt::LeftButton);
    fc::QFlyoutWidget* pFlyout = Panel()->GetHelpFlyout(QStringLiteral("help_separate_shells"));
    ASSERT_NE(pFlyout, nullptr);
    EXPECT_TRUE(pFlyout->isVisible());
    EXPECT_EQ(pFlyout->findChild<QLabel*>(QStringLiteral("helpTitle"))->text().toStdString(),
              "<b>Separate Shells:<b>");
    pFlyout->hide();
    QTest::mouseClick(pHelp, Qt::LeftButton);
    EXPECT_EQ(Panel()->GetHelpFlyout(QStringLiteral("help_separate_shells")), pFlyout);
    EXPECT_TRUE(pFlyout->isVisible());
    pFlyout->hide();
    fc::test::RecordingModalBoxes boxes;
    QTest::mouseClick(pSupports, Qt::LeftButton);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    const std::shared_ptr<fc::MeshSO> pObject = pTool->GetPrintObjects().front();
    EXPECT_TRUE(pTool->HasSupports(pObject));
    // Looked up again after each action that changes the label, as in the undo part below, in case
    // the row was rebuilt.
    pSupports = Find<QPushButton>("SupportButton");
    ASSERT_NE(pSupports, nullptr);
    EXPECT_EQ(pSupports->text().toStdString(), "      Valid Supports");
    Window()->OnUndo();
    EXPECT_FALSE(pTool->HasSupports(pObject));
    ASSERT_NE(Panel(), nullptr) << "the side panel stays";
    EXPECT_TRUE(Panel()->isVisible());
    // The support state has already changed with the undo; the refresh carries it into the label
    // that is read next.
    Panel()->updatePanel();
    pSupports = Find<QPushButton>("SupportButton");
    ASSERT_NE(pSupports, nullptr);
    EXPECT_EQ(pSupports->text().toStdString(), "Add Supports");
    // Redo brings them back, the panel still up.
    Window()->OnRedo();
    EXPECT_TRUE(pTool->HasSupports(pObject));
    EXPECT_EQ(PrintTool(), pTool);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, TheSendTileNamesThePipelinesPrinterChosenInTheFlyoutAndSendsToIt)
{
    REQUIRE_DISPLAY();
    // Starts on the pipeline's other printer, so that the choice in the flyout is a real change of
    // the active printer.
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Dremel Idea Builder");
    ASSERT_NE(pTool, nullptr);
    // The printer chosen as a user does: the printer button's flyout, its row.
    auto* pPrinterButton = Find<QPushButton>("PrinterButton");
    ASSERT_NE(pPrinterButton, nullptr);
    fc::QFlyoutWidget* pFlyout = OpenPrinterFlyout();
    ASSERT_NE(pFlyout, nullptr);
    EXPECT_TRUE(pFlyout->isVisible());
    fc::QPrinterNameWidget* pRow = nullptr;
    // Runs through the rows by their name and not by position, since the list also holds the fake
    // back end's printers.
    for (fc::QPrinterNameWidget* pCandidate : pFlyout->findChildren<fc::QPrinterNameWidget*>()) {
        if (pCandidate->GetName() == QLatin1String("Desk Printer")) {
            pRow = pCandidate;
        }
    }
    ASSERT_NE(pRow, nullptr);
    // The press alone chooses the printer and closes the flyout; no release is sent.
    QTest::mousePress(pRow, Qt::LeftButton);
    EXPECT_FALSE(pFlyout->isVisible());
    ASSERT_EQ(PrintersData::Instance()->GetActivePrinterName().toStdString(), "Desk Printer");
    EXPECT_EQ(pPrinterButton->text().toStdString(), "Desk Printer");

    auto* pSend = Find<QPushButton>("SendTile");
    ASSERT_NE(pSend, nullptr);
    EXPECT_TRUE(pSend->isVisible());
    // A name too long for the tile is cut: "Desk Printer" has 12 characters, of which "Desk Pr"
    // stays and three dots follow.
    EXPECT_EQ(pSend->text().toStdString(), "Send To Desk Pr...") << "12 characters: the first 7 and ...";
    m_pPipeline->vJobs.clear();
    fc::test::ScriptedBoxes boxes;
    boxes.qAnswers = {1};  // no supports: go on
    QTest::mouseClick(pSend, Qt::LeftButton);
    ASSERT_EQ(m_pPipeline->vJobs.size(), 1u);
    EXPECT_EQ(m_pPipeline->vJobs.front().sPrinter, "Desk Printer");
    ASSERT_EQ(boxes.vAsked.size(), 2u);
    EXPECT_EQ(boxes.vAsked[1].sText.toStdString(), "Models successfully sent to printer...");
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, RebuildingThePrinterListKeepsOneConnectionPerSignal)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Desk Printer");
    ASSERT_NE(pTool, nullptr);
    fc::QFlyoutWidget* pFlyout = Panel()->GetPrinterFlyout();
    ASSERT_NE(pFlyout, nullptr);
    auto* pList = pFlyout->findChild<QWidget*>(QStringLiteral("printerListWidget"));
    ASSERT_NE(pList, nullptr);
    // Rows made in the list, counted as they join it.
    struct RowCounter : QObject
    {
        // Counts the rows as they become children of the list. A row is recognised only if it is
        // complete when it joins, since during a base class constructor the cast would not know it
        // as one yet. Returning false passes the event on, so the list works as usual.
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::ChildAdded &&
                qobject_cast<fc::QPrinterNameWidget*>(static_cast<QChildEvent*>(pEvent)->child()) != nullptr) {
                ++nRows;
            }
            return false;
        }
        int nRows = 0;
    } counter;
    pList->installEventFilter(&counter);
    const QString sPrinter = QStringLiteral("Desk Printer");
    // Each call rebuilds the whole list. If a rebuild also connected the signals again, three of
    // them would leave extra connections behind, which the single signal below would bring to
    // light.
    for (int i = 0; i < 3; ++i) {
        Panel()->onNewPrinterAdded(sPrinter);
    }
    // The rows of the earlier rebuilds may still wait for their deletion. Once they are gone, the
    // rows found are those of one build, and three builds must have made three times as many.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int nEnabled = static_cast<int>(pList->findChildren<fc::QPrinterNameWidget*>().size());
    ASSERT_GT(nEnabled, 2) << "the fake's printers and the pipeline's";
    EXPECT_EQ(counter.nRows, 3 * nEnabled);
    counter.nRows = 0;
    // One signal has to make one set of rows; with a doubled connection the count would be twice
    // nEnabled.
    emit PrintersData::Instance()->NewPrinterAdded(sPrinter);
    EXPECT_EQ(counter.nRows, nEnabled) << "one rebuild for one signal";
    // A printer switched off gets no row, and its signal rebuilds nothing.
    PrintersData::Instance()->SetPrinterEnabled(QStringLiteral("Dremel Idea Builder"), false);
    counter.nRows = 0;
    emit PrintersData::Instance()->NewPrinterAdded(QStringLiteral("Dremel Idea Builder"));
    EXPECT_EQ(counter.nRows, 0);
    pList->removeEventFilter(&counter);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelPagesWindowTest, EveryImageThePanelItsPagesAndThePrinterFlyoutNameIsAResource)
{
    REQUIRE_DISPLAY();
    fc::QPRXPanelWidget* pPanel = EnterPrint();
    ASSERT_NE(pPanel, nullptr);
    ASSERT_NE(CloseButton(), nullptr);
    // Both helpers list what they find missing. Comparing the joined lines with an empty string
    // prints the names in the failure, which a bare count would not.
    const auto expectAllShown = [] {
        EXPECT_EQ(fc::test::Lines(fc::test::MissingStyleSheetImages()), "");
        EXPECT_EQ(fc::test::Lines(fc::test::ButtonsWithoutIconImage()), "");
    };
    // The order matters: the move and rotate views belong to the transform page, so they come
    // after the entry that opens it and before the page changes again.
    const std::vector<std::pair<const char*, std::function<void()>>> vViews = {
        {"printer page", [this] { ShowPage(fc::QPRXPanelWidget::PrinterPage); }},
        {"services page", [this] { ShowPage(fc::QPRXPanelWidget::ServicesPage); }},
        {"transform page, size", [this] { ShowPage(fc::QPRXPanelWidget::TransformPage); }},
        {"transform page, move", [pPanel] { pPanel->OnMove(); }},
        {"transform page, rotate", [pPanel] { pPanel->OnRotate(); }},
        {"repair page", [this] { ShowPage(fc::QPRXPanelWidget::RepairPage); }},
    };
    for (const auto& view : vViews) {
        SCOPED_TRACE(view.first);
        view.second();
        // Dropped widgets have to be gone before the check, or images of the page before would be
        // blamed on this one.
        Settle();
        expectAllShown();
    }

    // The printer flyout, opened from the printer button as a user does: each
    // row's maker mark is a resource.
    ShowPage(fc::QPRXPanelWidget::PrinterPage);
    fc::QFlyoutWidget* pFlyout = OpenPrinterFlyout();
    ASSERT_NE(pFlyout, nullptr);
    // The rows are checked only when the flyout is really open, because otherwise the check on the
    // shown images would pass without having seen it.
    ASSERT_TRUE(pFlyout->isVisible());
    expectAllShown();
    const QList<fc::QPrinterNameWidget*> vRows = pFlyout->findChildren<fc::QPrinterNameWidget*>();
    ASSERT_FALSE(vRows.isEmpty());
    for (fc::QPrinterNameWidget* pRow : vRows) {
        EXPECT_TRUE(QFile::exists(pRow->GetIconPath()))
            << pRow->GetName().toStdString() << ": " << pRow->GetIconPath().toStdString();
    }
    pFlyout->hide();
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPreviewWindowTest, EveryPrinterMakersAndPrintServicesMarkIsAResource)
{
    // Printers of every maker the printer list knows a mark for, and one it
    // does not; the print services the send window shows.
    const char* const vPrinters[] = {"MakerBot Replicator 2", "Stratasys uPrint SE", "Objet30",
                                     "Type A Series 1",       "Printrbot Simple",    "Dremel Idea Builder",
                                     "Some Kit Printer"};
    for (const char* pName : vPrinters) {
        // Asks for the path alone, so this test needs no display. A maker the list does not know
        // must still give a path that exists.
        const QString sLogo = PrintersData::Instance()->GetPrinterLogo(QString::fromLatin1(pName));
        EXPECT_TRUE(QFile::exists(sLogo)) << pName << ": " << sLogo.toStdString();
    }
    for (const char* pService : {"i.materialise", "Sculpteo", "Shapeways", "3D HUBS"}) {
        const QString sLogo = SendProgressDialog::LogoPath(QString::fromLatin1(pService));
        EXPECT_TRUE(QFile::exists(sLogo)) << pService << ": " << sLogo.toStdString();
    }
}

}  // namespace
