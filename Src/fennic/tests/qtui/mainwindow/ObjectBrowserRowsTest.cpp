// The object browser's rows over a scene driven by scripted notifications:
// which objects are listed and how, plain, Ctrl and Shift selection, renaming,
// the eye and target buttons, binding another scene, placement and the grip;
// and, on the shown window, delete, duplicate and undo from the browser.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "ProcessorTime.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "qtui/panels/QObjectItemNameEdit.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphUtilWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"

namespace {

using fc::QObjectItemWidget;
using fc::QSceneGraphWidget;
using fc::SceneObject;

// An object that reports any type name.
class TypedSO : public SceneObject
{
public:
    // The type string is the only thing that sets one test object apart from another. The
    // browser's choice of rows, kinds and labels is driven entirely through it.
    explicit TypedSO(std::string sType) : m_sType(std::move(sType)) {}
    std::string GetTypeName() const override { return m_sType; }
    // The copy gets the type string alone, so a name given to the source does not travel with it.
    std::shared_ptr<SceneObject> Clone() override { return std::make_shared<TypedSO>(m_sType); }
    // Every object reports the same unit box and, below, is missed by every ray. These tests work
    // through rows and selection calls, not through geometry.
    Wm4::AxisAlignedBox3f GetBounds(bool) override { return Wm4::AxisAlignedBox3f(0, 1, 0, 1, 0, 1); }
    bool FindRayIntersection(const Wm4::Ray3f&, fc::SceneHitInfo&) override { return false; }

private:
    std::string m_sType;
};

// Each test starts with its own empty scene in m_pScene. Nothing binds a browser to it here: a
// test does that with SetScene, usually before adding objects, so that the rows have to come from
// notifications.
class ObjectBrowserRowsTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        fc::test::WindowTest::SetUp();
        m_pScene = std::make_shared<fc::Scene>();
    }

    std::shared_ptr<SceneObject> Add(const std::string& sType, const std::string& sName)
    {
        auto pObject = std::make_shared<TypedSO>(sType);
        // The object enters the scene first and is named afterwards. A browser that is already
        // bound must therefore show a name given after the object was added, and the tests that
        // bind first rely on this.
        m_pScene->AddSceneObject(pObject, false);
        // Each char is widened on its own, which is right for the plain ASCII names used here but
        // would garble multi-byte UTF-8.
        m_pScene->SetObjectName(pObject, std::wstring(sName.begin(), sName.end()), false);
        return pObject;
    }

    // The names of the rows, checked against the layout's order.
    std::vector<std::string> RowNames(const QSceneGraphWidget& browser)
    {
        std::vector<std::string> vNames;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand
        // in a function that returns one. A mismatch is recorded and the loop still runs over the
        // browser's own row count.
        EXPECT_EQ(browser.GetLayoutRowCount(), browser.GetRowCount());
        for (int i = 0; i < browser.GetRowCount(); ++i) {
            EXPECT_EQ(browser.GetLayoutRow(i), browser.GetRow(i)) << "row " << i;
            EXPECT_EQ(browser.GetRow(i)->GetSceneObject(), browser.GetRowObject(i));
            vNames.push_back(browser.GetRow(i)->GetName().toStdString());
        }
        return vNames;
    }

    // A new scene of n meshes named "part0", "part1", ...
    void FillScene(int n)
    {
        // This replaces the fixture's scene but does not rebind a browser. One that was bound
        // before keeps its earlier scene until the test calls SetScene with the new one.
        m_pScene = std::make_shared<fc::Scene>();
        for (int i = 0; i < n; ++i) {
            // The name carries the index, so row i of a browser listing this scene can be checked
            // against "part" followed by i.
            Add("MeshSO", "part" + std::to_string(i));
        }
    }

    // A browser in a shown parent, as the window shows it.
    struct ShownBrowser
    {
        ShownBrowser()
        {
            parent.resize(400, 600);
            browser.resize(300, 500);
            parent.show();
            browser.show();
        }
        // The parent must be declared before the browser: it is then constructed before its
        // address is passed on, and destroyed after the browser has detached itself. In the other
        // order the parent's destructor would delete a child that is a member and not on the heap.
        QWidget parent;
        QSceneGraphWidget browser{true, &parent, 10};
    };

    std::string Selected(const QSceneGraphWidget& browser)
    {
        // One character per row, top to bottom, so "001" means that only the third row is
        // highlighted. This reads the rows' own state; what the scene has selected is checked
        // separately.
        std::string s;
        for (int i = 0; i < browser.GetRowCount(); ++i) {
            s += browser.GetRow(i)->IsSelected() ? '1' : '0';
        }
        return s;
    }

    std::shared_ptr<fc::Scene> m_pScene;
};

