/*
 * Serves the three parts through one running counter, m_nDelivered, whose value decides which part
 * the next read draws from. OpenForUpload must succeed before the first read, because readData
 * fails while the inner file is closed. The file's size is asked again on every read, so the file
 * has to keep its length while it is being sent.
 */
#include "prx/services/UploadFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace prx {

UploadFile::UploadFile(const QString& sPath, const QByteArray& sHead, const QByteArray& sTail, QObject* pParent)
    : QIODevice(pParent), m_pFile(new QFile(sPath, this)), m_pHead(new QByteArray(sHead)), m_pTail(new QByteArray(sTail))
{
}

UploadFile::~UploadFile()
{
    // The QFile is a child object and goes with this device; the two byte arrays have no parent.
    delete m_pHead;
    delete m_pTail;
}

bool UploadFile::OpenForUpload()
{
    if (!m_pFile->open(QIODevice::ReadOnly)) {
        return false;
    }
    return open(QIODevice::ReadOnly);
}

void UploadFile::CloseUpload()
{
    m_pFile->close();
    close();
}

qint64 UploadFile::TotalSize() const
{
    return m_pHead->size() + m_pFile->size() + m_pTail->size();
}

qint64 UploadFile::size() const
{
    return TotalSize();
}

qint64 UploadFile::readData(char* pData, qint64 nMaxSize)
{
    if (!m_pFile->isOpen()) {
        return -1;
    }
    const qint64 nHead = m_pHead->size();
    const qint64 nFile = m_pFile->size();
    const qint64 nTotal = TotalSize();
    qint64 nRead = 0;
    // With a 100-byte head and a 1000-byte file, a first read of 512 takes 100 bytes here and 412
    // below.
    if (m_nDelivered < nHead && nMaxSize > 0) {
        const qint64 n = std::min(nMaxSize, nHead - m_nDelivered);
        std::memcpy(pData, m_pHead->constData() + m_nDelivered, static_cast<size_t>(n));
        m_nDelivered += n;
        nRead += n;
        pData += n;
        nMaxSize -= n;
    }
    if (nMaxSize > 0 && m_nDelivered < nHead + nFile) {
        const qint64 n = m_pFile->read(pData, std::min(nMaxSize, m_pFile->bytesAvailable()));
        // Head bytes already copied in this call are handed over first.
        if (n < 0) {
            return nRead > 0 ? nRead : -1;
        }
        m_nDelivered += n;
        nRead += n;
        pData += n;
        nMaxSize -= n;
    }
    // A short file read leaves the counter below nHead + nFile, which holds the tail back.
    if (m_nDelivered >= nHead + nFile && nMaxSize > 0 && m_nDelivered < nTotal) {
        const qint64 nAt = m_nDelivered - nHead - nFile;
        const qint64 n = std::min(nMaxSize, m_pTail->size() - nAt);
        std::memcpy(pData, m_pTail->constData() + nAt, static_cast<size_t>(n));
        m_nDelivered += n;
        nRead += n;
    }
    return nRead;
}

qint64 UploadFile::writeData(const char* /*pData*/, qint64 /*nMaxSize*/)
{
    return -1;
}

}  // namespace prx
