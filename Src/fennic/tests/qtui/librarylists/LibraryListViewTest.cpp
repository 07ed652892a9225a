// The library list views shown in a window: the add button over row 0, the
// brush-texture list's click-only hand-over to the brush settings, the
// context menus, the drag images and the clipboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include "LibraryTestUtil.h"
#include "WindowTestSupport.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "image/Image.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libraries/PolygonLibrary.h"
#include "libraries/ShaderLibrary.h"
#include "qtui/librarylists/QBrushTextureLibraryListModel.h"
#include "qtui/librarylists/QBrushTextureLibraryListView.h"
#include "qtui/librarylists/QPartLibraryListModel.h"
#include "qtui/librarylists/QPartLibraryListView.h"
#include "qtui/librarylists/QPolygonPartLibraryListModel.h"
#include "qtui/librarylists/QPolygonPartLibraryListView.h"
#include "qtui/librarylists/QShaderLibraryListModel.h"
#include "qtui/librarylists/QShaderLibraryListView.h"
#include "sys/AbstractUI.h"
#include "sys/FileDialogs.h"

namespace fc {
namespace test {
namespace {

// Saves a square of one colour; QImage::save picks the file format from the suffix of sPath, and
// the folder has to exist already. A failed ASSERT_TRUE leaves only this helper, so the calling
// test goes on and its later count of handles is what stops it.
void WritePicture(const QString& sPath, QRgb color, int nSize = 8)
{
    QImage picture(nSize, nSize, QImage::Format_ARGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(sPath));
}

// Counts the open-file requests and answers none.
class CountingDialogs : public IFileDialogPresenter
{
public:
    // Installs itself and keeps the presenter it replaces, so two of these in nested scopes have
    // to end in reverse order.
    CountingDialogs() : m_pPrevious(SetFileDialogPresenter(this)) {}
    // Puts the earlier presenter back, since a request after this point would otherwise reach a
    // destroyed object.
    ~CountingDialogs() override { SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        // The empty name is what a cancelled Qt file dialog gives, so the caller sees a request
        // that was made and then dropped.
        ++nOpen;
        return QString();
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    // Counts over the object's whole life; a test that wants one click's share takes the value
    // before the click and compares with it.
    int nOpen = 0;

private:
    // Held only to be put back, not owned.
    IFileDialogPresenter* m_pPrevious;
};

// The list settings of the library panel: one column of 124 x 124 cells.
void SetUpAsPanel(QListView& view)
{
    // IconMode alone would flow left to right, wrap and let items move freely. The setFlow,
    // setWrapping and setMovement calls below turn that into one column on the grid.
    view.setViewMode(QListView::IconMode);
    view.setIconSize(QSize(100, 100));
    view.setGridSize(QSize(124, 124));
    view.setSpacing(0);
    view.setFlow(QListView::TopToBottom);
    view.setWrapping(false);
    view.setMovement(QListView::Snap);
    // A height of 400 holds three whole cells (3 x 124 = 372), so a list of four rows (496)
    // already has to scroll. Tests that click further down make the view taller.
    view.resize(160, 400);
}

// Waits until the window is on the screen. Click needs this, because a widget that was never shown
// has no window handle to send the mouse event to. The assertion ends this helper alone, not the
// test.
void Show(QWidget& widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// A left click through the window system, so that the application's button
// state is that of a real click.
void Click(QListView& view, const QPoint& point)
{
    // The point arrives in viewport coordinates while the event is sent to the top-level window,
    // so it is mapped from one to the other. For a view without a parent the top-level widget is
    // the view itself.
    QWidget* pTop = view.window();
    QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, Qt::NoModifier, view.viewport()->mapTo(pTop, point));
    QCoreApplication::processEvents();
}

// Clicks the middle of the row's rectangle as it is laid out now; a row scrolled out of the
// viewport is not brought into view first.
void ClickRow(QListView& view, int nRow)
{
    Click(view, view.visualRect(view.model()->index(nRow, 0)).center());
}

// Runs the view's context menu and hands the open menu to inspect.
void RunContextMenu(QListView& view, const std::function<void(QMenu*)>& inspect)
{
    // The timer is started before the event is sent, because the menu runs its own event loop and
    // sendEvent returns only when that loop ends. The callback fires inside the loop. If no menu
    // opens, bSeen is still false when sendEvent returns and the check at the end fails.
    bool bSeen = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu != nullptr) {
            bSeen = true;
            inspect(pMenu);
            // Triggering an action from code does not close a menu, so the menu is closed here;
            // otherwise its event loop would go on and the test would hang.
            pMenu->close();
        }
    });
    timer.start(0);
    // The pointer is at row 1 whichever row a test has selected. In the part list row 0 is
    // selected and it is row 0's part that gets discarded, so the menu's actions go by the
    // selection and not by the pointer.
    const QPoint local = view.visualRect(view.model()->index(1, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, view.viewport()->mapToGlobal(local));
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_TRUE(bSeen) << "no menu opened";
}

// Lists the actions in menu order. A separator would appear as an empty string, so comparing with
// a full list also shows that the menu has none.
QStringList Texts(const QMenu* pMenu)
{
    QStringList vTexts;
    for (const QAction* pAction : pMenu->actions()) {
        vTexts.append(pAction->text());
    }
    return vTexts;
}

// Matches the whole text and gives the first hit, or nullptr when the menu has no such action.
QAction* Find(const QMenu* pMenu, const QString& sText)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text() == sText) {
            return pAction;
        }
    }
    return nullptr;
}

class LibraryListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so no widget is created without a
        // display.
        if (!HasDisplay()) {
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        }
    }
};

// Runs the same checks on the brush-texture and the shader list: where the button sits, that it
// alone reacts inside row 0, that it asks for a file, and that it goes away while the list is
// scrolled.
TEST_F(LibraryListViewTest, TheAddButtonCoversRowZeroStartsTheImportAndHidesWhileScrolled)
{
    auto pTextures = std::make_shared<BrushTextureLibrary>();
    const QString sFolder = FreshFolder("view_add");
    for (int i = 0; i < 4; ++i) {
        WritePicture(sFolder + QStringLiteral("/p%1.png").arg(i), qRgba(40 * i, 0, 0, 255));
    }
    ASSERT_TRUE(pTextures->Initialize(sFolder));
    // The library counts two handles more than there are pictures in the folder: 4 files give 6
    // here, 3 give 5 and 1 gives 3 in the tests below. The count is polled with events running, so
    // pictures that arrive after Initialize has returned are waited for.
    ASSERT_TRUE(PumpUntil([&] { return pTextures->GetHandles().size() == 6; }));
    auto pShaders = std::make_shared<ShaderLibrary>();
    ASSERT_TRUE(pShaders->Initialize(FreshFolder("view_add_shaders")));

    QBrushTextureLibraryListView brushView;
    QBrushTextureLibraryListModel brushModel(nullptr);
    QShaderLibraryListView shaderView;
    QShaderLibraryListModel shaderModel(nullptr);
    brushView.setModel(&brushModel);
    brushModel.SetLibrary(pTextures);
    // Comes after setModel, because setModel gives a view a new selection model and anything tied
    // to the earlier one would be lost.
    brushView.InitializeSelection();
    shaderView.setModel(&shaderModel);
    shaderModel.SetLibrary(pShaders);

    // Installed before the first button click, so that the import reaches this counter and no real
    // dialog opens and waits for a user.
    CountingDialogs dialogs;
    int nEmptySignals = 0;
    // Counts only the signals that carry no texture; one with a texture adds 0.
    brushView.m_TextureSelectedSignal.connect([&](std::shared_ptr<BrushTexture> p) { nEmptySignals += p ? 0 : 1; });
    struct Case
    {
        const char* pName;
        QListView* pView;
        QPushButton* pButton;
    };
    const Case vCases[] = {{"brush textures", &brushView, brushView.GetAddButton()},
                           {"shaders", &shaderView, shaderView.GetAddButton()}};
    for (const Case& c : vCases) {
        SetUpAsPanel(*c.pView);
        Show(*c.pView);
        ASSERT_NE(c.pButton, nullptr) << c.pName;
        // The button is a child of the view and not of its viewport, so scrolling the contents
        // does not carry it along. It has to be hidden instead, or it would lie over whichever row
        // has moved to the top.
        EXPECT_EQ(c.pButton->parent(), c.pView) << c.pName;
        EXPECT_EQ(c.pButton->geometry(), QRect(3, 2, 68, 68)) << c.pName;
        EXPECT_TRUE(c.pButton->isVisible()) << c.pName;

        // The rest of row 0's cell takes no click.
        Click(*c.pView, QPoint(115, 115));
        // The point (115, 115) is inside the 124 x 124 cell but beyond the button, which ends at x
        // 70 and y 69.
        EXPECT_FALSE(c.pView->selectionModel()->hasSelection()) << c.pName;
        EXPECT_FALSE(c.pView->currentIndex().isValid()) << c.pName;
        // Both cases share one counter, so the second starts from what the first has left.
        const int nOpen = dialogs.nOpen;
        QTest::mouseClick(c.pButton, Qt::LeftButton);
        EXPECT_EQ(dialogs.nOpen, nOpen + 1) << c.pName << ": the button asks for a file";

        // Without a scroll range setValue would change nothing and the two visibility checks below
        // would say nothing about scrolling.
        ASSERT_GT(c.pView->verticalScrollBar()->maximum(), 0) << c.pName;
        c.pView->verticalScrollBar()->setValue(c.pView->verticalScrollBar()->maximum());
        EXPECT_FALSE(c.pButton->isVisible()) << c.pName;
        c.pView->verticalScrollBar()->setValue(0);
        EXPECT_TRUE(c.pButton->isVisible()) << c.pName;
    }
    // The dialog gave an empty name, so the announcement is made even when the user picks no file.
    // The click beside the button and the scrolling added none.
    EXPECT_EQ(nEmptySignals, 1) << "the brush-texture import announces that no texture is chosen";
}

