// The sculpting brushes' configuration bar in the shown main window: key 2
// (volume brush) and key 3 (surface brush) show it; its Brushes pop-up lists
// the brushes and a chosen brush is what the next stroke uses, undone by one
// Ctrl+Z; binding shows the tool's brush, smoothing kind and falloff; Shift
// moves the bar to the secondary side; the Attract warnings; F and D step
// the brush list; the pop-ups' placement, sizes, fonts and hiding; the
// colour pop-up's recent and palette colours in the settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/StandardBrushOpsRegistration.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/BrushOperation.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Brushes/StandardBrushOpsUV.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EventualAssert.h"
#include "MeshRecord.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "geometry/Stamp.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/fcBrushConfigBar.h"
#include "qtui/fcBrushTypeListView.h"
#include "qtui/fcStampTypeListView.h"
#include "qtui/librarylists/QBrushTextureLibraryListView.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "core/InputEvent.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/ColorPicker.h"
#include "qtui/widgets/QColorLabel.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"
#include "sys/UIStyle.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"

namespace fc {
namespace test {
namespace {

using OperationPtr = std::shared_ptr<xgm::BrushOperation>;

// The mesh comes from new and is not deleted here; both callers pass it straight on to
// AddSelectedMesh. The generator only gets a radius and its divisions, so the position is applied
// afterwards by shifting the vertices.
xgm::VFTriangleMesh* MakeSphere(float fRadius, const Wm4::Vector3f& vCentre)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pMesh);
    // Vertex IDs run up to GetMaxVertexID() and may have gaps, so each one is checked with
    // IsVertex before it is read or written.
    for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
        if (pMesh->IsVertex(v)) {
            Wm4::Vector3f p;
            pMesh->GetVertex(v, p);
            pMesh->SetVertex(v, p + vCentre);
        }
    }
    return pMesh;
}

// Fixture for the cases on the bar. It resets the shared brush choices, opens the window on one
// sphere and offers short ways to the view, the active tool, the bar and its pop-ups. The helpers
// look things up on every call and keep no pointer except the sphere.
class BrushConfigBarWindowTest : public WindowTest
{
protected:
    // The base class sets up first; only then are the shared brush settings overwritten. A local
    // manager is filled by the two registration functions, and just its chosen brushes and stamps
    // are carried over, so the lists of the shared manager are not registered again here.
    void SetUp() override
    {
        WindowTest::SetUp();
        // The brush choices live in the program's one shared record, which
        // the cases change (Attract, a mesh brush, a falloff): each case
        // starts with a first start's choices.
        BrushSettingsManager defaults;
        RegisterStandardBrushOps3D(defaults);
        RegisterStandardBrushOpsUV(defaults);
        const std::shared_ptr<PersistentBrushSettingsManager> pShared =
            PersistentBrushSettingsManager::GetSharedInstance();
        pShared->SetPrimaryVolBrush(defaults.GetPrimaryVolBrush());
        pShared->SetSecondaryVolBrush(defaults.GetSecondaryVolBrush());
        pShared->SetPrimarySurfBrush(defaults.GetPrimarySurfBrush());
        pShared->SetSecondarySurfBrush(defaults.GetSecondarySurfBrush());
        pShared->SetPrimaryVolStamp(defaults.GetPrimaryVolStamp());
        pShared->SetSecondaryVolStamp(defaults.GetSecondaryVolStamp());
        pShared->SetPrimarySurfStamp(defaults.GetPrimarySurfStamp());
        pShared->SetSecondarySurfStamp(defaults.GetSecondarySurfStamp());
        // A null texture stands for no stencil chosen. It is set outright instead of being taken
        // from the local manager, so a texture picked in one case cannot shape the strokes of the
        // next.
        pShared->SetPrimaryBrushTexture(nullptr);
        pShared->SetSecondaryBrushTexture(nullptr);
    }

