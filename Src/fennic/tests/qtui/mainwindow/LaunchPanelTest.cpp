// The launch panel over the empty 3D view: what each button reports and then
// does, clicks ignored while an earlier action still runs, the library button
// without a network, the centring over the view, and hiding it enabling the
// main interface. The about box: the update setting reported and stored, the
// usage-data setting stored silently, the missing-document line.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QUrl>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMenuBar>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrlQuery>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "LocalHttpServer.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/surface/GSurface.h"
#include "UrlCatcher.h"
#include "WindowTestSupport.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/AboutDocument.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QTOpenDialog.h"
#include "qtui/dialogs/QTSaveDialog.h"
#include "qtui/gallery/QGalleryAssetView.h"
#include "qtui/gallery/QGalleryPaneAsset.h"
#include "qtui/gallery/QGalleryPropertiesView.h"
#include "qtui/gallery/QGalleryWidget.h"
#include "qtui/widgets/QToolbarButton.h"
#include "qtui/dialogs/fcAboutBox.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/SettingsLock.h"
#include "qtui/fcUserData.h"
#include "credentials/CredentialStore.h"

namespace {

using fc::MainWindow;
using fc::fcAppOpenDialog;
using fc::test::ScriptedBoxes;
using fc::test::ScriptedFileDialogs;

// Every analytics command reported while it lives, with its parameters.
class AnalyticsRecorder
{
public:
    // Both handlers append to vCommands, so it holds the full order of reports, while vParams
    // grows for commands with parameters alone. An index into one list therefore matches the other
    // just when no plain command came in between. The lambdas capture this, so the recorder has to
    // stay where it was built.
    AnalyticsRecorder()
        : m_Plain(kelGA::CommandSignal().Connect([this](std::string sName) { vCommands.push_back(sName); })),
          m_WithParams(kelGA::CommandWithParamsSignal().Connect([this](std::string sName, kelGA::CMD_PARAMS params) {
              vCommands.push_back(sName);
              vParams.push_back(std::move(params));
          }))
    {
    }
    // The signals outlive the recorder. Without the disconnects, the next command reported would
    // call a lambda that writes to destroyed vectors.
    ~AnalyticsRecorder()
    {
        m_Plain.Disconnect();
        m_WithParams.Disconnect();
    }
    // Declared before the connections, so both vectors are constructed before a handler can be
    // called.
    std::vector<std::string> vCommands;
    std::vector<kelGA::CMD_PARAMS> vParams;

private:
    xgm::SignalConnection m_Plain;
    xgm::SignalConnection m_WithParams;
};

// A closed four-triangle mesh under the name in the sample models folder.
void WriteSampleModel(const char* pName)
{
    // The name is appended to the folder without a separator, so the folder path has to end in
    // one. A failed ASSERT here returns from this helper and not from the calling test.
    QFile file(xgm::AbstractUI::GetModelsPath(true) + QLatin1String(pName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Wavefront OBJ text, whose face indices count from 1. The four faces use each of the
    // tetrahedron's six edges twice, once in each direction, which makes the mesh closed and
    // consistently oriented.
    file.write("v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n");
}

class LaunchPanelTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Without a display the panel stays null, so a test has to leave through REQUIRE_DISPLAY
        // before it touches m_pPanel.
        if (!fc::test::HasDisplay()) {
            return;
        }
        fc::test::ClearPendingQuit();
        Window()->resize(1001, 777);
        Window()->show();
        m_pPanel = fcAppOpenDialog::GetInstance();
        m_pPanel->ShowOverView(true);
    }
    void TearDown() override
    {
        // Both hooks are held outside the fixture and survive it. A test may have installed a
        // lambda that captures one of its locals by reference, so they are cleared before another
        // test could call them.
        kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck(nullptr);
        fcAppOpenDialog::SetOnlineLibraryOpener(nullptr);
        WindowTest::TearDown();
    }

    // The panel's top-left centred over the 3D view, each half rounded toward
    // zero.
    QPoint CentredPosition() const
    {
        const QWidget* pView = Window()->GetGraphicsView();
        const QPoint topLeft = pView->mapTo(Window(), QPoint(0, 0));
        // Each half is rounded by itself, as the panel's own placement does it. For a view 1001
        // wide and the 444 wide panel the offset is 500 - 222 = 278 pixels from the view's left
        // edge.
        return QPoint(topLeft.x() + pView->width() / 2 - m_pPanel->width() / 2,
                      topLeft.y() + pView->height() / 2 - m_pPanel->height() / 2);
    }
    // The base accessor is not const because it builds the window when there is none. Tests rely
    // on that: they delete m_pWindow, set it to null and call Window() to get a new one.
    MainWindow* Window() const { return const_cast<LaunchPanelTest*>(this)->WindowTest::Window(); }

    // The panel is a child of the window and dies with it. The QPointer turns null then, and a
    // test that rebuilds the window has to fetch the panel again.
    QPointer<fcAppOpenDialog> m_pPanel;
};

TEST_F(LaunchPanelTest, ThePanelHasItsSevenButtonsOverTheViewBackground)
{
    REQUIRE_DISPLAY();
    EXPECT_EQ(m_pPanel->objectName(), QStringLiteral("ImportDialog"));
    EXPECT_EQ(m_pPanel->size(), QSize(444, 216));
    EXPECT_EQ(m_pPanel->parentWidget(), Window());
    // QColor::name gives the colour as #rrggbb text, so this looks for the configured colour in
    // the form a style sheet uses.
    EXPECT_TRUE(m_pPanel->styleSheet().contains(Config::GetInstance()->GetBackgroundColorTop().name()));
    struct Expected
    {
        QPushButton* pButton;
        const char* pName;
        const char* pText;
        QSize size;
        int nPixels;
        bool bBold;
    };
    const Expected buttons[] = {
        {m_pPanel->GetImportButton(), "importButton", "Import", {140, 102}, 14, true},
        {m_pPanel->GetOpenButton(), "openButton", "Open", {140, 102}, 14, true},
        {m_pPanel->GetMarketPlaceButton(), "marketPlaceButton", "Velto", {140, 102}, 14, true},
        {m_pPanel->GetBunnyButton(), "bunnyButton", "Import\nBunny", {102, 102}, 15, false},
        {m_pPanel->GetSphereButton(), "sphereButton", "Import\nSphere", {102, 102}, 15, false},
        {m_pPanel->GetPlaneButton(), "planeButton", "Import\nPlane", {102, 102}, 15, false},
        {m_pPanel->GetKeyboardButton(), "keyboardButton", "Keyboard\nShortcuts", {102, 102}, 15, false},
    };
    for (const Expected& e : buttons) {
        SCOPED_TRACE(e.pName);
        EXPECT_EQ(e.pButton->objectName(), QLatin1String(e.pName));
        EXPECT_EQ(e.pButton->text(), QLatin1String(e.pText));
        EXPECT_EQ(e.pButton->size(), e.size);
        EXPECT_EQ(e.pButton->font().pixelSize(), e.nPixels);
        EXPECT_EQ(e.pButton->font().bold(), e.bBold);
        EXPECT_TRUE(e.pButton->isFlat());
    }
    // Japanese captions of the second row are smaller; the first row keeps
    // its size.
    const QString sLocale = Config::GetInstance()->GetLocale();
    Config::GetInstance()->SetLocale(QStringLiteral("ja_JP"));
    // The captions' font sizes are chosen while the window is built, so changing the locale needs
    // a new window. Setting the pointer to null is what makes the next Window() call create it
    // instead of returning the deleted one.
    delete m_pWindow;
    m_pWindow = nullptr;
    Window()->show();
    m_pPanel = fcAppOpenDialog::GetInstance();
    EXPECT_EQ(m_pPanel->GetBunnyButton()->font().pixelSize(), 13);
    EXPECT_EQ(m_pPanel->GetKeyboardButton()->font().pixelSize(), 13);
    EXPECT_EQ(m_pPanel->GetImportButton()->font().pixelSize(), 14);
    // Later windows of the program speak the language they had before.
    Config::GetInstance()->SetLocale(sLocale);
}

struct ButtonCase
{
    const char* pName;
    // A pointer to member function instead of a button, because the panel is replaced after each
    // case and a button pointer taken for the table would be dead by the second one. It is called
    // on the panel of the moment.
    QPushButton* (fcAppOpenDialog::*button)() const;
    std::vector<std::string> vCommands;
    // The sample model written beforehand (imported by the click), or null.
    const char* pSample;
    // A file dialog opens (and is cancelled).
    bool bFileDialog;
    // The keyboard-shortcuts document opens.
    bool bDocument;
};

TEST_F(LaunchPanelTest, EachButtonReportsItsCommandAndThenActs)
{
    REQUIRE_DISPLAY();
    const ButtonCase cases[] = {
        {"import", &fcAppOpenDialog::GetImportButton, {"Fennic.AppLaunchDialog.Import"}, nullptr, true, false},
        {"open", &fcAppOpenDialog::GetOpenButton, {"Fennic.AppLaunchDialog.Open"}, nullptr, true, false},
        {"bunny", &fcAppOpenDialog::GetBunnyButton, {"Fennic.AppLaunchDialog.ImportBunny"}, "bunnyr.obj", false,
         false},
        {"sphere", &fcAppOpenDialog::GetSphereButton, {"Fennic.AppLaunchDialog.ImportSphere"}, "sphere.obj", false,
         false},
        {"plane", &fcAppOpenDialog::GetPlaneButton, {"Fennic.AppLaunchDialog.ImportPlane"}, "plane.obj", false,
         false},
        // The panel reports nothing itself; the shortcuts document is the
        // window's command, which reports its own.
        {"keyboard", &fcAppOpenDialog::GetKeyboardButton, {"Fennic.AppLaunchDialog.KeyboardShortcuts"}, nullptr,
         false, true},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.pName);
        if (c.pSample != nullptr) {
            WriteSampleModel(c.pSample);
        }
        if (c.bDocument) {
            // The document the installation gives (a stand-in), whatever
            // other cases of the program did to the folder before.
            const QString sFolder = xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("help_docs/");
            ASSERT_TRUE(QDir().mkpath(sFolder));
            fc::test::WriteTextFile(sFolder + QStringLiteral("hotkeys.pdf"), "%PDF-1.4\n");
        }
        // The counts below take an empty scene as their start: a sample button must leave exactly
        // 1 object and the others 0.
        ASSERT_TRUE(Window()->GetMainToolsContext()->GetScene()->GetObjects().empty());
        ScriptedBoxes boxes;
        ScriptedFileDialogs dialogs;
        fc::test::UrlCatcher urls;
        AnalyticsRecorder recorder;
        std::vector<std::string> vReportedBeforeDialog;
        // Takes a copy of the reports at the moment the file dialog asks for its answer. Comparing
        // that copy later shows that the command went out before the dialog opened, which the
        // final list alone could not tell.
        dialogs.onAsked = [&] { vReportedBeforeDialog = recorder.vCommands; };
        QTest::mouseClick((m_pPanel->*c.button)(), Qt::LeftButton);
        EXPECT_EQ(recorder.vCommands, c.vCommands);
        EXPECT_EQ(dialogs.vTitles.size(), c.bFileDialog ? 1u : 0u);
        if (c.bFileDialog) {
            EXPECT_EQ(vReportedBeforeDialog, c.vCommands) << "reported before the file dialog opened";
        }
        EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), c.pSample != nullptr ? 1u : 0u);
        EXPECT_TRUE(boxes.vAsked.empty());
        ASSERT_EQ(urls.vOpened.size(), c.bDocument ? 1u : 0u);
        if (c.bDocument) {
            EXPECT_TRUE(urls.vOpened[0].toString().contains(QStringLiteral("hotkeys")));
        }
        // A fresh window (and panel) for the next case.
        delete m_pWindow;
        // The sample cases leave an object behind and the next pass asserts an empty scene. The
        // panel is fetched again because the old one went with its window.
        m_pWindow = nullptr;
        Window()->show();
        m_pPanel = fcAppOpenDialog::GetInstance();
        m_pPanel->ShowOverView(true);
    }
}

TEST_F(LaunchPanelTest, ClicksWhileAFileDialogIsOpenDoNothing)
{
    REQUIRE_DISPLAY();
    // With the sample in place, a Bunny click that got through would add an object, and the
    // empty-scene check below would notice it.
    WriteSampleModel("bunnyr.obj");
    ScriptedBoxes boxes;
    ScriptedFileDialogs dialogs;
    AnalyticsRecorder recorder;
    int nOnline = 0;
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    fcAppOpenDialog::SetOnlineLibraryOpener([&nOnline] { ++nOnline; });
    // This runs inside the first click, while the Import handler is still waiting for the file
    // dialog, so the inner clicks arrive nested in an action that has not returned. The dialog
    // count of 1 shows that the nested Import and Open clicks opened no second one.
    dialogs.onAsked = [&] {
        // The user clicks the other buttons while the dialog is up.
        for (QPushButton* pButton : {m_pPanel->GetImportButton(), m_pPanel->GetOpenButton(),
                                     m_pPanel->GetMarketPlaceButton(), m_pPanel->GetBunnyButton()}) {
            QTest::mouseClick(pButton, Qt::LeftButton);
        }
    };
    QTest::mouseClick(m_pPanel->GetImportButton(), Qt::LeftButton);
    // Comparing the whole list also proves that the ignored clicks were not reported, since a
    // blocked button that still sent its command would add an entry.
    EXPECT_EQ(recorder.vCommands, std::vector<std::string>{"Fennic.AppLaunchDialog.Import"});
    EXPECT_EQ(dialogs.vTitles.size(), 1u);
    EXPECT_EQ(nOnline, 0);
    EXPECT_TRUE(Window()->GetMainToolsContext()->GetScene()->GetObjects().empty());
    // Once the action returned, the next click acts.
    dialogs.onAsked = nullptr;
    // The hook is removed before this click so that the second dialog does not send the nested
    // clicks again. The total of 2 shows that the block was lifted when the first action returned.
    QTest::mouseClick(m_pPanel->GetOpenButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.vTitles.size(), 2u);
}

TEST_F(LaunchPanelTest, TheLibraryButtonNeedsANetwork)
{
    REQUIRE_DISPLAY();
    AnalyticsRecorder recorder;
    int nOnline = 0;
    // Replaces the opening of the real online dialog, which would run a modal loop, with a
    // counter. The count then says whether the button went past the network check.
    fcAppOpenDialog::SetOnlineLibraryOpener([&nOnline] { ++nOnline; });
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return false; });
    {
        ScriptedBoxes boxes;
        QTest::mouseClick(m_pPanel->GetMarketPlaceButton(), Qt::LeftButton);
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Fennic"));
        EXPECT_EQ(boxes.vAsked[0].sText, QStringLiteral("Oops..! you are not connected to internet. Please check your "
                                                        "internet connectivity and try again later."));
        EXPECT_EQ(boxes.vAsked[0].vCaptions, QStringList{QStringLiteral("Ok")});
        EXPECT_EQ(nOnline, 0);
    }
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    {
        ScriptedBoxes boxes;
        QTest::mouseClick(m_pPanel->GetMarketPlaceButton(), Qt::LeftButton);
        EXPECT_TRUE(boxes.vAsked.empty());
        EXPECT_EQ(nOnline, 1);
    }
    // The button itself reports nothing in either state. The gallery's open and close commands
    // seen in a later test come from the dialog, which the opener above keeps from running.
    EXPECT_TRUE(recorder.vCommands.empty());
}

