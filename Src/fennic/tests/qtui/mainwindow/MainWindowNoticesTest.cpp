// The notice, feedback, about, update, hand-off and diagnostic commands of
// the main window: what they show, store, send and open. Web requests go to a
// server on 127.0.0.1, opened addresses to a URL catcher, boxes to a script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <string>

#include "EventualAssert.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "LocalHttpServer.h"
#include "ModalDriver.h"
#include "ProgramFolder.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "UrlCatcher.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/dialogs/fcAboutBox.h"
#include "qtui/dialogs/fcReportBugBox.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "qtui/dialogs/fcUpgradeDialog.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/UsageCaptureManager.h"
#include "sys/VeltoDesignLink.h"
#include "sys/fcLog.h"

namespace {

using fc::test::LocalHttpServer;
using fc::test::ModalDriver;
using fc::test::UrlCatcher;
// Earlier tests close main windows, which quits the application: the modal
// and local loops here need that cleared.
class NoticesTest : public fc::test::WindowTest
{
protected:
    // The base SetUp runs first, since the steps after it build on the state it leaves. The quit
    // flag is cleared only with a display, while usage capture is stopped in both cases.
    void SetUp() override
    {
        WindowTest::SetUp();
        if (fc::test::HasDisplay()) {
            fc::test::ClearPendingQuit();
        }
        // Usage capture is one per process and outlives the windows: an
        // earlier test that started it (File > "Start Reelcast" in a menu
        // walk) leaves it started on the recorder settings of its time, so
        // that this test's start would skip reading its own settings, find no
        // recorder and wait on the program's warning box.
        UsageCaptureManager::GetInstance()->Stop();
    }
};

// Makes a new folder under the temporary root and returns its path. The counter is shared by the
// whole process, so two calls with the same name still get different folders: a first call with
// "recorder" gives notices_1_recorder, and a second one gives notices_2_recorder.
QString NewFolder(const char* pName)
{
    static int s_nCount = 0;
    const QString sFolder = fc::test::TemporaryRoot() + QStringLiteral("/notices_%1_").arg(++s_nCount) +
                            QLatin1String(pName);
    QDir().mkpath(sFolder);
    return sFolder;
}

// Returns the first visible top-level widget that casts to T, or null when there is none. A null
// name accepts any object name, which is enough for a type with one window; a search for plain
// QWidget needs the name to tell windows apart. Hidden widgets are passed over, so a dialog that
// was merely hidden does not count as open.
template <class T>
T* FindTopLevel(const char* pObjectName = nullptr)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        auto* pFound = qobject_cast<T*>(pWidget);
        if (pFound != nullptr && pFound->isVisible() &&
            (pObjectName == nullptr || pFound->objectName() == QLatin1String(pObjectName))) {
            return pFound;
        }
    }
    return nullptr;
}