    // The window shown for editing with one sphere selected and the camera on it.
    void OpenSphere()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(true);
        // Click and drag positions are worked out from the viewport's current width and height, so
        // the window gets its size before a case computes them.
        pWindow->resize(1000, 760);
        m_pSphere = AddSelectedMesh(MakeSphere(1.0f, Wm4::Vector3f(0, 0, 0)));
        // The camera stands 4 units from the origin and looks straight at it, with y up. The
        // sphere of radius 1 is therefore in the middle of the view, where the strokes are drawn,
        // and leaves the corners empty for ClickElsewhere.
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0),
                                                         Wm4::Vector3f(0, 1, 0));
        // repaint() paints at once, where update() would only queue it, so the view has been drawn
        // with the new camera before a case sends mouse input.
        Viewport()->repaint();
    }

    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    std::shared_ptr<ToolManager> Tools() { return Window()->GetMainToolsContext()->GetToolManager(); }
    // Asked of the UIManager on each call. The cases fetch the bar after pressing a tool key and
    // check it for null, and fetch it again once another tool has been started.
    BrushConfigBar* Bar() { return UIManager::GetInstance()->GetBrushConfigBar(); }
    // Key() hands its event to this handler directly. No Qt key event is made, so neither the
    // focus widget nor a window shortcut has a part in it; the cases that test focus or shortcuts
    // use QTest::keyClick instead.
    std::shared_ptr<ToolManagerInputHandler> Input()
    {
        return Window()->GetSceneUIContext()->GetToolManagerInputHandler();
    }

    // A key as the brush UI gets it from the 3D view.
    void Key(const KeyEvent& event) { Input()->OnKeyEvent(event); }

    // Clicks the row of a list shown in a pop-up.
    static void ClickRow(QListView* pView, int nRow)
    {
        // Item views lay out their rows lazily, so the layout is forced here; without it a list
        // that has just been shown might not have a rectangle for the row yet.
        pView->doItemsLayout();
        const QRect rect = pView->visualRect(pView->model()->index(nRow, 0));
        // A row of -1 from RowOf gives an invalid index and so an invalid rectangle, which makes a
        // name that was not found fail here. The ASSERT leaves only this helper; the calling case
        // runs on.
        ASSERT_TRUE(rect.isValid()) << "row " << nRow << " is laid out";
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Matches the tooltip rather than the displayed text, because the display text of a row is
    // empty under the Japanese locale. Returns the first matching row, counted from 0, or -1 when
    // no row has that name.
    static int RowOf(QListView* pView, const char* pDisplayName)
    {
        for (int i = 0; i < pView->model()->rowCount(); ++i) {
            if (pView->model()->index(i, 0).data(Qt::ToolTipRole).toString() == QLatin1String(pDisplayName)) {
                return i;
            }
        }
        return -1;
    }

    // QIcon has no comparison of its own, so icons are compared by their pixels, drawn at one
    // common size.
    static QImage IconImage(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

    // Gives each vertex's distance from the origin, which is its radius only for a sphere centred
    // there, as OpenSphere makes it. An unused ID yields 0 instead of being skipped, so entry i
    // belongs to vertex i in the lists taken before and after a stroke.
    static std::vector<float> Radii(const xgm::VFTriangleMesh& mesh)
    {
        std::vector<float> v;
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            Wm4::Vector3f p(0, 0, 0);
            if (mesh.IsVertex(i)) {
                mesh.GetVertex(i, p);
            }
            v.push_back(p.Length());
        }
        return v;
    }

    // The colour pop-up loses the keyboard focus to a click elsewhere in
    // the program (the empty corner of the 3D view, beside the sphere).
    void ClickElsewhere()
    {
        // The point lies 10 pixels in from the bottom right corner, clear of the sphere in the
        // centre, so the click does not land on the mesh.
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(Viewport()->width() - 10, Viewport()->height() - 10));
        QWidget* pPopUp = Bar()->GetColorPopUp();
        if (pPopUp->isVisible()) {
            // The window system takes the focus from a widget of the view's
            // scene only when the scene loses it; give it the focus-out
            // the click brings.
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            // sendEvent delivers the event before it returns and does not take ownership, which is
            // why the event can live on the stack.
            QApplication::sendEvent(pPopUp, &out);
        }
        FC_ASSERT_EVENTUALLY(!pPopUp->isVisible(), 2000);
    }

    // Makes one complete colour choice: open the pop-up, let the wheel report the colour, close
    // the pop-up. The closing belongs to it, because the colour is entered in the recent colours
    // only then.
    void PickOnWheel(const QColor& color)
    {
        Bar()->showBrushColorPopup();
        auto* pWheel = Bar()->GetColorPopUp()->findChild<ColorPicker*>(QStringLiteral("BrushColorWheel"));
        ASSERT_NE(pWheel, nullptr);
        // The wheel's signal is emitted directly, so the exact colour arrives; a click on the
        // wheel would depend on which colour lies under a pixel.
        emit pWheel->colorChange(color);
        ClickElsewhere();
    }

    // Empty until OpenSphere has run. The cases read its mesh before and after a stroke, and the
    // Attract case selects it again after adding a second object.
    std::shared_ptr<MeshSO> m_pSphere;
};

// ---- the lists reach the strokes ----------------------------------------------------------------

