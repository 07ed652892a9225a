#include "sys/AutoSaveManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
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
    if (bDeleteOlder) {
        DeleteAllAutoSaves();
    } else {
        DeleteAutoSavesOfOlderRuns();
    }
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
    // used again), so then everything stays.
    QStringList vWritten;
    {
        std::lock_guard<std::mutex> lock(m_WrittenMutex);
        vWritten.swap(m_vWritten);
    }
    if (!m_bRecoveredPending) {
        const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
        for (const QString& sName : vWritten) {
            QFile::remove(sFolder + sName);
        }
    }
    m_RunLock.Release(true);
}

bool AutoSaveManager::LastWasCleanShutdown()
{
    if (xgm::AbstractUI::IsDevelMode()) {
        return true;
    }
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(sFolder, vFiles);
    // A run that left its lock ended without closing, since a clean close
    // removes its auto-saves and its lock; a run without a lock is judged by
    // the keys.
    bool bUnmarked = false;
    for (const QString& sName : vFiles) {
        uint32_t nProcessID = 0;
        if (IsTemporaryName(sName) || !ParseAutoSaveProcessID(sName, nProcessID)) {
            continue;
        }
        const RunState state = StateOfRun(sFolder, nProcessID);
        if (state == RunState::Ended) {
            fcLog::Printf("[AutoSaveManager::LastWasCleanShutdown] run %d ended without closing. Assuming crash.",
                          static_cast<int>(nProcessID));
            return false;
        }
        bUnmarked = bUnmarked || state == RunState::Unmarked;
    }
    if (!bUnmarked) {
        return true;
    }
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    if (!pSettings->contains(QLatin1String(StartupKey))) {
        return true;
    }
    if (!pSettings->contains(QLatin1String(ShutdownKey))) {
        fcLog::Printf("[AutoSaveManager::LastWasCleanShutdown] found Startup but not Shutdown key. Assuming crash.");
        return false;
    }
    const uint32_t nStartup = pSettings->value(QLatin1String(StartupKey)).toUInt();
    const uint32_t nShutdown = pSettings->value(QLatin1String(ShutdownKey)).toUInt();
    if (nStartup == nShutdown) {
        return true;
    }
    if (nStartup != 0) {
        fcLog::Printf("[AutoSaveManager::LastWasCleanShutdown] last startup pid: %d  shutdown pid: %d",
                      static_cast<int>(nStartup), static_cast<int>(nShutdown));
    }
    return false;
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

bool AutoSaveManager::IsEndedRunFile(const QString& sFolder, const QString& sName, uint32_t& nProcessID) const
{
    return ParseAutoSaveProcessID(sName, nProcessID) && nProcessID != GetProcessID() &&
           !IsOtherRunningProcessFile(sFolder, sName);
}

void AutoSaveManager::RemoveFreeRunLocks(const QString& sFolder, bool bKeep, uint32_t nKept) const
{
    const QString sLocks = sFolder + QStringLiteral("runs/");
    const QString sKept = bKeep ? QFileInfo(RunLockPath(sFolder, nKept)).fileName() : QString();
    QStringList vLocks;
    xgm::AbstractUI::ListFolderContents(sLocks, vLocks);
    for (const QString& sName : vLocks) {
        if (sName != sKept) {
            RemoveUnlessWritten(sLocks + sName);
        }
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
    RemoveFreeRunLocks(sFolder, false, 0);
}

void AutoSaveManager::DeleteAutoSavesOfOlderRuns()
{
    const QString sFolder = xgm::AbstractUI::GetAutoSavePath(true);
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(sFolder, vFiles);
    // The ended run whose work the crash check offers: that of "MostRecent",
    // else that of the newest auto-save of an ended run.
    QString sMostRecent;
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        sMostRecent = pSettings->value(QLatin1String(MostRecentKey)).toString();
    }
    uint32_t nKept = 0;
    bool bKept = vFiles.contains(sMostRecent) && IsEndedRunFile(sFolder, sMostRecent, nKept);
    if (!bKept) {
        QDateTime newest;
        for (const QString& sName : vFiles) {
            uint32_t nProcessID = 0;
            if (IsEndedRunFile(sFolder, sName, nProcessID)) {
                const QDateTime modified = QFileInfo(sFolder + sName).lastModified();
                if (!bKept || modified > newest) {
                    bKept = true;
                    nKept = nProcessID;
                    newest = modified;
                }
            }
        }
    }
    for (const QString& sName : vFiles) {
        uint32_t nProcessID = 0;
        if (IsTemporaryName(sName) || (IsEndedRunFile(sFolder, sName, nProcessID) && !(bKept && nProcessID == nKept))) {
            RemoveUnlessWritten(sFolder + sName);
        }
    }
    RemoveFreeRunLocks(sFolder, bKept, nKept);
}

void AutoSaveManager::ReleaseRecoveredAutoSaves()
{
    if (!m_bRecoveredPending) {
        return;
    }
    m_bRecoveredPending = false;
    DeleteAllAutoSaves();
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
