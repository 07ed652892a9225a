// The program's start-up and shut-down as a user meets them, under a display
// (xvfb-run): exit codes, the OpenGL checks, the file opened at start-up,
// exceptions in handlers and out of the event loop, the folder check's
// answers, and the modal boxes with the render loop frozen. Every box is
// answered by a scripted presenter except where the real dialog is tested.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BoundSocket.h"
#include "FennicTestUtil.h"
#include "ThreadedHttpServer.h"
#include "ModalDriver.h"
#include "core/OpenGLManager.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "SceneGraph/Scene.h"
#include "prx/services/ThreeDHubPrintService.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/dialogs/QCustomMessageBox.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/SafeApplicationWrapper.h"
#include "sys/SettingsLock.h"
#include "sys/startup/Startup.h"
#include "sys/analytics/gaManager.h"
#include "sys/fcLog.h"

namespace {

using xgm::AbstractUI;

bool HasDisplay()
{
    return !xgm::GetEnvString("DISPLAY").empty();
}

#define REQUIRE_DISPLAY()                                         \
    if (!HasDisplay()) {                                          \
        GTEST_SKIP() << "needs a display (run under xvfb-run)";   \
    }

class RecordingAnalytics : public fc::IAnalyticsClient
{
public:
    void Start(const std::string& sCode, const std::string&) override { vCalls.push_back("start " + sCode); }
    void Stop() override { vCalls.push_back("stop"); }
    void AppOpened(const std::string& sText) override { vCalls.push_back("opened " + sText); }
    void AppClosed(const std::string& sText) override { vCalls.push_back("closed " + sText); }
    void AppCrashed(const std::string& sText) override { vCalls.push_back("crashed " + sText); }
    void Info(const std::string& sEvent, const std::string& sText) override
    {
        vCalls.push_back("info " + sEvent + " " + sText);
    }
    static std::string Text(const kelGA::CommandValue& value)
    {
        if (const bool* pBool = value.Get<bool>()) {
            return *pBool ? "true" : "false";
        }
        std::string sText;
        return kelGA::gaManager::ParameterText(value, sText) ? sText : "?";
    }
    void CommandWithParams(const std::string& sEvent, const Parameters& vParameters) override
    {
        std::string sCall = "event " + sEvent;
        for (const auto& parameter : vParameters) {
            sCall += " " + parameter.first + "=" + Text(parameter.second);
        }
        vCalls.push_back(sCall);
    }
    void HoldUntilNoticeClosed() override { vCalls.push_back("hold"); }
    void NoticeClosed() override { vCalls.push_back("notice closed"); }
    bool Has(const std::string& sCall) const { return std::find(vCalls.begin(), vCalls.end(), sCall) != vCalls.end(); }
    long Index(const std::string& sCall) const
    {
        return std::find(vCalls.begin(), vCalls.end(), sCall) - vCalls.begin();
    }

    std::vector<std::string> vCalls;
};

// Answers boxes from a script (default: the last button) and records them.
class ScriptedPresenter : public fc::IModalBoxPresenter
{
public:
    ScriptedPresenter() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~ScriptedPresenter() override { fc::SetModalBoxPresenter(m_pPrevious); }
    int Run(const fc::ModalBoxRequest& request) override
    {
        vHeadings.push_back(request.sHeading.toStdString());
        vTexts.push_back(request.sText.toStdString());
        vFrozen.push_back(OpenGLManager::Get()->IsRenderLoopFrozen());
        if (!vAnswers.empty()) {
            const int nAnswer = vAnswers.front();
            vAnswers.pop_front();
            return nAnswer;
        }
        return request.vCaptions.size() - 1;
    }
    bool Showed(const std::string& sHeading) const
    {
        return std::find(vHeadings.begin(), vHeadings.end(), sHeading) != vHeadings.end();
    }

    std::deque<int> vAnswers;
    std::vector<std::string> vHeadings;
    std::vector<std::string> vTexts;
    std::vector<bool> vFrozen;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

class ScriptedFolderResponder : public xgm::IFolderCheckResponder
{
public:
    ScriptedFolderResponder() : m_pPrevious(AbstractUI::SetFolderCheckResponder(this)) {}
    ~ScriptedFolderResponder() override { AbstractUI::SetFolderCheckResponder(m_pPrevious); }
    Choice AskHowToResolve() override
    {
        ++nAsked;
        if (vChoices.empty()) {
            return Exit;
        }
        const Choice choice = vChoices.front();
        vChoices.pop_front();
        return choice;
    }
    QString ChooseFolder() override
    {
        if (vFolders.empty()) {
            return QString();
        }
        const QString sFolder = vFolders.front();
        vFolders.pop_front();
        return sFolder;
    }
    void ReportInstallationFailed() override { vReports.push_back("installation failed"); }
    void ReportInvalidFolder() override { vReports.push_back("invalid folder"); }

    std::deque<Choice> vChoices;
    std::deque<QString> vFolders;
    std::vector<std::string> vReports;
    int nAsked = 0;

private:
    xgm::IFolderCheckResponder* m_pPrevious;
};

const char* const CheckedFolders[] = {"libraries/default_shaders", "libraries/default_brushtex",
                                      "libraries/default_polygons", "libraries/parts", "printers", "models"};

QString NewFolder(const char* pName)
{
    static int s_nCount = 0;
    const QString sFolder = fc::test::TemporaryRoot() + QStringLiteral("/startup_%1_%2").arg(++s_nCount).arg(pName);
    QDir().mkpath(sFolder);
    return sFolder;
}

void MakeTree(const QString& sRoot)
{
    for (const char* pFolder : CheckedFolders) {
        QDir().mkpath(sRoot + QLatin1Char('/') + QLatin1String(pFolder));
    }
    // The installed tree also holds the program's own part library, which the
    // library manager reads at start-up (a missing one is reported).
    QDir().mkpath(sRoot + QStringLiteral("/libraries/parts/default"));
}

std::string History()
{
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    return sHistory;
}

// Log text written since the object was made.
class LogSince
{
public:
    LogSince() : m_nStart(History().size()) {}
    std::string Text() const { return History().substr(m_nStart); }
    bool Contains(const std::string& s) const { return Text().find(s) != std::string::npos; }

private:
    size_t m_nStart;
};

fc::OpenGLSupport FullOpenGL()
{
    fc::OpenGLSupport support;
    support.bOpenGL = true;
    std::fill(std::begin(support.vVersions), std::end(support.vVersions), true);
    support.bFramebufferObjects = true;
    return support;
}

// One start of the program in development mode with a complete folder tree,
// a fresh settings file and the data-collection question already answered.
class StartupRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sDevel = NewFolder("devel");
        m_pRoot = std::make_unique<fc::test::ScopedEnvironment>("_HLVD_ROOT", m_sDevel.toUtf8().constData());
        MakeTree(m_sDevel + QStringLiteral("/fennic_devel"));
        fc::test::UseFreshSettingsFile();
        Config::GetInstance()->SetUserPreferenceForDataCollectionSet();
        m_Services.pAnalytics = &m_Analytics;
        m_Services.installerLanguage = [] { return std::string(); };
        m_Services.probeOpenGL = FullOpenGL;
    }

    int Run(std::vector<std::string> vArguments)
    {
        vArguments.insert(vArguments.begin(), "Fennic");
        std::vector<char*> vArgv;
        for (std::string& sArgument : vArguments) {
            vArgv.push_back(sArgument.data());
        }
        vArgv.push_back(nullptr);
        return fc::FennicMain(static_cast<int>(vArguments.size()), vArgv.data(), m_Services);
    }

    // The event loop ends with nCode as soon as it runs; pCheck runs first.
    void ExitLoopWith(int nCode, std::function<void()> check = nullptr)
    {
        m_Services.beforeEventLoop = [nCode, check] {
            if (check) {
                check();
            }
            QTimer::singleShot(0, [nCode] { QCoreApplication::exit(nCode); });
        };
    }

    QString m_sDevel;
    std::unique_ptr<fc::test::ScopedEnvironment> m_pRoot;
    RecordingAnalytics m_Analytics;
    ScriptedPresenter m_Presenter;
    fc::StartupServices m_Services;
};

// A web service on 127.0.0.1 that answers every request with 503 from a
// thread of its own: start-up makes the application (and its event loop)
// only after the test has made the service.
class FailingWebService
{
public:
    FailingWebService()
    {
        m_nSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(listen(m_nSocket, 8), 0);
        socklen_t nLength = sizeof(address);
        getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~FailingWebService()
    {
        Release();
        shutdown(m_nSocket, SHUT_RDWR);
        close(m_nSocket);
        m_Thread.join();
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_nPort); }
    std::vector<std::string> Paths() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vPaths;
    }
    // Answers wait until Release (for at most twenty seconds): a stalled
    // service.
    void HoldAnswers()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bHold = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bHold = false;
        }
        m_Released.notify_all();
    }

private:
    void Serve()
    {
        for (;;) {
            const int nClient = accept(m_nSocket, nullptr, nullptr);
            if (nClient < 0) {
                return;
            }
            std::string sRequest;
            char buffer[4096];
            while (sRequest.find("\r\n\r\n") == std::string::npos) {
                const ssize_t nRead = read(nClient, buffer, sizeof(buffer));
                if (nRead <= 0) {
                    break;
                }
                sRequest.append(buffer, static_cast<size_t>(nRead));
            }
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                const size_t nStart = sRequest.find(' ') + 1;
                m_vPaths.push_back(sRequest.substr(nStart, sRequest.find(' ', nStart) - nStart));
                m_Released.wait_for(lock, std::chrono::seconds(20), [this] { return !m_bHold; });
            }
            const char* pAnswer = "HTTP/1.1 503 Down\r\nContent-Length: 4\r\nConnection: close\r\n\r\ndown";
            (void)!write(nClient, pAnswer, std::strlen(pAnswer));
            close(nClient);
        }
    }

    int m_nSocket = -1;
    int m_nPort = 0;
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_bHold = false;
    std::vector<std::string> m_vPaths;
};

