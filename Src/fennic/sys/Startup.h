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

namespace fc {

// The analytics client (until the client library is installed, one that
// sends nothing takes the calls).
class IAnalyticsClient
{
public:
    using Parameters = std::vector<std::pair<std::string, QVariant>>;
    virtual ~IAnalyticsClient() = default;
    virtual void Start(const std::string& sApplicationCode, const std::string& sQueueFile) = 0;
    virtual void Stop() = 0;
    virtual void AppOpened(const std::string& sText) = 0;
    virtual void AppClosed(const std::string& sText) = 0;
    virtual void AppCrashed(const std::string& sText) = 0;
    virtual void CommandWithParams(const std::string& sEvent, const Parameters& vParameters) = 0;
};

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
    // Null: the client that sends nothing.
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

// The language name of the installer's language id ("en-US" for an id not in
// the table, empty for text that is not a decimal id).
std::string GetInstallerLanguageName(const std::string& sLanguageID);
// The installer language stored in the settings file ("Installer Language"),
// by name; empty when missing.
std::string GetInstallerLanguage();

// The whole program: start-up, event loop, shut-down; answers the exit code.
int FennicMain(int argc, char** argv, const StartupServices& services = StartupServices());

}  // namespace fc
