#pragma once
// Auto-save and crash recovery.
//
// The main window stores the scene into an in-memory scene archive on the UI
// thread and queues it here; the writer thread (fc::AutoSaveWriterThread)
// writes queued archives into the auto-save folder, one per period, and keeps
// the ten newest files of the running process.
//
// Several runs of the program may share the folder, and any of them may end
// at any time. A run that starts auto-saving holds a lock of its own
// ("runs/<pid>.lock" in the folder, AutoSaveRunLock) until it closes or its
// process ends, and a clean close removes the auto-saves the run wrote. So
// the auto-saves of a run whose lock is there and free are the work of a run
// that ended without closing: the next start offers them, whatever other
// runs started and ended meanwhile, and never those of a run that holds its
// lock. For runs that left no lock (an older program, a folder that keeps no
// locks) the two process ids of the settings group "AutoSave" ("Startup" and
// "Shutdown"), which every run still stores, tell the crash check whether the
// last one closed, and a start keeps their files while their process id runs.
//
// A file is written under a temporary name and renamed only when complete;
// "MostRecent" names it only after a good write. Recovery reads the newest
// readable auto-save of a run that is not running ("MostRecent"'s when it is
// one). Starting auto-saving deletes the auto-saves of runs that are no longer
// running (the crash check has offered them by then); files of a run that is
// still running are left alone. A start that opens a file keeps the
// auto-saves of the last run that ended without closing (those the crash
// check offered) and deletes those of older ones, so that the folder holds
// at most one ended run's auto-saves besides the running ones'. A temporary
// file or a lock goes only when no one holds it any more, however its process
// looks from here (xgm::AtomicFileWriter::RemoveUnlessHeld). The writer never
// touches a widget.
//
// The clock, the process id, the liveness test and the writer's timing can be
// replaced (tests). The settings group is written under the settings lock
// (sys/SettingsLock.h), so writes from the writer and the UI thread lose
// nothing.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "sys/AbstractUI.h"
#include "sys/AutoSaveRunLock.h"

namespace fc {
class SceneArchive;
class AutoSaveWriterThread;
}  // namespace fc

class AutoSaveManager
{
public:
    using Clock = std::function<QDateTime()>;
    using ProcessID = std::function<uint32_t()>;
    using ProcessRunning = std::function<bool(uint32_t)>;

    // The program's manager, made (with its writer, not started) on first call.
    static AutoSaveManager* GetInstance();

    AutoSaveManager();
    ~AutoSaveManager();
    AutoSaveManager(const AutoSaveManager&) = delete;
    AutoSaveManager& operator=(const AutoSaveManager&) = delete;

    // Appends to the queue (the writer polls it).
    void EnqueueArchive(std::shared_ptr<fc::SceneArchive> pArchive);
    // Removes and answers the oldest queued archive; empty when none.
    std::shared_ptr<fc::SceneArchive> TakeNextArchive();
    size_t GetQueueLength();

    // Stores "Startup" = this process, takes the run's lock, deletes the
    // auto-saves of runs that are not running any more (unless bDeleteOlder
    // is false: a start that opened a file keeps those of the last ended run,
    // DeleteAutoSavesOfOlderRuns), starts the writer and marks auto-saving
    // active.
    void WriteStartupKey(bool bDeleteOlder = true);
    // The run's clean close, when auto-saving is active: ends the writer
    // (after the write in progress), stores "Shutdown" = this process,
    // removes the auto-saves this run wrote (unless recovered ones are kept,
    // KeepRecoveredAutoSaves) and lets the run's lock go with its file.
    void WriteShutdownKey();
    bool IsActive() const { return m_bActive.load(); }
    // False when a run that is not running left auto-saves without closing:
    // one whose lock is free, or, for runs without a lock, as the keys tell.
    // True in development mode, and when nothing is there to recover.
    bool LastWasCleanShutdown();
    // The newest auto-save of a run that is not running that can be read;
    // empty when none.
    std::shared_ptr<fc::SceneArchive> LoadMostRecentAutoSave();
    // Deletes the auto-save folder's plain files, except the auto-saves of
    // other runs that are still running and files still being written, and
    // the locks of runs that ended.
    void DeleteAllAutoSaves();
    // Deletes the temporary files of writers that ended and the auto-saves
    // (and locks) of ended runs but one: the run of "MostRecent", else the
    // run of the newest auto-save (the work the crash check offers). Other
    // files stay.
    void DeleteAutoSavesOfOlderRuns();
    // Keeps the nKeep newest auto-saves of this process (by name).
    void PruneAutoSaves(int nKeep);
    // A restored auto-save is the only copy of the user's work until the
    // restored scene is saved: the start keeps the recovered files, and they
    // go only when the scene was saved or the user closed without saving.
    void KeepRecoveredAutoSaves() { m_bRecoveredPending = true; }
    bool HasRecoveredAutoSaves() const { return m_bRecoveredPending; }
    // Deletes the auto-saves (DeleteAllAutoSaves) when recovered ones were
    // kept; does nothing otherwise.
    void ReleaseRecoveredAutoSaves();