TEST_F(LaunchPanelTest, ThePanelStaysCentredOverTheViewWhileShown)
{
    REQUIRE_DISPLAY();
    QApplication::processEvents();
    EXPECT_TRUE(m_pPanel->isVisible());
    EXPECT_EQ(m_pPanel->pos(), CentredPosition());
    // Every place the panel was put while shown.
    std::vector<QPoint> vShownAt{m_pPanel->pos()};
    // One larger and one smaller size, so the panel has to move both ways. Its places are
    // collected for the last check of this test, which accepts an earlier shown place.
    for (const QSize& size : {QSize(1200, 801), QSize(903, 667)}) {
        Window()->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(m_pPanel->pos(), CentredPosition()) << size.width() << " x " << size.height();
        vShownAt.push_back(m_pPanel->pos());
    }
    // Moved away, then the window moves: back in the middle.
    m_pPanel->move(3, 4);
    Window()->move(Window()->pos() + QPoint(17, 9));
    // The signal is emitted directly, so the result does not depend on the window system reporting
    // the move. The panel must take its centred place within the emit, as it is read right after.
    emit Window()->onWindowMoved();
    EXPECT_EQ(m_pPanel->pos(), CentredPosition());
    vShownAt.push_back(m_pPanel->pos());

    // Hidden: the interface is enabled, and nothing moves the panel.
    QSignalSpy enabled(fc::UIManager::GetInstance(), &fc::UIManager::mainInterfaceEnabled);
    m_pPanel->ShowOverView(false);
    EXPECT_FALSE(m_pPanel->isVisible());
    // One hide gives one signal, so a second emission for the same change would fail here even
    // though the state below would look right.
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_TRUE(fc::UIManager::GetInstance()->IsMainInterfaceEnabled());
    // The window system's answers to the panel's moves while it was shown
    // come back one by one (nothing merges them while a view lives), read by
    // Qt's connection thread, which on a busy machine can hand them on after
    // a round trip has returned: they are let in until three round trips in
    // a row moved nothing, before the panel is moved by hand.
    QPoint settled = m_pPanel->pos();
    // nStill counts rounds in a row without movement and falls back to 0 when the panel moves, so
    // a late answer starts the count afresh. The limit of 500 rounds ends the loop even if the
    // position keeps changing.
    for (int nRound = 0, nStill = 0; nRound < 500 && nStill < 3; ++nRound) {
        QGuiApplication::sync();
        // The 10 is the longest time in milliseconds to spend on events in this round, so a steady
        // stream of them cannot hold the loop here.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        nStill = m_pPanel->pos() == settled ? nStill + 1 : 0;
        settled = m_pPanel->pos();
    }
    m_pPanel->move(3, 4);
    Window()->resize(1100, 700);
    QApplication::processEvents();
    emit Window()->onWindowMoved();
    QApplication::processEvents();
    // The panel is not centred over the resized view. Where it is: where it
    // was moved by hand, or, when late answers came after all (seen on
    // two-core machines running three test programs, the last of them from
    // any of the panel's earlier places), where it was once shown; never
    // where the program would put it now.
    vShownAt.push_back(settled);
    const QPoint centred = CentredPosition();
    ASSERT_NE(centred, settled) << "the resize moves the view's middle";
    EXPECT_NE(m_pPanel->pos(), centred);
    EXPECT_TRUE(m_pPanel->pos() == QPoint(3, 4) ||
                std::count(vShownAt.begin(), vShownAt.end(), m_pPanel->pos()) > 0)
        << m_pPanel->pos().x() << ", " << m_pPanel->pos().y() << " (last shown at " << settled.x() << ", "
        << settled.y() << "; centred now at " << centred.x() << ", " << centred.y() << ")";
}

// ---- the about box ---------------------------------------------------------------------------

class AboutBoxTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (fc::test::HasDisplay()) {
            fc::test::ClearPendingQuit();
        }
    }
    void TearDown() override
    {
        // The document path is kept outside the test fixture, so a path set by one test would
        // still be in force for the next about box.
        fc::SetAboutDocumentPath(QString());
        WindowTest::TearDown();
    }
};

TEST_F(AboutBoxTest, OnlyTheUpdateSettingIsReportedAndBothAreStoredAtOnce)
{
    REQUIRE_DISPLAY();
    // Both settings are fixed before the box is built, because it reads them while it is
    // constructed and reports the update setting at that point if it is on.
    Config::GetInstance()->SetCollectingAnalyticsData(false);
    Config::GetInstance()->SetCheckUpdatesAutomatically(false);
    AnalyticsRecorder recorder;
    // The box deletes itself on close through the attribute set next, and the QPointer follows
    // that. Nothing else here deletes it.
    QPointer<fcAboutBox> pBox = new fcAboutBox(Window());
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(recorder.vCommands.empty()) << "nothing is on, nothing is reported on opening";
    auto* pUpdates = pBox->findChild<QCheckBox*>(QStringLiteral("checkUpdate"));
    auto* pCollection = pBox->findChild<QCheckBox*>(QStringLiteral("dataCollection"));
    // Two clicks turn the setting on and off again, which is why the parameters below are 1 and
    // then 0 and the stored value ends as false.
    pUpdates->click();
    pUpdates->click();
    pCollection->click();
    // The list has two entries after three clicks, so the click on the data collection box added
    // none. That setting is checked through the stored value instead.
    ASSERT_EQ(recorder.vCommands,
              (std::vector<std::string>{"Fennic.AppEnableUpdateCheck", "Fennic.AppEnableUpdateCheck"}));
    ASSERT_EQ(recorder.vParams.size(), 2u);
    EXPECT_EQ(recorder.vParams[0], (kelGA::CMD_PARAMS{{"Enabled", 1}}));
    EXPECT_EQ(recorder.vParams[1], (kelGA::CMD_PARAMS{{"Enabled", 0}}));
    // A second Config object is asked instead of the singleton the box works with, so a value
    // changed in the singleton's memory alone would not be enough to pass.
    Config stored;
    EXPECT_TRUE(stored.GetCollectingAnalyticsData());
    EXPECT_FALSE(stored.GetCheckUpdatesAutomatically());
    pBox->close();
}

TEST_F(AboutBoxTest, OpeningWithTheUpdateSettingOnReportsAndStoresItAgain)
{
    REQUIRE_DISPLAY();
    Config::GetInstance()->SetCollectingAnalyticsData(true);
    Config::GetInstance()->SetCheckUpdatesAutomatically(true);
    AnalyticsRecorder recorder;
    QPointer<fcAboutBox> pBox = new fcAboutBox(Window());
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    // No click has been made: building the box with the setting on is enough to send one report
    // with Enabled 1. With the setting off, as in the previous test, building it sends none.
    EXPECT_EQ(recorder.vCommands, std::vector<std::string>{"Fennic.AppEnableUpdateCheck"});
    ASSERT_EQ(recorder.vParams.size(), 1u);
    EXPECT_EQ(recorder.vParams[0], (kelGA::CMD_PARAMS{{"Enabled", 1}}));
    Config stored;
    EXPECT_TRUE(stored.GetCheckUpdatesAutomatically());
    EXPECT_TRUE(stored.GetCollectingAnalyticsData());
    pBox->close();
}

TEST_F(AboutBoxTest, WithoutTheAboutDocumentTheErrorLineShows)
{
    REQUIRE_DISPLAY();
    // The path is set before the box is built, since the text is loaded in its constructor and the
    // label is read right after.
    fc::SetAboutDocumentPath(QStringLiteral(":/no_such_document.html"));
    fcAboutBox box(Window());
    EXPECT_EQ(box.GetContentLabel()->text(),
              QStringLiteral("<font color=\"F0F0F0\">ERROR: ABOUT CONTENT MISSING</font>"));
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("headerLabel3"))->text(), QStringLiteral("Version: 11.0.544"));
}

// The online library's tile is live: with no opener of its own it opens the
// online open dialog through the window.
TEST_F(LaunchPanelTest, TheOnlineLibraryTileIsEnabledAndTakesAnOpener)
{
    REQUIRE_DISPLAY();
    // Null stands for the dialog's built-in opening. The tile has to be enabled with and without
    // an opener, and nothing is clicked here, so the network check is not involved.
    fcAppOpenDialog::SetOnlineLibraryOpener(nullptr);
    EXPECT_TRUE(m_pPanel->GetMarketPlaceButton()->isEnabled());
    EXPECT_TRUE(m_pPanel->GetMarketPlaceButton()->toolTip().isEmpty());
    fcAppOpenDialog::SetOnlineLibraryOpener([] {});
    EXPECT_TRUE(m_pPanel->GetMarketPlaceButton()->isEnabled());
    fcAppOpenDialog::SetOnlineLibraryOpener(nullptr);
}

// Runs the event loop until the condition holds, at most ten seconds.
void WaitUntil(const std::function<bool()>& condition)
{
    // The condition is tested before events are processed, so one that already holds returns at
    // once. Running out of time is not reported: the function simply returns, and a caller that
    // depends on the condition has to check it afterwards.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A gallery, an asset record, a download server and the model's bytes.
class FakeAssetLibrary
{
public:
    FakeAssetLibrary()
    {
        // A search started by an earlier test could still be running. Waiting for it before the
        // URLs change keeps its late answer from being mistaken for one of this library's.
        WaitUntil([] { return !QTOpenDialog::IsGallerySearchInFlight() && !QTOpenDialog::IsMyProjectsSearchInFlight(); });
        // The branches are tried from top to bottom and the first match answers, so longer or more
        // special paths stand before the prefixes that contain them. The lambda captures this, so
        // the library must not be moved once built.
        server.rawAnswer = [this](const fc::test::HttpRequest& request) {
            // Recorded before any branch decides, so requests that are made to fail and requests
            // nobody knows are found in vPaths as well.
            vPaths.push_back(request.sPath);
            const QByteArray& sPath = request.sPath;
            if (onRequest) {
                // Called before the answer is built. A test can use it to look at the window while
                // the request is still waiting, for example at the text of the busy dialog.
                onRequest(sPath);
            }
            // Comes before the regular answers so that a listed prefix wins over them. The list
            // may be changed between requests, as it is read anew for each one.
            for (const QByteArray& sFailing : vFailing) {
                if (sPath.startsWith(sFailing)) {
                    return fc::test::HttpAnswer(500, "failed");
                }
            }
            if (sPath.startsWith("/API/v1/Session/Valid")) {
                return fc::test::HttpAnswer(200, bSessionValid ? R"({"IS_VALID":true,"IS_SECURE_VALID":true})"
                                                               : R"({"IS_VALID":false,"IS_SECURE_VALID":false})");
            }
            // An exact comparison, unlike the Valid branch above it: this is the request for a new
            // anonymous session, and sign-out is expected to end with the name given here.
            if (sPath == "/API/v1/Session") {
                return fc::test::HttpAnswer(200, R"({"SESSION":"guest-1"})");
            }
            if (sPath == "/API/v1/Member") {
                return fc::test::HttpAnswer(200, R"({"MEMBERID":"42","EMAIL":"ann@example.com","MEMBERNAME":")" +
                                                     sMemberName + "\"}");
            }
            // Answers the gallery pane, whose searches carry display_filter=f, and leaves the open
            // dialog's to the later branch. The page number is whatever follows the last equals
            // sign, so that parameter has to be the last one in the query: a path ending in =2
            // asks for page 2.
            if (sPath.startsWith("/API/v1/Search") && sPath.contains("display_filter=f") && galleryPage) {
                return galleryPage(sPath.mid(sPath.lastIndexOf('=') + 1).toInt());
            }
            // When set, this handler takes over the asset records, including those of 7 and 9
            // further down. The prefix is 14 characters long, so the handler gets the rest of the
            // path, which may carry a query after the id. Handlers therefore compare with
            // startsWith.
            if (sPath.startsWith("/API/v1/Asset/") && assetRecord) {
                return assetRecord(sPath.mid(14));
            }
            if (sPath.startsWith("/API/v1/Server/Upload")) {
                // Names this same server as the place for uploads, so the files that follow arrive
                // here too and can be counted.
                return fc::test::HttpAnswer(200, "{\"UPLOAD\":\"127.0.0.1:" + QByteArray::number(Port()) + "\"}");
            }
            if (sPath.startsWith("/v1/Upload")) {
                return fc::test::HttpAnswer(200, R"({"FILEITEMIDS":"fi1","FILES":"stored1"})");
            }
            if (sPath.startsWith("/Fennic/v1/CreateAsset")) {
                // The status can be set to an error while the body stays the same. A client that
                // looked at the body alone would take the failed request for a success.
                return fc::test::HttpAnswer(nCreateStatus, R"({"ASSETID":"a77"})");
            }
            if (sPath.startsWith("/Fennic/v1/CreateModelFolder")) {
                return fc::test::HttpAnswer(200, R"({"modelFolderId":"mf9"})");
            }
            // These two answer with an empty JSON array and must stand before the general branch
            // below, which would give them an object instead. An empty array says that the project
            // has no old files or thumbnails to remove.
            if (sPath.startsWith("/Fennic/v1/GetModelForAsset") || sPath.startsWith("/Fennic/v1/GetAssetThumbnails")) {
                return fc::test::HttpAnswer(200, "[]");
            }
            if (sPath.startsWith("/Fennic/v1/")) {
                return fc::test::HttpAnswer(200, "{}");
            }
            // Stands after the gallery pane's branch, so a failing search status affects the open
            // dialog's searches and leaves a pane that has its own pages alone.
            if (sPath.startsWith("/API/v1/Search") && nSearchStatus != 200) {
                return fc::test::HttpAnswer(nSearchStatus, "down");
            }
            if (sPath.startsWith("/API/v1/Member/Assets")) {
                // One project with id 9 that is no gallery asset. Opening it asks for the record
                // in the next branch, and the id is what the window is then expected to keep as
                // the current online project.
                return fc::test::HttpAnswer(
                    200, R"({"ASSETS":{"ASSET":[{"ASSET_ID":"9","ASSET_NAME":"Project","THUMBNAIL_FILE":"",)"
                         R"("IS_GALLERY_ASSET":"false","ARTIST_ID":"3"}]},"TOTAL_RESULT_COUNT":1})");
            }
            if (sPath.startsWith("/API/v1/Asset/9")) {
                return fc::test::HttpAnswer(200, R"({"ASSET":{"ASSET_NAME":"Project","MEDIA_TYPE":"FenNic",)"
                                                 R"("FILEFORMATS":{"FILEFORMAT":[{"ID":"119","FILEID":"10"}]}}})");
            }
            if (sPath.startsWith("/API/v1/Search")) {
                QByteArray sAssets;
                for (int i = 0; i < nSearchAssets; ++i) {
                    // The ids step by 1000 from 7, giving 7, 1007, 2007 and so on, so the entries
                    // of a page are distinct and the first one is the Cube whose record is served
                    // below.
                    sAssets += QByteArray(i > 0 ? "," : "") + R"({"ASSET_ID":")" + QByteArray::number(7 + 1000 * i) +
                               R"(","ASSET_NAME":"Cube","THUMBNAIL_FILE":"",)"
                               R"("IS_GALLERY_ASSET":"true","IS_FEATURED":"false","premium":"false","ARTIST_ID":"3"})";
                }
                return fc::test::HttpAnswer(200, R"({"ASSETS":{"ASSET":[)" + sAssets + R"(]},"TOTAL_RESULT_COUNT":)" +
                                                     QByteArray::number(nSearchAssets) + "}");
            }
            if (sPath.startsWith("/API/v1/Asset/7")) {
                // A record set by the test wins over the two default ones. Of those, bModel
                // chooses between a record with one model file, number 10, and a record that lists
                // no files.
                if (!sRecord.isEmpty()) {
                    return fc::test::HttpAnswer(200, sRecord);
                }
                return fc::test::HttpAnswer(200, bModel ? QByteArray(R"({"ASSET":{"ASSET_NAME":"Cube","MEDIA_TYPE":"3d",)"
                                                                      R"("FILEFORMATS":{"FILEFORMAT":[{"ID":"119","FILEID":"10"}]}}})")
                                                        : QByteArray(R"({"ASSET":{"ASSET_NAME":"Cube"}})"));
            }
            if (sPath.startsWith("/API/v1/Server/Download")) {
                return fc::test::HttpAnswer(
                    200, "{\"DOWNLOAD\":\"127.0.0.1:" + QByteArray::number(Port()) + "\"}");
            }
            // The file is chosen by the end of the path, which is the asset id, an underscore and
            // the file id: 7_20 is the ASCII STL with one triangle. The two special endings must
            // stand before the general branch, which answers any other file with an OBJ mesh.
            if (sPath.startsWith("/Download/") && sPath.endsWith("_20")) {
                return fc::test::HttpAnswer(200, "solid c\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\n"
                                                 "vertex 0 10 0\nendloop\nendfacet\nendsolid c\n");
            }
            if (sPath.startsWith("/Download/") && sPath.endsWith("_5")) {
                // These bytes cannot be decoded as a picture. The texture test needs just the
                // request for them, not a usable texture.
                return fc::test::HttpAnswer(200, "not really an image");
            }
            if (sPath.startsWith("/Download/")) {
                return fc::test::HttpAnswer(200, "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n");
            }
            // An unknown request gets an error instead of an empty success, so a wrong path shows
            // up as a failure in the code that sent it.
            return fc::test::HttpAnswer(404, "none");
        };
        kelGA::QMarketplaceManager* pManager = kelGA::QMarketplaceManager::GetInstance();
        // The URLs belong to a manager shared by the whole process, so the old ones are kept for
        // the destructor. They are read before the next calls replace them.
        m_sApi = pManager->GetApiUrl();
        m_sApiHttp = pManager->GetApiUrlHttp();
        m_sLibraryService = pManager->GetLibraryServiceUrl();
        pManager->SetApiUrls(server.Url(""), server.Url(""));
        pManager->SetLibraryServiceUrl(server.Url(""));
    }
    ~FakeAssetLibrary()
    {
        // The destructor's body runs before the server member is destroyed, so the manager is
        // already back on its old URLs when the port closes.
        kelGA::QMarketplaceManager* pManager = kelGA::QMarketplaceManager::GetInstance();
        pManager->SetApiUrls(m_sApi, m_sApiHttp);
        pManager->SetLibraryServiceUrl(m_sLibraryService);
    }
    // The port is read back from the server's own URL, as it is known only once the server
    // listens. The upload and download answers need it as a number.
    int Port() const { return QUrl(server.Url("")).port(); }

    fc::test::LocalHttpServer server;
    std::vector<QByteArray> vPaths;
    bool bModel = true;
    QByteArray sRecord;  // the asset record, when not the default one
    int nSearchStatus = 200;
    // Assets in each page of the open dialog's gallery (the first is the Cube, 7).
    int nSearchAssets = 1;
    int nCreateStatus = 200;
    // The session service: whether it accepts a pair, and the member it names.
    bool bSessionValid = true;
    QByteArray sMemberName = "Ann Lee";
    // Requests whose path starts so fail with 500.
    std::vector<QByteArray> vFailing;
    // Called with each request's path as it arrives, on the UI thread.
    std::function<void(const QByteArray&)> onRequest;
    // The gallery pane's pages (by number) and asset records (by id), when set.
    std::function<QByteArray(int)> galleryPage;
    std::function<QByteArray(const QByteArray&)> assetRecord;
    // The requests whose path starts so, in order.
    std::vector<fc::test::HttpRequest> RequestsTo(const char* pPath) const
    {
        // Matches by prefix and returns copies of whole requests, body included, so the result can
        // be kept and read after more requests have come in.
        std::vector<fc::test::HttpRequest> vFound;
        std::copy_if(server.vRequests.begin(), server.vRequests.end(), std::back_inserter(vFound),
                     [pPath](const fc::test::HttpRequest& request) { return request.sPath.startsWith(pPath); });
        return vFound;
    }
    int SearchCount() const
    {
        // Counts the searches of the open dialog and of the gallery pane alike, as both use this
        // path. GalleryPagesAsked is the one that separates them.
        return static_cast<int>(std::count_if(vPaths.begin(), vPaths.end(),
                                               [](const QByteArray& sPath) { return sPath.startsWith("/API/v1/Search"); }));
    }
    bool Asked(const char* pPath) const
    {
        // Compares the complete path with its query, unlike RequestsTo. A file download therefore
        // has to be given in full, as in /Download/?id=7_10.
        return std::find(vPaths.begin(), vPaths.end(), QByteArray(pPath)) != vPaths.end();
    }

