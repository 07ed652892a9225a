/*
 * Ties a file in the port folder to a named inter-process mutex and passes packed meshes through
 * it. Create resolves the path, claims a name, makes the mutex and then the file, and the
 * destructor takes these down with the claim last. ReadFromFile and WriteToFile hold the mutex
 * around the file work and exchange the mesh as an immutable record, which m_DataLock guards
 * between the UI and background threads. PortLock holds the same mutex for longer, on behalf of a
 * peer.
 */
#include "sg/LiveMeshPort.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/sync/named_recursive_mutex.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "core/PackedLiveMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "SceneGraph/SceneObject.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

namespace bip = boost::interprocess;

// Port numbers are handed out once per process, whatever the kind.
std::atomic<int> g_nNextPortNumber{1};

// Numbers tried before making a port is given up: far more than running
// instances can hold.
const int kMaxNameAttempts = 1000;

// The files of this program's ports, with the number of ports on each: only
// these may be reopened and emptied by a new port.
std::mutex g_FilesMutex;
// Keyed by resolved path and guarded by g_FilesMutex. Create counts a port once its file is ready
// and the destructor counts it off: with two ports on one file the count is 2, and the file is
// deleted with the second port.
std::map<std::string, int> g_PortFiles;

// Returns false so that a failing function can report and return in one statement; a null pError
// drops the text.
bool SetError(std::string* pError, const std::string& sText)
{
    if (pError != nullptr) {
        *pError = sText;
    }
    return false;
}

std::string SystemError(const std::string& sWhat)
{
    return sWhat + ": " + std::strerror(errno);
}

// Name claims share the folder of the named mutexes themselves, so that they
// reach every program that can reach the mutexes.
std::string ClaimFolder()
{
    struct stat info;
    if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) {
        return "/dev/shm";
    }
    return "/tmp";
}

// Resolves links and ".." and needs the path to exist; the answer is empty when it does not.
std::string RealPath(const std::string& sPath)
{
    char buffer[PATH_MAX];
    return realpath(sPath.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// The path with its folder resolved, when it names a file directly inside the
// port folder; empty otherwise.
std::string ResolvePortPath(const std::string& sFolder, const std::string& sPath, std::string* pError)
{
    if (sPath.empty() || sPath[0] != '/') {
        SetError(pError, "the port path '" + sPath + "' is not absolute");
        return std::string();
    }
    // "/a/live_mesh/x" splits into the folder "/a/live_mesh" and the name "x". For "/x" the slash
    // is at 0 and the folder would come out empty, hence the special case.
    const size_t nSlash = sPath.find_last_of('/');
    const std::string sName = sPath.substr(nSlash + 1);
    const std::string sParent = nSlash == 0 ? std::string("/") : sPath.substr(0, nSlash);
    if (sName.empty() || sName == "." || sName == "..") {
        SetError(pError, "the port path '" + sPath + "' names no file");
        return std::string();
    }
    // Both folders are compared in resolved form, so links or ".." cannot lead elsewhere, and
    // different spellings give the same key in g_PortFiles. The file itself is not resolved, as it
    // may not exist yet; a link in its place is refused on opening. A subfolder does not count as
    // inside.
    const std::string sRealFolder = RealPath(sFolder);
    if (sFolder.empty() || sRealFolder.empty()) {
        SetError(pError, "the live-mesh folder '" + sFolder + "' does not exist");
        return std::string();
    }
    if (RealPath(sParent) != sRealFolder) {
        SetError(pError, "the port path '" + sPath + "' is outside the live-mesh folder " + sRealFolder);
        return std::string();
    }
    return sRealFolder + "/" + sName;
}

// Reads the whole file from its start.
bool ReadAll(int fd, std::string& sData)
{
    sData.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t nRead = read(fd, buffer, sizeof(buffer));
        // A signal interrupted the call before any data came; this is not an error.
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead < 0) {
            return false;
        }
        if (nRead == 0) {
            return true;
        }
        sData.append(buffer, static_cast<size_t>(nRead));
    }
}

