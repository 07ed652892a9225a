/*
 * Moves meshes between a peer program and the scene through files, with the slow work kept off the
 * UI thread. The UI thread queues a port on the reader or the writer, which does the file work and
 * puts the finished port into the shared pending set. Update drains that set and emits the port's
 * signal or sends the peer a datagram. The port map carries no lock because the threads do not
 * touch it; the threads share just their own queues, the pending set and the ports. Work queued
 * before StartThreads waits for it, and Shutdown must join the threads before the ports are let
 * go.
 */
#include "sg/LiveMeshManager.h"

#include <sys/stat.h>

#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Core/MeshToolsAssert.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "core/PackedLiveMesh.h"
#include "geometry/XForm3.h"
#include "mesh/surface/GSurface.h"
#include "sg/LiveMeshPort.h"
#include "sys/AbstractUI.h"
#include "sys/fcLog.h"

namespace fc {

/// The ports the threads have finished with since the last Update. Shared
/// with the threads, which never reach the manager itself.
struct LiveMeshPendingSet
{
    // Called on the worker threads. A port finished twice before the next Update is held once and
    // gives one signal or datagram, which is enough because the port keeps its newest mesh alone.
    void Insert(const std::shared_ptr<LiveMeshPort>& pPort)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ports.insert(pPort);
    }

    // Guards ports; held for an insert, a swap or a clear, not while signals are emitted.
    std::mutex mutex;
    std::set<std::shared_ptr<LiveMeshPort>> ports;
};

// A thread that works off a queue of ports, each port once however often it
// was queued before the thread came to it. It waits without a time limit and
// ends when asked to quit; a port in hand is finished first (every wait for a
// port's mutex is bounded).
class LMMBackgroundPortProcessingThread : public QThread
{
public:
    explicit LMMBackgroundPortProcessingThread(std::shared_ptr<LiveMeshPendingSet> pPending)
        : m_pPending(std::move(pPending))
    {
    }
    // The owner should have stopped the thread already, as Shutdown does: by this point the
    // derived part with ProcessPort is gone, and this call is meant to find nothing running.
    ~LMMBackgroundPortProcessingThread() override { Stop(); }

    // A port that is in hand can be queued again, since run took its batch out of the queue: a
    // change that comes during a write gets a write of its own. All waiters are notified because
    // WaitUntilIdle waits on the same condition, and waking one could pick the wrong one.
    void Enqueue(const std::shared_ptr<LiveMeshPort>& pPort)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.insert(pPort);
        m_Wake.notify_all();
    }

    // Drops what is still queued and joins the thread. It may be called again, or on a thread that
    // was not started; the wait then returns at once.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bQuit = true;
            m_Queue.clear();
            m_Wake.notify_all();
        }
        // Waits without the mutex, because run needs it to wake and see the quit flag; holding it
        // here would deadlock.
        wait();
        // The thread's last step released this mutex: taking it once more
        // orders everything the thread did before the caller goes on (the
        // wait above does too, but inside Qt, out of the thread checker's sight).
        std::lock_guard<std::mutex> lock(m_Mutex);
    }

    // Takes a point in time rather than a duration, so that one limit can cover several threads.
    // With ports queued on a thread that was not started, it waits the limit out and returns
    // false.
    bool WaitUntilIdle(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Wake.wait_until(lock, deadline, [this] { return m_Queue.empty() && !m_bBusy; });
    }

protected:
    // Runs on the worker thread without m_Mutex, so that ports can be queued meanwhile. The port
    // was open when checked, but may be marked closed during the call.
    virtual void ProcessPort(const std::shared_ptr<LiveMeshPort>& pPort) = 0;

    void MarkPortPending(const std::shared_ptr<LiveMeshPort>& pPort) { m_pPending->Insert(pPort); }

    void run() override
    {
        setPriority(QThread::LowPriority);
        fcLog::Printf("  [LMMBackgroundReadThread] Thread Starting...");
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            // The condition is tested again after each wake-up, since the end of a batch notifies
            // it too.
            m_Wake.wait(lock, [this] { return m_bQuit || !m_Queue.empty(); });
            if (m_bQuit) {
                return;
            }
            std::set<std::shared_ptr<LiveMeshPort>> ports;
            // Takes the whole queue at once: port A queued three times and B once make a batch of
            // two. The order is that of the set, not the order of queueing.
            ports.swap(m_Queue);
            // Set before the mutex is released; otherwise WaitUntilIdle could see the empty queue
            // and report idle with a batch still in hand.
            m_bBusy = true;
            lock.unlock();
            for (const std::shared_ptr<LiveMeshPort>& pPort : ports) {
                // Tested just before each port's turn, since ClosePort may mark a port while
                // earlier ones in the batch are worked on.
                if (!pPort->IsClosed()) {
                    ProcessPort(pPort);
                }
            }
            // The ports go here, not under the lock: the last holder removes
            // the port's mutex and file.
            ports.clear();
            lock.lock();
            m_bBusy = false;
            m_Wake.notify_all();
        }
    }