private:
    QString m_sApi;
    QString m_sApiHttp;
    QString m_sLibraryService;
};

// What the online open dialog showed while it ran, read from inside its
// modal loop, which the reading then ends with Cancel.
struct OpenDialogSight
{
    // The start values differ from what a good run reads, apart from the hidden append button. If
    // the timer's lambda did not run inside the dialog, bShown stays false and nTab stays -1, so
    // the test fails instead of passing on defaults.
    bool bShown = false;
    int nTab = -1;
    bool bAppendVisible = false;
    QString sReplaceText;
    bool bGalleryNotConnected = false;
    bool bProjectsNotConnected = false;
    bool bMoreModelsEnabled = false;
};

TEST_F(LaunchPanelTest, ImportVeltoAndTheLibraryTileOpenTheOnlineDialog)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    fcAppOpenDialog::SetOnlineLibraryOpener(nullptr);
    FakeAssetLibrary library;
    QAction* pImportVelto = Window()->GetAction(MainWindow::ActImportVelto);
    ASSERT_TRUE(pImportVelto->isEnabled());
    // The menu command and the panel's tile are run through the same checks, so both have to lead
    // to the same dialog in the same state.
    for (int nWay = 0; nWay < 2; ++nWay) {
        AnalyticsRecorder recorder;
        // The lambda holds its own reference, so the record stays alive even if the timer fires
        // after this pass of the loop has ended.
        auto pSight = std::make_shared<OpenDialogSight>();
        // The timer has to be set before the dialog is opened, because opening it blocks in a
        // modal loop. The loop then fires the timer, which reads the dialog and clicks Cancel;
        // without that click the call below would not return.
        QTimer::singleShot(0, [pSight] {
            QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
            pSight->bShown = pDialog->isVisible();
            pSight->nTab = pDialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->currentIndex();
            // isVisibleTo tells whether the button would show inside its dialog, so the answer is
            // about the button's own state and not about the windows above it.
            pSight->bAppendVisible =
                pDialog->findChild<QPushButton*>(QStringLiteral("appendButton"))->isVisibleTo(pDialog);
            pSight->sReplaceText = pDialog->findChild<QPushButton*>(QStringLiteral("replaceButton"))->text();
            pDialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        });
        if (nWay == 0) {
            pImportVelto->trigger();
        } else {
            QTest::mouseClick(m_pPanel->GetMarketPlaceButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(pSight->bShown) << nWay;
        EXPECT_EQ(pSight->nTab, 0);
        EXPECT_FALSE(pSight->bAppendVisible) << "an empty scene imports, it appends to nothing";
        EXPECT_EQ(pSight->sReplaceText, QStringLiteral("Import"));
        EXPECT_FALSE(QTOpenDialog::GetInstance()->isVisible());
        ASSERT_GE(recorder.vCommands.size(), 2u);
        // Just the first and the last command are fixed. The listing may report something in
        // between, so the size check asks for at least 2.
        EXPECT_EQ(recorder.vCommands.front(), "Fennic.VeltoGallery.Open");
        EXPECT_EQ(recorder.vCommands.back(), "Fennic.VeltoGallery.Close");
    }
}

TEST_F(LaunchPanelTest, TheOnlineDialogWithoutANetworkShowsBothNotConnectedPanels)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return false; });
    // A search from earlier may still be running when this test starts, so the flag is compared
    // with its own value from before and not with false.
    const bool bInFlight = QTOpenDialog::IsGallerySearchInFlight();
    auto pSight = std::make_shared<OpenDialogSight>();
    QTimer::singleShot(0, [pSight] {
        QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
        pSight->bShown = pDialog->isVisible();
        // Shown on their tabs (the tab not on top hides its page).
        pSight->bGalleryNotConnected = !pDialog->findChild<QWidget*>(QStringLiteral("galleryNotConnectedWidget"))->isHidden();
        pSight->bProjectsNotConnected =
            !pDialog->findChild<QWidget*>(QStringLiteral("myProjectsNotConnectedWidget"))->isHidden();
        pSight->bMoreModelsEnabled = pDialog->findChild<QPushButton*>(QStringLiteral("MoreModels"))->isEnabled();
        // Ends the modal loop through the close button, where the previous test used Cancel, so
        // both ways out of the dialog are exercised.
        pDialog->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    });
    QTOpenDialog::GetInstance()->Run();
    EXPECT_TRUE(pSight->bShown);
    EXPECT_TRUE(pSight->bGalleryNotConnected);
    EXPECT_TRUE(pSight->bProjectsNotConnected);
    EXPECT_FALSE(pSight->bMoreModelsEnabled);
    EXPECT_EQ(QTOpenDialog::IsGallerySearchInFlight(), bInFlight) << "no request without a network";
}

// The online open dialog as File > Import Velto shows it: drawn in its warm
// greys, the two tabs 170 x 50 from the left edge (the shown one in the
// content colour, the other in the frame colour), the bottom bar in its own
// grey, Cancel in the buttons' colour, and every button with the pointing
// hand. Colours are read from the dialog's drawn pixels.
TEST_F(LaunchPanelTest, TheOnlineDialogIsDrawnInItsColoursWithItsTabsFromTheLeft)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    fcAppOpenDialog::SetOnlineLibraryOpener(nullptr);
    FakeAssetLibrary library;
    // Filled inside the modal loop and checked after it. The expectations stay outside so that a
    // failing one cannot keep the dialog from being closed.
    struct Sight
    {
        bool bShown = false;
        QRect tab0, tab1;
        QColor dialog, shownTab, otherTab, bottomBar, cancel;
        int nButtons = 0;
        QStringList vOtherCursors;
    };
    auto pSight = std::make_shared<Sight>();
    QTimer::singleShot(0, [pSight] {
        QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
        pSight->bShown = pDialog->isVisible();
        auto* pTabs = pDialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        // The first tab is put on top explicitly, because the dialog is a single shared instance
        // and may still show the tab of an earlier run. The colours of the shown and the other tab
        // depend on it.
        pTabs->setCurrentIndex(0);
        QTabBar* pBar = pTabs->tabBar();
        pSight->tab0 = pBar->tabRect(0);
        pSight->tab1 = pBar->tabRect(1);
        // grab renders the widget into a picture of its own, so other windows lying over the
        // dialog do not change the pixels that are read.
        const QImage dialog = pDialog->grab().toImage();
        // Above the frame (which starts 50 down), clear of the corner border.
        pSight->dialog = dialog.pixelColor(300, 25);
        const QImage bar = pBar->grab().toImage();
        // Read 4 pixels in from the tab's top-left corner, where the tab's background shows and
        // not its caption. For the second tab, which starts at 170, that is x 174.
        pSight->shownTab = bar.pixelColor(pSight->tab0.left() + 4, pSight->tab0.top() + 4);
        pSight->otherTab = bar.pixelColor(pSight->tab1.left() + 4, pSight->tab1.top() + 4);
        auto* pBottom = pDialog->findChild<QFrame*>(QStringLiteral("frame_2"));
        // Taken near the right end and the top edge of the bar. The picture is the bar's own, so
        // the coordinates count from its corner and not from the dialog's.
        pSight->bottomBar = pBottom->grab().toImage().pixelColor(pBottom->width() - 10, 4);
        auto* pCancel = pDialog->findChild<QPushButton*>(QStringLiteral("cancel"));
        pSight->cancel = pCancel->grab().toImage().pixelColor(6, pCancel->height() / 2);
        for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
            ++pSight->nButtons;
            // The names of the buttons with another cursor are collected instead of a count, so
            // that a failure tells which ones they are.
            if (pButton->cursor().shape() != Qt::PointingHandCursor) {
                pSight->vOtherCursors << pButton->objectName();
            }
        }
        pDialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    Window()->GetAction(MainWindow::ActImportVelto)->trigger();
    ASSERT_TRUE(pSight->bShown);
    EXPECT_EQ(pSight->tab0, QRect(0, 0, 170, 50));
    EXPECT_EQ(pSight->tab1, QRect(170, 0, 170, 50));
    EXPECT_EQ(pSight->dialog, QColor(200, 194, 191)) << pSight->dialog.name().toStdString();
    EXPECT_EQ(pSight->shownTab, QColor(237, 232, 228)) << pSight->shownTab.name().toStdString();
    EXPECT_EQ(pSight->otherTab, QColor(225, 220, 217)) << pSight->otherTab.name().toStdString();
    EXPECT_EQ(pSight->bottomBar, QColor(224, 219, 215)) << pSight->bottomBar.name().toStdString();
    EXPECT_EQ(pSight->cancel, QColor(175, 161, 157)) << pSight->cancel.name().toStdString();
    // Guards the cursor check below it: if no buttons were found, the list of other cursors would
    // be empty too and the check would prove nothing.
    EXPECT_GE(pSight->nButtons, 8);
    EXPECT_TRUE(pSight->vOtherCursors.isEmpty()) << pSight->vOtherCursors.join(QStringLiteral(", ")).toStdString();
}

// Inside the dialog's modal loop: once the gallery shows its tile, the
// action is done on it (the dialog is closed instead when no tile comes).
void OnTheFirstTileOnceListed(const std::function<void(QTOpenDialog*, QListWidget*, const QPoint&)>& action)
{
    // Started before the dialog opens and fired by its modal loop. A tick comes every 20 ms and up
    // to 500 of them are spent waiting, which gives the gallery about ten seconds to list
    // something.
    auto* pTimer = new QTimer;
    auto pTicks = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pTicks, action] {
        QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
        QListWidget* pList = pDialog->findChild<QListWidget*>(QStringLiteral("galleryAssetlistWidget"));
        // The counter advances just while the list is empty, because the second condition is not
        // evaluated otherwise. Once an item is there the action runs on the next tick, whatever
        // the count.
        if (pList->count() == 0 && ++*pTicks <= 500) {
            return;
        }
        // Stopped before the action, since the action may start further event loops in which the
        // timer would fire again. It is deleted through deleteLater because this code runs inside
        // its own signal.
        pTimer->stop();
        pTimer->deleteLater();
        if (pList->count() == 0) {
            // With no tile the dialog has to be closed all the same, or the call that opened it
            // would not come back. The test then fails on its own expectations.
            pDialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
            return;
        }
        // The point is the centre of the last item in the list, in viewport coordinates. The
        // library lists a single asset unless a test changes nSearchAssets, and then the last item
        // is also the first.
        action(pDialog, pList, pList->visualItemRect(pList->item(pList->count() - 1)).center());
    });
    pTimer->start(20);
}

