#pragma once
// One live-mesh port: a file that holds one packed live mesh (core/PackedLiveMesh.h),
// an inter-process mutex named after the port that this program and its peer
// take before they touch the file, and the last mesh read from or packed for
// the file.
//
// Kinds: 0, input port: the peer writes the file, the reader thread reads it
// and the live mesh objects bound to the port reload; 1, tracked-mesh port:
// the UI thread packs a scene object's mesh and the writer thread writes it.
//
// Names are "live_mesh_%d" from a process-wide counter that starts at 1. A
// name is claimed machine-wide (an advisory file lock that the system drops
// when its holder ends) before its mutex is touched: a number another running
// program holds is skipped, so a second instance never removes the mutexes
// of the first; the mutex of an unclaimed name is stale and is removed before
// the port creates its own. The port's destructor removes the mutex, the file
// and the claim.
//
// Port files live only in the port folder the manager names: the path must
// be absolute, its folder must be that folder (after resolving links), the
// name must not exist yet, unless it is the file of another port of this
// program, and it is created without following links. Reads and writes refuse
// anything but a plain file with one link.
//
// The record is replaced as a whole, never changed in place: readers copy
// the shared record under the data lock and use it without the lock. Every
// wait for the inter-process mutex is bounded, so a peer that died while
// holding it makes the operation fail instead of blocking forever.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "geometry/XForm3.h"
#include "base/Signal.h"

namespace boost {
namespace interprocess {
class named_recursive_mutex;
}  // namespace interprocess
}  // namespace boost

namespace xgm {
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class SceneObject;
struct PackedLiveMesh;

class LiveMeshPort : public std::enable_shared_from_this<LiveMeshPort>
{
public:
    enum Kind
    {
        InputPort = 0,
        TrackedMeshPort = 1
    };
    /// What a read of the port file came to.
    enum ReadResult
    {
        ReadNewMesh,        ///< a mesh was read; the file is empty again
        ReadNothingWaiting, ///< the file was empty
        ReadRefused,        ///< the file was not a sound mesh; emptied, the previous mesh kept
        ReadLockTimeout,    ///< the inter-process mutex stayed held; nothing touched
        ReadFileError       ///< the file could not be opened, checked or emptied
    };

    typedef xgm::Signal<LiveMeshPort*> MeshChangedSignal;

    /// Makes a port of the kind on the path (see above) with its mutex, and
    /// an empty file. Null, with the reason, when the path is refused, no name
    /// can be claimed or the mutex or file cannot be made.
    static std::shared_ptr<LiveMeshPort> Create(Kind kind, const std::string& sPortFolder, const std::string& sPath,
                                                unsigned nLockTimeoutMs, std::string* pError);
    ~LiveMeshPort();
    LiveMeshPort(const LiveMeshPort&) = delete;
    LiveMeshPort& operator=(const LiveMeshPort&) = delete;

    const std::string& GetName() const { return m_sName; }
    const std::string& GetPath() const { return m_sPath; }
    Kind GetKind() const { return m_Kind; }

    /// The tracked object (strong), empty when none or gone.
    std::shared_ptr<SceneObject> GetSceneObject() const;
    void SetSceneObject(const std::weak_ptr<SceneObject>& pObject);

    /// Emitted on the UI thread after a new mesh was read.
    MeshChangedSignal& GetMeshChangedSignal() { return m_MeshChanged; }

    /// The current record; empty (no arrays) until a mesh was read or packed.
    std::shared_ptr<const PackedLiveMesh> GetPackedMesh() const;
    void SetPackedMesh(const std::shared_ptr<const PackedLiveMesh>& pRecord);
    /// Appends the current record to the mesh (through the transform when
    /// given). False, the mesh unchanged, for a record that is not sound.
    bool UnpackInto(xgm::VFTriangleMesh& mesh, const xgm::XForm3d* pTransform) const;

    /// Takes the inter-process mutex within the time; false when it stayed held.
    bool TryLockFor(unsigned nMilliseconds);
    void Unlock();
    unsigned GetLockTimeoutMs() const { return m_nLockTimeoutMs; }

    /// Reads the file under the mutex and empties it. Only a sound mesh
    /// replaces the record; the error text names the port.
    ReadResult ReadFromFile(std::string* pError);
    /// Writes the current record into the file under the mutex. False, with
    /// the reason, when nothing was written.
    bool WriteToFile(std::string* pError);

    /// Set when the port was closed: the threads leave it alone from then on.
    void MarkClosed() { m_bClosed = true; }
    bool IsClosed() const { return m_bClosed; }

private:
    struct NameClaim;

    LiveMeshPort(Kind kind, std::string sName, std::string sPath, unsigned nLockTimeoutMs);
    bool OpenVerifiedFile(int nFlags, int& fd, std::string* pError) const;

    std::string m_sName;
    std::string m_sPath = "NO_PATH";
    std::weak_ptr<SceneObject> m_pTrackedObject;
    MeshChangedSignal m_MeshChanged;
    mutable std::mutex m_DataLock;
    std::shared_ptr<const PackedLiveMesh> m_pPackedMesh;
    std::unique_ptr<boost::interprocess::named_recursive_mutex> m_pMutex;
    std::unique_ptr<NameClaim> m_pClaim;
    Kind m_Kind;
    unsigned m_nLockTimeoutMs;
    std::atomic<bool> m_bClosed{false};
};

/// The inter-process mutex of a port held for the peer: taken (within the
/// port's lock timeout) when made, released when destroyed. Must be released
/// on the thread that took it.
class PortLock
{
public:
    /// Null when the mutex stayed held by someone else for the whole timeout.
    static std::shared_ptr<PortLock> Acquire(const std::shared_ptr<LiveMeshPort>& pPort);
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    const std::shared_ptr<LiveMeshPort>& GetPort() const { return m_pPort; }

private:
    explicit PortLock(std::shared_ptr<LiveMeshPort> pPort) : m_pPort(std::move(pPort)) {}
    std::shared_ptr<LiveMeshPort> m_pPort;
};

}  // namespace fc
