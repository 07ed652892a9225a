#pragma once
// A web server on 127.0.0.1 for tests, running in a thread of its own, so that
// it answers while the test's thread is blocked (a worker's post during the
// program's shut-down). Each request is kept and answered with what the
// handler makes of it (on the server's thread); a status below 0 leaves the
// connection open without an answer, as a server that never answers does.

#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "HttpRequestParsing.h"

namespace fc {
namespace test {

class ThreadedHttpServer
{
public:
    using Request = HttpRequest;
    // The status and body of the answer.
    using Handler = std::function<std::pair<int, QByteArray>(const Request&)>;

    explicit ThreadedHttpServer(Handler handler = Handler()) : m_Handler(std::move(handler))
    {
        m_pThread = QThread::create([this] { Serve(); });
        m_pThread->start();
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Condition.wait(lock, [this] { return m_nPort != 0 || m_bFailed; });
    }
    ~ThreadedHttpServer()
    {
        m_pThread->quit();
        m_pThread->wait();
        delete m_pThread;
    }

    QString Url(const char* pPath = "") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_nPort).arg(QLatin1String(pPath));
    }
    bool IsListening() const { return m_nPort != 0; }

    // Waits until at least n requests came, for at most the time given.
    bool WaitForRequests(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Condition.wait_for(lock, limit, [&] { return m_vRequests.size() >= n; });
    }
    std::vector<Request> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vRequests;
    }

private:
    void Serve()
    {
        QTcpServer server;
        std::map<QTcpSocket*, QByteArray> buffers;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* pSocket = server.nextPendingConnection()) {
                QObject::connect(pSocket, &QTcpSocket::readyRead, [&, pSocket] { OnData(pSocket, buffers); });
                QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            }
        });
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (server.listen(QHostAddress::LocalHost, 0)) {
                m_nPort = server.serverPort();
            } else {
                m_bFailed = true;
            }
        }
        m_Condition.notify_all();
        QEventLoop loop;  // ended by the thread's quit
        loop.exec();
    }

    void OnData(QTcpSocket* pSocket, std::map<QTcpSocket*, QByteArray>& buffers)
    {
        QByteArray& sBuffer = buffers[pSocket];
        sBuffer += pSocket->readAll();
        Request request;
        if (!ReadHttpRequest(sBuffer, request)) {
            return;
        }
        buffers.erase(pSocket);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_vRequests.push_back(request);
        }
        m_Condition.notify_all();
        const std::pair<int, QByteArray> answer = m_Handler ? m_Handler(request) : std::make_pair(200, QByteArray());
        if (answer.first < 0) {
            return;  // never answers
        }
        pSocket->write(HttpAnswer(answer.first, answer.second));
        pSocket->disconnectFromHost();
    }

    Handler m_Handler;
    QThread* m_pThread = nullptr;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Condition;
    quint16 m_nPort = 0;
    bool m_bFailed = false;
    std::vector<Request> m_vRequests;
};

}  // namespace test
}  // namespace fc
