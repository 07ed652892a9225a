/*
 * Reports tool use, document opens and saves, and setting changes to a usage-capture library as
 * waypoints. Each report asks the current client to build a waypoint and then passes it to
 * WaypointReached; an interactive tool's waypoint is instead held until the tool ends. The client
 * is the Vorlog wrapper unless SetClient has put another in its place. Start initializes the
 * client before it attaches the event sources, and Stop detaches them before cleanup.
 */
#include "sys/UsageCaptureManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>

#include "Facade.h"
#include "String.h"
#include "Variant.h"
#include "Waypoint.h"
#include "Waypoints.h"

namespace fc {

namespace {

// The usage-capture library's facade and waypoint factories, one call for
// one. The library's waypoints stand behind the opaque UsageWaypoint.
Vorlog::Waypoint* Library(UsageWaypoint* pWaypoint)
{
    // Only converts the pointer type, so the argument must be a waypoint that came out of Ours.
    return reinterpret_cast<Vorlog::Waypoint*>(pWaypoint);
}

UsageWaypoint* Ours(Vorlog::Waypoint* pWaypoint)
{
    return reinterpret_cast<UsageWaypoint*>(pWaypoint);
}

Vorlog::String Text(const std::wstring& sText)
{
    return Vorlog::String(sText.c_str());
}

// A value that is none of the four kinds becomes a default-constructed Variant.
Vorlog::Variant Value(const SettingValue& value)
{
    if (value.IsInt()) {
        return Vorlog::Variant(value.GetInt());
    }
    if (value.IsBool()) {
        return Vorlog::Variant(value.GetBool());
    }
    if (value.IsFloat()) {
        return Vorlog::Variant(value.GetFloat());
    }
    if (value.IsText()) {
        return Vorlog::Variant(value.GetText().c_str());
    }
    return Vorlog::Variant();
}

// Adapts the library's static functions to the client interface. It keeps no state of its own, so
// one shared instance is enough.
class VorlogUsageCaptureClient : public IUsageCaptureClient
{
    using Factories = Vorlog::Facade::Waypoints;

public:
    void Initialize() override { Vorlog::Facade::initialize(); }
    void Cleanup() override { Vorlog::Facade::cleanup(); }
    void ShowUtility() override { Vorlog::Facade::showUtility(); }
    // The library opens the download page when it has no recorder; only
    // that opening fails with OperationFailed.
    bool ShowRecorderOrDownloadPage() override { return Vorlog::Facade::showUtility() != Vorlog::OperationFailed; }
    void WaypointReached(UsageWaypoint* pWaypoint) override
    {
        // Dropping null here lets callers pass on a factory's result without checking it first.
        if (pWaypoint != nullptr) {
            Vorlog::Facade::waypointReached(Library(pWaypoint));
        }
    }
    UsageWaypoint* ToolStarted(const std::wstring& sTool, const SettingValue& extra) override
    {
        return Ours(Factories::toolStarted(Text(sTool), Value(extra)));
    }
    UsageWaypoint* ToolFinished(UsageWaypoint* pWaypoint) override
    {
        return Ours(Factories::toolFinished(Library(pWaypoint)));
    }
    UsageWaypoint* DocumentOpened(const std::wstring& sFile, const std::wstring& sFolder,
                                  const SettingValue& extra) override
    {
        return Ours(Factories::documentOpened(Text(sFile), Text(sFolder), Value(extra)));
    }
    UsageWaypoint* DocumentSaved(const std::wstring& sFile, const std::wstring& sFolder,
                                 const SettingValue& extra) override
    {
        return Ours(Factories::documentSaved(Text(sFile), Text(sFolder), Value(extra)));
    }
    UsageWaypoint* ProductSettingChanged(const std::wstring& sName, const SettingValue& value,
                                         const SettingValue& previous) override
    {
        return Ours(Factories::productSettingChanged(Text(sName), Value(value), Value(previous)));
    }
    UsageWaypoint* RegisterProduct(const std::wstring& sProduct, const std::wstring& sVersion,
                                   const std::wstring& sBuild, const std::wstring& sUrl) override
    {
        return Ours(Factories::registerProduct(Text(sProduct), Text(sVersion), Text(sBuild), Text(sUrl)));
    }
    UsageWaypoint* ProductLanguage(UsageWaypoint* pWaypoint, const std::wstring& sLanguage) override
    {
        return Ours(Factories::productLanguage(Library(pWaypoint), Text(sLanguage)));
    }
};

// Every tool session is sent with this extra value.
const int ToolSessionValue = 8;

std::wstring Wide(const QString& s)
{
    return UsageCaptureManager::ToWString(s.toUtf8().toStdString());
}

}  // namespace

}  // namespace fc

