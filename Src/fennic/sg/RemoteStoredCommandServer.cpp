/*
 * Turns datagrams into queued command sets and answers each set once it has been taken from the
 * queue and run. onNewUdpData parses and enqueues; the timer tick passes one set at a time to
 * ExecuteNextQueued, which executes it and sends its results. Reception and execution meet only in
 * the queue, so a set that arrives during another's run waits for a later tick. Initialize has to
 * come first, since it opens the sockets and starts the timer.
 */
#include "sg/RemoteStoredCommandServer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "core/OpenGLManager.h"
#include "sg/StoredCommands.h"
#include "sg/StoredCommandsExecutor.h"
#include "sys/AnalyticsSignals.h"
#include "sys/fcLog.h"

namespace fc {

RemoteStoredCommandServer& RemoteStoredCommandServer::GetInstance()
{
    static RemoteStoredCommandServer* pServer = new RemoteStoredCommandServer();  // lives as long as the process
    return *pServer;
}

RemoteStoredCommandServer::RemoteStoredCommandServer() = default;

RemoteStoredCommandServer::~RemoteStoredCommandServer()
{
    // The timer stops first so that no tick starts a set during the teardown. The sockets have no
    // QObject parent, so they are deleted by hand.
    if (m_pTimer)
        m_pTimer->stop();
    delete m_pConnection;
    delete m_pTcpServer;
    delete m_pUdpSocket;
}

void RemoteStoredCommandServer::Initialize(StoredCommandsContext* pContext, const Ports& ports, BusyCheck busy)
{
    fcLog::Printf("[RemoteStoredCommandServer::Initialize] initializing Server\n");
    m_pContext = pContext;
    // The timer doubles as the mark that the server has started. The context is stored above this
    // test, so a repeated call still replaces it.
    if (m_pTimer)
        return;
    m_Ports = ports;
    // Without a manager the view counts as not busy, and sets run on every tick.
    m_Busy = busy ? std::move(busy) : BusyCheck([] {
        OpenGLManager* pManager = OpenGLManager::Get();
        return pManager != nullptr && (pManager->IsInRenderLoop() || pManager->IsRenderLoopFrozen());
    });
    StartListening();
    m_pTimer = std::make_unique<QTimer>();
    m_pTimer->setInterval(TickMilliseconds);
    connect(m_pTimer.get(), &QTimer::timeout, this, &RemoteStoredCommandServer::onExecuteTimerTick);
    // The timer runs even when neither socket opened, so sets given to EnqueueCommands directly
    // are still executed.
    m_pTimer->start();
    m_bContacted = false;
}

void RemoteStoredCommandServer::StartListening()
{
    m_pTcpServer = new QTcpServer();
    m_pConnection = nullptr;
    // One connection is all the listener ever takes; the rest stay pending.
    m_pTcpServer->setMaxPendingConnections(30);
    const bool bTcp = m_pTcpServer->listen(QHostAddress(QHostAddress::LocalHost), m_Ports.nTcp);
    fcLog::Printf("[RemoteStoredCommandServer] TCP Server: %s", bTcp ? "listening" : "failed");
    if (bTcp)
        connect(m_pTcpServer, &QTcpServer::newConnection, this, &RemoteStoredCommandServer::onNewConnection);

    m_pUdpSocket = new QUdpSocket();
    // DontShareAddress keeps the port exclusive: a second server asking for the same one fails to
    // bind, logs it and receives no datagrams.
    const bool bUdp =
        m_pUdpSocket->bind(QHostAddress(QHostAddress::LocalHost), m_Ports.nReceive, QUdpSocket::DontShareAddress);
    fcLog::Printf("[RemoteStoredCommandServer] UDP Server: %s", bUdp ? "listening" : "failed");
    if (bUdp)
        connect(m_pUdpSocket, &QUdpSocket::readyRead, this, &RemoteStoredCommandServer::onNewUdpData);
}

void RemoteStoredCommandServer::ReleaseContext(const StoredCommandsContext* pContext)
{
    // The comparison covers a late release: after Initialize with B, releasing the earlier context
    // A leaves B in place.
    if (pContext != nullptr && m_pContext == pContext)
        m_pContext = nullptr;
}

bool RemoteStoredCommandServer::IsUdpListening() const
{
    return m_pUdpSocket != nullptr && m_pUdpSocket->state() == QAbstractSocket::BoundState;
}

bool RemoteStoredCommandServer::IsTcpListening() const { return m_pTcpServer != nullptr && m_pTcpServer->isListening(); }

bool RemoteStoredCommandServer::ListensOnLoopbackOnly() const
{
    // A channel that is not open passes the test, so the result is also true when nothing is
    // listening.
    if (IsUdpListening() && !m_pUdpSocket->localAddress().isLoopback())
        return false;
    return !IsTcpListening() || m_pTcpServer->serverAddress().isLoopback();
}

quint16 RemoteStoredCommandServer::BoundReceivePort() const
{
    return IsUdpListening() ? m_pUdpSocket->localPort() : 0;
}

quint16 RemoteStoredCommandServer::BoundTcpPort() const { return IsTcpListening() ? m_pTcpServer->serverPort() : 0; }

void RemoteStoredCommandServer::EnqueueCommands(std::shared_ptr<StoredCommands> pCommands)
{
    // The set must not be null, because ExecuteNextQueued dereferences it without a test.
    std::lock_guard<std::mutex> lock(m_QueueLock);
    m_Queue.push_back(std::move(pCommands));
}

size_t RemoteStoredCommandServer::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_Queue.size();
}

