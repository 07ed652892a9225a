#pragma once
// The request reading and the answer of the tests' local web servers.

#include <QByteArray>
#include <QList>

namespace fc {
namespace test {

struct HttpRequest
{
    QByteArray sMethod;
    QByteArray sPath;
    QByteArray sHead;
    QByteArray sBody;

    // The value of a header, by its name in any case.
    QByteArray Header(const QByteArray& sName) const
    {
        for (const QByteArray& sLine : sHead.split('\n')) {
            const int nColon = sLine.indexOf(':');
            if (nColon > 0 && sLine.left(nColon).trimmed().toLower() == sName.toLower()) {
                return sLine.mid(nColon + 1).trimmed();
            }
        }
        return QByteArray();
    }
};

// Reads one whole request (head and Content-Length bytes of body) from what
// a connection sent so far; false while it is incomplete.
inline bool ReadHttpRequest(const QByteArray& sBuffer, HttpRequest& request)
{
    const int nHeadEnd = sBuffer.indexOf("\r\n\r\n");
    if (nHeadEnd < 0) {
        return false;
    }
    request.sHead = sBuffer.left(nHeadEnd);
    const int nLength = request.Header("Content-Length").toInt();
    if (sBuffer.size() < nHeadEnd + 4 + nLength) {
        return false;
    }
    const QList<QByteArray> vFirst = request.sHead.left(request.sHead.indexOf("\r\n")).split(' ');
    request.sMethod = vFirst.value(0);
    request.sPath = vFirst.value(1);
    request.sBody = sBuffer.mid(nHeadEnd + 4, nLength);
    return true;
}

// A complete answer that closes the connection.
inline QByteArray HttpAnswer(int nStatus, const QByteArray& sBody)
{
    return "HTTP/1.1 " + QByteArray::number(nStatus) + " Status\r\nContent-Length: " +
           QByteArray::number(sBody.size()) + "\r\nConnection: close\r\n\r\n" + sBody;
}

}  // namespace test
}  // namespace fc