// Closes hidden about boxes as well as visible ones, unlike a search with FindTopLevel. The list
// is a copy, so closing a box does not disturb the loop.
void CloseAboutBoxes()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (qobject_cast<fcAboutBox*>(pWidget) != nullptr) {
            pWidget->close();
        }
    }
    // An object released with deleteLater() stays alive until its DeferredDelete event is
    // delivered. Sending these events here, for all receivers, removes such boxes before the next
    // case looks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(NoticesTest, TheUsageDataNoticeIsRecordedAsShownAndNeverChangesTheCollectionSetting)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pButton;  // null: closed through the window frame
        bool bCollecting;
        bool bAboutBoxOpens;
    };
    const Case cases[] = {
        {"AnalyticsNoticeOk", true, false},
        {"AnalyticsNoticeOk", false, false},
        {"AnalyticsNoticeLearnMore", true, true},
        {"AnalyticsNoticeLearnMore", false, true},
        {nullptr, false, false},
    };
    fc::MainWindow* pWindow = Window();
    for (const Case& c : cases) {
        // The inner block matters: QSettings writes its pending values at the latest when it is
        // destroyed, so the fresh file holds the unset flag before RestoreConfig is called below.
        SCOPED_TRACE(std::string(c.pButton ? c.pButton : "closed") + (c.bCollecting ? " collecting" : ""));
        {
            // A first start: the notice has not been shown.
            QSettings settings(fc::test::UseFreshSettingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Options/UserPreferenceForDataCollectionSet2"), false);
        }
        Config* pConfig = Config::GetInstance();
        pConfig->RestoreConfig();
        // Set after RestoreConfig, so that restoring cannot overwrite the case's value. The
        // assertion that follows also shows that choosing a collection value does not by itself
        // count as having seen the notice.
        pConfig->SetCollectingAnalyticsData(c.bCollecting);
        ASSERT_FALSE(pConfig->IsUserPreferenceForDataCollectionSet());
        QString sTitle, sText;
        // The driver must exist before the notice is opened, because the call that opens it
        // returns only after the notice has been answered. Title and text are copied out here,
        // since the notice need not exist any more when the checks below run.
        ModalDriver driver("AnalyticsNotice", [&](QWidget* pNotice) {
            sTitle = pNotice->windowTitle();
            sText = pNotice->findChild<QLabel*>(QStringLiteral("AnalyticsNoticeText"))->text();
            if (c.pButton != nullptr) {
                QTest::mouseClick(pNotice->findChild<QPushButton*>(QLatin1String(c.pButton)), Qt::LeftButton);
            } else {
                pNotice->close();
            }
        });
        pWindow->ShowAnalyticsConsentDialog();
        EXPECT_EQ(driver.nShown, 1);
        EXPECT_EQ(sTitle, QStringLiteral("Fennic"));
        EXPECT_TRUE(sText.startsWith(QStringLiteral("In order to improve our products")));
        EXPECT_TRUE(pConfig->IsUserPreferenceForDataCollectionSet());
        EXPECT_EQ(pConfig->GetCollectingAnalyticsData(), c.bCollecting);
        // Config() builds a second object instead of asking the singleton, so it can report true
        // only if the flag has reached the storage.
        EXPECT_EQ(Config().IsUserPreferenceForDataCollectionSet(), true);  // stored at once
        fcAboutBox* pAbout = FindTopLevel<fcAboutBox>();
        EXPECT_EQ(pAbout != nullptr, c.bAboutBoxOpens);
        if (pAbout != nullptr) {
            // Learn More has to open the about box scrolled down to the end of its content, which
            // is where the scroll bar's value equals its maximum.
            QScrollBar* pBar = pAbout->GetContentView()->verticalScrollBar();
            EXPECT_EQ(pBar->value(), pBar->maximum());
        }
        CloseAboutBoxes();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A notice left open as a modal widget would block the input of the next case.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(NoticesTest, TheAboutBoxShowsTheSettingsAndStoresAChangeAtOnce)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        bool bCollecting;
        bool bCheckUpdates;
    };
    // The two settings differ in both cases, so a box wired to the wrong setting would fail.
    // Clicking both boxes inverts them: {true, false} must be stored as {false, true}.
    const Case cases[] = {{true, false}, {false, true}};
    fc::MainWindow* pWindow = Window();
    for (const Case& c : cases) {
        Config::GetInstance()->SetCollectingAnalyticsData(c.bCollecting);
        Config::GetInstance()->SetCheckUpdatesAutomatically(c.bCheckUpdates);
        pWindow->OnShowAboutBox();
        // The QPointer turns null when the box is deleted, which is what the wait at the end of
        // the loop looks for. A plain pointer would keep its old address and could not show this.
        QPointer<fcAboutBox> pBox = FindTopLevel<fcAboutBox>();
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->windowTitle(), QStringLiteral("About Fennic"));
        // The running build is 11.0.544. The update tests below choose their version numbers
        // around it and need adjusting together with this line.
        EXPECT_EQ(pBox->findChild<QLabel*>(QStringLiteral("headerLabel3"))->text(), QStringLiteral("Version: 11.0.544"));
        EXPECT_FALSE(pBox->GetContentLabel()->text().contains(QStringLiteral("ERROR: ABOUT CONTENT MISSING")));
        auto* pCollection = pBox->findChild<QCheckBox*>(QStringLiteral("dataCollection"));
        auto* pUpdates = pBox->findChild<QCheckBox*>(QStringLiteral("checkUpdate"));
        EXPECT_EQ(pCollection->isChecked(), c.bCollecting);
        EXPECT_EQ(pUpdates->isChecked(), c.bCheckUpdates);
        pCollection->click();
        pUpdates->click();
        // A separate Config reads what was stored, while the box is still open. This proves that a
        // click is saved by itself and does not wait for the box to close.
        Config stored;
        EXPECT_EQ(stored.GetCollectingAnalyticsData(), !c.bCollecting);
        EXPECT_EQ(stored.GetCheckUpdatesAutomatically(), !c.bCheckUpdates);
        // The close button fades the box out, then it is gone.
        QTest::mouseClick(pBox->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
        FC_ASSERT_EVENTUALLY(pBox.isNull(), 5000);
    }
}

