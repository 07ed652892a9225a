// The object browser slots of the main window, the compact browser of print
// preparation, the view after a thumbnail and the warning about damaged UV
// maps.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <deque>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/Scene.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "ManagerTestUtil.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/panels/QSceneGraphUtilWidget.h"
#include "qtui/panels/QObjectItemNameEdit.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::MainWindow;

// Takes the place of the modal box presenter for as long as it lives and puts the earlier one back
// when destroyed. Several of these must therefore end in the reverse order of their creation, as
// locals in nested scopes do.
class RecordingBoxes : public fc::IModalBoxPresenter
{
public:
    // The setter hands back the presenter it replaces. That return value is kept so the destructor
    // can restore it.
    RecordingBoxes() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~RecordingBoxes() override { fc::SetModalBoxPresenter(m_pPrevious); }
    // Returns at once with 0 instead of showing anything, so code that asks for a box runs on
    // without a user. Heading and text are joined as "heading: text", the form the UV test
    // compares against.
    int Run(const fc::ModalBoxRequest& request) override
    {
        vTexts.push_back(request.sHeading.toStdString() + ": " + request.sText.toStdString());
        return 0;
    }
    std::vector<std::string> vTexts;

private:
    // Borrowed, not owned: it is handed back and not deleted, so it has to outlive this object.
    fc::IModalBoxPresenter* m_pPrevious;
};

// Adds a unit box to the main scene, whatever context the window is in, and returns it so a test
// can change it later.
std::shared_ptr<fc::MeshSO> AddBox(MainWindow* pWindow, float fX = 0)
{
    // The box runs from fX to fX + 1 in x, so starts two apart leave a gap of one: AddBox(0)
    // covers 0 to 1 and AddBox(2) covers 2 to 3.
    auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(fX, 0, 0), Wm4::Vector3f(fX + 1, 1, 1));
    pWindow->GetMainToolsContext()->GetScene()->AddSceneObject(pBox, false);
    return pBox;
}

// The action's text names what triggering it would do next, so "Show Objects Browser" is expected
// while the browser is hidden and "Hide Objects Browser" while it is shown.
QString BrowserText(MainWindow* pWindow)
{
    return pWindow->GetAction(MainWindow::ActShowObjectsBrowser)->text();
}

class ObjectBrowserTest : public fc::test::WindowTest
{
};

TEST_F(ObjectBrowserTest, TheBrowserListsTheSceneAndShowHideSetTheActionText)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    ASSERT_NE(pBrowser, nullptr);
    AddBox(pWindow);
    AddBox(pWindow, 2);
    // Read straight after the additions with no event loop run, so the rows must be made while the
    // objects are being added.
    EXPECT_EQ(pBrowser->GetRowCount(), 2);

    pWindow->HideObjectBrowser();
    EXPECT_FALSE(pWindow->ObjectBrowserVisible());
    EXPECT_EQ(BrowserText(pWindow), QStringLiteral("Show Objects Browser"));
    pWindow->ShowObjectBrowser();
    EXPECT_TRUE(pWindow->ObjectBrowserVisible());
    EXPECT_EQ(BrowserText(pWindow), QStringLiteral("Hide Objects Browser"));

    // The browser's own close button.
    pBrowser->onCloseButtonPressed();
    // The slot was called on the browser, not on the window, so the window has to hear of the
    // close for its action text to follow.
    EXPECT_EQ(BrowserText(pWindow), QStringLiteral("Show Objects Browser"));
    EXPECT_FALSE(pWindow->ObjectBrowserVisible());
}

TEST_F(ObjectBrowserTest, ToggleHidesAndShowsAtOnceAndTheCloseButtonHides)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    // Fixes the starting state, since the result of a toggle depends on it.
    pWindow->ShowObjectBrowser();

    pWindow->OnToggleObjectBrowser();
    EXPECT_EQ(BrowserText(pWindow), QStringLiteral("Show Objects Browser"));
    // 0 stands for fully minimized and 1 for fully open. An exact comparison right after the
    // toggle leaves no room for a running animation, which would give a value in between.
    EXPECT_EQ(pBrowser->minimizeWidget(), 0.0f);
    EXPECT_FALSE(pWindow->ObjectBrowserVisible());
    pWindow->OnToggleObjectBrowser();
    EXPECT_EQ(BrowserText(pWindow), QStringLiteral("Hide Objects Browser"));
    EXPECT_EQ(pBrowser->minimizeWidget(), 1.0f);
    EXPECT_TRUE(pWindow->ObjectBrowserVisible());

    // A press without a release: the button has to act when it goes down, and a handler waiting
    // for the full click would fail here.
    QTest::mousePress(pBrowser->GetCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(pWindow->ObjectBrowserVisible());
    EXPECT_EQ(BrowserText(pWindow), QStringLiteral("Show Objects Browser"));
}

