// The help commands open the locale's help document from the application
// folder and the product's pages; what the desktop services would open is
// caught by URL handlers. With a tool running, tool help opens the tool's help
// window, once per title. The proxy banner shows once at a time.

#include <gtest/gtest.h>

#include <QDir>

#include <QApplication>
#include <QAuthenticator>
#include <QDesktopServices>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QObject>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "EventualAssert.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "ManagerTestUtil.h"
#include "UrlCatcher.h"
#include "WindowTestSupport.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QToolStatusText.h"
#include "qtui/UIManager.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"

namespace {

using fc::test::UrlCatcher;

using HelpCommandsTest = fc::test::WindowTest;

// Runs the window's help, link and proxy-banner commands and checks what they hand to the desktop
// or show on screen. Command tests walk tables of member pointers: a UrlCatcher made just before a
// call records the URLs it opens, and ScriptedBoxes records the message boxes for cases where
// nothing can be opened. Tool help is tried with a fake tool registered and activated through the
// scene's tool manager. The locale, the help_docs folder, the UI manager and the marketplace
// manager outlive a single test, so a test sets up what it relies on before the command and puts
// back what it swapped.
TEST_F(HelpCommandsTest, HelpDocumentsFollowTheLocale)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* pLocale;
        void (fc::MainWindow::*pCommand)();
        const char* pFile;
    };
    // ja_JP and zh_CN have their own shortcut files, named by a locale suffix, while fr_FR has
    // none and gets the plain hotkeys.pdf. en_US uses the plain name too, so printing3dinfo.pdf
    // and printing3dinfo_ja_JP.pdf come from the same command under two locales.
    const Case cases[] = {
        {"ja_JP", &fc::MainWindow::openKeyboardShortcutsDocument, "hotkeys_ja_JP.pdf"},
        {"zh_CN", &fc::MainWindow::openKeyboardShortcutsDocument, "hotkeys_zh_CN.pdf"},
        {"fr_FR", &fc::MainWindow::openKeyboardShortcutsDocument, "hotkeys.pdf"},
        {"en_US", &fc::MainWindow::open3DPrintingInfo, "printing3dinfo.pdf"},
        {"ja_JP", &fc::MainWindow::open3DPrintingInfo, "printing3dinfo_ja_JP.pdf"},
        // Without a running tool, tool help is the keyboard-shortcuts document.
        {"fr_FR", &fc::MainWindow::OnToolHelp, "hotkeys.pdf"},
    };
    fc::MainWindow* pWindow = Window();
    // The documents as a build installs them.
    const QString sFolder = xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("help_docs/");
    ASSERT_TRUE(QDir().mkpath(sFolder));
    // The files must exist before the first command runs, because a localised document that is
    // absent gives way to the default one. Without hotkeys_ja_JP.pdf on disk the first case would
    // open hotkeys.pdf and fail.
    for (const Case& c : cases) {
        fc::test::WriteTextFile(sFolder + QLatin1String(c.pFile), "%PDF-1.4\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pLocale) + " " + c.pFile);
        Config::GetInstance()->SetLocale(QLatin1String(c.pLocale));
        // Made anew for each case so that vOpened holds the URLs of this command alone; one
        // catcher around the loop would already hold two entries at the second case.
        UrlCatcher catcher;
        (pWindow->*c.pCommand)();
        // Stops the test before the element access below, which has no valid index 0 if nothing
        // was opened.
        ASSERT_EQ(catcher.vOpened.size(), 1u);
        const QUrl& url = catcher.vOpened[0];
        EXPECT_TRUE(url.isLocalFile());
        // Comparing the end of the path leaves the application folder free to differ between
        // machines. The leading slash and the full file name still tell hotkeys.pdf from
        // hotkeys_ja_JP.pdf.
        EXPECT_TRUE(url.toLocalFile().endsWith(QLatin1String("/help_docs/") + QLatin1String(c.pFile)))
            << url.toLocalFile().toStdString();
    }
}