// Goes through the ways the current row can change and checks the signal and the brush after each:
// a click hands over, a second click on the same row, the arrow keys and a selection from code do
// not.
TEST_F(LibraryListViewTest, OnlyALeftClickHandsATextureToTheBrush)
{
    auto pTextures = std::make_shared<BrushTextureLibrary>();
    const QString sFolder = FreshFolder("view_click");
    for (int i = 0; i < 3; ++i) {
        WritePicture(sFolder + QStringLiteral("/t%1.png").arg(i), qRgba(0, 80 * i, 0, 255));
    }
    ASSERT_TRUE(pTextures->Initialize(sFolder));
    ASSERT_TRUE(PumpUntil([&] { return pTextures->GetHandles().size() == 5; }));

    QBrushTextureLibraryListView view;
    QBrushTextureLibraryListModel model(nullptr);
    SetUpAsPanel(view);
    // Five rows of 124 need 620 pixels, so at 700 every row is in view and ClickRow hits the row
    // it is given.
    view.resize(160, 700);
    view.setModel(&model);
    model.SetLibrary(pTextures);
    view.InitializeSelection();
    Show(view);
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_FALSE(view.selectionModel()->hasSelection());

    PersistentBrushSettingsManager* pBrush = PersistentBrushSettingsManager::GetInstance();
    // The settings manager is one object for the whole process; clearing the texture first shows
    // that the value found later was written by the click.
    pBrush->SetPrimaryBrushTexture(nullptr);
    std::vector<std::shared_ptr<BrushTexture>> vSignals;
    view.m_TextureSelectedSignal.connect([&](std::shared_ptr<BrushTexture> p) { vSignals.push_back(p); });
    // Looks a row's texture up by its name in the library, so the expected value does not come
    // from the view under test.
    auto textureOf = [&](int nRow) { return pTextures->GetTexture(pTextures->FindTexture(model.GetItemName(model.index(nRow, 0)))); };

    ClickRow(view, 2);
    ASSERT_EQ(vSignals.size(), 1u);
    // The signal carries the library's texture object, while the brush settings receive that
    // texture's image.
    EXPECT_EQ(vSignals[0], textureOf(2));
    EXPECT_EQ(pBrush->GetPrimaryBrushTexture(), textureOf(2)->GetImage());

    ClickRow(view, 2);
    EXPECT_EQ(vSignals.size(), 1u) << "the current row did not change";

    view.setFocus();
    // One key goes to the viewport and the next to the view itself; both move the current row by
    // one, from 2 to 3 and then to 4.
    QTest::keyClick(view.viewport(), Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 3);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 4);
    EXPECT_EQ(vSignals.size(), 1u);
    EXPECT_EQ(pBrush->GetPrimaryBrushTexture(), textureOf(2)->GetImage()) << "keys never change the brush";

    // Selecting from code moves the current row to 1 but leaves the brush with row 2's image, so
    // from here on the list and the brush may differ until the next click.
    view.SelectTextureImage(textureOf(1)->GetImage());
    EXPECT_EQ(view.currentIndex().row(), 1);
    view.SelectTextureImage(std::make_shared<xgm::Image>(2, 2, 4));
    EXPECT_EQ(view.currentIndex().row(), 1) << "an image no row shows changes nothing";
    EXPECT_EQ(vSignals.size(), 1u);
    EXPECT_EQ(pBrush->GetPrimaryBrushTexture(), textureOf(2)->GetImage());

    ClickRow(view, 3);
    ASSERT_EQ(vSignals.size(), 2u);
    EXPECT_EQ(vSignals[1], textureOf(3));
    EXPECT_EQ(pBrush->GetPrimaryBrushTexture(), textureOf(3)->GetImage());
}

