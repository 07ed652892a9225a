#include "sys/AutoSaveManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <map>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/types.h>

#include "SceneGraph/SceneArchive.h"
#include "base/AtomicFileWriter.h"
#include "platform/DebugOutput.h"
#include "sys/FCCompressor.h"
#include "sys/SettingsLock.h"
#include "sys/fcLog.h"

namespace {

const char* const StartupKey = "AutoSave/Startup";
const char* const ShutdownKey = "AutoSave/Shutdown";
const char* const MostRecentKey = "AutoSave/MostRecent";

void StoreKey(const char* pKey, const QVariant& value)
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    pSettings->setValue(QLatin1String(pKey), value);
    pSettings->sync();
}

bool IsProcessAlive(uint32_t nProcessID)
{
    if (nProcessID == 0) {
        return false;
    }
    return ::kill(static_cast<pid_t>(nProcessID), 0) == 0 || errno == EPERM;
}

// The process id in "autosave_<pid>_..."; false for other names.
bool ParseAutoSaveProcessID(const QString& sName, uint32_t& nProcessID)
{
    if (!sName.startsWith(QStringLiteral("autosave_"))) {
        return false;
    }
    const QString sRest = sName.mid(9);
    const int nEnd = sRest.indexOf(QLatin1Char('_'));
    bool bOK = false;
    const int nSigned = sRest.left(nEnd).toInt(&bOK);
    if (nEnd <= 0 || !bOK) {
        return false;
    }
    nProcessID = static_cast<uint32_t>(nSigned);
    return true;
}

// A writer's temporary file: the atomic writer's, or the one auto-saves
// were written under before they were named.
bool IsTemporaryName(const QString& sName)
{
    return xgm::AtomicFileWriter::IsTemporaryFileName(xgm::AbstractUI::ToUtf8String(sName)) ||
           (sName.startsWith(QStringLiteral("~writing_")) && sName.endsWith(QStringLiteral(".tmp")));
}

// Removes the file unless a writer still holds it (a run writing an
// auto-save, whether or not its process can be seen from here).
void RemoveUnlessWritten(const QString& sPath)
{
    xgm::AtomicFileWriter::RemoveUnlessHeld(xgm::AbstractUI::ToUtf8String(sPath));
}

// Whether the keys tell that the last run to start did not close (the runs
// that left no lock are judged so).
bool KeysTellACrash(bool bLog)
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    if (!pSettings->contains(QLatin1String(StartupKey))) {
        return false;
    }
    if (!pSettings->contains(QLatin1String(ShutdownKey))) {
        if (bLog) {
            fcLog::Printf(
                "[AutoSaveManager::LastWasCleanShutdown] found Startup but not Shutdown key. Assuming crash.");
        }
        return true;
    }
    const uint32_t nStartup = pSettings->value(QLatin1String(StartupKey)).toUInt();
    const uint32_t nShutdown = pSettings->value(QLatin1String(ShutdownKey)).toUInt();
    if (nStartup == nShutdown) {
        return false;
    }
    if (nStartup != 0 && bLog) {
        fcLog::Printf("[AutoSaveManager::LastWasCleanShutdown] last startup pid: %d  shutdown pid: %d",
                      static_cast<int>(nStartup), static_cast<int>(nShutdown));
    }
    return true;
}

QString ReadMostRecentKey()
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->value(QLatin1String(MostRecentKey)).toString();
}

std::shared_ptr<fc::SceneArchive> ReadArchive(const QString& sPath)
{
    if (!QFileInfo(sPath).isFile()) {
        return nullptr;
    }
    std::shared_ptr<fc::SceneArchive> pArchive = CreateSceneArchive();
    if (!pArchive->ReadSingleFile(xgm::AbstractUI::ToUtf8String(sPath))) {
        fcLog::Printf("[AutoSaveManager] could not read the auto-save %s", sPath.toUtf8().constData());
        return nullptr;
    }
    return pArchive;
}

}  // namespace

AutoSaveManager* AutoSaveManager::GetInstance()
{
    static AutoSaveManager* s_pManager = new AutoSaveManager;
    return s_pManager;
}

AutoSaveManager::AutoSaveManager()
    : m_pWriter(std::make_unique<fc::AutoSaveWriterThread>(this)),
      m_Clock([] { return QDateTime::currentDateTime(); }),
      m_ProcessID([] { return xgm::AbstractUI::GetProcessID(); }),
      m_ProcessRunning(IsProcessAlive)
{
}