// The counterpart of the OnToolHelp row in the table above: the same command, once a tool is
// active, must leave the desktop services alone.
TEST_F(HelpCommandsTest, ToolHelpWithARunningToolOpensNoDocument)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    const auto pManager = pWindow->GetSceneUIContext()->GetToolManager();
    fc::test::ToolSpec spec;
    auto pBuilder = std::make_shared<fc::test::FakeBuilder>(spec, nullptr);
    // The fake tool's type number is the key throughout: it is reserved, then given a builder, and
    // then used to activate the tool, so the three calls must agree on it and keep this order.
    pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(spec.nType));
    pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(spec.nType), pBuilder);
    // If activation failed, the window would have no running tool and OnToolHelp would take its
    // other branch and open the shortcuts document, so the test stops here.
    ASSERT_NE(pManager->ActivateTool(static_cast<unsigned int>(spec.nType), {}, nullptr, nullptr, false), nullptr);
    UrlCatcher catcher;
    pWindow->OnToolHelp();
    EXPECT_TRUE(catcher.vOpened.empty());
    pManager->CancelAllTools(false);
}

// Help texts of one tool type, as the help files would give them.
class FixedHelp : public fc::HelpDatabase
{
public:
    // Both texts are taken by value and moved into the members, so the object owns its strings and
    // does not depend on the caller's.
    FixedHelp(QString sTitle, QString sHelp) : m_sTitle(std::move(sTitle)), m_sHelp(std::move(sHelp)) {}
    // The type number is ignored, so whatever tool is asked about gets the same texts. The
    // returned reference points into this object and is valid only while the database lives.
    const QString& GetToolTitle(unsigned int) const override { return m_sTitle; }
    const QString& GetShortDescription(unsigned int) const override { return m_sTitle; }
    // An empty string here stands for a tool without a help page, which is how the "no page" case
    // is made.
    const QString& GetHelpText(unsigned int) const override { return m_sHelp; }

private:
    QString m_sTitle;
    QString m_sHelp;
};