// A write may take just a part: of 100000 bytes a first write might take 65536, and the next
// starts there with the remaining 34464. Empty data succeeds without a write.
bool WriteAll(int fd, const std::string& sData)
{
    size_t nDone = 0;
    while (nDone < sData.size()) {
        const ssize_t nWritten = write(fd, sData.data() + nDone, sData.size() - nDone);
        if (nWritten < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as a failure too, or the loop could turn without progress.
        if (nWritten <= 0) {
            return false;
        }
        nDone += static_cast<size_t>(nWritten);
    }
    return true;
}

// Holds the inter-process mutex for a scope once taken.
class ScopedPortMutex
{
public:
    // Taking the mutex can fail, so the caller must ask IsLocked before touching the file. The
    // port must outlive this object.
    ScopedPortMutex(LiveMeshPort& port, unsigned nMilliseconds) : m_Port(port)
    {
        m_bLocked = port.TryLockFor(nMilliseconds);
    }
    ~ScopedPortMutex()
    {
        if (m_bLocked) {
            m_Port.Unlock();
        }
    }
    bool IsLocked() const { return m_bLocked; }

private:
    LiveMeshPort& m_Port;
    bool m_bLocked = false;
};

}  // namespace

// A machine-wide claim on one port name: an exclusive advisory lock on a file
// named after the port, dropped by the system when this program ends.
struct LiveMeshPort::NameClaim
{
    ~NameClaim()
    {
        // The name is removed while the lock is still held. Closed first, the file could be locked
        // by another program and then lose its name, and a third program could claim the same port
        // name on a new file.
        unlink(sPath.c_str());
        close(fd);
    }

    // Null when another running program holds the name (or the claim file
    // cannot be made).
    static std::unique_ptr<NameClaim> Take(const std::string& sName)
    {
        // The port live_mesh_7 gets the claim file fennic_live_mesh_7.claim. Opening it proves
        // nothing yet; the lock below makes the claim.
        const std::string sPath = ClaimFolder() + "/fennic_" + sName + ".claim";
        const int fd = open(sPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return nullptr;
        }
        // The file must still be the one under the name: a holder that just
        // let go may have removed it after this program opened it.
        struct stat held, named;
        // Does not wait: a held name fails at once and Create goes on to the next number. Inode
        // and device are compared together, since inode numbers are unique within one file system
        // alone.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || stat(sPath.c_str(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            close(fd);
            return nullptr;
        }
        // Made after all checks have passed, because its destructor deletes the file: on the
        // failures above the file may belong to another program and is just closed.
        std::unique_ptr<NameClaim> pClaim(new NameClaim);
        pClaim->fd = fd;
        pClaim->sPath = sPath;
        return pClaim;
    }

    int fd = -1;
    std::string sPath;
};

// The packed mesh starts as an empty record rather than null; UnpackInto and WriteToFile rely on
// that and do not test the pointer.
LiveMeshPort::LiveMeshPort(Kind kind, std::string sName, std::string sPath, unsigned nLockTimeoutMs)
    : m_sName(std::move(sName)), m_sPath(std::move(sPath)), m_pPackedMesh(std::make_shared<PackedLiveMesh>()),
      m_Kind(kind), m_nLockTimeoutMs(nLockTimeoutMs)
{
}

// Each failure returns null with a reason, and the destructors of what was taken so far undo it.
std::shared_ptr<LiveMeshPort> LiveMeshPort::Create(Kind kind, const std::string& sPortFolder,
                                                   const std::string& sPath, unsigned nLockTimeoutMs,
                                                   std::string* pError)
{
    const std::string sFile = ResolvePortPath(sPortFolder, sPath, pError);
    if (sFile.empty()) {
        return nullptr;
    }

    std::unique_ptr<NameClaim> pClaim;
    std::string sName;
    // Each attempt uses up a number for good. When other programs hold live_mesh_1 and
    // live_mesh_2, a first port here becomes live_mesh_3.
    for (int nAttempt = 0; nAttempt < kMaxNameAttempts && !pClaim; ++nAttempt) {
        sName = "live_mesh_" + std::to_string(g_nNextPortNumber.fetch_add(1));
        pClaim = NameClaim::Take(sName);
    }
    if (!pClaim) {
        SetError(pError, "no free live-mesh port name could be claimed");
        return nullptr;
    }

    // Nobody running holds the name, so a mutex under it is stale.
    bip::named_recursive_mutex::remove(sName.c_str());
    // The path stays "NO_PATH" until the file is ready. It is no key in g_PortFiles, so when a
    // later step fails the destructor deletes no file.
    std::shared_ptr<LiveMeshPort> pPort(new LiveMeshPort(kind, sName, "NO_PATH", nLockTimeoutMs));
    try {
        pPort->m_pMutex = std::make_unique<bip::named_recursive_mutex>(bip::open_or_create, sName.c_str());
    } catch (const bip::interprocess_exception& e) {
        SetError(pError, "the mutex of port " + sName + " cannot be made: " + e.what());
        return nullptr;
    }
    // Handed over once the mutex exists: the destructor takes a claim as the sign that the mutex
    // under this name is the port's to remove.
    pPort->m_pClaim = std::move(pClaim);

    // The file: a new one, or the file of another port of this program.
    std::lock_guard<std::mutex> files(g_FilesMutex);
    // The lookup, the opening and the counting happen under one hold of g_FilesMutex, so another
    // port's destructor cannot delete the file in between. The guard is declared after pPort and
    // so is released before it on a failure; the port's destructor locks the same mutex.
    const bool bOurs = g_PortFiles.count(sFile) != 0;
    ScopedPortMutex lock(*pPort, nLockTimeoutMs);
    if (!lock.IsLocked()) {
        SetError(pError, "the mutex of port " + sName + " stayed held");
        return nullptr;
    }
    // A known file is reopened without being created. Otherwise O_EXCL makes an existing file fail
    // with EEXIST, so foreign files are not emptied.
    const int fd = bOurs ? open(sFile.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)
                         : open(sFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(pError, errno == EEXIST ? "the port file " + sFile + " exists and was not made by this program"
                                         : SystemError("the port file " + sFile + " cannot be made"));
        return nullptr;
    }
    struct stat info;
    // Checked on the open descriptor, not the path, so that the file checked is the one emptied. A
    // second hard link would mean that emptying it changes a file seen elsewhere too.
    const bool bPlain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
    const bool bEmptied = bPlain && ftruncate(fd, 0) == 0;
    close(fd);
    if (!bEmptied) {
        SetError(pError, "the port file " + sFile + " is not a plain file of this program or cannot be emptied");
        return nullptr;
    }
    // Counted and named together as the last step, so the destructor counts off just what was
    // counted here.
    ++g_PortFiles[sFile];
    pPort->m_sPath = sFile;
    return pPort;
}