AutoSaveManager::~AutoSaveManager()
{
    StopWriter();
}

void AutoSaveManager::EnqueueArchive(std::shared_ptr<fc::SceneArchive> pArchive)
{
    m_Lock.Lock();
    m_vQueue.push_back(std::move(pArchive));
    m_Lock.Unlock();
}

std::shared_ptr<fc::SceneArchive> AutoSaveManager::TakeNextArchive()
{
    std::shared_ptr<fc::SceneArchive> pArchive;
    m_Lock.Lock();
    if (!m_vQueue.empty()) {
        pArchive = std::move(m_vQueue.front());
        m_vQueue.pop_front();
    }
    m_Lock.Unlock();
    return pArchive;
}

size_t AutoSaveManager::GetQueueLength()
{
    m_Lock.Lock();
    const size_t nLength = m_vQueue.size();
    m_Lock.Unlock();
    return nLength;
}

QString AutoSaveManager::RunLockPath(const QString& sFolder, uint32_t nProcessID)
{
    return sFolder + QStringLiteral("runs/%1.lock").arg(static_cast<int>(nProcessID));
}

void AutoSaveManager::WriteStartupKey(bool bDeleteOlder)
{
    StoreKey(StartupKey, GetProcessID());
    const QString sLock = RunLockPath(xgm::AbstractUI::GetAutoSavePath(true), GetProcessID());
    if (!m_RunLock.Take(xgm::AbstractUI::ToUtf8String(sLock))) {
        fcLog::Printf("[AutoSaveManager] could not lock %s: other runs tell this one by its process id",
                      sLock.toUtf8().constData());
    }
    CleanUpAtStart(!bDeleteOlder);
    if (!m_pWriter->isRunning()) {
        {
            std::lock_guard<std::mutex> lock(m_StopMutex);
            m_bStop = false;
        }
        m_pWriter->start(QThread::InheritPriority);
    }
    m_bActive = true;
}

void AutoSaveManager::WriteShutdownKey()
{
    if (!m_bActive) {
        return;
    }
    // Nothing is written after the close: a write in progress ends first.
    StopWriter();
    m_Lock.Lock();
    StoreKey(ShutdownKey, GetProcessID());
    m_Lock.Unlock();
    // The work was saved or let go: this run's auto-saves are no longer
    // needed, and none is left for the next start to take for a crash's.
    // Recovered auto-saves still kept may carry this run's id (a process id
    // used again): those stay, and when no run was named, everything does.
    QStringList vWritten;
    {
        std::lock_guard<std::mutex> lock(m_WrittenMutex);
        vWritten.swap(m_vWritten);
    }
    bool bKeepAll = false, bOwnRunOffered = false;
    QStringList vRecovered;
    {
        std::lock_guard<std::mutex> lock(m_RecoveredMutex);
        bKeepAll = m_bRecoveredPending && !m_bRecoveredRun;
        bOwnRunOffered =
            m_bRecoveredPending && m_bRecoveredRun && m_bRecoveredLocked && m_nRecoveredID == GetProcessID();
        vRecovered = m_vRecovered;
    }
    if (!bKeepAll) {
        const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
        for (const QString& sName : vWritten) {
            if (!vRecovered.contains(sName)) {
                QFile::remove(sFolder + sName);
            }
        }
    }
    // Recovered work neither saved nor let go (its restore failed) is the
    // work of a run that ended without closing, offered again at a later
    // start: its files stay, and so does its run's lock, free.
    ReleaseRecovered(false);
    m_RunLock.Release(!bOwnRunOffered);
}

bool AutoSaveManager::LastWasCleanShutdown()
{
    return CollectCrashedRuns(true).empty();
}

std::vector<AutoSaveManager::CrashedRun> AutoSaveManager::FindCrashedRuns()
{
    return CollectCrashedRuns(false);
}