// The instance is never deleted, so the destructor does not run for it at program exit; Stop is
// what ends capture.
UsageCaptureManager* UsageCaptureManager::GetInstance()
{
    static UsageCaptureManager* s_pManager = new UsageCaptureManager;
    return s_pManager;
}

UsageCaptureManager::UsageCaptureManager() = default;

UsageCaptureManager::~UsageCaptureManager()
{
    // Puts the earlier sink back, as setting changes would otherwise be sent to a destroyed
    // object.
    if (m_bStarted) {
        fc::SetSettingChangeSink(m_pPreviousSink);
    }
}

// Null selects the built-in library client again. The manager does not delete the client, so the
// caller must keep it alive while it is set. Swap only while no tool waypoint is held, because
// that waypoint belongs to the client that made it.
fc::IUsageCaptureClient* UsageCaptureManager::SetClient(fc::IUsageCaptureClient* pClient)
{
    fc::IUsageCaptureClient* pPrevious = m_pClient;
    m_pClient = pClient;
    return pPrevious;
}

// Looked up on each use, so a client set by SetClient takes effect with the next report.
fc::IUsageCaptureClient& UsageCaptureManager::Client()
{
    static fc::VorlogUsageCaptureClient s_Vorlog;
    return m_pClient != nullptr ? *m_pClient : s_Vorlog;
}

const char* UsageCaptureManager::GetVersionText()
{
    return "11.0.544";
}

const char* UsageCaptureManager::GetProductHost()
{
    return "www.fennic.example";
}

// The setup runs only once until Stop; a further call just shows the recorder again. A false
// result concerns the recorder alone: capture stays started and still needs Stop.
bool UsageCaptureManager::Start()
{
    if (!m_bStarted) {
        m_bStarted = true;
        // Comes before the connector and the sink, since either may produce waypoints as soon as
        // it is attached.
        Client().Initialize();
        if (m_SignalConnector) {
            m_SignalConnector(true);
            m_bConnected = true;
        }
        // The earlier sink is kept so that Stop can put it back.
        m_pPreviousSink = fc::SetSettingChangeSink(this);
        RegisterProduct();
    }
    return Client().ShowRecorderOrDownloadPage();
}

void UsageCaptureManager::Stop()
{
    if (!m_bStarted) {
        return;
    }
    // Disconnects only what Start connected, so a connector supplied after Start is not called
    // with false here.
    if (m_bConnected && m_SignalConnector) {
        m_SignalConnector(false);
    }
    m_bConnected = false;
    // Both event sources are detached before Cleanup, so no setting change reaches a client that
    // is already shut down. This also displaces a sink that someone else installed after Start.
    fc::SetSettingChangeSink(m_pPreviousSink);
    m_pPreviousSink = nullptr;
    Client().Cleanup();
    m_bStarted = false;
}

// Used at the next Start; setting it while capture runs connects nothing.
void UsageCaptureManager::SetSignalConnector(std::function<void(bool)> connector)
{
    m_SignalConnector = std::move(connector);
}

void UsageCaptureManager::SetThumbnailProvider(std::function<QString()> provider)
{
    m_ThumbnailProvider = std::move(provider);
}

void UsageCaptureManager::ToolStarted(const QString& sName)
{
    fc::IUsageCaptureClient& client = Client();
    // Sent at once and not held, so this report has no matching finish.
    client.WaypointReached(client.ToolStarted(fc::Wide(sName), fc::SettingValue()));
}

void UsageCaptureManager::ToolStarted(const std::string& sName)
{
    ToolStarted(QString::fromUtf8(sName.c_str(), static_cast<int>(sName.size())));
}

void UsageCaptureManager::DocumentOpened(const QString& sPath)
{
    // Splits the path in two: "/models/cat.obj" is reported as file "cat.obj" and folder
    // "/models". A relative path is resolved against the working directory.
    const QFileInfo file(sPath);
    fc::IUsageCaptureClient& client = Client();
    client.WaypointReached(
        client.DocumentOpened(fc::Wide(file.fileName()), fc::Wide(file.absolutePath()), fc::SettingValue()));
}

