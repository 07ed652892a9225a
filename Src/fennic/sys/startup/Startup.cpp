#include "sys/startup/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGLFormat>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>
#include <QTranslator>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/DebugAssert.h"
#include "libraries/LibraryManager.h"
#include "prx/services/IMaterialisePrintService.h"
#include "prx/services/OctoprintAPI.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/SculptioPrintService.h"
#include "prx/services/ShapewaysPrintService.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/mainwindow/ApplicationEventFilter.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/ResourceManager.h"
#include "sys/SafeApplicationWrapper.h"
#include "sys/SettingsLock.h"
#include "sys/SpaceInputDevice.h"
#include "sys/analytics/gaManager.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

const char* const PrintFileVariable = "FCPRX_FILE_TO_PRINT";
// Identifies the product to the analytics service (a build setting).
const char* const AnalyticsApplicationCodeDefault = FENNIC_ANALYTICS_APPLICATION_CODE;

#ifndef FENNIC_EVENT_LOG_URL
#define FENNIC_EVENT_LOG_URL "http://events.fennic.example"
#endif

// The program's usage-analytics client behind the start-up seam.
class UsageAnalyticsClient : public IAnalyticsClient
{
public:
    explicit UsageAnalyticsClient(kelGA::gaManager& manager) : m_Manager(manager) {}
    void Start(const std::string& sCode, const std::string& sQueueFile) override { m_Manager.Start(sCode, sQueueFile); }
    void Stop() override { m_Manager.Stop(); }
    void AppOpened(const std::string& sText) override { m_Manager.OnAppOpened(sText); }
    void AppClosed(const std::string& sText) override { m_Manager.OnAppClosed(sText); }
    void AppCrashed(const std::string& sText) override { m_Manager.OnAppCrashed(sText); }
    void Info(const std::string& sEvent, const std::string& sText) override { m_Manager.OnInfo(sEvent, sText); }
    void HoldUntilNoticeClosed() override { m_Manager.HoldUntilNoticeClosed(); }
    void NoticeClosed() override { m_Manager.NoticeClosed(); }
    void CommandWithParams(const std::string& sEvent, const Parameters& vParameters) override
    {
        if (vParameters.empty()) {
            m_Manager.OnCommand(sEvent);
        } else {
            m_Manager.OnCommandWithParams(sEvent, vParameters);
        }
    }

private:
    kelGA::gaManager& m_Manager;
};

QString OnlineServicesSetting(const char* pKey, const char* pDefault)
{
    const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
    return pSettings->value(QStringLiteral("OnlineServices/") + QLatin1String(pKey), QLatin1String(pDefault)).toString();
}

QString Tr(const char* pText)
{
    return QCoreApplication::translate("Startup", pText);
}

OpenGLSupport ProbeOpenGL()
{
    OpenGLSupport support;
    support.bOpenGL = QGLFormat::hasOpenGL();
    if (!support.bOpenGL) {
        return support;
    }
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        support.bOpenGL = false;
        return support;
    }
    const QGLFormat::OpenGLVersionFlags flags = QGLFormat::openGLVersionFlags();
    const QGLFormat::OpenGLVersionFlag vFlags[7] = {
        QGLFormat::OpenGL_Version_1_1, QGLFormat::OpenGL_Version_1_2, QGLFormat::OpenGL_Version_1_3,
        QGLFormat::OpenGL_Version_1_4, QGLFormat::OpenGL_Version_1_5, QGLFormat::OpenGL_Version_2_0,
        QGLFormat::OpenGL_Version_2_1};
    for (int i = 0; i < 7; ++i) {
        support.vVersions[i] = flags.testFlag(vFlags[i]);
    }
    support.bFramebufferObjects = context.functions()->hasOpenGLFeature(QOpenGLFunctions::Framebuffers);
    context.doneCurrent();
    return support;
}

std::string ToLocal8Bit(const QString& s)
{
    return s.toLocal8Bit().toStdString();
}