// The asset-library client is made once per process, by the first start:
// this case comes first among the starts.
TEST_F(StartupRun, TheAssetLibraryClientAsksForASessionOnceAndAFailingServiceLeavesItEmpty)
{
    REQUIRE_DISPLAY();
    FailingWebService service;
    service.HoldAnswers();  // stalls until the window is up and the file open
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("OnlineServices/MemberApiUrlHttp"), service.Url());
    }
    const QString sFile = NewFolder("stalled_service") + QStringLiteral("/part.stl");
    fc::test::WriteTextFile(sFile, "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                   "vertex 0 1 0\nendloop\nendfacet\nendsolid x\n");
    // Start-up does not wait for the service: the window shows and the file
    // given on the command line is open while the session is still asked for.
    bool bShown = false;
    bool bOpened = false;
    bool bStillAsking = false;
    bool bAnswerCame = false;
    ExitLoopWith(3, [&] {
        fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
        kelGA::QMarketplaceManager* pClient = kelGA::QMarketplaceManager::GetInstance();
        bShown = pWindow != nullptr && pWindow->isVisible();
        bOpened = pWindow != nullptr && !pWindow->GetMainToolsContext()->GetScene()->GetObjects().empty();
        bStillAsking = pClient->IsSessionRequestPending();
        service.Release();
        QElapsedTimer clock;
        clock.start();
        while (pClient->IsSessionRequestPending() && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        bAnswerCame = !pClient->IsSessionRequestPending();
    });
    const LogSince log;
    EXPECT_EQ(Run({sFile.toStdString()}), 3);
    EXPECT_TRUE(bShown);
    EXPECT_TRUE(bOpened);
    EXPECT_TRUE(bStillAsking);
    EXPECT_TRUE(bAnswerCame);
    EXPECT_EQ(service.Paths(), std::vector<std::string>{"/API/v1/Session"});
    EXPECT_TRUE(kelGA::QMarketplaceManager::GetInstance()->GetSession().isEmpty());
    EXPECT_TRUE(log.Contains("[Starting the asset-library client]"));
    EXPECT_TRUE(m_Presenter.vHeadings.empty());
}

// The setting "OnlineServices/UseBetaServers" turns the main window's beta
// switch on at start-up (it is off otherwise), and a 3D Hubs service made in
// that window talks to the sandbox API.
TEST_F(StartupRun, TheBetaServersSettingTurnsTheMainWindowsBetaSwitchOn)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pName;
        int nSetting;  // -1: not stored
        bool bSwitch;
        const char* pApi;
    };
    const Case vCases[] = {
        {"not stored", -1, false, "https://kestrel.halvard.com/api/v1"},
        {"stored on", 1, true, "https://sandbox.kestrel.halvard.com/api/v1"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        fc::test::UseFreshSettingsFile();
        if (c.nSetting >= 0) {
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->setValue(QStringLiteral("OnlineServices/UseBetaServers"), c.nSetting == 1);
        }
        EXPECT_EQ(fc::BetaServersChosen(), c.bSwitch);
        bool bSwitch = !c.bSwitch;
        std::string sApi;
        ExitLoopWith(4, [&] {
            fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
            ASSERT_NE(pWindow, nullptr);
            bSwitch = pWindow->UseBetaServers();
            const prx::ThreeDHubPrintService service;
            sApi = service.GetEndpoints().sApiBaseUrl.toStdString();
        });
        EXPECT_EQ(Run({}), 4);
        EXPECT_EQ(bSwitch, c.bSwitch);
        EXPECT_EQ(sApi, c.pApi);
    }
}

TEST_F(StartupRun, TheEventLoopsResultIsTheExitCodeAndTheWindowAppears)
{
    REQUIRE_DISPLAY();
    m_Services.probeOpenGL = nullptr;  // the real driver (Mesa under Xvfb)
    bool bVisible = false;
    ExitLoopWith(7, [&] {
        bVisible = fc::MainWindow::PeekInstance() != nullptr && fc::MainWindow::PeekInstance()->isVisible();
    });
    const LogSince log;
    EXPECT_EQ(Run({}), 7);
    EXPECT_TRUE(bVisible);
    EXPECT_EQ(fc::MainWindow::PeekInstance(), nullptr);
    EXPECT_TRUE(m_Analytics.Has("event Fennic.AppOpen session no. (base 1)=" +
                                std::to_string(Config::GetInstance()->GetApplicationSession())));
    EXPECT_EQ(m_Analytics.vCalls.front(), "start QX7TR4");
    EXPECT_EQ(m_Analytics.vCalls.back(), "stop");
    EXPECT_TRUE(m_Analytics.Has("opened Fennic started"));
    EXPECT_TRUE(log.Contains("[Checking for AutoSave]"));
    EXPECT_TRUE(log.Contains("[calling ResourceManager::InitializeInMainThread]\n [ResourceManager] [HasPBuffers: "));
    EXPECT_TRUE(log.Contains("   HasFBOs: 0]\n   [OK]\n[Creating Main Window]"));
    EXPECT_TRUE(log.Contains("[Result is 7]"));
    EXPECT_TRUE(m_Presenter.vHeadings.empty());
}

