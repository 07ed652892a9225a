#pragma once
// The protocol layer between the facade and the recorder: numbered text
// frames ("VERB\nreceipt:N\n" + header lines, then an empty line and the
// body when there is one), each written with a terminating NUL, over the
// recorder's local socket. Library-internal.

#include <QByteArray>
#include <QLocalSocket>

#include <cstdint>
#include <memory>

#include "Facade.h"

namespace Vorlog {

class Controller
{
public:
    Controller();
    ~Controller();

    // Connects and performs the handshake (CONNECT with the process id,
    // SUBSCRIBE, the recording-state query); Ok when already initialized.
    Error initialize();
    // Sends DISCONNECT and closes; NotInitialized when not initialized.
    Error uninitialize();
    bool isInitialized() const { return m_bInitialized; }
    // Sends the action with the process id ("show-window", "start-recording").
    Error sendActionWithProcess(const char* pAction);
    uint32_t lastReceipt() const { return m_nReceipt; }

private:
    // Composes the next numbered frame and writes it; PipeClosed on failure.
    Error sendFrame(const char* pVerb, const QByteArray& headers);

    QLocalSocket m_Socket;
    bool m_bInitialized = false;
    uint32_t m_nReceipt = 0;
};

}  // namespace Vorlog