TEST_F(ObjectBrowserTest, PrintPreparationHasItsCompactBrowserAndKeepsTheMainOneUntouched)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    AddBox(pWindow);
    pWindow->ShowObjectBrowser();
    // The browser is shown and the scene holds one box before the switch, so the end of the test
    // can tell whether both came back.
    pWindow->SwitchContext(QStringLiteral("PRX"));

    fc::QSceneGraphWidget* pCompact = pWindow->GetPRXObjectBrowser();
    ASSERT_NE(pCompact, nullptr);
    EXPECT_EQ(pCompact->size(), QSize(220, 92));
    EXPECT_EQ(pCompact->minimumSize(), QSize(220, 92));
    EXPECT_TRUE(pCompact->isHidden());
    EXPECT_EQ(pCompact->GetScrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The compact form keeps the rows but drops the title bar, filter, actions and resize grip.
    // The cast is there because the braced list needs one common pointer type.
    for (QWidget* pPart : {pCompact->GetTitleBar(), pCompact->GetFilterBox(), pCompact->GetActionBox(),
                           static_cast<QWidget*>(pCompact->GetResizeGrip())}) {
        EXPECT_TRUE(pPart->isHidden());
    }
    // Each context has its own scene. The compact browser follows the print scene, while the main
    // browser is detached from any scene until the switch back.
    EXPECT_EQ(pCompact->GetScene(), pWindow->GetPrintToolsContext()->GetScene());
    EXPECT_EQ(pWindow->GetObjectBrowser()->GetScene(), nullptr);
    EXPECT_FALSE(pWindow->ObjectBrowserVisible());

    // The text is remembered instead of spelled out, because what matters is that the ignored
    // request leaves it as it was.
    const QString sText = BrowserText(pWindow);
    pWindow->ShowObjectBrowser();
    EXPECT_FALSE(pWindow->ObjectBrowserVisible()) << "showing does nothing during print preparation";
    EXPECT_EQ(BrowserText(pWindow), sText);

    pWindow->SwitchContext(QStringLiteral("Fennic"));
    // Deferred deletions wait for the event loop, and this test runs none. They are delivered by
    // hand here, before the compact browser is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pWindow->GetPRXObjectBrowser(), nullptr);
    EXPECT_EQ(pWindow->GetObjectBrowser()->GetScene(), pWindow->GetMainToolsContext()->GetScene());
    // Shown again with a single box in the scene, matching the state it had before print
    // preparation began.
    EXPECT_TRUE(pWindow->ObjectBrowserVisible());
    EXPECT_EQ(pWindow->GetObjectBrowser()->GetRowCount(), 1);
}

