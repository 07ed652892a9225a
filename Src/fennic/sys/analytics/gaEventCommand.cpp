#include "sys/analytics/gaEventCommand.h"

#include <QString>
#include <QTextStream>

#include <algorithm>

namespace kelGA {

gaEventCommand::gaEventCommand(std::string sCommand, Data vData, std::string sUid)
    : gaEvent(kCommand, std::move(sUid)), m_sCommand(std::move(sCommand)), m_vCommandData(std::move(vData))
{
}

std::string gaEventCommand::JoinCommandData(char cSeparator) const
{
    std::string sText;
    for (size_t i = 0; i < m_vCommandData.size(); ++i) {
        if (i > 0) {
            sText += cSeparator;
        }
        sText += '"' + m_vCommandData[i].first + "\":\"" + m_vCommandData[i].second + '"';
    }
    return sText;
}

std::string gaEventCommand::ToJSON() const
{
    std::string sText = "\"event_type\":\"app.command\",\"command\":" + JsonString(m_sCommand) + CommonJSON();
    if (!m_vCommandData.empty()) {
        sText += ",\"command_data\":{";
        for (size_t i = 0; i < m_vCommandData.size(); ++i) {
            if (i > 0) {
                sText += ',';
            }
            sText += JsonString(m_vCommandData[i].first) + ':' + JsonString(m_vCommandData[i].second);
        }
        sText += '}';
    }
    return sText;
}

void gaEventCommand::WriteLine(QTextStream& stream) const
{
    // Placeholders are filled in one pass, so a value holding "%1" stays as it is.
    const QString sHead = QStringLiteral("eventType=%1,timestamp=%2,command=%3,uid=%4,version=%5")
                              .arg(QString::number(m_nKind), QString::fromStdString(m_sTimestamp),
                                   QString::fromStdString(m_sCommand), QString::fromStdString(m_sUid),
                                   QString::fromStdString(m_sVersion));
    stream << sHead;
    if (!m_vCommandData.empty()) {
        std::string sData = JoinCommandData('&');
        sData.erase(std::remove(sData.begin(), sData.end(), '"'), sData.end());
        stream << QStringLiteral(",command_data=") << QString::fromStdString(sData);
    }
}

}  // namespace kelGA
