/*
 * Supplies the application's platform services: its folders and resources, message boxes, text
 * conversion, numeric locale and environment. Folder getters build on one root, which ComputeRoot
 * picks from the environment, the Config override or the documents folder, unless the caller
 * passes a base path. VerifyFennicFolder checks the tree with those same getters and, through a
 * replaceable responder, installs or redirects until the tree is complete or the user gives up.
 * Locale switches live on a per-thread stack, so SetNumericLocale and RestoreNumericLocale must be
 * paired on one thread, innermost first.
 */
#include "sys/AbstractUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>

#include <GL/gl.h>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <unistd.h>
#include <vector>

#include "platform/DebugOutput.h"
#include "sys/Config.h"
#include "sys/MainThreadQueue.h"
#include "sys/ModalBoxes.h"
#include "sys/fcLog.h"

// The compiled-in resources live in this static library; naming their
// initialiser here makes every program that looks a resource up link them.
static void RegisterFennicResources()
{
    // The static makes registration happen once, however often this is called. The function sits
    // outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool s_bRegistered = [] {
        Q_INIT_RESOURCE(fennic);
        return true;
    }();
    (void)s_bRegistered;
}

namespace xgm {

namespace {

// Looked up in the environment at each use and not cached, so a change made within the process
// takes effect at the next call.
const char* const RootOverrideVariable = "_HLVD_ROOT";

QString WithSeparator(const QString& sPath)
{
    // absolutePath drops a trailing separator, so "/a/b" and "/a/b/" both come out as "/a/b/".
    // Callers rely on the ending to append a name directly.
    return QDir(sPath).absolutePath() + QDir::separator();
}

// Also false while no application object exists, which sends failures down the path for other
// threads.
bool IsUIThread()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    return pApp != nullptr && QThread::currentThread() == pApp->thread();
}

void ShowFolderSetupFailed(const QString& sFolder)
{
    ShowModalMessageBox(QCoreApplication::translate("AbstractUI", "Folder Setup Failed"),
                        QCoreApplication::translate("AbstractUI",
                                                    "Fennic could not create the required internal folder ") +
                            sFolder +
                            QCoreApplication::translate(
                                "AbstractUI",
                                " . Please try manually creating this folder yourself. Fennic will now exit. Sorry!"),
                        fc::ModalIconCritical, QCoreApplication::translate("AbstractUI", "Ok"));
}

// The failure of a folder getter with the create flag: on the UI thread the
// box and the exit; elsewhere a log line and the same posted to the UI thread.
void ReportFolderCreationFailed(const QString& sFolder)
{
    // exit only asks the event loop to end, so control returns to the folder getter, which still
    // hands its path to the caller.
    if (IsUIThread()) {
        ShowFolderSetupFailed(sFolder);
        QCoreApplication::exit(-1);
        return;
    }
    fcLog::Printf("[AbstractUI] could not create the folder %s", sFolder.toUtf8().constData());
    MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
    // The folder name is captured by value because the posted call may run after this function has
    // returned.
    pQueue->Post(pQueue->GetMainQueueID(), [sFolder] {
        ShowFolderSetupFailed(sFolder);
        QCoreApplication::exit(-1);
    });
}

// R without separator; bFailIfMissing shows the failure box when it is missing.
QString ComputeRoot(bool bFailIfMissing)
{
    // The first match wins: development mode, then the Config override, then the documents folder.
    // With _HLVD_ROOT set to "/w" the root is "/w/fennic_devel", which is created if missing; the
    // other two roots are never created here.
    QString sRoot;
    if (AbstractUI::IsDevelMode()) {
        sRoot = QDir(qEnvironmentVariable(RootOverrideVariable)).absoluteFilePath(QStringLiteral("fennic_devel"));
        if (!QFileInfo(sRoot).isDir()) {
            QDir().mkdir(sRoot);
        }
    } else {
        Config* pConfig = Config::GetInstance();
        if (pConfig->HasOverrideFilesRootPath()) {
            sRoot = QDir(pConfig->GetOverrideFilesRootPath()).absolutePath();
        } else {
            sRoot = QDir(QDir::fromNativeSeparators(
                             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)))
                        .absolutePath();
            // "/home/u/Documents" becomes "/home/u/Documents/fennic", while a location already
            // ending in "fennic" is taken as it is. The comparison is case-sensitive.
            if (!sRoot.endsWith(QStringLiteral("fennic"))) {
                sRoot += QStringLiteral("/fennic");
            }
        }
    }
    // The path is returned even when the folder is missing. Off the UI thread only a log line is
    // written, since the box belongs to the UI thread.
    if (bFailIfMissing && !QFileInfo(sRoot).isDir()) {
        if (IsUIThread()) {
            ShowFolderSetupFailed(sRoot);
            QCoreApplication::quit();
        } else {
            fcLog::Printf("[AbstractUI] the root folder %s is missing", sRoot.toUtf8().constData());
        }
    }
    return sRoot;
}

