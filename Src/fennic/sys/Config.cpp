/*
 * Keeps the application's preferences in one Data object and mirrors them to the settings file.
 * Two tables tie key names of group "Options" to members of Data, so one read routine and one
 * write routine serve all the value types in them. At start the values go from defaults, through
 * whatever the file holds, to a session count, and are then written back. That order matters,
 * because the restore overwrites only what it finds and the count compares with the restored
 * version. The functions that touch the file open a settings object of their own, so what they
 * share is the Data object and the file itself.
 */
#include "sys/Config.h"

#include <QStringList>

#include <variant>

#include "platform/DebugOutput.h"
#include "sys/SettingsLock.h"
#include "sys/detail/ConfigData.h"

namespace {

// CountSession compares this text with the version kept in the file, so changing it in any way
// starts the session count again at 1.
const char* const kApplicationVersion = "11.0.544";

// How a key of group "Options" is kept in the file.
using OptionMember = std::variant<std::monostate, bool Config::Data::*, uint32_t Config::Data::*,
                                  float Config::Data::*, QString Config::Data::*, QColor Config::Data::*>;

// Pairs a key name with the member of Data that holds its value. The pointer type held by the
// variant also picks the conversion in ReadOption and WriteOption, so a table entry needs no
// separate type tag.
struct OptionKey
{
    // Relative to group "Options", which has to be open when the entry is used.
    const char* pName;
    OptionMember member;
};

// The keys of group "Options" in the order the restore reads them. The
// monostate entry stands for the first-installation step.
const OptionKey kReadKeys[] = {
    {"MaxUndoMemorySize", &Config::Data::nMaxUndoMemorySize},
    {"AutoSaveIntervalSeconds", &Config::Data::nAutoSaveIntervalSeconds},
    {"EnableFreeRotate", &Config::Data::bEnableFreeRotate},
    {"EnableSnapRotate", &Config::Data::bEnableSnapRotate},
    {"EnableBasicRenderingV2", &Config::Data::bBasicRendering},
    {"EnableMultiSample", &Config::Data::bMultiSampling},
    {"ShowGroundPlaneGrid", &Config::Data::bDrawGrid},
    {"ExportSelectionOnly", &Config::Data::bExportSelectionOnly},
    {"AlwaysImportTextures", &Config::Data::bAlwaysImportTextures},
    {"ShowPrintbed", &Config::Data::bDrawPrintBed},
    {"ShowPrintbed_FCView", &Config::Data::bDrawPrintBed_FCView},
    {"ActiveShaderV2", &Config::Data::sActiveShader},
    {"DefaultNavigationMode", &Config::Data::nNavigationMode},
    {"FirstInstallationDone", std::monostate()},
    {"DefaultUpDirection", &Config::Data::nUpDirection},
    {"EnableOrthoCamera", &Config::Data::bOrthoCamera},
    {"EnableTransparentTarget", &Config::Data::bRenderTargetTransparent},
    {"WireframeLineWidth", &Config::Data::fWireframeLineWidth},
    {"MeshColorMode", &Config::Data::nMeshColorMode},
    {"MeshNormalModeV2", &Config::Data::nMeshNormalMode},
    {"LastOpenedFile", &Config::Data::sLastOpenedFile},
    {"UserPreferenceForDataCollectionSet2", &Config::Data::bUserPreferenceForDataCollectionSet},
    {"CollectingAnalyticsData2", &Config::Data::bCollectingAnalyticsData},
    {"ShowVozivEzirUgradeMessage", &Config::Data::bShowVozivEzirUpgradeMessage},
    {"ShowVozivEzirUgradeMessageDelay", &Config::Data::nVozivEzirUpgradeMessageDelay},
    {"BackgroundColorTop", &Config::Data::backgroundTop},
    {"BackgroundColorBottom", &Config::Data::backgroundBottom},
    {"OverrideFilesRootPath", &Config::Data::sOverrideFilesRootPath},
    {"EnableRemoteStoredCommandServer", &Config::Data::bRemoteStoredCommandServer},
    {"EnableDebugMenu", &Config::Data::bDebugMenu},
    {"RecentColors", &Config::Data::sRecentColors},
    {"PaletteColors", &Config::Data::sPaletteColors},
    {"ExportFileFormat", &Config::Data::sExportFileFormat},
    {"OBJGroupTag", &Config::Data::sOBJGroupTag},
    {"STLMergeTechnique", &Config::Data::sSTLMergeTechnique},
    {"ReadOBJGroupsAsFaceGroups", &Config::Data::bReadOBJGroupsAsFaceGroups},
    {"WriteFaceGroupsAsOBJGroups", &Config::Data::bWriteOBJGroupsAsFaceGroups},
    {"SaveToolSettings", &Config::Data::bSaveToolSettings},
};

// An entry of the store table. A key that is in kReadKeys but not here, such as EnableDebugMenu,
// is read at start and left by StoreOptions as the file has it.
struct StoredKey
{
    OptionKey key;
    bool bSkippedInLanthorn;  // the edition's values live in memory only
};

// The keys of group "Options" that every store writes, in its order.
const StoredKey kStoreKeys[] = {
    {{"MaxUndoMemorySize", &Config::Data::nMaxUndoMemorySize}, false},
    {{"AutoSaveIntervalSeconds", &Config::Data::nAutoSaveIntervalSeconds}, false},
    {{"EnableFreeRotate", &Config::Data::bEnableFreeRotate}, false},
    {{"EnableSnapRotate", &Config::Data::bEnableSnapRotate}, false},
    {{"DefaultNavigationMode", &Config::Data::nNavigationMode}, false},
    {{"DefaultUpDirection", &Config::Data::nUpDirection}, true},
    {{"EnableOrthoCamera", &Config::Data::bOrthoCamera}, false},
    {{"EnableTransparentTarget", &Config::Data::bRenderTargetTransparent}, false},
    {{"WireframeLineWidth", &Config::Data::fWireframeLineWidth}, false},
    {{"EnableBasicRenderingV2", &Config::Data::bBasicRendering}, false},
    {{"EnableMultiSample", &Config::Data::bMultiSampling}, false},
    {{"ShowGroundPlaneGrid", &Config::Data::bDrawGrid}, false},
    {{"ExportSelectionOnly", &Config::Data::bExportSelectionOnly}, false},
    {{"AlwaysImportTextures", &Config::Data::bAlwaysImportTextures}, false},
    {{"ShowPrintbed", &Config::Data::bDrawPrintBed}, false},
    {{"ShowPrintbed_FCView", &Config::Data::bDrawPrintBed_FCView}, true},
    {{"ActiveShaderV2", &Config::Data::sActiveShader}, false},
    {{"MeshColorMode", &Config::Data::nMeshColorMode}, false},
    {{"MeshNormalModeV2", &Config::Data::nMeshNormalMode}, false},
    {{"LastOpenedFile", &Config::Data::sLastOpenedFile}, false},
    {{"UserPreferenceForDataCollectionSet2", &Config::Data::bUserPreferenceForDataCollectionSet}, false},
    {{"CollectingAnalyticsData2", &Config::Data::bCollectingAnalyticsData}, false},
    {{"BackgroundColorTop", &Config::Data::backgroundTop}, false},
    {{"BackgroundColorBottom", &Config::Data::backgroundBottom}, false},
    {{"RecentColors", &Config::Data::sRecentColors}, false},
    {{"PaletteColors", &Config::Data::sPaletteColors}, false},
    {{"ExportFileFormat", &Config::Data::sExportFileFormat}, false},
    {{"OBJGroupTag", &Config::Data::sOBJGroupTag}, false},
    {{"STLMergeTechnique", &Config::Data::sSTLMergeTechnique}, false},
    {{"ReadOBJGroupsAsFaceGroups", &Config::Data::bReadOBJGroupsAsFaceGroups}, false},
    {{"WriteFaceGroupsAsOBJGroups", &Config::Data::bWriteOBJGroupsAsFaceGroups}, false},
    {{"SaveToolSettings", &Config::Data::bSaveToolSettings}, false},
};

// Reads one present key into its value, converting as Qt converts: a text
// that is not a number gives 0, an unconvertible colour an invalid colour. The
// line width is kept as text and read back as a float.
void ReadOption(const QSettings& settings, const OptionKey& key, Config::Data& data)
{
    // The caller has checked that the key is present. Without that check a missing key would give
    // an invalid QVariant, and the default in data would be replaced by false, 0 or an empty text.
    const QVariant value = settings.value(QLatin1String(key.pName));
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            // The branches are picked at compile time for each alternative of the variant. A
            // monostate matches none of them, so such an entry changes nothing.
            if constexpr (std::is_same_v<Member, bool Config::Data::*>) {
                data.*member = value.toBool();
            } else if constexpr (std::is_same_v<Member, uint32_t Config::Data::*>) {
                data.*member = value.toUInt();
            } else if constexpr (std::is_same_v<Member, float Config::Data::*>) {
                // Goes through text to match WriteOption: 1.5 is stored as "1.500000" and parsed
                // back to 1.5.
                data.*member = value.toString().toFloat();
            } else if constexpr (std::is_same_v<Member, QString Config::Data::*>) {
                data.*member = value.toString();
            } else if constexpr (std::is_same_v<Member, QColor Config::Data::*>) {
                data.*member = value.value<QColor>();
            }
        },
        key.member);
}