std::vector<AutoSaveManager::CrashedRun> AutoSaveManager::CollectCrashedRuns(bool bLog)
{
    std::vector<CrashedRun> vRuns;
    if (xgm::AbstractUI::IsDevelMode()) {
        return vRuns;
    }
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(sFolder, vFiles);
    // A run that left its lock ended without closing, since a clean close
    // removes its auto-saves and its lock; the runs without a lock are
    // judged by the keys, all as one.
    struct Found
    {
        QString sName;
        QDateTime written;
    };
    std::map<uint32_t, RunState> mStates;
    std::map<uint32_t, std::vector<Found>> mEnded;
    std::vector<Found> vUnmarked;
    for (const QString& sName : vFiles) {
        uint32_t nProcessID = 0;
        if (IsTemporaryName(sName) || !ParseAutoSaveProcessID(sName, nProcessID)) {
            continue;
        }
        auto state = mStates.find(nProcessID);
        if (state == mStates.end()) {
            state = mStates.emplace(nProcessID, StateOfRun(sFolder, nProcessID)).first;
        }
        if (state->second == RunState::Running) {
            continue;
        }
        const Found found{sName, QFileInfo(sFolder + sName).lastModified()};
        (state->second == RunState::Ended ? mEnded[nProcessID] : vUnmarked).push_back(found);
    }
    auto MakeRun = [](uint32_t nProcessID, bool bLocked, std::vector<Found>& vFound) {
        std::sort(vFound.begin(), vFound.end(), [](const Found& a, const Found& b) {
            return a.written != b.written ? a.written > b.written : a.sName > b.sName;
        });
        CrashedRun run;
        run.nProcessID = nProcessID;
        run.bLocked = bLocked;
        run.newest = vFound.front().written;
        for (const Found& found : vFound) {
            run.vAutoSaves.append(found.sName);
        }
        return run;
    };
    for (auto& ended : mEnded) {
        if (bLog) {
            fcLog::Printf("[AutoSaveManager::LastWasCleanShutdown] run %d ended without closing. Assuming crash.",
                          static_cast<int>(ended.first));
        }
        vRuns.push_back(MakeRun(ended.first, true, ended.second));
    }
    if (!vUnmarked.empty() && KeysTellACrash(bLog)) {
        CrashedRun run = MakeRun(0, false, vUnmarked);
        const QString sMostRecent = ReadMostRecentKey();
        ParseAutoSaveProcessID(run.vAutoSaves.contains(sMostRecent) ? sMostRecent : run.vAutoSaves.front(),
                               run.nProcessID);
        vRuns.push_back(run);
    }
    const uint32_t nOwn = GetProcessID();
    std::sort(vRuns.begin(), vRuns.end(), [nOwn](const CrashedRun& a, const CrashedRun& b) {
        const bool bAOwn = a.bLocked && a.nProcessID == nOwn, bBOwn = b.bLocked && b.nProcessID == nOwn;
        if (bAOwn != bBOwn) {
            return bAOwn;
        }
        if (a.newest != b.newest) {
            return a.newest > b.newest;
        }
        return a.nProcessID < b.nProcessID;
    });
    return vRuns;
}

bool AutoSaveManager::ClaimRun(const CrashedRun& run)
{
    if (!run.bLocked) {
        return true;
    }
    const std::string sLock =
        xgm::AbstractUI::ToUtf8String(RunLockPath(xgm::AbstractUI::GetAutoSavePath(true), run.nProcessID));
    if (run.nProcessID == GetProcessID()) {
        // An earlier run of this process id: its lock is this run's now.
        return m_RunLock.Take(sLock);
    }
    if (m_pClaimLock == nullptr) {
        m_pClaimLock = std::make_unique<AutoSaveRunLock>();
    }
    if (!m_pClaimLock->TakeExisting(sLock)) {
        return false;
    }
    m_nClaimedID = run.nProcessID;
    return true;
}

AutoSaveManager::ReadAutoSave AutoSaveManager::ReadNewestAutoSave(const CrashedRun& run)
{
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    const QString sMostRecent = ReadMostRecentKey();
    QStringList vOrder;
    if (run.vAutoSaves.contains(sMostRecent)) {
        vOrder.append(sMostRecent);
    }
    for (const QString& sName : run.vAutoSaves) {
        if (sName != sMostRecent) {
            vOrder.append(sName);
        }
    }
    for (const QString& sName : vOrder) {
        if (std::shared_ptr<fc::SceneArchive> pArchive = ReadArchive(sFolder + sName)) {
            return {pArchive, sName, QFileInfo(sFolder + sName).lastModified()};
        }
    }
    return {};
}

