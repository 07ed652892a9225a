// The View menu's switches store their check mark in the configuration and
// redraw the view with its caches dropped; Toggle Visibility and Show All
// change the objects' visibility.

#include <gtest/gtest.h>


#include <QAction>
#include <QSignalSpy>

#include <memory>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/Config.h"

namespace {

using ViewSlotsTest = fc::test::WindowTest;

// One row per menu item, with member pointers so a single loop body can drive them all. pItem
// finds the action on the window, and pGetter reads the configuration value that must equal the
// check mark after each trigger.
struct DisplaySwitchCase {
    const char* pName;
    QAction* (fc::MainWindow::*pItem)() const;
    bool (Config::*pGetter)() const;
    bool bPrintBar;  // the item is on the print-preparation menu bar
};

TEST_F(ViewSlotsTest, DisplaySwitchesStoreTheCheckMarkAndRedrawEverything)
{
    REQUIRE_DISPLAY();
    const DisplaySwitchCase cases[] = {
        {"grid", &fc::MainWindow::GetShowGridItem, &Config::GetDrawGrid, false},
        {"printer bed", &fc::MainWindow::GetShowPrinterBedItem, &Config::GetDrawPrintBed_FCView, false},
        {"orthographic", &fc::MainWindow::GetOrthographicViewItem, &Config::GetEnableOrthoCamera, false},
        {"transparent target", &fc::MainWindow::GetTransparentTargetItem, &Config::GetRenderTargetTransparent,
         false},
        {"print bed", &fc::MainWindow::GetTogglePrinterBedItem, &Config::GetDrawPrintBed, true},
    };
    // The window has to be visible first: Qt ignores repaint() on a hidden widget, so the frame
    // drawn in the loop would never happen and a pending cache reset would stay pending.
    ShowAndActivate();
    fc::MainWindow* pWindow = Window();
    const Config* pConfig = Config::GetInstance();
    for (const DisplaySwitchCase& c : cases) {
        SCOPED_TRACE(c.pName);
        if (c.bPrintBar) {
            pWindow->BuildPRXMenuBar();
        } else {
            pWindow->BuildFullMenuBar();
        }
        // The lookup follows the building of the menu bar this case needs. A null result ends the
        // test before the action is dereferenced.
        QAction* pItem = (pWindow->*c.pItem)();
        ASSERT_NE(pItem, nullptr);
        ASSERT_TRUE(pItem->isCheckable());
        // Two passes cover both directions without assuming a start state. An item that starts
        // checked must give false on the first pass and true on the second, which also returns the
        // setting to its earlier value.
        for (int nStep = 0; nStep < 2; ++nStep) {
            // A frame is drawn first, so that no full redraw is pending.
            pWindow->GetGraphicsView()->viewport()->repaint();
            ASSERT_FALSE(pWindow->GetGraphicsViewScene()->IsCacheResetPending());
            // Read before trigger(), which flips a checkable action; both expectations below
            // compare against this old state.
            const bool bBefore = pItem->isChecked();
            pItem->trigger();
            EXPECT_EQ(pItem->isChecked(), !bBefore);
            EXPECT_EQ((pConfig->*c.pGetter)(), !bBefore);
            EXPECT_TRUE(pWindow->GetGraphicsViewScene()->IsCacheResetPending());
        }
    }
}

// Each entry of vVisible creates one selected object, so its length is the selection size.
// bShownAfter is a single value because the whole selection ends up in the same state.
struct VisibilityCase {
    const char* pName;
    std::vector<bool> vVisible;  // of the selected objects, before
    bool bShownAfter;
};

// The visible share of the selection decides the direction: 2 of 4 visible shows all four, while 3
// of 4 hides all four.
TEST_F(ViewSlotsTest, ToggleVisibilityShowsTheSelectionWhenAtMostHalfIsVisible)
{
    REQUIRE_DISPLAY();
    const VisibilityCase cases[] = {
        {"none visible", {false, false, false, false}, true},
        {"half visible", {true, false, true, false}, true},
        {"more than half", {true, true, true, false}, false},
        {"all visible", {true, true}, false},
        {"one hidden", {false}, true},
    };
    ShowAndActivate();
    fc::MainWindow* pWindow = Window();
    fc::Scene& scene = *pWindow->GetSceneUIContext()->GetScene();
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // Objects from earlier cases stay in the scene, so their selection must be dropped.
        // Otherwise the four objects shown by the first case would join the second, making 6 of 8
        // visible and turning the expected show into a hide.
        scene.ClearSelection();
        auto pUnselected = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
        scene.AddSceneObject(pUnselected, false);
        // Hidden on purpose: in the cases that show the selection, a toggle reaching beyond it
        // would make this object visible.
        pUnselected->SetVisible(false);
        std::vector<std::shared_ptr<fc::MeshSO>> vObjects;
        for (bool bVisible : c.vVisible) {
            auto pObject = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
            scene.AddSceneObject(pObject, false);
            scene.SelectObject(pObject, true, false);
            pObject->SetVisible(bVisible);
            vObjects.push_back(pObject);
        }
        // Drawing here uses up any reset left by the setup, so the one expected at the end of the
        // case must come from the toggle.
        pWindow->GetGraphicsView()->viewport()->repaint();
        ASSERT_FALSE(pWindow->GetGraphicsViewScene()->IsCacheResetPending());
        pWindow->OnToggleVisibility();
        for (const auto& pObject : vObjects) {
            EXPECT_EQ(pObject->IsVisible(), c.bShownAfter);
        }
        EXPECT_FALSE(pUnselected->IsVisible());  // only the selection changes
        EXPECT_TRUE(pWindow->GetGraphicsViewScene()->IsCacheResetPending());
    }
}

