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
// that ended without closing, whatever other runs started and ended
// meanwhile, and never those of a run that holds its lock. Several runs may
// have ended so (a power cut ends every run at once): the crash check offers
// the work of each (FindCrashedRuns), and a start deletes none of it before
// the user has been offered it and chose. Work let go ("Don't Restore")
// goes at once; restored work stays until the restored scene is saved, let
// go, or auto-saved by the run that restored it, and while it stays that run
// holds the ended run's lock, so that another start neither offers nor
// deletes it (as while a start offers it). A run not yet offered is kept
// for the next start. The folder so holds the running runs' auto-saves
// (ten each) and those of runs that ended without closing and were not yet
// dealt with, no pile: every start settles at least the newest of these.
//
// For runs that left no lock (an older program, a folder that keeps no
// locks) the two process ids of the settings group "AutoSave" ("Startup" and
// "Shutdown"), which every run still stores, tell the crash check whether the
// last one closed; their auto-saves are offered as one, and a start keeps
// them while their process id runs. A start without a file deletes the
// other ones; a start that opens a file, or restored one, keeps those of one
// run (the one restored, else that of "MostRecent", else of the newest).
//
// A file is written under a temporary name and renamed only when complete;
// "MostRecent" names it only after a good write. Recovery of a run reads its
// newest readable auto-save ("MostRecent"'s when it is one). A temporary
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
#include <vector>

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

    // Stores "Startup" = this process, takes the run's lock, deletes what
    // the runs that are not running any more left and no one needs (see the
    // file comment: never the work of a run that ended without closing and
    // was not let go; of runs without a lock all but one run's when
    // bDeleteOlder is false, DeleteAutoSavesOfOlderRuns), starts the writer
    // and marks auto-saving active.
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

    // The work of a run that ended without closing, as the crash check
    // offers it.
    struct CrashedRun
    {
        uint32_t nProcessID = 0;
        // Told by the lock it left; false for the runs without a lock, which
        // the keys tell as one (nProcessID that of their newest auto-save).
        bool bLocked = true;
        // Its complete auto-saves, newest first.
        QStringList vAutoSaves;
        // When the newest was written.
        QDateTime newest;
    };
    // Each run whose work there is to offer: this process's id first (an
    // earlier run's, which this run's lock would hide), then newest first.
    // Empty in development mode.
    std::vector<CrashedRun> FindCrashedRuns();
    // Holds the run's lock while its work is offered, so that another start
    // at the same time neither offers nor deletes it; false when another
    // start has it (then it is not offered here). True for runs without a
    // lock.
    bool ClaimRun(const CrashedRun& run);
    struct ReadAutoSave
    {
        std::shared_ptr<fc::SceneArchive> pArchive;  // empty when none could be read
        QString sName;
        QDateTime written;
    };
    // The run's newest auto-save that can be read ("MostRecent" first when
    // it is one of the run's).
    ReadAutoSave ReadNewestAutoSave(const CrashedRun& run);
    // "Don't Restore" on a claimed run: its auto-saves and lock go now. The
    // auto-saves of runs without a lock go as WriteStartupKey says.
    void LetRunGo(const CrashedRun& run);
    // "Restore" on a claimed run (sRestored the auto-save read, empty when
    // none): its auto-saves stay, and its lock held, until the restored scene
    // is saved or let go (ReleaseRecoveredAutoSaves) or, when bRestored, this
    // run has auto-saved the scene. A run whose restore failed is offered
    // again at a later start.
    void KeepRecoveredAutoSaves(const CrashedRun& run, const QString& sRestored, bool bRestored);

    // The newest auto-save of a run that is not running that can be read;
    // empty when none.
    std::shared_ptr<fc::SceneArchive> LoadMostRecentAutoSave();
    // Deletes the auto-save folder's plain files, except the auto-saves of
    // other runs that are still running and files still being written, and
    // the locks of runs that ended.
    void DeleteAllAutoSaves();
    // Deletes the temporary files of writers that ended, the locks of ended
    // runs that left no auto-save, and the auto-saves of runs without a lock
    // that do not run, but one run's: the one restored, else that of
    // "MostRecent", else of the newest auto-save. Other files stay, and so
    // does the work of runs whose lock tells they ended without closing.
    void DeleteAutoSavesOfOlderRuns();
    // Keeps the nKeep newest auto-saves of this process (by name).
    void PruneAutoSaves(int nKeep);
    // A restored auto-save is the only copy of the user's work until the
    // restored scene is saved: the start keeps the recovered files, and they
    // go only when the scene was saved or the user closed without saving.
    // Without a run named, the close keeps all of this run's auto-saves.
    void KeepRecoveredAutoSaves();
    bool HasRecoveredAutoSaves() const;
    // Deletes the recovered auto-saves kept (KeepRecoveredAutoSaves) and the
    // lock of their run; does nothing otherwise.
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
    // Removes the locks no run holds.
    void RemoveFreeRunLocks(const QString& sFolder) const;
    std::vector<CrashedRun> CollectCrashedRuns(bool bLog);
    // The start's clean-up (WriteStartupKey, DeleteAutoSavesOfOlderRuns).
    void CleanUpAtStart(bool bKeepOneUnmarkedRun);
    // Ends the keeping of recovered auto-saves: when bDelete, they go with
    // their run's lock; otherwise they stay and the run's lock is let go, so
    // that a later start offers the run again.
    void ReleaseRecovered(bool bDelete);

    std::atomic<bool> m_bActive{false};
    // The recovered work kept (KeepRecoveredAutoSaves).
    mutable std::mutex m_RecoveredMutex;
    bool m_bRecoveredPending = false;
    bool m_bRecoveredRun = false;       // a run was named
    bool m_bRecoveredRestored = false;  // this run's auto-saves replace it
    bool m_bRecoveredLocked = false;
    uint32_t m_nRecoveredID = 0;
    QStringList m_vRecovered;
    // The lock of the ended run whose work this run offers (run
    // m_nClaimedID), and of the one whose work it holds restored.
    std::unique_ptr<AutoSaveRunLock> m_pClaimLock;
    uint32_t m_nClaimedID = 0;
    std::unique_ptr<AutoSaveRunLock> m_pRecoveredLock;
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