// The counterpart of ReadOption, with the group open in the same way. A float keeps six decimals
// only, so 0.0000004 is stored as "0.000000" and comes back as 0.
void WriteOption(QSettings& settings, const OptionKey& key, const Config::Data& data)
{
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, float Config::Data::*>) {
                // "%f": six decimals, C locale.
                settings.setValue(QLatin1String(key.pName), QString::number(double(data.*member), 'f', 6));
            } else if constexpr (!std::is_same_v<Member, std::monostate>) {
                // fromValue keeps the member's own type in the QVariant, which lets a QColor be
                // stored and later read back with value<QColor>().
                settings.setValue(QLatin1String(key.pName), QVariant::fromValue(data.*member));
            }
        },
        key.member);
}

}  // namespace

namespace fc {
namespace detail {

std::unique_ptr<QSettings> OpenSettings()
{
    return OpenApplicationSettings();
}

}  // namespace detail
}  // namespace fc

// The object is made on the first call, and that call already reads and writes the settings file
// through the constructor. The language makes the initialization of the static run once, even when
// threads call together. Nothing here deletes the object.
Config* Config::GetInstance()
{
    static Config* s_pInstance = new Config();
    return s_pInstance;
}

// The steps depend on each other: the defaults fill what the file lacks, the restore brings the
// version and session that CountSession needs, and the store then writes the complete set back.
Config::Config() : m_pData(std::make_unique<Data>())
{
    SetDefaults();
    RestoreConfig();
    CountSession();
    StoreConfig();
}