TEST_F(ObjectBrowserRowsTest, OnlyMeshesAndFilteredPivotsGetRowsOfTheirKind)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pType;
        bool bListed;
        int nKind;
        bool bTargetButton;
        const char* pLabel;
    };
    // "MeshSOX" shows that a type must match in full and not by its beginning. For types that are
    // not listed, the kind, button and label are fillers that the loop never reads.
    const Case cases[] = {
        {"MeshSO", true, QObjectItemWidget::KindMesh, true, "m"},
        {"NonManifoldMeshSO", true, QObjectItemWidget::KindNonManifold, true, "m"},
        {"StaticReferenceMeshSO", true, QObjectItemWidget::KindStaticReference, false, "m (Ref)"},
        {"LiveMeshSO", true, QObjectItemWidget::KindLiveMesh, false, "m"},
        {"PivotSO", false, 0, false, ""},
        {"DecalSO", false, 0, false, ""},
        {"MeshSOX", false, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pType);
        // A fresh scene and browser per case keep the expected count at exactly 0 or 1, whatever
        // the earlier cases added.
        m_pScene = std::make_shared<fc::Scene>();
        QSceneGraphWidget browser(false, nullptr, 10);
        browser.SetScene(m_pScene);
        Add(c.pType, "m");
        // ASSERT ends the test here if the row is missing, since GetRow(0) below is dereferenced.
        ASSERT_EQ(browser.GetRowCount(), c.bListed ? 1 : 0);
        if (!c.bListed) {
            continue;
        }
        QObjectItemWidget* pRow = browser.GetRow(0);
        EXPECT_EQ(pRow->GetObjectKind(), c.nKind);
        EXPECT_EQ(pRow->GetNameLabel()->text().toStdString(), c.pLabel);
        EXPECT_EQ(pRow->GetNameLabel()->font().italic(), c.nKind == QObjectItemWidget::KindStaticReference);
        EXPECT_EQ(pRow->GetNameLabel()->styleSheet().contains("#333333"),
                  c.nKind == QObjectItemWidget::KindNonManifold);
        // isHidden asks for the button's own state. isVisible would be false for every button,
        // because this browser is never shown.
        EXPECT_EQ(!pRow->GetTargetButton()->isHidden(), c.bTargetButton);
    }

    // Pivots are listed while their filter is on; toggling rebuilds in scene order.
    m_pScene = std::make_shared<fc::Scene>();
    QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(m_pScene);
    Add("MeshSO", "a");
    Add("PivotSO", "p");
    Add("MeshSO", "b");
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "b"}));
    // The buttons act as toggles, with meshes starting on and pivots off. The first click adds "p"
    // between "a" and "b", its place in the scene; the click on the meshes button then leaves "p"
    // alone.
    browser.GetPivotsButton()->click();
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "p", "b"}));
    EXPECT_EQ(browser.GetRow(1)->GetObjectKind(), QObjectItemWidget::KindPivot);
    browser.GetMeshesButton()->click();
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"p"}));

    // A browser without target buttons makes none.
    QSceneGraphWidget compact(true, nullptr, 0);
    compact.SetScene(m_pScene);
    // Two rows and not one: the new browser lists "a" and "b" although the other browser on the
    // same scene now shows only the pivot. The filters belong to the browser, not to the scene.
    ASSERT_EQ(compact.GetRowCount(), 2);
    EXPECT_EQ(compact.GetRow(0)->GetTargetButton(), nullptr);
}

// Qt takes a plain function as message handler, which cannot capture a local, so the test lends
// its vector through this pointer. It is null whenever no test is recording.
std::vector<std::string>* g_pMessages = nullptr;

void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& sText)
{
    if (g_pMessages != nullptr) {
        g_pMessages->push_back(sText.toStdString());
    }
}