    // Writes one archive (see the file comment); true when it was written.
    bool AutoSaveFile(const std::shared_ptr<fc::SceneArchive>& pArchive);
    // "autosave_<pid>_<yyyy-MM-dd>_<hh>_<mm>_<ss>.fnx".
    static QString FormatFileName(uint32_t nProcessID, const QDateTime& localTime);

    // The lock file of the run of the process id, in the auto-save folder.
    static QString RunLockPath(const QString& sFolder, uint32_t nProcessID);

    // ---- Replaceable parts (tests) ------------------------------------------------
    void SetClock(Clock clock);
    void SetProcessID(ProcessID processID);
    void SetProcessRunning(ProcessRunning running);
    // The writer's first wait and its period, in ms (5000 and 1000).
    void SetWriterTimings(int nStartDelayMs, int nPeriodMs);
    uint32_t GetProcessID() const;
    // Ends the writer thread and waits for it (it otherwise runs for the
    // whole program).
    void StopWriter();

private:
    friend class fc::AutoSaveWriterThread;

    // Waits up to nMs; false when the writer is asked to stop.
    bool WriterWait(int nMs);
    void RunWriter();
    enum class RunState
    {
        Running,   // holds its lock
        Ended,     // its lock is there and free: it ended without closing
        Unmarked,  // no lock to go by: the keys tell whether it closed, its
                   // process id whether it may still write
    };
    // This process's id never counts as running: at the crash check its own
    // auto-saving has not begun, so files with its id are an earlier run's.
    RunState StateOfRun(const QString& sFolder, uint32_t nProcessID) const;
    // An auto-save of another run that may still write: it holds its lock,
    // or, without one, its process runs.
    bool IsOtherRunningProcessFile(const QString& sFolder, const QString& sName) const;
    // An auto-save of a run other than this one that no longer runs.
    bool IsEndedRunFile(const QString& sFolder, const QString& sName, uint32_t& nProcessID) const;
    // Removes the locks no run holds, except that of the run nKept when bKeep.
    void RemoveFreeRunLocks(const QString& sFolder, bool bKeep, uint32_t nKept) const;

    std::atomic<bool> m_bActive{false};
    bool m_bRecoveredPending = false;
    xgm::AbstractMutex m_Lock;
    std::list<std::shared_ptr<fc::SceneArchive>> m_vQueue;
    std::unique_ptr<fc::AutoSaveWriterThread> m_pWriter;
    AutoSaveRunLock m_RunLock;
    // The auto-saves this run wrote, which its clean close removes.
    std::mutex m_WrittenMutex;
    QStringList m_vWritten;

    Clock m_Clock;
    ProcessID m_ProcessID;
    ProcessRunning m_ProcessRunning;
    std::atomic<int> m_nStartDelayMs{5000};
    std::atomic<int> m_nPeriodMs{1000};
    std::mutex m_StopMutex;
    std::condition_variable m_StopCondition;
    bool m_bStop = false;
};

namespace fc {

class AutoSaveWriterThread : public QThread
{
public:
    explicit AutoSaveWriterThread(AutoSaveManager* pManager) : m_pManager(pManager) {}
    ~AutoSaveWriterThread() override;
    // Low priority; after the start delay, forever: take the next archive,
    // write it, prune to ten, wait one period.
    void run() override;

private:
    AutoSaveManager* m_pManager;
};

}  // namespace fc
