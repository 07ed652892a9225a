#pragma once
// The process-wide store of the user's preferences.
//
// The settings file is the platform settings store in INI format, user scope,
// organisation "Halvard", application "fennic" (on this platform
// $XDG_CONFIG_HOME/Halvard/fennic.ini). Every operation that touches the file
// opens its own QSettings on it; nothing is cached between calls.
//
// Making a Config is one program start's reading of the file: every value
// takes its default, the file is read over the defaults, the session is
// counted and the whole file is written back. Most setters change the value
// in memory, write the whole file and then report the change under the
// setter's label to the installed setting-change sink (sys/SettingChangeSink.h).
// A few values live in memory only. The program uses the one instance of
// GetInstance; other instances exist only in tests that play several starts.
//
// Also here: typed per-tool settings sections, remembered dialog answers and
// the shader-compile marks (ConfigToolSettings.cpp), and the proxy user name
// and password, which live in the system keyring (ConfigProxy.cpp; values that
// earlier versions kept scrambled in the file are moved there on reading).
//
// Used on the UI thread only; nothing here takes a lock.

#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QColor;
class QSettings;
class QString;
QT_END_NAMESPACE

class Config
{
public:
    // The program's store, made (and the file read and rewritten) on the first
    // call; never destroyed.
    static Config* GetInstance();

    // Reads the settings file as one program start does (see above).
    Config();
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Absolute path of the settings file.
    static QString GetSettingsFileName();

    // ---- Whole-store operations ---------------------------------------------
    // Puts every value back to its default in memory; the file is not written.
    void SetDefaults();
    // Reads the file over the values in memory.
    void RestoreConfig();
    // Puts the store where making it on the current settings file would:
    // every value its default, no tool settings section, the file read over
    // them, the session counted and the whole file written back. Only this
    // run's shader-compile marks are kept. (The one instance lives for the
    // process; tests that play a new start on a fresh file use this.)
    void ReadAsNewStart();
    // Writes every stored value to the file.
    void StoreConfig();
    // The same as StoreConfig.
    void SaveConfig();
    // Session number 0, written with the version to the file.
    void ResetSession();
    // The file had no groups at all when it was read.
    bool WasConfigurationEmpty() const;
    // Session number of this start, base 1.
    int GetApplicationSession() const;