TEST_F(HelpCommandsTest, ToolHelpWithARunningToolOpensItsHelpWindowOnce)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    fc::QToolStatusText* pStatus = pWindow->GetToolStatusText();
    // The status widget's own database is kept here because the loop replaces it for each case;
    // the last line of the test puts it back.
    const auto pSavedHelp = pStatus->GetHelpDatabase();
    const auto pManager = pWindow->GetSceneUIContext()->GetToolManager();
    fc::test::ToolSpec spec;
    pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(spec.nType));
    pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(spec.nType),
                                                 std::make_shared<fc::test::FakeBuilder>(spec, nullptr));
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    std::vector<std::string> vEvents;
    // The handler writes to vEvents by reference, so it has to be disconnected before that vector
    // goes out of scope.
    auto connection = kelGA::CommandSignal().Connect([&](const std::string& s) { vEvents.push_back(s); });

    struct Case {
        const char* pName;
        QString sTitle;
        QString sHelp;
        bool bOpens;
    };
    // A window is expected only when there is a real title and a page. "ToolTitle" is refused
    // although it comes with help text, and "Offset" is refused because its text is empty.
    const Case cases[] = {
        {"help page", QStringLiteral("Plane Cut"),
         QStringLiteral("<p style=\"font-size:medium\">Drag the plane.</p>"), true},
        {"placeholder title", QStringLiteral("ToolTitle"), QStringLiteral("<p>Help</p>"), false},
        {"no page", QStringLiteral("Offset"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The database is swapped before the tool is set on the status widget, so texts looked up
        // from then on belong to this case.
        pStatus->SetHelpDatabase(std::make_shared<FixedHelp>(c.sTitle, c.sHelp));
        const auto pTool =
            pManager->ActivateTool(static_cast<unsigned int>(spec.nType), {}, nullptr, nullptr, false);
        ASSERT_NE(pTool, nullptr);
        pStatus->SetTool(static_cast<unsigned int>(spec.nType), pTool);
        // Counted after the tool has started, so windows that activation itself may open are not
        // mistaken for the help window.
        const int nTopLevels = QApplication::topLevelWidgets().size();
        // Events sent during activation are dropped, which lets the check below demand exactly one
        // event from OnToolHelp.
        vEvents.clear();
        UrlCatcher catcher;
        pWindow->OnToolHelp();
        EXPECT_TRUE(catcher.vOpened.empty());
        // The event is expected in the refused cases as well: it records the request, not the
        // opening of a window.
        EXPECT_EQ(vEvents, std::vector<std::string>{"Fennic.Tooltip.PanelClicked"});
        QWidget* pHelp = pUI->FindHelpWindow(c.sTitle);
        EXPECT_EQ(pHelp != nullptr, c.bOpens);
        // One more top-level window for "Plane Cut" and none for the other two, which also catches
        // a window opened under a different title that FindHelpWindow would not find.
        EXPECT_EQ(QApplication::topLevelWidgets().size(), nTopLevels + (c.bOpens ? 1 : 0));
        if (pHelp != nullptr) {
            EXPECT_EQ(pHelp->windowTitle(), QStringLiteral("Fennic Help - ") + c.sTitle);
            EXPECT_EQ(pHelp->width(), 506);
            // The width is exact but the height has just an upper bound, since a short page may
            // need less room.
            EXPECT_LE(pHelp->height(), 600);
            const auto* pArea = qobject_cast<QScrollArea*>(pHelp);
            ASSERT_NE(pArea, nullptr);
            // The page was supplied with font-size:medium, so finding font-size:big in a label
            // shows that the text was rewritten on its way into the window. One such label is
            // enough, hence the running "or".
            bool bBigFont = false;
            for (const QLabel* pLabel : pArea->widget()->findChildren<QLabel*>()) {
                bBigFont = bBigFont || pLabel->text().contains(QLatin1String("font-size:big"));
            }
            EXPECT_TRUE(bBigFont);
            // A second request brings the same window back instead of a new one.
            pHelp->showMinimized();
            // The window was minimised first, so the cleared minimised flag below can come only
            // from this second request. The count is still measured from before the first one:
            // plus one, not plus two.
            pWindow->OnToolHelp();
            EXPECT_EQ(pUI->FindHelpWindow(c.sTitle), pHelp);
            EXPECT_EQ(QApplication::topLevelWidgets().size(), nTopLevels + 1);
            EXPECT_FALSE(pHelp->windowState() & Qt::WindowMinimized);
            pHelp->close();
        }
        // Ends this case's tool so that the next round activates its own from a state with none
        // running.
        pManager->CancelAllTools(false);
    }
    connection.Disconnect();
    pStatus->SetHelpDatabase(pSavedHelp);
}

// A document that is not installed is never opened silently: a localised
// one falls back to the default, and a missing default is reported.
TEST_F(HelpCommandsTest, MissingHelpDocumentsAreReportedOrFallBackToTheDefault)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    const QString sFolder = xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("help_docs/");
    // Clears documents left by a build or by another test. A leftover hotkeys_ja_JP.pdf would be
    // opened by the first case and hide the fallback. After this, hotkeys.pdf is the one document
    // in the folder.
    QDir(sFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sFolder));
    fc::test::WriteTextFile(sFolder + QStringLiteral("hotkeys.pdf"), "%PDF-1.4\n");
    const struct
    {
        const char* pLocale;
        void (fc::MainWindow::*pCommand)();
        const char* pOpened;  // null: nothing opened, a box instead
    } cases[] = {
        {"ja_JP", &fc::MainWindow::openKeyboardShortcutsDocument, "hotkeys.pdf"},
        {"en_US", &fc::MainWindow::openKeyboardShortcutsDocument, "hotkeys.pdf"},
        {"en_US", &fc::MainWindow::open3DPrintingInfo, nullptr},
        {"zh_CN", &fc::MainWindow::open3DPrintingInfo, nullptr},
    };
    // For ja_JP the shortcuts file with the suffix is absent, so hotkeys.pdf is opened. For zh_CN
    // neither the suffixed nor the plain printing3dinfo file exists, so the fallback fails too and
    // a box is expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pLocale);
        Config::GetInstance()->SetLocale(QLatin1String(c.pLocale));
        UrlCatcher catcher;
        fc::test::ScriptedBoxes boxes;
        (pWindow->*c.pCommand)();
        // The two outcomes exclude each other: an opened document must come without a box, and a
        // box without an opened document.
        if (c.pOpened != nullptr) {
            ASSERT_EQ(catcher.vOpened.size(), 1u);
            EXPECT_TRUE(catcher.vOpened[0].toLocalFile().endsWith(QLatin1String("/help_docs/") + c.pOpened));
            EXPECT_TRUE(boxes.vAsked.empty());
        } else {
            EXPECT_TRUE(catcher.vOpened.empty());
            ASSERT_EQ(boxes.vAsked.size(), 1u);
            EXPECT_EQ(boxes.vAsked[0].sHeading.toStdString(), "Help");
            // Matched without suffix or extension, so the text may name either the localised or
            // the default file.
            EXPECT_TRUE(boxes.vAsked[0].sText.contains(QStringLiteral("printing3dinfo")));
        }
    }
}