void DoubleClickTheFirstTileOnceListed()
{
    // A plain click goes first and selects the tile, as a user's double-click would; the
    // double-click that follows asks for the import. Call this before opening the dialog, since
    // opening it blocks.
    OnTheFirstTileOnceListed([](QTOpenDialog*, QListWidget* pList, const QPoint& centre) {
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    });
}

void AppendTheFirstTileOnceListed()
{
    OnTheFirstTileOnceListed([](QTOpenDialog* pDialog, QListWidget* pList, const QPoint& centre) {
        // The append button works on the selected tile, so the click that selects it has to come
        // first.
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        pDialog->findChild<QPushButton*>(QStringLiteral("appendButton"))->click();
    });
}

TEST_F(LaunchPanelTest, ADoubleClickedTileIsImportedIntoTheEmptySceneAndUndoneInOneStep)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    FakeAssetLibrary library;
    AnalyticsRecorder recorder;
    ScriptedBoxes boxes;
    DoubleClickTheFirstTileOnceListed();
    // Returns after the dialog has closed and the import is done, so the scene can be checked
    // without waiting.
    Window()->OnVelto();
    // A reference into the live scene and not a copy, so it has to be taken from the window that
    // is still open when it is read.
    const auto& vObjects = Window()->GetMainToolsContext()->GetScene()->GetObjects();
    ASSERT_EQ(vObjects.size(), 1u);
    EXPECT_TRUE(boxes.vAsked.empty()) << "an empty scene imports without asking";
    // Searched for among the commands instead of compared with the whole list, because opening and
    // closing the gallery report commands of their own.
    EXPECT_NE(std::find(recorder.vCommands.begin(), recorder.vCommands.end(), "Fennic.VeltoGallery.Import.Successful"),
              recorder.vCommands.end());
    EXPECT_TRUE(Window()->GetCurrentOnlineProjectId().isEmpty()) << "a gallery asset is no project of ours";
    EXPECT_FALSE(m_pPanel->isVisible()) << "the launch panel makes way for the model";
}

TEST_F(LaunchPanelTest, AnAppendedAssetJoinsTheSceneAsOneUndoStepAndKeepsTheProject)
{
    REQUIRE_DISPLAY();
    WriteSampleModel("sphere.obj");
    // Puts one object into the scene first. With an empty scene the dialog offers Import and hides
    // the append button.
    Window()->OnOpenFile_Sphere();
    const auto& vObjects = Window()->GetMainToolsContext()->GetScene()->GetObjects();
    ASSERT_EQ(vObjects.size(), 1u);
    // A made-up current project, so that the check after the import can tell a kept id from a
    // cleared or replaced one.
    Window()->SetCurrentOnlineProjectId(QStringLiteral("41"));
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    FakeAssetLibrary library;
    ScriptedBoxes boxes;
    AppendTheFirstTileOnceListed();
    Window()->OnVelto();
    ASSERT_EQ(vObjects.size(), 2u);
    EXPECT_EQ(Window()->GetCurrentOnlineProjectId(), QStringLiteral("41")) << "appending never changes the project";
    // One undo step must take away the appended object and leave the sphere, so the count goes
    // from 2 back to 1. If the import had recorded several steps, one undo would not be enough.
    Window()->GetSceneUIContext()->GetActionHistory()->Undo(false);
    EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
}

TEST_F(LaunchPanelTest, AnAssetWithoutModelFilesGivesTheDownloadFailedBox)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    FakeAssetLibrary library;
    // The record now names the asset but lists no files, so the import stops before a download is
    // requested.
    library.bModel = false;
    AnalyticsRecorder recorder;
    ScriptedBoxes boxes;
    DoubleClickTheFirstTileOnceListed();
    Window()->OnVelto();
    EXPECT_TRUE(Window()->GetMainToolsContext()->GetScene()->GetObjects().empty());
    // One box for the whole attempt. The failed import has to report itself through a command as
    // well, and both are checked because neither implies the other.
    ASSERT_EQ(boxes.vAsked.size(), 1u);
    EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Fennic"));
    EXPECT_EQ(boxes.vAsked[0].sText, QStringLiteral("Oops..! Download failed. Supported model files may be broken..!!"));
    EXPECT_NE(std::find(recorder.vCommands.begin(), recorder.vCommands.end(), "Fennic.VeltoGallery.Import.Failed"),
              recorder.vCommands.end());
    EXPECT_TRUE(m_pPanel->isVisible()) << "the start dialog is back on the empty scene";
}

TEST_F(LaunchPanelTest, TexturesAreAskedAboutOnceUntilTheAnswerIsYes)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    Config* pConfig = Config::GetInstance();
    // The setting outlives the test, so its value is remembered here and put back at the end. It
    // is switched off first because a setting that is on would skip the question.
    const bool bBefore = pConfig->GetAlwaysImportTextures();
    pConfig->SetAlwaysImportTextures(false);
    FakeAssetLibrary library;
    // Lists a model file, number 10, and a texture, number 5. Their download paths are 7_10 and
    // 7_5, which is how the checks below tell whether the texture was fetched.
    library.sRecord = R"({"ASSET":{"ASSET_NAME":"Cube","MEDIA_TYPE":"3d",)"
                      R"("FILEFORMATS":{"FILEFORMAT":[{"ID":"119","FILEID":"10"}]},)"
                      R"("TEXTURESFILES":{"TEXTURESFILE":[{"ID":"5","NAME":"wood.png"}]}}})";
    {
        ScriptedBoxes boxes;
        // The answer is an index into the box's captions: with Yes and No in that order, 1 stands
        // for No and 0 for Yes.
        boxes.qAnswers = {1};  // "No"
        DoubleClickTheFirstTileOnceListed();
        Window()->OnVelto();
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Import texture?"));
        EXPECT_EQ(boxes.vAsked[0].vCaptions, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        EXPECT_FALSE(pConfig->GetAlwaysImportTextures());
        // The model is fetched after No as well; declining concerns the textures alone.
        EXPECT_TRUE(library.Asked("/Download/?id=7_10"));
        EXPECT_FALSE(library.Asked("/Download/?id=7_5")) << "no textures after No";
    }
    ASSERT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
    {
        ScriptedBoxes boxes;
        boxes.qAnswers = {0};  // "Yes"
        // The scene holds the model of the first part by now, so this one is appended. The
        // question has to come again, since No was not remembered.
        AppendTheFirstTileOnceListed();
        Window()->OnVelto();
        ASSERT_EQ(boxes.vAsked.size(), 1u) << "asked again after a No";
        EXPECT_TRUE(pConfig->GetAlwaysImportTextures()) << "Yes keeps textures on";
        EXPECT_TRUE(library.Asked("/Download/?id=7_5"));
    }
    pConfig->SetAlwaysImportTextures(bBefore);
}

TEST_F(LaunchPanelTest, AnAssetWithOnlyAnStlIsDownloadedUnderTheTilesName)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    FakeAssetLibrary library;
    // The one file listed has the id 20, and the library answers a path ending in _20 with STL
    // text.
    library.sRecord = R"({"ASSET":{"ASSET_NAME":"Cube","FILEFORMATS":{"FILEFORMAT":[{"ID":"197","FILEID":"20"}]}}})";
    ScriptedBoxes boxes;
    DoubleClickTheFirstTileOnceListed();
    Window()->OnVelto();
    EXPECT_TRUE(boxes.vAsked.empty());
    ASSERT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
    EXPECT_TRUE(library.Asked("/Download/?id=7_20"));
    // The file is looked for in the download folder of asset 7 under the asset's name, Cube, with
    // the ending that belongs to the format. The name does not come from the server's path, which
    // holds just ids.
    EXPECT_TRUE(QFileInfo::exists(kelGA::QMarketplaceManager::GetInstance()->GetDownloadFolder(QStringLiteral("7")) +
                                  QStringLiteral("/Cube.stl")));
}

TEST_F(LaunchPanelTest, AProjectOfOursFromMyProjectsBecomesTheCurrentOnlineProject)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    FakeAssetLibrary library;
    // Set before the dialog opens, so that the projects of the member are searched. They fill the
    // second list, which this test waits for.
    Window()->SetSignedIn(true);
    auto* pTimer = new QTimer;
    auto pTicks = std::make_shared<int>(0);
    // The same polling as for the gallery, written out because it watches the other list and has
    // to bring its tab to the front.
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pTicks] {
        QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
        QListWidget* pList = pDialog->findChild<QListWidget*>(QStringLiteral("myProjectsAssetlistWidget"));
        if (pList->count() == 0 && ++*pTicks < 500) {
            return;
        }
        pTimer->stop();
        pTimer->deleteLater();
        if (pList->count() == 0) {
            pDialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
            return;
        }
        // The projects are on the second tab, index 1, while the dialog opens on the first.
        pDialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
        // The page just came on top and is not laid out yet: the list's own
        // signal stands for the double-click.
        emit pList->itemDoubleClicked(pList->item(0));
    });
    pTimer->start(20);
    Window()->OnVelto();
    // Signed out again before the first ASSERT, which would return from the test and skip this
    // line on a failure.
    Window()->SetSignedIn(false);
    ASSERT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
    EXPECT_EQ(Window()->GetCurrentOnlineProjectId(), QStringLiteral("9"));
}

TEST_F(LaunchPanelTest, AFailedSearchShowsTheEmptyPanelAndReturnWhileOneRunsStartsNoOther)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    FakeAssetLibrary library;
    library.nSearchStatus = 500;
    auto pSeen = std::make_shared<std::pair<bool, QString>>();
    int nSearchesAfterReturns = -1;
    auto* pTimer = new QTimer;
    auto pTicks = std::make_shared<int>(0);
    // The lambda runs twice to completion. The first time, after the failed first page, it reads
    // the panel and presses Return; the second time, after the search this starts, it counts and
    // closes. The captured locals stay valid because OnVelto does not return before the dialog
    // closes.
    QObject::connect(pTimer, &QTimer::timeout, [&, pTimer, pTicks, pSeen] {
        QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
        // Waits while a search is running. In the second phase the counter starts far below zero,
        // so its limit of 500 is out of reach and the phase ends when the search does.
        if (QTOpenDialog::IsGallerySearchInFlight() && ++*pTicks < 500) {
            return;
        }
        // The counter's sign tells the phases apart: zero or more means that the panel has not
        // been read yet, and a large negative value is stored once it has.
        if (*pTicks >= 0) {
            // The failed first page: the empty panel and the count of tiles.
            pSeen->first = !pDialog->findChild<QWidget*>(QStringLiteral("galleryEmptyWidget"))->isHidden();
            pSeen->second = pDialog->findChild<QLabel*>(QStringLiteral("galleryResultsCount"))->text();
            // Return twice while the first search is on its way.
            QLineEdit* pText = pDialog->findChild<QLineEdit*>(QStringLiteral("searchText"));
            // The first key press starts a search and the second arrives while that one is
            // running. Both are sent within one call of this lambda, so no answer can be handled
            // in between them unless a key press does so itself.
            QTest::keyClick(pText, Qt::Key_Return);
            QTest::keyClick(pText, Qt::Key_Return);
            *pTicks = -1000000;
            return;
        }
        pTimer->stop();
        pTimer->deleteLater();
        // Counted when the second search has ended and before Cancel, so that a request sent late
        // by the second key press would have been recorded by the library.
        nSearchesAfterReturns = library.SearchCount();
        pDialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    pTimer->start(20);
    Window()->OnVelto();
    EXPECT_TRUE(pSeen->first);
    EXPECT_EQ(pSeen->second, QStringLiteral("0 results"));
    EXPECT_EQ(nSearchesAfterReturns, 2) << "the first page, then one search for the two presses";
}

// Accepts connections and answers each with bytes that are not TLS.
class NotTlsServer
{
public:
    NotTlsServer()
    {
        // Port 0 lets the system pick a free one, which Url then reads back. EXPECT is used
        // because ASSERT cannot return from a constructor.
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* pSocket = m_Server.nextPendingConnection()) {
                QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
                pSocket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
                // disconnectFromHost closes after the written bytes have been sent, so the client
                // does get the plain HTTP text in place of a handshake. The socket deletes itself
                // when the connection is down.
                pSocket->disconnectFromHost();
            }
        });
    }
    // The scheme is https although the server speaks plain text, so the client begins a handshake
    // and fails there, before any HTTP answer is looked at.
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_Server.serverPort()); }

private:
    QTcpServer m_Server;
};

// File > Import Velto against a library that fails in the ways networks do:
// the gallery says it could not reach the library, and why, instead of
// "We came up empty handed"; a library that found nothing still says that.
TEST_F(LaunchPanelTest, AGalleryThatCouldNotReachTheLibrarySaysSoAndWhyInsteadOfEmptyHanded)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager* pManager = kelGA::QMarketplaceManager::GetInstance();
    pManager->SetNetworkAvailabilityCheck([] { return true; });
    // Three settings of the shared manager are changed in the loop, so all three are kept here and
    // put back after it.
    const QString sApi = pManager->GetApiUrl();
    const QString sApiHttp = pManager->GetApiUrlHttp();
    const int nTimeout = pManager->GetRequestTimeout();
    // A well-formed page without assets. It is the valid answer of the first case and also the end
    // of the oversized one, where the size is then the sole reason to refuse it.
    const QByteArray sEmptyPage = R"({"ASSETS":{"ASSET":[]},"TOTAL_RESULT_COUNT":0})";
    struct Case
    {
        const char* pName;
        QByteArray sAnswer;  // empty: the server never answers
        bool bNotTls;
        const char* pText;   // the panel's text begins so
    };
    // Where the wording comes from the network library, the expected text stops after the colon,
    // because that part may differ. The oversized case sends 9 x 1024 x 1024 blanks before valid
    // JSON, which is above the 8 MB limit and would parse if it were read in full.
    const Case vCases[] = {
        {"nothing found", fc::test::HttpAnswer(200, sEmptyPage), false,
         "We came up empty handed. Please try searching again."},
        {"a server error", fc::test::HttpAnswer(500, "down"), false,
         "Could not reach the library: the server answered 500 Status"},
        {"a stalled server", QByteArray(), false, "Could not reach the library: it did not answer in time"},
        {"a reply cut short", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"ASSETS\":", false,
         "Could not reach the library: "},
        {"an answer that is not JSON", fc::test::HttpAnswer(200, "<html>busy</html>"), false,
         "Could not reach the library: its answer could not be read"},
        {"a flood", fc::test::HttpAnswer(200, QByteArray(9 * 1024 * 1024, ' ') + sEmptyPage), false,
         "Could not reach the library: the server's reply is larger than 8 MB"},
        {"a handshake that is not TLS", QByteArray(), true, "Could not reach the library: "},
    };
    QAction* pImportVelto = Window()->GetAction(MainWindow::ActImportVelto);
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        WaitUntil([] { return !QTOpenDialog::IsGallerySearchInFlight(); });
        fc::test::LocalHttpServer server;
        const QByteArray sAnswer = c.sAnswer;
        server.rawAnswer = [sAnswer](const fc::test::HttpRequest&) { return sAnswer; };
        // An empty answer marks the case where the server keeps the connection open and sends
        // nothing. The TLS case has an empty answer too, but its requests go to the other server.
        server.holdAnswer = [sAnswer](const fc::test::HttpRequest&) { return sAnswer.isEmpty(); };
        NotTlsServer notTls;
        // The search is steered through the second URL. The first one stays as it was, and each
        // pass brings a new server on a new port.
        pManager->SetApiUrls(sApi, c.bNotTls ? notTls.Url() : server.Url(""));
        // Only the servers that never finish their answer wait for the
        // timeout; the others answer well within it even on a busy machine.
        const bool bUnfinished = (sAnswer.isEmpty() && !c.bNotTls) || sAnswer.contains("Content-Length: 500");
        pManager->SetRequestTimeout(bUnfinished ? 500 : 8000);
        auto pSeen = std::make_shared<std::pair<bool, QString>>(false, QString());
        auto pTicks = std::make_shared<int>(0);
        auto* pTimer = new QTimer;
        QObject::connect(pTimer, &QTimer::timeout, [pTimer, pTicks, pSeen] {
            QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
            // The search ends by an answer, an error or the timeout, and the tick limit is a last
            // resort so that the dialog gets closed in any case.
            if (QTOpenDialog::IsGallerySearchInFlight() && ++*pTicks < 500) {
                return;
            }
            pTimer->stop();
            pTimer->deleteLater();
            // The label is looked up inside the empty panel, as its name is a general one that
            // other parts of the dialog might use too.
            QWidget* pEmpty = pDialog->findChild<QWidget*>(QStringLiteral("galleryEmptyWidget"));
            pSeen->first = !pEmpty->isHidden();
            pSeen->second = pEmpty->findChild<QLabel*>(QStringLiteral("label_9"))->text();
            pDialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        });
        pTimer->start(20);
        pImportVelto->trigger();
        EXPECT_TRUE(pSeen->first) << "the results panel shows";
        EXPECT_TRUE(pSeen->second.startsWith(QLatin1String(c.pText))) << pSeen->second.toStdString();
        // Converted to std::string so that the texts are compared and not the addresses of the two
        // literals.
        if (std::string(c.pName) != "nothing found") {
            EXPECT_FALSE(pSeen->second.contains(QLatin1String("empty handed")));
            // The text must go on after the common beginning, so a message without a reason fails
            // even in the cases whose expected text ends there.
            EXPECT_GT(pSeen->second.size(), static_cast<int>(std::strlen("Could not reach the library: ")));
        }
    }
    pManager->SetApiUrls(sApi, sApiHttp);
    pManager->SetRequestTimeout(nTimeout);
}