private:
    std::shared_ptr<LiveMeshPendingSet> m_pPending;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    // Guarded by m_Mutex, as are the two flags below.
    std::set<std::shared_ptr<LiveMeshPort>> m_Queue;
    bool m_bBusy = false;
    // Does not go back to false, so a stopped thread cannot be put to work again.
    bool m_bQuit = false;
};

namespace {

// Reads the files of input ports; only a new sound mesh makes the port pending.
class LMMBackgroundReadThread : public LMMBackgroundPortProcessingThread
{
public:
    using LMMBackgroundPortProcessingThread::LMMBackgroundPortProcessingThread;

protected:
    void ProcessPort(const std::shared_ptr<LiveMeshPort>& pPort) override
    {
        std::string sError;
        switch (pPort->ReadFromFile(&sError)) {
        case LiveMeshPort::ReadNewMesh:
            MarkPortPending(pPort);
            break;
        case LiveMeshPort::ReadNothingWaiting:
            fcLog::Printf("[BackgroundThread_ReadFromPort] port %s: no mesh is waiting\n", pPort->GetName().c_str());
            break;
        // Lock timeout, file error and refused content: the port keeps its earlier mesh and nobody
        // is told, so the log line is the sole trace.
        default:
            fcLog::Printf("[BackgroundThread_ReadFromPort] %s\n", sError.c_str());
            break;
        }
    }
};

// Writes the mesh the UI thread packed for a tracked-mesh port; only a
// complete write makes the port pending (and so announced to the peer).
class LMMBackgroundWriteThread : public LMMBackgroundPortProcessingThread
{
public:
    using LMMBackgroundPortProcessingThread::LMMBackgroundPortProcessingThread;

protected:
    void ProcessPort(const std::shared_ptr<LiveMeshPort>& pPort) override
    {
        std::string sError;
        if (pPort->WriteToFile(&sError)) {
            MarkPortPending(pPort);
        } else {
            fcLog::Printf("[BackgroundThread_WriteToPort] %s\n", sError.c_str());
        }
    }
};

// The notification a tracked-mesh port sends: the int32 1, little-endian.
const char kNotification[4] = {1, 0, 0, 0};

// The highest port that gets no datagram.
const int kLastReservedUDPPort = 1024;

}  // namespace

// Defined here, where QUdpSocket and PortLock are complete types; the header has just forward
// declarations, and the unique pointer to the socket needs the full type to delete it.
LiveMeshManager::ActivePort::ActivePort() = default;
LiveMeshManager::ActivePort::~ActivePort() = default;

// Makes both threads without starting them. The pending set is declared before them in the class
// and so exists when they take their share of it.
LiveMeshManager::LiveMeshManager(const std::shared_ptr<MeshToolsContext>& pContext)
    : m_pContext(pContext), m_pPending(std::make_shared<LiveMeshPendingSet>()),
      m_pReader(new LMMBackgroundReadThread(m_pPending)), m_pWriter(new LMMBackgroundWriteThread(m_pPending))
{
}

LiveMeshManager::~LiveMeshManager() { Shutdown(); }

// Stays empty when no folder was set and the user has no root folder; LiveMeshPort::Create then
// refuses the port. "live_mesh" is appended without a separator, so a root of "/a/" gives
// "/a/live_mesh".
std::string LiveMeshManager::GetPortFolder()
{
    if (m_sPortFolder.empty()) {
        const QString sRoot = xgm::AbstractUI::GetRootFolderPath(false);
        if (!sRoot.isEmpty()) {
            m_sPortFolder = xgm::AbstractUI::ToUtf8String(sRoot) + "live_mesh";
        }
    }
    if (!m_sPortFolder.empty()) {
        // The result is ignored on purpose: an existing folder makes the call fail harmlessly, and
        // a folder that could not be made is refused when the port path is resolved.
        mkdir(m_sPortFolder.c_str(), 0700);
    }
    return m_sPortFolder;
}