TEST_F(BrushConfigBarWindowTest, KeyTwoShowsTheBarAndInflateChosenInItsPopUpIsWhatTheNextStrokeDoes)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_2);
    // The cast doubles as the check of the tool's kind: it gives null both when no tool is active
    // and when the active one is not a volume brush.
    auto pTool = std::dynamic_pointer_cast<VolumeBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->isVisible()) << "key 2 shows the bar";
    EXPECT_TRUE(pBar->IsVolumeBrush());
    EXPECT_EQ(pBar->GetStencilsButton(), nullptr) << "no stencils on the volume brush";
    EXPECT_EQ(pBar->GetTool(), pTool);

    // Brushes opens the pop-up: the 13 brushes, the mesh list, three smoothing buttons in 206 px.
    QTest::mouseClick(pBar->GetBrushesButton(), Qt::LeftButton);
    // The flag asks for the volume brush's pop-up with true and the surface brush's with false; it
    // has to agree with the bar's IsVolumeBrush().
    QWidget* pPopUp = pBar->GetBrushTypePopUp(true);
    FC_ASSERT_EVENTUALLY(pPopUp->isVisible(), 2000);
    ASSERT_NE(pBar->GetBrushTypeView(), nullptr);
    EXPECT_EQ(pBar->GetBrushTypeView()->model()->rowCount(), 13);
    ASSERT_NE(pBar->GetMeshBrushView(), nullptr);
    EXPECT_EQ(pBar->GetMeshBrushView()->model()->rowCount(), 4);
    // The two lists show one choice between them. The starting brush is not a mesh brush, so
    // nothing may be selected here.
    EXPECT_TRUE(pBar->GetMeshBrushView()->selectionModel()->selectedIndexes().isEmpty());
    QWidget* pRow = pPopUp->findChild<QWidget*>(QStringLiteral("SmoothKindRow"));
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->width(), 206);
    EXPECT_EQ(pRow->findChildren<QPushButton*>(QStringLiteral("SmoothKindButton")).size(), 3);
    EXPECT_EQ(pPopUp->findChild<QWidget*>(QStringLiteral("FlyoutBackground"))->size(), QSize(310, 610));

    // Choosing Inflate hands a copy of it to the tool and closes the pop-up.
    const int nInflate = RowOf(pBar->GetBrushTypeView(), "Inflate");
    // Rows count from 0, so Inflate is the fifth of the 13. Fixing the number also guards the
    // order of the list.
    ASSERT_EQ(nInflate, 4);
    ClickRow(pBar->GetBrushTypeView(), nInflate);
    ASSERT_NE(pTool->GetPrimaryBrush(), nullptr);
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "InflateOp3D");
    // any_cast needs the exact stored type and throws on another, so OperationPtr must stay the
    // same shared_ptr type that the model puts in its items.
    const auto pRowOperation = boost::any_cast<OperationPtr>(
        static_cast<BrushTypeListModel*>(pBar->GetBrushTypeView()->model())
            ->GetItemData(pBar->GetBrushTypeView()->model()->index(nInflate, 0)));
    EXPECT_NE(pTool->GetPrimaryBrush(), pRowOperation) << "the tool works on a copy, not the list's prototype";
    EXPECT_FALSE(pPopUp->isVisible());
    EXPECT_EQ(IconImage(pBar->GetBrushesButton()->icon()),
              IconImage(pBar->GetBrushTypeView()->currentIndex().data(Qt::DecorationRole).value<QIcon>()))
        << "the Brushes button shows the chosen row";

    // The next stroke inflates: vertices move outwards only.
    pTool->SetEnableRefinement(false);
    pTool->SetSize(0.4f);
    pTool->SetStrength(1.0f);
    const std::vector<unsigned char> vBefore = MeshRecord(*m_pSphere);
    // The radii are compared entry by entry after the stroke. That needs unchanged vertex IDs,
    // hence the refinement switched off above: a stroke that splits or merges triangles would add
    // or remove vertices.
    const std::vector<float> vRadiiBefore = Radii(*m_pSphere->GetSurface()->GetMesh());
    // The camera looks at the origin, so the middle of the viewport lies on the sphere. The drag
    // runs 40 pixels through it, from 20 left of the centre to 20 right.
    const QPoint centre(Viewport()->width() / 2, Viewport()->height() / 2);
    DragInView(centre - QPoint(20, 0), centre + QPoint(20, 0));
    EXPECT_FALSE(pTool->IsStrokeActive());
    const std::vector<float> vRadiiAfter = Radii(*m_pSphere->GetSurface()->GetMesh());
    ASSERT_EQ(vRadiiAfter.size(), vRadiiBefore.size());
    int nOut = 0;
    for (size_t i = 0; i < vRadiiAfter.size(); ++i) {
        // Two tolerances keep rounding apart from real movement. From a radius of 1.0, a result of
        // 0.999995 still passes as unmoved, 1.00005 passes but is not counted as outward, and 1.01
        // is counted.
        EXPECT_GE(vRadiiAfter[i], vRadiiBefore[i] - 1e-5f) << "vertex " << i << " moved in";
        nOut += vRadiiAfter[i] > vRadiiBefore[i] + 1e-4f ? 1 : 0;
    }
    EXPECT_GT(nOut, 3) << "the stroke inflated the sphere under it";

    // The shortcut is sent once, so the whole drag has to be a single step in the history. The
    // record taken before the stroke is compared in full, without a tolerance.
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(MeshRecord(*m_pSphere), vBefore) << "one Ctrl+Z restores the mesh exactly";
}

TEST_F(BrushConfigBarWindowTest, KeyThreeShowsTheSurfaceBarWithTwoSmoothingKindsAndNoMeshList)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_3);
    auto pTool = std::dynamic_pointer_cast<SurfaceBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->isVisible());
    EXPECT_FALSE(pBar->IsVolumeBrush());
    // The Stencils button exists on the surface brush's bar only; the volume brush's bar returns
    // null for it.
    ASSERT_NE(pBar->GetStencilsButton(), nullptr);

    QTest::mouseClick(pBar->GetBrushesButton(), Qt::LeftButton);
    QWidget* pPopUp = pBar->GetBrushTypePopUp(false);
    FC_ASSERT_EVENTUALLY(pPopUp->isVisible(), 2000);
    EXPECT_EQ(pBar->GetBrushTypeView()->model()->rowCount(), 9);
    EXPECT_EQ(pBar->GetMeshBrushView(), nullptr);
    QWidget* pRow = pPopUp->findChild<QWidget*>(QStringLiteral("SmoothKindRow"));
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->width(), 136);
    EXPECT_EQ(pRow->findChildren<QPushButton*>(QStringLiteral("SmoothKindButton")).size(), 2);

    // A chosen surface brush is the tool's.
    ClickRow(pBar->GetBrushTypeView(), RowOf(pBar->GetBrushTypeView(), "Inflate"));
    // The same list name leads to different operations: Inflate is InflateOpUV here and
    // InflateOp3D on the volume brush, so the class name shows that the bar used the list for its
    // own kind of brush.
    ASSERT_NE(pTool->GetPrimaryBrush(), nullptr);
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "InflateOpUV");
    EXPECT_FALSE(pPopUp->isVisible());

    // Shrink smoothing from its button: the tool's secondary brush and the surface strip.
    pBar->onShrinkSmooth();
    // The smoothing kind is the tool's secondary brush, so choosing one must set that side. The
    // handler is called directly here, without a click on its button.
    ASSERT_NE(pTool->GetSecondaryBrush(), nullptr);
    EXPECT_EQ(pTool->GetSecondaryBrush()->GetClassName(), "SmoothOpUV");
    EXPECT_TRUE(pBar->GetSmoothKindLabel()->styleSheet().contains(":/surface_shrink_smooth_active.png"));
}