void AutoSaveManager::LetRunGo(const CrashedRun& run)
{
    if (!run.bLocked) {
        return;
    }
    const bool bOwn = run.nProcessID == GetProcessID();
    // Only a run held here: another start may be offering one it could not
    // claim.
    if (!bOwn && (m_pClaimLock == nullptr || !m_pClaimLock->IsHeld() || m_nClaimedID != run.nProcessID)) {
        return;
    }
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    const QString sPrefix = QStringLiteral("autosave_%1_").arg(static_cast<int>(run.nProcessID));
    QStringList vWritten;
    {
        std::lock_guard<std::mutex> lock(m_WrittenMutex);
        vWritten = m_vWritten;
    }
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(sFolder, vFiles, sPrefix);
    for (const QString& sName : vFiles) {
        if (sName.startsWith(sPrefix) && !vWritten.contains(sName)) {
            RemoveUnlessWritten(sFolder + sName);
        }
    }
    if (!bOwn) {
        m_pClaimLock->Release(true);
    }
}

void AutoSaveManager::KeepRecoveredAutoSaves(const CrashedRun& run, const QString& sRestored, bool bRestored)
{
    // Work kept before (a restore that failed) is left to be offered again.
    ReleaseRecovered(false);
    uint32_t nProcessID = run.nProcessID;
    if (!run.bLocked && !sRestored.isEmpty()) {
        ParseAutoSaveProcessID(sRestored, nProcessID);
    }
    QStringList vRecovered;
    for (const QString& sName : run.vAutoSaves) {
        uint32_t nOf = 0;
        if (ParseAutoSaveProcessID(sName, nOf) && nOf == nProcessID) {
            vRecovered.append(sName);
        }
    }
    std::lock_guard<std::mutex> lock(m_RecoveredMutex);
    m_bRecoveredPending = true;
    m_bRecoveredRun = true;
    m_bRecoveredRestored = bRestored;
    m_bRecoveredLocked = run.bLocked;
    m_nRecoveredID = nProcessID;
    m_vRecovered = vRecovered;
    if (run.bLocked && nProcessID != GetProcessID() && m_nClaimedID == nProcessID) {
        m_pRecoveredLock = std::move(m_pClaimLock);
    }
}

void AutoSaveManager::KeepRecoveredAutoSaves()
{
    ReleaseRecovered(false);
    std::lock_guard<std::mutex> lock(m_RecoveredMutex);
    m_bRecoveredPending = true;
}

bool AutoSaveManager::HasRecoveredAutoSaves() const
{
    std::lock_guard<std::mutex> lock(m_RecoveredMutex);
    return m_bRecoveredPending;
}

void AutoSaveManager::ReleaseRecovered(bool bDelete)
{
    QStringList vRecovered;
    std::unique_ptr<AutoSaveRunLock> pLock;
    {
        std::lock_guard<std::mutex> lock(m_RecoveredMutex);
        if (!m_bRecoveredPending) {
            return;
        }
        m_bRecoveredPending = false;
        m_bRecoveredRun = false;
        m_bRecoveredRestored = false;
        vRecovered.swap(m_vRecovered);
        pLock = std::move(m_pRecoveredLock);
    }
    if (bDelete) {
        // A process id used again: what this run wrote under a recovered
        // name is its own.
        QStringList vWritten;
        {
            std::lock_guard<std::mutex> lock(m_WrittenMutex);
            vWritten = m_vWritten;
        }
        const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
        for (const QString& sName : vRecovered) {
            if (!vWritten.contains(sName)) {
                RemoveUnlessWritten(sFolder + sName);
            }
        }
    }
    if (pLock != nullptr) {
        pLock->Release(bDelete);
    }
}

