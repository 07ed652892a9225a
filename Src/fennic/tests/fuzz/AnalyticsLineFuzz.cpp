// Any bytes through the analytics queue's line reader: nothing throws, an
// event read from any line posts as valid JSON, and its own line form reads
// again without fault.

#include <QJsonDocument>
#include <QString>
#include <QTextStream>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sys/analytics/gaEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const QString sLine =
        QString::fromUtf8(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    const std::unique_ptr<kelGA::gaEvent> pEvent = kelGA::gaEvent::FromLine(sLine);
    if (pEvent == nullptr) {
        if (!sLine.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    const std::string sJSON = "{" + pEvent->ToJSON() + "}";
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(sJSON), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        std::abort();
    }
    QString sWritten;
    QTextStream stream(&sWritten);
    pEvent->WriteLine(stream);
    stream.flush();
    (void)kelGA::gaEvent::FromLine(sWritten);
    return 0;
}