TEST_F(NoticesTest, FeedbackOpensAMailToSupport)
{
    REQUIRE_DISPLAY();
    // The catcher has to be in place before the command, so that the mail address is recorded here
    // and no mail program is started.
    UrlCatcher catcher;
    Window()->OnEmailFeedback();
    ASSERT_EQ(catcher.vOpened.size(), 1u);
    const QUrl& mail = catcher.vOpened[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(mail.path().contains(QLatin1Char('@')));
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject")), QStringLiteral("Feedback"));
    // FullyDecoded resolves all percent-encoded characters, so the body can be compared with the
    // plain text, including its spaces and brackets.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("[[ We love feedback, good or bad. Tell us everything! ]]"));
}

TEST_F(NoticesTest, TheLibraryTypeChoiceShowsTexturesPolygonsOrElseParts)
{
    REQUIRE_DISPLAY();
    // Pairs of chosen type and expected list. Types 1 and 2 keep their number, and anything else,
    // such as 5 or the negative -1, falls back to list 0.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {5, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        // Starting from list 2 makes the fallback visible: for type 5 the shown list has to move
        // from 2 to 0, and a command that ignored unknown types would leave it at 2.
        Window()->ShowLibraryList(2);
        Window()->OnCurrentLibraryTypeChanged(c.first);
        EXPECT_EQ(Window()->GetShownLibraryList(), c.second) << c.first;
    }
}

TEST_F(NoticesTest, PreferencesOpenOnTheFirstTabBlockingTheWindow)
{
    REQUIRE_DISPLAY();
    Window()->OnPreferences();
    // OnPreferences returns while the dialog is still open, so the checks can run on it directly,
    // without a modal driver. GetInstance gives access to the dialog that the command has shown.
    fcSettingsDialog* pDialog = fcSettingsDialog::GetInstance(Window());
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(pDialog->GetCurrentTab(), 0);
    // The dialog is application-modal and is shared through GetInstance, so leaving it visible
    // would block the windows of later tests.
    pDialog->hide();
}

TEST_F(NoticesTest, TheLogWindowShowsTheWholeHistory)
{
    REQUIRE_DISPLAY();
    // Printed before the window is opened, so the line can appear there only if the window loads
    // the earlier log and not just the lines that arrive while it is open.
    fcLog::Print("[NoticesTest] a line the log window must show\n");
    Window()->OnShowFennicLog();
    QPointer<QWidget> pLog = FindTopLevel<QWidget>("FennicLogWindow");
    ASSERT_NE(pLog, nullptr);
    auto* pText = pLog->findChild<QPlainTextEdit*>();
    ASSERT_NE(pText, nullptr);
    EXPECT_TRUE(pText->toPlainText().contains(QStringLiteral("[NoticesTest] a line the log window must show")));
    EXPECT_GE(pText->minimumWidth(), 600);
    EXPECT_GE(pText->minimumHeight(), 500);
    pLog->close();
}

// ---- usage capture ----------------------------------------------------------------

class CountingUsageClient : public fc::IUsageCaptureClient
{
public:
    void Initialize() override { ++nInitialized; }
    void Cleanup() override {}
    void ShowUtility() override { ++nShown; }
    void WaypointReached(fc::UsageWaypoint*) override {}
    fc::UsageWaypoint* ToolStarted(const std::wstring&, const fc::SettingValue&) override { return nullptr; }
    fc::UsageWaypoint* ToolFinished(fc::UsageWaypoint* p) override { return p; }
    fc::UsageWaypoint* DocumentOpened(const std::wstring&, const std::wstring&, const fc::SettingValue&) override
    {
        return nullptr;
    }
    fc::UsageWaypoint* DocumentSaved(const std::wstring&, const std::wstring&, const fc::SettingValue&) override
    {
        return nullptr;
    }
    fc::UsageWaypoint* ProductSettingChanged(const std::wstring&, const fc::SettingValue&,
                                             const fc::SettingValue&) override
    {
        return nullptr;
    }
    fc::UsageWaypoint* RegisterProduct(const std::wstring&, const std::wstring&, const std::wstring&,
                                       const std::wstring&) override
    {
        ++nRegistered;
        return nullptr;
    }
    fc::UsageWaypoint* ProductLanguage(fc::UsageWaypoint* p, const std::wstring&) override { return p; }

    int nInitialized = 0;
    int nShown = 0;
    int nRegistered = 0;
};

// Runs the start command twice with a counting client in place of the real one. The first run
// initializes and registers the product, and the second merely shows the recorder again, hence the
// counts 1, 1 and 2.
TEST_F(NoticesTest, UsageCaptureStartsOnceAndTheRecorderShowsEveryTime)
{
    REQUIRE_DISPLAY();
    CountingUsageClient client;
    UsageCaptureManager* pCapture = UsageCaptureManager::GetInstance();
    fc::IUsageCaptureClient* pPrevious = pCapture->SetClient(&client);
    fc::MainWindow* pWindow = Window();
    // This holds whatever tests ran before, because SetUp stops the capture that the process may
    // still have running.
    EXPECT_FALSE(pWindow->IsUsageCaptureStarted());
    pWindow->OnStartVorlog();
    pWindow->OnStartVorlog();
    EXPECT_TRUE(pWindow->IsUsageCaptureStarted());
    EXPECT_EQ(client.nInitialized, 1);
    EXPECT_EQ(client.nRegistered, 1);
    EXPECT_EQ(client.nShown, 2);
    // Capture is stopped while the local client is still set, and then the previous client is put
    // back. Without this the manager would keep a pointer to an object that ends with this test.
    // The checks above use EXPECT, so a failed one still reaches these lines.
    pCapture->Stop();
    pCapture->SetClient(pPrevious);
}