// A tool whose accept changes the number of objects.
TEST_F(ObjectBrowserTest, AnAcceptThatLeavesTwoOrMoreNewObjectsShowsTheBrowser)
{
    REQUIRE_DISPLAY();
    // Each case states the objects before, the change made by the tool and whether the browser
    // ends up shown. The apply step adds or removes one object at a time, so nAdded has to be -1,
    // 0 or 1 for the count check to hold.
    const struct
    {
        const char* pName;
        int nBefore;
        int nAdded;  // negative: removed
        bool bShown;
    } vCases[] = {
        {"one becomes two", 1, 1, true},
        // The view itself shows the browser whenever an object goes.
        {"two become one", 2, -1, true},
        {"one stays one", 1, 0, false},
        {"two stay two", 2, 0, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        // A window for each case, deleted at the end of the pass. The count check relies on the
        // scene being empty at the start, so boxes must not carry over from the case before.
        MainWindow* pWindow = MainWindow::GetInstance();
        const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
        for (int i = 0; i < c.nBefore; ++i) {
            AddBox(pWindow, 2.0f * i);
        }
        // Comes after the boxes, because adding a second one opens the browser by itself and would
        // hide the effect of the accept.
        pWindow->HideObjectBrowser();
        const std::shared_ptr<fc::ToolManager> pTools = pWindow->GetMainToolsContext()->GetToolManager();
        fc::test::ToolSpec spec;
        spec.nType = fc::test::kOffsetTool;
        auto pBuilder = std::make_shared<fc::test::FakeBuilder>(spec, nullptr);
        // The hook sets the tool's apply step once the tool is built. Both lambdas capture by
        // reference, so the tool must be accepted within the same pass, while the case, window and
        // scene are still there.
        pBuilder->m_OnBuilt = [&](fc::test::FakeTool& tool) {
            tool.m_OnApply = [&] {
                if (c.nAdded > 0) {
                    AddBox(pWindow, 10);
                } else if (c.nAdded < 0) {
                    // With two boxes this leaves one, so the number of new objects is not what
                    // opens the browser in this case.
                    pScene->RemoveSceneObject(pScene->GetObjects().back());
                }
            };
        };
        pTools->GetToolRegistry()->ReserveID(fc::test::kOffsetTool);
        pTools->GetToolRegistry()->RegisterBuilder(fc::test::kOffsetTool, pBuilder);
        ASSERT_NE(pTools->ActivateTool(fc::test::kOffsetTool, pScene->GetObjects(), nullptr, nullptr, false), nullptr);
        pWindow->OnAccept();
        // Shows that the accept really ran the apply step: "one becomes two" gives 1 + 1 = 2 and
        // "two become one" gives 2 - 1 = 1. Without it the cases that expect a hidden browser
        // could pass with nothing done.
        EXPECT_EQ(static_cast<int>(pScene->GetObjects().size()), c.nBefore + c.nAdded);
        EXPECT_EQ(pWindow->ObjectBrowserVisible(), c.bShown);
        delete pWindow;
    }
}

TEST_F(ObjectBrowserTest, BeforeAThumbnailTheToolEndsTheDecorationsGoAndTheBrowserMinimizes)
{
    REQUIRE_DISPLAY();
    Config* pConfig = Config::GetInstance();
    MainWindow* pWindow = Window();
    AddBox(pWindow);
    AddBox(pWindow, 2);
    pWindow->ShowObjectBrowser();
    // Grid on and transparency off are the opposite of what the preparation should leave, so the
    // checks below cannot pass by chance.
    pConfig->SetDrawGrid(true);
    pConfig->SetDrawTransparentBackground(false);
    const std::shared_ptr<fc::ToolManager> pTools = pWindow->GetMainToolsContext()->GetToolManager();
    fc::test::ToolSpec spec;
    spec.nType = fc::test::kOffsetTool;
    pTools->GetToolRegistry()->ReserveID(fc::test::kOffsetTool);
    pTools->GetToolRegistry()->RegisterBuilder(fc::test::kOffsetTool,
                                               std::make_shared<fc::test::FakeBuilder>(spec, nullptr));
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    // A tool must really be active, or finding none after the preparation would prove nothing.
    ASSERT_NE(pTools->ActivateTool(fc::test::kOffsetTool, pScene->GetObjects(), nullptr, nullptr, false), nullptr);

    pWindow->PrepareViewForThumbnail();
    EXPECT_EQ(pTools->GetActiveTool(), nullptr);
    EXPECT_FALSE(pConfig->GetDrawGrid());
    EXPECT_TRUE(pConfig->GetDrawTransparentBackground());
    // The other effects are checked at once, but the browser may take time to shrink, so the event
    // loop runs until it reaches 0 or two seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pWindow->GetObjectBrowser()->minimizeWidget() == 0.0f; }, 2000));
    EXPECT_EQ(pScene->GetObjects().size(), 2u) << "the scene itself is left alone";

    pWindow->RestoreViewAfterThumbnail();
    EXPECT_TRUE(pConfig->GetDrawGrid());
    EXPECT_FALSE(pConfig->GetDrawTransparentBackground());
}

// An ASCII STL of many solids becomes that many objects, added one by one:
// the browser lists them once they are all in (following each addition
// redid its layout and highlights over every row, for every solid), with
// their names and the last one selected, as each addition leaves it.
// "many.stl" in the folder: an ASCII STL of n solids of one triangle each,
// side by side.
QString WriteSolids(const QTemporaryDir& folder, int n)
{
    // EXPECT is used throughout because the ASSERT macros return without a value, which a function
    // returning a QString does not allow.
    EXPECT_TRUE(folder.isValid());
    const QString sPath = folder.filePath(QStringLiteral("many.stl"));
    QFile file(sPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // Declared after the file, so it is destroyed first and flushes into a file that is still
    // open. The path is therefore returned to a caller who finds the text complete.
    QTextStream out(&file);
    for (int i = 0; i < n; ++i) {
        // Solid i covers x from 2i to 2i + 1, so solid 3 lies between 6 and 7 and no two triangles
        // touch.
        const float x = 2.0f * static_cast<float>(i);
        out << "solid part" << i << "\n facet normal 0 0 1\n  outer loop\n";
        // The corners run counterclockwise seen from +z, which agrees with the facet normal 0 0 1
        // written above.
        out << "   vertex " << x << " 0 0\n   vertex " << x + 1 << " 0 0\n   vertex " << x << " 1 0\n";
        out << "  endloop\n endfacet\nendsolid part" << i << "\n";
    }
    return sPath;
}

TEST_F(ObjectBrowserTest, AFileOfManySolidsIsListedOnceAllItsObjectsAreIn)
{
    REQUIRE_DISPLAY();
    constexpr int n = 40;
    QTemporaryDir folder;
    const QString sPath = WriteSolids(folder, n);
    MainWindow* pWindow = MainWindow::GetInstance();
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    ASSERT_NE(pBrowser, nullptr);
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    std::vector<int> vRowsAtEachAddition;
    // Samples the browser's row count from inside each addition, the one moment at which a browser
    // that follows every object would differ from one that waits for the whole file.
    auto connection = pScene->GetObjectChangedSignal().Connect(
        [&](std::shared_ptr<fc::SceneObject>, fc::SOChangedFlagSet flags) {
            if (flags & fc::SOAdded) {
                vRowsAtEachAddition.push_back(pBrowser->GetRowCount());
            }
        });
    pWindow->OnRequestAppendOrOpenFile(sPath, false);
    // The handler refers to locals of this test, so it is cut off as soon as the file is in.
    connection.Disconnect();

    ASSERT_EQ(pScene->GetObjects().size(), static_cast<size_t>(n));
    // Checks two things at once: there were exactly 40 additions, and at each of them the browser
    // still had no rows.
    EXPECT_EQ(vRowsAtEachAddition, std::vector<int>(n, 0));
    ASSERT_EQ(pBrowser->GetRowCount(), n);
    for (int i = 0; i < n; ++i) {
        // Names come from the file, not from the "part0" in each solid. The first object takes the
        // plain file name and the rest a number: i = 1 gives "many.stl (1)" and i = 39 gives
        // "many.stl (39)".
        const QString sName = i == 0 ? QStringLiteral("many.stl") : QStringLiteral("many.stl (%1)").arg(i);
        EXPECT_EQ(pBrowser->GetRow(i)->GetName(), sName);
        EXPECT_EQ(pBrowser->GetRowObject(i), pScene->GetObjects()[i]);
        EXPECT_EQ(pBrowser->GetRow(i)->IsSelected(), i == n - 1) << i;
    }
    ASSERT_EQ(pScene->GetSelection().size(), 1u);
    EXPECT_EQ(pScene->GetSelection()[0], pScene->GetObjects().back());
    delete pWindow;
}

// A file of thousands of solids lists every object, but only the rows in
// the browser's view (and a few beyond) get their label, buttons and name
// edit: made for every row, they held the window for minutes at 10^5 solids.
// A row scrolled into view gets them then, showing its object's name and
// visibility, and its eye button hides and shows as one undo step.
TEST_F(ObjectBrowserTest, AFileOfThousandsOfSolidsMakesTheWidgetsOfTheRowsInViewOnly)
{
    REQUIRE_DISPLAY();
    constexpr int n = 3000;
    QTemporaryDir folder;
    const QString sPath = WriteSolids(folder, n);
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->OnRequestAppendOrOpenFile(sPath, false);
    pWindow->ShowObjectBrowser();
    // Lets pending layout and paint events run before the height of the view and the rows with
    // widgets are measured.
    QApplication::processEvents();
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    ASSERT_EQ(pScene->GetObjects().size(), static_cast<size_t>(n));
    ASSERT_EQ(pBrowser->GetRowCount(), n);
    // Every row has its place in the layout even without widgets of its own, so the scroll range
    // covers the whole list.
    ASSERT_EQ(pBrowser->GetLayoutRowCount(), n);
    QWidget* pView = pBrowser->GetScrollArea()->viewport();
    // The division rounds down, and the extra one stands for a row cut off at the edge: a view 300
    // high with rows of 24 would give 12 + 1 = 13.
    const int nInView = pView->height() / fc::QObjectItemWidget::Height + 1;
    // Judges a row by its child widgets instead of asking it for its label or button, so the count
    // does not depend on what those getters do.
    const auto rowsWithParts = [pBrowser] {
        int nMade = 0;
        for (int i = 0; i < pBrowser->GetRowCount(); ++i) {
            nMade += pBrowser->GetRow(i)->findChildren<QWidget*>().isEmpty() ? 0 : 1;
        }
        return nMade;
    };
    // A widget scrolled out of sight still counts as visible to Qt, so its rectangle is also
    // mapped into the viewport and must overlap it. One with no area is turned down.
    const auto shownInView = [pView](QWidget* pWidget) {
        const QRect place(pWidget->mapTo(pView, QPoint(0, 0)), pWidget->size());
        return pWidget->isVisible() && !place.isEmpty() && pView->rect().intersects(place);
    };
    const int nMadeAtOpen = rowsWithParts();
    // The lower bound says no row in view is left bare, and the upper one allows 40 more beyond
    // them. With 13 rows in view, 13 to 52 of the 3000 may have widgets.
    EXPECT_GE(nMadeAtOpen, nInView);
    EXPECT_LT(nMadeAtOpen, nInView + 40) << "rows with widgets of " << n << ", " << nInView << " in view";
    EXPECT_TRUE(shownInView(pBrowser->GetRow(0)->GetNameLabel()));
    EXPECT_EQ(pBrowser->GetRow(0)->GetNameLabel()->text(), QStringLiteral("many.stl"));

    // Opening leaves the last object selected; Ctrl+V hides it while its row
    // is out of sight.
    ASSERT_EQ(pScene->GetSelection(), (fc::Scene::ObjectList{pScene->GetObjects().back()}));
    // The last row has no widgets to update at this point, so its eye button must take the hidden
    // state from the object when it is made later.
    QTest::keyClick(pWindow, Qt::Key_V, Qt::ControlModifier);
    ASSERT_FALSE(pScene->GetObjects().back()->IsVisible());

    // Scrolled to the end: the last rows get their widgets, in view.
    QScrollBar* pBar = pBrowser->GetScrollArea()->verticalScrollBar();
    pBar->setValue(pBar->maximum());
    QApplication::processEvents();
    // Room for one viewful at the top and one at the end. Filling all the rows jumped over on the
    // way would go far past it.
    EXPECT_LT(rowsWithParts(), 2 * (nInView + 40));
    fc::QObjectItemWidget* pLast = pBrowser->GetRow(n - 1);
    ASSERT_EQ(pLast->GetSceneObject(), pScene->GetObjects().back());
    // Asserted before the label and eye button are used, as the checks below would otherwise go
    // through widgets that were not made.
    ASSERT_FALSE(pLast->findChildren<QWidget*>().isEmpty()) << "scrolling made no widgets for the last row";
    EXPECT_EQ(pLast->GetNameLabel()->text(), QStringLiteral("many.stl (%1)").arg(n - 1));
    EXPECT_TRUE(shownInView(pLast->GetNameLabel()));
    EXPECT_TRUE(pLast->IsSelected());
    QPushButton* pEye = pLast->GetEyeButton();
    EXPECT_TRUE(shownInView(pEye));
    EXPECT_TRUE(pEye->isChecked()) << "the row of a hidden object left its eye button unchecked";
    // The neighbour was not hidden, so an unchecked eye here shows that the state belongs to each
    // object and is not spread over the rows made together.
    fc::QObjectItemWidget* pBefore = pBrowser->GetRow(n - 2);
    EXPECT_EQ(pBefore->GetNameLabel()->text(), QStringLiteral("many.stl (%1)").arg(n - 2));
    EXPECT_FALSE(pBefore->GetEyeButton()->isChecked());

    // Its eye shows the object; one Ctrl+Z hides it again.
    pWindow->GetMainToolsContext()->GetActionHistory()->PushInteractionGuard();
    QTest::mouseClick(pEye, Qt::LeftButton);
    EXPECT_TRUE(pScene->GetObjects().back()->IsVisible());
    EXPECT_FALSE(pEye->isChecked());
    QTest::keySequence(pWindow, QKeySequence::Undo);
    // Tells whether the click was a step of its own: had the undo also taken back the Ctrl+V
    // before it, the object would be visible now.
    EXPECT_FALSE(pScene->GetObjects().back()->IsVisible());
    EXPECT_TRUE(pLast->IsVisibilityChecked());
}

TEST_F(ObjectBrowserTest, TheViewShowsTheBrowserForASecondObjectAndForEveryRemoval)
{
    REQUIRE_DISPLAY();
    // The browser opens when an addition leaves two or more objects, and on any removal, even one
    // that empties the scene. The last row repeats the second case during print preparation, where
    // it must stay closed.
    const struct
    {
        const char* pName;
        int nBefore;
        bool bAdd;  // false: the last object is removed
        bool bPrint;
        bool bShown;
    } vCases[] = {
        {"the first object", 0, true, false, false},
        {"a second object", 1, true, false, true},
        {"a third object", 2, true, false, true},
        {"one of two removed", 2, false, false, true},
        {"the only one removed", 1, false, false, true},
        {"a second object while preparing a print", 1, true, true, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        MainWindow* pWindow = MainWindow::GetInstance();
        const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
        for (int i = 0; i < c.nBefore; ++i) {
            AddBox(pWindow, 2.0f * i);
        }
        // Setting up two boxes already opens the browser, so it is closed again before the change
        // under test.
        pWindow->HideObjectBrowser();
        // The switch comes before the change. AddBox still adds to the main scene, so this checks
        // that the main scene growing during print preparation does not bring up its browser.
        if (c.bPrint) {
            pWindow->SwitchContext(QStringLiteral("PRX"));
        }
        if (c.bAdd) {
            AddBox(pWindow, 10);
        } else {
            pScene->RemoveSceneObject(pScene->GetObjects().back());
        }
        // Coming back from print preparation shows the browser for two objects
        // of its own accord; what counts is the state before.
        EXPECT_EQ(pWindow->ObjectBrowserVisible(), c.bShown);
        delete pWindow;
    }
}

TEST_F(ObjectBrowserTest, AfterAThumbnailTheGridIsBackAndTwoObjectsShowTheBrowser)
{
    REQUIRE_DISPLAY();
    Config* pConfig = Config::GetInstance();
    MainWindow* pWindow = Window();
    // Both passes use the same window and each adds one box, so the scene holds one object in the
    // first and two in the second.
    for (const int nObjects : {1, 2}) {
        SCOPED_TRACE(std::to_string(nObjects) + " objects");
        if (nObjects == 2) {
            AddBox(pWindow, 2);
        } else {
            AddBox(pWindow);
        }
        // Nothing was prepared for a thumbnail here, and the grid was off. Restoring turns it on
        // all the same, so it sets fixed values and does not bring back remembered ones.
        pConfig->SetDrawGrid(false);
        pConfig->SetDrawTransparentBackground(true);
        // In the second pass adding the box has opened the browser, so it is closed for the
        // restore to be what shows it.
        pWindow->HideObjectBrowser();
        pWindow->RestoreViewAfterThumbnail();
        EXPECT_TRUE(pConfig->GetDrawGrid());
        EXPECT_FALSE(pConfig->GetDrawTransparentBackground());
        EXPECT_EQ(pWindow->ObjectBrowserVisible(), nObjects == 2);
    }
}

TEST_F(ObjectBrowserTest, ADamagedUVLayerIsReportedOnceAndChangesNothing)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    std::shared_ptr<fc::MeshSO> pBox = AddBox(pWindow);
    RecordingBoxes boxes;
    pWindow->CheckSceneUVLayers();
    EXPECT_TRUE(boxes.vTexts.empty()) << "no UV layer";

    // The box passed the first check as having no UV layer. Asking for layer 0 with true yields
    // one, which can then be damaged.
    xgm::UVLayerMesh* pLayer = pBox->GetSurface()->GetUVLayer(0, true);
    ASSERT_NE(pLayer, nullptr);
    pLayer->SetBaseMesh(nullptr);  // a layer cut off from its mesh fails its check
    // A second damaged object, so that the single message below shows the report is made per check
    // and not per layer.
    AddBox(pWindow, 2)->GetSurface()->GetUVLayer(0, true)->SetBaseMesh(nullptr);
    pWindow->CheckSceneUVLayers();
    ASSERT_EQ(boxes.vTexts.size(), 1u);
    EXPECT_EQ(boxes.vTexts[0],
              "Warning: We have detected that this file contains UV maps that are inconsistent and/or corrupted. "
              "Fennic will attempt to continue, but you may find that many tools are unstable and crash.<br><br>"
              "You may be able to recover your data by exporting your objects in OBJ or PLY format, and "
              "re-importing them.");
    EXPECT_EQ(pWindow->GetMainToolsContext()->GetScene()->GetObjects().size(), 2u);

    // A scene file opened through the file commands is checked the same way.
    auto* pHost = dynamic_cast<fc::FileCommandHost*>(&pWindow->GetDocument());
    ASSERT_NE(pHost, nullptr);
    pHost->CheckSceneUVLayers();
    // The same damage is reported again by a second check, so "once" holds within one check and
    // earlier reports are not remembered.
    EXPECT_EQ(boxes.vTexts.size(), 2u);
}

// Counts the paints of one widget.
class PaintCounter : public QObject
{
public:
    // The counter is not made a child of the widget. Qt drops an event filter when the filter
    // object is destroyed, so a counter on the stack may end before the widget does.
    explicit PaintCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int nPaints = 0;

protected:
    // Returning false passes the event on, so the widget still paints. The count goes up just
    // before that painting, not after it.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) {
            ++nPaints;
        }
        return false;
    }
};