void InstallJapaneseTranslators(QCoreApplication& app, QString& sLocale)
{
    if (sLocale != QStringLiteral("ja_JP") && sLocale != QStringLiteral("ja")) {
        return;
    }
    if (sLocale == QStringLiteral("ja")) {
        sLocale = QStringLiteral("ja_JP");
    }
    QDir folder(QCoreApplication::applicationDirPath());
    folder.cd(QStringLiteral("resources/stringTable"));
    const QString sFolder = folder.absolutePath();
    // Installed whether they loaded or not, and never removed.
    auto* pQml = new QTranslator(&app);
    pQml->load(QStringLiteral("qml_") + sLocale, sFolder);
    app.installTranslator(pQml);
    auto* pQt = new QTranslator(&app);
    pQt->load(QStringLiteral("qt_") + sLocale, sFolder);
    app.installTranslator(pQt);
}

// Step 13: false when the program must exit (no OpenGL at all).
bool CheckOpenGL(const OpenGLSupport& support, IAnalyticsClient& analytics)
{
    const IAnalyticsClient::Parameters unsupported = {{"Supported", false}};
    if (!support.bOpenGL) {
        fcLog::Printf("[No OpenGL Support - Aborting]\n");
        ShowModalMessageBox(Tr("OpenGL Support"),
                            Tr("This system does not support OpenGL, which Fennic requires to run. Fennic will now "
                               "exit."),
                            ModalIconCritical, Tr("Ok"));
        Config::GetInstance()->ResetSession();
        analytics.CommandWithParams("Fennic.AppOpenGL", unsupported);
        return false;
    }
    if (!support.vVersions[0]) {
        fcLog::Printf("[No OpenGL 1.1 support]\n");
        ShowModalMessageBox(
            Tr("No OpenGL 1.1"),
            Tr("This system does not support OpenGL 1.1. Fennic may not run correctly. However, it is highly likely "
               "that you are seeing this message because you are using out-dated drivers for your graphics card. "
               "Please google \"update graphics driver\" to get help with this problem."),
            ModalIconWarning, Tr("Ok"));
        analytics.CommandWithParams("Fennic.AppOpenGL1.1", unsupported);
    }
    const char* vNames[7] = {"1.1", "1.2", "1.3", "1.4", "1.5", "2.0", "2.1"};
    for (int i = 1; i < 7; ++i) {
        if (!support.vVersions[i]) {
            fcLog::Printf("[No OpenGL %s support]\n", vNames[i]);
        }
    }
    if (!support.bFramebufferObjects) {
        fcLog::Printf("[No FBO Support!]\n");
        ShowModalMessageBox(Tr("OpenGL Framebuffer Objects"),
                            Tr("This system does not support OpenGL Framebuffer Objects. This will significantly "
                               "reduce performance, and some features in Fennic may not render correctly. Please try "
                               "upgrading your graphics drivers."),
                            ModalIconWarning, Tr("Ok"));
        analytics.CommandWithParams("Fennic.AppOpenGLFBO", unsupported);
    }
    return true;
}

// What Qt reads of its own arguments on its way to a display, read as Qt
// 5.15 reads them: first the application takes -platform NAME (and the values
// of -platformpluginpath, -platformtheme, -qwindowgeometry, -qwindowtitle,
// -qwindowicon and, while the platform is X11's, of -geometry, -title and
// -icon) out of the arguments; then the X11 platform takes -display NAME (and
// the values of -name and -visual) from those left. Each option with one dash
// or two, its value the next argument, the last of each counting; no other
// form ("-display=NAME") is read.
struct QtDisplayArguments
{
    // The platform Qt loads: the last -platform's, else the one it starts
    // with; and whether anything named one.
    std::string sPlatform;
    bool bPlatformNamed = false;
    // The X server the last -display names (empty: none).
    std::string sDisplay;
};