TEST_F(LaunchPanelTest, TheOnlineDialogsQueriesAreThePagesParameterLists)
{
    REQUIRE_DISPLAY();
    QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
    // The network is reported as missing while the filters change, so the dialog has no library to
    // ask and the queries are examined on their own.
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return false; });
    pDialog->findChild<QComboBox*>(QStringLiteral("galleryFilterCombobox"))->setCurrentIndex(3);
    // An ampersand and an equals sign would break the query apart if they were sent as typed. In
    // the keyword parameter they have to appear as %26 and %3D.
    pDialog->findChild<QLineEdit*>(QStringLiteral("searchText"))->setText(QStringLiteral("a&b=c"));
    const QStringList vGallery = pDialog->BuildGalleryQuery();
    EXPECT_EQ(vGallery, (QStringList{"page_size=15", "sort_order=desc", "page_num=1", "thumbnail_size=THUMB_256",
                                     "file_type_list =stl,obj", "file_type_ids=197,119", "display_filter=g",
                                     "sort_by=date", "content=premium", "keyword=a%26b%3Dc"}));
    // Building a query moves the page on: the first call gave page 1 and this second one gives
    // page 2, with nothing else changed. A call made just to look at the query therefore skips a
    // page.
    EXPECT_EQ(pDialog->BuildGalleryQuery()[2], QStringLiteral("page_num=2"));
    pDialog->findChild<QComboBox*>(QStringLiteral("myProjectsFilterCombobox"))->setCurrentIndex(2);
    EXPECT_EQ(pDialog->BuildMyProjectsQuery(),
              (QStringList{"file_type_ids=197,119", "file_type_list =stl,obj", "thumbnail_size=THUMB_256", "page_num=1",
                           "page_size=15", "sort_by=asset_name", "sort_order=asc"}));
    // The dialog is one shared instance, so the text and both filters are put back for the tests
    // that open it later.
    pDialog->findChild<QLineEdit*>(QStringLiteral("searchText"))->clear();
    pDialog->findChild<QComboBox*>(QStringLiteral("galleryFilterCombobox"))->setCurrentIndex(0);
    pDialog->findChild<QComboBox*>(QStringLiteral("myProjectsFilterCombobox"))->setCurrentIndex(0);
}



TEST_F(LaunchPanelTest, TheOnlineDialogAsksForOnePagePerArrivalAtTheListsEnd)
{
    REQUIRE_DISPLAY();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    FakeAssetLibrary library;
    // A full page, matching the page size of 15 that the dialog asks for, so that the list is long
    // enough to scroll and a next page makes sense.
    library.nSearchAssets = 15;
    int nBefore = -1;
    int nAfterArrival = -1;
    int nAfterGrowth = -1;
    int nTiles = -1;
    auto* pTimer = new QTimer;
    auto pStep = std::make_shared<int>(0);
    auto pTicks = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, [&, pTimer, pStep, pTicks] {
        QTOpenDialog* pDialog = QTOpenDialog::GetInstance();
        QListWidget* pList = pDialog->findChild<QListWidget*>(QStringLiteral("galleryAssetlistWidget"));
        QScrollBar* pBar = pList->verticalScrollBar();
        const bool bIdle = !QTOpenDialog::IsGallerySearchInFlight();
        ++*pTicks;
        // The first step starts when a page is listed, no search is running and the bar has a
        // range above 10, so that moving 5 back from the end is a real move. After 500 ticks it
        // goes on regardless, and the checks then fail instead of waiting forever.
        if (*pStep == 0 && (*pTicks > 500 || (bIdle && pList->count() >= 15 && pBar->maximum() > 10))) {
            // At the end, and scrolled about there while the page is on its way.
            nBefore = library.SearchCount();
            // Reaches the end, moves 5 back and reaches it again, without returning to the event
            // loop in between. The second arrival falls into the time when the page is still being
            // fetched and must not ask for another.
            pBar->setValue(pBar->maximum());
            pBar->setValue(pBar->maximum() - 5);
            pBar->setValue(pBar->maximum());
            *pStep = 1;
        } else if (*pStep == 1 && (*pTicks > 1000 || (bIdle && pList->count() >= 30))) {
            nAfterArrival = library.SearchCount();
            // Moving to the last step also sets the tick counter to 990, and that step waits until
            // it is above 1000. That is 11 ticks of 20 ms, about 220 ms in which a request caused
            // by the longer list would show up.
            nTiles = pList->count();
            *pStep = 2;
            *pTicks = 990;
        } else if (*pStep == 2 && *pTicks > 1000) {
            // The page made the list longer: that is no arrival at its end.
            nAfterGrowth = library.SearchCount();
            pTimer->stop();
            pTimer->deleteLater();
            pDialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        }
    });
    pTimer->start(20);
    Window()->OnVelto();
    ASSERT_GE(nBefore, 1);
    EXPECT_EQ(nAfterArrival, nBefore + 1) << "one page for one arrival at the end";
    // Two pages of 15 tiles. A third page, asked for because the list grew, would show in this
    // count or in the comparison below.
    EXPECT_EQ(nTiles, 30);
    EXPECT_EQ(nAfterGrowth, nAfterArrival);
}

// ---- the online save dialog ------------------------------------------------------------

// What one run of the save dialog gave the upload.
struct UploadCall
{
    // The order of the members follows the parameters of the upload hook, because the recording
    // lambda fills the structure from a braced list.
    QString sTitle;
    QString sTags;
    QString sDescription;
    bool bPublic = false;
    QString sThumbnail;
};

// Inside the save dialog's modal loop: the action on it (which must end the
// loop); the dialog is closed instead when none comes up. The watch ends with
// the returned timer, at the latest when the test does.
std::unique_ptr<QTimer> OnTheSaveDialog(const std::function<void(QTSaveDialog*)>& action)
{
    // The caller has to keep the returned timer for as long as the dialog may appear. Dropping it
    // ends the watch, and a save dialog that came up afterwards would stay in its modal loop.
    auto pTimer = std::make_unique<QTimer>();
    auto pTicks = std::make_shared<int>(0);
    QTimer* pRaw = pTimer.get();
    QObject::connect(pRaw, &QTimer::timeout, [pRaw, pTicks, action] {
        // The cast gives null while no modal widget is up and also while another kind is, so a
        // message box is not taken for the save dialog.
        auto* pDialog = qobject_cast<QTSaveDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr && ++*pTicks <= 500) {
            return;
        }
        // Stopped before the action runs. Pressing Save can spin the event loop again, and a
        // further tick there would start the action a second time inside itself.
        pRaw->stop();
        if (pDialog != nullptr) {
            action(pDialog);
        } else if (QWidget* pOther = QApplication::activeModalWidget()) {
            // After the waiting time some other modal window may be what blocks the test, so that
            // one is closed to let the blocked call return.
            pOther->close();
        }
    });
    pTimer->start(20);
    return pTimer;
}

void FillSaveDialog(QTSaveDialog* pDialog, const QString& sTitle, const QString& sTags, const QString& sDescription)
{
    pDialog->findChild<QLineEdit*>(QStringLiteral("Project_Title"))->setText(sTitle);
    pDialog->findChild<QLineEdit*>(QStringLiteral("Tags"))->setText(sTags);
    pDialog->findChild<QTextEdit*>(QStringLiteral("Description"))->setPlainText(sDescription);
}

QPushButton* SaveDialogButton(QTSaveDialog* pDialog, const char* pName)
{
    return pDialog->findChild<QPushButton*>(QLatin1String(pName));
}

// Every vertex of the scene's meshes, in order.
std::vector<float> ScenePositions(MainWindow* pWindow)
{
    std::vector<float> vPositions;
    for (const auto& pObject : pWindow->GetMainToolsContext()->GetScene()->GetObjects()) {
        // Scene objects of other kinds give null here and are skipped, so the result describes the
        // meshes alone.
        const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject);
        if (pMesh == nullptr) {
            continue;
        }
        const xgm::VFTriangleMesh& mesh = *pMesh->GetSurface()->GetMesh();
        Wm4::Vector3f vPosition;
        // Vertex ids can have gaps, so the loop runs up to the highest id and asks for each
        // whether it exists. Two results are equal when the same meshes hold the same coordinates
        // in the same order, which the cancel test uses to show that saving moved nothing.
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (mesh.IsVertex(v)) {
                mesh.GetVertex(v, vPosition);
                vPositions.insert(vPositions.end(), {vPosition.X(), vPosition.Y(), vPosition.Z()});
            }
        }
    }
    return vPositions;
}

TEST_F(LaunchPanelTest, TheSaveDialogCleansItsTextsAndRefusesATitleLeftEmpty)
{
    REQUIRE_DISPLAY();
    const QString sRefused = QStringLiteral(
        "Please name your file before proceeding and avoid special characters. It can be useful to also add tags and "
        "descriptions to better organize your work");
    // The table fixes what cleaning takes out. "Cup-2 (final)!" is sent as "Cup2 final", and an en
    // dash and an umlaut survive while an em dash goes. A title that has nothing left after
    // cleaning is refused, but blanks count as a title. A description of two dots is cleaned away
    // and sent as the word empty.
    const struct
    {
        const char* pTitle;
        const char* pTags;
        const char* pDescription;
        const char* pClicks;  // the visibility buttons clicked, in order
        bool bRefused;
        const char* pSentTitle;
        const char* pSentTags;
        const char* pSentDescription;
        bool bPublic;
    } cases[] = {
        {"Cup-2 (final)!", "mug tea", "A cup; for \"tea\".", "", false, "Cup2 final", "mug tea", "A cup for tea", true},
        {"[a]{b}<c>\u00abd\u00bb/e\\f'g", "", "", "", false, "abcdefg", "empty", "empty", true},
        {"~`@#$%^&*_+=|:", "x", "y", "", true, "", "", "", true},
        {"!?.,;", "tags", "text", "Private", true, "", "", "", false},
        {"   ", "a,b,c", "..", "Private", false, "   ", "abc", "empty", false},
        {"Tasse f\u00fcr Tee \u2013 2", "#3d_print", "a\u2014b", "Private Public", false, "Tasse f\u00fcr Tee \u2013 2",
         "3dprint", "ab", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pTitle);
        std::vector<UploadCall> vCalls;
        // The hook takes the place of the real upload and records its arguments. Returning true
        // reports success, on which the dialog closes by itself.
        QTSaveDialog::SetUpload([&vCalls](const QString& sTitle, const QString& sTags, const QString& sDescription,
                                          bool bPublic, const QString& sThumbnail) {
            vCalls.push_back({sTitle, sTags, sDescription, bPublic, sThumbnail});
            return true;
        });
        ScriptedBoxes boxes;
        bool bOpenAfterSave = false;
        // Set up before the dialog runs, since ExecWithThumbnail blocks until the action below has
        // ended it. The variable has to live until then.
        const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
            FillSaveDialog(pDialog, QString::fromUtf8(c.pTitle), QString::fromUtf8(c.pTags),
                           QString::fromUtf8(c.pDescription));
            // The button names are separated by blanks and clicked in that order, so "Private
            // Public" ends as public and shows that the last choice counts.
            for (const QString& sButton : QString::fromLatin1(c.pClicks).split(' ', Qt::SkipEmptyParts)) {
                QTest::mouseClick(pDialog->findChild<QRadioButton*>(sButton), Qt::LeftButton);
            }
            QTest::mouseClick(SaveDialogButton(pDialog, "Save"), Qt::LeftButton);
            // Still open after Save means that the title was refused. The message box has been
            // answered by then, because the click returns after the handler has finished.
            bOpenAfterSave = pDialog->isVisible();
            if (bOpenAfterSave) {
                // The line edit must hold the text as typed and not its cleaned form, so that the
                // user can correct it.
                EXPECT_EQ(pDialog->findChild<QLineEdit*>(QStringLiteral("Project_Title"))->text(),
                          QString::fromUtf8(c.pTitle))
                    << "what was typed stays";
                QTest::mouseClick(SaveDialogButton(pDialog, "Cancel"), Qt::LeftButton);
            }
        });
        QTSaveDialog::Create()->ExecWithThumbnail(QString());
        // The hook refers to vCalls of this pass, so it is removed before that vector goes out of
        // scope.
        QTSaveDialog::SetUpload(nullptr);
        EXPECT_EQ(bOpenAfterSave, c.bRefused);
        if (c.bRefused) {
            EXPECT_TRUE(vCalls.empty()) << "nothing is uploaded";
            ASSERT_EQ(boxes.vAsked.size(), 1u);
            EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Fennic"));
            EXPECT_EQ(boxes.vAsked[0].sText, sRefused);
            EXPECT_EQ(boxes.vAsked[0].vCaptions, QStringList{QStringLiteral("Ok")});
            continue;
        }
        EXPECT_TRUE(boxes.vAsked.empty());
        ASSERT_EQ(vCalls.size(), 1u);
        EXPECT_EQ(vCalls[0].sTitle, QString::fromUtf8(c.pSentTitle));
        EXPECT_EQ(vCalls[0].sTags, QString::fromUtf8(c.pSentTags));
        EXPECT_EQ(vCalls[0].sDescription, QString::fromUtf8(c.pSentDescription));
        EXPECT_EQ(vCalls[0].bPublic, c.bPublic);
    }
}