TEST_F(ObjectBrowserRowsTest, EveryStyleSheetOfTheBrowserAndItsRowsParses)
{
    REQUIRE_DISPLAY();
    std::vector<std::string> vMessages;
    // The pointer is set before the handler is installed and cleared after the previous handler is
    // back, so the handler never writes to a vector that has gone.
    g_pMessages = &vMessages;
    const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
    {
        // The inner block destroys the browser while messages are still recorded, so a complaint
        // made during its teardown is caught as well.
        QSceneGraphWidget browser(false, nullptr, 10);
        browser.SetScene(m_pScene);
        Add("MeshSO", "a");
        Add("StaticReferenceMeshSO", "r");
        // Opening the browser, pressing a row and processing events takes the widgets through more
        // than their initial state, so style sheets set or applied only then are covered too.
        browser.setMinimizeWidget(1.0f, false);
        browser.GetRow(0)->PressRow(Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    g_pMessages = nullptr;
    for (const std::string& sMessage : vMessages) {
        // Other messages are let through. Only Qt's own wording for a sheet it cannot parse fails
        // the test.
        EXPECT_EQ(sMessage.find("Could not parse stylesheet"), std::string::npos) << sMessage;
    }
}

TEST_F(ObjectBrowserRowsTest, ScriptedNotificationsKeepRowsInLayoutOrderAndDeleteLater)
{
    REQUIRE_DISPLAY();
    QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(m_pScene);
    auto pA = Add("MeshSO", "a");
    auto pB = Add("MeshSO", "b");
    auto pC = Add("MeshSO", "c");
    // Emitting on the signal directly lets the test send notifications that the scene's object
    // list does not back up. That is why "b" can lose its row below and later come back.
    auto& changed = m_pScene->GetObjectChangedSignal();
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "b", "c"}));

    // Added again (also with the first-object bit 16): no second row.
    changed.Emit(pB, 4);
    changed.Emit(pB, 4 | 16);
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "b", "c"}));

    // Renamed: the row follows by identity.
    pB->SetNameString(SceneObject::EncodeName(L"bee"));
    changed.Emit(pB, 2);
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "bee", "c"}));

    // Removed: the row leaves the layout now and is deleted by the event loop.
    QPointer<QObjectItemWidget> pRowB = browser.GetRow(1);
    changed.Emit(pB, 8);
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(pRowB.isNull()) << "never deleted inside the notification";
    // Deferred deletions are delivered explicitly, because a test body runs outside an event loop
    // and processEvents would not deliver them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pRowB.isNull());

    // Any other flags rebuild from the scene's list (b is still in it).
    QPointer<QObjectItemWidget> pRowA = browser.GetRow(0);
    // Flag 1 is none of add, rename or remove. The rebuild gives "a" a new row as well, which is
    // why the old row of an object that never left is expected to be deleted.
    changed.Emit(pA, 1);
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "bee", "c"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pRowA.isNull());

    // A notification arriving while the browser sends its own selection to
    // the scene is ignored; the rows then show the scene's selection.
    auto pLate = std::make_shared<TypedSO>("MeshSO");
    bool bSent = false;
    // The listener is connected after the browser was bound and fires in the middle of the row
    // press. bSent limits it to one emission, however often the selection signal is raised. It
    // captures locals by reference and is disconnected as soon as the press is over.
    xgm::SignalConnection late = m_pScene->GetSelectionSignal().Connect([&] {
        if (!bSent) {
            bSent = true;
            changed.Emit(pLate, 4);
        }
    });
    browser.GetRow(2)->PressRow(Qt::NoModifier);
    late.Disconnect();
    EXPECT_TRUE(bSent);
    EXPECT_EQ(RowNames(browser), (std::vector<std::string>{"a", "bee", "c"}));
    EXPECT_EQ(Selected(browser), "001");
    EXPECT_EQ(m_pScene->GetSelection(), (fc::Scene::ObjectList{pC}));
}