TEST_F(HelpCommandsTest, WebPagesOpenTheirPaths)
{
    REQUIRE_DISPLAY();
    struct Case {
        void (fc::MainWindow::*pCommand)();
        const char* pPath;
    };
    const Case cases[] = {
        {&fc::MainWindow::OnOpenOnlineHelp, "/fennic"},
        {&fc::MainWindow::OnOpenOnlineForum, "/forum/"},
        {&fc::MainWindow::OnOpenTwitter, "/fennic"},
        {&fc::MainWindow::OnOpenYouTube, "/fennic"},
    };
    for (const Case& c : cases) {
        UrlCatcher catcher;
        (Window()->*c.pCommand)();
        ASSERT_EQ(catcher.vOpened.size(), 1u);
        EXPECT_EQ(catcher.vOpened[0].scheme(), QLatin1String("https"));
        // path() leaves out the host and any query, so the page's whole path has to equal the
        // table entry, including the trailing slash of "/forum/".
        EXPECT_EQ(catcher.vOpened[0].path().toStdString(), c.pPath);
    }
}

// With no program on the desktop to open a page, document or mail (no
// xdg-open or browser on the path), every link says so in a box instead of
// doing nothing.
TEST_F(HelpCommandsTest, LinksWithNoProgramToOpenThemSaySo)
{
    REQUIRE_DISPLAY();
    const QString sFolder = xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("help_docs/");
    ASSERT_TRUE(QDir().mkpath(sFolder));
    // The document has to be present here, otherwise the shortcuts command would report a missing
    // file and not a missing program.
    fc::test::WriteTextFile(sFolder + QStringLiteral("hotkeys.pdf"), "%PDF-1.4\n");
    Config::GetInstance()->SetLocale(QStringLiteral("en_US"));
    const QString sEmpty = fc::test::NewTestFolder();
    const QByteArray path = sEmpty.toLocal8Bit();
    // PATH points to an empty folder, so a search for an opener finds nothing. The byte array is a
    // named variable because constData() points into it. These guards stay in scope for the whole
    // test, as the last command needs them too.
    fc::test::ScopedEnvironment noPath("PATH", path.constData());
    fc::test::ScopedEnvironment noBrowser("BROWSER", nullptr);
    fc::test::ScopedEnvironment noDefault("DEFAULT_BROWSER", nullptr);
    const struct
    {
        void (fc::MainWindow::*pCommand)();
        const char* pNamed;
    } cases[] = {
        {&fc::MainWindow::OnOpenOnlineHelp, "/fennic"},
        {&fc::MainWindow::OnOpenOnlineForum, "/forum/"},
        {&fc::MainWindow::OnEmailFeedback, "@"},
        {&fc::MainWindow::openKeyboardShortcutsDocument, "hotkeys.pdf"},
    };
    // No UrlCatcher is used in this test: a URL handler would take the link before the desktop
    // lookup, and that lookup is what has to fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pNamed);
        fc::test::ScriptedBoxes boxes;
        (Window()->*c.pCommand)();
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_TRUE(boxes.vAsked[0].sText.startsWith(QStringLiteral("No program was found to open")))
            << boxes.vAsked[0].sText.toStdString();
        EXPECT_TRUE(boxes.vAsked[0].sText.contains(QLatin1String(c.pNamed))) << boxes.vAsked[0].sText.toStdString();
    }
    // The offer to download the design program, taken, says so too.
    fc::test::ScriptedBoxes boxes;
    // The answer 0 accepts the offer in the first box. Opening the download page then fails and
    // raises the second, so two boxes are expected and index 1 holds the failure.
    boxes.qAnswers = {0};
    Window()->OnSendToVeltoDesign();
    ASSERT_EQ(boxes.vAsked.size(), 2u);
    EXPECT_TRUE(boxes.vAsked[1].sText.startsWith(QStringLiteral("No program was found to open")));
    EXPECT_TRUE(boxes.vAsked[1].sText.contains(QStringLiteral("/design")));
}

// Counts visible embedded widgets of whatever kind in the scene, not banners as such. Callers
// therefore take a count beforehand and compare the difference.
int BannerItems(fc::GraphicsViewScene3D* pScene)
{
    int n = 0;
    for (QGraphicsItem* pItem : pScene->items()) {
        if (auto* pProxy = dynamic_cast<QGraphicsProxyWidget*>(pItem); pProxy != nullptr && pProxy->isVisible()) {
            ++n;
        }
    }
    return n;
}