// Opens the sample model and lets the library take requests.
class OnlineSaveTest : public LaunchPanelTest
{
protected:
    void SetUp() override
    {
        LaunchPanelTest::SetUp();
        if (!fc::test::HasDisplay()) {
            return;
        }
        // The sample is written before it is opened, and the window then has an object. Online
        // saving needs one, as it does nothing on an empty scene.
        WriteSampleModel("sphere.obj");
        Window()->OnOpenFile_Sphere();
        kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
        // Signed in by flag alone, without a session from the library, which is enough for the
        // save commands to go ahead without a sign-in view.
        Window()->SetSignedIn(true);
    }
    void TearDown() override
    {
        // Done while the window still exists and before the base class removes it. Calling
        // Window() later would build a new one.
        if (fc::test::HasDisplay()) {
            Window()->SetCurrentOnlineProjectId(QString());
            Window()->SetSignedIn(false);
            Window()->SetSessions(QString(), QString());
            // The test keyring is shared by the cases of this program, so the pair is taken out. A
            // later case could otherwise find itself restored to a signed-in state or fail its
            // check that nothing is stored.
            fc::test::Keyring().Remove(QStringLiteral("User/Session"));
            fc::test::Keyring().Remove(QStringLiteral("User/SecureSession"));
        }
        LaunchPanelTest::TearDown();
    }
};

TEST_F(OnlineSaveTest, SaveAsACopyShowsTheThumbnailOverTheRestoredViewAndCancelUploadsNothing)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    const std::vector<float> vBefore = ScenePositions(Window());
    ASSERT_FALSE(vBefore.empty());
    Config* pConfig = Config::GetInstance();
    QSize thumbnail;
    QSize imageBox;
    // Both flags start with the value that would be wrong, so the test cannot pass on them if the
    // watch has not looked at the dialog.
    bool bGrid = false;
    bool bTransparent = true;
    const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
        const QLabel* pImage = pDialog->findChild<QLabel*>(QStringLiteral("Image"));
        imageBox = pImage->size();
        // The ReturnByValue overload gives the pixmap itself, so there is no pointer that could be
        // null for a label without a picture.
        thumbnail = pImage->pixmap(Qt::ReturnByValue).size();
        bGrid = pConfig->GetDrawGrid();
        bTransparent = pConfig->GetDrawTransparentBackground();
        FillSaveDialog(pDialog, QStringLiteral("Kept"), QString(), QString());
        QTest::mouseClick(SaveDialogButton(pDialog, "Cancel"), Qt::LeftButton);
    });
    QAction* pCopy = Window()->GetAction(MainWindow::ActSaveCopyToVelto);
    ASSERT_TRUE(pCopy->isEnabled());
    pCopy->trigger();
    EXPECT_EQ(imageBox, QSize(150, 150));
    EXPECT_FALSE(thumbnail.isEmpty()) << "the rendered scene is shown";
    // The picture is scaled to fit the 150 x 150 label with its proportions kept: one side reaches
    // 150 and the other may be shorter, as in 150 x 100.
    EXPECT_TRUE(thumbnail.width() == 150 || thumbnail.height() == 150) << thumbnail.width() << "x" << thumbnail.height();
    EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 150);
    EXPECT_TRUE(bGrid) << "the view is back before the dialog asks";
    EXPECT_FALSE(bTransparent);
    // The common prefix covers creating, adding files and publishing in one check.
    EXPECT_TRUE(library.RequestsTo("/Fennic/").empty()) << "Cancel uploads nothing";
    EXPECT_EQ(ScenePositions(Window()), vBefore);
    EXPECT_TRUE(Window()->GetCurrentOnlineProjectId().isEmpty());
}

TEST_F(OnlineSaveTest, SaveSendsThePartsArgumentsAndAFailedUploadKeepsTheDialog)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    // The create request fails on the first try. The action below changes this to 200 between the
    // two clicks on Save, both made in the same open dialog.
    library.nCreateStatus = 500;
    ScriptedBoxes boxes;
    bool bOpenAfterFailure = false;
    const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
        FillSaveDialog(pDialog, QStringLiteral("Bracket (v2)"), QStringLiteral("desk, lamp"),
                       QStringLiteral("Prints flat."));
        QTest::mouseClick(pDialog->findChild<QRadioButton*>(QStringLiteral("Private")), Qt::LeftButton);
        QTest::mouseClick(SaveDialogButton(pDialog, "Save"), Qt::LeftButton);
        // The tags field must still show the comma that was typed, although the cleaned form
        // without it is what was sent.
        bOpenAfterFailure = pDialog->isVisible() &&
                            pDialog->findChild<QLineEdit*>(QStringLiteral("Tags"))->text() == QStringLiteral("desk, lamp");
        // The service answers again: the same fields go once more.
        library.nCreateStatus = 200;
        QTest::mouseClick(SaveDialogButton(pDialog, "Save"), Qt::LeftButton);
    });
    Window()->GetAction(MainWindow::ActSaveToVelto)->trigger();
    EXPECT_TRUE(bOpenAfterFailure) << "a failed upload loses nothing typed";
    ASSERT_EQ(boxes.vAsked.size(), 1u);
    EXPECT_EQ(boxes.vAsked[0].sText, QStringLiteral("Oops...! Something went wrong. Failed to save asset."));
    EXPECT_FALSE(QApplication::activeModalWidget() != nullptr &&
                 qobject_cast<QTSaveDialog*>(QApplication::activeModalWidget()) != nullptr);

    const std::vector<fc::test::HttpRequest> vCreate = library.RequestsTo("/Fennic/v1/CreateAsset");
    // One request from the failed try and one from the repeated one. The checks below read the
    // second, at index 1, since that is the one that led to a project.
    ASSERT_EQ(vCreate.size(), 2u);
    const QUrlQuery form(QString::fromUtf8(vCreate[1].sBody));
    // The form values are the cleaned texts: the parentheses of the title, the comma of the tags
    // and the full stop of the description are gone.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), QStringLiteral("Bracket v2"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("tags"), QUrl::FullyDecoded), QStringLiteral("desk lamp"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("description"), QUrl::FullyDecoded), QStringLiteral("Prints flat"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded), QStringLiteral("Fennic"));
    // The metadata travels in the request's URL, while the single fields are in the body, so the
    // two are parsed from different places. The text is compared literally, which fixes the order
    // and spacing of its entries too.
    const QUrlQuery query(QUrl(QString::fromUtf8(vCreate[1].sPath)));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("metadata"), QUrl::FullyDecoded),
              QStringLiteral("{ \"title\": \"Bracket v2\",\"description\": \"Prints flat\",\"tags\": \"desk lamp\","
                             "\"category\": \"Fennic\",\"software\": \"FENNIC_DESKTOP_PC\",\"version\": \"3.0.0\"}"));
    // Both belong to the second try. The first one ended at the create request, before a file was
    // sent, or there would be more.
    EXPECT_EQ(library.RequestsTo("/v1/Upload").size(), 2u) << "the mesh and the thumbnail";
    const std::vector<fc::test::HttpRequest> vPublish = library.RequestsTo("/Fennic/v1/PublishAsset");
    ASSERT_EQ(vPublish.size(), 1u);
    EXPECT_TRUE(vPublish[0].sPath.contains("assetId=a77&gallery=false")) << "Private is not in the gallery";
    EXPECT_EQ(Window()->GetCurrentOnlineProjectId(), QStringLiteral("a77")) << "the new project is the current one";
}

TEST_F(OnlineSaveTest, SaveToVeltoGoesOverTheCurrentProjectWithoutAsking)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    // The record exists but lists no files, which is enough to tell the window that the project is
    // still online.
    library.assetRecord = [](const QByteArray&) {
        return fc::test::HttpAnswer(200, R"({"ASSET":{"FILEFORMATS":{"FILEFORMAT":[]}}})");
    };
    Window()->SetCurrentOnlineProjectId(QStringLiteral("a77"));
    ScriptedBoxes boxes;
    bool bAsked = false;
    // No dialog is expected. The watch is there so that one that does come up is noticed and
    // cancelled instead of blocking the test.
    const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
        bAsked = true;
        QTest::mouseClick(SaveDialogButton(pDialog, "Cancel"), Qt::LeftButton);
    });
    Window()->GetAction(MainWindow::ActSaveToVelto)->trigger();
    EXPECT_FALSE(bAsked);
    EXPECT_TRUE(boxes.vAsked.empty());
    EXPECT_TRUE(library.RequestsTo("/Fennic/v1/CreateAsset").empty());
    EXPECT_EQ(library.RequestsTo("/Fennic/v1/GetModelForAsset").size(), 1u) << "the old files go first";
    const std::vector<fc::test::HttpRequest> vFiles = library.RequestsTo("/Fennic/v1/AddModelFile");
    // One mesh is added under the id the project already has, and no asset is created, so the
    // project keeps its identity.
    ASSERT_EQ(vFiles.size(), 1u);
    EXPECT_TRUE(vFiles[0].sPath.contains("assetId=a77"));
    EXPECT_EQ(library.RequestsTo("/Fennic/v1/AddAssetThumbnail").size(), 1u);
    EXPECT_EQ(Window()->GetCurrentOnlineProjectId(), QStringLiteral("a77"));
}


// The upload's metadata as the create request carried it.
QString SentMetadata(const fc::test::HttpRequest& request)
{
    // The metadata is a query parameter of the request's path. FullyDecoded turns the percent
    // codes back, so the result is the JSON text as it was composed.
    return QUrlQuery(QUrl(QString::fromUtf8(request.sPath)))
        .queryItemValue(QStringLiteral("metadata"), QUrl::FullyDecoded);
}

TEST_F(OnlineSaveTest, ACopyNamesItsParentOnlyWhileTheParentIsOnline)
{
    REQUIRE_DISPLAY();
    // The id given to the new asset is a77. It becomes the current project unless the parent is
    // still online: in the last row the window stays on a5, and the copy names a5 as its parent.
    const struct
    {
        const char* pCurrent;  // the current online project before the copy
        bool bParentOnline;
        const char* pParentEntry;  // what the metadata ends with
        const char* pCurrentAfter;
    } cases[] = {
        {"", false, "\"version\": \"3.0.0\"}", "a77"},
        {"a5", false, "\"version\": \"3.0.0\"}", "a77"},
        {"a5", true, "\"version\": \"3.0.0\", \"parentAssetId\":\"a5\"}", "a5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pCurrent) + (c.bParentOnline ? " online" : " gone"));
        FakeAssetLibrary library;
        const bool bParentOnline = c.bParentOnline;
        library.assetRecord = [bParentOnline](const QByteArray& sId) {
            // The handler gets the rest of the path after the asset prefix, which may include a
            // query, so the id is compared by its beginning. The state is copied into the lambda
            // above because the loop variable refers to the table.
            return sId.startsWith("a5") && bParentOnline ? fc::test::HttpAnswer(200, R"({"ASSET":{}})")
                                                         : fc::test::HttpAnswer(404, "none");
        };
        Window()->SetCurrentOnlineProjectId(QString::fromLatin1(c.pCurrent));
        ScriptedBoxes boxes;
        const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
            FillSaveDialog(pDialog, QStringLiteral("Copy"), QStringLiteral("t"), QStringLiteral("d"));
            QTest::mouseClick(SaveDialogButton(pDialog, "Save"), Qt::LeftButton);
        });
        Window()->GetAction(MainWindow::ActSaveCopyToVelto)->trigger();
        EXPECT_TRUE(boxes.vAsked.empty());
        const std::vector<fc::test::HttpRequest> vCreate = library.RequestsTo("/Fennic/v1/CreateAsset");
        ASSERT_EQ(vCreate.size(), 1u);
        // Checking the end of the text shows both outcomes: with a parent the extra entry follows
        // the version, and without one the version closes the object.
        EXPECT_TRUE(SentMetadata(vCreate[0]).endsWith(QString::fromLatin1(c.pParentEntry)))
            << SentMetadata(vCreate[0]).toStdString();
        EXPECT_EQ(Window()->GetCurrentOnlineProjectId(), QString::fromLatin1(c.pCurrentAfter));
        EXPECT_EQ(library.RequestsTo("/Fennic/v1/PublishAsset").size(), 1u);
    }
}

TEST_F(OnlineSaveTest, ANewlineInTheDescriptionKeepsTheMetadataValidJson)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    ScriptedBoxes boxes;
    // A real picture is written because the upload is called directly, without the dialog that
    // would render one.
    const QString sThumbnail = fc::test::TemporaryRoot() + QStringLiteral("/lamp-thumbnail.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(sThumbnail));
    // Going past the dialog also goes past its cleaning, so the line break and the quotes reach
    // the metadata as they are. JSON does not allow either unescaped inside a string.
    ASSERT_TRUE(Window()->UploadToMarketplace(QStringLiteral("Lamp"), QStringLiteral("desk"),
                                              QStringLiteral("two\nlines \"quoted\""), true, sThumbnail));
    EXPECT_TRUE(boxes.vAsked.empty());
    const std::vector<fc::test::HttpRequest> vCreate = library.RequestsTo("/Fennic/v1/CreateAsset");
    ASSERT_EQ(vCreate.size(), 1u);
    QJsonParseError error;
    const QJsonDocument metadata = QJsonDocument::fromJson(SentMetadata(vCreate[0]).toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << SentMetadata(vCreate[0]).toStdString();
    // Parsing gives back the original text, so the escapes were not just valid but lost nothing
    // either.
    EXPECT_EQ(metadata.object().value(QStringLiteral("description")).toString(),
              QStringLiteral("two\nlines \"quoted\""));
}

TEST_F(OnlineSaveTest, SaveOverAProjectGoneOnlineAsksForANewOne)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    // The library no longer knows the project, which the window has to find out before it removes
    // files or creates anything.
    library.assetRecord = [](const QByteArray&) { return fc::test::HttpAnswer(404, "none"); };
    Window()->SetCurrentOnlineProjectId(QStringLiteral("a5"));
    bool bAsked = false;
    // Starts with a text that is no id, so an empty value afterwards can come just from reading it
    // while the dialog was up.
    QString sCurrentWhileAsked = QStringLiteral("unset");
    const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
        bAsked = true;
        sCurrentWhileAsked = Window()->GetCurrentOnlineProjectId();
        QTest::mouseClick(SaveDialogButton(pDialog, "Cancel"), Qt::LeftButton);
    });
    Window()->GetAction(MainWindow::ActSaveToVelto)->trigger();
    EXPECT_TRUE(bAsked);
    EXPECT_TRUE(sCurrentWhileAsked.isEmpty());
    EXPECT_TRUE(library.RequestsTo("/Fennic/v1/GetModelForAsset").empty()) << "nothing is removed";
    EXPECT_TRUE(library.RequestsTo("/Fennic/v1/CreateAsset").empty());
}

// Boxes that also note whether the wait cursor and the busy dialog were gone
// when each box came up.
class BusyCheckingBoxes : public ScriptedBoxes
{
public:
    explicit BusyCheckingBoxes(MainWindow* pWindow) : m_pWindow(pWindow) {}
    int Run(const fc::ModalBoxRequest& request) override
    {
        // Noted before the box is answered, so it describes the moment the user would see it. Qt
        // returns null for the override cursor when none is set. The entries line up with those of
        // vAsked.
        vBusyGone.push_back(QApplication::overrideCursor() == nullptr && m_pWindow->GetProgressDialog() == nullptr);
        return ScriptedBoxes::Run(request);
    }
    std::vector<bool> vBusyGone;

private:
    MainWindow* m_pWindow;
};