std::shared_ptr<fc::SceneArchive> AutoSaveManager::LoadMostRecentAutoSave()
{
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    QString sMostRecent;
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        sMostRecent = pSettings->value(QLatin1String(MostRecentKey)).toString();
    }
    // Only the work of a run that is not running: a running one's is its own.
    auto IsOffered = [this, &sFolder](const QString& sName) {
        uint32_t nProcessID = 0;
        return ParseAutoSaveProcessID(sName, nProcessID) && StateOfRun(sFolder, nProcessID) != RunState::Running;
    };
    // "MostRecent" is a plain name inside the auto-save folder.
    if (!sMostRecent.isEmpty() && !sMostRecent.contains(QLatin1Char('/')) && sMostRecent != QStringLiteral("..") &&
        IsOffered(sMostRecent)) {
        if (std::shared_ptr<fc::SceneArchive> pArchive = ReadArchive(sFolder + sMostRecent)) {
            return pArchive;
        }
    }
    // Newest first by modification time, then by name.
    const QFileInfoList vFiles = QDir(sFolder).entryInfoList(QStringList{QStringLiteral("autosave_*.fnx")},
                                                             QDir::Files | QDir::NoSymLinks, QDir::Time);
    for (const QFileInfo& file : vFiles) {
        if (file.fileName() == sMostRecent || !IsOffered(file.fileName())) {
            continue;
        }
        if (std::shared_ptr<fc::SceneArchive> pArchive = ReadArchive(file.absoluteFilePath())) {
            return pArchive;
        }
    }
    return nullptr;
}

AutoSaveManager::RunState AutoSaveManager::StateOfRun(const QString& sFolder, uint32_t nProcessID) const
{
    switch (AutoSaveRunLock::Probe(xgm::AbstractUI::ToUtf8String(RunLockPath(sFolder, nProcessID)))) {
    case AutoSaveRunLock::State::Free:
        return RunState::Ended;
    case AutoSaveRunLock::State::Held:
        return nProcessID == GetProcessID() ? RunState::Unmarked : RunState::Running;
    case AutoSaveRunLock::State::Missing:
    case AutoSaveRunLock::State::Unknown:
        break;
    }
    return RunState::Unmarked;
}

bool AutoSaveManager::IsOtherRunningProcessFile(const QString& sFolder, const QString& sName) const
{
    uint32_t nProcessID = 0;
    if (!ParseAutoSaveProcessID(sName, nProcessID) || nProcessID == GetProcessID()) {
        return false;
    }
    const RunState state = StateOfRun(sFolder, nProcessID);
    return state == RunState::Running || (state == RunState::Unmarked && m_ProcessRunning(nProcessID));
}

void AutoSaveManager::RemoveFreeRunLocks(const QString& sFolder) const
{
    const QString sLocks = sFolder + QStringLiteral("runs/");
    QStringList vLocks;
    xgm::AbstractUI::ListFolderContents(sLocks, vLocks);
    for (const QString& sName : vLocks) {
        RemoveUnlessWritten(sLocks + sName);
    }
}

void AutoSaveManager::DeleteAllAutoSaves()
{
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(sFolder, vFiles);
    for (const QString& sName : vFiles) {
        if (!IsOtherRunningProcessFile(sFolder, sName)) {
            RemoveUnlessWritten(sFolder + sName);
        }
    }
    RemoveFreeRunLocks(sFolder);
}

void AutoSaveManager::DeleteAutoSavesOfOlderRuns()
{
    CleanUpAtStart(true);
}