// Without DISPLAY, a display named on the command line as Qt reads it
// (`Fennic -display NAME file`) is one: the program starts there and opens
// the file. With nothing naming a display, it says so in one line and exits
// with 1 before making the application.
TEST_F(StartupRun, ADisplayNamedByTheArgumentsIsOneWithoutDISPLAY)
{
    REQUIRE_DISPLAY();
    const std::string sDisplay = xgm::GetEnvString("DISPLAY");
    const fc::test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    const fc::test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
    const fc::test::ScopedEnvironment noPlatform("QT_QPA_PLATFORM", nullptr);
    const QString sFile = NewFolder("display_model") + QStringLiteral("/part.obj");
    fc::test::WriteTextFile(sFile, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\n");
    size_t nObjects = 0;
    ExitLoopWith(7, [&] {
        const fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
        nObjects = pWindow != nullptr ? pWindow->GetMainToolsContext()->GetScene()->GetObjects().size() : 0;
    });
    EXPECT_EQ(Run({"-display", sDisplay, sFile.toStdString()}), 7);
    EXPECT_EQ(nObjects, 1u) << "the file named after the display is opened";

    for (const std::vector<std::string>& vArguments :
         {std::vector<std::string>{}, {sFile.toStdString()}, {"-display"}, {"-qwindowtitle", "-display", sDisplay}}) {
        m_Analytics.vCalls.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(vArguments), 1);
        const std::string sError = testing::internal::GetCapturedStderr();
        EXPECT_NE(sError.find("Fennic needs a display: DISPLAY (or WAYLAND_DISPLAY) is not set and no -display "
                              "option names one. To run it without one, use xvfb-run -a Fennic\n"),
                  std::string::npos)
            << sError;
        EXPECT_TRUE(m_Analytics.vCalls.empty());
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

// Whether a display is named, by the environment or by Qt's own arguments,
// read as Qt 5.15 reads them (one dash or two, the value the next argument,
// the last one counting; the values of Qt's other options are not options).
TEST(StartupDisplay, DisplayAndPlatformCountAsQtReadsThem)
{
    const fc::test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    const fc::test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
    const struct
    {
        const char* pPlatformVariable;  // QT_QPA_PLATFORM (null: unset)
        std::vector<std::string> vArguments;
        bool bDisplay;
    } cases[] = {
        {nullptr, {}, false},
        {nullptr, {"model.stl"}, false},
        {nullptr, {"-display", ":192", "model.stl"}, true},
        {nullptr, {"model.stl", "--display", ":192"}, true},
        {nullptr, {"-display=:192"}, false},
        {nullptr, {"--display=:192"}, false},
        {nullptr, {"-DISPLAY", ":192"}, false},
        {nullptr, {"-display"}, false},
        {nullptr, {"-display", ""}, false},
        {nullptr, {"-display", ":192", "-display", ""}, false},
        {nullptr, {"-display", "", "-display", ":192"}, true},
        {nullptr, {"-platform", "offscreen"}, true},
        {nullptr, {"--platform", "offscreen:fontengine=freetype"}, true},
        {nullptr, {"-platform=offscreen"}, false},
        {nullptr, {"-platform"}, false},
        {nullptr, {"-platform", ""}, false},
        {nullptr, {"-platform", "xcb"}, false},
        {nullptr, {"-platform", "xcb", "-display", ":192"}, true},
        {nullptr, {"-qwindowtitle", "-display", ":192"}, false},
        {nullptr, {"-title", "-display", ":192"}, false},
        {nullptr, {"-name", "-display", ":192"}, false},
        {nullptr, {"-platformpluginpath", "-display", ":192"}, false},
        {nullptr, {"-platform", "offscreen", "-title", "-display", ":192"}, true},
        {nullptr, {"-style", "-display", ":192"}, true},
        {"offscreen", {}, true},
        {"xcb", {}, false},
        {"xcb", {"-display", ":192"}, true},
        {"offscreen", {"-platform", "xcb"}, false},
    };
    for (const auto& c : cases) {
        std::string sCase = c.pPlatformVariable != nullptr ? std::string("QT_QPA_PLATFORM=") + c.pPlatformVariable : "";
        for (const std::string& s : c.vArguments) {
            sCase += " [" + s + "]";
        }
        SCOPED_TRACE(sCase);
        const fc::test::ScopedEnvironment platform("QT_QPA_PLATFORM", c.pPlatformVariable);
        std::vector<std::string> vArguments = c.vArguments;
        vArguments.insert(vArguments.begin(), "Fennic");
        std::vector<char*> vArgv;
        for (std::string& s : vArguments) {
            vArgv.push_back(s.data());
        }
        vArgv.push_back(nullptr);
        EXPECT_EQ(fc::HasDisplay(static_cast<int>(vArguments.size()), vArgv.data()), c.bDisplay);
    }
    // Either variable is a display whatever the arguments.
    for (const char* pVariable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const fc::test::ScopedEnvironment named(pVariable, ":0");
        char sName[] = "Fennic";
        char* vArgv[] = {sName, nullptr};
        EXPECT_TRUE(fc::HasDisplay(1, vArgv)) << pVariable;
    }
}

TEST_F(StartupRun, WithoutOpenGLTheProgramSaysSoAndExitsWithMinusOne)
{
    REQUIRE_DISPLAY();
    m_Services.probeOpenGL = [] { return fc::OpenGLSupport(); };
    EXPECT_EQ(Run({}), -1);
    EXPECT_EQ(m_Presenter.vHeadings, std::vector<std::string>{"OpenGL Support"});
    EXPECT_TRUE(m_Analytics.Has("event Fennic.AppOpenGL Supported=false"));
    EXPECT_TRUE(m_Analytics.Has("closed Fennic exited"));
    EXPECT_EQ(m_Analytics.vCalls.back(), "stop");
    EXPECT_EQ(Config::GetInstance()->GetApplicationSession(), 0);
}

TEST_F(StartupRun, OldOpenGLAndNoFramebufferObjectsAreReportedAndTheProgramGoesOn)
{
    REQUIRE_DISPLAY();
    m_Services.probeOpenGL = [] {
        fc::OpenGLSupport support = FullOpenGL();
        support.vVersions[0] = false;
        support.vVersions[5] = false;
        support.vVersions[6] = false;
        support.bFramebufferObjects = false;
        return support;
    };
    ExitLoopWith(0);
    const LogSince log;
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(m_Presenter.vHeadings, (std::vector<std::string>{"No OpenGL 1.1", "OpenGL Framebuffer Objects"}));
    EXPECT_TRUE(m_Analytics.Has("event Fennic.AppOpenGL1.1 Supported=false"));
    EXPECT_TRUE(m_Analytics.Has("event Fennic.AppOpenGLFBO Supported=false"));
    EXPECT_TRUE(log.Contains("[No OpenGL 2.0 support]\n[No OpenGL 2.1 support]"));
    EXPECT_FALSE(log.Contains("[No OpenGL 1.2 support]"));
}

TEST_F(StartupRun, RefusingTheFolderCheckExitsWithZeroBeforeTheLog)
{
    REQUIRE_DISPLAY();
    QDir(m_sDevel + QStringLiteral("/fennic_devel/models")).removeRecursively();
    ScriptedFolderResponder responder;
    const LogSince log;
    EXPECT_EQ(Run({"model.stl"}), 0);
    EXPECT_EQ(responder.nAsked, 1);
    EXPECT_FALSE(log.Contains("[Begin Log]"));
    EXPECT_TRUE(m_Analytics.vCalls.empty());
}

TEST_F(StartupRun, AnyArgumentEnablesTheLogFileAndTheEditionArgumentIgnoresCase)
{
    REQUIRE_DISPLAY();
    bool bLogEnabled = false;
    ExitLoopWith(0, [&] { bLogEnabled = fcLog::IsEnabled(); });
    const LogSince log;
    EXPECT_EQ(Run({"lanthorn_edition_x", "missing.stl"}), 0);
    EXPECT_TRUE(bLogEnabled);
    EXPECT_TRUE(Config::GetInstance()->IsLanthornEdition());
    Config::GetInstance()->SetLanthornEdition(false);
    // A named file that does not exist: the auto-save check runs instead.
    EXPECT_TRUE(log.Contains("[Checking for AutoSave]"));
    EXPECT_FALSE(log.Contains("[Importing file for cmd line]"));
    const std::string sLogFile =
        fc::test::ReadTextFile(m_sDevel + QStringLiteral("/fennic_devel/FENNIC_LOG.txt"));
    EXPECT_NE(sLogFile.find("[Begin Log]"), std::string::npos);
}

// The print workspace is not built yet: a start asking for it says so and
// opens the file in the modelling window.
TEST_F(StartupRun, ThePrintFileFromTheEnvironmentIsOpenedAndForgottenAndTheMissingPrintWorkspaceIsReported)
{
    REQUIRE_DISPLAY();
    const QString sFile = NewFolder("print") + QStringLiteral("/part.OBJ");
    fc::test::WriteTextFile(sFile, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    fc::test::ScopedEnvironment print("FCPRX_FILE_TO_PRINT", sFile.toUtf8().constData());
    bool bPrintMode = true;
    bool bVariableSeen = true;
    size_t nObjects = 0;
    ExitLoopWith(0, [&] {
        bPrintMode = fc::MainWindow::PeekInstance()->IsPrintMode();
        bVariableSeen = std::getenv("FCPRX_FILE_TO_PRINT") != nullptr;
        nObjects = fc::MainWindow::PeekInstance()->GetMainToolsContext()->GetScene()->GetObjects().size();
    });
    const LogSince log;
    EXPECT_EQ(Run({}), 0);
    EXPECT_FALSE(bPrintMode);
    EXPECT_EQ(nObjects, 1u);
    EXPECT_TRUE(log.Contains("the print workspace is not available yet"));
    EXPECT_TRUE(m_Presenter.Showed("Print"));
    EXPECT_FALSE(bVariableSeen);
    EXPECT_TRUE(log.Contains("[Importing file for cmd line]"));
    EXPECT_FALSE(log.Contains("[Checking for AutoSave]"));
}

TEST_F(StartupRun, AStandardExceptionInAHandlerIsLoggedAndTheProgramGoesOn)
{
    REQUIRE_DISPLAY();
    m_Services.beforeEventLoop = [] {
        QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
        QTimer::singleShot(20, [] { QCoreApplication::exit(3); });
    };
    const LogSince log;
    EXPECT_EQ(Run({}), 3);
    EXPECT_TRUE(log.Contains("[SafeApplicationWrapper] unhandled exception! message is handler failed\n"
                             "[SafeApplicationWrapper] will try to continue, but fennic will likely crash.\n"));
    EXPECT_FALSE(m_Analytics.Has("crashed Fennic crashed"));
}

TEST_F(StartupRun, AnExceptionLeavingTheEventLoopOffersTheExportAndExitsWithZero)
{
    REQUIRE_DISPLAY();
    m_Services.beforeEventLoop = [] { QTimer::singleShot(0, [] { throw 42; }); };
    m_Presenter.vAnswers = {1};
    const LogSince log;
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(m_Presenter.vHeadings, std::vector<std::string>{"Uh-oh..."});
    EXPECT_TRUE(m_Analytics.Has("crashed Fennic crashed"));
    EXPECT_TRUE(log.Contains("[Application.exec() threw an exception. Trying to show Auto-Save dialog.]"));
    EXPECT_TRUE(log.Contains("[Result is 0]"));
}

TEST_F(StartupRun, TheLanguageComesFromTheStoreElseTheInstallerAndOnlyJapaneseIsTranslated)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pInstaller;
        const char* pStored;
        const char* pLocaleAfter;
        int nTranslators;
    };
    const Case cases[] = {
        {"", "", "", 0},
        {"ja-JP", "", "ja_JP", 2},
        {"ja-JP", "de_DE", "de_DE", 0},
        {"en-US", "ja", "ja_JP", 2},
    };
    for (const Case& c : cases) {
        fc::test::UseFreshSettingsFile();
        Config::GetInstance()->SetLocale(QString::fromLatin1(c.pStored));
        Config::GetInstance()->SetUserPreferenceForDataCollectionSet();
        const std::string sInstaller = c.pInstaller;
        m_Services.installerLanguage = [sInstaller] { return sInstaller; };
        int nTranslators = -1;
        ExitLoopWith(0, [&] { nTranslators = qApp->findChildren<QTranslator*>().size(); });
        EXPECT_EQ(Run({}), 0);
        EXPECT_EQ(nTranslators, c.nTranslators) << c.pInstaller << " / " << c.pStored;
        Config nextStart;
        EXPECT_EQ(nextStart.GetLocale().toStdString(), c.pLocaleAfter) << c.pInstaller << " / " << c.pStored;
        std::string sSystem = c.pInstaller;
        std::replace(sSystem.begin(), sSystem.end(), '-', '_');
        EXPECT_EQ(nextStart.GetSystemLocale().toStdString(), sSystem);
    }
}

// The usage-data notice shows on the first start, before the event loop,
// and never again; it leaves the collection setting as it was.
TEST_F(StartupRun, TheUsageDataNoticeShowsOnTheFirstStartOnlyAndLeavesCollectionAlone)
{
    REQUIRE_DISPLAY();
    for (const bool bCollecting : {false, true}) {
        {
            // A first start: the notice has not been shown.
            QSettings settings(fc::test::UseFreshSettingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Options/UserPreferenceForDataCollectionSet2"), false);
        }
        Config::GetInstance()->RestoreConfig();
        Config::GetInstance()->SetCollectingAnalyticsData(bCollecting);
        int nShown = 0;
        std::unique_ptr<fc::test::ModalDriver> pDriver;
        // The driver's timer needs the program's application object.
        m_Services.probeOpenGL = [&] {
            pDriver = std::make_unique<fc::test::ModalDriver>("AnalyticsNotice", [](QWidget* pNotice) {
                pNotice->findChild<QPushButton*>(QStringLiteral("AnalyticsNoticeOk"))->click();
            });
            return FullOpenGL();
        };
        for (int nStart = 0; nStart < 2; ++nStart) {
            bool bRecordedBeforeTheLoop = false;
            ExitLoopWith(0, [&] {
                bRecordedBeforeTheLoop = Config::GetInstance()->IsUserPreferenceForDataCollectionSet();
                nShown += pDriver->nShown;
                pDriver.reset();
            });
            EXPECT_EQ(Run({}), 0);
            EXPECT_TRUE(bRecordedBeforeTheLoop);
        }
        EXPECT_EQ(nShown, 1);
        Config nextStart;
        EXPECT_TRUE(nextStart.IsUserPreferenceForDataCollectionSet());
        EXPECT_EQ(nextStart.GetCollectingAnalyticsData(), bCollecting);
        EXPECT_TRUE(m_Presenter.vHeadings.empty());
    }
}

// A first start holds the usage data from before the analytics client starts
// until the user has closed the usage-data notice; a later start holds
// nothing.
TEST_F(StartupRun, AFirstStartHoldsUsageDataUntilTheNoticeHasBeenClosed)
{
    REQUIRE_DISPLAY();
    {
        QSettings settings(fc::test::UseFreshSettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Options/UserPreferenceForDataCollectionSet2"), false);
    }
    Config::GetInstance()->RestoreConfig();
    bool bReleasedWhileShown = true;
    std::unique_ptr<fc::test::ModalDriver> pDriver;
    m_Services.probeOpenGL = [&] {
        pDriver = std::make_unique<fc::test::ModalDriver>("AnalyticsNotice", [&](QWidget* pNotice) {
            bReleasedWhileShown = m_Analytics.Has("notice closed");
            pNotice->findChild<QPushButton*>(QStringLiteral("AnalyticsNoticeOk"))->click();
        });
        return FullOpenGL();
    };
    bool bReleasedBeforeTheLoop = false;
    int nShown = 0;
    ExitLoopWith(0, [&] {
        bReleasedBeforeTheLoop = m_Analytics.Has("notice closed");
        nShown = pDriver->nShown;
        pDriver.reset();
    });
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(nShown, 1);
    EXPECT_FALSE(bReleasedWhileShown);
    EXPECT_TRUE(bReleasedBeforeTheLoop);
    EXPECT_LT(m_Analytics.Index("hold"), m_Analytics.Index("start QX7TR4"));
    EXPECT_LT(m_Analytics.Index("opened Fennic started"), m_Analytics.Index("notice closed"));
    EXPECT_EQ(std::count(m_Analytics.vCalls.begin(), m_Analytics.vCalls.end(), "notice closed"), 1);

    m_Analytics.vCalls.clear();
    m_Services.probeOpenGL = FullOpenGL;
    ExitLoopWith(0);
    EXPECT_EQ(Run({}), 0);
    EXPECT_FALSE(m_Analytics.Has("hold"));
    EXPECT_FALSE(m_Analytics.Has("notice closed"));
}

// A user's start (no development root, so that a crash is looked for) in a
// fresh home with the installed folder tree, while the object lives.
class UserHome
{
public:
    explicit UserHome(const char* pName)
        : m_sHome(NewFolder(pName)), m_Home("HOME", m_sHome.toUtf8().constData()), m_NormalMode("_HLVD_ROOT", nullptr)
    {
        Config::GetInstance()->SetOverrideBasePath(QString());
        MakeTree(Root());
    }
    QString Root() const { return m_sHome + QStringLiteral("/Documents/fennic"); }

private:
    QString m_sHome;
    fc::test::ScopedEnvironment m_Home;
    fc::test::ScopedEnvironment m_NormalMode;
};

// A one-triangle ASCII STL to start with.
QString StartupModel(const char* pFolder)
{
    const QString sFile = NewFolder(pFolder) + QStringLiteral("/model.STL");
    fc::test::WriteTextFile(sFile, "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                   "vertex 0 1 0\nendloop\nendfacet\nendsolid x\n");
    return sFile;
}

// A start with a file after a crash: the recovery is offered first and no
// auto-save of the crashed run is deleted.
TEST_F(StartupRun, AStartWithAFileAfterACrashOffersRecoveryAndKeepsTheAutoSaves)
{
    REQUIRE_DISPLAY();
    const UserHome home("crash_home");
    const QString sAutoSave = home.Root() + QStringLiteral("/autosave/autosave_1_2021-01-01_00_00_00.fnx");
    fc::test::WriteTextFile(sAutoSave, "the crashed run's work");
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("AutoSave/Startup"), 1u);
        pSettings->remove(QStringLiteral("AutoSave/Shutdown"));
    }
    const QString sFile = StartupModel("model");
    m_Presenter.vAnswers = {1};  // "Don't Restore"
    ExitLoopWith(0);
    const LogSince log;
    EXPECT_EQ(Run({sFile.toStdString()}), 0);
    EXPECT_EQ(m_Presenter.vHeadings, std::vector<std::string>{"Restore"});
    EXPECT_TRUE(log.Contains("[Importing file for cmd line]"));
    EXPECT_EQ(fc::test::ReadTextFile(sAutoSave), "the crashed run's work");
}

// A start given a named pipe, a folder or a socket where a model is expected
// opens nothing and says which it is in a box, rather than passing it over
// in silence.
TEST_F(StartupRun, AStartWithAPipeOrAFolderSaysItIsNoFileAndOpensNothing)
{
    REQUIRE_DISPLAY();
    const QString sFolder = NewFolder("not_files");
    const QString sPipe = sFolder + QStringLiteral("/f.stl"), sSubfolder = sFolder + QStringLiteral("/folder.stl");
    ASSERT_EQ(::mkfifo(sPipe.toUtf8().constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkdir(sSubfolder));
    const fc::test::BoundSocket socket("s.stl");
    for (const auto& c : {std::make_pair(sPipe, "it is a named pipe, not a file"),
                          std::make_pair(sSubfolder, "it is a folder, not a file"),
                          std::make_pair(socket.Path(), "it is a socket, not a file")}) {
        SCOPED_TRACE(c.first.toStdString());
        m_Presenter.vHeadings.clear();
        size_t nObjects = 1;
        ExitLoopWith(0, [&nObjects] {
            nObjects = fc::MainWindow::GetInstance()->GetMainToolsContext()->GetScene()->GetObjects().size();
        });
        const LogSince log;
        EXPECT_EQ(Run({c.first.toStdString()}), 0);
        EXPECT_TRUE(m_Presenter.Showed("Error opening file :")) << log.Text();
        EXPECT_TRUE(log.Contains(c.first.toStdString() + ": " + c.second)) << log.Text();
        EXPECT_EQ(nObjects, 0u);
    }
}

// A file named at start-up whose name is not valid UTF-8 (a name made on
// another system, in Latin-1, or cut in the middle of a character): the
// program's text of the name would name another file, so neither is opened,
// but a box names the file with its bytes and says why, and the start goes
// on to the auto-save check. A name in valid UTF-8 opens.
TEST_F(StartupRun, AFileWhoseNameIsNotUTF8IsNamedInABoxAndAValidNameOpens)
{
    REQUIRE_DISPLAY();
    const QString sFolder = NewFolder("names");
    const std::string sSTL =
        "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
        "vertex 0 1 0\nendloop\nendfacet\nendsolid x\n";
    struct Case
    {
        const char* pName;   // the file's bytes
        const char* pShown;  // null: the file opens
    };
    const Case cases[] = {
        {"bad\xff\xfe.stl", "bad\\xFF\\xFE.stl"},
        {"caf\xe9.stl", "caf\\xE9.stl"},                                            // Latin-1
        {"cut\xe2\x82.stl", "cut\\xE2\\x82.stl"},                                   // a character cut short
        {"long\xc0\xae.stl", "long\\xC0\\xAE.stl"},                                 // an overlong "."
        {"half\xed\xa0\x80.stl", "half\\xED\\xA0\\x80.stl"},                        // a lone surrogate
        {"\xe2\x82\xac caf\xc3\xa9\xff.stl", "\xe2\x82\xac caf\xc3\xa9\\xFF.stl"},  // valid text kept as text
        // Beside a file named as the argument list has it: that other file is not opened instead.
        {"twin\xff.stl", "twin\\xFF.stl"},
        {"caf\xc3\xa9 \xe2\x82\xac.stl", nullptr},
    };
    fc::test::WriteTextFile(sFolder + QStringLiteral("/twin\uFFFD.stl"), sSTL);
    for (const Case& c : cases) {
        const std::string sPath = sFolder.toStdString() + "/" + c.pName;
        SCOPED_TRACE(c.pShown != nullptr ? c.pShown : c.pName);
        {
            std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
            ASSERT_NE(pFile, nullptr);
            std::fputs(sSTL.c_str(), pFile);
            std::fclose(pFile);
        }
        m_Presenter.vHeadings.clear();
        m_Presenter.vTexts.clear();
        size_t nObjects = 9;
        ExitLoopWith(0, [&nObjects] {
            nObjects = fc::MainWindow::GetInstance()->GetMainToolsContext()->GetScene()->GetObjects().size();
        });
        const LogSince log;
        EXPECT_EQ(Run({sPath}), 0);
        if (c.pShown == nullptr) {
            EXPECT_EQ(nObjects, 1u) << log.Text();
            EXPECT_TRUE(m_Presenter.vHeadings.empty()) << log.Text();
            EXPECT_TRUE(log.Contains("[Importing file for cmd line]"));
            continue;
        }
        EXPECT_EQ(nObjects, 0u);
        ASSERT_EQ(m_Presenter.vHeadings, std::vector<std::string>{"Error opening file :"}) << log.Text();
        const std::string sShown = sFolder.toStdString() + "/" + c.pShown;
        EXPECT_NE(m_Presenter.vTexts[0].find(sShown + ": its name is not valid UTF-8"), std::string::npos)
            << m_Presenter.vTexts[0];
        EXPECT_TRUE(log.Contains(sShown + ": its name is not valid UTF-8")) << log.Text();
        EXPECT_TRUE(log.Contains("[Checking for AutoSave]"));
        struct stat info;
        EXPECT_EQ(::stat(sPath.c_str(), &info), 0) << "the file stays";
    }
}

// A run of the program killed while it auto-saves: a child process that
// marks its start as a run does, writes nSaves auto-saves of a 256 kB
// scene archive and starts one more, which a file size limit stops part
// way; there the test kills it with SIGKILL.
class KilledRun
{
public:
    explicit KilledRun(int nSaves)
    {
        std::shared_ptr<fc::SceneArchive> pArchive = CreateSceneArchive();
        xgm::BinarySerializer& data = pArchive->NewDataBlock()->GetSerializer();
        uint32_t nDraw = 12345;
        for (int i = 0; i < 64 * 1024; ++i) {
            nDraw = nDraw * 214013u + 2531011u;
            data.WriteInt(static_cast<int32_t>(nDraw));
        }
        int vStopped[2] = {-1, -1};
        if (::pipe(vStopped) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        m_nChild = ::fork();
        if (m_nChild == 0) {
            ::close(vStopped[0]);
            Write(pArchive, nSaves, vStopped[1]);
        }
        ::close(vStopped[1]);
        // The run's start, as WriteStartupKey stores it.
        {
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->setValue(QStringLiteral("AutoSave/Startup"), static_cast<uint32_t>(m_nChild));
            pSettings->sync();
        }
        char c = 0;
        const bool bStopped = m_nChild > 0 && ::read(vStopped[0], &c, 1) == 1;
        ::close(vStopped[0]);
        EXPECT_TRUE(bStopped) << "the run stops while it writes its last auto-save";
        if (m_nChild > 0) {
            ::kill(m_nChild, SIGKILL);
            int nStatus = 0;
            ::waitpid(m_nChild, &nStatus, 0);
            EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL);
        }
    }
    pid_t Pid() const { return m_nChild; }

private:
    static int& StoppedPipe()
    {
        static int s_nPipe = -1;
        return s_nPipe;
    }
    static void OnFileTooLarge(int)
    {
        const char c = 'x';
        (void)!::write(StoppedPipe(), &c, 1);
        for (;;) {
            ::pause();
        }
    }
    [[noreturn]] static void Write(const std::shared_ptr<fc::SceneArchive>& pArchive, int nSaves, int nStopped)
    {
        AutoSaveManager manager;
        int nTick = 0;
        manager.SetClock([&nTick] { return QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0)).addSecs(nTick++); });
        for (int i = 0; i < nSaves; ++i) {
            if (!manager.AutoSaveFile(pArchive)) {
                ::_exit(1);
            }
        }
        StoppedPipe() = nStopped;
        ::signal(SIGXFSZ, OnFileTooLarge);
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        manager.AutoSaveFile(pArchive);
        ::_exit(1);
    }

    pid_t m_nChild = -1;
};

// Runs killed while they auto-save, each followed by a start: one with a
// file keeps the killed run's auto-saves (offered, not restored) and no
// more: the temporary file of the killed write goes, and so do the
// auto-saves of runs killed before; a start without a file whose offer is
// declined empties the folder.
TEST_F(StartupRun, StartsAfterKilledRunsKeepOnlyTheLastKilledRunsAutoSaves)
{
    REQUIRE_DISPLAY();
    const UserHome home("killed_home");
    const QString sFolder = AbstractUI::GetAutoSavePath(true);
    const QString sFile = StartupModel("killed_model");
    auto Files = [&sFolder] {
        QStringList vFiles;
        AbstractUI::ListFolderContents(sFolder, vFiles);
        return vFiles;
    };
    const struct
    {
        const char* pLabel;
        int nSaves;
        bool bWithFile;
    } starts[] = {
        {"a start with a file after a killed run", 3, true},
        {"a start with a file after a second killed run", 2, true},
        {"a start without a file, the offer declined", 4, false},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.pLabel);
        const int nEarlier = Files().size();
        const KilledRun killed(start.nSaves);
        const QString sKilledRun = QStringLiteral("autosave_%1_").arg(killed.Pid());
        const QStringList vBefore = Files();
        EXPECT_EQ(vBefore.size(), nEarlier + start.nSaves + 1) << "its auto-saves and the one it was writing";
        m_Presenter.vHeadings.clear();
        m_Presenter.vAnswers = {1};  // "Don't Restore"
        ExitLoopWith(0);
        EXPECT_EQ(Run(start.bWithFile ? std::vector<std::string>{sFile.toStdString()} : std::vector<std::string>{}),
                  0);
        EXPECT_EQ(m_Presenter.vHeadings, std::vector<std::string>{"Restore"}) << "the killed run's work is offered";
        const QStringList vAfter = Files();
        QStringList vKept;
        for (const QString& sName : vBefore) {
            if (start.bWithFile && sName.startsWith(sKilledRun)) {
                vKept << sName;
            }
        }
        EXPECT_EQ(vAfter.join(QLatin1Char(' ')).toStdString(), vKept.join(QLatin1Char(' ')).toStdString());
    }
}

