#pragma once
// The values of Config, shared by its .cpp files only.

#include <QColor>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sys/Config.h"

// Types of tool-setting entries, as the sections store them.
enum ToolSettingType
{
    ToolSettingInt = 0,
    ToolSettingFloat = 1,
    ToolSettingBool = 2
};

struct ToolSettingEntry
{
    std::string sKey;
    int nType = ToolSettingInt;
    int nValue = 0;
    float fValue = 0.0f;
    bool bValue = false;
};

struct ToolSettingSection
{
    std::string sName;
    std::vector<ToolSettingEntry> vEntries;  // in order of creation
};

struct Config::Data
{
    // Group "Options".
    uint32_t nMaxUndoMemorySize = 262144000;
    uint32_t nAutoSaveIntervalSeconds = 60;
    bool bEnableFreeRotate = false;
    bool bEnableSnapRotate = false;
    bool bBasicRendering = false;
    bool bMultiSampling = false;
    bool bDrawGrid = true;
    bool bExportSelectionOnly = true;
    bool bAlwaysImportTextures = true;
    bool bDrawPrintBed = true;
    bool bDrawPrintBed_FCView = true;
    QString sActiveShader = QStringLiteral("//PHONG");
    uint32_t nNavigationMode = 1;
    uint32_t nUpDirection = 1;
    bool bOrthoCamera = false;
    bool bRenderTargetTransparent = true;
    float fWireframeLineWidth = 1.0f;
    uint32_t nMeshColorMode = 1;
    uint32_t nMeshNormalMode = 1;
    QString sLastOpenedFile;
    bool bUserPreferenceForDataCollectionSet = false;
    bool bCollectingAnalyticsData = true;
    bool bShowVozivEzirUpgradeMessage = false;
    uint32_t nVozivEzirUpgradeMessageDelay = 0;
    QColor backgroundTop = QColor(68, 66, 64, 255);
    QColor backgroundBottom = QColor(68, 66, 64, 255);
    QString sOverrideFilesRootPath;
    bool bRemoteStoredCommandServer = false;
    bool bDebugMenu = false;
    QString sRecentColors;
    QString sPaletteColors;
    QString sExportFileFormat = QStringLiteral("OBJ Format (*.obj)");
    QString sOBJGroupTag = QStringLiteral("g");
    QString sSTLMergeTechnique = QStringLiteral("Adaptive");
    bool bReadOBJGroupsAsFaceGroups = true;
    bool bWriteOBJGroupsAsFaceGroups = true;
    bool bSaveToolSettings = false;

    // Group "ApplicationSettings".
    QString sApplicationVersion;
    int nApplicationSession = 0;
    bool bCheckUpdates = true;

    // The proxy credentials in plain text, in memory only.
    QString sProxyUserId;
    QString sProxyUserPassword;

    // Groups "UserPreferredLocale" and "SystemLocale".
    QString sLocale;
    QString sSystemLocale;

    // In memory only.
    bool bResetCameraOnNewScene = true;
    bool bTransformSnapping = false;
    bool bTransformAbsoluteSnapping = true;
    uint32_t nTransformRotateSnapTicks = 72;
    uint32_t nTransformTranslateSnapTicks = 4;
    float fTransformTranslateSnapUnit = -1.0f;
    int nTransformFrameType = 100;
    bool bDrawTransparentBackground = false;
    int nMeshResolution = 0;
    bool bLanthornEdition = false;
    bool bConfigurationWasEmpty = true;

    // Tool settings, dialog answers, shader-compile states.
    std::vector<ToolSettingSection> vToolSections;
    std::map<int, QStringList> possibleAnswers;
    std::map<int, QString> defaultAnswers;
    std::map<int, QString> currentAnswers;
    std::map<QString, int> shaderStates;
};

namespace fc {
namespace detail {

// The key with which earlier versions scrambled the proxy credentials in the
// settings file; reading those values is its only use.
constexpr uint64_t kLegacyProxyScramblerKey = 0x3F1C7A5E92D4B068ull;

// A QSettings on the settings file (INI, user scope, "Halvard", "fennic").
std::unique_ptr<QSettings> OpenSettings();

// Sets the dialog tables to their defaults.
void SetDefaultDialogAnswers(Config::Data& data);

}  // namespace detail
}  // namespace fc
