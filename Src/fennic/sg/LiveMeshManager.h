#pragma once
// The live-mesh ports of one scene context (sg/LiveMeshPort.h), and the two
// background threads that read and write their files.
//
// The peer drives the ports by name through the stored commands: it asks for
// ports, locks and unlocks them (lock: 0 locked, 10 already locked or the
// mutex stayed held, 1 no such port; unlock: 0, 11 not locked, 1), requests
// reads and closes them (false closed, true no such port). A tracked-mesh
// port follows a mesh object of the scene: on every change of its mesh the UI
// thread packs the mesh in world coordinates and the writer thread writes it;
// after the write the next Update sends the peer the datagram 01 00 00 00 on
// 127.0.0.1 when its UDP port is above 1024. After a read of an input port
// the next Update emits the port's MeshChanged, which the live mesh objects
// bound to it reload from.
//
// Threads: every operation here runs on the UI thread, Update from the main
// window's timer. The threads only read or write files; they never touch the
// manager or a scene object, and report finished ports through a pending set
// that Update empties. Every wait for a port's inter-process mutex is bounded
// by the lock timeout (2 s by default), so a peer that died holding it makes
// the request fail instead of freezing the program.
//
// Port files must lie in the port folder (by default "live_mesh" in the
// user's folder tree, made on first use): other paths, links and existing
// files this program did not make are refused, and the request answers an
// empty port.

#include <memory>
#include <map>
#include <set>
#include <string>

#include "base/Signal.h"

class QUdpSocket;

namespace fc {

class LiveMeshPort;
class LMMBackgroundPortProcessingThread;
class MeshToolsContext;
class PortLock;
class SceneObject;
struct LiveMeshPendingSet;

class LiveMeshManager : public std::enable_shared_from_this<LiveMeshManager>
{
public:
    /// One open port with what the manager keeps for it.
    struct ActivePort
    {
        ActivePort();
        ~ActivePort();
        std::shared_ptr<LiveMeshPort> pPort;
        /// Held for the peer between lock and unlock; empty otherwise.
        std::shared_ptr<PortLock> pLock;
        std::unique_ptr<QUdpSocket> pSocket;
        int nPeerPort = -1;
        xgm::ScopedSignalConnection meshChanged;
        xgm::ScopedSignalConnection removed;
    };

    explicit LiveMeshManager(const std::shared_ptr<MeshToolsContext>& pContext);
    virtual ~LiveMeshManager();
    LiveMeshManager(const LiveMeshManager&) = delete;
    LiveMeshManager& operator=(const LiveMeshManager&) = delete;

    /// The folder port files must lie in; set before the first port.
    void SetPortFolder(const std::string& sFolder) { m_sPortFolder = sFolder; }
    /// The folder set, or the default one (made when missing).
    std::string GetPortFolder();
    /// The longest wait for a port's inter-process mutex; for new ports.
    void SetLockTimeoutMs(unsigned nMilliseconds) { m_nLockTimeoutMs = nMilliseconds; }

    /// Starts the reader, then the writer, once.
    void StartThreads();
    bool IsRunning() const { return m_bRunning; }

    /// A new input port on the path; empty, with a log line, when refused.
    std::shared_ptr<LiveMeshPort> RequestNewInputPort(const char* pPath);
    std::shared_ptr<LiveMeshPort> RequestNewInputPort(const std::string& sPath);
    /// A new tracked-mesh port for the mesh object; empty when the object
    /// already has one, is not a mesh object, or the path is refused.
    std::shared_ptr<LiveMeshPort> RequestNewTrackedMeshPort(const std::string& sPath,
                                                            const std::shared_ptr<SceneObject>& pObject,
                                                            int nPeerUDPPort);

    int RequestPortLock(const std::string& sName);
    int RequestPortUnlock(const std::string& sName);
    /// Queues the port on the reader; false for no such port or no reader.
    bool RequestPortRead(const std::string& sName);
    /// False when the port was closed, true when there is no such port.
    bool ClosePort(const std::string& sName);
    bool ClosePortShared(const std::shared_ptr<LiveMeshPort>& pPort);

    /// UI thread, every 15 ms: tells the objects and peers of finished ports.
    void Update();
    /// Stops and joins both threads and lets every port go.
    void Shutdown();

    std::shared_ptr<ActivePort> FindActivePort(const std::string& sName) const;
    std::shared_ptr<ActivePort> FindActivePortForObject(const std::shared_ptr<SceneObject>& pObject) const;

    /// Waits until both threads have nothing queued or in hand (or the time
    /// is up); true when they are idle. For tests and shut-down checks.
    bool WaitUntilThreadsIdle(unsigned nMilliseconds);

private:
    void OnTrackedMeshChanged(const std::shared_ptr<SceneObject>& pObject);
    void OnTrackedObjectRemoved(const std::shared_ptr<SceneObject>& pObject);
    void AddActivePort(const std::shared_ptr<ActivePort>& pActive);

    std::shared_ptr<MeshToolsContext> m_pContext;
    bool m_bRunning = false;
    std::string m_sPortFolder;
    unsigned m_nLockTimeoutMs = 2000;
    std::map<std::string, std::shared_ptr<ActivePort>> m_Ports;
    std::shared_ptr<LiveMeshPendingSet> m_pPending;
    std::unique_ptr<LMMBackgroundPortProcessingThread> m_pReader;
    std::unique_ptr<LMMBackgroundPortProcessingThread> m_pWriter;
};

}  // namespace fc