// Unlike the brush-texture list, this one hands over on a change of the current row from code, so
// the view needs neither a click nor to be shown.
TEST_F(LibraryListViewTest, TheStampListHandsTheCurrentRowToTheStampTool)
{
    auto pPolygons = std::make_shared<PolygonLibrary>();
    ASSERT_TRUE(pPolygons->Initialize(FreshFolder("view_stamp")));
    QPolygonPartLibraryListView view;
    QPolygonPartLibraryListModel model(nullptr);
    SetUpAsPanel(view);
    view.setModel(&model);
    model.SetLibrary(pPolygons);
    // Follows setModel, which replaces the selection model that this call connects to.
    view.ConnectSelectionModel();
    // The test puts no file in the folder, so the row found here is one that the library brings
    // itself.
    ASSERT_GE(model.rowCount(), 1);
    EXPECT_FALSE(view.currentIndex().isValid());
    view.setCurrentIndex(model.index(0, 0));
    // Row 0 stands for handle 0: this list has no add row in front of its items.
    EXPECT_EQ(PersistentBrushSettingsManager::GetInstance()->GetDefaultPolygonPart(),
              pPolygons->GetPart(pPolygons->GetHandles()[0]));
}

// Starts the view's drag and reads the drag's pixmap and hot spot before
// cancelling it with Escape.
struct DragSeen
{
    // Stays false, with the other fields empty, when the callback found no running drag.
    bool bStarted = false;
    QSize size;
    QPoint hotSpot;
    QStringList vFormats;
};

// A drag blocks in its own event loop until it ends, so the timer is started first and its
// callback runs inside that loop. When nothing is dragged, start returns at once; the timer is
// destroyed on return, which drops a callback that has not fired yet.
DragSeen DragSelected(QListView& view, const std::function<void()>& start)
{
    DragSeen seen;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The drag object is a child of the view and Qt deletes it after the drag, so the pixmap,
        // hot spot and formats are copied while it still runs.
        QDrag* pDrag = view.findChild<QDrag*>();
        if (pDrag != nullptr) {
            seen.bStarted = true;
            seen.size = pDrag->pixmap().size();
            seen.hotSpot = pDrag->hotSpot();
            seen.vFormats = pDrag->mimeData()->formats();
        }
        // Escape cancels the drag and lets start return.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &escape);
    });
    timer.start(50);
    start();
    QCoreApplication::processEvents();
    return seen;
}

// The views with their drag start reachable.
template <class View>
struct Draggable : View
{
    // startDrag is protected, and this subclass makes it callable. The qualified name runs the
    // view's own version directly.
    void Start() { View::startDrag(Qt::CopyAction | Qt::MoveAction); }
};

