#pragma once
// Replaces a file only after its new contents were written in full.
//
// The bytes go to a temporary file beside the target (same folder, so the
// final rename stays within one file system); Commit flushes them to the disk
// and renames the temporary file over the target in one step. Until then the
// old file is untouched, and a writer that fails, is never committed or is
// destroyed early removes its temporary file and leaves the old one as it
// was: a full disk or a crash never costs the user the file they had.
//
//   AtomicFileWriter writer(sPath);
//   std::FILE* pFile = writer.Open();       // or write to TemporaryPath()
//   ... write ...
//   if (!writer.Commit()) { ... }           // nothing replaced
//
// A new file gets the permissions a plain create would give it (0666 less the
// process's umask); a replaced file keeps its own. The target must be a
// regular file or not exist yet: a folder, a device or a pipe at the path is
// refused by Open. Paths are UTF-8.

#include <cstdio>
#include <string>
#include <vector>

namespace xgm {

class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const std::string& sTargetPath);
    // Discards the temporary file unless Commit succeeded.
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file and returns it open for binary writing (the
    // writer keeps ownership; do not close it). Null when the target is not a
    // regular file, its folder does not exist or cannot be written.
    std::FILE* Open();
    // Writes the bytes to the file Open gave (opening it first when needed);
    // false, keeping the reason, when not all of them were written.
    bool Write(const void* pBytes, size_t nBytes);
    // Creates the temporary file for a caller that writes it by its path
    // (a stream of its own, closed before Commit). False as for Open.
    bool Create();
    // The temporary file's path; empty before Open or Create.
    const std::string& TemporaryPath() const { return m_sTemporaryPath; }
    const std::string& TargetPath() const { return m_sTargetPath; }

    // Flushes the temporary file to the disk and closes it, without putting
    // it in place yet: a writer of several files finishes all of them before
    // it commits the first. False, with the temporary file removed, when
    // anything written was lost.
    bool Finish();
    // Finishes the temporary file (unless Finish did) and renames it over the
    // target. False, with the target untouched and the temporary file
    // removed, when anything written was lost or the rename failed.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();
    // The system's error number (errno) of the first step that failed (a
    // full disk gives ENOSPC), so that callers can say why; 0 while none has.
    int GetErrorNumber() const { return m_nErrorNumber; }

    // Replaces the file at sTargetPath by the bytes (Write, then Commit): the
    // one call for a writer that has its whole new content at hand. False,
    // with the old file as it was and the reason in *pErrorNumber (errno;
    // ENOSPC for a full disk), when any step failed.
    static bool WriteWholeFile(const std::string& sTargetPath, const void* pBytes, size_t nBytes,
                               int* pErrorNumber = nullptr);

    // A writer whose process ended before it committed or discarded (killed,
    // or the machine went down) leaves its temporary file beside the target:
    // ".<file name>.<pid>.<n>.<hex>.tmp". Removes those of the target that no
    // writer holds any more (RemoveUnlessHeld) and whose named process does
    // not run on this machine, and answers their paths. The files of writers
    // still writing are left alone, also where their process cannot be seen
    // from here (another PID namespace, another machine sharing the folder,
    // a child writing on after the process that named the file ended); so is
    // everything not named exactly so (or not a regular file).
    static std::vector<std::string> RemoveTemporariesOfEndedProcesses(const std::string& sTargetPath);
    // Whether the name (without folder) is that of a writer's temporary file
    // for some target.
    static bool IsTemporaryFileName(const std::string& sName);
    // A writer holds a lock (flock) on its temporary file from its creation
    // until the file is renamed or removed. Removes the regular file at the
    // path when no one holds that lock, taking it first, so that no writer
    // can start on the file meanwhile; true when removed. Where the file
    // system keeps no locks at all, the file is removed as well.
    static bool RemoveUnlessHeld(const std::string& sPath);

private:
    bool CreateTemporary();
    bool SyncTemporary();
    void ReleaseLock();

    std::string m_sTargetPath;
    std::string m_sTemporaryPath;
    std::FILE* m_pFile = nullptr;
    int m_nFile = -1;  // descriptor of the temporary file while no stream holds it
    int m_nLock = -1;  // holds the temporary file's lock until it is renamed or removed
    bool m_bFinished = false;
    int m_nErrorNumber = 0;
    // Keeps the current errno unless an earlier failure was kept.
    void KeepErrorNumber(int nError);
};

}  // namespace xgm