TEST_F(NoticesTest, OpeningAMeshSendsAFilesWaypointWithItsFolderToTheRecorder)
{
    REQUIRE_DISPLAY();
    // A stand-in recorder on a socket in a private folder, named by the
    // library's per-user setting.
    const QString sFolder = NewFolder("recorder");
    QFile::setPermissions(sFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString sSocket = sFolder + QStringLiteral("/recorder.sock");
    QSettings recorderSettings(QSettings::UserScope, QStringLiteral("Halvard"), QStringLiteral("Vorlog"));
    recorderSettings.setValue(QStringLiteral("IPC/Pipe"), sSocket);
    recorderSettings.setValue(QStringLiteral("IPC/PipeEvent"), sFolder + QStringLiteral("/recorder.event"));
    // Writes the values out at once, so that the capture library finds the socket's path when it
    // reads its settings at the start.
    recorderSettings.sync();
    QLocalServer recorder;
    // The socket must be listening before capture starts, or there would be nothing to connect to.
    ASSERT_TRUE(recorder.listen(sSocket));
    QByteArray received;
    QObject::connect(&recorder, &QLocalServer::newConnection, [&] {
        QLocalSocket* pSocket = recorder.nextPendingConnection();
        // Data may arrive in pieces that split a waypoint, so the pieces are appended to one
        // buffer and the waits below search the whole of it.
        QObject::connect(pSocket, &QLocalSocket::readyRead, [&received, pSocket] { received += pSocket->readAll(); });
    });

    const QString sModelFolder = NewFolder("opened");
    const QString sPath = sModelFolder + QStringLiteral("/cube.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}});
    UsageCaptureManager* pCapture = UsageCaptureManager::GetInstance();
    // Without a client of the test's own, the waypoints go to the recorder's socket, where the
    // waits below look for them.
    fc::IUsageCaptureClient* pPrevious = pCapture->SetClient(nullptr);
    fc::MainWindow* pWindow = Window();
    pWindow->OnStartVorlog();
    // Starting capture already sends a waypoint. Waiting for it shows that the connection works
    // before the mesh is opened, so a later timeout points to the opening and not to the
    // connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains("report:waypoint"); }, 10000));
    ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains("category=\"Files\""); }, 10000));
    // Cuts off what was received before the first Files category. The name and the folder must
    // therefore come with the opened file and cannot be matched in an earlier waypoint.
    const QByteArray files = received.mid(received.indexOf("category=\"Files\""));
    EXPECT_TRUE(files.contains("cube.stl"));
    EXPECT_TRUE(files.contains(QFileInfo(sModelFolder).absoluteFilePath().toUtf8())) << files.left(600).constData();
    pCapture->Stop();
    pCapture->SetClient(pPrevious);
    recorderSettings.remove(QStringLiteral("IPC"));
}

// ---- the update check ---------------------------------------------------------------

QByteArray VersionDocument(const char* pVersion, const char* pApplication = "fennic", const char* pFiles = "")
{
    return QByteArray("<?xml version=\"1.0\"?><halvard><application name=\"") + pApplication + "\"><version " +
           (pVersion ? QByteArray("build_number=\"") + pVersion + "\"" : QByteArray()) + "/><installer>" + pFiles +
           "</installer></application></halvard>";
}

// Runs one check against the server and waits for its answer.
fcUpgradeDialog::Page RunCheck(LocalHttpServer& server, bool bSilent)
{
    fcUpgradeDialog* pDialog = fcUpgradeDialog::GetInstance();
    pDialog->hideDialog();
    pDialog->ResetForNewRun();
    pDialog->SetDocumentUrl(server.Url("/s/current_version.xml"));
    pDialog->StartVersionCheck(bSilent);
    EXPECT_TRUE(pDialog->IsCheckRunning());
    EXPECT_TRUE(QTest::qWaitFor([pDialog] { return !pDialog->IsCheckRunning(); }, 10000));
    return pDialog->GetShownPage();
}