TEST_F(LibraryListViewTest, DragImagesAreTheIconAtMostTheKindsExtentAndNeverEnlarged)
{
    const QString sParts = FreshFolder("view_drag_parts");
    auto pParts = std::make_shared<PartLibrary>();
    ASSERT_TRUE(pParts->Initialize(1, sParts));
    // A part list in a fresh folder needs an item of its own to drag, so one part is added first.
    ASSERT_TRUE(pParts->IsValidPart(pParts->AddPart(MakeQuadPart(), "one")));
    auto pShaders = std::make_shared<ShaderLibrary>();
    ASSERT_TRUE(pShaders->Initialize(FreshFolder("view_drag_shaders")));
    auto pPolygons = std::make_shared<PolygonLibrary>();
    ASSERT_TRUE(pPolygons->Initialize(FreshFolder("view_drag_polygons")));

    Draggable<QPartLibraryListView> partView;
    QPartLibraryListModel partModel(nullptr);
    Draggable<QShaderLibraryListView> shaderView;
    QShaderLibraryListModel shaderModel(nullptr);
    Draggable<QPolygonPartLibraryListView> polygonView;
    QPolygonPartLibraryListModel polygonModel(nullptr);
    partView.setModel(&partModel);
    partModel.SetLibrary(pParts);
    shaderView.setModel(&shaderModel);
    shaderModel.SetLibrary(pShaders);
    polygonView.setModel(&polygonModel);
    polygonModel.SetLibrary(pPolygons);

    // nRow is the row that gets dragged, which is 1 for shaders because row 0 is the add cell.
    // nExtent is the largest edge length of the drag image in pixels.
    struct Case
    {
        const char* pName;
        QListView* pView;
        std::function<void()> start;
        int nRow;
        int nExtent;
        QString sFormat;
    };
    const Case vCases[] = {
        {"part", &partView, [&] { partView.Start(); }, 0, 64, "text/x-fennic-part-identifier"},
        {"stamp", &polygonView, [&] { polygonView.Start(); }, 0, 64, "text/x-fennic-PolygonPart-identifier"},
        {"shader", &shaderView, [&] { shaderView.Start(); }, 1, 128, "text/x-fennic-Shader-identifier"},
    };
    for (const Case& c : vCases) {
        SetUpAsPanel(*c.pView);
        c.pView->setDragEnabled(true);
        Show(*c.pView);
        // Without a selected row nothing is dragged.
        EXPECT_FALSE(DragSelected(*c.pView, c.start).bStarted) << c.pName;

        // Changes the selection and not the current index, since the drag takes its item from the
        // selection.
        c.pView->selectionModel()->select(c.pView->model()->index(c.nRow, 0), QItemSelectionModel::ClearAndSelect);
        const QSize icon = qvariant_cast<QPixmap>(c.pView->model()->index(c.nRow, 0).data(Qt::UserRole + 1)).size();
        const int nRows = c.pView->model()->rowCount();
        const DragSeen seen = DragSelected(*c.pView, c.start);
        ASSERT_TRUE(seen.bStarted) << c.pName;
        // The hot spot is half the kind's extent and not half the pixmap: (32, 32) for parts and
        // stamps and (64, 64) for shaders, even when the icon is smaller.
        EXPECT_EQ(seen.hotSpot, QPoint(c.nExtent / 2, c.nExtent / 2)) << c.pName;
        // boundedTo takes the smaller value for each side: with an extent of 64 an icon of 100 x
        // 100 gives 64 x 64, and one of 48 x 48 stays as it is.
        EXPECT_EQ(seen.size, icon.boundedTo(QSize(c.nExtent, c.nExtent))) << c.pName << ": icon " << icon.width();
        EXPECT_TRUE(seen.vFormats.contains(c.sFormat)) << c.pName;
        EXPECT_EQ(c.pView->model()->rowCount(), nRows) << c.pName << ": rows never leave the list";
    }
}