// An Escape meant for a pop-up of the bar closes the pop-up and keeps the
// brush; only the next one, with nothing open, ends the tool.
TEST_F(BrushConfigBarWindowTest, EscapeClosesTheOpenPopUpBeforeItEndsTheBrush)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_3);
    auto pTool = std::dynamic_pointer_cast<SurfaceBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    // Both pop-ups are fetched before either has been shown, so the getters must hand out a pop-up
    // that is still hidden. The table runs the same steps on each.
    struct
    {
        const char* pName;
        QWidget* pButton;
        QWidget* pPopUp;
    } const rows[] = {{"Stencils", pBar->GetStencilsButton(), pBar->GetTexturesPopUp()},
                      {"Brushes", pBar->GetBrushesButton(), pBar->GetBrushTypePopUp(false)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pName);
        ASSERT_NE(row.pButton, nullptr);
        QTest::mouseClick(row.pButton, Qt::LeftButton);
        FC_ASSERT_EVENTUALLY(row.pPopUp->isVisible(), 2000);
        // The key goes to the main window and not to the pop-up, so the window has to notice the
        // open pop-up itself and close it before it thinks of the tool.
        QTest::keyClick(Window(), Qt::Key_Escape);
        // Lets queued events run before the checks, so that a tool ended by a delayed event would
        // be noticed as well.
        QApplication::processEvents();
        EXPECT_FALSE(row.pPopUp->isVisible());
        EXPECT_EQ(Tools()->GetActiveTool(), pTool) << "the brush stays";
    }
    QTest::keyClick(Window(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Tools()->GetActiveTool(), nullptr) << "with nothing open, Escape ends the brush";
}

// The user's way to the surface brush: Sculpt on the action bar, then the
// panel's Volume/Surface switch. Its stencils wait behind the bar's Stencils
// button: nothing opens beside the panel unasked, and an Escape typed into the
// opened pop-up (where the keyboard focus is) closes only the pop-up.
TEST_F(BrushConfigBarWindowTest, TheSurfaceSwitchOpensNothingUnaskedAndEscapeInTheStencilsClosesOnlyThem)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QDockWidget* pActionBar = UIManager::GetInstance()->GetActionBar();
    ASSERT_NE(pActionBar, nullptr);
    QToolbarButton* pSculpt = nullptr;
    // The action bar's buttons are told apart by their text, so this search depends on the label
    // being exactly Sculpt.
    for (QToolbarButton* pButton : pActionBar->findChildren<QToolbarButton*>()) {
        if (pButton->text() == QStringLiteral("Sculpt")) {
            pSculpt = pButton;
        }
    }
    ASSERT_NE(pSculpt, nullptr);
    QTest::mouseClick(pSculpt, Qt::LeftButton);
    // Sculpt starts with the volume brush; the surface brush is reached from there through the
    // switch in the panel.
    ASSERT_NE(std::dynamic_pointer_cast<VolumeBrushTool>(Tools()->GetActiveTool()), nullptr);
    QPushButton* pToggle = nullptr;
    for (QWidget* pPanel : UIManager::GetInstance()->GetPanelWidgets()) {
        if (pPanel->objectName() == QStringLiteral("VolumeSurfaceStrip")) {
            pToggle = pPanel->findChild<QPushButton*>(QStringLiteral("SwitchToggle"));
        }
    }
    ASSERT_NE(pToggle, nullptr);
    pToggle->click();
    QApplication::processEvents();
    auto pTool = std::dynamic_pointer_cast<SurfaceBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    QWidget* pLibrary = Window()->GetLibraryEnclosure();
    // The library's enclosure may not exist at this point, and a null pointer counts as nothing
    // open.
    EXPECT_TRUE(pLibrary == nullptr || !pLibrary->isVisible()) << "no list opens beside the panel";
    EXPECT_FALSE(pBar->GetTexturesPopUp()->isVisible()) << "the stencils wait for their button";
    EXPECT_FALSE(pBar->GetBrushTypePopUp(false)->isVisible());

    QTest::mouseClick(pBar->GetStencilsButton(), Qt::LeftButton);
    QWidget* pStencils = pBar->GetTexturesPopUp();
    FC_ASSERT_EVENTUALLY(pStencils->isVisible(), 2000);
    // The key is sent where a user's typing would go, to the widget with the focus, and to the
    // window when nothing has it. This is the difference from the case above, where Escape always
    // goes to the window.
    QWidget* pFocus = QApplication::focusWidget();
    QTest::keyClick(pFocus != nullptr ? pFocus : static_cast<QWidget*>(Window()), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(pStencils->isVisible());
    EXPECT_EQ(Tools()->GetActiveTool(), pTool) << "the brush stays";
    // The focus is read again because closing the pop-up can move it; the widget used before may
    // now be hidden.
    pFocus = QApplication::focusWidget();
    QTest::keyClick(pFocus != nullptr ? pFocus : static_cast<QWidget*>(Window()), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Tools()->GetActiveTool(), nullptr) << "with nothing open, Escape ends the brush";
}

// ---- binding ------------------------------------------------------------------------------------

