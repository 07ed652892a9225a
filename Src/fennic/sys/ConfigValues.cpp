// The getters and setters of single values. A setter sets the value, stores
// the file when its value is stored, then reports the change under its label.

#include "sys/Config.h"

#include <initializer_list>

#include "sys/SettingChangeSink.h"
#include "sys/detail/ConfigData.h"
#include "sys/fcLog.h"

namespace {

void Report(const char* pLabel, const fc::SettingValue& value)
{
    fc::ReportSettingChanged(pLabel, value);
}

std::wstring WideText(const QString& sText)
{
    return sText.toStdWString();
}

// The text of mode n in a mode setter's report; empty for a mode it does not know.
std::wstring ModeText(uint32_t n, std::initializer_list<const wchar_t*> texts)
{
    return n < texts.size() ? std::wstring(texts.begin()[n]) : std::wstring();
}

// Colour texts, each followed by ",", as one stored text.
template <class Container>
QString JoinColors(const Container& vColors)
{
    QString sText;
    for (const std::string& sColor : vColors) {
        sText += QString::fromUtf8(sColor.c_str()) + QLatin1Char(',');
    }
    return sText;
}

template <class Container>
Container SplitColors(const QString& sText)
{
    Container vColors;
    for (const QString& sPiece : sText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        vColors.push_back(sPiece.toUtf8().toStdString());
    }
    return vColors;
}

}  // namespace

// ---- Group "Options" ---------------------------------------------------------

uint32_t Config::GetMaxUndoMemorySize() const { return m_pData->nMaxUndoMemorySize; }
uint32_t Config::GetAutoSaveIntervalSeconds() const { return m_pData->nAutoSaveIntervalSeconds; }

bool Config::GetEnableFreeRotate() const { return m_pData->bEnableFreeRotate; }
void Config::SetEnableFreeRotate(bool bEnable)
{
    m_pData->bEnableFreeRotate = bEnable;
    StoreConfig();
    Report("SetEnableFreeRotate", bEnable);
}

bool Config::GetEnableSnapRotate() const { return m_pData->bEnableSnapRotate; }
void Config::SetEnableSnapRotate(bool bEnable)
{
    m_pData->bEnableSnapRotate = bEnable;
    StoreConfig();
    Report("SetEnableSnapRotate", bEnable);
}

bool Config::IsBasicRendering() const { return m_pData->bBasicRendering; }
void Config::SetEnableBasicRenderings(bool bEnable)
{
    m_pData->bBasicRendering = bEnable;
    StoreConfig();
    Report("SetEnableBasicRenderings", bEnable);
}

bool Config::GetEnableMultiSampling() const { return m_pData->bMultiSampling; }
void Config::SetEnableMultiSampling(bool bEnable)
{
    m_pData->bMultiSampling = bEnable;
    StoreConfig();
    Report("SetEnableMultiSampling", bEnable);
}

bool Config::GetDrawGrid() const { return m_pData->bDrawGrid; }
void Config::SetDrawGrid(bool bDraw)
{
    m_pData->bDrawGrid = bDraw;
    StoreConfig();
    Report("SetDrawGrid", bDraw);
}

bool Config::GetExportSelectionOnly() const { return m_pData->bExportSelectionOnly; }
void Config::SetExportSelectionOnly(bool bOnly)
{
    m_pData->bExportSelectionOnly = bOnly;
    StoreConfig();
    Report("SetExportSelectionOnly", bOnly);
}

bool Config::GetAlwaysImportTextures() const { return m_pData->bAlwaysImportTextures; }
void Config::SetAlwaysImportTextures(bool bAlways)
{
    m_pData->bAlwaysImportTextures = bAlways;
    StoreConfig();
    Report("SetAlwaysImportTextures", bAlways);
}

bool Config::GetDrawPrintBed() const { return m_pData->bDrawPrintBed; }
void Config::SetDrawPrintBed(bool bDraw)
{
    m_pData->bDrawPrintBed = bDraw;
    StoreConfig();
    Report("SetDrawPrintBed", bDraw);
}