// ---- Runs that overlap ------------------------------------------------------------------

// What another start of the program is told: the model it opens, the home
// and the settings folder it shares with the test.
const char* const OtherStartModel = "FENNIC_TEST_OTHER_START_MODEL";
const char* const OtherStartHome = "FENNIC_TEST_OTHER_START_HOME";
const char* const OtherStartSettings = "FENNIC_TEST_OTHER_START_SETTINGS";

// An ASCII STL of the triangles given by their corners.
void WriteSTL(const QString& sPath, const std::vector<std::array<std::array<double, 3>, 3>>& vTriangles)
{
    std::string sSTL = "solid model\n";
    for (const auto& triangle : vTriangles) {
        sSTL += "facet normal 0 0 0\nouter loop\n";
        for (const auto& corner : triangle) {
            sSTL += "vertex " + std::to_string(corner[0]) + " " + std::to_string(corner[1]) + " " +
                    std::to_string(corner[2]) + "\n";
        }
        sSTL += "endloop\nendfacet\n";
    }
    fc::test::WriteTextFile(sPath, sSTL + "endsolid model\n");
}

// A coarse CAD box of 10 mm: 12 facets.
QString WriteCube10(const QString& sFolder)
{
    const double v[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                            {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<std::array<std::array<double, 3>, 3>> vTriangles;
    for (const auto& t : f) {
        vTriangles.push_back({{{v[t[0]][0], v[t[0]][1], v[t[0]][2]},
                               {v[t[1]][0], v[t[1]][1], v[t[1]][2]},
                               {v[t[2]][0], v[t[2]][1], v[t[2]][2]}}});
    }
    const QString sPath = sFolder + QStringLiteral("/cube10.stl");
    WriteSTL(sPath, vTriangles);
    return sPath;
}

// A fan of 40 long thin triangles (100 mm by 0.01 mm), as a scan's strip.
const unsigned SliverCount = 40;
QString WriteSlivers(const QString& sFolder)
{
    std::vector<std::array<std::array<double, 3>, 3>> vTriangles;
    for (unsigned i = 0; i < SliverCount; ++i) {
        vTriangles.push_back({{{0, 0, 0}, {100, i * 0.01, 0}, {100, (i + 1) * 0.01, 0}}});
    }
    const QString sPath = sFolder + QStringLiteral("/slivers.stl");
    WriteSTL(sPath, vTriangles);
    return sPath;
}

// Another start of the program in a process of its own: this test program
// run again with the case DISABLED_OtherStartOfTheProgram below, which opens the
// model and auto-saves at once (and then at every period) until killed.
class OtherStart
{
public:
    OtherStart(const QString& sModel, const QString& sHome, const QString& sSettings)
    {
        std::vector<std::string> vEnvironment;
        // Its temporary folder lies in this program's, which goes at the end;
        // it runs its one case whatever shard or report this program was
        // given.
        for (char** p = environ; *p != nullptr; ++p) {
            if (std::strncmp(*p, "TMPDIR=", 7) != 0 && std::strncmp(*p, "GTEST_", 6) != 0) {
                vEnvironment.emplace_back(*p);
            }
        }
        const QString sTemporary = NewFolder("other_start_tmp");
        vEnvironment.push_back("TMPDIR=" + sTemporary.toStdString());
        vEnvironment.push_back(std::string(OtherStartModel) + "=" + sModel.toStdString());
        vEnvironment.push_back(std::string(OtherStartHome) + "=" + sHome.toStdString());
        vEnvironment.push_back(std::string(OtherStartSettings) + "=" + sSettings.toStdString());
        std::vector<char*> vEnv;
        for (std::string& s : vEnvironment) {
            vEnv.push_back(s.data());
        }
        vEnv.push_back(nullptr);
        std::string sProgram = "fennic_startup_tests";
        std::string sFilter = "--gtest_filter=StartupRun.DISABLED_OtherStartOfTheProgram";
        std::string sDisabled = "--gtest_also_run_disabled_tests";
        char* vArgv[] = {sProgram.data(), sFilter.data(), sDisabled.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int nError = posix_spawn(&m_nPid, "/proc/self/exe", &actions, nullptr, vArgv, vEnv.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(nError, 0) << std::strerror(nError);
        if (nError != 0) {
            m_nPid = -1;
        }
    }
    ~OtherStart()
    {
        if (m_nPid > 0) {
            ::kill(m_nPid, SIGKILL);
            ::waitpid(m_nPid, nullptr, 0);
        }
    }
    OtherStart(const OtherStart&) = delete;
    OtherStart& operator=(const OtherStart&) = delete;

    pid_t Pid() const { return m_nPid; }
    QString Prefix() const { return QStringLiteral("autosave_%1_").arg(m_nPid); }
    // Its auto-saves in the folder (complete ones only).
    QStringList AutoSaves(const QString& sFolder) const
    {
        return QDir(sFolder).entryList(QStringList{Prefix() + QStringLiteral("*.fnx")}, QDir::Files, QDir::Name);
    }
    // Waits (at most two minutes) until the run has written an auto-save;
    // false when it ended first.
    bool WaitForAutoSave(const QString& sFolder) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (m_nPid > 0 && AutoSaves(sFolder).isEmpty() && std::chrono::steady_clock::now() < deadline) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(m_nPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == m_nPid) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return !AutoSaves(sFolder).isEmpty();
    }
    // kill -9, leaving the process a zombie: ended, not yet reaped.
    bool KillLeavingAZombie() const
    {
        if (m_nPid <= 0 || ::kill(m_nPid, SIGKILL) != 0) {
            return false;
        }
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(m_nPid), &info, WEXITED | WNOWAIT) == 0 && info.si_pid == m_nPid &&
               info.si_code == CLD_KILLED;
    }

private:
    pid_t m_nPid = -1;
};

// The other start's side of the cases below: disabled, so that it runs only
// when a case starts it (and is not listed as skipped in every run).
TEST_F(StartupRun, DISABLED_OtherStartOfTheProgram)
{
    const char* pModel = std::getenv(OtherStartModel);
    if (pModel == nullptr) {
        GTEST_SKIP() << "the other start of the overlapping-runs cases";
    }
    REQUIRE_DISPLAY();
    const QString sSettings = QString::fromUtf8(std::getenv(OtherStartSettings));
    fc::test::ScopedEnvironment home("HOME", std::getenv(OtherStartHome));
    fc::test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    fc::test::ScopedEnvironment settings("XDG_CONFIG_HOME", sSettings.toUtf8().constData());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, sSettings);
    Config::GetInstance()->SetOverrideBasePath(QString());
    AutoSaveManager::GetInstance()->SetWriterTimings(0, 100);
    m_Services.beforeEventLoop = [] { fc::MainWindow::GetInstance()->OnForceAutosaveGeneration(); };
    Run({pModel});
    ADD_FAILURE() << "the other start is killed, it does not end";
}

// Two runs of the program overlap, A working on a scan's strip and
// auto-saving, B opened on a box: when A is killed (and only just ended, a
// zombie not yet reaped), the next start C offers A's work and restores it,
// whether B closed normally before or still runs; B's auto-saves are never
// offered nor deleted while B runs.
TEST_F(StartupRun, AKilledRunsWorkIsOfferedAfterAnotherRunStartedAndEndedOrStillRuns)
{
    REQUIRE_DISPLAY();
    const struct
    {
        const char* pLabel;
        bool bBStillRuns;
    } cases[] = {
        {"B started with a file and closed before A was killed", false},
        {"B still running when A is killed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pLabel);
        const UserHome home("overlap_home");
        // The settings folder the other starts share ("<folder>/Halvard/fennic.ini").
        const QString sSettings = QDir::cleanPath(fc::test::UseFreshSettingsFile() + QStringLiteral("/../.."));
        Config::GetInstance()->SetUserPreferenceForDataCollectionSet();
        const QString sModels = NewFolder("overlap_models");
        const QString sSlivers = WriteSlivers(sModels), sCube = WriteCube10(sModels);
        const QString sFolder = AbstractUI::GetAutoSavePath(true);
        const QString sHome = QString::fromUtf8(std::getenv("HOME"));

        const OtherStart a(sSlivers, sHome, sSettings);
        ASSERT_TRUE(a.WaitForAutoSave(sFolder)) << "A auto-saves";
        std::unique_ptr<OtherStart> pB;
        if (c.bBStillRuns) {
            pB = std::make_unique<OtherStart>(sCube, sHome, sSettings);
            ASSERT_TRUE(pB->WaitForAutoSave(sFolder)) << "B auto-saves";
        } else {
            // B, opened on the box and closed from its window.
            m_Presenter.vHeadings.clear();
            m_Presenter.vAnswers = {1};  // "Don't Save", should the close ask
            m_Services.beforeEventLoop = [] { QTimer::singleShot(0, [] { fc::MainWindow::GetInstance()->close(); }); };
            EXPECT_EQ(Run({sCube.toStdString()}), 0);
            EXPECT_FALSE(m_Presenter.Showed("Restore")) << "A runs: nothing to offer B";
        }
        const QStringList vAWork = a.AutoSaves(sFolder);
        const QStringList vBWork = pB != nullptr ? pB->AutoSaves(sFolder) : QStringList();
        ASSERT_TRUE(a.KillLeavingAZombie());
        ASSERT_EQ(::kill(a.Pid(), 0), 0) << "A is a zombie: its process id is still there";

        // C, without a file: "Restore".
        m_Presenter.vHeadings.clear();
        m_Presenter.vAnswers = {0};
        size_t nObjects = 0;
        unsigned nTriangles = 0;
        ExitLoopWith(0, [&] {
            const auto pScene = fc::MainWindow::GetInstance()->GetMainToolsContext()->GetScene();
            nObjects = pScene->GetObjects().size();
            if (nObjects == 1) {
                if (const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pScene->GetObjects().front())) {
                    nTriangles = pMesh->GetSurface()->GetMesh()->GetTriangleCount();
                }
            }
        });
        EXPECT_EQ(Run({}), 0);
        EXPECT_EQ(m_Presenter.vHeadings, std::vector<std::string>{"Restore"}) << "A's work is offered";
        EXPECT_EQ(nObjects, 1u);
        EXPECT_EQ(nTriangles, SliverCount) << "A's strip is restored, not B's box";
        for (const QString& sName : vAWork) {
            EXPECT_TRUE(QFileInfo::exists(sFolder + sName)) << "restored, kept until saved: " << sName.toStdString();
        }
        if (pB != nullptr) {
            for (const QString& sName : vBWork) {
                EXPECT_TRUE(QFileInfo::exists(sFolder + sName)) << "B runs: " << sName.toStdString();
            }
        }
        for (const QString& sName : QDir(sFolder).entryList(QStringList{QStringLiteral("autosave_*")}, QDir::Files)) {
            EXPECT_TRUE(sName.startsWith(a.Prefix()) || (pB != nullptr && sName.startsWith(pB->Prefix())))
                << "nothing but A's and B's work: " << sName.toStdString();
        }
        // Saved or let go, A's work goes, and with it the lock it left.
        AutoSaveManager::GetInstance()->ReleaseRecoveredAutoSaves();
        EXPECT_TRUE(a.AutoSaves(sFolder).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(AutoSaveManager::RunLockPath(sFolder, static_cast<uint32_t>(a.Pid()))));
        if (pB != nullptr) {
            EXPECT_EQ(pB->AutoSaves(sFolder).isEmpty(), vBWork.isEmpty()) << "B's work stays while B runs";
        }
    }
}

// Answers the program's own boxes (QCustomMessageBox, no scripted presenter)
// as a user does: once a box shows, presses the button captioned as the
// script says for its heading, and records each box's heading and text. Made
// once the program's application object exists (its timer runs inside the
// boxes' loops), ended before the event loop ends.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(std::vector<std::pair<QString, QString>> vScript) : m_vScript(std::move(vScript))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(20);
    }
    std::vector<std::pair<QString, QString>> vShown;  // heading, text