void AutoSaveManager::CleanUpAtStart(bool bKeepOneUnmarkedRun)
{
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    const uint32_t nOwn = GetProcessID();
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(sFolder, vFiles);
    QStringList vKeep;
    {
        std::lock_guard<std::mutex> lock(m_WrittenMutex);
        vKeep = m_vWritten;
    }
    bool bRecoveredUnmarked = false;
    uint32_t nRecovered = 0;
    {
        std::lock_guard<std::mutex> lock(m_RecoveredMutex);
        vKeep += m_vRecovered;
        bRecoveredUnmarked = m_bRecoveredPending && m_bRecoveredRun && !m_bRecoveredLocked;
        nRecovered = m_nRecoveredID;
    }
    std::map<uint32_t, RunState> mStates;
    auto State = [&](uint32_t nProcessID) {
        auto state = mStates.find(nProcessID);
        if (state == mStates.end()) {
            state = mStates.emplace(nProcessID, StateOfRun(sFolder, nProcessID)).first;
        }
        return state->second;
    };
    // An auto-save of another run without a lock whose process is gone.
    auto IsEndedUnmarked = [&](const QString& sName, uint32_t& nProcessID) {
        return ParseAutoSaveProcessID(sName, nProcessID) && nProcessID != nOwn &&
               State(nProcessID) == RunState::Unmarked && !m_ProcessRunning(nProcessID);
    };
    // Of the runs without a lock, the one restored, else that of
    // "MostRecent", else that of the newest auto-save stays when asked.
    bool bKept = false;
    uint32_t nKept = 0;
    if (bKeepOneUnmarkedRun) {
        const QString sMostRecent = ReadMostRecentKey();
        if (bRecoveredUnmarked) {
            bKept = true;
            nKept = nRecovered;
        } else if (vFiles.contains(sMostRecent) && IsEndedUnmarked(sMostRecent, nKept)) {
            bKept = true;
        } else {
            QDateTime newest;
            for (const QString& sName : vFiles) {
                uint32_t nProcessID = 0;
                if (!IsTemporaryName(sName) && IsEndedUnmarked(sName, nProcessID)) {
                    const QDateTime modified = QFileInfo(sFolder + sName).lastModified();
                    if (!bKept || modified > newest) {
                        bKept = true;
                        nKept = nProcessID;
                        newest = modified;
                    }
                }
            }
        }
    }
    for (const QString& sName : vFiles) {
        uint32_t nProcessID = 0;
        if (IsTemporaryName(sName)) {
            // Unless its writer still holds it.
            RemoveUnlessWritten(sFolder + sName);
            continue;
        }
        if (vKeep.contains(sName)) {
            continue;
        }
        if (!ParseAutoSaveProcessID(sName, nProcessID) || nProcessID == nOwn) {
            // Other files, and auto-saves of this process id that were no
            // run's to offer (the crash check offers an earlier run's first).
            if (!bKeepOneUnmarkedRun) {
                RemoveUnlessWritten(sFolder + sName);
            }
            continue;
        }
        // A running run's work, and the work of a run that ended without
        // closing and was not let go, stay.
        if (State(nProcessID) != RunState::Unmarked || m_ProcessRunning(nProcessID)) {
            continue;
        }
        if (!(bKept && nProcessID == nKept)) {
            RemoveUnlessWritten(sFolder + sName);
        }
    }
    // The locks of runs that left nothing to offer go, unless held.
    QStringList vLeft;
    xgm::AbstractUI::ListFolderContents(sFolder, vLeft);
    const QString sLocks = sFolder + QStringLiteral("runs/");
    QStringList vLocks;
    xgm::AbstractUI::ListFolderContents(sLocks, vLocks);
    for (const QString& sLock : vLocks) {
        bool bOK = false;
        const int nProcessID = sLock.endsWith(QStringLiteral(".lock")) ? sLock.chopped(5).toInt(&bOK) : 0;
        const QString sPrefix = QStringLiteral("autosave_%1_").arg(nProcessID);
        const bool bWork = bOK && std::any_of(vLeft.begin(), vLeft.end(), [&sPrefix](const QString& sName) {
                               return sName.startsWith(sPrefix) && !IsTemporaryName(sName);
                           });
        if (!bWork) {
            RemoveUnlessWritten(sLocks + sLock);
        }
    }
}

void AutoSaveManager::ReleaseRecoveredAutoSaves()
{
    ReleaseRecovered(true);
}

void AutoSaveManager::PruneAutoSaves(int nKeep)
{
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    const QString sPrefix = QStringLiteral("autosave_%1_").arg(static_cast<int>(GetProcessID()));
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(sFolder, vFiles, sPrefix);
    // A file being written is no auto-save yet.
    vFiles.erase(std::remove_if(vFiles.begin(), vFiles.end(), IsTemporaryName), vFiles.end());
    std::sort(vFiles.begin(), vFiles.end(), [](const QString& a, const QString& b) { return b < a; });
    for (int i = std::max(nKeep, 0); i < vFiles.size(); ++i) {
        QFile::remove(sFolder + vFiles[i]);
    }
}

QString AutoSaveManager::FormatFileName(uint32_t nProcessID, const QDateTime& localTime)
{
    char sName[1024];
    const QTime time = localTime.time();
    std::snprintf(sName, sizeof(sName), "autosave_%d_%s_%02d_%02d_%02d.fnx", static_cast<int>(nProcessID),
                  localTime.date().toString(Qt::ISODate).toLatin1().constData(), time.hour(), time.minute(),
                  time.second());
    return QString::fromLatin1(sName);
}

