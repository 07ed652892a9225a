#pragma once
// A web server on 127.0.0.1 for tests: answers every request with the status
// and body set beforehand, or with what a function makes of the request (or
// closes the connection without answering), and keeps what it was sent. Given
// a certificate and its key, it speaks https.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <vector>

#include "HttpRequestParsing.h"

namespace fc {
namespace test {

// Hands out plain sockets, or TLS server sockets when it has a certificate.
class LocalTcpServer : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;

protected:
    void incomingConnection(qintptr nSocket) override
    {
        if (certificate.isNull()) {
            QTcpServer::incomingConnection(nSocket);
            return;
        }
        auto* pSocket = new QSslSocket(this);
        if (!pSocket->setSocketDescriptor(nSocket)) {
            delete pSocket;
            return;
        }
        pSocket->setLocalCertificate(certificate);
        pSocket->setPrivateKey(key);
        addPendingConnection(pSocket);
        pSocket->startServerEncryption();
    }
};

class LocalHttpServer
{
public:
    using Request = HttpRequest;

    LocalHttpServer(const QSslCertificate& certificate = QSslCertificate(), const QSslKey& key = QSslKey())
    {
        m_Server.certificate = certificate;
        m_Server.key = key;
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* pSocket = m_Server.nextPendingConnection()) {
                QObject::connect(pSocket, &QTcpSocket::readyRead, [this, pSocket] { OnData(pSocket); });
                QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            }
        });
    }

    QString Url(const char* pPath) const { return UrlOn("127.0.0.1", pPath); }
    // The address under another name of the loopback host ("localhost").
    QString UrlOn(const char* pHost, const char* pPath) const
    {
        return QStringLiteral("%1://%2:%3%4")
            .arg(QLatin1String(m_Server.certificate.isNull() ? "http" : "https"), QLatin1String(pHost))
            .arg(m_Server.serverPort())
            .arg(QLatin1String(pPath));
    }

    // The answer to every later request; a status of 0 closes the
    // connection without an answer.
    void Answer(int nStatus, const QByteArray& sBody)
    {
        m_nStatus = nStatus;
        m_sBody = sBody;
    }

    // When set, gives the whole raw answer to each request instead.
    std::function<QByteArray(const Request&)> rawAnswer;

    // When set, a request it holds true for gets no answer: its connection
    // stays open until the client gives up on it or the server goes, so the
    // request is still on its way for as long as a test needs.
    std::function<bool(const Request&)> holdAnswer;

    std::vector<Request> vRequests;

private:
    void OnData(QTcpSocket* pSocket)
    {
        QByteArray& sBuffer = m_Buffers[pSocket];
        sBuffer += pSocket->readAll();
        Request request;
        if (!ReadHttpRequest(sBuffer, request)) {
            return;
        }
        vRequests.push_back(request);
        m_Buffers.erase(pSocket);
        if (holdAnswer && holdAnswer(request)) {
            return;
        }
        if (rawAnswer) {
            pSocket->write(rawAnswer(request));
        } else if (m_nStatus != 0) {
            pSocket->write(HttpAnswer(m_nStatus, m_sBody));
        }
        pSocket->disconnectFromHost();
    }

    LocalTcpServer m_Server;
    std::map<QTcpSocket*, QByteArray> m_Buffers;
    int m_nStatus = 200;
    QByteArray m_sBody;
};

}  // namespace test
}  // namespace fc