private:
    void Poll()
    {
        auto* pBox = qobject_cast<QCustomMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr || !pBox->isVisible() || pBox == m_pSeen) {
            return;
        }
        m_pSeen = pBox;
        const QLabel* pHeading = pBox->findChild<QLabel*>(QStringLiteral("heading"));
        const QLabel* pText = pBox->findChild<QLabel*>(QStringLiteral("text"));
        vShown.emplace_back(pHeading != nullptr ? pHeading->text() : QString(),
                            pText != nullptr ? pText->text() : QString());
        QString sCaption;
        for (auto it = m_vScript.begin(); it != m_vScript.end(); ++it) {
            if (it->first == vShown.back().first) {
                sCaption = it->second;
                m_vScript.erase(it);
                break;
            }
        }
        for (int i = 0; i < pBox->GetButtonCount(); ++i) {
            if (pBox->GetButton(i)->text() == sCaption) {
                pBox->GetButton(i)->click();
                return;
            }
        }
        ADD_FAILURE() << "no answer for the box " << vShown.back().first.toStdString() << ": "
                      << vShown.back().second.toStdString();
        pBox->close();
    }

    std::vector<std::pair<QString, QString>> m_vScript;
    QTimer m_Timer;
    QPointer<QWidget> m_pSeen;
};