TEST_F(OnlineSaveTest, EveryFailedStepSaysSoWithNothingBusyLeftAndTheProjectKept)
{
    REQUIRE_DISPLAY();
    // A row names the request that fails and, where there is one, a request that belongs to a
    // later step. The first three rows create a project and the last three go over the existing
    // a77, which takes a different series of requests.
    const struct
    {
        const char* pFailing;  // the request that fails
        const char* pCurrent;  // the current online project (empty: a new one)
        const char* pNotAsked;  // a later request that must not come
    } cases[] = {
        {"/v1/Upload", "", "/Fennic/v1/PublishAsset"},
        {"/Fennic/v1/AddAssetThumbnail", "", "/Fennic/v1/PublishAsset"},
        {"/Fennic/v1/PublishAsset", "", nullptr},
        {"/Fennic/v1/GetModelForAsset", "a77", "/v1/Upload"},
        {"/Fennic/v1/AddModelFile", "a77", "/Fennic/v1/AddAssetThumbnail"},
        {"/Fennic/v1/AddAssetThumbnail", "a77", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pFailing) + " over '" + c.pCurrent + "'");
        FakeAssetLibrary library;
        library.assetRecord = [](const QByteArray&) {
            return fc::test::HttpAnswer(200, R"({"ASSET":{"FILEFORMATS":{"FILEFORMAT":[]}}})");
        };
        // Just this prefix fails, and the steps before it succeed, so the failure happens in the
        // middle of the upload with the busy state already set.
        library.vFailing = {c.pFailing};
        Window()->SetCurrentOnlineProjectId(QString::fromLatin1(c.pCurrent));
        BusyCheckingBoxes boxes(Window());
        bool bKept = false;
        const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
            FillSaveDialog(pDialog, QStringLiteral("Hook"), QStringLiteral("wall"), QStringLiteral("Holds a coat"));
            QTest::mouseClick(SaveDialogButton(pDialog, "Save"), Qt::LeftButton);
            // Stays false for a save over an existing project, where the dialog does not appear.
            // It is therefore checked for new projects alone.
            bKept = pDialog->isVisible() &&
                    pDialog->findChild<QLineEdit*>(QStringLiteral("Project_Title"))->text() == QStringLiteral("Hook");
            QTest::mouseClick(SaveDialogButton(pDialog, "Cancel"), Qt::LeftButton);
        });
        Window()->GetAction(MainWindow::ActSaveToVelto)->trigger();
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sText, QStringLiteral("Oops...! Something went wrong. Failed to save asset."));
        // The one entry says that neither the wait cursor nor the progress dialog was up when the
        // box came. The two checks after it make sure that they did not return later.
        EXPECT_EQ(boxes.vBusyGone, std::vector<bool>{true});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(Window()->GetProgressDialog(), nullptr);
        if (*c.pCurrent == '\0') {
            EXPECT_TRUE(bKept) << "what was typed stays for another try";
        }
        if (c.pNotAsked != nullptr) {
            EXPECT_TRUE(library.RequestsTo(c.pNotAsked).empty());
        }
        // In the row where publishing fails, the asset has been created already, and still its id
        // must not become the current project.
        EXPECT_EQ(Window()->GetCurrentOnlineProjectId(), QString::fromLatin1(c.pCurrent));
    }
}

// ---- the account: signing in, the kept session, signing out, account pages ------------

// The menu item so named in any of the menu bar's menus (null when none).
QAction* AccountMenuItem(MainWindow* pWindow, const QString& sText)
{
    // Looks through the menus directly on the bar and not into submenus, and compares the whole
    // text. Call it again after signing in or out, as the account menu changes and an earlier
    // action may be gone.
    for (QAction* pMenuAction : pWindow->menuBar()->actions()) {
        if (pMenuAction->menu() == nullptr) {
            continue;
        }
        for (QAction* pItem : pMenuAction->menu()->actions()) {
            if (pItem->text() == sText) {
                return pItem;
            }
        }
    }
    return nullptr;
}

const QString kSession = QStringLiteral("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}");

TEST_F(OnlineSaveTest, AnAcceptedSessionIsKeptInTheKeyringAndSignsInAgainAtStart)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    Window()->SetSignedIn(false);
    QStringList vBusyTexts;
    // The member record is requested while the busy dialog is up, so this is the moment to read
    // its label. The pointer is tested first because the request could also come without a dialog.
    library.onRequest = [&](const QByteArray& sPath) {
        if (sPath == "/API/v1/Member" && Window()->GetProgressDialog() != nullptr) {
            vBusyTexts.append(Window()->GetProgressDialog()->findChild<QLabel*>(QStringLiteral("ProgressLabel"))->text());
        }
    };
    // The service is asked first whether it accepts the pair. After that the member record is
    // read, the pair is stored and the menus change, all before the call returns.
    Window()->OnLoginSessionReceived(kSession, QStringLiteral("s3cure"));
    EXPECT_TRUE(Window()->IsSignedIn());
    EXPECT_EQ(vBusyTexts, QStringList{QStringLiteral("Gathering user information...")});
    EXPECT_EQ(Window()->GetProgressDialog(), nullptr);
    EXPECT_EQ(kelGA::QMarketplaceManager::GetInstance()->GetSession(), kSession);
    QString sKept;
    ASSERT_EQ(fc::test::Keyring().Read(QStringLiteral("User/Session"), sKept), fc::ICredentialStore::Result::Ok);
    EXPECT_EQ(sKept, kSession);
    ASSERT_EQ(fc::test::Keyring().Read(QStringLiteral("User/SecureSession"), sKept), fc::ICredentialStore::Result::Ok);
    EXPECT_EQ(sKept, QStringLiteral("s3cure"));
    {
        QFile file(fc::OpenApplicationSettings()->fileName());
        // The settings file may not exist yet, and then there is nothing that could contain the
        // pair, so a failure to open it is no error.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray sText = file.readAll();
            EXPECT_FALSE(sText.contains("s3cure")) << "never in the settings file";
            EXPECT_FALSE(sText.contains("0a1b2c3d"));
        }
    }
    EXPECT_NE(AccountMenuItem(Window(), QStringLiteral("Sign Out")), nullptr) << "the account menu is the member's";

    // The next start: the window's state brings the pair back from the
    // keyring, and the service still takes it.
    Window()->SetSessions(QString(), QString());
    Window()->SetSignedIn(false);
    fc::fcUserData::GetInstance()->Reset();
    // Restoring takes two steps in this order: the window state reads the pair from the keyring,
    // and RestoreLoginSession then has the service confirm it. The session is back after the first
    // step, but signed in follows from the second.
    Window()->RestoreWindowState();
    EXPECT_EQ(Window()->GetSession(), kSession);
    vBusyTexts.clear();
    Window()->RestoreLoginSession();
    EXPECT_TRUE(Window()->IsSignedIn());
    EXPECT_EQ(vBusyTexts, QStringList{QStringLiteral("Gathering user information...")});
    EXPECT_EQ(fc::fcUserData::GetInstance()->GetDisplayName(), QStringLiteral("Ann Lee"));
    EXPECT_NE(AccountMenuItem(Window(), QStringLiteral("Sign Out")), nullptr);
}

TEST_F(OnlineSaveTest, ASessionTheServiceRejectsIsNeitherKeptNorRestored)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    // The service answers both validity flags with false. The pair is well formed, so the refusal
    // comes from the service and not from a check of its shape.
    library.bSessionValid = false;
    Window()->SetSignedIn(false);
    // Handed over by a page: nothing changes, nothing is stored.
    Window()->OnLoginSessionReceived(kSession, QStringLiteral("planted"));
    EXPECT_FALSE(Window()->IsSignedIn());
    EXPECT_TRUE(Window()->GetSession().isEmpty());
    EXPECT_TRUE(fc::test::Keyring().Entries().count(QStringLiteral("User/Session")) == 0);
    // The pair is refused before the member record is requested, so nothing about the member is
    // fetched for a session that does not hold.
    EXPECT_TRUE(library.RequestsTo("/API/v1/Member").empty()) << "no member record is read for it";
    EXPECT_EQ(Window()->GetProgressDialog(), nullptr);

    // Stored by an earlier run, then refused: both fields emptied, the menu
    // bar left as it was.
    Window()->SetSessions(kSession, QStringLiteral("old"));
    const QList<QAction*> vMenusBefore = Window()->menuBar()->actions();
    Window()->RestoreLoginSession();
    EXPECT_TRUE(Window()->GetSession().isEmpty());
    EXPECT_TRUE(Window()->GetSecureSession().isEmpty());
    EXPECT_FALSE(Window()->IsSignedIn());
    // Compares the action pointers, so a menu bar that was rebuilt with the same entries would be
    // noticed as well.
    EXPECT_EQ(Window()->menuBar()->actions(), vMenusBefore);
}

TEST_F(OnlineSaveTest, SignOutLeavesAnAnonymousSessionThatIsNotKept)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    Window()->SetSignedIn(false);
    Window()->OnLoginSessionReceived(kSession, QStringLiteral("s3cure"));
    ASSERT_TRUE(Window()->IsSignedIn());
    // Looked up after signing in, because this item is not in the menu of a signed-out window.
    QAction* pSignOut = AccountMenuItem(Window(), QStringLiteral("Sign Out"));
    ASSERT_NE(pSignOut, nullptr);
    ASSERT_TRUE(pSignOut->isEnabled());
    pSignOut->trigger();
    EXPECT_FALSE(Window()->IsSignedIn());
    // Signing out asks the service for a new anonymous session. The window and the shared manager
    // both have to take it over, so that later requests do not go out with the member's.
    EXPECT_EQ(Window()->GetSession(), QStringLiteral("guest-1"));
    EXPECT_TRUE(Window()->GetSecureSession().isEmpty());
    EXPECT_EQ(kelGA::QMarketplaceManager::GetInstance()->GetSession(), QStringLiteral("guest-1"));
    EXPECT_TRUE(fc::fcUserData::GetInstance()->GetDisplayName().isEmpty());
    EXPECT_EQ(fc::test::Keyring().Entries().count(QStringLiteral("User/Session")), 0u);
    EXPECT_EQ(fc::test::Keyring().Entries().count(QStringLiteral("User/SecureSession")), 0u);
    EXPECT_EQ(AccountMenuItem(Window(), QStringLiteral("Sign Out")), nullptr);
    EXPECT_NE(AccountMenuItem(Window(), QStringLiteral("Sign In")), nullptr);
    // The anonymous session is not kept at close either.
    Window()->SaveWindowState();
    EXPECT_EQ(fc::test::Keyring().Entries().count(QStringLiteral("User/Session")), 0u);
}

TEST_F(OnlineSaveTest, SavingWhileSignedOutAsksToSignInAndAClosedSignInEndsSilently)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    Window()->SetSignedIn(false);
    for (const MainWindow::ActionId eAction : {MainWindow::ActSaveToVelto, MainWindow::ActSaveCopyToVelto}) {
        SCOPED_TRACE(static_cast<int>(eAction));
        ScriptedBoxes boxes;
        bool bAsked = false;
        const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
            bAsked = true;
            QTest::mouseClick(SaveDialogButton(pDialog, "Cancel"), Qt::LeftButton);
        });
        Window()->GetAction(eAction)->trigger();
        // The save command returns with the sign-in view open, unlike the save dialog, which
        // blocks. The test can therefore look at the view and close it from outside.
        QPointer<QDialog> pView = Window()->GetLoginView();
        ASSERT_NE(pView, nullptr);
        EXPECT_TRUE(pView->isVisible());
        pView->close();
        // The view is deleted after its close and not within it, so the test waits for the
        // QPointer to turn null before it goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pView.isNull(); }, 5000));
        // The second step is queued after the close.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(bAsked);
        EXPECT_TRUE(boxes.vAsked.empty());
        EXPECT_TRUE(library.RequestsTo("/Fennic/").empty());
    }

    // Without a network the box says so, and nothing opens.
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return false; });
    {
        ScriptedBoxes boxes;
        Window()->GetAction(MainWindow::ActSaveToVelto)->trigger();
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sText, QStringLiteral("Oops..! you are not connected to internet. Please check "
                                                        "your internet connectivity and try again later."));
        EXPECT_EQ(Window()->GetLoginView(), nullptr);
    }
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
}

TEST_F(OnlineSaveTest, ASignInDuringTheSaveGoesOnToTheSaveDialog)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    Window()->SetSignedIn(false);
    bool bAsked = false;
    // The save dialog comes up later, from the event loop, once the sign-in view is gone. The
    // watch is kept until the end of the test for that reason.
    const auto pWatch = OnTheSaveDialog([&](QTSaveDialog* pDialog) {
        bAsked = true;
        QTest::mouseClick(SaveDialogButton(pDialog, "Cancel"), Qt::LeftButton);
    });
    Window()->GetAction(MainWindow::ActSaveCopyToVelto)->trigger();
    QPointer<QDialog> pView = Window()->GetLoginView();
    ASSERT_NE(pView, nullptr);
    // What the sign-in view does on the page that hands over the session.
    Window()->OnLoginSessionReceived(kSession, QStringLiteral("s3cure"));
    // The session is handed over before the view closes. The close is what lets the waiting save
    // go on, and it then finds the member signed in.
    pView->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bAsked; }, 10000));
    EXPECT_TRUE(Window()->IsSignedIn());
}

TEST_F(LaunchPanelTest, TheEmptySceneSavesNothingOnline)
{
    REQUIRE_DISPLAY();
    ASSERT_FALSE(Window()->HasSceneObjects());
    // With the network reported as missing, a command that went on to check it would bring up a
    // box. No box therefore means that the empty scene ended the command before that.
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return false; });
    ScriptedBoxes boxes;
    Window()->OnSaveToMarketPlace();
    Window()->OnSaveCopyToMarketPlace();
    EXPECT_TRUE(boxes.vAsked.empty()) << "not even the network is asked about";
    EXPECT_EQ(Window()->GetLoginView(), nullptr);
}