// The menu entry and Ctrl+V go through the object browser, whose buttons then
// show what the objects are.
TEST_F(ViewSlotsTest, TheToggleVisibilityActionTogglesTheScenesSelection)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    fc::Scene& scene = *pWindow->GetSceneUIContext()->GetScene();
    auto pSelected = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    auto pOther = fc::test::MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
    scene.AddSceneObject(pSelected, false);
    scene.AddSceneObject(pOther, false);
    scene.SelectObject(pSelected, false, true);
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    // Guards the GetRow(0) and GetRow(1) calls below. The rows are expected in the order of
    // adding, with the selected object first.
    ASSERT_EQ(pBrowser->GetRowCount(), 2);

    QAction* pToggle = pWindow->GetAction(fc::MainWindow::ActToggleVisibility);
    // The selected object starts visible, so 1 of 1 counts as more than half and the first press
    // hides it; then 0 of 1 is visible and the second press shows it.
    for (bool bShownAfter : {false, true}) {
        SCOPED_TRACE(bShownAfter ? "second press" : "first press");
        pToggle->trigger();
        EXPECT_EQ(pSelected->IsVisible(), bShownAfter);
        EXPECT_TRUE(pOther->IsVisible());
        // An eye button is checked while its object is hidden.
        EXPECT_EQ(pBrowser->GetRow(0)->IsVisibilityChecked(), !bShownAfter);
        EXPECT_FALSE(pBrowser->GetRow(1)->IsVisibilityChecked());
    }
}

TEST_F(ViewSlotsTest, ShowAllShowsEveryObjectAndResetsTheBrowserButtons)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    fc::Scene& scene = *pWindow->GetSceneUIContext()->GetScene();
    std::vector<std::shared_ptr<fc::MeshSO>> vObjects;
    for (int i = 0; i < 3; ++i) {
        auto pObject = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
        scene.AddSceneObject(pObject, false);
        // Only the middle object starts visible, so the result must be the same for hidden and
        // visible objects.
        pObject->SetVisible(i == 1);
        vObjects.push_back(pObject);
    }
    // Attached after the setup, so the spy counts only what the calls below emit.
    QSignalSpy toggles(pWindow, &fc::MainWindow::onObjectsToggleVisibility);
    pWindow->OnShowAll();
    for (const auto& pObject : vObjects) {
        EXPECT_TRUE(pObject->IsVisible());
    }
    // The count must hold before toggles[0] is indexed. The signal's argument is the new
    // visibility, true for shown.
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_TRUE(toggles[0][0].toBool());

    // The Toggle Visibility action asks the browser to flip its selected rows.
    toggles.clear();
    pWindow->GetAction(fc::MainWindow::ActToggleVisibility)->trigger();
    ASSERT_EQ(toggles.size(), 1);
    // Show All left the buttons in the shown state, so the next flip has to announce false.
    EXPECT_FALSE(toggles[0][0].toBool());
}

}  // namespace