void RemoteStoredCommandServer::ExecuteCommands(StoredCommands& commands)
{
    if (m_pContext == nullptr)
        return;
    // std::mutex is not re-entrant, so a command must not lead back here on the same thread. For
    // timer ticks m_bExecuting prevents that: onExecuteTimerTick returns while it is set.
    std::lock_guard<std::mutex> lock(m_ExecutionLock);
    m_bExecuting = true;
    StoredCommandsExecutor::Execute(commands, *m_pContext);
    m_bExecuting = false;
}

void RemoteStoredCommandServer::ExecuteNextQueued()
{
    // The set leaves the queue before it runs, so it is executed at most once. A reply is sent
    // even without a context, which keeps one answer per queued set, in queue order.
    std::shared_ptr<StoredCommands> pCommands;
    {
        // Held only to take the set: execution processes events, and a
        // datagram arriving then is enqueued meanwhile.
        std::lock_guard<std::mutex> lock(m_QueueLock);
        if (m_Queue.empty())
            return;
        pCommands = std::move(m_Queue.front());
        m_Queue.pop_front();
    }
    fcLog::Printf("[RemoteStoredCommandServer] executing command");
    ExecuteCommands(*pCommands);

    xgm::BinarySerializer s;
    pCommands->StoreResults(s);
    QByteArray bytes(reinterpret_cast<const char*>(s.GetBuffer().data()), static_cast<int>(s.GetSize()));
    if (bytes.size() > MaxDatagramBytes) {
        // Too large for one datagram: the client still gets its one answer,
        // the result form of an empty set.
        fcLog::Printf("[RemoteStoredCommandServer] results of %d bytes do not fit one datagram; returning none",
                      bytes.size());
        bytes = QByteArray(4, '\0');
    }
    fcLog::Printf("[RemoteStoredCommandServer] returning results");
    SendReply(bytes);
}

void RemoteStoredCommandServer::SendReply(const QByteArray& bytes)
{
    if (m_pUdpSocket == nullptr)
        return;
    // The reply goes to the configured port, not to the port the datagram came from, so a client
    // has to listen there.
    m_pUdpSocket->writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost), m_Ports.nReply);
}

void RemoteStoredCommandServer::onNewUdpData()
{
    // The flag is shared with onNewConnection: only the first contact over either channel is
    // signalled.
    if (!m_bContacted) {
        m_bContacted = true;
        kelGA::CommandSignal().Emit("Fennic.API.ConnectUDP");
    }
    // Several datagrams can be waiting behind one readyRead, so the loop drains the socket instead
    // of reading one.
    while (m_pUdpSocket->hasPendingDatagrams()) {
        const qint64 nSize = m_pUdpSocket->pendingDatagramSize();
        // A size of -1 gives an empty buffer here and is rejected below. A datagram of size 0
        // passes that check and is left to RestoreFromBuffer to judge.
        QByteArray buffer(static_cast<int>(nSize < 0 ? 0 : nSize), '\0');
        const qint64 nRead = m_pUdpSocket->readDatagram(buffer.data(), buffer.size());
        fcLog::Printf("[RemoteStoredCommandServer] received command! datagram size is %d", static_cast<int>(nSize));
        if (nRead != nSize || nSize < 0) {
            fcLog::Printf("[RemoteStoredCommandServer] received invalid UDP Datagram (read %d, size %d)",
                          static_cast<int>(nRead), static_cast<int>(nSize));
            continue;
        }
        auto pCommands = std::make_shared<StoredCommands>();
        if (!pCommands->RestoreFromBuffer(buffer.constData(), static_cast<size_t>(buffer.size()))) {
            fcLog::Printf("[RemoteStoredCommandServer] dropped a datagram that is not a command set: %s",
                          pCommands->GetRestoreError().c_str());
            continue;
        }
        fcLog::Printf("[RemoteStoredCommandServer] adding command to queue");
        EnqueueCommands(std::move(pCommands));
    }
}

void RemoteStoredCommandServer::onExecuteTimerTick()
{
    // Commands process events, so the timer can fire inside a running set; the
    // next set waits for it to end.
    if (m_bExecuting)
        return;
    // The set stays queued and is tried again on the next tick. As a tick runs one set at most,
    // ten queued sets need at least ten ticks, about 250 ms.
    if (IsViewBusy())
        return;
    ExecuteNextQueued();
}

void RemoteStoredCommandServer::onNewConnection()
{
    // m_pConnection is cleared nowhere after this, so the first client holds the place for the
    // life of the server, even once it has disconnected.
    if (m_pConnection != nullptr)
        return;  // later clients stay pending
    m_pConnection = m_pTcpServer->nextPendingConnection();
    if (m_pConnection == nullptr)
        return;
    // The socket comes as a child of the listener; without a parent it belongs to this object,
    // whose destructor deletes it.
    m_pConnection->setParent(nullptr);
    connect(m_pConnection, &QTcpSocket::readyRead, this, &RemoteStoredCommandServer::onNewTcpData);
    if (!m_bContacted) {
        m_bContacted = true;
        kelGA::CommandSignal().Emit("Fennic.API.ConnectTCP");
    }
}

void RemoteStoredCommandServer::onNewTcpData()
{
    // The bytes are read only to be discarded, which keeps the socket's buffer from filling.
    if (m_pConnection != nullptr)
        m_pConnection->readAll();
    if ((lgASSERT)("Src/fennic/sys/RemoteStoredCommandServer", 93, "false") != 0)
        lgDebugBreak();
}

}  // namespace fc