TEST_F(BrushConfigBarWindowTest, BindingShowsTheToolsBrushSmoothingKindAndFalloffAndShiftSwitchesSides)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    struct Case
    {
        Qt::Key key;
        const char* pStrip;
    };
    for (const Case& c : {Case{Qt::Key_2, ":/shrink_smooth_active.png"},
                          Case{Qt::Key_3, ":/surface_shrink_smooth_active.png"}}) {
        SCOPED_TRACE(c.pStrip);
        QTest::keyClick(Window(), c.key);
        // The cast goes to the common base BrushTool, so one body serves the volume brush and the
        // surface brush.
        auto pTool = std::dynamic_pointer_cast<BrushTool>(Tools()->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        BrushConfigBar* pBar = Bar();
        ASSERT_NE(pBar, nullptr);
        const bool bVolume = c.key == Qt::Key_2;
        if (bVolume) {
            pTool->SetSecondaryBrush(std::make_shared<xgm::SmoothOp3D>());
            pTool->SetPrimaryBrush(std::make_shared<xgm::FlattenOp3D>());
        } else {
            pTool->SetSecondaryBrush(std::make_shared<xgm::SmoothOpUV>());
            pTool->SetPrimaryBrush(std::make_shared<xgm::InflateOpUV>());
        }
        // The brushes were set on the tool and not through the bar's lists. Binding the tool again
        // is the step under test: the bar must read smoothing kind, list row and icon from it.
        pBar->SetTool(pTool);
        // The whole style sheet is compared, so the label must show this strip and nothing else;
        // the two strips differ only in the surface_ part of the name.
        EXPECT_EQ(pBar->GetSmoothKindLabel()->styleSheet(),
                  QStringLiteral("QLabel {border-image:url(%1);}").arg(QLatin1String(c.pStrip)));
        const int nRow = RowOf(pBar->GetBrushTypeView(), bVolume ? "Flatten" : "Inflate");
        EXPECT_EQ(pBar->GetBrushTypeView()->currentIndex().row(), nRow);
        EXPECT_EQ(IconImage(pBar->GetBrushesButton()->icon()),
                  IconImage(pBar->GetBrushTypeView()->model()->index(nRow, 0).data(Qt::DecorationRole).value<QIcon>()))
            << "the Brushes icon comes from the list row";

        // Shift: the secondary side's palette and falloff; released: back.
        StampTypeListView* pFalloff = pBar->GetStampTypeView();
        const auto* pModel = static_cast<StampTypeListModel*>(pFalloff->model());
        // The two sides get different falloffs, rows 0 and 2, so a bar that failed to switch would
        // show the wrong row. Both rows exist for either brush, whose lists hold 5 and 4 stamps.
        pTool->SetPrimaryStamp(boost::any_cast<std::shared_ptr<xgm::Stamp>>(pModel->GetItemData(pModel->index(0, 0))));
        pTool->SetSecondaryStamp(boost::any_cast<std::shared_ptr<xgm::Stamp>>(pModel->GetItemData(pModel->index(2, 0))));
        const QColor primaryButton = pBar->GetBrushesButton()->palette().color(QPalette::Button);
        // The button's palette tells the sides apart: red for the primary side, white for the
        // secondary one. Shift must change it and its release must bring red back.
        EXPECT_EQ(primaryButton, QColor(255, 0, 0));
        Key(KeyEvent(static_cast<int>(KeyEvent::ShiftPressed)));
        ASSERT_TRUE(pTool->IsSecondaryBrushActive());
        EXPECT_EQ(pBar->GetBrushesButton()->palette().color(QPalette::Button), QColor(255, 255, 255));
        EXPECT_EQ(pFalloff->currentIndex().row(), 2);
        Key(KeyEvent(static_cast<int>(KeyEvent::ShiftReleased)));
        ASSERT_FALSE(pTool->IsSecondaryBrushActive());
        EXPECT_EQ(pBar->GetBrushesButton()->palette().color(QPalette::Button), QColor(255, 0, 0));
        EXPECT_EQ(pFalloff->currentIndex().row(), 0);
        // Ends the tool so that the next pass begins with none active and has its own key start
        // the other brush.
        Tools()->CancelActiveTool();
    }
}

TEST_F(BrushConfigBarWindowTest, AnEmptyToolHidesTheBarAndItsBrushPopUpsAndTheSecondaryListStartsUnbuilt)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_2);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    // Despite its name, this method takes the class name of a brush operation and chooses the
    // secondary brush. It searches the secondary list, so it returns false as long as that list
    // has not been built.
    EXPECT_FALSE(pBar->SelectStampByName("SmoothOp3D")) << "no secondary pop-up yet";
    pBar->showBrushTypePopUp();
    ASSERT_TRUE(pBar->GetBrushTypePopUp(true)->isVisible());
    pBar->showBrushColorPopup();
    QWidget* pColor = pBar->GetColorPopUp();
    ASSERT_TRUE(pColor->isVisible());
    pBar->showStampTypePopUp();
    ASSERT_NE(pBar->GetSecondaryBrushView(), nullptr) << "built with the falloff pop-up";
    // Showing the falloff pop-up builds the secondary list without showing the pop-up that holds
    // it, and that is enough for the selection by name to work.
    EXPECT_FALSE(pBar->GetSecondaryBrushTypePopUp(true)->isVisible());
    EXPECT_TRUE(pBar->SelectStampByName("SmoothOp3D"));
    EXPECT_EQ(pBar->GetTool()->GetSecondaryBrush()->GetClassName(), "SmoothOp3D");
    // DrawOp3D is a primary brush and not in the secondary list, so the call reports false.
    EXPECT_FALSE(pBar->SelectStampByName("DrawOp3D"));
    EXPECT_TRUE(pBar->SelectPrimaryBrushByName("SpikesOp3D"));
    EXPECT_EQ(pBar->GetTool()->GetPrimaryBrush()->GetClassName(), "SpikesOp3D");
    EXPECT_TRUE(pBar->SelectPrimaryBrushByName("ReduceOp3D")) << "the mesh list's rows too";
    EXPECT_EQ(pBar->GetTool()->GetPrimaryBrush()->GetClassName(), "ReduceOp3D");
    // A choice in the mesh list clears the selection in the brush list, so the two never show two
    // chosen brushes at once.
    EXPECT_TRUE(pBar->GetBrushTypeView()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(pBar->SelectPrimaryBrushByName("NoSuchOp3D"));

    pBar->showStampTypePopUp();
    ASSERT_TRUE(pBar->GetStampTypePopUp(true)->isVisible());
    pBar->showBrushColorPopup();
    pBar->showBrushTypePopUp();
    // Unbinding the tool has to take the bar's brush and falloff pop-ups along with it, since
    // these would otherwise stay on screen with no tool to act on.
    pBar->SetTool(nullptr);
    EXPECT_FALSE(pBar->isVisible());
    EXPECT_FALSE(pBar->GetBrushTypePopUp(true)->isVisible());
    EXPECT_FALSE(pBar->GetStampTypePopUp(true)->isVisible());
    EXPECT_FALSE(pBar->GetSecondaryBrushTypePopUp(true)->isVisible());
    EXPECT_EQ(pBar->GetTool(), nullptr);
}

// ---- the Attract warnings and stepping ----------------------------------------------------------