// The real boxes instead of the fixture's scripted presenter while it lives.
class RealBoxes
{
public:
    RealBoxes() : m_pPrevious(fc::SetModalBoxPresenter(nullptr)) {}
    ~RealBoxes() { fc::SetModalBoxPresenter(m_pPrevious); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

// A model restored into the modelling scene: its object's name and triangles.
struct RestoredModel
{
    size_t nObjects = 0;
    QString sName;
    unsigned nTriangles = 0;
};

RestoredModel ModelInTheScene()
{
    RestoredModel model;
    const auto pScene = fc::MainWindow::GetInstance()->GetMainToolsContext()->GetScene();
    model.nObjects = pScene->GetObjects().size();
    if (model.nObjects == 1) {
        model.sName = QString::fromStdWString(pScene->GetObjects().front()->GetName());
        if (const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pScene->GetObjects().front())) {
            model.nTriangles = pMesh->GetSurface()->GetMesh()->GetTriangleCount();
        }
    }
    return model;
}

// In one home A (a scan's strip) and C (a box) auto-save, B is started with a
// file, auto-saves too, and A and C are killed while it runs (a power cut
// ends them at once), then B is closed. D, started without a file, offers
// each killed run's work in turn, newest first, each box naming the run's
// auto-save (its time and objects): Restore brings back the first and keeps
// the other, which no start deletes unoffered; D closed without saving lets
// the restored work go. E offers the other one in the one-run box and
// restores it. Every box is the real one, answered by its buttons.
TEST_F(StartupRun, SeveralKilledRunsAreEachOfferedAndRestorableAndNoneIsDeletedUnoffered)
{
    REQUIRE_DISPLAY();
    const UserHome home("crashed_runs_home");
    const QString sSettings = QDir::cleanPath(fc::test::UseFreshSettingsFile() + QStringLiteral("/../.."));
    Config::GetInstance()->SetUserPreferenceForDataCollectionSet();
    const QString sModels = NewFolder("crashed_runs_models");
    const QString sSlivers = WriteSlivers(sModels), sCube = WriteCube10(sModels);
    const QString sFolder = AbstractUI::GetAutoSavePath(true);
    const QString sHome = QString::fromUtf8(std::getenv("HOME"));
    const QString sMine = QStringLiteral("autosave_%1_").arg(::getpid());
    auto AutoSaves = [&sFolder](const QString& sPrefix) {
        return QDir(sFolder).entryList(QStringList{sPrefix + QStringLiteral("*.fnx")}, QDir::Files, QDir::Name);
    };
    auto LockOf = [&sFolder](pid_t nPid) { return AutoSaveManager::RunLockPath(sFolder, static_cast<uint32_t>(nPid)); };

    OtherStart a(sSlivers, sHome, sSettings);
    ASSERT_TRUE(a.WaitForAutoSave(sFolder)) << "A auto-saves";
    OtherStart c(sCube, sHome, sSettings);
    ASSERT_TRUE(c.WaitForAutoSave(sFolder)) << "C auto-saves";

    // B, started with a file: it auto-saves, A and C are killed, and B is
    // closed from its window.
    AutoSaveManager::GetInstance()->SetWriterTimings(0, 100);
    m_Presenter.vAnswers = {1};  // "Don't Save", should the close ask
    bool bBAutoSaved = false, bKilled = false;
    QTimer* pPoll = nullptr;
    m_Services.beforeEventLoop = [&] {
        fc::MainWindow::GetInstance()->OnForceAutosaveGeneration();
        pPoll = new QTimer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        QObject::connect(pPoll, &QTimer::timeout, [&, deadline] {
            bBAutoSaved = !AutoSaves(sMine).isEmpty();
            if (!bBAutoSaved && std::chrono::steady_clock::now() < deadline) {
                return;
            }
            pPoll->stop();
            bKilled = a.KillLeavingAZombie() && c.KillLeavingAZombie();
            fc::MainWindow::GetInstance()->close();
        });
        pPoll->start(20);
    };
    const QStringList vAWork = AutoSaves(a.Prefix()), vCWork = AutoSaves(c.Prefix());
    EXPECT_EQ(Run({StartupModel("crashed_runs_b").toStdString()}), 0);
    delete pPoll;
    AutoSaveManager::GetInstance()->SetWriterTimings(5000, 1000);
    EXPECT_FALSE(m_Presenter.Showed("Restore")) << "A and C run: nothing to offer B";
    ASSERT_TRUE(bBAutoSaved) << "B auto-saves";
    ASSERT_TRUE(bKilled);
    EXPECT_TRUE(AutoSaves(sMine).isEmpty()) << "B's clean close removes its own auto-saves";
    ASSERT_FALSE(vAWork.isEmpty());
    ASSERT_FALSE(vCWork.isEmpty());

    struct KilledWork
    {
        const char* pName;
        const QStringList* pWork;
        pid_t nPid;
        unsigned nTriangles;
    };
    const KilledWork aRun{"A", &vAWork, a.Pid(), SliverCount}, cRun{"C", &vCWork, c.Pid(), 12};
    auto Kept = [&](const KilledWork& run) {
        bool bKept = QFileInfo::exists(LockOf(run.nPid));
        for (const QString& sName : *run.pWork) {
            bKept = bKept && QFileInfo::exists(sFolder + sName);
        }
        return bKept;
    };
    auto Gone = [&](const KilledWork& run) {
        return !QFileInfo::exists(LockOf(run.nPid)) &&
               QDir(sFolder).entryList(QStringList{QStringLiteral("autosave_%1_*").arg(run.nPid)}).isEmpty();
    };

    // D, without a file, with the real boxes: "Restore" on the first box,
    // "Don't Save" when it is closed.
    const RealBoxes real;
    std::unique_ptr<BoxAnswerer> pBoxes;
    m_Services.probeOpenGL = [&] {
        pBoxes = std::make_unique<BoxAnswerer>(std::vector<std::pair<QString, QString>>{
            {QStringLiteral("Restore"), QStringLiteral("Restore")},
            {QStringLiteral("Save changes to the current Fennic document before exiting?"),
             QStringLiteral("Don't Save")}});
        return FullOpenGL();
    };
    RestoredModel first;
    bool bOtherKept = false;
    std::vector<std::pair<QString, QString>> vShown;
    m_Services.beforeEventLoop = [&] {
        first = ModelInTheScene();
        bOtherKept = Kept(first.nTriangles == SliverCount ? cRun : aRun);
        QTimer::singleShot(0, [] { fc::MainWindow::GetInstance()->close(); });
    };
    EXPECT_EQ(Run({}), 0);
    vShown = pBoxes->vShown;
    pBoxes.reset();
    ASSERT_EQ(first.nObjects, 1u);
    ASSERT_TRUE(first.nTriangles == SliverCount || first.nTriangles == 12u) << first.nTriangles;
    const KilledWork& restored = first.nTriangles == SliverCount ? aRun : cRun;
    const KilledWork& other = first.nTriangles == SliverCount ? cRun : aRun;
    ASSERT_GE(vShown.size(), 1u);
    EXPECT_EQ(vShown[0].first.toStdString(), "Restore");
    EXPECT_TRUE(vShown[0].second.startsWith(
        QStringLiteral("Fennic recently crashed with 2 files open. Would you like to restore the newest one?")))
        << vShown[0].second.toStdString();
    EXPECT_TRUE(vShown[0].second.contains(QStringLiteral("Auto-saved ")) && vShown[0].second.contains(first.sName))
        << "the box names the run's auto-save and objects: " << vShown[0].second.toStdString();
    EXPECT_TRUE(vShown[0].second.endsWith(
        QStringLiteral("If you restore it, the other file is offered the next time Fennic starts.")))
        << vShown[0].second.toStdString();
    EXPECT_EQ(vShown.size(), 2u) << "the Restore box once, then the close's question";
    EXPECT_TRUE(bOtherKept) << "the work of " << other.pName << ", not offered yet, stays";
    EXPECT_TRUE(Kept(other)) << "and stays after D's close";
    EXPECT_TRUE(Gone(restored)) << "the restored work let go at D's close";

    // E, without a file: the one-run box, "Restore".
    m_Services.probeOpenGL = [&] {
        pBoxes = std::make_unique<BoxAnswerer>(
            std::vector<std::pair<QString, QString>>{{QStringLiteral("Restore"), QStringLiteral("Restore")}});
        return FullOpenGL();
    };
    RestoredModel second;
    ExitLoopWith(0, [&] { second = ModelInTheScene(); });
    EXPECT_EQ(Run({}), 0);
    vShown = pBoxes->vShown;
    pBoxes.reset();
    ASSERT_EQ(vShown.size(), 1u);
    EXPECT_EQ(vShown[0].first.toStdString(), "Restore");
    EXPECT_EQ(vShown[0].second.toStdString(), "Fennic recently crashed. Would you like to restore your file?");
    EXPECT_EQ(second.nObjects, 1u);
    EXPECT_EQ(second.nTriangles, other.nTriangles) << "E restores " << other.pName << "'s work";
    EXPECT_TRUE(Kept(other)) << "restored, kept until saved";
    AutoSaveManager::GetInstance()->ReleaseRecoveredAutoSaves();
    EXPECT_TRUE(Gone(other));
}

// Two runs killed, each leaving its auto-saves and its lock (a box, then a
// scan's strip, auto-saved later): "Don't Restore" on the newest lets its
// work and lock go and the same start offers the other, whose box says it is
// the next; "Restore" there brings that one back. The real boxes.
TEST_F(StartupRun, DontRestoreLetsAKilledRunsWorkGoAndTheSameStartOffersTheNext)
{
    REQUIRE_DISPLAY();
    const UserHome home("let_go_home");
    const QString sModels = NewFolder("let_go_models");
    const QString sSlivers = WriteSlivers(sModels), sCube = WriteCube10(sModels);
    const QString sFolder = AbstractUI::GetAutoSavePath(true);
    // The killed runs' scenes, as the window auto-saves them.
    std::vector<std::shared_ptr<fc::SceneArchive>> vScenes;
    ExitLoopWith(0, [&] {
        fc::MainWindow* pWindow = fc::MainWindow::GetInstance();
        for (const QString& sModel : {sCube, sSlivers}) {
            ASSERT_TRUE(pWindow->GetDocument().OpenFile(sModel));
            pWindow->OnForceAutosaveGeneration();
            vScenes.push_back(AutoSaveManager::GetInstance()->TakeNextArchive());
        }
    });
    m_Presenter.vAnswers = {1, 1};  // "Don't Save", should an open ask
    EXPECT_EQ(Run({sCube.toStdString()}), 0);
    ASSERT_EQ(vScenes.size(), 2u);
    const uint32_t vRuns[] = {601, 603};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(vScenes[i], nullptr);
        AutoSaveManager run;
        const QDateTime written = QDateTime::currentDateTime().addSecs(60 * (i - 10));
        run.SetProcessID([&] { return vRuns[i]; });
        run.SetClock([written] { return written; });
        ASSERT_TRUE(run.AutoSaveFile(vScenes[i]));
        QFile file(sFolder + AutoSaveManager::FormatFileName(vRuns[i], written));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(written, QFileDevice::FileModificationTime));
        // Its lock, which no one holds any more.
        fc::test::WriteTextFile(AutoSaveManager::RunLockPath(sFolder, vRuns[i]), "");
    }

    const RealBoxes real;
    std::unique_ptr<BoxAnswerer> pBoxes;
    m_Services.probeOpenGL = [&] {
        pBoxes = std::make_unique<BoxAnswerer>(
            std::vector<std::pair<QString, QString>>{{QStringLiteral("Restore"), QStringLiteral("Don't Restore")},
                                                     {QStringLiteral("Restore"), QStringLiteral("Restore")}});
        return FullOpenGL();
    };
    RestoredModel restored;
    bool bNewestGone = false, bOtherKept = false;
    ExitLoopWith(0, [&] {
        restored = ModelInTheScene();
        bNewestGone = !QFileInfo::exists(AutoSaveManager::RunLockPath(sFolder, 603)) &&
                      QDir(sFolder).entryList(QStringList{QStringLiteral("autosave_603_*")}).isEmpty();
        bOtherKept = QFileInfo::exists(AutoSaveManager::RunLockPath(sFolder, 601)) &&
                     QDir(sFolder).entryList(QStringList{QStringLiteral("autosave_601_*")}).size() == 1;
    });
    EXPECT_EQ(Run({}), 0);
    const std::vector<std::pair<QString, QString>> vShown = pBoxes->vShown;
    pBoxes.reset();
    ASSERT_EQ(vShown.size(), 2u);
    EXPECT_TRUE(vShown[0].second.startsWith(QStringLiteral("Fennic recently crashed with 2 files open.")))
        << vShown[0].second.toStdString();
    EXPECT_TRUE(vShown[0].second.contains(QStringLiteral("slivers"))) << vShown[0].second.toStdString();
    EXPECT_TRUE(vShown[1].second.startsWith(
        QStringLiteral("Would you like to restore the next file Fennic had open when it crashed?")))
        << vShown[1].second.toStdString();
    EXPECT_TRUE(vShown[1].second.contains(QStringLiteral("cube10"))) << vShown[1].second.toStdString();
    EXPECT_FALSE(vShown[1].second.contains(QStringLiteral("next time"))) << "no other run is left";
    EXPECT_EQ(restored.nTriangles, 12u) << "the box is restored";
    EXPECT_TRUE(bNewestGone) << "the strip's run, let go, went with its lock";
    EXPECT_TRUE(bOtherKept) << "the restored work stays until saved";
    AutoSaveManager::GetInstance()->ReleaseRecoveredAutoSaves();
    EXPECT_TRUE(QDir(sFolder).entryList(QStringList{QStringLiteral("autosave_*")}).isEmpty());
}