bool Config::GetDrawPrintBed_FCView() const { return m_pData->bDrawPrintBed_FCView; }
void Config::SetDrawPrintBed_FCView(bool bDraw)
{
    m_pData->bDrawPrintBed_FCView = bDraw;
    StoreConfig();
    Report("SetDrawPrintBed_FCView", bDraw);
}

QString Config::GetActiveShaderName() const { return m_pData->sActiveShader; }
void Config::SetSelectedShaderName(const QString& sName)
{
    m_pData->sActiveShader = sName;
    StoreConfig();
    fcLog::Printf("[Config::SetSelectedShaderName] set selected shader name to %s\n", sName.toUtf8().constData());
}

uint32_t Config::GetNavigationMode() const { return m_pData->nNavigationMode; }
void Config::SetNavigationMode(uint32_t nMode)
{
    m_pData->nNavigationMode = nMode;
    StoreConfig();
    Report("SetNavigationMode", ModeText(nMode, {L"Fennic Navigation Mode", L"Velto Navigation Mode"}));
}

uint32_t Config::GetUpDirection() const { return m_pData->nUpDirection; }
void Config::SetUpDirection(uint32_t nDirection)
{
    m_pData->nUpDirection = nDirection;
    StoreConfig();
    Report("SetUpDirection", ModeText(nDirection, {L"Y-Up", L"Z-Up"}));
}

bool Config::GetEnableOrthoCamera() const { return m_pData->bOrthoCamera; }
void Config::SetEnableOrthoCamera(bool bEnable)
{
    m_pData->bOrthoCamera = bEnable;
    StoreConfig();
    Report("SetEnableOrthoCamera", bEnable);
}

bool Config::GetRenderTargetTransparent() const { return m_pData->bRenderTargetTransparent; }
void Config::SetRenderTargetTransparent(bool bTransparent)
{
    m_pData->bRenderTargetTransparent = bTransparent;
    StoreConfig();
    Report("SetRenderTargetTransparent", bTransparent);
}

float Config::GetWireframeLineWidth() const { return m_pData->fWireframeLineWidth; }
void Config::SetWireframeLineWidth(float fWidth)
{
    m_pData->fWireframeLineWidth = fWidth;
    StoreConfig();
}

uint32_t Config::GetMeshColorMode() const { return m_pData->nMeshColorMode; }
void Config::SetMeshColorMode(uint32_t nMode)
{
    m_pData->nMeshColorMode = nMode;
    StoreConfig();
    Report("SetGlobalMeshColorMode", ModeText(nMode, {L"Vertex Color", L"Group Color", L"Constant Color"}));
}

uint32_t Config::GetMeshNormalMode() const { return m_pData->nMeshNormalMode; }
void Config::SetMeshNormalMode(uint32_t nMode)
{
    m_pData->nMeshNormalMode = nMode;
    StoreConfig();
    Report("SetGlobalMeshNormalMode", ModeText(nMode, {L"Vertex Normals", L"Face Normals", L"Group Normals"}));
}

QString Config::GetLastLoadedFile() const { return m_pData->sLastOpenedFile; }
void Config::SetLastLoadedFile(const QString& sPath)
{
    m_pData->sLastOpenedFile = sPath;
    StoreConfig();
    Report("SetLastLoadedFile", WideText(sPath));
}

bool Config::IsUserPreferenceForDataCollectionSet() const { return m_pData->bUserPreferenceForDataCollectionSet; }
void Config::SetUserPreferenceForDataCollectionSet()
{
    m_pData->bUserPreferenceForDataCollectionSet = true;
    StoreConfig();
}

bool Config::GetCollectingAnalyticsData() const { return m_pData->bCollectingAnalyticsData; }
void Config::SetCollectingAnalyticsData(bool bCollect)
{
    m_pData->bCollectingAnalyticsData = bCollect;
    StoreConfig();
    Report("SetCollectingAnalyticsData", bCollect);
}

bool Config::IsShowVozivEzirUgradeMessage() const { return m_pData->bShowVozivEzirUpgradeMessage; }
void Config::SetShowVozivEzirUgradeMessage(bool bShow)
{
    m_pData->bShowVozivEzirUpgradeMessage = bShow;
    StoreConfig();
}