    // ---- Group "Options" ------------------------------------------------------
    uint32_t GetMaxUndoMemorySize() const;
    uint32_t GetAutoSaveIntervalSeconds() const;
    bool GetEnableFreeRotate() const;
    void SetEnableFreeRotate(bool bEnable);
    bool GetEnableSnapRotate() const;
    void SetEnableSnapRotate(bool bEnable);
    bool IsBasicRendering() const;
    void SetEnableBasicRenderings(bool bEnable);
    bool GetEnableMultiSampling() const;
    void SetEnableMultiSampling(bool bEnable);
    bool GetDrawGrid() const;
    void SetDrawGrid(bool bDraw);
    bool GetExportSelectionOnly() const;
    void SetExportSelectionOnly(bool bOnly);
    bool GetAlwaysImportTextures() const;
    void SetAlwaysImportTextures(bool bAlways);
    bool GetDrawPrintBed() const;
    void SetDrawPrintBed(bool bDraw);
    bool GetDrawPrintBed_FCView() const;
    void SetDrawPrintBed_FCView(bool bDraw);
    QString GetActiveShaderName() const;
    // Stores; no report; logs the new name.
    void SetSelectedShaderName(const QString& sName);
    // 0 the product's own navigation, 1 the family's.
    uint32_t GetNavigationMode() const;
    void SetNavigationMode(uint32_t nMode);
    // 0 Y up, 1 Z up.
    uint32_t GetUpDirection() const;
    void SetUpDirection(uint32_t nDirection);
    bool GetEnableOrthoCamera() const;
    void SetEnableOrthoCamera(bool bEnable);
    bool GetRenderTargetTransparent() const;
    void SetRenderTargetTransparent(bool bTransparent);
    float GetWireframeLineWidth() const;
    // Stores (as text with six decimals); no report.
    void SetWireframeLineWidth(float fWidth);
    // 0 vertex colours, 1 face-group colours, 2 constant colour.
    uint32_t GetMeshColorMode() const;
    void SetMeshColorMode(uint32_t nMode);
    // 0 vertex normals, 1 face normals, 2 group normals.
    uint32_t GetMeshNormalMode() const;
    void SetMeshNormalMode(uint32_t nMode);
    QString GetLastLoadedFile() const;
    void SetLastLoadedFile(const QString& sPath);
    bool IsUserPreferenceForDataCollectionSet() const;
    // Records that the user answered the data-collection question; no report.
    void SetUserPreferenceForDataCollectionSet();
    bool GetCollectingAnalyticsData() const;
    void SetCollectingAnalyticsData(bool bCollect);
    // Read from the file, never written: a change lasts for the run.
    bool IsShowVozivEzirUgradeMessage() const;
    void SetShowVozivEzirUgradeMessage(bool bShow);
    // Counts the delay down by one; from 0 it starts again at 5.
    void AdvanceVozivEzirUgradeMessageDelay();
    uint32_t GetShowVozivEzirUgradeMessageDelay() const;
    QColor GetBackgroundColor() const;  // the top colour
    QColor GetBackgroundColorTop() const;
    QColor GetBackgroundColorBottom() const;
    // Sets both colours; reports the colour's HSV value.
    void SetBackgroundColor(const QColor& color);
    // True when the override path is longer than one character.
    bool HasOverrideFilesRootPath() const;
    QString GetOverrideFilesRootPath() const;
    // Writes only this key (a path of at most one character removes it); no report.
    void SetOverrideBasePath(const QString& sPath);
    // "EnableRemoteStoredCommandServer" and "EnableDebugMenu" (both default
    // false): the value in the file counts, so only "true" switches on. The
    // command server lets any local process drive the program, so it stays off
    // unless the user has asked for it. Never written.
    bool IsRemoteStoredCommandServerEnabled() const;
    bool IsDebugMenuEnabled() const;
    // Colour texts (UTF-8); stored as one text with a "," after each.
    std::deque<std::string> GetRecentColors() const;
    void SetRecentColors(const std::deque<std::string>& vColors);
    std::vector<std::string> GetPaletteColors() const;
    void SetPaletteColors(const std::vector<std::string>& vColors);
    QString GetExportFileFormat() const;
    void SetExportFileFormat(const QString& sFilter);
    QString GetOBJGroupTag() const;
    void SetOBJGroupTag(const QString& sTag);
    QString GetSTLMergeTechnique() const;
    void SetSTLMergeTechnique(const QString& sTechnique);
    bool GetReadOBJGroupsAsFaceGroups() const;
    void SetReadOBJGroupsAsFaceGroups(bool bRead);
    bool GetWriteOBJGroupsAsFaceGroups() const;
    void SetWriteOBJGroupsAsFaceGroups(bool bWrite);
    bool GetEnableSavingToolSettings() const;
    void SetEnableSavingToolSettings(bool bEnable);

    // ---- Groups "ApplicationSettings", "UserPreferredLocale", "SystemLocale" ---
    bool GetCheckUpdatesAutomatically() const;
    void SetCheckUpdatesAutomatically(bool bCheck);
    QString GetLocale() const;
    // Stores; no report.
    void SetLocale(const QString& sLocale);
    // The installer language start-up wrote in the previous run.
    QString GetSystemLocale() const;

    // ---- Proxy credentials (system keyring) -------------------------------------
    QString GetProxyUserId() const;
    QString GetProxyUserPassword() const;
    // Saved in the keyring (an empty text removes the entry); where no keyring
    // service runs, kept for this run and the user is told once. No report.
    void SetProxyUserId(const QString& sUserId);
    void SetProxyUserPassword(const QString& sPassword);