// While it lives, the machine counts as on a network (or not).
class NetworkAvailability
{
public:
    // The flag is captured by value, so the installed check holds no reference to this object.
    explicit NetworkAvailability(bool bAvailable)
    {
        kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([bAvailable] { return bAvailable; });
    }
    // Removes the check instead of restoring an earlier one, so two of these objects should not
    // overlap: the end of the first would clear the check for both.
    ~NetworkAvailability() { kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck(nullptr); }
};

TEST_F(HelpCommandsTest, OneProxyBannerAtATimeGoneAfterTenSeconds)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    // Must be a named object: an unnamed temporary would be destroyed at the end of this statement
    // and the check would be gone before the banner is requested.
    const NetworkAvailability network(true);
    fc::MainWindow* pWindow = Window();
    const int nBefore = BannerItems(pWindow->GetGraphicsViewScene());
    pWindow->ShowProxyNotification();
    // A QPointer turns null when its widget is deleted. That lets the test tell two moments apart:
    // the window letting go of the banner, and the banner's actual deletion.
    QPointer<QWidget> pFirst = pWindow->GetProxyNotification();
    ASSERT_NE(pFirst, nullptr);
    pWindow->ShowProxyNotification();
    EXPECT_EQ(pWindow->GetProxyNotification(), pFirst);
    EXPECT_EQ(BannerItems(pWindow->GetGraphicsViewScene()), nBefore + 1);

    // It slides out by itself after ten seconds and is then deleted.
    FC_ASSERT_EVENTUALLY(pWindow->GetProxyNotification() == nullptr, 20000);
    // Deletion may come after the window has dropped its pointer, so it gets a wait of its own.
    FC_ASSERT_EVENTUALLY(pFirst.isNull(), 5000);

    // A later request shows a new banner.
    pWindow->ShowProxyNotification();
    EXPECT_NE(pWindow->GetProxyNotification(), nullptr);
    // Dismissing by hand clears the window's pointer at once, unlike the timed exit above, which
    // has to be waited for.
    pWindow->OnDismissProxyNotif();
    EXPECT_EQ(pWindow->GetProxyNotification(), nullptr);
}

TEST_F(HelpCommandsTest, WithoutANetworkNoProxyBannerShows)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    const NetworkAvailability network(false);
    Window()->ShowProxyNotification();
    EXPECT_EQ(Window()->GetProxyNotification(), nullptr);
}

TEST_F(HelpCommandsTest, AProxyAskingForCredentialsGetsNoneOpensNoDialogAndShowsTheBannerOnce)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    const NetworkAvailability network(true);
    fc::MainWindow* pWindow = Window();
    kelGA::QMarketplaceManager* pMarket = kelGA::QMarketplaceManager::GetInstance();
    // Starts from true so that the false read after the two signals can be put down to the proxy's
    // request.
    pMarket->SetProxyAuthorized(true);
    const int nBefore = BannerItems(pWindow->GetGraphicsViewScene());

    // An access manager of the program, like the print services' or the
    // sign-in view's, meets a proxy that wants credentials, twice.
    QNetworkAccessManager manager;
    // Registration has to come before the signals, since it is what ties the marketplace manager
    // to this access manager.
    pMarket->RegisterNetworkAccessManager(&manager);
    QAuthenticator first;
    QAuthenticator second;
    // The signal is emitted by hand, so no proxy or connection is needed. Each request has its own
    // authenticator, which shows for both separately that no user or password was filled in.
    emit manager.proxyAuthenticationRequired(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("lan"), 3128),
                                             &first);
    emit manager.proxyAuthenticationRequired(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("lan"), 3128),
                                             &second);
    EXPECT_TRUE(first.user().isEmpty() && first.password().isEmpty());
    EXPECT_TRUE(second.user().isEmpty() && second.password().isEmpty());
    EXPECT_FALSE(pMarket->IsProxyAuthorized());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The banner is allowed to arrive later through the event loop, so it is waited for and not
    // read straight after the signals.
    FC_ASSERT_EVENTUALLY(pWindow->GetProxyNotification() != nullptr, 5000);
    QCoreApplication::processEvents();  // the second report, queued behind the first
    EXPECT_EQ(BannerItems(pWindow->GetGraphicsViewScene()), nBefore + 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    pWindow->OnDismissProxyNotif();
    // The marketplace manager is shared by the whole process, so the flag is set back to true for
    // the tests that follow.
    pMarket->SetProxyAuthorized(true);
}

}  // namespace