uint32_t Config::GetShowVozivEzirUgradeMessageDelay() const { return m_pData->nVozivEzirUpgradeMessageDelay; }
void Config::AdvanceVozivEzirUgradeMessageDelay()
{
    uint32_t& nDelay = m_pData->nVozivEzirUpgradeMessageDelay;
    nDelay = nDelay == 0 ? 5 : nDelay - 1;
    StoreConfig();
}

QColor Config::GetBackgroundColor() const { return m_pData->backgroundTop; }
QColor Config::GetBackgroundColorTop() const { return m_pData->backgroundTop; }
QColor Config::GetBackgroundColorBottom() const { return m_pData->backgroundBottom; }
void Config::SetBackgroundColor(const QColor& color)
{
    m_pData->backgroundTop = color;
    m_pData->backgroundBottom = color;
    StoreConfig();
    Report("SetBackgrountColor", color.value());
}

bool Config::HasOverrideFilesRootPath() const { return m_pData->sOverrideFilesRootPath.size() > 1; }
QString Config::GetOverrideFilesRootPath() const { return m_pData->sOverrideFilesRootPath; }

bool Config::IsRemoteStoredCommandServerEnabled() const { return m_pData->bRemoteStoredCommandServer; }
bool Config::IsDebugMenuEnabled() const { return m_pData->bDebugMenu; }

std::deque<std::string> Config::GetRecentColors() const
{
    return SplitColors<std::deque<std::string>>(m_pData->sRecentColors);
}
void Config::SetRecentColors(const std::deque<std::string>& vColors)
{
    m_pData->sRecentColors = JoinColors(vColors);
    StoreConfig();
}

std::vector<std::string> Config::GetPaletteColors() const
{
    return SplitColors<std::vector<std::string>>(m_pData->sPaletteColors);
}
void Config::SetPaletteColors(const std::vector<std::string>& vColors)
{
    m_pData->sPaletteColors = JoinColors(vColors);
    StoreConfig();
}

QString Config::GetExportFileFormat() const { return m_pData->sExportFileFormat; }
void Config::SetExportFileFormat(const QString& sFilter)
{
    m_pData->sExportFileFormat = sFilter;
    StoreConfig();
}

QString Config::GetOBJGroupTag() const { return m_pData->sOBJGroupTag; }
void Config::SetOBJGroupTag(const QString& sTag)
{
    m_pData->sOBJGroupTag = sTag;
    StoreConfig();
}

QString Config::GetSTLMergeTechnique() const { return m_pData->sSTLMergeTechnique; }
void Config::SetSTLMergeTechnique(const QString& sTechnique)
{
    m_pData->sSTLMergeTechnique = sTechnique;
    StoreConfig();
    Report("SetSTLMergeTechnique", WideText(sTechnique));
}

bool Config::GetReadOBJGroupsAsFaceGroups() const { return m_pData->bReadOBJGroupsAsFaceGroups; }
void Config::SetReadOBJGroupsAsFaceGroups(bool bRead)
{
    m_pData->bReadOBJGroupsAsFaceGroups = bRead;
    StoreConfig();
    Report("SetReadOBJGroupsAsFaceGroups", bRead);
}

bool Config::GetWriteOBJGroupsAsFaceGroups() const { return m_pData->bWriteOBJGroupsAsFaceGroups; }
void Config::SetWriteOBJGroupsAsFaceGroups(bool bWrite)
{
    m_pData->bWriteOBJGroupsAsFaceGroups = bWrite;
    StoreConfig();
    Report("SetWriteOBJGroupsAsFaceGroups", bWrite);
}

bool Config::GetEnableSavingToolSettings() const { return m_pData->bSaveToolSettings; }
void Config::SetEnableSavingToolSettings(bool bEnable)
{
    m_pData->bSaveToolSettings = bEnable;
    StoreConfig();
    Report("SetEnableSavingToolSettings", bEnable);
}

// ---- Application settings and locales ---------------------------------------------