    // ---- Values kept in memory only --------------------------------------------
    bool GetResetCameraOnNewScene() const;
    // Stores the file (which holds no key for it) and reports.
    void SetResetCameraOnNewScene(bool bReset);
    bool GetEnableTransformSnapping() const;
    void SetEnableTransformSnapping(bool bEnable);
    bool GetEnableTransformAbsoluteSnapping() const;
    void SetEnableTransformAbsoluteSnapping(bool bEnable);
    uint32_t GetTransformRotateSnapTicks() const;
    void SetTransformRotateSnapTicks(uint32_t nTicks);
    uint32_t GetTransformTranslateSnapTicks() const;
    void SetTransformTranslateSnapTicks(uint32_t nTicks);
    // -1 when not set.
    float GetTransformTranslateSnapUnit() const;
    void SetTransformTranslateSnapUnit(float fUnit);
    // 0 world, 1 local, 100 unknown.
    int GetTransformFrameType() const;
    void SetTransformFrameType(int nType);
    bool GetDrawTransparentBackground() const;
    void SetDrawTransparentBackground(bool bTransparent);
    int GetMeshResolution() const;
    // Stores the file (which holds no key for it); no report.
    void SetMeshResolution(int nResolution);
    bool IsLanthornEdition() const;
    // The printer-maker edition: in memory, the print bed is shown, Z is up and
    // updates are not checked; the file keeps the user's own values of these.
    void SetLanthornEdition(bool bLanthorn);

    // ---- Tool settings sections ---------------------------------------------------
    // The entry of the key in the section, when it holds the asked type; false
    // (out-parameter untouched) for a missing section or key or another type.
    bool GetToolSettingInt(const std::string& sSection, const std::string& sKey, int& nValue) const;
    bool GetToolSettingFloat(const std::string& sSection, const std::string& sKey, float& fValue) const;
    bool GetToolSettingBool(const std::string& sSection, const std::string& sKey, bool& bValue) const;
    // Creates the section and the entry when missing (reporting
    // "<section>: <key>"), else makes the entry of this type with this value
    // (no report). Written by the next store.
    void SetToolSettingInt(const std::string& sSection, const std::string& sKey, int nValue);
    void SetToolSettingFloat(const std::string& sSection, const std::string& sKey, float fValue);
    void SetToolSettingBool(const std::string& sSection, const std::string& sKey, bool bValue);

    // ---- Dialog answers (1 "Import", 2 "BackToFC", 3 "ScaleUpImport") ----------
    // The current answer; an id without one gives (and from then on has) "".
    QString GetDialogActiveOption(int nDialogID);
    // Sets the answer (not checked against the possible ones), reports
    // "SetDialogActiveOption" and stores.
    void SetDialogActiveOption(int nDialogID, const QString& sAnswer);

    // ---- Shader-compile marks (group "OpenGLSupport") ------------------------------
    void MarkShaderCompileBegin(const QString& sName);
    void MarkShaderCompileEnd(const QString& sName);
    // 0 never compiled, 1 compiled to the end in some run, 2 begun but never
    // finished.
    int GetShaderCompileState(const QString& sName);

    // The values; opaque outside the store's own files.
    struct Data;

private:

    void CountSession();
    void RestoreOptions(QSettings& settings);
    void StoreOptions(QSettings& settings);
    void RestoreToolSettings(QSettings& settings);
    void StoreToolSettings(QSettings& settings);
    void RestoreDialogAnswers(QSettings& settings);
    void StoreDialogAnswers(QSettings& settings);
    void RestoreProxyCredentials(QSettings& settings);
    void SaveProxyCredential(const QString& sKey, const QString& sValue);
    void SetToolSetting(const std::string& sSection, const std::string& sKey, int nType, int nInt, float fFloat,
                        bool bBool);

    std::unique_ptr<Data> m_pData;
};