// ---- The folder check's answers ---------------------------------------------------

class FolderCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sHome = NewFolder("home");
        m_pHome = std::make_unique<fc::test::ScopedEnvironment>("HOME", m_sHome.toUtf8().constData());
        m_pRoot = std::make_unique<fc::test::ScopedEnvironment>("_HLVD_ROOT", nullptr);
        fc::test::UseFreshSettingsFile();
        Config::GetInstance()->SetOverrideBasePath(QString());
    }
    void TearDown() override { Config::GetInstance()->SetOverrideBasePath(QString()); }

    QString m_sHome;
    std::unique_ptr<fc::test::ScopedEnvironment> m_pHome;
    std::unique_ptr<fc::test::ScopedEnvironment> m_pRoot;
};

TEST_F(FolderCheckTest, InstallOrRepairCopiesTheTemplateIntoAnIncompleteTree)
{
    const QString sRoot = m_sHome + QStringLiteral("/Documents/fennic");
    QDir().mkpath(sRoot + QStringLiteral("/models"));
    fc::test::WriteTextFile(sRoot + QStringLiteral("/models/mine.stl"), "mine");
    ASSERT_EQ(AbstractUI::CheckFolderTree(), AbstractUI::FCFOLDER_INCOMPLETE);
    ScriptedFolderResponder responder;
    responder.vChoices = {xgm::IFolderCheckResponder::InstallOrRepair};
    EXPECT_TRUE(AbstractUI::VerifyFennicFolder());
    EXPECT_EQ(AbstractUI::CheckFolderTree(), AbstractUI::FCFOLDER_OK);
    EXPECT_EQ(fc::test::ReadTextFile(sRoot + QStringLiteral("/models/mine.stl")), "mine");
    EXPECT_TRUE(responder.vReports.empty());
}

TEST_F(FolderCheckTest, AFirstStartInstallsTheTreeAlsoWithoutADocumentsFolder)
{
    ASSERT_FALSE(QDir(m_sHome + QStringLiteral("/Documents")).exists());
    ScriptedFolderResponder responder;
    EXPECT_TRUE(AbstractUI::InstallFennicFolder());
    EXPECT_TRUE(AbstractUI::VerifyFennicFolder());
    EXPECT_EQ(responder.nAsked, 0);
    EXPECT_EQ(AbstractUI::GetRootFolderPath(false), m_sHome + QStringLiteral("/Documents/fennic/"));
}

TEST_F(FolderCheckTest, RedirectAcceptsOnlyACompleteTreeAndRemembersIt)
{
    const QString sIncomplete = NewFolder("incomplete");
    const QString sShared = NewFolder("classroom_share");
    MakeTree(sShared);
    QDir().mkpath(sShared + QStringLiteral("/libraries"));
    ScriptedFolderResponder responder;
    responder.vChoices = {xgm::IFolderCheckResponder::Redirect, xgm::IFolderCheckResponder::Redirect,
                          xgm::IFolderCheckResponder::Redirect};
    responder.vFolders = {QString(), sIncomplete, sShared};
    EXPECT_TRUE(AbstractUI::VerifyFennicFolder());
    EXPECT_EQ(responder.nAsked, 3);
    EXPECT_EQ(responder.vReports, std::vector<std::string>{"invalid folder"});
    EXPECT_EQ(AbstractUI::GetRootFolderPath(false), sShared + QLatin1Char('/'));
    // The next start reads the redirect from the settings file.
    Config nextStart;
    EXPECT_EQ(nextStart.GetOverrideFilesRootPath(), sShared);
}

