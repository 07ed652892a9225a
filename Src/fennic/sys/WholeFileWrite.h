#pragma once
// Replaces a file by new contents only once all of them are on the disk
// (xgm::AtomicFileWriter): a full disk, or any other failed write, leaves the
// file as it was, and the caller learns why.

#include <QString>

QT_BEGIN_NAMESPACE
class QByteArray;
QT_END_NAMESPACE

namespace fc {

// False, with the file at sPath as it was and *pReason set to the system's
// words for the cause ("No space left on device"), when the bytes could not
// all be written.
bool WriteWholeFile(const QString& sPath, const QByteArray& bytes, QString* pReason = nullptr);

}  // namespace fc