void UsageCaptureManager::DocumentSaved(const QString& sPath)
{
    const QFileInfo file(sPath);
    // Asked anew at each save; without a provider the extra value is an empty text.
    const QString sThumbnail = m_ThumbnailProvider ? m_ThumbnailProvider() : QString();
    fc::IUsageCaptureClient& client = Client();
    client.WaypointReached(client.DocumentSaved(fc::Wide(file.fileName()), fc::Wide(file.absolutePath()),
                                                fc::SettingValue(fc::Wide(sThumbnail))));
}

// Called through the sink that Start installs. Both the new and the previous value are passed on.
void UsageCaptureManager::SettingChanged(const std::string& sName, const fc::SettingValue& value,
                                         const fc::SettingValue& previous)
{
    fc::IUsageCaptureClient& client = Client();
    client.WaypointReached(client.ProductSettingChanged(ToWString(sName), value, previous));
}

void UsageCaptureManager::RegisterProduct()
{
    const QStringList vParts = QString::fromLatin1(GetVersionText()).split(QLatin1Char('.'));
    const QString sBuild = vParts.value(0);
    const QString sVersion = vParts.value(1);
    fc::IUsageCaptureClient& client = Client();
    fc::UsageWaypoint* pWaypoint =
        client.RegisterProduct(L"Fennic", fc::Wide(sVersion), fc::Wide(sBuild), ToWString(GetProductHost()));
    // Adds the language to the product waypoint; the returned waypoint is the one sent, so
    // registration makes a single report.
    pWaypoint = client.ProductLanguage(pWaypoint, L"en-US");
    client.WaypointReached(pWaypoint);
}

// Closes the held session, if there is one. Clearing the pointer afterwards keeps a second call
// from finishing the same waypoint twice.
void UsageCaptureManager::FinishCurrentTool()
{
    if (m_pCurrentToolWaypoint == nullptr) {
        return;
    }
    fc::IUsageCaptureClient& client = Client();
    client.WaypointReached(client.ToolFinished(m_pCurrentToolWaypoint));
    m_pCurrentToolWaypoint = nullptr;
}

void UsageCaptureManager::OnToolActivationChanged(const fc::ActiveToolInfo* pActive)
{
    if (pActive == nullptr) {
        FinishCurrentTool();
        return;
    }
    fc::IUsageCaptureClient& client = Client();
    // A non-interactive tool is reported at once and leaves the held waypoint alone, so the
    // interactive session around it continues.
    if (!pActive->bInteractive) {
        client.WaypointReached(client.ToolStarted(pActive->sTypeName, fc::SettingValue(fc::ToolSessionValue)));
        return;
    }
    if (pActive->nToolType == m_nCurrentToolType) {
        return;
    }
    // There is room for one held waypoint, so the old one must be finished before the next line
    // overwrites it. Going from tool A to tool B sends A's finish here and then holds B's start.
    FinishCurrentTool();
    m_pCurrentToolWaypoint = client.ToolStarted(pActive->sTypeName, fc::SettingValue(fc::ToolSessionValue));
    m_nCurrentToolType = pActive->nToolType;
}

void UsageCaptureManager::OnProjectionTargetChanged(bool bHasTarget)
{
    // A change of target is reported as if it were a tool, under one of two names.
    ToolStarted(bHasTarget ? QStringLiteral("SelectProjectionTarget") : QStringLiteral("UnselectProjectionTarget"));
}

std::wstring UsageCaptureManager::ToWString(const std::string& sText)
{
    // One wide character per byte is always enough, since a character takes at least one byte. An
    // empty text gives an empty result.
    std::wstring sWide(sText.size(), L'\0');
    // Decodes by the C locale in force at the time of the call, so the result for non-ASCII text
    // depends on it.
    const size_t nWritten = std::mbstowcs(sWide.data(), sText.c_str(), sWide.size());
    if (nWritten == static_cast<size_t>(-1)) {
        // Not valid in the current locale: each byte as one character.
        return std::wstring(sText.begin(), sText.end());
    }
    // Cuts the unused tail: in a UTF-8 locale a two-byte "é" reserves 2 characters but writes 1.
    sWide.resize(nWritten);
    return sWide;
}
