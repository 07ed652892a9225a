#pragma once
// The mark of a run that auto-saves: an exclusive lock (flock) on a file of
// its own, taken when the run starts auto-saving and held until it closes or
// its process ends. The system drops the lock as soon as the process can no
// longer write (killed, or ended and not yet reaped), and another run sees it
// whatever it can see of the process (another PID namespace, a process id
// used again), so that a run is told to be running by its lock rather than
// by its process id.
//
// The file is made with the lock taken; a clean-up removes a lock file only
// while it holds the lock itself (xgm::AtomicFileWriter::RemoveUnlessHeld),
// and Take starts again when the file it locked was removed meanwhile.
// Paths are UTF-8.

#include <mutex>
#include <string>

class AutoSaveRunLock
{
public:
    enum class State
    {
        Held,     // a run holds the lock: it is running
        Free,     // the file is there and no one holds it: its run ended
        Missing,  // no such file
        Unknown,  // the file system keeps no locks, or the file cannot be read
    };

    AutoSaveRunLock() = default;
    // Lets the lock go; the file stays.
    ~AutoSaveRunLock();
    AutoSaveRunLock(const AutoSaveRunLock&) = delete;
    AutoSaveRunLock& operator=(const AutoSaveRunLock&) = delete;

    // Holds the lock of the file at sPath, making the file (and its folder)
    // when missing. A lock held on another path is let go first; one held on
    // this path is taken again when its file was removed or replaced. False
    // when the lock cannot be had (the file system keeps none, or another
    // process holds it for more than a moment).
    bool Take(const std::string& sPath);
    // Holds the lock of the existing file at sPath, as Take does, but never
    // makes the file and hardly waits: false when there is no such file, or
    // when another process holds the lock (the run it marks is running, or
    // another start is dealing with it).
    bool TakeExisting(const std::string& sPath);
    // Lets the lock go, removing its file first when bRemove.
    void Release(bool bRemove);
    bool IsHeld() const;

    // What the lock file at sPath says of its run, without waiting.
    static State Probe(const std::string& sPath);

private:
    void ReleaseHeld(bool bRemove);

    mutable std::mutex m_Mutex;
    std::string m_sPath;
    int m_nFile = -1;
};