// Defaulted here, where Data is a complete type, as the unique_ptr needs in order to delete it.
Config::~Config() = default;

// Opens the settings only to ask for the name, and lets them go when the statement ends.
QString Config::GetSettingsFileName()
{
    return fc::detail::OpenSettings()->fileName();
}

// Puts a fresh Data in place of the old one while carrying a few members across. Members not saved
// before the assignment fall back to their initial values.
void Config::SetDefaults()
{
    // The configuration-was-empty flag, the edition and the shader states
    // describe this run, not preferences.
    const bool bWasEmpty = m_pData->bConfigurationWasEmpty;
    // Moved rather than copied, since the object they come from is overwritten just below. They
    // have to be moved back after that assignment, or they would be lost.
    std::map<QString, int> shaderStates = std::move(m_pData->shaderStates);
    std::vector<ToolSettingSection> vSections = std::move(m_pData->vToolSections);
    *m_pData = Data();
    m_pData->bConfigurationWasEmpty = bWasEmpty;
    m_pData->shaderStates = std::move(shaderStates);
    m_pData->vToolSections = std::move(vSections);
    // Has to follow the assignment of the fresh Data, which would otherwise wipe the answers set
    // here.
    fc::detail::SetDefaultDialogAnswers(*m_pData);
}

// Runs the constructor's sequence again on the living object. It counts as a session too: with the
// version unchanged, a stored count of 4 becomes 5.
void Config::ReadAsNewStart()
{
    // SetDefaults carries the tool sections over, so they are emptied first; otherwise the old
    // ones would still be there when the file is read.
    m_pData->vToolSections.clear();
    SetDefaults();
    RestoreConfig();
    CountSession();
    StoreConfig();
}

