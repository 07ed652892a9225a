#pragma once
// The application's one door to the usage-capture client library: tools used,
// documents opened and saved, settings changed and the product's registration
// become waypoints that the library sends to its recorder.
//
// The library is reached through IUsageCaptureClient (its facade's and
// waypoint factories' calls, one for one); by default the calls go to the
// Vorlog library. Tests install a client of their own. The wrapper keeps the
// waypoint of the interactive tool now in use open until another interactive
// tool type takes over or no tool is active. It never frees a waypoint: every
// waypoint it makes is handed back through WaypointReached.
//
// UI thread only.

#include <QString>

#include <functional>
#include <string>

#include "sys/SettingChangeSink.h"

namespace fc {

// A waypoint of the client library (opaque here).
struct UsageWaypoint;

class IUsageCaptureClient
{
public:
    virtual ~IUsageCaptureClient() = default;
    virtual void Initialize() = 0;
    virtual void Cleanup() = 0;
    virtual void ShowUtility() = 0;
    // Shows the recorder's window or, with no recorder installed, opens its
    // download page; false when that page could not be opened (no program
    // to open it with).
    virtual bool ShowRecorderOrDownloadPage()
    {
        ShowUtility();
        return true;
    }
    // Sends and frees the waypoint (null passes).
    virtual void WaypointReached(UsageWaypoint* pWaypoint) = 0;
    virtual UsageWaypoint* ToolStarted(const std::wstring& sTool, const SettingValue& extra) = 0;
    // The same waypoint with its duration set (null passes through).
    virtual UsageWaypoint* ToolFinished(UsageWaypoint* pWaypoint) = 0;
    virtual UsageWaypoint* DocumentOpened(const std::wstring& sFile, const std::wstring& sFolder,
                                          const SettingValue& extra) = 0;
    virtual UsageWaypoint* DocumentSaved(const std::wstring& sFile, const std::wstring& sFolder,
                                         const SettingValue& extra) = 0;
    virtual UsageWaypoint* ProductSettingChanged(const std::wstring& sName, const SettingValue& value,
                                                 const SettingValue& previous) = 0;
    virtual UsageWaypoint* RegisterProduct(const std::wstring& sProduct, const std::wstring& sVersion,
                                           const std::wstring& sBuild, const std::wstring& sUrl) = 0;
    // Adds the product language (null passes through).
    virtual UsageWaypoint* ProductLanguage(UsageWaypoint* pWaypoint, const std::wstring& sLanguage) = 0;
};

// What the tool stack shows after a change: the active tool, when there is one.
struct ActiveToolInfo
{
    std::wstring sTypeName;
    int nToolType = 0;
    bool bInteractive = false;
};

}  // namespace fc

class UsageCaptureManager : public fc::ISettingChangeSink
{
public:
    // The program's wrapper, made on the first call.
    static UsageCaptureManager* GetInstance();

    UsageCaptureManager();
    ~UsageCaptureManager() override;

    // Installs the client (not owned; null restores the one that makes no
    // waypoints) and answers the previous one (null for that one).
    fc::IUsageCaptureClient* SetClient(fc::IUsageCaptureClient* pClient);

    // The first call initialises the library, connects the tool and scene
    // reports (ConnectSignals, when installed), takes the settings' change
    // reports and registers the product; every call then shows the
    // recorder's window, or without a recorder opens its download page.
    // False when that page could not be opened.
    bool Start();
    // Disconnects and cleans the library up.
    void Stop();
    bool IsStarted() const { return m_bStarted; }
    // What connects and disconnects the tool manager's and the scene's
    // signals to OnToolActivationChanged and OnProjectionTargetChanged.
    void SetSignalConnector(std::function<void(bool bConnect)> connector);
    // What renders the scene thumbnail DocumentSaved sends (its path).
    void SetThumbnailProvider(std::function<QString()> provider);

    // ---- Reports --------------------------------------------------------------------
    void ToolStarted(const QString& sName);
    // The same, reported through the setting-change sink (the renderer's
    // shader choice).
    void ToolStarted(const std::string& sName) override;
    void DocumentOpened(const QString& sPath);
    void DocumentSaved(const QString& sPath);
    void SettingChanged(const std::string& sName, const fc::SettingValue& value,
                        const fc::SettingValue& previous) override;
    void RegisterProduct();

    // ---- Signal handlers ------------------------------------------------------------------
    // pActive null: no tool is active.
    void OnToolActivationChanged(const fc::ActiveToolInfo* pActive);
    void OnProjectionTargetChanged(bool bHasTarget);

    // Multibyte text (the C runtime's current locale) to wide text.
    static std::wstring ToWString(const std::string& sText);

    // The version text RegisterProduct splits, the product's host name.
    static const char* GetVersionText();
    static const char* GetProductHost();

private:
    void FinishCurrentTool();
    fc::IUsageCaptureClient& Client();

    fc::IUsageCaptureClient* m_pClient = nullptr;
    fc::UsageWaypoint* m_pCurrentToolWaypoint = nullptr;
    int m_nCurrentToolType = 0;
    bool m_bStarted = false;
    bool m_bConnected = false;
    fc::ISettingChangeSink* m_pPreviousSink = nullptr;
    std::function<void(bool)> m_SignalConnector;
    std::function<QString()> m_ThumbnailProvider;
};
