#include "Controller.h"

#include <QCoreApplication>

#include <unistd.h>

namespace Vorlog {

namespace {

const int kConnectTimeoutMs = 2000;
const int kWriteTimeoutMs = 2000;

QByteArray ProcessIdHeader()
{
    return "process-id:" + QByteArray::number(static_cast<qulonglong>(::getpid())) + "\n";
}

}  // namespace

Controller::Controller() = default;

Controller::~Controller()
{
    m_Socket.abort();
}

Error Controller::initialize()
{
    if (m_bInitialized) {
        return Ok;
    }
    m_Socket.connectToServer(QLatin1String(Facade::recorderSocketName()));
    if (!m_Socket.waitForConnected(kConnectTimeoutMs)) {
        m_Socket.abort();
        return ConnectionFailed;
    }
    for (Error e : {sendFrame("CONNECT", ProcessIdHeader()), sendFrame("SUBSCRIBE", QByteArray()),
                    sendFrame("SEND", "query:recording-state\n")}) {
        if (e != Ok) {
            m_Socket.abort();
            return ConnectionFailed;
        }
    }
    m_bInitialized = true;
    return Ok;
}

Error Controller::uninitialize()
{
    if (!m_bInitialized) {
        return NotInitialized;
    }
    sendFrame("DISCONNECT", QByteArray());
    m_Socket.disconnectFromServer();
    if (m_Socket.state() != QLocalSocket::UnconnectedState) {
        m_Socket.waitForDisconnected(kWriteTimeoutMs);
    }
    m_bInitialized = false;
    return Ok;
}

Error Controller::sendActionWithProcess(const char* pAction)
{
    if (!m_bInitialized) {
        return NotInitialized;
    }
    return sendFrame("SEND", "action:" + QByteArray(pAction) + "\n" + ProcessIdHeader());
}

Error Controller::sendFrame(const char* pVerb, const QByteArray& headers)
{
    ++m_nReceipt;
    QByteArray frame = QByteArray(pVerb) + "\nreceipt:" + QByteArray::number(m_nReceipt) + "\n" + headers;
    frame.append('\0');
    if (m_Socket.state() != QLocalSocket::ConnectedState || m_Socket.write(frame) != frame.size() ||
        !m_Socket.waitForBytesWritten(kWriteTimeoutMs)) {
        return PipeClosed;
    }
    return Ok;
}

}  // namespace Vorlog