TEST_F(FolderCheckTest, ExitAnswersFalseAndAFailedInstallAsksAgain)
{
    fc::test::ScopedEnvironment root("_HLVD_ROOT", NewFolder("empty_devel").toUtf8().constData());
    ScriptedFolderResponder responder;
    responder.vChoices = {xgm::IFolderCheckResponder::InstallOrRepair, xgm::IFolderCheckResponder::Exit};
    EXPECT_FALSE(AbstractUI::VerifyFennicFolder());
    EXPECT_EQ(responder.nAsked, 2);
    EXPECT_EQ(responder.vReports, std::vector<std::string>{"installation failed"});
}

// ---- The main window's auto-save and recovery ----------------------------------------

TEST(MainWindowTest, AnImportedSceneIsAutoSavedAndRestoredAfterACrash)
{
    if (!HasDisplay()) {
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    static int s_nArgc = 1;
    static char s_sName[] = "fennic_startup_tests";
    static char* s_vArgv[] = {s_sName, nullptr};
    SafeApplicationWrapper app(s_nArgc, s_vArgv);
    const QString sHome = NewFolder("window_home");
    fc::test::ScopedEnvironment home("HOME", sHome.toUtf8().constData());
    fc::test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    fc::test::UseFreshSettingsFile();
    Config::GetInstance()->SetOverrideBasePath(QString());
    MakeTree(sHome + QStringLiteral("/Documents/fennic"));
    const QString sFile = NewFolder("window_model") + QStringLiteral("/part.obj");
    fc::test::WriteTextFile(sFile, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\n");
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();

    // A scene with one object is queued for auto-saving, an empty one not.
    fc::MainWindow* pWindow = fc::MainWindow::GetInstance();
    pWindow->OnForceAutosaveGeneration();
    EXPECT_EQ(pManager->GetQueueLength(), 0u);
    ASSERT_TRUE(pWindow->GetDocument().OpenFile(sFile));
    ASSERT_EQ(pWindow->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
    pWindow->OnForceAutosaveGeneration();
    ASSERT_EQ(pManager->GetQueueLength(), 1u);
    ASSERT_TRUE(pManager->AutoSaveFile(pManager->TakeNextArchive()));
    delete pWindow;

    // The run "crashed": its startup key without a shutdown key.
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("AutoSave/Startup"), pManager->GetProcessID());
        pSettings->remove(QStringLiteral("AutoSave/Shutdown"));
    }
    ScriptedPresenter presenter;
    presenter.vAnswers = {0, 1};  // "Restore", then "Don't Save" when closing
    pWindow = fc::MainWindow::GetInstance();
    pWindow->CheckCrashRecovery();
    EXPECT_EQ(presenter.vHeadings, std::vector<std::string>{"Restore"});
    EXPECT_EQ(pWindow->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
    EXPECT_TRUE(pManager->IsActive());
    pManager->StopWriter();

    // Closing the window asks to save the recovered work (it has no file)
    // and marks a clean end of the run.
    pWindow->close();
    EXPECT_EQ(presenter.vHeadings, (std::vector<std::string>{"Restore", "Save changes to the current Fennic document before exiting?"}));
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        EXPECT_EQ(pSettings->value(QStringLiteral("AutoSave/Shutdown")).toUInt(), pManager->GetProcessID());
    }
    EXPECT_TRUE(pManager->LastWasCleanShutdown());
    delete pWindow;
}

// ---- Modal boxes ---------------------------------------------------------------------

class ModalBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasDisplay()) {
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        }
        static int s_nArgc = 1;
        static char s_sName[] = "fennic_startup_tests";
        static char* s_vArgv[] = {s_sName, nullptr};
        m_pApp = std::make_unique<SafeApplicationWrapper>(s_nArgc, s_vArgv);
    }
    void TearDown() override { m_pApp.reset(); }

    // Runs pAct on the box once it is shown (bounded wait, no sleeping).
    static void WhenBoxShows(std::function<void(QCustomMessageBox*)> act)
    {
        auto* pPoll = new QTimer;
        auto nTries = std::make_shared<int>(0);
        QObject::connect(pPoll, &QTimer::timeout, [pPoll, act, nTries] {
            auto* pBox = qobject_cast<QCustomMessageBox*>(QApplication::activeModalWidget());
            if (pBox != nullptr && pBox->isVisible()) {
                pPoll->stop();
                pPoll->deleteLater();
                act(pBox);
            } else if (++*nTries > 500) {
                pPoll->stop();
                pPoll->deleteLater();
                ADD_FAILURE() << "the box did not show";
                if (QWidget* pModal = QApplication::activeModalWidget()) {
                    pModal->close();
                }
            }
        });
        pPoll->start(10);
    }

    std::unique_ptr<SafeApplicationWrapper> m_pApp;
};

TEST_F(ModalBoxTest, ChoiceBoxAnswersThePressedIndexOrMinusOneWhenClosed)
{
    bool bFrozenWhileOpen = false;
    WhenBoxShows([&](QCustomMessageBox* pBox) {
        bFrozenWhileOpen = OpenGLManager::Get()->IsRenderLoopFrozen();
        EXPECT_EQ(pBox->GetButtonCount(), 3);
        EXPECT_GE(pBox->GetButton(0)->minimumWidth(), 80);
        EXPECT_GE(pBox->GetButton(0)->minimumHeight(), 24);
        pBox->GetButton(1)->click();
    });
    EXPECT_EQ(ShowModalChoiceBox("Heading", "Text", {"A", "B", "C"}, false, fc::ModalIconQuestion), 1);
    EXPECT_TRUE(bFrozenWhileOpen);
    EXPECT_FALSE(OpenGLManager::Get()->IsRenderLoopFrozen());

    WhenBoxShows([](QCustomMessageBox* pBox) { pBox->close(); });
    EXPECT_EQ(ShowModalChoiceBox("Heading", "Text", {"A", "B"}, true, fc::ModalIconWarning), -1);

    WhenBoxShows([](QCustomMessageBox* pBox) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(pBox, &escape);
    });
    EXPECT_EQ(ShowModalChoiceBox("Heading", "Text", {"A"}, false, fc::ModalIconWarning), -1);
    EXPECT_FALSE(OpenGLManager::Get()->IsRenderLoopFrozen());
}

TEST_F(ModalBoxTest, AChoiceWithoutButtonsShowsNothing)
{
    ScriptedPresenter presenter;
    EXPECT_EQ(ShowModalChoiceBox("Heading", "Text", {}, false, fc::ModalIconWarning), -1);
    EXPECT_TRUE(presenter.vHeadings.empty());
    EXPECT_EQ(ShowModalChoiceBox("Heading", "Text", {"Only"}, false, fc::ModalIconWarning), 0);
    EXPECT_EQ(presenter.vFrozen, std::vector<bool>{true});
}

}  // namespace

namespace {

// Answers every save dialog with one path.
class SavePathDialogs : public fc::IFileDialogPresenter
{
public:
    explicit SavePathDialogs(QString sPath) : m_sPath(std::move(sPath)), m_pPrevious(fc::SetFileDialogPresenter(this)) {}
    ~SavePathDialogs() override { fc::SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_sPath; }

private:
    QString m_sPath;
    fc::IFileDialogPresenter* m_pPrevious;
};

}  // namespace

// The program's own analytics client, made once per process: the only start
// of this program that uses it. The event log is a fake on 127.0.0.1.
TEST_F(StartupRun, SavingWithCtrlSAndClosingTheWindowReachTheEventLogBeforeTheProgramEnds)
{
    REQUIRE_DISPLAY();
    fc::test::ThreadedHttpServer server;
    ASSERT_TRUE(server.IsListening());
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("OnlineServices/EventLogUrl"), server.Url());
    }
    kelGA::gaManager::Instance()->SetNetworkCheck([] { return true; });  // the loopback is all there is here
    m_Services.pAnalytics = nullptr;

    // A coarse CAD box: 12 facets.
    const QString sFolder = NewFolder("analytics");
    const QString sModel = sFolder + QStringLiteral("/box.stl");
    std::string sSTL = "solid box\n";
    const float v[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f) {
        sSTL += "facet normal 0 0 0\nouter loop\n";
        for (int i : t) {
            sSTL += "vertex " + std::to_string(v[i][0]) + " " + std::to_string(v[i][1]) + " " + std::to_string(v[i][2]) + "\n";
        }
        sSTL += "endloop\nendfacet\n";
    }
    sSTL += "endsolid box\n";
    fc::test::WriteTextFile(sModel, sSTL.c_str());
    const QString sScene = sFolder + QStringLiteral("/box.fnx");
    SavePathDialogs dialogs(sScene);

    int nTriangles = -1;
    int nVertices = -1;
    bool bSaved = false;
    m_Services.beforeEventLoop = [&] {
        QTimer::singleShot(0, [&] {
            fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
            QApplication::setActiveWindow(pWindow);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow));
            const auto pScene = pWindow->GetMainToolsContext()->GetScene();
            if (!pScene->GetObjects().empty()) {
                const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pScene->GetObjects().front());
                if (pMesh != nullptr) {
                    nTriangles = static_cast<int>(pMesh->GetSurface()->GetMesh()->GetTriangleCount());
                    nVertices = static_cast<int>(pMesh->GetSurface()->GetMesh()->GetVertexCount());
                }
            }
            QTest::keyClick(pWindow, Qt::Key_S, Qt::ControlModifier);
            bSaved = QFile::exists(sScene);
            pWindow->close();
        });
    };
    EXPECT_EQ(Run({sModel.toStdString()}), 0);
    EXPECT_TRUE(bSaved);
    EXPECT_EQ(nTriangles, 12);

    // Everything had reached the log when the program ended.
    QJsonArray events;
    for (const fc::test::ThreadedHttpServer::Request& request : server.Requests()) {
        EXPECT_EQ(request.sPath, "/Event/v1/Log");
        for (const QJsonValue& value : QJsonDocument::fromJson(request.sBody).array()) {
            events.append(value);
        }
    }
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().toObject().value(QStringLiteral("event_type")).toString(), QStringLiteral("app.open"));
    EXPECT_EQ(events.last().toObject().value(QStringLiteral("event_type")).toString(), QStringLiteral("app.close"));
    QJsonObject save;
    for (const QJsonValue& value : events) {
        if (value.toObject().value(QStringLiteral("command")).toString() == QStringLiteral("Fennic.File.Save")) {
            save = value.toObject();
        }
    }
    ASSERT_FALSE(save.isEmpty());
    EXPECT_EQ(save.value(QStringLiteral("command_data")).toObject(),
              (QJsonObject{{QStringLiteral("triangles"), QStringLiteral("12")},
                           {QStringLiteral("vertices"), QString::number(nVertices)}}));
    EXPECT_EQ(save.value(QStringLiteral("afc")).toString(), QStringLiteral("QX7TR4"));
}
