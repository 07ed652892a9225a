#pragma once
// The program's start-up and shut-down (FennicMain, which main calls) and the
// pieces of it that depend only on their inputs.
//
// What start-up reaches outside the program can be replaced through
// StartupServices: the analytics client, the installer language, the OpenGL
// probe, and a hook that runs once the main window is shown (tests end the
// event loop from there).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sys/AnalyticsSignals.h"

namespace kelGA {
class gaManager;
}

namespace fc {

// The analytics client: by default the program's usage-analytics client
// (kelGA::gaManager), which start-up connects to the usage signals.
class IAnalyticsClient
{
public:
    using Parameters = kelGA::CMD_PARAMS;
    virtual ~IAnalyticsClient() = default;
    virtual void Start(const std::string& sApplicationCode, const std::string& sQueueFile) = 0;
    virtual void Stop() = 0;
    virtual void AppOpened(const std::string& sText) = 0;
    virtual void AppClosed(const std::string& sText) = 0;
    virtual void AppCrashed(const std::string& sText) = 0;
    virtual void Info(const std::string& sEvent, const std::string& sText) = 0;
    virtual void CommandWithParams(const std::string& sEvent, const Parameters& vParameters) = 0;
    // Keep every event on the machine until NoticeClosed (the usage-data
    // notice is still to be shown); then send, or drop when collection is off.
    virtual void HoldUntilNoticeClosed() {}
    virtual void NoticeClosed() {}
};

// Readies a usage-analytics client for the program: its posts go through the
// online services' request layer to the event log named by the setting
// "OnlineServices/EventLogUrl" (the maker's by default), and it sends only
// while "CollectingAnalyticsData2" is on.
void ConfigureAnalyticsClient(kelGA::gaManager& manager);
// The application code the analytics client is started with: the setting
// "OnlineServices/ApplicationCode", the build's code by default.
std::string AnalyticsApplicationCode();
// Whether start-up turns the main window's beta switch on: the setting
// "OnlineServices/UseBetaServers", off by default.
bool BetaServersChosen();

// What the OpenGL driver offers.
struct OpenGLSupport
{
    bool bOpenGL = false;
    // Versions 1.1, 1.2, 1.3, 1.4, 1.5, 2.0, 2.1 in this order.
    bool vVersions[7] = {false, false, false, false, false, false, false};
    bool bFramebufferObjects = false;
};

struct StartupServices
{
    // Null: the program's usage-analytics client.
    IAnalyticsClient* pAnalytics = nullptr;
    // The installer language ("ja-JP"...; empty when unknown). Default:
    // GetInstallerLanguage.
    std::function<std::string()> installerLanguage;
    // Default: Qt's OpenGL queries on a temporary context.
    std::function<OpenGLSupport()> probeOpenGL;
    // Runs once the main window is shown and the start-up file handled, just
    // before the event loop.
    std::function<void()> beforeEventLoop;
};

// The file to open at start-up and the print mode, from the application's
// argument list and the "FCPRX_FILE_TO_PRINT" value.
struct StartupFileChoice
{
    bool bPrintMode = false;
    // The print file the environment named, when it names one.
    QString sPrintFile;
    // The file to open (empty: none); whether it exists is checked later.
    QString sFile;
};
StartupFileChoice ChooseStartupFile(const QStringList& vArguments, const QString& sPrintVariable);
// A name ending in ".fnx", ".obj", ".ply", ".stl" or ".amf", in any case.
bool IsStartupFileName(const QString& sName);

// The locale name of a Windows language id ("ja-JP" for 1041); "en-US" for an
// id not in the table.
std::string LCIDToLocaleName(int nID);
// The language name of the installer's language id ("en-US" for an id not in
// the table, empty for text that is not a decimal id).
std::string GetInstallerLanguageName(const std::string& sLanguageID);
// The installer language stored in the settings file ("Installer Language"),
// by name; empty when missing.
std::string GetInstallerLanguage();

// Whether the program has a display to open its windows on: DISPLAY or
// WAYLAND_DISPLAY is set, or Qt's own arguments (-display NAME, -platform NAME)
// or QT_QPA_PLATFORM name one, as Qt reads them. A platform that is X11's
// (Qt's default here) needs the X server DISPLAY or -display names.
bool HasDisplay(int argc, char** argv);
// The whole program: start-up, event loop, shut-down; answers the exit code.
int FennicMain(int argc, char** argv, const StartupServices& services = StartupServices());

}  // namespace fc