QtDisplayArguments ReadQtDisplayArguments(int argc, char** argv, const std::string& sPlatformOfTheEnvironment)
{
    QtDisplayArguments read;
    // Without QT_QPA_PLATFORM, Debian's Qt starts with X11's platform.
    read.bPlatformNamed = !sPlatformOfTheEnvironment.empty();
    read.sPlatform = read.bPlatformNamed ? sPlatformOfTheEnvironment : std::string("xcb");
    std::vector<std::string> vLeft;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        const char* pArgument = argv[i];
        if (pArgument[0] != '-') {
            vLeft.emplace_back(pArgument);
            continue;
        }
        const std::string sOption(pArgument[1] == '-' ? pArgument + 1 : pArgument);
        const bool bX11 = read.sPlatform.compare(0, 3, "xcb") == 0;
        if (sOption == "-platform") {
            if (++i < argc) {
                read.sPlatform = argv[i] != nullptr ? argv[i] : "";
                read.bPlatformNamed = true;
            }
        } else if (sOption == "-platformpluginpath" || sOption == "-platformtheme" || sOption == "-qwindowgeometry" ||
                   sOption == "-qwindowtitle" || sOption == "-qwindowicon" ||
                   (bX11 && (sOption == "-geometry" || sOption == "-title" || sOption == "-icon"))) {
            ++i;
        } else {
            vLeft.emplace_back(pArgument);
        }
    }
    for (size_t i = 0; i < vLeft.size(); ++i) {
        std::string sOption = vLeft[i];
        if (sOption.compare(0, 2, "--") == 0) {
            sOption.erase(0, 1);
        }
        if ((sOption == "-display" || sOption == "-name" || sOption == "-visual") && i + 1 < vLeft.size()) {
            if (sOption == "-display") {
                read.sDisplay = vLeft[i + 1];
            }
            ++i;
        }
    }
    return read;
}

}  // namespace

bool HasDisplay(int argc, char** argv)
{
    if (!xgm::GetEnvString("DISPLAY").empty() || !xgm::GetEnvString("WAYLAND_DISPLAY").empty()) {
        return true;
    }
    const QtDisplayArguments read = ReadQtDisplayArguments(argc, argv, xgm::GetEnvString("QT_QPA_PLATFORM"));
    // A platform's name may carry options after a colon ("offscreen:...").
    const std::string sPlugin = read.sPlatform.substr(0, read.sPlatform.find(':'));
    if (sPlugin != "xcb") {
        return read.bPlatformNamed && !sPlugin.empty();
    }
    // X11's platform connects to the server -display names, else DISPLAY's.
    return !read.sDisplay.empty();
}

bool BetaServersChosen()
{
    const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
    return pSettings->value(QStringLiteral("OnlineServices/UseBetaServers"), false).toBool();
}

std::string AnalyticsApplicationCode()
{
    return OnlineServicesSetting("ApplicationCode", AnalyticsApplicationCodeDefault).toStdString();
}

void ConfigureAnalyticsClient(kelGA::gaManager& manager)
{
    QString sUrl = OnlineServicesSetting("EventLogUrl", FENNIC_EVENT_LOG_URL);
    while (sUrl.endsWith(QLatin1Char('/'))) {
        sUrl.chop(1);
    }
    manager.SetEndpoint((sUrl + QStringLiteral("/Event/v1/Log")).toStdString());
    // A plain flag, read by the worker before each pass.
    manager.SetSendingCheck([] { return Config::GetInstance()->GetCollectingAnalyticsData(); });
    manager.SetPoster([](const std::string& sPostUrl, const kelGA::gaManager::Headers& vHeaders,
                         const std::string& sBody, int nTimeLimitMs, std::string& sReply) {
        QList<QPair<QByteArray, QByteArray>> vRaw;
        for (const auto& header : vHeaders) {
            vRaw.append({QByteArray::fromStdString(header.first), QByteArray::fromStdString(header.second)});
        }
        QByteArray reply;
        const int nStatus = kelGA::QMarketplaceManager::sync_PostRaw(
            QString::fromStdString(sPostUrl), vRaw, QByteArray::fromStdString(sBody), nTimeLimitMs, reply);
        sReply = reply.toStdString();
        return nStatus;
    });
    manager.SetReplyFinishedCheck([] { return kelGA::QMarketplaceManager::LastPostReplyFinished(); });
}