// Overwrites only the values whose keys are present, so a caller that wants no leftovers runs
// SetDefaults first.
void Config::RestoreConfig()
{
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    QSettings& settings = *pSettings;
    xgm::DebugPrintf("[Config::RestoreConfig] Restoring config from %s\n", settings.fileName().toUtf8().constData());
    // Asked before RestoreOptions, which may write keys into "Options" and so make a group in a
    // file that had none. Only groups count: a file with nothing but top-level keys is taken as
    // empty.
    m_pData->bConfigurationWasEmpty = settings.childGroups().isEmpty();
    if (m_pData->bConfigurationWasEmpty) {
        xgm::DebugPrintf("[Config::RestoreConfig] configuration file was empty\n");
    }

    RestoreOptions(settings);

    settings.beginGroup(QStringLiteral("ApplicationSettings"));
    if (settings.contains(QStringLiteral("ApplicationVersion"))) {
        m_pData->sApplicationVersion = settings.value(QStringLiteral("ApplicationVersion")).toString();
    }
    if (settings.contains(QStringLiteral("ApplicationSession"))) {
        // A text that is not a number gives 0, which CountSession then raises to 1 if the version
        // matches.
        m_pData->nApplicationSession = settings.value(QStringLiteral("ApplicationSession")).toInt();
    }
    if (settings.contains(QStringLiteral("CheckUpdates"))) {
        m_pData->bCheckUpdates = settings.value(QStringLiteral("CheckUpdates")).toBool();
    }
    // Groups nest, so this one is closed before the helpers and the full "group/key" names below,
    // which start from the root.
    settings.endGroup();

    RestoreToolSettings(settings);
    RestoreProxyCredentials(settings);

    if (settings.contains(QStringLiteral("UserPreferredLocale/Locale"))) {
        m_pData->sLocale = settings.value(QStringLiteral("UserPreferredLocale/Locale")).toString();
    }
    if (settings.contains(QStringLiteral("SystemLocale/sysLocale"))) {
        m_pData->sSystemLocale = settings.value(QStringLiteral("SystemLocale/sysLocale")).toString();
    }

    RestoreDialogAnswers(settings);
    // Writes out the keys that RestoreOptions may have set for a first installation.
    settings.sync();
}

// Walks kReadKeys in order with the group open, leaving the default in place for each absent key.
void Config::RestoreOptions(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Options"));
    for (const OptionKey& key : kReadKeys) {
        if (std::holds_alternative<std::monostate>(key.member)) {
            // A fresh installation starts Z up.
            if (!settings.contains(QStringLiteral("FirstInstallationDone"))) {
                // Replaces an up direction already in the file as well. DefaultUpDirection comes
                // later in the table, so the loop then reads back the 1 set here.
                m_pData->nUpDirection = 1;
                settings.setValue(QStringLiteral("FirstInstallationDone"), true);
                settings.setValue(QStringLiteral("DefaultUpDirection"), 1u);
            }
            continue;
        }
        if (settings.contains(QLatin1String(key.pName))) {
            ReadOption(settings, key, *m_pData);
        }
    }
    settings.endGroup();
}