// The colour drawn at the middle of the view by its last paint.
unsigned ViewCentrePixel(MainWindow* pWindow)
{
    QGLWidget* pWidget = pWindow->GetGraphicsView()->GetGLWidget();
    // OpenGL calls act on the current context, and another widget's may be current after events
    // have run.
    pWidget->makeCurrent();
    unsigned char vRGBA[4] = {0, 0, 0, 0};
    // Reads the back buffer, which holds the last frame as long as automatic buffer swapping is
    // off. The caller has to turn it off before the paint.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(pWidget->width() / 2, pWidget->height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, vRGBA);
    // Packs red, green and blue into one number and drops alpha: 255, 128, 0 becomes 0xFF8000.
    return (unsigned(vRGBA[0]) << 16) | (unsigned(vRGBA[1]) << 8) | unsigned(vRGBA[2]);
}

// Runs the event loop, with no paint forced, until a paint of the view has
// drawn a centre colour other than the given one; at most two seconds. The
// colour last drawn is returned.
unsigned WaitForCentreChange(MainWindow* pWindow, const PaintCounter& counter, unsigned nFrom)
{
    QElapsedTimer timer;
    timer.start();
    // Paints up to this call are taken as seen, so a colour is read only after a further one.
    int nSeen = counter.nPaints;
    unsigned nNow = nFrom;
    // A paint that draws the same colour does not end the wait. On a timeout nFrom itself comes
    // back, which is how the callers recognise that nothing changed.
    while (nNow == nFrom && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (counter.nPaints != nSeen) {
            nSeen = counter.nPaints;
            nNow = ViewCentrePixel(pWindow);
        }
    }
    return nNow;
}