// An explicit base path is used without checking that it exists. With an empty one a missing root
// brings up the failure box, even for getters that were not asked to create anything.
QString RootOrBase(const QString& sBasePath)
{
    return sBasePath.isEmpty() ? ComputeRoot(true) : QDir(sBasePath).absolutePath();
}

// One folder directly inside R (or the base path).
QString GetTopFolder(const char* pName, bool bCreate, const QString& sBasePath, const char* pTrace)
{
    const QString sRoot = RootOrBase(sBasePath);
    const QString sFolder = sRoot + QLatin1Char('/') + QLatin1String(pName);
    if (pTrace != nullptr) {
        // pTrace serves as the format string and must hold exactly one %s; null means no trace.
        DebugPrintf(pTrace, sFolder.toUtf8().constData());
    }
    if (bCreate && !QFileInfo(sFolder).isDir()) {
        // mkdir makes a single level, so the root itself must already exist. The second isDir test
        // confirms the folder is really there before the failure is ruled out.
        if (!QDir(sRoot).mkdir(QLatin1String(pName)) || !QFileInfo(sFolder).isDir()) {
            ReportFolderCreationFailed(sFolder);
        }
    }
    return WithSeparator(sFolder);
}

QString GetLibrariesSubFolder(const char* pName, const QString& sBasePath)
{
    return WithSeparator(AbstractUI::GetLibrariesPath(false, sBasePath) + QLatin1String(pName));
}