TEST_F(NoticesTest, TheVersionDocumentDecidesThePage)
{
    REQUIRE_DISPLAY();
    using P = fcUpgradeDialog::Page;
    struct Case
    {
        const char* pName;
        int nStatus;
        QByteArray body;
        // The page after a check by the user. The page of an automatic check is derived from it:
        // an update stays, and any other page becomes NoPage.
        P eManual;
        // The installer link expected after the manual check. It is empty when the document has no
        // usable file entry, even if the version itself is newer.
        const char* pLink;
    };
    const char* pWindows64 =
        "<file os=\"Windows\" platform=\"x64\" build_number=\"12.0.0\" link=\"https://dl.example/w64.exe\" name=\"w64\"/>";
    // Build numbers are compared part by part with 11.0.544: 10.9.999 is older because 10 is below
    // 11, whatever follows. Numbers without exactly three parts are no update, so "11.1" is
    // ignored although "11.1.0" is accepted. Without a version number the file entries decide: one
    // for 32-bit Windows is skipped, and one that names no system is taken. Unreadable XML counts
    // as up to date, but an empty or absent answer counts as no connection.
    const Case cases[] = {
        {"11.0.545", 200, VersionDocument("11.0.545"), P::UpdateAvailablePage, ""},
        {"11.1.0", 200, VersionDocument("11.1.0"), P::UpdateAvailablePage, ""},
        {"12.0.0", 200, VersionDocument("12.0.0"), P::UpdateAvailablePage, ""},
        {"11.0.544", 200, VersionDocument("11.0.544"), P::UpToDatePage, ""},
        {"11.0.543", 200, VersionDocument("11.0.543"), P::UpToDatePage, ""},
        {"10.9.999", 200, VersionDocument("10.9.999"), P::UpToDatePage, ""},
        {"two parts", 200, VersionDocument("11.1"), P::UpToDatePage, ""},
        {"four parts", 200, VersionDocument("11.0.544.1"), P::UpToDatePage, ""},
        {"another application", 200, VersionDocument("12.0.0", "other", pWindows64), P::UpToDatePage, ""},
        {"the file's build", 200, VersionDocument(nullptr, "fennic", pWindows64), P::UpdateAvailablePage,
         "https://dl.example/w64.exe"},
        {"32-bit file skipped", 200,
         VersionDocument(nullptr, "fennic",
                         "<file os=\"Windows\" platform=\"x86\" build_number=\"12.0.0\" link=\"https://dl.example/a\" "
                         "name=\"a\"/>"),
         P::UpToDatePage, ""},
        {"file without os", 200,
         VersionDocument(nullptr, "fennic", "<file build_number=\"12.0.0\" link=\"https://dl.example/b\" name=\"b\"/>"),
         P::UpdateAvailablePage, "https://dl.example/b"},
        {"not xml", 200, QByteArray("<<<"), P::UpToDatePage, ""},
        {"empty answer", 200, QByteArray(), P::NoConnectionPage, ""},
        {"no answer", 0, QByteArray(), P::NoConnectionPage, ""},
    };
    LocalHttpServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        server.Answer(c.nStatus, c.body);
        EXPECT_EQ(RunCheck(server, false), c.eManual);
        // Also shows that nothing is carried over: the case after "the file's build" expects an
        // empty link, although the check before it found one.
        EXPECT_EQ(fcUpgradeDialog::GetInstance()->GetInstallerLink().toStdString(), c.pLink);
        // An automatic check shows only an update.
        EXPECT_EQ(RunCheck(server, true), c.eManual == P::UpdateAvailablePage ? c.eManual : P::NoPage);
    }
    fcUpgradeDialog::GetInstance()->hideDialog();
}

TEST_F(NoticesTest, AfterTheUserAskedNoAutomaticCheckRunsAndTheOfferGoesToTheBrowser)
{
    REQUIRE_DISPLAY();
    LocalHttpServer server;
    server.Answer(200, VersionDocument(nullptr, "fennic",
                                       "<file build_number=\"12.0.0\" link=\"https://dl.example/new\" name=\"n\"/>"));
    // Automatic checks are off, yet the manual check below must still run and offer the update. It
    // is also the state that the dialog's box has to show, unticked.
    Config::GetInstance()->SetCheckUpdatesAutomatically(false);
    fcUpgradeDialog* pDialog = fcUpgradeDialog::GetInstance();
    ASSERT_EQ(RunCheck(server, false), fcUpgradeDialog::UpdateAvailablePage);
    auto* pAuto = pDialog->findChild<QCheckBox*>(QStringLiteral("AutoCheckBox"));
    EXPECT_FALSE(pAuto->isChecked());

    // The box reports a change by the user, once per change.
    int nReports = 0;
    // The signal carries other commands too, so the handler counts by name.
    auto connection = kelGA::CommandWithParamsSignal().Connect([&](std::string sName, kelGA::CMD_PARAMS) {
        nReports += sName == "Fennic.AppEnableUpdateCheck" ? 1 : 0;
    });
    pAuto->click();
    EXPECT_EQ(nReports, 1);
    EXPECT_TRUE(Config().GetCheckUpdatesAutomatically());
    // The handler refers to the local counter, so it is disconnected before the counter goes out
    // of scope.
    connection.Disconnect();

    UrlCatcher catcher;
    QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("GetItNow")), Qt::LeftButton);
    ASSERT_EQ(catcher.vOpened.size(), 1u);
    EXPECT_EQ(catcher.vOpened[0], QUrl(QStringLiteral("https://dl.example/new")));
    EXPECT_FALSE(pDialog->isVisible());

    // The same run: an automatic check is refused after the user's.
    const size_t nRequests = server.vRequests.size();
    // Called directly and not through RunCheck, whose reset would begin a new run and allow the
    // check. The click above has switched automatic checks on, so the refusal comes from the
    // user's earlier check and not from the setting.
    pDialog->StartVersionCheck(true);
    EXPECT_FALSE(pDialog->IsCheckRunning());
    // An unchanged number of requests shows that the refused check did not reach the server at
    // all.
    EXPECT_EQ(server.vRequests.size(), nRequests);
}

