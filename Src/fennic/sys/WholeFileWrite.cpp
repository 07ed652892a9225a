#include "sys/WholeFileWrite.h"

#include <QByteArray>
#include <QFile>

#include "base/AtomicFileWriter.h"

namespace fc {

bool WriteWholeFile(const QString& sPath, const QByteArray& bytes, QString* pReason)
{
    const QByteArray path = QFile::encodeName(sPath);
    int nError = 0;
    const bool bWritten = !sPath.isEmpty() &&
                          xgm::AtomicFileWriter::WriteWholeFile(std::string(path.constData(), size_t(path.size())),
                                                                bytes.constData(), size_t(bytes.size()), &nError);
    if (!bWritten && pReason != nullptr) {
        *pReason = sPath.isEmpty() ? QStringLiteral("no file name") : qt_error_string(nError);
    }
    return bWritten;
}

}  // namespace fc