class DialogFolderCheckResponder : public IFolderCheckResponder
{
public:
    Choice AskHowToResolve() override
    {
        QMessageBox box;
        box.setWindowTitle(QCoreApplication::translate("AbstractUI", "Configuration Problem!"));
        box.setText(QCoreApplication::translate(
            "AbstractUI",
            "<p>There is a problem with your <b>fennic folder</b>. This folder is normally called \"<i>fennic</i>\" "
            "and is located in your Documents folder.</p></p>The fennic folder contains important files, which seem "
            "to be missing. There are three ways to resolve this problem:</p><ol><li>Try to install/repair the files "
            "now. We will create and/or update your <i>\\Documents\\fennic</i> folder. Click the "
            "<b>Install/Repair</b> button to attempt this.<br/></li><li>Redirect Fennic to look in a different "
            "folder. You may need to do this if you are sharing the fennic folder between multiple accounts, for "
            "example in a classroom setting. Click the <b>Redirect</b> button to select the folder.<br/></li><li>"
            "Re-install fennic using your account. This should create the necessary files in the right location. "
            "You will have to run the installer yourself. Click the <b>Exit</b> button to do this.<br/></li></ol>"
            "<p>(If you aren't sure what to do, click <b>Install/Repair</b>)</p>"));
        // Install and Redirect share the accept role, so the outcome of exec cannot tell them
        // apart; the clicked button is compared instead. Anything but these two, including closing
        // the box, counts as Exit.
        QPushButton* pInstall =
            box.addButton(QCoreApplication::translate("AbstractUI", "Install/Repair"), QMessageBox::AcceptRole);
        QPushButton* pRedirect =
            box.addButton(QCoreApplication::translate("AbstractUI", "Redirect"), QMessageBox::AcceptRole);
        box.addButton(QCoreApplication::translate("AbstractUI", "Exit"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == pInstall) {
            return InstallOrRepair;
        }
        if (box.clickedButton() == pRedirect) {
            return Redirect;
        }
        return Exit;
    }

    QString ChooseFolder() override
    {
        // Cancelling yields an empty string, which VerifyFennicFolder takes as a reason to ask
        // again.
        return QFileDialog::getExistingDirectory(nullptr,
                                                 QCoreApplication::translate("AbstractUI", "Select fennic Folder"),
                                                 QString(), QFileDialog::ShowDirsOnly);
    }

    void ReportInstallationFailed() override
    {
        QMessageBox::critical(nullptr, QCoreApplication::translate("AbstractUI", "Installation Failed"),
                              QCoreApplication::translate("AbstractUI",
                                                          "We could not install the necessary files to your "
                                                          "<b>\\Documents\\fennic</b> Folder. Please try one of the "
                                                          "other approaches."));
    }

    void ReportInvalidFolder() override
    {
        QMessageBox::critical(nullptr, QCoreApplication::translate("AbstractUI", "Invalid folder"),
                              QCoreApplication::translate("AbstractUI",
                                                          "The folder you have selected is not a valid <b>fennic "
                                                          "folder</b>. Please try again."));
    }
};

// Returns a reference to the static pointer so that SetFolderCheckResponder can assign through it.
// The responder is not owned.
IFolderCheckResponder*& InstalledResponder()
{
    static IFolderCheckResponder* s_pResponder = nullptr;
    return s_pResponder;
}

IFolderCheckResponder& Responder()
{
    // The dialogs are the fallback when nothing is installed. Constructing this object opens no
    // window; each box is created when its method is called.
    static DialogFolderCheckResponder s_Dialogs;
    IFolderCheckResponder* pInstalled = InstalledResponder();
    return pInstalled != nullptr ? *pInstalled : s_Dialogs;
}

// The calling thread's numeric-locale switches, innermost last.
struct NumericLocaleSwitch
{
    // The locale to go back to. It is not owned by this entry and must not be freed with it.
    locale_t previous;
    // Created for this switch and freed when it is undone; zero when the requested name was
    // unknown.
    locale_t own;
    std::string sPreviousName;
    std::string sName;
};

std::vector<NumericLocaleSwitch>& ThreadSwitches()
{
    // Per thread because uselocale itself changes only the calling thread.
    thread_local std::vector<NumericLocaleSwitch> t_vSwitches;
    return t_vSwitches;
}

std::string CurrentNumericLocaleName()
{
    const std::vector<NumericLocaleSwitch>& vSwitches = ThreadSwitches();
    if (!vSwitches.empty()) {
        return vSwitches.back().sName;
    }
    // setlocale reports the process-wide locale and does not see a uselocale switch, so it is
    // asked only when this thread has no switch open.
    const char* pName = std::setlocale(LC_NUMERIC, nullptr);
    return pName != nullptr ? pName : "C";
}

}  // namespace

// ---- AbstractMutex --------------------------------------------------------------------

AbstractMutex::AbstractMutex() : m_pMutex(std::make_unique<QMutex>()) {}

// Defined here, where QMutex is a complete type, as the unique_ptr needs that to delete it.
AbstractMutex::~AbstractMutex() = default;

// The mutex is not recursive: a thread that locks it twice without unlocking blocks itself.
void AbstractMutex::Lock()
{
    m_pMutex->lock();
}

void AbstractMutex::Unlock()
{
    m_pMutex->unlock();
}

// ---- Environment and mode ---------------------------------------------------------------

bool AbstractUI::HasRootOverride()
{
    // An empty value counts the same as an unset variable.
    return !GetEnvString(RootOverrideVariable).empty();
}

bool AbstractUI::IsDevelMode()
{
    return HasRootOverride();
}

QString AbstractUI::GetRootOverridePath()
{
    return qEnvironmentVariable(RootOverrideVariable) + QDir::separator();
}