bool Config::GetCheckUpdatesAutomatically() const { return m_pData->bCheckUpdates; }
void Config::SetCheckUpdatesAutomatically(bool bCheck)
{
    m_pData->bCheckUpdates = bCheck;
    StoreConfig();
    Report("SetCheckUpdatesAutomatically", bCheck);
}

QString Config::GetLocale() const { return m_pData->sLocale; }
void Config::SetLocale(const QString& sLocale)
{
    m_pData->sLocale = sLocale;
    StoreConfig();
}

QString Config::GetSystemLocale() const { return m_pData->sSystemLocale; }

// ---- Values kept in memory only -----------------------------------------------------

bool Config::GetResetCameraOnNewScene() const { return m_pData->bResetCameraOnNewScene; }
void Config::SetResetCameraOnNewScene(bool bReset)
{
    m_pData->bResetCameraOnNewScene = bReset;
    StoreConfig();
    Report("SetResetCameraOnNewScene", bReset);
}

bool Config::GetEnableTransformSnapping() const { return m_pData->bTransformSnapping; }
void Config::SetEnableTransformSnapping(bool bEnable)
{
    m_pData->bTransformSnapping = bEnable;
    Report("SetEnableTransformSnapping", bEnable);
}

bool Config::GetEnableTransformAbsoluteSnapping() const { return m_pData->bTransformAbsoluteSnapping; }
void Config::SetEnableTransformAbsoluteSnapping(bool bEnable)
{
    m_pData->bTransformAbsoluteSnapping = bEnable;
    Report("SetEnableTransformAbsoluteSnapping", bEnable);
}

uint32_t Config::GetTransformRotateSnapTicks() const { return m_pData->nTransformRotateSnapTicks; }
void Config::SetTransformRotateSnapTicks(uint32_t nTicks)
{
    m_pData->nTransformRotateSnapTicks = nTicks;
    Report("SetTransformRotateSnapTicks", static_cast<int>(nTicks));
}

uint32_t Config::GetTransformTranslateSnapTicks() const { return m_pData->nTransformTranslateSnapTicks; }
void Config::SetTransformTranslateSnapTicks(uint32_t nTicks)
{
    m_pData->nTransformTranslateSnapTicks = nTicks;
    Report("SetTransformTranslateSnapTicks", static_cast<int>(nTicks));
}

float Config::GetTransformTranslateSnapUnit() const { return m_pData->fTransformTranslateSnapUnit; }
void Config::SetTransformTranslateSnapUnit(float fUnit)
{
    m_pData->fTransformTranslateSnapUnit = fUnit;
    Report("SetTransformTranslateSnapUnit", fUnit);
}

int Config::GetTransformFrameType() const { return m_pData->nTransformFrameType; }
void Config::SetTransformFrameType(int nType)
{
    m_pData->nTransformFrameType = nType;
    std::wstring sText;
    if (nType == 0) {
        sText = L"TransformFrameType: World";
    } else if (nType == 1) {
        sText = L"TransformFrameType: Local";
    } else if (nType == 100) {
        sText = L"TransformFrameType: Unknown";
    }
    Report("SetTransformFramePreference", sText);
}

bool Config::GetDrawTransparentBackground() const { return m_pData->bDrawTransparentBackground; }
void Config::SetDrawTransparentBackground(bool bTransparent)
{
    m_pData->bDrawTransparentBackground = bTransparent;
    Report("SetDrawTransparentBackground", bTransparent);
}

int Config::GetMeshResolution() const { return m_pData->nMeshResolution; }
void Config::SetMeshResolution(int nResolution)
{
    m_pData->nMeshResolution = nResolution;
    StoreConfig();
}

bool Config::IsLanthornEdition() const { return m_pData->bLanthornEdition; }
void Config::SetLanthornEdition(bool bLanthorn)
{
    m_pData->bLanthornEdition = bLanthorn;
    if (bLanthorn) {
        m_pData->bDrawPrintBed_FCView = true;
        m_pData->nUpDirection = 1;
        m_pData->bCheckUpdates = false;
    }
}