void LiveMeshManager::StartThreads()
{
    if (m_bRunning || !m_pReader || !m_pWriter) {
        return;
    }
    m_pReader->start(QThread::InheritPriority);
    m_pWriter->start(QThread::InheritPriority);
    m_bRunning = true;
}

void LiveMeshManager::AddActivePort(const std::shared_ptr<ActivePort>& pActive)
{
    // Port names come from a counter that runs through the whole process, so a new port does not
    // replace an entry.
    m_Ports[pActive->pPort->GetName()] = pActive;
}

std::shared_ptr<LiveMeshPort> LiveMeshManager::RequestNewInputPort(const char* pPath)
{
    // A null path becomes an empty one, which is refused as not absolute.
    return RequestNewInputPort(std::string(pPath != nullptr ? pPath : ""));
}

std::shared_ptr<LiveMeshPort> LiveMeshManager::RequestNewInputPort(const std::string& sPath)
{
    std::string sError;
    std::shared_ptr<LiveMeshPort> pPort =
        LiveMeshPort::Create(LiveMeshPort::InputPort, GetPortFolder(), sPath, m_nLockTimeoutMs, &sError);
    if (!pPort) {
        fcLog::Printf("[LiveMeshManager::RequestNewInputPort] refused: %s\n", sError.c_str());
        return nullptr;
    }
    fcLog::Printf("[LiveMeshManager::RequestNewInputPort] opened file port %s at path %s", pPort->GetName().c_str(),
                  pPort->GetPath().c_str());
    auto pActive = std::make_shared<ActivePort>();
    pActive->pPort = pPort;
    AddActivePort(pActive);
    return pPort;
}

// The object is checked before the port is made, so a refused object costs no port name and leaves
// no file. Nothing is packed here: the file stays empty until the object's mesh next changes.
std::shared_ptr<LiveMeshPort> LiveMeshManager::RequestNewTrackedMeshPort(const std::string& sPath,
                                                                         const std::shared_ptr<SceneObject>& pObject,
                                                                         int nPeerUDPPort)
{
    fcASSERT(pObject);
    const std::shared_ptr<MeshSO> pMeshSO = std::dynamic_pointer_cast<MeshSO>(pObject);
    if (!pMeshSO) {
        return nullptr;
    }
    if (FindActivePortForObject(pObject)) {
        return nullptr;
    }
    std::string sError;
    std::shared_ptr<LiveMeshPort> pPort =
        LiveMeshPort::Create(LiveMeshPort::TrackedMeshPort, GetPortFolder(), sPath, m_nLockTimeoutMs, &sError);
    if (!pPort) {
        fcLog::Printf("[LiveMeshManager::RequestNewTrackedMeshPort] refused: %s\n", sError.c_str());
        return nullptr;
    }
    fcLog::Printf("[LiveMeshManager::RequestNewTrackedMeshPort] opened file port %s at path %s",
                  pPort->GetName().c_str(), pPort->GetPath().c_str());
    auto pActive = std::make_shared<ActivePort>();
    pActive->pPort = pPort;
    // 1024 gets no socket and 1025 does. Without one the mesh is still written, but Update sends
    // nothing.
    if (nPeerUDPPort > kLastReservedUDPPort) {
        pActive->pSocket = std::make_unique<QUdpSocket>();
        pActive->nPeerPort = nPeerUDPPort;
    }
    // Both handlers below find their port through this link, so it must be set for them to have an
    // effect.
    pPort->SetSceneObject(pObject);

    // The manager owns the connections, so the handlers hold it weakly and do nothing once it is
    // gone. This needs a manager held by a shared pointer; otherwise the weak pointer is empty
    // from the start.
    const std::weak_ptr<LiveMeshManager> pWeakSelf = weak_from_this();
    pActive->meshChanged = pMeshSO->GetMeshChangedSignal().Connect([pWeakSelf](std::shared_ptr<MeshSO> pChanged) {
        if (const std::shared_ptr<LiveMeshManager> pSelf = pWeakSelf.lock()) {
            pSelf->OnTrackedMeshChanged(pChanged);
        }
    });
    pActive->removed = pObject->GetRemovedSignal().Connect([pWeakSelf](std::shared_ptr<SceneObject> pRemoved) {
        if (const std::shared_ptr<LiveMeshManager> pSelf = pWeakSelf.lock()) {
            pSelf->OnTrackedObjectRemoved(pRemoved);
        }
    });
    AddActivePort(pActive);
    return pPort;
}