TEST_F(NoticesTest, CheckingNowFromTheAboutBoxRunsAManualCheckAlsoWithAutomaticChecksOff)
{
    REQUIRE_DISPLAY();
    LocalHttpServer server;
    server.Answer(200, VersionDocument("11.0.544"));
    Config::GetInstance()->SetCheckUpdatesAutomatically(false);
    fcUpgradeDialog* pDialog = fcUpgradeDialog::GetInstance();
    pDialog->hideDialog();
    pDialog->ResetForNewRun();
    pDialog->SetDocumentUrl(server.Url("/s/current_version.xml"));
    int nReports = 0;
    auto connection = kelGA::CommandSignal().Connect([&](std::string sName) {
        nReports += sName == "Fennic.AppForceCheckUpdate" ? 1 : 0;
    });
    Window()->OnShowAboutBox();
    QPointer<fcAboutBox> pBox = FindTopLevel<fcAboutBox>();
    ASSERT_NE(pBox, nullptr);
    QTest::mouseClick(pBox->findChild<QPushButton*>(QStringLiteral("updateButton")), Qt::LeftButton);
    connection.Disconnect();
    EXPECT_EQ(nReports, 1);
    // Read before the wait, while the answer is still outstanding. The server names the running
    // build, so the page must then change from checking to up to date.
    EXPECT_EQ(pDialog->GetShownPage(), fcUpgradeDialog::CheckingPage);
    FC_ASSERT_EVENTUALLY(!pDialog->IsCheckRunning(), 10000);
    EXPECT_EQ(pDialog->GetShownPage(), fcUpgradeDialog::UpToDatePage);
    EXPECT_EQ(server.vRequests.size(), 1u);
    // The test does not close the about box itself. Its update button has to do that, and the
    // QPointer turns null once the box is deleted.
    FC_ASSERT_EVENTUALLY(pBox.isNull(), 5000);
    pDialog->hideDialog();
}

TEST_F(NoticesTest, ReportABugShowsTheBugPage)
{
    REQUIRE_DISPLAY();
    Window()->OnReportBug();
    fcReportBugBox* pBox = fcReportBugBox::GetInstance();
    EXPECT_TRUE(pBox->isVisible());
    EXPECT_EQ(pBox->GetMode(), 0);
    EXPECT_EQ(pBox->windowTitle(), QStringLiteral("I found a Bug!"));
    EXPECT_EQ(pBox->windowModality(), Qt::ApplicationModal);
    // Rejecting hides the shared, application-modal box, so that it does not block later tests.
    pBox->reject();
    EXPECT_FALSE(pBox->isVisible());
}

TEST_F(NoticesTest, TheStartUpCheckNeedsCheckUpdatesAndNoDevelopmentMode)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        bool bCheckUpdates;
        bool bDevelopment;
        bool bChecks;
    };
    // Only the first combination checks: the setting must be on and development mode off. A trace
    // of "11" names the case where the setting is on but development mode wins.
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    LocalHttpServer server;
    server.Answer(200, VersionDocument("11.0.544"));
    fc::MainWindow* pWindow = Window();
    fcUpgradeDialog* pDialog = fcUpgradeDialog::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bCheckUpdates) + std::to_string(c.bDevelopment));
        pDialog->ResetForNewRun();
        pDialog->SetDocumentUrl(server.Url("/s/current_version.xml"));
        Config::GetInstance()->SetCheckUpdatesAutomatically(c.bCheckUpdates);
        // Development mode depends on _HLVD_ROOT. The normal cases override the variable through
        // this object, and the development cases leave the environment as it is. The pointer is
        // declared outside the if, so that the override lasts until the end of the case and not
        // just of the if block.
        std::unique_ptr<fc::test::ScopedEnvironment> pNormal;
        if (!c.bDevelopment) {
            pNormal = std::make_unique<fc::test::ScopedEnvironment>("_HLVD_ROOT", nullptr);
        }
        const size_t nBefore = server.vRequests.size();
        pWindow->OnInitializeUpgradeCheck();
        EXPECT_EQ(pDialog->IsCheckRunning(), c.bChecks);
        FC_ASSERT_EVENTUALLY(!pDialog->IsCheckRunning(), 10000);
        // The server serves all cases, so the requests are counted as a difference from the number
        // before the case. Where no check is expected, the wait above ends at once and the
        // difference must be 0.
        EXPECT_EQ(server.vRequests.size() - nBefore, c.bChecks ? 1u : 0u);
        // Stays hidden even in the case that does check: the server offers the running build, and
        // an automatic check shows nothing but an update.
        EXPECT_FALSE(pDialog->isVisible());
    }
}