TEST_F(BrushConfigBarWindowTest, AttractWithOneObjectWarnsAndIsChosenAndFAndDStepWithoutWarning)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_2);
    auto pTool = std::dynamic_pointer_cast<VolumeBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    // The brush history is one instance for the whole program, so brushes chosen in earlier cases
    // would still be in it. Emptied here, it has nothing before Attract for the first D to return
    // to.
    BrushHistory::GetInstance()->Clear();

    // Collects the texts of the message boxes in vShown, as title, slash and message. It must live
    // until the end of the case, because the last choice warns too.
    RecordingModalBoxes boxes;
    pBar->showBrushTypePopUp();
    const int nAttract = RowOf(pBar->GetBrushTypeView(), "Attract");
    ASSERT_EQ(nAttract, 9);
    ClickRow(pBar->GetBrushTypeView(), nAttract);
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_EQ(boxes.vShown[0],
              "Not enough objects / Surfaces can only be attracted towards different surfaces present in the scene.");
    // The warning does not refuse the brush: with a single object in the scene, Attract is set on
    // the tool just the same.
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "AttractOp3D") << "chosen all the same";

    // F and D step the rows (with Shift held) and the history; never a warning.
    Key(KeyEvent('d'));  // back in the history: nothing before Attract
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "AttractOp3D");
    // With Shift held, F and D walk the rows of the list: from row 9, Attract, F goes to row 10
    // and D comes back to 9. Without Shift the same keys walk the history of chosen brushes.
    Key(KeyEvent(static_cast<int>(KeyEvent::ShiftPressed)));
    Key(KeyEvent('f'));
    Key(KeyEvent(static_cast<int>(KeyEvent::ShiftReleased)));
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "SmoothInflateOp3D") << "the row after Attract";
    Key(KeyEvent(static_cast<int>(KeyEvent::ShiftPressed)));
    Key(KeyEvent('D'));
    Key(KeyEvent(static_cast<int>(KeyEvent::ShiftReleased)));
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "AttractOp3D") << "back on Attract by the rows";
    pBar->showBrushTypePopUp();
    ClickRow(pBar->GetBrushTypeView(), RowOf(pBar->GetBrushTypeView(), "Draw"));
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "DrawOp3D");
    // Draw was chosen while Attract was the brush, so one step back gives Attract and one step
    // forward gives Draw again. In the list the two are not neighbours, which shows that the
    // history is used and not the rows.
    Key(KeyEvent('d'));
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "AttractOp3D") << "back in the history";
    Key(KeyEvent('f'));
    EXPECT_EQ(pTool->GetPrimaryBrush()->GetClassName(), "DrawOp3D") << "forward in the history";
    EXPECT_EQ(boxes.vShown.size(), 1u) << "stepping never warns";

    // A second object but no target: the other box.
    AddSelectedMesh(MakeSphere(0.5f, Wm4::Vector3f(3, 0, 0)));
    // The second sphere was added as a selected object, so the first one is selected again before
    // key 2 starts the brush. The other sphere is then a different surface to attract to, but not
    // yet set as the target.
    Window()->GetMainToolsContext()->GetScene()->SelectObject(m_pSphere, false, true);
    QTest::keyClick(Window(), Qt::Key_2);
    ASSERT_NE(Bar(), nullptr);
    Bar()->showBrushTypePopUp();
    // Row 9 was checked to be Attract earlier in this case. The second entry in vShown must come
    // from this click, as the count was still 1 after the stepping.
    ClickRow(Bar()->GetBrushTypeView(), 9);
    ASSERT_EQ(boxes.vShown.size(), 2u);
    EXPECT_EQ(boxes.vShown[1],
              "No target surface set / Please set target surface using the Object Browser or the Actions menu.");
}

// ---- the pop-ups --------------------------------------------------------------------------------

TEST_F(BrushConfigBarWindowTest, HoveringColorSwitchesToTheColourPopUpBesideItsButton)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_2);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    pBar->showBrushTypePopUp();
    QWidget* pBrushes = pBar->GetBrushTypePopUp(true);
    ASSERT_TRUE(pBrushes->isVisible());
    // Emits the button's hover signal directly, so the case does not depend on where the real
    // mouse pointer is.
    emit pBar->GetColorButton()->onEnter();
    QWidget* pColor = pBar->GetColorPopUp();
    EXPECT_FALSE(pBrushes->isVisible());
    ASSERT_TRUE(pColor->isVisible());
    // The pop-up is placed from the button's top left corner on the screen: one properties panel
    // width to the right and 5 pixels up. With a button at (0, 300) and a panel 200 wide it would
    // be at (200, 295).
    const QPoint button = pBar->GetColorButton()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(pColor->mapToGlobal(QPoint(0, 0)),
              QPoint(button.x() + UIStyle::GetInstance()->GetPropertiesPanelWidth(), button.y() - 5));
    // Hovering the open pop-up's own button changes nothing; with none open a hover opens one.
    emit pBar->GetColorButton()->onEnter();
    EXPECT_TRUE(pColor->isVisible());
    // Hidden by hand so that no pop-up is open; the hover that follows must then open the falloff
    // pop-up by itself.
    pColor->hide();
    emit pBar->GetFalloffButton()->onEnter();
    EXPECT_TRUE(pBar->GetStampTypePopUp(true)->isVisible());
}