// Packs here, on the UI thread, which owns the mesh: the writer thread only
// writes the packed copy.
void LiveMeshManager::OnTrackedMeshChanged(const std::shared_ptr<SceneObject>& pObject)
{
    const std::shared_ptr<ActivePort> pActive = FindActivePortForObject(pObject);
    const std::shared_ptr<MeshSO> pMeshSO = std::dynamic_pointer_cast<MeshSO>(pObject);
    if (!pActive || !pMeshSO || !pMeshSO->GetSurface() || !m_pWriter) {
        return;
    }
    xgm::XForm3d toWorld;
    if (const std::shared_ptr<Scene> pScene = std::dynamic_pointer_cast<Scene>(pObject->GetScene())) {
        // The scene transform leads from world to scene coordinates, so its inverse brings the
        // mesh back to world coordinates.
        toWorld = pScene->GetSceneTransform().GetInverse();
    }
    // A new record for each change, because the writer may still be reading the previous one.
    // Several changes before the writer's turn result in one write of the latest mesh.
    auto pRecord = std::make_shared<PackedLiveMesh>();
    PackLiveMesh(*pMeshSO->GetSurface()->GetMesh(), *pRecord, &toWorld);
    // The record must be in place before the port is queued, or the writer could pick up the older
    // mesh.
    pActive->pPort->SetPackedMesh(pRecord);
    m_pWriter->Enqueue(pActive->pPort);
}

// Cuts the link to the object but leaves the port open, so the peer can still lock, unlock and
// close it by name. The object no longer matches a port, so it could be given a new one.
void LiveMeshManager::OnTrackedObjectRemoved(const std::shared_ptr<SceneObject>& pObject)
{
    const std::shared_ptr<ActivePort> pActive = FindActivePortForObject(pObject);
    fcASSERT_AS(pActive, "pMeshSO");
    if (!pActive) {
        return;
    }
    pActive->meshChanged.Disconnect();
    pActive->removed.Disconnect();
    pActive->pPort->SetSceneObject(std::weak_ptr<SceneObject>());
}

int LiveMeshManager::RequestPortLock(const std::string& sName)
{
    const std::shared_ptr<ActivePort> pActive = FindActivePort(sName);
    if (!pActive) {
        return 1;
    }
    // The mutex is recursive and would let the UI thread in a second time, so a repeated request
    // has to be caught here.
    if (pActive->pLock) {
        fcLog::Printf("[LiveMeshManager::RequestPortLock] received second lock request for port %s\n",
                      sName.c_str());
        return 10;
    }
    // May hold up the UI thread for the port's lock timeout. While the lock is kept for the peer,
    // the reader and writer cannot take the mutex, and their work on this port fails after the
    // same timeout.
    std::shared_ptr<PortLock> pLock = PortLock::Acquire(pActive->pPort);
    if (!pLock) {
        fcLog::Printf("[LiveMeshManager::RequestPortLock] port %s stayed locked by another program\n",
                      sName.c_str());
        return 10;
    }
    pActive->pLock = pLock;
    fcLog::Printf("[LiveMeshManager::RequestPortLock] locked port %s\n", sName.c_str());
    return 0;
}

int LiveMeshManager::RequestPortUnlock(const std::string& sName)
{
    const std::shared_ptr<ActivePort> pActive = FindActivePort(sName);
    if (!pActive) {
        return 1;
    }
    if (pActive->pLock) {
        // Destroying the PortLock releases the mutex; this must happen on the thread that took it,
        // here the UI thread.
        pActive->pLock.reset();
        fcLog::Printf("[LiveMeshManager::RequestPortLock] unlocked port %s\n", sName.c_str());
        return 0;
    }
    fcLog::Printf("[LiveMeshManager::RequestPortLock] received unlock request for port %s that is not locked\n",
                  sName.c_str());
    return 11;
}

// True says that the read is queued, not that a mesh arrived; a new mesh shows up through Update.
bool LiveMeshManager::RequestPortRead(const std::string& sName)
{
    const std::shared_ptr<ActivePort> pActive = FindActivePort(sName);
    if (!pActive || !m_pReader) {
        return false;
    }
    m_pReader->Enqueue(pActive->pPort);
    return true;
}

