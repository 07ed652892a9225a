#pragma once
// A read-only device that streams a multipart body made of fixed head bytes,
// the contents of a file on disk and fixed tail bytes, as one continuous
// stream, without reading the file into memory: the network manager pulls it
// through readData while it sends. It is read once from its start (seeking
// back does not restart it). UI thread only.

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

namespace prx {

class UploadFile : public QIODevice
{
    Q_OBJECT
public:
    /// Makes the file's device (a child of this one) and copies head and tail.
    UploadFile(const QString& sPath, const QByteArray& sHead, const QByteArray& sTail, QObject* pParent);
    ~UploadFile() override;

    /// Opens the file, then this device, for reading; false when either fails.
    bool OpenForUpload();
    /// Closes the file, then this device.
    void CloseUpload();
    /// Head, file and tail sizes together.
    qint64 TotalSize() const;

    qint64 size() const override;

protected:
    /// The next bytes of head, file and tail, in that order; -1 while the
    /// file is not open, 0 once everything was delivered.
    qint64 readData(char* pData, qint64 nMaxSize) override;
    /// The device cannot be written: always -1.
    qint64 writeData(const char* pData, qint64 nMaxSize) override;

private:
    QFile* m_pFile = nullptr;
    QByteArray* m_pHead = nullptr;
    QByteArray* m_pTail = nullptr;
    qint64 m_nDelivered = 0;
};

}  // namespace prx