TEST_F(BrushConfigBarWindowTest, TheFalloffPopUpListsTheBrushsStampsAtItsSize)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    struct Case
    {
        Qt::Key key;
        QSize size;
        int nRows;
    };
    // The volume brush offers one falloff more than the surface brush, and its pop-up is wider,
    // 380 pixels against 320, at the same height.
    for (const Case& c : {Case{Qt::Key_2, QSize(380, 88), 5}, Case{Qt::Key_3, QSize(320, 88), 4}}) {
        SCOPED_TRACE(c.nRows);
        QTest::keyClick(Window(), c.key);
        BrushConfigBar* pBar = Bar();
        ASSERT_NE(pBar, nullptr);
        auto pTool = pBar->GetTool();
        ASSERT_NE(pTool, nullptr);
        QTest::mouseClick(pBar->GetFalloffButton(), Qt::LeftButton);
        QWidget* pPopUp = pBar->GetStampTypePopUp(c.key == Qt::Key_2);
        ASSERT_TRUE(pPopUp->isVisible());
        EXPECT_EQ(pPopUp->findChild<QWidget*>(QStringLiteral("FlyoutBackground"))->size(), c.size);
        ASSERT_EQ(pBar->GetStampTypeView()->model()->rowCount(), c.nRows);
        ClickRow(pBar->GetStampTypeView(), 1);
        EXPECT_FALSE(pPopUp->isVisible());
        const auto* pModel = static_cast<StampTypeListModel*>(pBar->GetStampTypeView()->model());
        // Compares the type names and not the pointers, so the check holds whether the tool keeps
        // the listed stamp itself or a copy of it.
        EXPECT_EQ(pTool->GetPrimaryStamp()->GetTypeName(),
                  boost::any_cast<std::shared_ptr<xgm::Stamp>>(pModel->GetItemData(pModel->index(1, 0)))->GetTypeName());
        Tools()->CancelActiveTool();
    }
}

TEST_F(BrushConfigBarWindowTest, TheTexturePopUpStaysOpenOnClicksElsewhereAndHidesWhenTheProgramIsLeft)
{
    REQUIRE_DISPLAY();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_3);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    // Repeated showing must not connect the selection handler again; with three connections a
    // single chosen texture would be handled three times.
    for (int i = 0; i < 3; ++i) {
        pBar->showTexturesPopup();
    }
    ASSERT_NE(pBar->GetTextureView(), nullptr);
    EXPECT_EQ(pBar->GetTextureView()->m_TextureSelectedSignal.num_slots(), 1u) << "one handler after three shows";
    QWidget* pPopUp = pBar->GetTexturesPopUp();
    ASSERT_TRUE(pPopUp->isVisible());
    // A click elsewhere in the program takes the focus; the pop-up stays.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(Viewport()->width() - 10, Viewport()->height() - 10));
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    // The focus-out is sent explicitly, so the pop-up has to ignore it even if the click alone did
    // not bring one. The same event is used on the colour pop-up below, where it must have the
    // opposite effect.
    QApplication::sendEvent(pPopUp, &out);
    EXPECT_TRUE(pPopUp->isVisible());
    // Another program's window becomes the active one.
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent to the pop-up by hand in place of really activating another program's window, which a
    // test cannot count on.
    QApplication::sendEvent(pPopUp, &deactivate);
    EXPECT_FALSE(pPopUp->isVisible());
    // The same for the colour pop-up hides it at the focus loss.
    pBar->showBrushColorPopup();
    QApplication::sendEvent(pBar->GetColorPopUp(), &out);
    EXPECT_FALSE(pBar->GetColorPopUp()->isVisible());
}

TEST_F(BrushConfigBarWindowTest, TheBrushPopUpsFontsFollowTheLocale)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pLocale;
        int nTitle;
        int nList;
    };
    OpenSphere();
    // The locale belongs to the shared Config, so it is kept here and put back after the loop; the
    // cases that follow would otherwise build their windows in the last locale of the table.
    const QString sLocale = Config::GetInstance()->GetLocale();
    // The locales are written with an underscore and with a hyphen, and both forms must work.
    // Japanese and Chinese get the larger fonts, 15 and 12 pixels, the other two 14 and 9.
    for (const Case& c : {Case{"ja_JP", 15, 12}, Case{"en-US", 14, 9}, Case{"zh_CN", 15, 12}, Case{"de_DE", 14, 9}}) {
        SCOPED_TRACE(c.pLocale);
        Config::GetInstance()->SetLocale(QLatin1String(c.pLocale));
        // A separate bar is built in each pass, after the locale has been set, so its pop-up is
        // created with the fonts of that locale. The bar of the main window takes no part.
        BrushConfigBar bar(1, true, nullptr);
        QWidget* pPopUp = bar.GetBrushTypePopUp(true);
        const QList<QLabel*> vTitles = pPopUp->findChildren<QLabel*>(QStringLiteral("BrushPopUpTitle"));
        ASSERT_EQ(vTitles.size(), 2);
        for (QLabel* pTitle : vTitles) {
            EXPECT_EQ(pTitle->font().pixelSize(), c.nTitle);
            EXPECT_TRUE(pTitle->font().bold());
        }
        EXPECT_EQ(vTitles[0]->text(), QStringLiteral("Brushes"));
        EXPECT_EQ(bar.GetBrushTypeView()->font().pixelSize(), c.nList);
        const bool bJapanese = std::string(c.pLocale) == "ja_JP";
        // Only Japanese leaves the rows without a visible name. Chinese shares its font sizes but
        // shows the names, so the two rules must not be merged.
        EXPECT_EQ(bar.GetBrushTypeView()->model()->index(0, 0).data(Qt::DisplayRole).toString().isEmpty(), bJapanese);
    }
    Config::GetInstance()->SetLocale(sLocale);
}

// ---- colours ------------------------------------------------------------------------------------