// The print workspace (its tool, panels and bed view) is not built yet: a
// start that asks for it says so and opens the modelling window instead of
// an empty print window.
constexpr bool kPrintWorkspaceBuilt = false;

bool IsStartupFileName(const QString& sName)
{
    for (const char* pSuffix : {".fnx", ".obj", ".ply", ".stl", ".amf", ".off"}) {
        if (sName.endsWith(QLatin1String(pSuffix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

StartupFileChoice ChooseStartupFile(const QStringList& vArguments, const QString& sPrintVariable)
{
    StartupFileChoice choice;
    if (IsStartupFileName(sPrintVariable)) {
        choice.sPrintFile = sPrintVariable;
    }
    choice.bPrintMode = vArguments.contains(QStringLiteral("--print"), Qt::CaseSensitive) || !choice.sPrintFile.isEmpty();
    const QString sLast = vArguments.isEmpty() ? QString() : vArguments.last();
    choice.sFile = IsStartupFileName(sLast) ? sLast : choice.sPrintFile;
    return choice;
}

std::string LCIDToLocaleName(int nID)
{
    static const struct
    {
        int nID;
        const char* pName;
    } vLanguages[] = {
        {1033, "en-US"}, {1029, "cs-CZ"}, {1031, "de-DE"}, {1034, "es-ES"}, {1036, "fr-FR"},
        {1038, "hu-HU"}, {1040, "it-IT"}, {1041, "ja-JP"}, {1042, "ko-KR"}, {1045, "pl-PL"},
        {1046, "pt-BR"}, {1049, "ru-RU"}, {2052, "zh-CN"}, {1028, "zh-TW"},
    };
    for (const auto& language : vLanguages) {
        if (language.nID == nID) {
            return language.pName;
        }
    }
    return "en-US";
}

std::string GetInstallerLanguageName(const std::string& sLanguageID)
{
    bool bOK = false;
    const int nID = QString::fromStdString(sLanguageID).trimmed().toInt(&bOK, 10);
    return bOK ? LCIDToLocaleName(nID) : std::string();
}

std::string GetInstallerLanguage()
{
    const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
    const QVariant value = pSettings->value(QStringLiteral("Installer Language"));
    if (!value.isValid()) {
        return std::string();
    }
    return GetInstallerLanguageName(value.toString().left(4096).toStdString());
}

namespace {

/// The installer's language (the services' answer when they give one), with
/// '_' in place of '-'.
std::string InstallerLanguage(const StartupServices& services)
{
    std::string sInstaller = services.installerLanguage ? services.installerLanguage() : GetInstallerLanguage();
    for (char& c : sInstaller) {
        if (c == '-') {
            c = '_';
        }
    }
    return sInstaller;
}

/// The stored locale, else the installer's language, with its translators
/// installed; the locale used is stored.
void SetUpLanguage(QCoreApplication& app, Config& config, const std::string& sInstaller)
{
    QString sLocale = config.GetLocale();
    if (sLocale.isEmpty()) {
        sLocale = QString::fromStdString(sInstaller);
    }
    InstallJapaneseTranslators(app, sLocale);
    config.SetLocale(sLocale);
}

/// The log in the application folder, written when the program was given
/// arguments or runs a debug configuration.
void StartLog(const QString& sRoot, int argc)
{
    fcLog::SetPath(xgm::AbstractUI::ToWString(sRoot + QStringLiteral("FENNIC_LOG.txt")));
    if (argc > 1 || xgm::AbstractUI::IsDebugConfig()) {
        fcLog::Enable();
    }
    fcLog::Printf("[Begin Log]\n");
}

/// An argument starting with LANTHORN_EDITION (in any case) selects that edition.
void ApplyEditionArguments(int argc, char** argv, Config& config)
{
    for (int i = 0; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]).startsWith(QStringLiteral("LANTHORN_EDITION"), Qt::CaseInsensitive)) {
            config.SetLanthornEdition(true);
        }
    }
}

/// Connects the program's usage signals to the client, for as long as the
/// connections answered are kept.
std::vector<xgm::ScopedSignalConnection> ConnectUsageSignals(IAnalyticsClient& analytics)
{
    std::vector<xgm::ScopedSignalConnection> vUsageConnections;
    vUsageConnections.emplace_back(
        kelGA::AppOpenedSignal().Connect([&analytics](const std::string& sText) { analytics.AppOpened(sText); }));
    vUsageConnections.emplace_back(
        kelGA::AppClosedSignal().Connect([&analytics](const std::string& sText) { analytics.AppClosed(sText); }));
    vUsageConnections.emplace_back(
        kelGA::AppCrashedSignal().Connect([&analytics](const std::string& sText) { analytics.AppCrashed(sText); }));
    vUsageConnections.emplace_back(kelGA::CommandSignal().Connect(
        [&analytics](const std::string& sCommand) { analytics.CommandWithParams(sCommand, {}); }));
    vUsageConnections.emplace_back(kelGA::InfoSignal().Connect(
        [&analytics](const std::string& sCommand, const std::string& sText) { analytics.Info(sCommand, sText); }));
    for (auto* pSignal : {&kelGA::CommandWithParamsSignal(), &kelGA::CommandWithParams2Signal()}) {
        vUsageConnections.emplace_back(
            pSignal->Connect([&analytics](const std::string& sCommand, const kelGA::CMD_PARAMS& vParameters) {
                analytics.CommandWithParams(sCommand, vParameters);
            }));
    }
    return vUsageConnections;
}

/// The installer language, for the store's next start.
void StoreInstallerLanguage(const std::string& sInstaller)
{
    const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
    pSettings->setValue(QStringLiteral("SystemLocale/sysLocale"), QString::fromStdString(sInstaller));
    pSettings->sync();
}

/// A development run (the application folder moved) breaks on assertions;
/// any other run does not.
void SetAssertionBehaviour()
{
    const bool bDevel = xgm::AbstractUI::HasRootOverride();
    fcLog::Printf("[Is Devel is %d ]\n", bDevel ? 1 : 0);
    if (!bDevel) {
        lgSetBreakMode(1);
    }
    lgSetBreakOnAssert(bDevel ? 1 : 0);
}

/// The network printers' client and the print services ask through the
/// asset-library client's proxy; the three print services' factories.
void RegisterPrintServices()
{
    const auto registerManager = [](QNetworkAccessManager* pManager) {
        kelGA::QMarketplaceManager::GetInstance()->RegisterNetworkAccessManager(pManager);
    };
    prx::OctoprintAPI::SetNetworkManagerRegistration(registerManager);
    prx::PrintServicesMgr::SetNetworkManagerRegistration(registerManager);
    prx::PrintServicesMgr::SetServiceFactory(QStringLiteral("i.materialise"),
                                             []() -> prx::IPrintService* { return new prx::IMaterialisePrintService; });
    prx::PrintServicesMgr::SetServiceFactory(QStringLiteral("Sculpteo"),
                                             []() -> prx::IPrintService* { return new prx::SculptioPrintService; });
    prx::PrintServicesMgr::SetServiceFactory(QStringLiteral("Shapeways"),
                                             []() -> prx::IPrintService* { return new prx::ShapewaysPrintService; });
}

/// The file to open and whether to open it in the print workspace, from the
/// arguments and the print-file variable (which is then cleared); without
/// the print workspace the modelling window opens, and the user is told.
StartupFileChoice ChooseStartupFileAndMode()
{
    const QString sPrintVariable = QString::fromLocal8Bit(xgm::GetEnvString(PrintFileVariable).c_str());
    if (!sPrintVariable.isEmpty()) {
        xgm::SetEnvString(PrintFileVariable, std::string());
    }
    StartupFileChoice choice = ChooseStartupFile(QCoreApplication::arguments(), sPrintVariable);
    if (choice.bPrintMode && !kPrintWorkspaceBuilt) {
        fcLog::Printf("[Print mode] the print workspace is not available yet: opening the modelling window");
        ShowModalMessageBox(Tr("Print"),
                            Tr("The print workspace is not available yet. Fennic opens in the modelling window."),
                            ModalIconWarning, Tr("Ok"));
        choice.bPrintMode = false;
    }
    return choice;
}

/// The length of the well-formed UTF-8 sequence starting at byte i, or 0
/// when none does there (a stray byte, a cut or overlong sequence, a
/// surrogate or a value beyond U+10FFFF).
int UTF8SequenceLength(const QByteArray& bytes, int i)
{
    const unsigned char c0 = static_cast<unsigned char>(bytes[i]);
    if (c0 < 0x80) {
        return 1;
    }
    int n = 0;
    uint32_t nMinimum = 0, nCode = 0;
    if ((c0 & 0xE0) == 0xC0) {
        n = 2, nMinimum = 0x80, nCode = c0 & 0x1F;
    } else if ((c0 & 0xF0) == 0xE0) {
        n = 3, nMinimum = 0x800, nCode = c0 & 0x0F;
    } else if ((c0 & 0xF8) == 0xF0) {
        n = 4, nMinimum = 0x10000, nCode = c0 & 0x07;
    } else {
        return 0;
    }
    if (i + n > bytes.size()) {
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        nCode = (nCode << 6) | (c & 0x3F);
    }
    const bool bSurrogate = nCode >= 0xD800 && nCode <= 0xDFFF;
    return nCode < nMinimum || nCode > 0x10FFFF || bSurrogate ? 0 : n;
}

/// A file name's bytes for a message: its UTF-8 as text, every other byte
/// as \xHH (so "bad\xFF\xFE.stl").
QString ShownFileName(const QByteArray& name)
{
    QString sText;
    for (int i = 0; i < name.size();) {
        const int n = UTF8SequenceLength(name, i);
        if (n > 0) {
            sText += QString::fromUtf8(name.constData() + i, n);
            i += n;
        } else {
            sText += QStringLiteral("\\x") +
                     QStringLiteral("%1").arg(static_cast<unsigned char>(name[i]), 2, 16, QLatin1Char('0')).toUpper();
            ++i;
        }
    }
    return sText;
}

/// The program's argument list holds file names as text: a name that is not
/// valid UTF-8 loses bytes there and names another file, or none. When the
/// chosen file is the last argument, whose bytes name something that its
/// text does not keep, the user is told so (in a box naming it with its
/// bytes) rather than the start passing it over in silence or opening what
/// the text names; true then.
bool ReportUndecodableStartupName(int argc, char** argv, const StartupFileChoice& choice)
{
    if (argc < 2 || choice.sFile.isEmpty()) {
        return false;
    }
    const QByteArray name(argv[argc - 1]);
    struct stat info;
    if (QFile::decodeName(name) != choice.sFile || QFile::encodeName(choice.sFile) == name ||
        ::stat(name.constData(), &info) != 0) {
        return false;
    }
    const QString sName = ShownFileName(name);
    const QString sWhy =
        Tr("its name is not valid UTF-8 text, and Fennic can open only files whose names are; "
           "rename it and open it again");
    fcLog::Printf("[Importing file for cmd line] could not open %s: %s", sName.toUtf8().constData(),
                  sWhy.toUtf8().constData());
    ShowModalMessageBox(Tr("Error opening file :"), QStringLiteral("%1: %2").arg(sName, sWhy), ModalIconCritical,
                        Tr("Ok"));
    return true;
}

/// Runs the event loop; an exception out of it is reported as a crash and
/// the user may save the model before the program ends (with result 0).
int RunEventLoop(SafeApplicationWrapper& app, IAnalyticsClient& analytics)
{
    int nResult = 0;
    try {
        nResult = app.exec();
    } catch (...) {
        analytics.AppCrashed("Fennic crashed");
        fcLog::Printf("[Application.exec() threw an exception. Trying to show Auto-Save dialog.]");
        const int nChoice = ShowModalChoiceBox(
            Tr("Uh-oh..."),
            Tr("I'm sorry to have to tell you this, but Fennic has crashed. If you would like, you can try to save "
               "the model you were working on. Click OK to do so, or Cancel to just exit."),
            QStringList{Tr("Ok"), Tr("Cancel")}, false, ModalIconCritical);
        if (nChoice == 0 && MainWindow::PeekInstance() != nullptr) {
            MainWindow::PeekInstance()->ExportFile();
        }
        nResult = 0;
    }
    return nResult;
}

}  // namespace

int FennicMain(int argc, char** argv, const StartupServices& services)
{
    if (!HasDisplay(argc, argv)) {
        std::fprintf(stderr,
                     "Fennic needs a display: DISPLAY (or WAYLAND_DISPLAY) is not set and no -display option names "
                     "one. To run it without one, use xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "Fennic");
        return 1;
    }
    std::unique_ptr<UsageAnalyticsClient> pUsageClient;
    if (services.pAnalytics == nullptr) {
        pUsageClient = std::make_unique<UsageAnalyticsClient>(*kelGA::gaManager::Instance());
    }
    IAnalyticsClient& analytics = services.pAnalytics != nullptr ? *services.pAnalytics : *pUsageClient;

    // 1. The application object and its identity.
    auto pApp = std::make_unique<SafeApplicationWrapper>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Halvard"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("fennic.example"));
    QCoreApplication::setApplicationName(QStringLiteral("fennic"));

    // 2-4. Language and translators.
    const std::string sInstaller = InstallerLanguage(services);
    Config* pConfig = Config::GetInstance();
    SetUpLanguage(*pApp, *pConfig, sInstaller);

    // 5-6. The folder tree.
    if (pConfig->WasConfigurationEmpty() && !xgm::AbstractUI::DirectoryExists(xgm::AbstractUI::GetRootFolderPath(false))) {
        xgm::AbstractUI::InstallFennicFolder();
    }
    if (!xgm::AbstractUI::VerifyFennicFolder()) {
        pApp.reset();
        return 0;
    }

    // 7-9. The log.
    const QString sRoot = xgm::AbstractUI::GetRootFolderPath(true);
    StartLog(sRoot, argc);

    // 10. Edition.
    ApplyEditionArguments(argc, argv, *pConfig);

    // 11. Analytics.
    if (pUsageClient != nullptr) {
        ConfigureAnalyticsClient(*kelGA::gaManager::Instance());
    }
    // Usage data does not leave the machine before the user has seen the
    // usage-data notice (step 23): until it has been closed, events wait.
    const bool bNoticePending = !pConfig->IsUserPreferenceForDataCollectionSet();
    if (bNoticePending) {
        analytics.HoldUntilNoticeClosed();
    }
    analytics.Start(AnalyticsApplicationCode(), ToLocal8Bit(sRoot + QStringLiteral("fennic.db")));
    fcLog::Printf("[GA manager started]\n");
    analytics.AppOpened("Fennic started");
    // What the program reports through the usage signals goes to the client.
    const std::vector<xgm::ScopedSignalConnection> vUsageConnections = ConnectUsageSignals(analytics);

    // 12. The installer language, for the store's next start.
    StoreInstallerLanguage(sInstaller);

    // 13. OpenGL.
    const OpenGLSupport support = services.probeOpenGL ? services.probeOpenGL() : ProbeOpenGL();
    if (!CheckOpenGL(support, analytics)) {
        analytics.AppClosed("Fennic exited");
        analytics.Stop();
        fcLog::Disable();
        pApp.reset();
        return -1;
    }

    // 14. Assertion behaviour.
    SetAssertionBehaviour();

    // 16. Shared resources.
    fcLog::Printf("[calling ResourceManager::InitializeInMainThread]");
    ResourceManager::GetInstance()->InitializeInMainThread();
    fcLog::Printf("   [OK]");

    // 17-19. The main window and the print mode.
    fcLog::Printf("[Creating Main Window]");
    MainWindow* pWindow = MainWindow::GetInstance();
    // The beta servers are a tester's choice, kept in the settings; the
    // asset-library client made below follows the switch.
    pWindow->SetUseBetaServers(BetaServersChosen());
    fcLog::Printf("  [Initializing]");
    const StartupFileChoice choice = ChooseStartupFileAndMode();
    pWindow->InitializeUI(choice.bPrintMode);

    // 20-21. 3D mouse, showing, event filter.
    fcLog::Printf("  [Initializing spacemouse]");
    SpaceInputDevice::GetInstance()->Initialize(pWindow->winId());
    fcLog::Printf("  [Showing]");
    pWindow->show();
    // The asset-library client starts with an anonymous session, before the
    // saved login replaces it.
    fcLog::Printf("[Starting the asset-library client]");
    kelGA::QMarketplaceManager::GetInstance();
    RegisterPrintServices();
    pWindow->RestoreLoginSession();
    fcLog::Printf("[Setting up global event filter]");
    auto pFilter = std::make_unique<ApplicationEventFilter>();
    pApp->installEventFilter(pFilter.get());
    pWindow->ConnectIdleSignal(pFilter.get());

    // 22. The file to open, else the auto-save check.
    // A pipe, a device or a folder goes to the open too, which says what it
    // is rather than leaving the start silent.
    // A file whose name the argument list could not keep is named in a box
    // (and another file its text names is not opened in its place); like a
    // file that is not there, it leaves the auto-save check.
    const bool bUndecodable = ReportUndecodableStartupName(argc, argv, choice);
    if (!bUndecodable && !choice.sFile.isEmpty() && QFileInfo::exists(choice.sFile)) {
        fcLog::Printf("[Importing file for cmd line]");
        pWindow->OpenFileAtStartup(choice.sFile, choice.bPrintMode);
    } else {
        fcLog::Printf("[Checking for AutoSave]");
        pWindow->CheckCrashRecovery();
    }

    // 23. Data collection.
    fcLog::Printf("[Checking if user has set analytics preferences]");
    if (!pConfig->IsUserPreferenceForDataCollectionSet()) {
        pWindow->ShowAnalyticsConsentDialog();
    }
    if (bNoticePending) {
        analytics.NoticeClosed();
    }
    if (pConfig->IsShowVozivEzirUgradeMessage()) {
        pConfig->AdvanceVozivEzirUgradeMessageDelay();
    }

    // 24-25. The event loop.
    fcLog::Printf("[Calling Application.exec()]");
    analytics.CommandWithParams("Fennic.AppOpen",
                                {{"session no. (base 1)", static_cast<int>(pConfig->GetApplicationSession())}});
    if (services.beforeEventLoop) {
        services.beforeEventLoop();
    }
    const int nResult = RunEventLoop(*pApp, analytics);

    // 26. Shut-down.
    fcLog::Printf("[Deleting Main Window]");
    delete MainWindow::PeekInstance();
    // The libraries' loaders end before the application object they post to.
    LibraryManager::GetInstance()->StopLoaders();
    AutoSaveManager::GetInstance()->StopWriter();
    fcLog::Printf("[Result is %d]", nResult);
    fcLog::Disable();
    analytics.AppClosed("Fennic exited");
    analytics.Stop();
    pFilter.reset();
    pApp.reset();
    return nResult;
}

}  // namespace fc

// The macros end with this file, which may share a unity batch.
#undef FENNIC_EVENT_LOG_URL