TEST_F(OnlineSaveTest, TheAccountPagesOpenInTheBrowserWithTheNameEncoded)
{
    REQUIRE_DISPLAY();
    Window()->SetApiBase(QStringLiteral("https://127.0.0.1:9"));
    Config::GetInstance()->SetLocale(QStringLiteral("en_US"));
    // The pages are reached through the login address, with the page wanted as its last parameter.
    // The base set above has to be the beginning of it, and the locale is shortened to its
    // language part.
    const QString sLogin =
        QStringLiteral("https://127.0.0.1:9/api/v2/login?afc=ZK9UV3&display=mobile&register=false&ssl=true&secure=1"
                       "&locale=en&relative_redirect_path=");
    fc::fcUserData* pUser = fc::fcUserData::GetInstance();
    pUser->SetUserId(QStringLiteral("42"));
    // A blank in the name becomes an underscore, and characters that have a meaning in a URL are
    // percent-encoded. Left as they are, the ampersand would start a new parameter and the number
    // sign would cut the address off.
    const struct
    {
        const char* pName;
        const char* pSlot;
        const char* pPath;
    } cases[] = {
        {"Ann Lee", "OnMyProjects", "/MyCorner/Ann_Lee-42/projects"},
        {"Ann Lee", "OnMore", "/MyCorner/Ann_Lee-42/profile"},
        {"A&B #1?x", "OnMyProjects", "/MyCorner/A%26B_%231%3Fx-42/projects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pName) + " " + c.pSlot);
        pUser->SetDisplayName(QString::fromUtf8(c.pName));
        fc::test::UrlCatcher urls;
        // The slot is called by its name, since the table holds names. A name that is no slot
        // makes the call return false.
        ASSERT_TRUE(QMetaObject::invokeMethod(Window(), c.pSlot));
        ASSERT_EQ(urls.vOpened.size(), 1u);
        EXPECT_EQ(urls.vOpened[0].toString(QUrl::FullyEncoded), sLogin + QLatin1String(c.pPath));
        // The decoded parameter must give back the whole path, which shows that no part of the
        // name was taken for another parameter. The last piece comes from section: for
        // /MyCorner/x-42/projects the fields counted from 0 put projects at 3.
        EXPECT_EQ(QUrlQuery(urls.vOpened[0]).queryItemValue(QStringLiteral("relative_redirect_path"),
                                                           QUrl::FullyDecoded),
                  QStringLiteral("/MyCorner/") + QString::fromUtf8(c.pName).replace(' ', '_') + "-42/" +
                      QString::fromLatin1(c.pPath).section('/', 3))
            << "the name stays inside the redirect path";
    }
    // The user data is shared by the process, so the name and id set here are cleared before the
    // part without a network.
    pUser->Reset();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return false; });
    ScriptedBoxes boxes;
    fc::test::UrlCatcher urls;
    Window()->OnMyProjects();
    Window()->OnGoPremium();
    EXPECT_TRUE(urls.vOpened.empty());
    EXPECT_EQ(boxes.vAsked.size(), 2u) << "each says there is no network";
}


// ---- the online gallery pane -----------------------------------------------------------

// A gallery page of assets numbered from the page (page 2: 200, 201, ...).
QByteArray GalleryPage(int nPage, int nAssets)
{
    QByteArray sPage = R"({"ASSETS":{"ASSET":[)";
    for (int i = 0; i < nAssets; ++i) {
        // The id is made of the page and the position, so pages of up to 100 assets do not
        // overlap: page 1 starts at 100 and its third asset is 102.
        const QByteArray sId = QByteArray::number(nPage * 100 + i);
        sPage += QByteArray(i > 0 ? "," : "") + R"({"ASSET_ID":")" + sId + R"(","ASSET_NAME":"Asset )" + sId +
                 R"(","ARTIST_NAME":"Maker","FAVORITE_COUNT":"3","COMMENT_COUNT":"1","DOWNLOAD_COUNT":"9",)"
                 R"("ARTIST_AVATAR":""})";
    }
    return fc::test::HttpAnswer(200, sPage + "]}}");
}

// The gallery's search requests' page numbers, in order.
std::vector<int> GalleryPagesAsked(const FakeAssetLibrary& library)
{
    std::vector<int> vPages;
    for (const fc::test::HttpRequest& request : library.RequestsTo("/API/v1/Search")) {
        // The open dialog uses the same search path with another filter, so its requests are left
        // out here. The number is read after the last equals sign, the same way the library reads
        // it.
        if (request.sPath.contains("display_filter=f")) {
            vPages.push_back(request.sPath.mid(request.sPath.lastIndexOf('=') + 1).toInt());
        }
    }
    return vPages;
}

// The thumbnail workers have asked for every tile's record (the library
// answers that there is none, so the built-in pictures stay).
void WaitForThumbnailLookups(const FakeAssetLibrary& library, size_t nTiles)
{
    // Waits for at least as many record requests as there are tiles. Tests call it at their end so
    // that the workers have sent their requests before the library goes away.
    WaitUntil([&] { return library.RequestsTo("/API/v1/Asset/").size() >= nTiles; });
}

// Whether the widget shows the image, scaled to the size, at the offset.
bool ShowsImageAt(QWidget* pWidget, const char* pImage, const QPoint& offset, const QSize& size)
{
    const QImage shown = pWidget->grab().toImage();
    // Scaled the way the widget is expected to do it, without smoothing, so that single pixels can
    // be compared for equality. A missing resource gives a null image and counts as not shown.
    const QImage expected = QImage(QLatin1String(pImage)).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (expected.isNull()) {
        return false;
    }
    // Two sample points, the middle and one off both axes. For a size of 128 x 128 they are 64,64
    // and 32,25, so a picture that is shifted or scaled differently is likely to differ at one of
    // them.
    for (const QPoint& at : {QPoint(size.width() / 2, size.height() / 2), QPoint(size.width() / 4, size.height() / 5)}) {
        if (shown.pixelColor(offset + at) != expected.pixelColor(at)) {
            return false;
        }
    }
    return true;
}

TEST_F(LaunchPanelTest, TheGalleryButtonShowsThePaneOverTheViewAtTheCanvasSize)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    library.galleryPage = [](int nPage) { return GalleryPage(nPage, 3); };
    // The library knows no records here, so no thumbnail arrives and the tiles keep their built-in
    // pictures.
    library.assetRecord = [](const QByteArray&) { return fc::test::HttpAnswer(404, "none"); };
    m_pPanel->ShowOverView(false);
    ShowForEditing(true);
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    fc::QToolbarButton* pButton = pUI->GetGalleryButton();
    ASSERT_NE(pButton, nullptr);
    ASSERT_TRUE(pButton->isEnabled());
    const size_t nObjects = Window()->GetMainToolsContext()->GetScene()->GetObjects().size();
    pButton->click();
    auto* pGallery = qobject_cast<QGalleryWidget*>(pUI->GetGalleryPanel());
    ASSERT_NE(pGallery, nullptr);
    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    // The pane is given the viewport's size after it appears, so both conditions are waited for
    // together.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pGallery->isVisible() && pGallery->size() == pViewport->size(); }, 5000));
    ASSERT_NE(pGallery->graphicsProxyWidget(), nullptr) << "the pane lies over the 3D view";
    EXPECT_EQ(pGallery->graphicsProxyWidget()->pos(), QPointF(0, 0));
    EXPECT_EQ(GalleryPagesAsked(library), std::vector<int>{1});
    ASSERT_EQ(pGallery->GetTiles(1).size(), 3u);
    EXPECT_EQ(pGallery->GetAssetView()->GetTitleLabel()->text(), QStringLiteral("Asset 100")) << "the first asset";

    // Import in the detail view does nothing yet.
    const auto otherRequests = [&library] {
        // Leaves out the asset records, which thumbnail workers may request at any moment. The
        // rest of the requests stand still unless the pane itself asks for something, so this
        // count can be compared before and after.
        return library.server.vRequests.size() - library.RequestsTo("/API/v1/Asset/").size();
    };
    const size_t nRequests = otherRequests();
    QTest::mouseClick(pGallery->GetAssetView()->GetImportButton(), Qt::LeftButton);
    EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), nObjects);

    // Away and back: the same pane, its page not asked for again.
    pUI->ClearPanel();
    EXPECT_FALSE(pGallery->isVisible());
    pButton->click();
    EXPECT_EQ(qobject_cast<QGalleryWidget*>(pUI->GetGalleryPanel()), pGallery);
    EXPECT_TRUE(pGallery->isVisible());
    // The page list has not grown, so the second visit showed the tiles that were already loaded.
    EXPECT_EQ(GalleryPagesAsked(library), std::vector<int>{1});
    EXPECT_EQ(otherRequests(), nRequests) << "Import and the second visit asked for nothing";
    WaitForThumbnailLookups(library, 3);
    pUI->ClearPanel();
    pUI->ShowActionBar(true);
}

TEST_F(LaunchPanelTest, TheGalleryLaysItselfOutForTheCanvasAndCutsLongNames)
{
    REQUIRE_DISPLAY();
    QGalleryWidget gallery(nullptr);
    // The properties column takes 240 in each row. At 1031 wide the grid gets the remaining 791
    // and the detail view nothing; from 1032 on the detail view appears, with 240 + 230 + 562 =
    // 1032. At 1500 the sum is 240 + 690 + 570. The content is 10 narrower than the grid.
    const struct
    {
        QSize canvas;
        int nGrid;
        int nContent;
        QSize detail;
    } cases[] = {
        {QSize(1031, 700), 791, 781, QSize(0, 0)},
        {QSize(1032, 700), 230, 220, QSize(562, 700)},
        {QSize(1500, 900), 690, 680, QSize(570, 900)},
        {QSize(800, 600), 560, 550, QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.canvas.width()) + "x" + std::to_string(c.canvas.height()));
        gallery.resizeForCanvas(c.canvas);
        EXPECT_EQ(gallery.GetScrollArea()->width(), c.nGrid);
        EXPECT_EQ(gallery.GetScrollArea()->height(), c.canvas.height());
        EXPECT_EQ(gallery.GetContentWidget()->width(), c.nContent);
        EXPECT_EQ(gallery.GetAssetView()->size(), c.detail);
        EXPECT_EQ(gallery.GetPropertiesView()->width(), 240);
        EXPECT_EQ(gallery.size(), c.canvas) << "the three parts fill the canvas";
    }

    const QString sLong = QStringLiteral("Articulated dragon with forty-two moving parts");
    auto pLong = std::make_shared<kelGA::AssetInformation>(1);
    pLong->SetName(sLong);
    pLong->SetArtistName(QStringLiteral("Somebody with a long studio name"));
    auto pShort = std::make_shared<kelGA::AssetInformation>(2);
    pShort->SetName(QStringLiteral("Cup"));
    QGalleryPaneAsset longTile(pLong, &gallery, nullptr);
    QGalleryPaneAsset shortTile(pShort, &gallery, nullptr);
    // Character 0x2026 is the single ellipsis character. The width is measured with the label's
    // own font and includes it, so the cut text as a whole has to fit into 100 pixels.
    for (const QLabel* pLabel : {longTile.GetNameLabel(), longTile.GetArtistLabel()}) {
        EXPECT_TRUE(pLabel->text().endsWith(QChar(0x2026))) << pLabel->text().toStdString();
        EXPECT_LE(pLabel->fontMetrics().horizontalAdvance(pLabel->text()), 100);
    }
    EXPECT_EQ(shortTile.GetNameLabel()->text(), QStringLiteral("Cup"));

    gallery.resizeForCanvas(QSize(1500, 900));
    gallery.show();
    gallery.OnButtonClicked(&longTile);
    QLabel* pTitle = gallery.GetAssetView()->GetTitleLabel();
    EXPECT_EQ(pTitle->text(), sLong) << "no ellipsis in the detail view";
    // Makes the width check below meaningful: a title that fitted into 300 pixels anyway would
    // pass without being cut.
    ASSERT_GT(pTitle->fontMetrics().horizontalAdvance(sLong), 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pTitle->width() > 0; }, 5000));
    EXPECT_LE(pTitle->width(), 300) << "cut at 300 pixels";
}

TEST_F(LaunchPanelTest, GalleryPagesComeOneAtATimeAndAFailedPageIsAskedForAgain)
{
    REQUIRE_DISPLAY();
    FakeAssetLibrary library;
    // Declared after the library, so it is destroyed first and the server is still there while the
    // pane shuts down.
    QGalleryWidget gallery(nullptr);
    bool bPageThreeFails = false;
    int nSearchesSeenFromInside = -1;
    library.galleryPage = [&](int nPage) {
        // The answer for page 2 is composed while the pane waits for it, so this call arrives in
        // the middle of a running request. Two searches are expected at that point, page 1 and
        // page 2 itself; a third would mean that the pane started page 3 early.
        if (nPage == 2) {
            // A second scroll to the end while this page is on its way.
            gallery.loadNextPage();
            nSearchesSeenFromInside = static_cast<int>(GalleryPagesAsked(library).size());
        }
        if (nPage == 3 && bPageThreeFails) {
            return fc::test::HttpAnswer(503, "busy");
        }
        return GalleryPage(nPage, 20);
    };
    library.assetRecord = [](const QByteArray&) { return fc::test::HttpAnswer(404, "none"); };
    // The smallest width that shows the detail view, with a grid 230 wide. So narrow a grid makes
    // 20 tiles a long list that can be scrolled.
    gallery.resizeForCanvas(QSize(1032, 600));
    gallery.SetCategory(1);
    // Checked without waiting, as the page has been fetched and its tiles made by the time
    // SetCategory returns.
    EXPECT_EQ(GalleryPagesAsked(library), std::vector<int>{1});
    ASSERT_EQ(gallery.GetTiles(1).size(), 20u);
    EXPECT_EQ(gallery.GetLoadedPages(1), 1);
    gallery.SetCategory(1);
    EXPECT_EQ(GalleryPagesAsked(library), std::vector<int>{1}) << "the shown category asks for nothing";
    EXPECT_EQ(gallery.GetTiles(1).size(), 20u);
    EXPECT_EQ(gallery.GetAssetView()->GetAsset(), gallery.GetTiles(1).front()->GetAsset());

    // Before their images arrive, tiles and the detail view show the built-in pictures.
    QGalleryPaneAsset* pFirst = gallery.GetTiles(1).front();
    gallery.show();
    QScrollBar* pBar = gallery.GetScrollArea()->verticalScrollBar();
    // The range of the scroll bar is known after the layout has run. The steps below need more
    // than the 100 pixels around the limit, so the test waits until there are over 200.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBar->maximum() > 200; }, 5000));
    EXPECT_TRUE(ShowsImageAt(pFirst, ":/default_model.png", QPoint(36, 10), QSize(128, 128)));
    EXPECT_TRUE(ShowsImageAt(pFirst, ":/default_avatar.png", pFirst->GetAvatarLabel()->pos(), QSize(32, 32)));
    EXPECT_TRUE(ShowsImageAt(gallery.GetAssetView(), ":/default_model.png", QPoint(20, 20), QSize(512, 512)));

    // One pixel outside the limit comes first and must ask for nothing; the next move, to exactly
    // 100 from the end, must ask for page 2.
    pBar->setValue(pBar->maximum() - 101);
    EXPECT_EQ(GalleryPagesAsked(library), std::vector<int>{1}) << "101 pixels from the end";
    pBar->setValue(pBar->maximum() - 100);
    EXPECT_EQ(GalleryPagesAsked(library), (std::vector<int>{1, 2})) << "100 pixels from the end";
    EXPECT_EQ(nSearchesSeenFromInside, 2) << "a scroll while a page is on its way asks for nothing";
    EXPECT_EQ(gallery.GetTiles(1).size(), 40u);
    EXPECT_EQ(gallery.GetLoadedPages(1), 2);

    bPageThreeFails = true;
    // Waits until the 20 tiles of page 2 have lengthened the list: 200 + 20 x 250 is 5200. Before
    // that, the maximum would still be the old one and the move below would not go to the new end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBar->maximum() > 200 + 20 * 250; }, 5000));
    pBar->setValue(pBar->maximum());
    EXPECT_EQ(GalleryPagesAsked(library), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gallery.GetLoadedPages(1), 2) << "a page that failed is not counted";
    EXPECT_EQ(gallery.GetTiles(1).size(), 40u);
    bPageThreeFails = false;
    // A scroll bar signals a change of value alone, and it already stands at the maximum. Moving
    // it one pixel back gives a new value that is still within 100 of the end, so the pane tries
    // page 3 again.
    pBar->setValue(pBar->maximum() - 1);
    EXPECT_EQ(GalleryPagesAsked(library), (std::vector<int>{1, 2, 3, 3})) << "the failed page is asked for again";
    EXPECT_EQ(gallery.GetLoadedPages(1), 3);
    EXPECT_EQ(gallery.GetTiles(1).size(), 60u);
    WaitForThumbnailLookups(library, 60);
}

}  // namespace