TEST_F(LibraryListViewTest, MenusDiscardCopyThePathAndOfferDiscardPartOnlyForTheUserLibrary)
{
    LibraryManager* pManager = LibraryManager::GetInstance();
    // The manager is shared by the whole process, so another test may have filled it already; the
    // libraries are set up only when there is no current one.
    if (pManager->GetCurrentPartLibrary() == nullptr) {
        const QString sLibraries = xgm::AbstractUI::GetLibrariesPath(true);
        QDir().mkpath(sLibraries + "parts/default");
        pManager->InitializeFromPath(sLibraries);
    }
    ASSERT_EQ(pManager->GetPartLibraries().size(), 2u);
    const std::shared_ptr<PartLibrary> pDefault = pManager->GetPartLibraries()[0];
    const std::shared_ptr<PartLibrary> pUser = pManager->GetPartLibraries()[1];
    const PartLibrary::PartHandle hPart = pUser->AddPart(MakeQuadPart(), "menu");
    ASSERT_TRUE(pUser->IsValidPart(hPart));
    // Copied now, because the part is discarded below and the path is still needed to show that it
    // is gone.
    const QString sPartPath = (*hPart)->m_sPath;

    QPartLibraryListView view;
    QPartLibraryListModel model(nullptr);
    SetUpAsPanel(view);
    view.setModel(&model);
    model.SetLibrary(pUser);
    Show(view);
    ASSERT_GE(model.rowCount(), 1);
    // Gives -1 when the new part is not in row 0, and the assertion then stops the test before the
    // menu could discard a different part.
    const int nRow = model.index(0, 0).data(Qt::UserRole).toString() == sPartPath ? 0 : -1;
    ASSERT_EQ(nRow, 0);

    QApplication::clipboard()->setText("untouched");
    view.copy_path_to_clipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched") << "no selection, no copy";

    // The model shows the user library throughout; what changes the menu is the manager's current
    // library.
    pManager->SetCurrentPartLibrary(pDefault);
    RunContextMenu(view, [&](QMenu* pMenu) { EXPECT_EQ(Texts(pMenu), QStringList("Copy Path to Clipboard")); });
    pManager->SetCurrentPartLibrary(pUser);
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    RunContextMenu(view, [&](QMenu* pMenu) {
        EXPECT_EQ(Texts(pMenu), QStringList({"Discard Part", "Copy Path to Clipboard"}));
        Find(pMenu, "Copy Path to Clipboard")->trigger();
    });
    EXPECT_EQ(QApplication::clipboard()->text(), sPartPath);
    EXPECT_FALSE(QApplication::clipboard()->text().contains('\\'));

    RunContextMenu(view, [&](QMenu* pMenu) { Find(pMenu, "Discard Part")->trigger(); });
    // The discard has to reach three places: the file on disk, the library's lookup and the rows
    // of the model.
    EXPECT_FALSE(QFileInfo::exists(sPartPath));
    EXPECT_FALSE(pUser->IsValidPart(pUser->FindPart(sPartPath)));
    for (int i = 0; i < model.rowCount(); ++i) {
        EXPECT_NE(model.index(i, 0).data(Qt::UserRole).toString(), sPartPath);
    }

    // The brush-texture list builds its menu once and keeps it.
    auto pTextures = std::make_shared<BrushTextureLibrary>();
    const QString sFolder = FreshFolder("view_menu_brush");
    WritePicture(sFolder + "/gone.png", qRgba(9, 9, 9, 255));
    ASSERT_TRUE(pTextures->Initialize(sFolder));
    ASSERT_TRUE(PumpUntil([&] { return pTextures->GetHandles().size() == 3; }));
    QBrushTextureLibraryListView brushView;
    QBrushTextureLibraryListModel brushModel(nullptr);
    SetUpAsPanel(brushView);
    brushView.setModel(&brushModel);
    brushModel.SetLibrary(pTextures);
    brushView.InitializeSelection();
    Show(brushView);
    EXPECT_EQ(brushView.GetContextMenu(), nullptr);
    // The picture may come before or after the other entry below the add row, so its row is looked
    // up and not assumed.
    const int nGone = brushModel.GetItemName(brushModel.index(2, 0)) == "gone" ? 2 : 1;
    const QString sGonePath = pTextures->GetTexture(pTextures->FindTexture("gone"))->GetPath();
    brushView.selectionModel()->select(brushModel.index(nGone, 0), QItemSelectionModel::ClearAndSelect);
    RunContextMenu(brushView, [&](QMenu* pMenu) {
        EXPECT_EQ(Texts(pMenu), QStringList("Discard Stencil"));
        EXPECT_TRUE(pMenu->testAttribute(Qt::WA_ShowWithoutActivating));
        Find(pMenu, "Discard Stencil")->trigger();
    });
    QMenu* pKept = brushView.GetContextMenu();
    EXPECT_NE(pKept, nullptr);
    EXPECT_EQ(brushModel.rowCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(sGonePath));
    // The second opening has to show the very same menu object, not one with equal texts.
    RunContextMenu(brushView, [&](QMenu* pMenu) { EXPECT_EQ(pMenu, pKept); });

    // Shader and stamp menus.
    auto pShaders = std::make_shared<ShaderLibrary>();
    ASSERT_TRUE(pShaders->Initialize(FreshFolder("view_menu_shaders")));
    QShaderLibraryListView shaderView;
    QShaderLibraryListModel shaderModel(nullptr);
    SetUpAsPanel(shaderView);
    shaderView.setModel(&shaderModel);
    shaderModel.SetLibrary(pShaders);
    Show(shaderView);
    // No row is selected here, and the menu still opens with its action.
    RunContextMenu(shaderView, [&](QMenu* pMenu) { EXPECT_EQ(Texts(pMenu), QStringList("Discard Shader")); });
    auto pPolygons = std::make_shared<PolygonLibrary>();
    ASSERT_TRUE(pPolygons->Initialize(FreshFolder("view_menu_polygons")));
    QPolygonPartLibraryListView polygonView;
    QPolygonPartLibraryListModel polygonModel(nullptr);
    SetUpAsPanel(polygonView);
    polygonView.setModel(&polygonModel);
    polygonModel.SetLibrary(pPolygons);
    Show(polygonView);
    RunContextMenu(polygonView, [&](QMenu* pMenu) { EXPECT_EQ(Texts(pMenu), QStringList("Discard Stamp")); });
}

}  // namespace
}  // namespace test
}  // namespace fc