bool AbstractUI::IsDebugConfig()
{
    return GetEnvString("_HLVD_CONFIG") == "Debug";
}

int AbstractUI::GetPlatform()
{
    return 0;
}

uint32_t AbstractUI::GetProcessID()
{
    // Adds the upper and lower halves of the 64-bit id. An id below 2^32 passes unchanged: 4242
    // has an upper half of 0 and gives 4242.
    const uint64_t nPid = static_cast<uint64_t>(QCoreApplication::applicationPid());
    return static_cast<uint32_t>((nPid >> 32) + (nPid & 0xFFFFFFFFu));
}

QString AbstractUI::GetApplicationDirPath()
{
    // Qt needs an application object to answer this. Before one exists, the link to the running
    // executable is resolved and its last component cut off: "/opt/fennic/bin/fennic" gives
    // "/opt/fennic/bin".
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// ---- Folders --------------------------------------------------------------------------------

QString AbstractUI::GetRootFolderPath(bool bFailIfMissing)
{
    return WithSeparator(ComputeRoot(bFailIfMissing));
}

QString AbstractUI::GetAutoSavePath(bool bCreate, const QString& sBasePath)
{
    return GetTopFolder("autosave", bCreate, sBasePath, nullptr);
}

QString AbstractUI::GetLibrariesPath(bool bCreate, const QString& sBasePath)
{
    return GetTopFolder("libraries", bCreate, sBasePath, "[AbstractUI] LibrariesPath is %s\n");
}

QString AbstractUI::GetModelsPath(bool bCreate, const QString& sBasePath)
{
    return GetTopFolder("models", bCreate, sBasePath, "[AbstractUI] ModelsPath is %s\n");
}

QString AbstractUI::GetPrintersPath(bool bCreate, const QString& sBasePath)
{
    return GetTopFolder("printers", bCreate, sBasePath, "[AbstractUI] PrintersPath is %s\n");
}

QString AbstractUI::GetDefaultShadersPath(const QString& sBasePath)
{
    return GetLibrariesSubFolder("default_shaders", sBasePath);
}

QString AbstractUI::GetDefaultBrushTexturesPath(const QString& sBasePath)
{
    return GetLibrariesSubFolder("default_brushtex", sBasePath);
}

QString AbstractUI::GetDefaultPolygonsPath(const QString& sBasePath)
{
    return GetLibrariesSubFolder("default_polygons", sBasePath);
}

QString AbstractUI::GetPartsPath(const QString& sBasePath)
{
    return GetLibrariesSubFolder("parts", sBasePath);
}

QString AbstractUI::GetDocumentsFolderPath()
{
    // Unlike the root, this ignores both the environment variable and the Config override, and the
    // folder's existence is not checked.
    const QString sDocuments =
        QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return WithSeparator(sDocuments + QStringLiteral("/fennic"));
}

QString AbstractUI::GetDefaultLibrariesPath()
{
    return WithSeparator(GetDocumentsFolderPath() + QStringLiteral("libraries/default"));
}

void AbstractUI::RegisterCompiledResources()
{
    RegisterFennicResources();
}

QString AbstractUI::GetResourcesPath(const QString& sName)
{
    // Must happen before a ":/" path is opened, or the lookup would find nothing in a program that
    // has not registered the resources yet.
    RegisterFennicResources();
    // For "a.png" this gives ":/a.png"; in development mode with _HLVD_ROOT at "/w" it is
    // "/w/Src/fennic/resources/a.png", read from disk.
    if (!IsDevelMode()) {
        return QStringLiteral(":/") + sName;
    }
    const QChar separator = QDir::separator();
    return qEnvironmentVariable(RootOverrideVariable) + separator + QStringLiteral("Src") + separator +
           QStringLiteral("fennic") + separator + QStringLiteral("resources") + separator + sName;
}

// ---- Folder tree check and installation ------------------------------------------------

AbstractUI::FolderCheckResult AbstractUI::CheckFolderTree(const QString& sBasePath)
{
    // Asks for the root without the failure box, because a missing root is an ordinary result
    // here. Passing sRoot on to the getters below keeps them from computing the root again and
    // raising that box themselves.
    const QString sRoot = sBasePath.isEmpty() ? ComputeRoot(false) : QDir(sBasePath).absolutePath();
    if (!QFileInfo(sRoot).isDir()) {
        return FCFOLDER_MISSING;
    }
    const QString vChecked[] = {
        GetLibrariesPath(false, sRoot),      GetDefaultShadersPath(sRoot), GetDefaultBrushTexturesPath(sRoot),
        GetDefaultPolygonsPath(sRoot),       GetPartsPath(sRoot),          GetPrintersPath(false, sRoot),
        GetModelsPath(false, sRoot),
    };
    for (const QString& sFolder : vChecked) {
        // The first gap settles the result. The autosave folder is not among those checked, so its
        // absence does not make the tree incomplete.
        if (!QFileInfo(sFolder).isDir()) {
            return FCFOLDER_INCOMPLETE;
        }
    }
    return FCFOLDER_OK;
}

bool AbstractUI::InstallFennicFolder(const QString& sDestination)
{
    const QString sSource = IsDevelMode()
                                ? QDir(qEnvironmentVariable(RootOverrideVariable)).absoluteFilePath(QStringLiteral("fennic_devel"))
                                : QDir(GetApplicationDirPath()).absoluteFilePath(QStringLiteral("fennic"));
    const QString sDest = sDestination.isEmpty() ? ComputeRoot(false) : sDestination;
    DebugPrintf("[InstallFennicFolder] SourcePath is %s, DestPath is %s\n", sSource.toUtf8().constData(),
                sDest.toUtf8().constData());
    // A new account may have no documents folder yet.
    if (QDir(sSource).exists()) {
        // The copy creates just one level for its destination, so the parents have to exist first:
        // for "/home/u/Documents/fennic" this makes "/home/u/Documents". It is skipped when there
        // is no source, so a hopeless install leaves no folders behind.
        QDir().mkpath(QFileInfo(sDest).absolutePath());
    }
    return CopyFolderRecursive(sSource, sDest);
}

// Copies what is missing and keeps each file already present, so a repair does not overwrite a
// user's changes. The first failure stops it with the earlier copies left in place; running it
// again picks up from there.
bool AbstractUI::CopyFolderRecursive(const QString& sSource, const QString& sDestination)
{
    const QDir source(sSource);
    if (!source.exists()) {
        return false;
    }
    if (!QFileInfo(sDestination).isDir() && !QDir().mkdir(sDestination)) {
        return false;
    }
    const QDir destination(sDestination);
    for (const QString& sName : source.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        const QString sTarget = destination.filePath(sName);
        if (QFileInfo::exists(sTarget)) {
            continue;
        }
        if (!QFile::copy(source.filePath(sName), sTarget)) {
            return false;
        }
    }
    // Leaving out "." and ".." is essential, as following them would make the recursion endless.
    for (const QString& sName : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        if (!CopyFolderRecursive(source.filePath(sName), destination.filePath(sName))) {
            return false;
        }
    }
    return true;
}

bool AbstractUI::VerifyFennicFolder()
{
    if (CheckFolderTree() == FCFOLDER_OK) {
        return true;
    }
    IFolderCheckResponder& responder = Responder();
    for (;;) {
        // A break inside this switch leaves only the switch, so the loop asks again; the ways out
        // are the return statements.
        switch (responder.AskHowToResolve()) {
        case IFolderCheckResponder::InstallOrRepair:
            // A successful copy is not enough: the source may itself lack folders, so the tree is
            // checked again.
            if (InstallFennicFolder() && CheckFolderTree() == FCFOLDER_OK) {
                return true;
            }
            responder.ReportInstallationFailed();
            break;
        case IFolderCheckResponder::Redirect: {
            const QString sChosen = responder.ChooseFolder();
            // A cancelled choice goes back to the question without a message.
            if (sChosen.isEmpty() || !QFileInfo(sChosen).isDir()) {
                break;
            }
            // The folder is checked before it is stored, so an unsuitable choice leaves the
            // configuration untouched.
            if (CheckFolderTree(sChosen) != FCFOLDER_OK) {
                responder.ReportInvalidFolder();
                break;
            }
            Config::GetInstance()->SetOverrideBasePath(QDir(sChosen).absolutePath());
            // Checked again without a path this time, to confirm that the root now in effect leads
            // to a complete tree.
            if (CheckFolderTree() == FCFOLDER_OK) {
                return true;
            }
            // In development mode the redirect does not move the root.
            responder.ReportInvalidFolder();
            break;
        }
        case IFolderCheckResponder::Exit:
        default:
            return false;
        }
    }
}

// Returns the previous responder so that a caller can put it back; null brings the dialogs back.
// The caller keeps ownership and must keep the object alive while it is installed.
IFolderCheckResponder* AbstractUI::SetFolderCheckResponder(IFolderCheckResponder* pResponder)
{
    IFolderCheckResponder* pPrevious = InstalledResponder();
    InstalledResponder() = pResponder;
    return pPrevious;
}

// ---- Files and folders ---------------------------------------------------------------------

bool AbstractUI::FileExists(const QString& sPath)
{
    return QFileInfo(sPath).isFile();
}

bool AbstractUI::DirectoryExists(const QString& sPath)
{
    return QFileInfo(sPath).isDir();
}

// Names are appended in name order and vNames is not cleared first. False means the folder is
// missing or unreadable, whereas an empty folder gives true. The filter is a plain case-sensitive
// substring, not a wildcard: ".st" matches "a.stl", but "*.stl" does not.
bool AbstractUI::ListFolderContents(const QString& sFolder, QStringList& vNames, const QString& sFilter,
                                    bool bFolders)
{
    const QFileInfo info(sFolder);
    if (!info.isDir() || !info.isReadable()) {
        return false;
    }
    const QDir::Filters filters =
        (bFolders ? QDir::Dirs : QDir::Files) | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden;
    for (const QString& sName : QDir(sFolder).entryList(filters, QDir::Name)) {
        if (sFilter.isEmpty() || sName.contains(sFilter, Qt::CaseSensitive)) {
            vNames.append(sName);
        }
    }
    return true;
}

std::wstring AbstractUI::ToWString(const QString& s)
{
    return s.toStdWString();
}

std::string AbstractUI::ToUtf8String(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // The explicit length preserves any NUL characters inside the text.
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString AbstractUI::FromUtf8String(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

void AbstractUI::ShowMessageBox(bool bCritical, const QString& sMessage, const QString& sTitle)
{
    ShowModalMessageBox(sTitle, sMessage, bCritical ? fc::ModalIconCritical : fc::ModalIconWarning,
                        QCoreApplication::translate("AbstractUI", "Ok"));
}

// ---- Numeric locale and the global mutex ---------------------------------------------------

IMutex* AbstractUI::GetGlobalMutex()
{
    // Deliberately not deleted, so the pointer still works in destructors that run at program end.
    static AbstractMutex* s_pMutex = new AbstractMutex;
    return s_pMutex;
}

// Switches the decimal format of this thread alone and returns the name in effect before. Starting
// from "C", a switch to "de_DE.UTF-8" returns "C", and a nested switch to "C" returns
// "de_DE.UTF-8". Each call adds one stack entry, even for an unknown name, and so needs one
// RestoreNumericLocale.
std::string AbstractUI::SetNumericLocale(const char* pLocaleName)
{
    std::vector<NumericLocaleSwitch>& vSwitches = ThreadSwitches();
    const std::string sPrevious = CurrentNumericLocaleName();
    // A zero argument queries the thread's locale without changing it.
    const locale_t current = uselocale(static_cast<locale_t>(0));
    // newlocale consumes its base; start from a copy of what the thread uses.
    locale_t base = duplocale(current);
    locale_t own = base != static_cast<locale_t>(0) ? newlocale(LC_NUMERIC_MASK, pLocaleName, base)
                                                    : static_cast<locale_t>(0);
    if (own == static_cast<locale_t>(0)) {
        // On failure newlocale has not taken over the copy, so it is still ours to free.
        if (base != static_cast<locale_t>(0)) {
            freelocale(base);
        }
        // Unknown name: the thread keeps its locale; the bracket still closes.
        vSwitches.push_back(NumericLocaleSwitch{current, static_cast<locale_t>(0), sPrevious, sPrevious});
        return sPrevious;
    }
    uselocale(own);
    vSwitches.push_back(NumericLocaleSwitch{current, own, sPrevious, pLocaleName});
    return sPrevious;
}

// The stack decides what is restored; sPrevious only appears in the log. A call with no open
// switch is logged and changes nothing.
void AbstractUI::RestoreNumericLocale(const std::string& sPrevious)
{
    std::vector<NumericLocaleSwitch>& vSwitches = ThreadSwitches();
    if (vSwitches.empty()) {
        fcLog::Printf("[AbstractUI::RestoreNumericLocale] no numeric locale to restore (%s)", sPrevious.c_str());
        return;
    }
    const NumericLocaleSwitch last = vSwitches.back();
    vSwitches.pop_back();
    // The thread must leave its own locale before that locale is freed.
    uselocale(last.previous);
    if (last.own != static_cast<locale_t>(0)) {
        freelocale(last.own);
    }
}

// Formats with a decimal point whatever the thread's locale: "%.1f" with 1.5 gives "1.5" even
// where a comma is usual.
std::string AbstractUI::FormatInCLocale(const char* pFormat, ...)
{
    const std::string sPrevious = SetNumericLocale("C");
    va_list args;
    va_start(args, pFormat);
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real pass.
    va_list copy;
    va_copy(copy, args);
    const int nLength = std::vsnprintf(nullptr, 0, pFormat, copy);
    va_end(copy);
    // A formatting error returns a negative length and ends as empty text. For "1.5" the length is
    // 3, and the second pass gets a size of 4 to have room for the NUL, which falls on the
    // string's own terminator.
    std::string sText(nLength > 0 ? static_cast<size_t>(nLength) : 0, '\0');
    if (nLength > 0) {
        std::vsnprintf(&sText[0], sText.size() + 1, pFormat, args);
    }
    va_end(args);
    RestoreNumericLocale(sPrevious);
    return sText;
}

// ---- System description -----------------------------------------------------------------------

QString AbstractUI::GetSystemInfoString()
{
    auto glText = [](GLenum name) {
        // glGetString returns null when no GL context is current; the fields are then left blank.
        const GLubyte* pText = glGetString(name);
        return QString::fromLatin1(pText != nullptr ? reinterpret_cast<const char*>(pText) : "");
    };
    return QStringLiteral("Machine OS:Linux; Platform: x64;") + QStringLiteral(" Graphics Card Vendor : ") +
           glText(GL_VENDOR) + QStringLiteral(";") + QStringLiteral(" GLVersion : ") + glText(GL_VERSION) +
           QStringLiteral(";") + QStringLiteral(" Graphics Renderer : ") + glText(GL_RENDERER) + QStringLiteral(";");
}

// ---- Environment -----------------------------------------------------------------------------

std::string GetEnvString(const char* pName)
{
    // Unset and empty variables both give an empty string. The value is copied at once, since a
    // later change to the environment could invalidate the pointer.
    const char* pValue = std::getenv(pName);
    return pValue != nullptr ? pValue : "";
}

// An empty value removes the variable; any other replaces what was there. The result is read back
// from the environment, so it shows what is actually set.
std::string SetEnvString(const char* pName, const std::string& sValue)
{
    if (sValue.empty()) {
        unsetenv(pName);
    } else {
        setenv(pName, sValue.c_str(), 1);
    }
    return GetEnvString(pName);
}

std::wstring GetAppDataFolder()
{
    const QString sFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The folder is created on demand, and an empty result means it has no location or could not
    // be made.
    if (sFolder.isEmpty() || !QDir().mkpath(sFolder)) {
        return std::wstring();
    }
    return QDir::toNativeSeparators(sFolder).toStdWString();
}

}  // namespace xgm