// Works on the version and session just restored. With version 11.0.544 and session 7 in the file
// the result is 8; with another version and session 7 it is 1. Both values are written at once, as
// StoreConfig itself does not set these two keys.
void Config::CountSession()
{
    Data& data = *m_pData;
    if (data.sApplicationVersion != QLatin1String(kApplicationVersion)) {
        data.nApplicationSession = 1;
        data.sApplicationVersion = QLatin1String(kApplicationVersion);
    } else {
        data.nApplicationSession += 1;
    }
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    pSettings->setValue(QStringLiteral("ApplicationSettings/ApplicationVersion"), data.sApplicationVersion);
    pSettings->setValue(QStringLiteral("ApplicationSettings/ApplicationSession"), data.nApplicationSession);
    pSettings->sync();
}

// Writes the values in memory over those in the file, including defaults that the file did not
// have before.
void Config::StoreConfig()
{
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    QSettings& settings = *pSettings;
    xgm::DebugPrintf("[Config::StoreConfig] storing config to %s\n", settings.fileName().toUtf8().constData());

    StoreOptions(settings);
    // In this edition the key is not touched, so a value already in the file stays as it is.
    if (!m_pData->bLanthornEdition) {
        settings.setValue(QStringLiteral("ApplicationSettings/CheckUpdates"), m_pData->bCheckUpdates);
    }
    StoreToolSettings(settings);
    // The proxy credentials are in the keyring, not here.
    settings.setValue(QStringLiteral("UserPreferredLocale/Locale"), m_pData->sLocale);
    StoreDialogAnswers(settings);
    // Writes the changes out now instead of leaving them to Qt's own later moment.
    settings.sync();
}

void Config::StoreOptions(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Options"));
    for (const StoredKey& stored : kStoreKeys) {
        // Skipping leaves the stored value alone; the key is not removed.
        if (stored.bSkippedInLanthorn && m_pData->bLanthornEdition) {
            continue;
        }
        WriteOption(settings, stored.key, *m_pData);
    }
    settings.endGroup();
}

void Config::SaveConfig()
{
    StoreConfig();
}

// Sets 0 rather than 1 because the next start adds one: with the same version, CountSession turns
// 0 into 1.
void Config::ResetSession()
{
    m_pData->nApplicationSession = 0;
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    pSettings->setValue(QStringLiteral("ApplicationSettings/ApplicationVersion"), m_pData->sApplicationVersion);
    pSettings->setValue(QStringLiteral("ApplicationSettings/ApplicationSession"), m_pData->nApplicationSession);
    pSettings->sync();
}

// Tells what the last restore found before anything was written, so it stays true after the
// following store has filled the file.
bool Config::WasConfigurationEmpty() const
{
    return m_pData->bConfigurationWasEmpty;
}

// Gives 1 for the first session counted under a version, and 0 after ResetSession until sessions
// are counted again.
int Config::GetApplicationSession() const
{
    return m_pData->nApplicationSession;
}

// Writes its key directly, since OverrideFilesRootPath is not in kStoreKeys and a later
// StoreOptions would not save it.
void Config::SetOverrideBasePath(const QString& sPath)
{
    m_pData->sOverrideFilesRootPath = sPath;
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    xgm::DebugPrintf("[Config::SetOverrideBasePath] updating config in %s\n",
                     pSettings->fileName().toUtf8().constData());
    // Only a path of two or more characters is stored. An empty one or a lone "/" removes the key,
    // so the next restore finds none and keeps the default, while the member in memory holds sPath
    // as given.
    if (sPath.size() > 1) {
        pSettings->setValue(QStringLiteral("Options/OverrideFilesRootPath"), sPath);
    } else {
        pSettings->remove(QStringLiteral("Options/OverrideFilesRootPath"));
    }
    pSettings->sync();
}