LiveMeshPort::~LiveMeshPort()
{
    // The mutex is closed before its name is removed. The claim is released last: until then no
    // other program can take the name, so the removal cannot hit a mutex that someone else has
    // just made.
    m_pMutex.reset();
    if (m_pClaim) {
        bip::named_recursive_mutex::remove(m_sName.c_str());
    }
    {
        std::lock_guard<std::mutex> files(g_FilesMutex);
        auto it = g_PortFiles.find(m_sPath);
        if (it != g_PortFiles.end() && --it->second == 0) {
            g_PortFiles.erase(it);
            unlink(m_sPath.c_str());
        }
    }
    m_pClaim.reset();
}

// Null when no object was set or the object is gone.
std::shared_ptr<SceneObject> LiveMeshPort::GetSceneObject() const
{
    std::lock_guard<std::mutex> lock(m_DataLock);
    return m_pTrackedObject.lock();
}

void LiveMeshPort::SetSceneObject(const std::weak_ptr<SceneObject>& pObject)
{
    std::lock_guard<std::mutex> lock(m_DataLock);
    m_pTrackedObject = pObject;
}

// Hands out a shared reference, so a caller can go on with its record while SetPackedMesh puts
// another in place.
std::shared_ptr<const PackedLiveMesh> LiveMeshPort::GetPackedMesh() const
{
    std::lock_guard<std::mutex> lock(m_DataLock);
    return m_pPackedMesh;
}

void LiveMeshPort::SetPackedMesh(const std::shared_ptr<const PackedLiveMesh>& pRecord)
{
    // Keeps the rule that the record is not null.
    if (!pRecord) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_DataLock);
    m_pPackedMesh = pRecord;
}

bool LiveMeshPort::UnpackInto(xgm::VFTriangleMesh& mesh, const xgm::XForm3d* pTransform) const
{
    // The reference is taken under the lock and the unpacking done outside it, so a long unpacking
    // does not hold up the threads.
    const std::shared_ptr<const PackedLiveMesh> pRecord = GetPackedMesh();
    std::string sError;
    if (!UnpackLiveMesh(*pRecord, mesh, pTransform, &sError)) {
        fcLog::Printf("[LiveMeshPort] port %s: the mesh cannot be unpacked: %s\n", m_sName.c_str(), sError.c_str());
        return false;
    }
    return true;
}

// Boost takes the deadline as an absolute time in UTC, hence universal_time. The mutex is
// recursive for the thread that holds it, and each success needs one Unlock from that thread. An
// exception counts as not locked.
bool LiveMeshPort::TryLockFor(unsigned nMilliseconds)
{
    const boost::posix_time::ptime deadline =
        boost::posix_time::microsec_clock::universal_time() + boost::posix_time::milliseconds(nMilliseconds);
    try {
        return m_pMutex->timed_lock(deadline);
    } catch (const bip::interprocess_exception&) {
        return false;
    }
}

void LiveMeshPort::Unlock() { m_pMutex->unlock(); }