// ---- Velto Design ---------------------------------------------------------------------

// Registers installations in the Velto Design settings: year -> folder (an
// empty folder registers the year without one).
void RegisterVelto(const std::vector<std::pair<const char*, QString>>& vYears)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvard"),
                       QStringLiteral("Velto Design"));
    settings.clear();
    for (const auto& year : vYears) {
        settings.beginGroup(QLatin1String(year.first));
        if (year.second.isEmpty()) {
            // QSettings does not keep a group without keys, so a year without a folder needs some
            // value to exist at all.
            settings.setValue(QStringLiteral("Version"), QLatin1String(year.first));
        } else {
            settings.setValue(QStringLiteral("InstallDir"), year.second);
        }
        settings.endGroup();
    }
    settings.sync();
}

TEST(VeltoDesignLink, TheFirstRegisteredYearDecides)
{
    struct Case
    {
        const char* pName;
        std::vector<std::pair<const char*, QString>> vYears;
        const char* pExpected;
    };
    // The years are searched in their own order, not in that of the list: 2013 wins over 2015
    // although it is registered later. A registered year without a folder ends the search, so 2012
    // gives an empty result even though 2014 has a folder. Year 2011 is not among those looked
    // for.
    const Case cases[] = {
        {"none", {}, ""},
        {"2013 before 2015", {{"2015", "/opt/v15"}, {"2013", "/opt/v13"}}, "/opt/v13/Velto Design"},
        {"only 2016", {{"2016", "/opt/v16"}}, "/opt/v16/Velto Design"},
        {"2012 without a folder", {{"2012", QString()}, {"2014", "/opt/v14"}}, ""},
        {"an unknown year", {{"2011", "/opt/v11"}}, ""},
    };
    for (const Case& c : cases) {
        RegisterVelto(c.vYears);
        EXPECT_EQ(QString::fromStdWString(fc::FindVeltoDesignExecutable()).toStdString(), c.pExpected) << c.pName;
    }
    RegisterVelto({});
}

// A stand-in for Velto Design in the folder NAME of the programs' folder,
// that writes its arguments, one a line, to "arguments.txt" beside itself.
// Empty (the reason in the programs' folder's error) when it cannot be
// started.
QString MakeFakeVelto(testsupport::ProgramFolder& programs, const std::string& sName)
{
    return QString::fromStdString(programs.WriteProgram(
        sName + "/Velto Design",
        "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/arguments.tmp\"\n"
        "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments.txt\"\n"));
}