TEST_F(ObjectBrowserRowsTest, PlainCtrlAndShiftPressesSelectAsOneTable)
{
    REQUIRE_DISPLAY();
    QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(m_pScene);
    std::vector<std::shared_ptr<SceneObject>> vObjects;
    for (const char* pName : {"r0", "r1", "r2", "r3", "r4", "r5"}) {
        vObjects.push_back(Add("MeshSO", pName));
    }
    struct Case
    {
        const char* pName;
        const char* pBefore;  // rows selected first, by plain then Ctrl presses
        int nPressed;
        Qt::KeyboardModifiers modifiers;
        const char* pAfter;
    };
    // Shift adds the rows from the last selected one to the pressed one and keeps the rest. In
    // "100010" with row 2 pressed, the last selected row is 4, so rows 2 and 3 are added and row 0
    // stays, giving "101110"; counted from row 0 it would have been "111010".
    const Case cases[] = {
        {"plain press selects it alone", "011000", 4, Qt::NoModifier, "000010"},
        {"plain press on a selected row keeps it alone", "011000", 2, Qt::NoModifier, "001000"},
        {"ctrl adds", "010000", 4, Qt::ControlModifier, "010010"},
        {"ctrl on a selected row does not deselect", "010010", 4, Qt::ControlModifier, "010010"},
        {"shift below the last selected row: b+1..a", "010000", 4, Qt::ShiftModifier, "011110"},
        {"shift above the last selected row: a..b-1", "000010", 1, Qt::ShiftModifier, "011110"},
        {"shift above with an earlier selection", "100010", 2, Qt::ShiftModifier, "101110"},
        {"shift on the last selected row adds nothing", "000100", 3, Qt::ShiftModifier, "000100"},
        {"shift with nothing selected selects up to it", "000000", 2, Qt::ShiftModifier, "111000"},
        {"ctrl+shift is a plain press", "010000", 3, Qt::ControlModifier | Qt::ShiftModifier, "000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // One browser serves all cases, so the selection is emptied through the scene, and the
        // rows must follow before the next setup begins.
        m_pScene->ClearSelection();
        bool bFirst = true;
        for (int i = 0; i < 6; ++i) {
            if (c.pBefore[i] == '1') {
                // The first press is plain and the others use Ctrl, going from top to bottom. The
                // row selected last is therefore also the lowest selected one, which is where the
                // Shift cases start from.
                browser.GetRow(i)->PressRow(bFirst ? Qt::NoModifier : Qt::ControlModifier);
                bFirst = false;
            }
        }
        // This checks the starting state, so that a failure in the setup presses is not mistaken
        // for one in the press under test.
        ASSERT_EQ(Selected(browser), c.pBefore);
        browser.GetRow(c.nPressed)->PressRow(c.modifiers);
        EXPECT_EQ(Selected(browser), c.pAfter);
        // The scene's selection is turned into the same string by object identity, so the order in
        // which the scene lists its selected objects does not matter.
        std::string sScene(6, '0');
        for (const auto& pObject : m_pScene->GetSelection()) {
            for (int i = 0; i < 6; ++i) {
                if (vObjects[i] == pObject) {
                    sScene[i] = '1';
                }
            }
        }
        EXPECT_EQ(sScene, c.pAfter) << "the scene holds the rows' selection";
    }

    // A real mouse press with Ctrl goes the same way.
    m_pScene->ClearSelection();
    QTest::mousePress(browser.GetRow(0), Qt::LeftButton);
    QTest::mousePress(browser.GetRow(5), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(browser), "100001");

    // The target's row leaves the scene selection alone and loses its highlight.
    m_pScene->ClearSelection();
    browser.GetRow(0)->PressRow(Qt::NoModifier);
    m_pScene->SetProjectionTarget(vObjects[3]);
    browser.GetRow(3)->PressRow(Qt::NoModifier);
    // Row 0 was selected before. An ordinary plain press on row 3 would have given "000100";
    // because its object is the projection target, both the scene and the highlights stay at row
    // 0.
    EXPECT_EQ(m_pScene->GetSelection(), (fc::Scene::ObjectList{vObjects[0]}));
    EXPECT_EQ(Selected(browser), "100000");
}

TEST_F(ObjectBrowserRowsTest, RenameCommitsOnReturnAndFocusOutRestoresEmptyAndRefusesDuplicates)
{
    REQUIRE_DISPLAY();
    QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(m_pScene);
    // The browser is opened first, because renaming starts only while its close button is visible,
    // as the end of this test shows.
    browser.setMinimizeWidget(1.0f, false);
    auto pA = Add("MeshSO", "alpha");
    auto pB = Add("MeshSO", "beta");
    // The unlisted object sits between "beta" and "gamma", so "gamma" is row 2 but the fourth
    // object of the scene. A rename that used the row number as a scene index would name the wrong
    // object.
    Add("DecalSO", "unlisted");
    auto pC = Add("MeshSO", "gamma");
    ASSERT_EQ(browser.GetRowCount(), 3);

    const auto rename = [&](int nRow, const QString& sText, bool bReturn) {
        QObjectItemWidget* pRow = browser.GetRow(nRow);
        pRow->BeginRename();
        EXPECT_EQ(browser.GetRenamingRow(), pRow);
        EXPECT_FALSE(pRow->GetNameEdit()->isHidden());
        pRow->GetNameEdit()->setText(sText);
        // setText does not raise Qt's textEdited signal, so the handler for typed text is called
        // by hand to imitate typing.
        pRow->textBoxEdited(sText);
        if (bReturn) {
            QTest::keyClick(pRow->GetNameEdit(), Qt::Key_Return);
        } else {
            // Calling the handler directly stands for the loss of focus and avoids depending on
            // which window really has the keyboard.
            pRow->onTextBoxFocusOut();
        }
        EXPECT_EQ(browser.GetRenamingRow(), nullptr);
        EXPECT_TRUE(pRow->GetNameEdit()->isHidden());
        EXPECT_FALSE(pRow->GetNameLabel()->isHidden());
    };
    struct Case
    {
        const char* pName;
        int nRow;
        const char* pText;
        bool bReturn;
        const char* pShown;
    };
    // The cases run in order on the same rows and build on one another: "first" is refused for row
    // 1 only because the first case has already given that name to row 0.
    const Case cases[] = {
        {"return commits", 0, "first", true, "first"},
        {"focus out commits", 2, "third", false, "third"},
        {"empty restores", 1, "", true, "beta"},
        {"another object's name is refused", 1, "first", true, "beta"},
        {"after an unlisted object", 2, "last", true, "last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        rename(c.nRow, QString::fromLatin1(c.pText), c.bReturn);
        EXPECT_EQ(browser.GetRow(c.nRow)->GetName().toStdString(), c.pShown);
        EXPECT_EQ(browser.GetRow(c.nRow)->GetNameLabel()->text().toStdString(), c.pShown);
        const std::shared_ptr<SceneObject> pObject = browser.GetRowObject(c.nRow);
        EXPECT_EQ(pObject->GetName(), std::wstring(c.pShown, c.pShown + strlen(c.pShown)));
    }
    // The objects are checked through the test's own pointers too, so a name that landed on
    // another object could not pass by way of the row lookup.
    EXPECT_EQ(pA->GetName(), L"first");
    EXPECT_EQ(pC->GetName(), L"last");

    // A press on another row ends a pending rename as Return would.
    browser.GetRow(0)->BeginRename();
    // Here the text is only set, without the handler for typed text, and the press on the other
    // row must still commit it.
    browser.GetRow(0)->GetNameEdit()->setText(QStringLiteral("pressed"));
    browser.GetRow(1)->PressRow(Qt::NoModifier);
    EXPECT_EQ(pA->GetName(), L"pressed");

    // Without a visible close button (the compact form) there is no renaming.
    browser.GetCloseButton()->hide();
    browser.GetRow(1)->BeginRename();
    EXPECT_EQ(browser.GetRenamingRow(), nullptr);
}

TEST_F(ObjectBrowserRowsTest, TheEyeButtonFlipsVisibilityAndAStaleRowDoesNothing)
{
    REQUIRE_DISPLAY();
    QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(m_pScene);
    auto pA = Add("MeshSO", "a");
    auto pB = Add("MeshSO", "b");
    QPushButton* pEye = browser.GetRow(0)->GetEyeButton();
    // A checked eye button means that the object is hidden, so a visible object starts out
    // unchecked.
    EXPECT_FALSE(pEye->isChecked());
    pEye->click();
    EXPECT_FALSE(pA->IsVisible());
    EXPECT_TRUE(pEye->isChecked());
    pEye->click();
    EXPECT_TRUE(pA->IsVisible());
    EXPECT_FALSE(pEye->isChecked());

    // Hidden elsewhere: the next selection change checks the button.
    pB->SetVisible(false);
    // Object "a" is selected but the row of "b" is the one examined: a selection change brings
    // every row's eye up to date, not just that of the object concerned. SyncVisibilityChecks
    // below does the same on request.
    m_pScene->SelectObject(pA, false, true);
    EXPECT_TRUE(browser.GetRow(1)->IsVisibilityChecked());
    pB->SetVisible(true);
    browser.SyncVisibilityChecks();
    EXPECT_FALSE(browser.GetRow(1)->IsVisibilityChecked());

    // A row whose object left the scene without a notification: nothing.
    QObjectItemWidget* pRowA = browser.GetRow(0);
    // Cutting all listeners keeps the browser from hearing of the removal, so row 0 stays and
    // refers to an object that is no longer in the scene. The test's own pointer keeps that object
    // alive for the checks.
    m_pScene->GetObjectChangedSignal().DisconnectAll();
    m_pScene->RemoveSceneObject(pA);
    pRowA->GetEyeButton()->click();
    EXPECT_TRUE(pA->IsVisible());
    EXPECT_FALSE(pRowA->IsVisibilityChecked());
}

TEST_F(ObjectBrowserRowsTest, BindingAnotherSceneRebuildsAtOnceAndForeignObjectsAreRefused)
{
    REQUIRE_DISPLAY();
    QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(m_pScene);
    auto pOld = Add("MeshSO", "old");
    auto pOther = std::make_shared<fc::Scene>();
    auto pNew = std::make_shared<TypedSO>("MeshSO");
    pOther->AddSceneObject(pNew, false);
    // The selection is made before the scene is bound, so no notification can bring it to the
    // browser. SetScene has to read it from the scene for row 0 to be highlighted.
    pOther->SelectObject(pNew, false, true);

    browser.SetScene(pOther);
    ASSERT_EQ(browser.GetRowCount(), 1);
    EXPECT_EQ(browser.GetRowObject(0), pNew);
    EXPECT_EQ(Selected(browser), "1");

    // The old scene no longer reaches the browser.
    Add("MeshSO", "later");
    EXPECT_EQ(browser.GetRowCount(), 1);

    // A scene selects only its own objects.
    pOther->ClearSelection();
    pOther->SelectObject(pOld, false, false);
    EXPECT_TRUE(pOther->GetSelection().empty());

    // Null is a valid argument: it unbinds the browser and leaves it without rows.
    browser.SetScene(nullptr);
    EXPECT_EQ(browser.GetRowCount(), 0);
}

// Listing a scene in a shown browser costs the same processor time per row
// for many rows as for a few (each row shown in the visible list laid out
// the whole list again: the rows of a file of thousands of solids took
// minutes). The rows stay those of the scene, in its order, all shown.
TEST_F(ObjectBrowserRowsTest, ListingManyObjectsInAShownBrowserCostsTheSamePerRowAsListingAFew)
{
    REQUIRE_DISPLAY();
    ShownBrowser shown;
    QSceneGraphWidget& browser = shown.browser;
    const auto secondsPerRow = [&](int nRows) {
        FillScene(nRows);
        // The rows of the previous run are dropped and destroyed before the clock starts;
        // otherwise the second measure would include the removal of the first one's rows.
        browser.SetScene(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const double fStart = testsupport::ProcessSeconds();
        browser.SetScene(m_pScene);
        // Layout work is posted to the event loop, so it has to be processed inside the measured
        // span. Processor time is taken instead of elapsed time, so waiting for other programs
        // does not count.
        QCoreApplication::processEvents();
        return (testsupport::ProcessSeconds() - fStart) / nRows;
    };
    constexpr int nFew = 200;
    constexpr int nMany = 8000;
    const double fFew = secondsPerRow(nFew);
    const double fMany = secondsPerRow(nMany);
    ASSERT_EQ(browser.GetRowCount(), nMany);
    ASSERT_EQ(browser.GetLayoutRowCount(), nMany);
    // A sample is enough here: a step of 97 visits 83 of the 8000 rows, from 0 to 7954.
    for (int i = 0; i < nMany; i += 97) {
        EXPECT_EQ(browser.GetLayoutRow(i), browser.GetRow(i)) << i;
        EXPECT_EQ(browser.GetRowObject(i), m_pScene->GetObjects()[i]) << i;
        EXPECT_EQ(browser.GetRow(i)->GetName().toStdString(), "part" + std::to_string(i)) << i;
        EXPECT_TRUE(browser.GetRow(i)->isVisibleTo(&browser)) << i;
    }
    // Laid out again at each row, the many cost 2.7 times as much per row
    // as the few; listed once, about 1.2. The bound leaves room for a busy
    // machine's noise in the few rows' short measure.
    EXPECT_LT(fMany, 2.2 * fFew) << "seconds per row: " << fFew << " for " << nFew << " rows, " << fMany << " for "
                                 << nMany;
}

// Listing the rows again (as after an import into a scene of many objects)
// deletes the rows listed before from the event loop. Deleted one by one
// beside the new rows, each made the list's layout search all of them: at
// 16,000 rows each took six times as long as at 200, and 10^5 rows took
// minutes to go.
TEST_F(ObjectBrowserRowsTest, RowsListedBeforeGoAtTheSameCostPerRowFromAManyAsFromAFew)
{
    REQUIRE_DISPLAY();
    ShownBrowser shown;
    QSceneGraphWidget& browser = shown.browser;
    const auto secondsPerRowGone = [&](int nRows) {
        FillScene(nRows);
        browser.SetScene(m_pScene);
        QCoreApplication::processEvents();
        // On the second run this clears away the 200 rows of the first, so the timed part below
        // deletes only rows of the current size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPointer<QObjectItemWidget> pFirst = browser.GetRow(0);
        browser.RebuildRows();
        // The new rows are laid out before the clock starts. The deletions stay pending through
        // this call, which leaves them alone for the measured span.
        QCoreApplication::processEvents();
        const double fStart = testsupport::ProcessSeconds();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double fSeconds = testsupport::ProcessSeconds() - fStart;
        // Without this check a rebuild that kept its old rows would leave nothing to delete and
        // would pass as very fast.
        EXPECT_TRUE(pFirst.isNull()) << "the rows listed before were not deleted";
        return fSeconds / nRows;
    };
    constexpr int nFew = 200;
    constexpr int nMany = 16000;
    const double fFew = secondsPerRowGone(nFew);
    const double fMany = secondsPerRowGone(nMany);
    ASSERT_EQ(browser.GetRowCount(), nMany);
    ASSERT_EQ(browser.GetLayoutRowCount(), nMany);
    // A step of 997 visits 17 rows, from 0 to 15952.
    for (int i = 0; i < nMany; i += 997) {
        EXPECT_EQ(browser.GetLayoutRow(i), browser.GetRow(i)) << i;
        EXPECT_EQ(browser.GetRow(i)->GetName().toStdString(), "part" + std::to_string(i)) << i;
    }
    EXPECT_LT(fMany, 3 * fFew) << "seconds per row gone: " << fFew << " for " << nFew << " rows, " << fMany
                               << " for " << nMany;
}

TEST_F(ObjectBrowserRowsTest, PlacementFollowsTheParentAndTheGripKeepsTheMinimum)
{
    REQUIRE_DISPLAY();
    {
        QSceneGraphWidget browser(false, nullptr, 10);
        EXPECT_EQ(browser.size(), QSize(212, 300));
        EXPECT_EQ(browser.minimizeWidget(), 0.0f);
        browser.OnUpdatePosition(QSize(1000, 800));
        // The first call places the browser even while it is closed, 50 pixels from the right and
        // bottom edges: 1000 - 212 - 50 = 738 and 800 - 300 - 50 = 450.
        EXPECT_EQ(browser.pos(), QPoint(738, 450));
        browser.setMinimizeWidget(1.0f, false);
        browser.OnUpdatePosition(QSize(2000, 800));
        // Later calls scale the position with the parent and do not keep the margin: the width
        // doubles, so 738 becomes 1476, where a fixed margin would give 1738. The height is
        // unchanged and so is 450.
        EXPECT_EQ(browser.pos(), QPoint(1476, 450));
        // Hidden, a resize does not move it.
        browser.setMinimizeWidget(0.0f, false);
        browser.OnUpdatePosition(QSize(1000, 800));
        EXPECT_EQ(browser.pos(), QPoint(1476, 450));
        EXPECT_TRUE(browser.isHidden());
    }
    {
        // A first notification from an empty view divides by nothing.
        QSceneGraphWidget browser(false, nullptr, 10);
        browser.OnUpdatePosition(QSize(0, 0));
        browser.setMinimizeWidget(1.0f, false);
        browser.OnUpdatePosition(QSize(1000, 800));
        // The empty size must not count as the first placement. The next real size gives the same
        // corner position as in a new browser.
        EXPECT_EQ(browser.pos(), QPoint(738, 450));
    }
    {
        QSceneGraphWidget browser(false, nullptr, 10);
        browser.setMinimizeWidget(1.0f, false);
        fc::QSceneGraphUtilWidget* pGrip = browser.GetResizeGrip();
        QTest::mousePress(pGrip, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // The event is built by hand so that it carries the left button as held during the move.
        // The pointer goes from (2, 2) to (42, 22), so the browser grows by 40 and 20, from 212 x
        // 300 to 252 x 320.
        QMouseEvent grow(QEvent::MouseMove, QPoint(42, 22), pGrip->mapToGlobal(QPoint(42, 22)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pGrip, &grow);
        EXPECT_EQ(browser.size(), QSize(252, 320));
        QTest::mousePress(pGrip, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QMouseEvent shrink(QEvent::MouseMove, QPoint(-200, -200), pGrip->mapToGlobal(QPoint(-200, -200)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pGrip, &shrink);
        // A move of -202 both ways would leave 50 x 118, so each side stops at its minimum.
        EXPECT_EQ(browser.size(), QSize(212, 300));
    }
}

// These tests act on the main window's own scene and browser, so that deletion, undo and the
// launch panel are wired together as in the application.
class ObjectBrowserWindowTest : public fc::test::WindowTest
{
};

TEST_F(ObjectBrowserWindowTest, DeletingFromTheBrowserIsUndoneAndTheLastObjectBringsTheLaunchPanel)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    pWindow->show();
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();
    auto pA = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    auto pB = fc::test::MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
    pScene->AddSceneObject(pA, false);
    pScene->AddSceneObject(pB, false);
    pWindow->GetMainToolsContext()->GetActionHistory()->PushInteractionGuard();
    QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    pWindow->ShowObjectBrowser();
    ASSERT_EQ(pBrowser->GetRowCount(), 2);

    // Duplicate does nothing without rows; delete of one row, then undo.
    pBrowser->GetRow(0)->PressRow(Qt::NoModifier);
    QTest::mouseClick(pBrowser->GetDeleteButton(), Qt::LeftButton);
    EXPECT_EQ(pScene->GetObjects(), (fc::Scene::ObjectList{pB}));
    EXPECT_EQ(pBrowser->GetRowCount(), 1);
    EXPECT_TRUE(pWindow->ObjectBrowserVisible());
    pWindow->GetAction(fc::MainWindow::ActUndo)->trigger();
    // Only the counts are compared after the undo. The position of the restored object is left
    // open, which is why the rows are looked up by object from here on.
    EXPECT_EQ(pScene->GetObjects().size(), 2u);
    EXPECT_EQ(pBrowser->GetRowCount(), 2);

    // Renaming through the browser is undone too.
    const auto rowOf = [pBrowser](const std::shared_ptr<SceneObject>& pObject) {
        for (int i = 0; i < pBrowser->GetRowCount(); ++i) {
            if (pBrowser->GetRowObject(i) == pObject) {
                return pBrowser->GetRow(i);
            }
        }
        // The cast gives both return statements the same pointer type, which the lambda's deduced
        // return type requires.
        return static_cast<QObjectItemWidget*>(nullptr);
    };
    QObjectItemWidget* pRowB = rowOf(pB);
    ASSERT_NE(pRowB, nullptr);
    // The name is read back instead of spelled out, since the test never gave the box one.
    const std::wstring sBefore = pB->GetName();
    pRowB->BeginRename();
    pRowB->GetNameEdit()->setText(QStringLiteral("renamed"));
    QTest::keyClick(pRowB->GetNameEdit(), Qt::Key_Return);
    EXPECT_EQ(pB->GetName(), L"renamed");
    EXPECT_EQ(pRowB->GetName(), QStringLiteral("renamed"));
    pWindow->GetAction(fc::MainWindow::ActUndo)->trigger();
    EXPECT_EQ(pB->GetName(), sBefore);
    // The row is looked up again after the undo instead of using pRowB, which would not be the
    // listed row if the undo had rebuilt the list.
    EXPECT_EQ(rowOf(pB)->GetName().toStdWString(), sBefore);

    // Deleting everything closes the browser, disables the action bar and
    // shows the launch panel.
    pBrowser->GetRow(0)->PressRow(Qt::NoModifier);
    pBrowser->GetRow(1)->PressRow(Qt::ControlModifier);
    ASSERT_EQ(pScene->GetSelection().size(), 2u);
    QTest::mouseClick(pBrowser->GetDeleteButton(), Qt::LeftButton);
    EXPECT_TRUE(pScene->GetObjects().empty());
    EXPECT_FALSE(pWindow->ObjectBrowserVisible());
    EXPECT_FALSE(fc::UIManager::GetInstance()->IsActionBarEnabled());
    // The pointer is checked with ASSERT because the next line dereferences it.
    ASSERT_NE(fc::fcAppOpenDialog::GetInstance(), nullptr);
    EXPECT_TRUE(fc::fcAppOpenDialog::GetInstance()->isVisible());

    // Duplicate with an empty list does nothing.
    const size_t nObjects = pScene->GetObjects().size();
    QTest::mouseClick(pBrowser->GetDuplicateButton(), Qt::LeftButton);
    EXPECT_EQ(pScene->GetObjects().size(), nObjects);
    EXPECT_FALSE(pWindow->ObjectBrowserVisible()) << "the duplicate command never ran";
}

TEST_F(ObjectBrowserWindowTest, PrintPreparationCutsLongNames)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    pWindow->SwitchContext(QStringLiteral("PRX"));
    QSceneGraphWidget* pCompact = pWindow->GetPRXObjectBrowser();
    ASSERT_NE(pCompact, nullptr);
    // The objects go into the scene the compact browser itself is bound to, so the rows under test
    // are sure to be fed by it.
    const std::shared_ptr<fc::Scene> pScene = pCompact->GetScene();
    ASSERT_NE(pScene, nullptr);
    auto pLong = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    auto pShort = fc::test::MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
    pScene->AddSceneObject(pLong, false);
    pScene->AddSceneObject(pShort, false);
    // This name has 20 letters and the next one exactly 16. The first is shown as its first 16
    // letters and three dots, while the second fits and stays whole, so 16 is still within the
    // limit.
    ASSERT_TRUE(pScene->SetObjectName(pLong, L"abcdefghijklmnopqrst", true));
    ASSERT_TRUE(pScene->SetObjectName(pShort, L"abcdefghijklmnop", true));
    ASSERT_EQ(pCompact->GetRowCount(), 2);
    EXPECT_EQ(pCompact->GetRow(0)->GetName(), QStringLiteral("abcdefghijklmnop..."));
    EXPECT_EQ(pCompact->GetRow(1)->GetName(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(pCompact->GetRow(0)->GetTargetButton(), nullptr);
    // The window is switched to the "Fennic" context before the test ends, so it is not left in
    // the one chosen above.
    pWindow->SwitchContext(QStringLiteral("Fennic"));
}

}  // namespace