// On success the caller owns fd and must close it; on failure fd is negative. The file is not
// created when missing, which is reported as an error.
bool LiveMeshPort::OpenVerifiedFile(int nFlags, int& fd, std::string* pError) const
{
    fd = open(m_sPath.c_str(), nFlags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return SetError(pError, SystemError("port " + m_sName + ": the file " + m_sPath + " cannot be opened"));
    }
    // Only a plain file reachable through the port path alone may be emptied:
    // a link put in its place could lead anywhere.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        close(fd);
        fd = -1;
        return SetError(pError, "port " + m_sName + ": " + m_sPath + " is no longer a plain file of its own");
    }
    return true;
}

// Reading and emptying share one hold of the mutex, so a mesh is taken once and the peer cannot
// write in between. Parsing waits until the mutex is free again, to keep the peer's wait short.
LiveMeshPort::ReadResult LiveMeshPort::ReadFromFile(std::string* pError)
{
    std::string sData;
    {
        ScopedPortMutex lock(*this, m_nLockTimeoutMs);
        if (!lock.IsLocked()) {
            SetError(pError, "port " + m_sName + ": the mutex stayed held; the file was not read");
            return ReadLockTimeout;
        }
        int fd = -1;
        // Opened for writing as well, since the file is emptied after the read.
        if (!OpenVerifiedFile(O_RDWR, fd, pError)) {
            return ReadFileError;
        }
        const bool bRead = ReadAll(fd, sData);
        // An empty file needs no truncation. If emptying fails the data is dropped, as the same
        // mesh would otherwise be taken again by the next read.
        const bool bEmptied = bRead && (sData.empty() || ftruncate(fd, 0) == 0);
        close(fd);
        if (!bEmptied) {
            SetError(pError, SystemError("port " + m_sName + ": the file cannot be read and emptied"));
            return ReadFileError;
        }
    }
    if (sData.empty()) {
        return ReadNothingWaiting;
    }

    std::istringstream in(sData);
    auto pRecord = std::make_shared<PackedLiveMesh>();
    std::string sReason;
    if (!ReadPackedLiveMesh(in, *pRecord, &sReason)) {
        SetError(pError, "port " + m_sName + ": the file was refused: " + sReason);
        // The file is already emptied, so the refused content is gone, while the port's earlier
        // mesh stays in place.
        return ReadRefused;
    }
    fcLog::Printf("[BackgroundThread_ReadFromPort] last mesh has %d tris\n", static_cast<int>(pRecord->nTriangles));
    // Stored before the result is returned, so the new mesh is there when the reader marks the
    // port pending.
    SetPackedMesh(pRecord);
    return ReadNewMesh;
}

// The mesh is turned into bytes before the mutex is taken, which keeps the hold short and leaves
// the file untouched when there is nothing to write.
bool LiveMeshPort::WriteToFile(std::string* pError)
{
    const std::shared_ptr<const PackedLiveMesh> pRecord = GetPackedMesh();
    std::ostringstream out;
    // No vertices is the state of a port whose mesh has not been packed yet.
    if (pRecord->nVertices == 0 || !WritePackedLiveMesh(out, *pRecord)) {
        return SetError(pError, "port " + m_sName + ": there is no mesh to write");
    }
    ScopedPortMutex lock(*this, m_nLockTimeoutMs);
    if (!lock.IsLocked()) {
        return SetError(pError, "port " + m_sName + ": the mutex stayed held; the file was not written");
    }
    int fd = -1;
    if (!OpenVerifiedFile(O_WRONLY, fd, pError)) {
        return false;
    }
    // Emptied first, since 500 bytes written over 800 would leave 300 bytes of the older mesh at
    // the end.
    const bool bWritten = ftruncate(fd, 0) == 0 && WriteAll(fd, out.str());
    // Closed even after a failed write. Its result counts because some file systems report a write
    // error at this point.
    const bool bClosed = close(fd) == 0;
    if (!bWritten || !bClosed) {
        return SetError(pError, SystemError("port " + m_sName + ": the file cannot be written"));
    }
    return true;
}

// Waits up to the port's own lock timeout; null for a null port or when the mutex stayed held.
std::shared_ptr<PortLock> PortLock::Acquire(const std::shared_ptr<LiveMeshPort>& pPort)
{
    if (!pPort || !pPort->TryLockFor(pPort->GetLockTimeoutMs())) {
        return nullptr;
    }
    return std::shared_ptr<PortLock>(new PortLock(pPort));
}

// Must run on the thread that called Acquire, since the mutex belongs to that thread.
PortLock::~PortLock() { m_pPort->Unlock(); }

}  // namespace fc