bool AutoSaveManager::AutoSaveFile(const std::shared_ptr<fc::SceneArchive>& pArchive)
{
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    const QDateTime now = m_Clock();
    if (!now.isValid()) {
        fcLog::Printf("[AutoSaveWriterThread::AutoSaveFile] could not convert calendar time to local time");
        return false;
    }
    const QString sName = FormatFileName(GetProcessID(), now);
    xgm::DebugPrintf("[AutoSaveWriterThread::AutoSaveFile] auto-saving file %s\n", sName.toUtf8().constData());
    // Written beside its name under a temporary one that no auto-save
    // pattern matches, and renamed only when complete (the scene archive's
    // write). While the writer lives it holds that file, so that the start of
    // another run leaves it alone; a killed writer's file goes at the next
    // start. The system's reason for a failed write (a full disk) is what the
    // failing call left in errno; the clean-up after it does not change it.
    errno = 0;
    const bool bWritten =
        pArchive != nullptr && pArchive->WriteSingleFile(xgm::AbstractUI::ToUtf8String(sFolder + sName));
    const int nError = errno;
    if (!bWritten) {
        if (nError != 0) {
            fcLog::Printf("[AutoSaveWriterThread::AutoSaveFile] Error writing autosave file %s: %s",
                          sName.toUtf8().constData(), qt_error_string(nError).toUtf8().constData());
        } else {
            fcLog::Printf("[AutoSaveWriterThread::AutoSaveFile] Error writing autosave file %s",
                          sName.toUtf8().constData());
        }
        return false;
    }
    {
        // Pruning leaves ten: the names of files gone are dropped now and then,
        // so that a long session's list stays short.
        std::lock_guard<std::mutex> lock(m_WrittenMutex);
        m_vWritten.append(sName);
        if (m_vWritten.size() > 64) {
            m_vWritten.erase(
                std::remove_if(m_vWritten.begin(), m_vWritten.end(),
                               [&sFolder](const QString& sWritten) { return !QFileInfo::exists(sFolder + sWritten); }),
                m_vWritten.end());
        }
    }
    StoreKey(MostRecentKey, sName);
    // The restored scene is in this run's auto-save now: the recovered files
    // it came from are no longer the only copy of it.
    bool bReplaced = false;
    {
        std::lock_guard<std::mutex> lock(m_RecoveredMutex);
        bReplaced = m_bRecoveredPending && m_bRecoveredRestored;
    }
    if (bReplaced) {
        ReleaseRecovered(true);
    }
    return true;
}

void AutoSaveManager::SetClock(Clock clock)
{
    m_Clock = std::move(clock);
}

void AutoSaveManager::SetProcessID(ProcessID processID)
{
    m_ProcessID = std::move(processID);
}

void AutoSaveManager::SetProcessRunning(ProcessRunning running)
{
    m_ProcessRunning = std::move(running);
}

void AutoSaveManager::SetWriterTimings(int nStartDelayMs, int nPeriodMs)
{
    m_nStartDelayMs = nStartDelayMs;
    m_nPeriodMs = nPeriodMs;
}

uint32_t AutoSaveManager::GetProcessID() const
{
    return m_ProcessID();
}

void AutoSaveManager::StopWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_StopMutex);
        m_bStop = true;
    }
    m_StopCondition.notify_all();
    if (m_pWriter != nullptr) {
        m_pWriter->wait();
    }
}

bool AutoSaveManager::WriterWait(int nMs)
{
    std::unique_lock<std::mutex> lock(m_StopMutex);
    return !m_StopCondition.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bStop; });
}

void AutoSaveManager::RunWriter()
{
    if (!WriterWait(m_nStartDelayMs)) {
        return;
    }
    fcLog::Printf("  [AutoSaveWriterThread] Thread Starting...");
    do {
        if (std::shared_ptr<fc::SceneArchive> pArchive = TakeNextArchive()) {
            AutoSaveFile(pArchive);
            pArchive.reset();
            PruneAutoSaves(10);
            // A lock removed by hand is made again, so that other starts go
            // on seeing this run.
            m_RunLock.Take(
                xgm::AbstractUI::ToUtf8String(RunLockPath(xgm::AbstractUI::GetAutoSavePath(true), GetProcessID())));
        }
    } while (WriterWait(m_nPeriodMs));
}

namespace fc {

AutoSaveWriterThread::~AutoSaveWriterThread()
{
    wait();
}

void AutoSaveWriterThread::run()
{
    setPriority(QThread::LowPriority);
    m_pManager->RunWriter();
}

}  // namespace fc
