#pragma once
// Where the application finds its environment, its per-user folder tree and
// its built-in resources.
//
// The root folder R is computed on every call (nothing is cached): the folder
// chosen with Redirect (the store's "OverrideFilesRootPath"), else "fennic" in
// the user's documents folder; in development mode ("_HLVD_ROOT" set and not
// empty) "fennic_devel" inside "_HLVD_ROOT", made when missing. Every folder
// getter answers an absolute path that ends in one native separator, so
// callers append file names directly.
//
// Folder getters with the create flag make a missing folder. When that fails
// on the UI thread the user is told ("Folder Setup Failed") and the
// application exits with -1; on any other thread the failure is logged and the
// box and the exit are posted to the UI thread, so no worker ever touches a
// widget.
//
// The numeric locale of text-file reading and writing is switched for the
// calling thread only (SetNumericLocale / RestoreNumericLocale): no process-wide
// lock is held across a read or write, so a nested event loop that reaches
// another bracketed read cannot deadlock, and brackets may nest.

#include "base/IMutex.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

class QMutex;

namespace xgm {

// IMutex over an owned, non-recursive QMutex.
class AbstractMutex : public IMutex
{
public:
    AbstractMutex();
    ~AbstractMutex() override;
    AbstractMutex(const AbstractMutex&) = delete;
    AbstractMutex& operator=(const AbstractMutex&) = delete;
    void Lock() override;
    void Unlock() override;

private:
    std::unique_ptr<QMutex> m_pMutex;
};

// The answers the folder check asks the user for. The default one shows the
// dialogs; tests install a scripted one.
class IFolderCheckResponder
{
public:
    enum Choice
    {
        InstallOrRepair = 0,
        Redirect = 1,
        Exit = 2
    };
    virtual ~IFolderCheckResponder() = default;
    // The "Configuration Problem!" box; closing it counts as Exit.
    virtual Choice AskHowToResolve() = 0;
    // The "Select fennic Folder" chooser; empty when cancelled.
    virtual QString ChooseFolder() = 0;
    // "Installation Failed" and "Invalid folder".
    virtual void ReportInstallationFailed() = 0;
    virtual void ReportInvalidFolder() = 0;
};

class AbstractUI
{
public:
    enum FolderCheckResult
    {
        FCFOLDER_OK = 0,
        FCFOLDER_MISSING = 1,
        FCFOLDER_INCOMPLETE = 2
    };

    // ---- Environment and mode ---------------------------------------------------
    /// The environment variable "_HLVD_ROOT" exists and is not empty.
    static bool HasRootOverride();
    /// Development mode: the same as HasRootOverride.
    static bool IsDevelMode();
    /// The value of "_HLVD_ROOT" followed by one native separator.
    static QString GetRootOverridePath();
    /// "_HLVD_CONFIG" is exactly "Debug".
    static bool IsDebugConfig();
    /// 0 on this platform.
    static int GetPlatform();
    /// The process id folded to 32 bits (high half + low half).
    static uint32_t GetProcessID();
    /// The folder of the executable.
    static QString GetApplicationDirPath();

    // ---- Folders (absolute, ending in one separator) ---------------------------------
    /// R + separator. With bFailIfMissing and R missing: the failure box, and
    /// the application is asked to quit.
    static QString GetRootFolderPath(bool bFailIfMissing = true);
    static QString GetAutoSavePath(bool bCreate = true, const QString& sBasePath = QString());
    static QString GetLibrariesPath(bool bCreate = true, const QString& sBasePath = QString());
    static QString GetModelsPath(bool bCreate = true, const QString& sBasePath = QString());
    static QString GetPrintersPath(bool bCreate = true, const QString& sBasePath = QString());
    static QString GetDefaultShadersPath(const QString& sBasePath = QString());
    static QString GetDefaultBrushTexturesPath(const QString& sBasePath = QString());
    static QString GetDefaultPolygonsPath(const QString& sBasePath = QString());
    static QString GetPartsPath(const QString& sBasePath = QString());
    /// "fennic" in the documents folder, ignoring redirect and development mode.
    static QString GetDocumentsFolderPath();
    /// Its "libraries/default".
    static QString GetDefaultLibrariesPath();
    /// ":/" + name, a resource compiled into the program; in development mode
    /// the source tree's copy, "_HLVD_ROOT"/Src/fennic/resources/name, so that
    /// resources can be edited without rebuilding.
    static QString GetResourcesPath(const QString& sName);
    /// Makes the compiled-in resources (":/...") readable; GetResourcesPath
    /// does it, code that opens a fixed ":/" name calls it first. Any number
    /// of calls register them once.
    static void RegisterCompiledResources();