bool LiveMeshManager::ClosePort(const std::string& sName)
{
    auto it = m_Ports.find(sName);
    if (it == m_Ports.end()) {
        return true;
    }
    // A reference of its own, because the entry is still used after it is erased from the map.
    const std::shared_ptr<ActivePort> pActive = it->second;
    // From here on no thread starts on the port; one already at work finishes
    // before the mutex can be taken.
    pActive->pPort->MarkClosed();
    // Works with the peer's lock in place too, as the mutex is recursive: the depth goes from 1 to
    // 2 here, back to 1 when the assignment below drops the older lock, and to 0 at the end.
    std::shared_ptr<PortLock> pLock = PortLock::Acquire(pActive->pPort);
    if (!pLock) {
        fcLog::Printf("[LiveMeshManager::ClosePort] port %s stayed locked by another program; closed without it\n",
                      sName.c_str());
    }
    pActive->pLock = pLock;
    pActive->pSocket.reset();
    pActive->nPeerPort = -1;
    pActive->meshChanged.Disconnect();
    pActive->removed.Disconnect();
    m_Ports.erase(it);
    // The local pLock still shares the lock, so the mutex is released on return, when the port has
    // left the map. The port's file stays as long as someone else holds the port.
    pActive->pLock.reset();
    return false;
}

bool LiveMeshManager::ClosePortShared(const std::shared_ptr<LiveMeshPort>& pPort)
{
    // A null port answers true, like a name that is not known.
    return pPort ? ClosePort(pPort->GetName()) : true;
}

void LiveMeshManager::Update()
{
    std::set<std::shared_ptr<LiveMeshPort>> ports;
    {
        std::lock_guard<std::mutex> lock(m_pPending->mutex);
        if (m_pPending->ports.empty()) {
            return;
        }
        // Swapped out so that the handlers below run without the mutex: the threads can go on
        // reporting, and ports they finish now wait for the next Update.
        ports.swap(m_pPending->ports);
    }
    for (const std::shared_ptr<LiveMeshPort>& pPort : ports) {
        // Needs no entry in the map, so a read that finished just before the port was closed still
        // reaches the objects bound to it.
        if (pPort->GetKind() == LiveMeshPort::InputPort) {
            pPort->GetMeshChangedSignal().Emit(pPort.get());
            continue;
        }
        const std::shared_ptr<ActivePort> pActive = FindActivePort(pPort->GetName());
        // The port may have been closed since its write finished; then there is no peer to tell.
        if (!pActive || pActive->pPort != pPort || !pActive->pSocket) {
            continue;
        }
        // The datagram does not name the port: a peer with several ports on one UDP port learns
        // just that one of them was written.
        const qint64 nSent = pActive->pSocket->writeDatagram(kNotification, sizeof(kNotification),
                                                             QHostAddress(QHostAddress::LocalHost),
                                                             static_cast<quint16>(pActive->nPeerPort & 0xFFFF));
        fcASSERT(nSent > 0);
    }
}

// The threads are joined first, so nothing can enter the pending set after it is cleared at the
// end. Unlike ClosePort this waits for no port mutex, and a second call, as from the destructor,
// finds nothing left to do.
void LiveMeshManager::Shutdown()
{
    if (m_pReader) {
        m_pReader->Stop();
    }
    if (m_pWriter) {
        m_pWriter->Stop();
    }
    m_bRunning = false;
    for (auto& entry : m_Ports) {
        entry.second->pPort->MarkClosed();
        entry.second->meshChanged.Disconnect();
        entry.second->removed.Disconnect();
        entry.second->pLock.reset();
        entry.second->pSocket.reset();
    }
    m_Ports.clear();
    std::lock_guard<std::mutex> lock(m_pPending->mutex);
    m_pPending->ports.clear();
}

std::shared_ptr<LiveMeshManager::ActivePort> LiveMeshManager::FindActivePort(const std::string& sName) const
{
    auto it = m_Ports.find(sName);
    return it == m_Ports.end() ? nullptr : it->second;
}

std::shared_ptr<LiveMeshManager::ActivePort> LiveMeshManager::FindActivePortForObject(
    const std::shared_ptr<SceneObject>& pObject) const
{
    // Input ports have no scene object and answer null, so without this test a null object would
    // match the first of them.
    if (!pObject) {
        return nullptr;
    }
    for (const auto& entry : m_Ports) {
        if (entry.second->pPort->GetSceneObject() == pObject) {
            return entry.second;
        }
    }
    return nullptr;
}

// Both waits share one deadline: with 1000 ms, a reader that needs 700 leaves the writer 300. When
// the reader runs out of time the writer is not asked.
bool LiveMeshManager::WaitUntilThreadsIdle(unsigned nMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    return (!m_pReader || m_pReader->WaitUntilIdle(deadline)) && (!m_pWriter || m_pWriter->WaitUntilIdle(deadline));
}

}  // namespace fc