// A click on a row's eye button is drawn by the view without any other
// event: the object goes from the frame and comes back.
TEST_F(ObjectBrowserTest, TheEyeButtonRedrawsTheViewAtOnce)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowAndActivate();
    pWindow->resize(800, 600);
    // Centred on the origin, where the camera set below looks from z = 6. The middle of the view
    // thus falls on the front face at z = 1, and that one pixel tells whether the box is drawn.
    const std::shared_ptr<fc::MeshSO> pBox = fc::test::MakeBoxObject(Wm4::Vector3f(-1, -1, -1), Wm4::Vector3f(1, 1, 1));
    pWindow->GetMainToolsContext()->GetScene()->AddSceneObject(pBox, false);
    pWindow->ShowObjectBrowser();
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    ASSERT_EQ(pBrowser->GetRowCount(), 1);
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 6), Wm4::Vector3f(0, 0, 0),
                                                     Wm4::Vector3f(0, 1, 0));
    QGLWidget* pGL = pWindow->GetGraphicsView()->GetGLWidget();
    // setAutoBufferSwap is protected in QGLWidget, and the using declaration in this derived type
    // makes its name reachable.
    struct Access : QGLWidget
    {
        using QGLWidget::setAutoBufferSwap;
    };
    // The pointer has QGLWidget's own member type, so it can be applied to the view's widget,
    // which is not an Access.
    void (QGLWidget::*pKeepBackBuffer)(bool) = &Access::setAutoBufferSwap;
    (pGL->*pKeepBackBuffer)(false);
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    // Repaints at once instead of queuing it, and after swapping is turned off, so the back buffer
    // holds the frame with the box when its colour is read.
    pViewport->repaint();
    const unsigned nShown = ViewCentrePixel(pWindow);

    // Created after the forced repaint, so that the paint giving the reference colour is not
    // counted.
    PaintCounter counter(pViewport);
    QPushButton* pEye = pBrowser->GetRow(0)->GetEyeButton();
    QTest::mouseClick(pEye, Qt::LeftButton);
    EXPECT_FALSE(pBox->IsVisible());
    const unsigned nHidden = WaitForCentreChange(pWindow, counter, nShown);
    EXPECT_NE(nHidden, nShown) << "the view drew the hidden box gone by itself";

    QTest::mouseClick(pEye, Qt::LeftButton);
    EXPECT_TRUE(pBox->IsVisible());
    EXPECT_EQ(WaitForCentreChange(pWindow, counter, nHidden), nShown) << "the view drew the box again by itself";
    (pGL->*pKeepBackBuffer)(true);
}