TEST_F(BrushConfigBarWindowTest, WheelColoursAreRecordedWhenThePopUpClosesAndSwatchesAreNot)
{
    REQUIRE_DISPLAY();
    // Starts from an empty list, since the entry counts below include whatever is stored already.
    Config::GetInstance()->SetRecentColors({});
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_2);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    auto pTool = pBar->GetTool();

    PickOnWheel(QColor(255, 0, 0));
    // This is a copy, newest colour first, so it does not follow later changes and is fetched
    // again after further picks.
    std::deque<std::string> vStored = Config::GetInstance()->GetRecentColors();
    ASSERT_FALSE(vStored.empty());
    EXPECT_EQ(vStored.front(), "#ff0000");
    EXPECT_EQ(pBar->GetRecentColorLabels()[0]->getColor(), QColor(255, 0, 0));
    const Wm4::Vector4f vPaint = pTool->GetBrushColor();
    EXPECT_FLOAT_EQ(vPaint[0], 1.0f);
    EXPECT_FLOAT_EQ(vPaint[1], 0.0f);
    // The Color button shows a swatch of the colour.
    const QImage swatch = pBar->GetColorButton()->icon().pixmap(64, 64).toImage();
    // The icon is drawn at 64 by 64, so pixel (32, 32) lies in the middle of the swatch, away from
    // any border.
    EXPECT_EQ(QColor(swatch.pixel(32, 32)), QColor(255, 0, 0));

    // The same colour again adds nothing; red, blue, red gives three entries.
    PickOnWheel(QColor(255, 0, 0));
    // A colour is compared only with the newest entry. Red after red is left out, but red after
    // blue is stored again, so the list may hold a colour twice.
    EXPECT_EQ(Config::GetInstance()->GetRecentColors().size(), 1u);
    PickOnWheel(QColor(0, 0, 255));
    PickOnWheel(QColor(255, 0, 0));
    EXPECT_EQ(Config::GetInstance()->GetRecentColors(), (std::deque<std::string>{"#ff0000", "#0000ff", "#ff0000"}));

    // Eleven distinct colours keep the newest ten.
    for (int i = 1; i <= 11; ++i) {
        // The red part runs from 20 to 220 in steps of 20. The eleven picks push out the three
        // older entries and also the first of their own, so 220 is at the front and 40 at the
        // back.
        PickOnWheel(QColor(i * 20, 10, 10));
    }
    vStored = Config::GetInstance()->GetRecentColors();
    ASSERT_EQ(vStored.size(), 10u);
    EXPECT_EQ(vStored.front(), QColor(220, 10, 10).name().toStdString());
    EXPECT_EQ(vStored.back(), QColor(40, 10, 10).name().toStdString());

    // A swatch applies its colour, closes the pop-up and records nothing.
    pBar->showBrushColorPopup();
    // The labels follow the stored order, newest first. Label 4 is the fifth newest, with reds
    // 220, 200, 180, 160 and 140 before and at it, so the colour applied is (140, 10, 10).
    QColorLabel* pSwatch = pBar->GetRecentColorLabels()[4];
    const QColor chosen = pSwatch->getColor();
    QTest::mouseClick(pSwatch, Qt::LeftButton);
    EXPECT_FALSE(pBar->GetColorPopUp()->isVisible());
    // The full list is compared, so the click may neither add the colour nor move it to the front.
    EXPECT_EQ(Config::GetInstance()->GetRecentColors(), vStored);
    EXPECT_FLOAT_EQ(pTool->GetBrushColor()[0], static_cast<float>(chosen.redF()));
}

TEST_F(BrushConfigBarWindowTest, ASwatchDroppedOnThePaletteIsStoredInItsPlaceAndEmptyStoredItemsAreDropped)
{
    REQUIRE_DISPLAY();
    {
        // The settings object lives in its own block and is synced, so the values are in the file
        // before RestoreConfig() reads it.
        QSettings settings(m_sSettingsFile, QSettings::IniFormat);
        // Split at the commas this gives four items, two of them empty. Dropping the empty ones
        // leaves green and blue at places 0 and 1; in the palette below, #123456 moves from the
        // second item to place 0.
        settings.setValue(QStringLiteral("Options/RecentColors"), QStringLiteral("#00ff00,,#0000ff,"));
        settings.setValue(QStringLiteral("Options/PaletteColors"), QStringLiteral(",#123456,,"));
        settings.sync();
    }
    Config::GetInstance()->RestoreConfig();
    OpenSphere();
    QTest::keyClick(Window(), Qt::Key_2);
    BrushConfigBar* pBar = Bar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetRecentColors(), (std::deque<std::string>{"#00ff00", "#0000ff"}));
    EXPECT_EQ(pBar->GetRecentColorLabels()[1]->getColor(), QColor(0, 0, 255));
    // Two recent colours are stored, so the third swatch has none and shows white.
    EXPECT_EQ(pBar->GetRecentColorLabels()[2]->getColor(), QColor(Qt::white));
    EXPECT_EQ(pBar->GetPaletteColorLabels()[0]->getColor(), QColor(0x12, 0x34, 0x56));

    // The first recent swatch dropped on the third palette swatch.
    pBar->showBrushColorPopup();
    QColorLabel* pTarget = pBar->GetPaletteColorLabels()[2];
    // The events only point to the mime data and do not own it, so it has to outlive both and is
    // deleted at the end of the case.
    auto* pData = new QMimeData;
    pData->setText(QStringLiteral("#00ff00"));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    // The drag enter goes first although it was made second: a widget sees a drag arrive before
    // the drop, and that is where it can accept the data.
    QApplication::sendEvent(pTarget, &enter);
    QApplication::sendEvent(pTarget, &drop);
    EXPECT_EQ(pTarget->getColor(), QColor(0, 255, 0));
    // The drop changes only the swatch on screen; the stored palette is read after the pop-up has
    // closed.
    ClickElsewhere();
    const std::vector<std::string> vPalette = Config::GetInstance()->GetPaletteColors();
    // All ten places are written, the unused ones as white. Were they stored empty, they would be
    // dropped on the next read and the colour from place 2 would slide forward to place 1.
    ASSERT_EQ(vPalette.size(), 10u);
    EXPECT_EQ(vPalette[0], "#123456");
    EXPECT_EQ(vPalette[2], "#00ff00") << "stored third";
    EXPECT_EQ(vPalette[3], "#ffffff");
    delete pData;
}

}  // namespace
}  // namespace test
}  // namespace fc
