#pragma once
// Lets another process on this machine drive the program: it sends a stored
// command set in its command form as one UDP datagram to 127.0.0.1:45007; the
// server queues it, runs one queued set every 25 ms while the 3D view is
// neither drawing nor frozen, and sends the set's result form back as one
// datagram to 127.0.0.1:45023. A TCP listener on 127.0.0.1:44991 holds one
// connection and takes no commands. Everything binds the loopback address only.
//
// The window starts the server only when the user has switched it on
// ("EnableRemoteStoredCommandServer"). Every slot runs on the UI thread.

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace fc {

class StoredCommands;
class StoredCommandsContext;

// The loopback ports of the server (tests ask for others).
struct RemoteStoredCommandPorts
{
    quint16 nTcp = 44991;
    quint16 nReceive = 45007;
    quint16 nReply = 45023;
};

class RemoteStoredCommandServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 TcpPort = 44991;
    static constexpr quint16 ReceivePort = 45007;
    static constexpr quint16 ReplyPort = 45023;
    static constexpr int TickMilliseconds = 25;
    // The largest payload one UDP datagram can carry.
    static constexpr int MaxDatagramBytes = 65507;

    using Ports = RemoteStoredCommandPorts;
    // True while sets must wait (the view is drawing or its render loop is
    // frozen). By default asks the OpenGL manager.
    using BusyCheck = std::function<bool()>;

    // The program's server, made on first use with no context and no sockets.
    static RemoteStoredCommandServer& GetInstance();

    RemoteStoredCommandServer();
    ~RemoteStoredCommandServer() override;
    RemoteStoredCommandServer(const RemoteStoredCommandServer&) = delete;
    RemoteStoredCommandServer& operator=(const RemoteStoredCommandServer&) = delete;

    // Keeps the context sets run against, opens the sockets and starts the
    // timer. The window runs it again whenever its interface is set up anew:
    // a later call only takes the new context, keeping the one listener and
    // timer of the first (its ports and busy check are not used).
    void Initialize(StoredCommandsContext* pContext, const Ports& ports = Ports(), BusyCheck busy = BusyCheck());
    // A context that goes away lets go of the server: when it is the one
    // kept, sets run against nothing from now on (their answers are the sets
    // as they came). Any other context changes nothing.
    void ReleaseContext(const StoredCommandsContext* pContext);
    bool HasContext() const { return m_pContext != nullptr; }
    const StoredCommandsContext* GetContext() const { return m_pContext; }

    // Whether each channel opened (false before Initialize).
    bool IsUdpListening() const;
    bool IsTcpListening() const;
    // Whether queued sets wait now (false before Initialize).
    bool IsViewBusy() const { return m_Busy && m_Busy(); }
    // Whether every channel that opened is bound to the loopback address.
    bool ListensOnLoopbackOnly() const;
    // The ports actually bound (a port 0 asked for gets one from the system).
    quint16 BoundReceivePort() const;
    quint16 BoundTcpPort() const;

    void EnqueueCommands(std::shared_ptr<StoredCommands> pCommands);
    size_t QueuedCount() const;
    // Runs the set against the context; nothing without one.
    void ExecuteCommands(StoredCommands& commands);
    // Runs the first queued set, if any, and sends its results.
    void ExecuteNextQueued();

private slots:
    void onNewConnection();
    void onNewTcpData();
    void onNewUdpData();
    void onExecuteTimerTick();

private:
    void StartListening();
    void SendReply(const QByteArray& bytes);

    StoredCommandsContext* m_pContext = nullptr;
    Ports m_Ports;
    BusyCheck m_Busy;
    QTcpServer* m_pTcpServer = nullptr;
    QUdpSocket* m_pUdpSocket = nullptr;
    QTcpSocket* m_pConnection = nullptr;
    bool m_bContacted = false;
    std::unique_ptr<QTimer> m_pTimer;
    std::mutex m_ExecutionLock;
    bool m_bExecuting = false;  ///< a set is running (ticks inside it run nothing)
    std::deque<std::shared_ptr<StoredCommands>> m_Queue;
    mutable std::mutex m_QueueLock;
};

}  // namespace fc