// Returns an empty string when the file cannot be opened, which looks the same as an empty file.
// Callers therefore wait until the file exists before they read it.
QString ReadText(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(VeltoDesignLink, AFileGoesToTheRunningInstanceElseStartsTheProgramWithItAsOneArgument)
{
    // This test does not use the window fixture, so it asks for the application itself; the local
    // sockets and the waits need its event handling.
    fc::test::Application();
    testsupport::ProgramFolder programs("VeltoDesignLink");
    const QString sProgram = MakeFakeVelto(programs, "velto with spaces");
    ASSERT_FALSE(sProgram.isEmpty()) << programs.Error();
    const QString sFolder = QFileInfo(sProgram).path();
    // The name has spaces and a semicolon. Passed through a shell or split at spaces, it would
    // arrive as several arguments or as a second command. The file itself is not created, as only
    // its path is sent.
    const QString sFile = NewFolder("velto with spaces") + QStringLiteral("/my model; rm -rf x.stl");

    // Running: the path goes to it, nothing is started.
    {
        // A socket file left by a process that ended abnormally would make listen() fail on Unix,
        // so it is removed first.
        QLocalServer::removeServer(QStringLiteral("Velto Design"));
        QLocalServer running;
        ASSERT_TRUE(running.listen(QStringLiteral("Velto Design")));
        QByteArray received;
        QObject::connect(&running, &QLocalServer::newConnection, [&] {
            QLocalSocket* pSocket = running.nextPendingConnection();
            QObject::connect(pSocket, &QLocalSocket::readyRead, [&, pSocket] { received += pSocket->readAll(); });
        });
        fc::SendFileToVeltoDesign(sProgram.toStdWString(), sFile.toStdWString());
        // The running instance gets the command and the path as one text, without a line end. The
        // comparison is repeated because the text may arrive in more than one piece.
        FC_ASSERT_EVENTUALLY_EQ(QString::fromUtf8(received), QStringLiteral("File.append>") + sFile, 5000);
    }
    EXPECT_FALSE(QFile::exists(sFolder + QStringLiteral("/arguments.txt")));

    // Not running: started with the path as its one argument.
    fc::SendFileToVeltoDesign(sProgram.toStdWString(), sFile.toStdWString());
    FC_ASSERT_EVENTUALLY(QFile::exists(sFolder + QStringLiteral("/arguments.txt")), 10000);
    // The script writes one line per argument, so a single line with the whole path proves that
    // the path was not split.
    EXPECT_EQ(ReadText(sFolder + QStringLiteral("/arguments.txt")), sFile + QLatin1Char('\n'));
}

TEST_F(NoticesTest, SendingToVeltoDesignAsksToDownloadItWhenItIsMissing)
{
    REQUIRE_DISPLAY();
    RegisterVelto({});
    // The answers are positions in the captions: 0 is Yes and 1 is No. The value -1 matches
    // neither button and must be treated like No, opening nothing.
    for (int nAnswer : {0, 1, -1}) {
        fc::test::ScriptedBoxes boxes;
        boxes.qAnswers = {nAnswer};
        UrlCatcher catcher;
        Window()->OnSendToVeltoDesign();
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Sending model to Velto Design"));
        EXPECT_EQ(boxes.vAsked[0].sText, QStringLiteral("It looks like Velto Design is not installed on your system. "
                                                        "Would you like to download Velto Design?"));
        EXPECT_EQ(boxes.vAsked[0].vCaptions, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        if (nAnswer == 0) {
            ASSERT_EQ(catcher.vOpened.size(), 1u);
            EXPECT_EQ(catcher.vOpened[0].path(), QStringLiteral("/design"));
        } else {
            EXPECT_TRUE(catcher.vOpened.empty());
        }
    }
}

TEST_F(NoticesTest, SendingToVeltoDesignExportsTheSceneOrSaysItCouldNot)
{
    REQUIRE_DISPLAY();
    testsupport::ProgramFolder programs("VeltoDesignExport");
    const QString sProgram = MakeFakeVelto(programs, "velto_install");
    ASSERT_FALSE(sProgram.isEmpty()) << programs.Error();
    const QString sFolder = QFileInfo(sProgram).path();
    RegisterVelto({{"2014", sFolder}});
    // Removes a socket under the program's name, so that the model is not offered to a running
    // instance and the registered program is started.
    QLocalServer::removeServer(QStringLiteral("Velto Design"));
    fc::MainWindow* pWindow = Window();

    // An empty scene writes no file: the failure box, nothing started.
    {
        // The block ends this script before the second one is created, so the boxes of the two
        // halves are counted apart.
        fc::test::ScriptedBoxes boxes;
        pWindow->OnSendToVeltoDesign();
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sText,
                  QStringLiteral("Oops something went wrong. Not able to send Model to Velto Design."));
        EXPECT_EQ(boxes.vAsked[0].vCaptions, QStringList{QStringLiteral("Ok")});
    }
    EXPECT_FALSE(QFile::exists(sFolder + QStringLiteral("/arguments.txt")));

    // With an object: its STL goes to the program.
    fc::Scene& scene = *pWindow->GetMainToolsContext()->GetScene();
    // One box is enough for the export to have something to write; the same command that failed
    // above must now pass without a message.
    scene.AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
    fc::test::ScriptedBoxes boxes;
    pWindow->OnSendToVeltoDesign();
    EXPECT_TRUE(boxes.vAsked.empty());
    FC_ASSERT_EVENTUALLY(QFile::exists(sFolder + QStringLiteral("/arguments.txt")), 10000);
    // The script ends the argument with a line break, which has to go before the text can be used
    // as a file path.
    const QString sSent = ReadText(sFolder + QStringLiteral("/arguments.txt")).trimmed();
    EXPECT_TRUE(sSent.endsWith(QStringLiteral("/FCtoVeltoDesign.stl"))) << sSent.toStdString();
    // The exported file must still exist, with content, after the program was started, because the
    // program receives just its path and reads the file later.
    EXPECT_GT(QFileInfo(sSent).size(), 0);
    RegisterVelto({});
}

}  // namespace