// Hiding, showing and renaming in the browser are undo steps of their own,
// and a Duplicate after a rename is undone without the rename. A long name
// keeps the row's eye button inside the browser.
TEST_F(ObjectBrowserTest, HideShowAndRenameAreUndoStepsOfTheirOwn)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    const std::shared_ptr<fc::MeshSO> pBox = AddBox(pWindow);
    AddBox(pWindow, 2);
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    const std::shared_ptr<fc::ActionHistory> pHistory = pWindow->GetMainToolsContext()->GetActionHistory();
    pHistory->PushInteractionGuard();
    pWindow->ShowObjectBrowser();
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    ASSERT_EQ(pBrowser->GetRowCount(), 2);
    // The same row object is used through the hiding, undoing and renaming below, so these must
    // update the row in place.
    fc::QObjectItemWidget* pRow = pBrowser->GetRow(0);
    ASSERT_EQ(pRow->GetSceneObject(), pBox);
    // Undo and redo go through key presses on the window, as a user would give them. Redo names
    // Ctrl+Y outright, since the standard redo keys differ between platforms.
    const auto undo = [&] { QTest::keySequence(pWindow, QKeySequence::Undo); };
    const auto redo = [&] { QTest::keyClick(pWindow, Qt::Key_Y, Qt::ControlModifier); };

    // The eye: hide, undo shows it again (its button follows), redo hides it.
    QTest::mouseClick(pRow->GetEyeButton(), Qt::LeftButton);
    ASSERT_FALSE(pBox->IsVisible());
    undo();
    EXPECT_TRUE(pBox->IsVisible());
    EXPECT_FALSE(pRow->IsVisibilityChecked());
    redo();
    EXPECT_FALSE(pBox->IsVisible());
    EXPECT_TRUE(pRow->IsVisibilityChecked());
    // Showing it again is a step too.
    QTest::mouseClick(pRow->GetEyeButton(), Qt::LeftButton);
    ASSERT_TRUE(pBox->IsVisible());
    undo();
    // The states so far were visible, hidden, visible. One undo must land on hidden and the next
    // on visible; if the two clicks had been merged into one step, this first undo would already
    // show the box.
    EXPECT_FALSE(pBox->IsVisible());
    undo();
    EXPECT_TRUE(pBox->IsVisible());

    // A rename typed and committed with Return, then Duplicate: one Ctrl+Z
    // takes the copy away and keeps the new name, the next gives the old name.
    pScene->ClearSelection();
    pScene->SelectObject(pBox, false, true);
    pHistory->PushInteractionGuard();
    const std::wstring sOld = pBox->GetName();
    pRow->BeginRename();
    ASSERT_TRUE(pRow->GetNameEdit()->isVisible());
    // With the old name selected, the typed text replaces it instead of being added to it.
    pRow->GetNameEdit()->selectAll();
    QTest::keyClicks(pRow->GetNameEdit(), "Left box");
    QTest::keyClick(pRow->GetNameEdit(), Qt::Key_Return);
    ASSERT_EQ(pBox->GetName(), L"Left box");
    // Two objects at this point: Duplicate makes three, the first undo goes back to two with the
    // new name kept, and the second undo touches the name alone.
    const size_t nObjects = pScene->GetObjects().size();
    pWindow->GetAction(MainWindow::ActDuplicate)->trigger();
    ASSERT_EQ(pScene->GetObjects().size(), nObjects + 1);
    undo();
    EXPECT_EQ(pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(pBox->GetName(), L"Left box");
    undo();
    EXPECT_EQ(pBox->GetName(), sOld);
    redo();
    EXPECT_EQ(pBox->GetName(), L"Left box");

    // A long name: the eye stays within the browser's visible width.
    pScene->SetObjectName(pBox, std::wstring(80, L'W'), true);
    pHistory->PushInteractionGuard();
    // Lets the row be laid out for the 80-letter name before the eye's position is read.
    QApplication::processEvents();
    auto* pScroll = pBrowser->findChild<QScrollArea*>();
    // The scroll area's viewport is what cuts rows off, so it is the frame to measure against. The
    // browser itself stands in when there is no scroll area.
    QWidget* pClip = pScroll != nullptr ? pScroll->viewport() : static_cast<QWidget*>(pBrowser);
    QPushButton* pEye = pBrowser->GetRow(0)->GetEyeButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pEye->isVisible(); }, 2000));
    // Mapped into the clipping widget's coordinates, because the button's own position is relative
    // to its parent. The whole rectangle must fit inside, so an eye that is partly cut off fails
    // too.
    const QRect eye(pEye->mapTo(pClip, QPoint(0, 0)), pEye->size());
    EXPECT_TRUE(pClip->rect().contains(eye)) << "eye at " << eye.x() << "," << eye.y() << " in a view "
                                             << pClip->width() << " wide";
}

}  // namespace