    // ---- Folder tree check and installation -----------------------------------------
    /// R (or the base path), then libraries, default shaders, default brush
    /// textures, default polygons, parts, printers and models; the auto-save
    /// folder is not checked.
    static FolderCheckResult CheckFolderTree(const QString& sBasePath = QString());
    /// Copies the installation's template folder ("fennic" beside the
    /// executable; in development mode "fennic_devel" in "_HLVD_ROOT") into the
    /// destination (default: R).
    static bool InstallFennicFolder(const QString& sDestination = QString());
    /// Copies files (an existing target file is kept) and sub-folders.
    static bool CopyFolderRecursive(const QString& sSource, const QString& sDestination);
    /// The start-up check with its dialogs: true when the program may go on,
    /// false when the user chose to exit.
    static bool VerifyFennicFolder();
    /// Installs the responder the check asks (not owned); null restores the
    /// dialogs. Answers the previous one (null for the dialogs).
    static IFolderCheckResponder* SetFolderCheckResponder(IFolderCheckResponder* pResponder);

    // ---- Files and folders --------------------------------------------------------------
    static bool FileExists(const QString& sPath);
    static bool DirectoryExists(const QString& sPath);
    /// Appends the names (sorted, no symbolic links, no "." and "..") of the
    /// sub-folders (bFolders) or plain files that contain sFilter; false,
    /// list untouched, when the folder is missing or unreadable.
    static bool ListFolderContents(const QString& sFolder, QStringList& vNames, const QString& sFilter = QString(),
                                   bool bFolders = false);
    static std::wstring ToWString(const QString& s);
    static std::string ToUtf8String(const QString& s);
    static QString FromUtf8String(const std::string& s);

    // ---- Dialogs ------------------------------------------------------------------------
    /// A modal box with one "Ok" button; critical or warning icon.
    static void ShowMessageBox(bool bCritical, const QString& sMessage, const QString& sTitle);

    // ---- Numeric locale and the global mutex ----------------------------------------
    /// The process-wide mutex, made on the first call.
    static IMutex* GetGlobalMutex();
    /// Switches the calling thread's numeric locale (LC_NUMERIC) to the named
    /// one and answers the previous name. Other threads keep theirs; no lock is
    /// held. An unknown name leaves the locale as it was.
    static std::string SetNumericLocale(const char* pLocaleName);
    /// Undoes the latest SetNumericLocale of the calling thread.
    static void RestoreNumericLocale(const std::string& sPrevious);
    /// printf's text of the arguments with the numbers of the C locale, for
    /// text that leaves the program or must match the panels' numbers.
    static std::string FormatInCLocale(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

    // ---- System description --------------------------------------------------------------
    /// "Machine OS:..." with the vendor, version and renderer of the current
    /// GL context.
    static QString GetSystemInfoString();
};

// The environment, as the C runtime holds it: the value, empty when not set.
std::string GetEnvString(const char* pName);
// Sets the variable (an empty value removes it) and answers the value read back.
std::string SetEnvString(const char* pName, const std::string& sValue);
// The user's application-data folder (the shared data location,
// "~/.local/share" by default), made when missing; empty when the system
// names none or it cannot be made.
std::wstring GetAppDataFolder();

}  // namespace xgm
