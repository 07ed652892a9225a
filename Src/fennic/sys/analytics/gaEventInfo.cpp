#include "sys/analytics/gaEventInfo.h"

#include <QString>
#include <QTextStream>

namespace kelGA {

gaEventInfo::gaEventInfo(std::string sCommand, std::string sInfo, std::string sUid)
    : gaEvent(kInfo, std::move(sUid)), m_sCommand(std::move(sCommand)), m_sInfo(std::move(sInfo))
{
}

std::string gaEventInfo::ToJSON() const
{
    return "\"event_type\":\"app.command\",\"command\":" + JsonString(m_sCommand) + CommonJSON() +
           ",\"command_data\":{" + JsonString(m_sCommand) + ':' + JsonString(m_sInfo) + '}';
}

void gaEventInfo::WriteLine(QTextStream& stream) const
{
    stream << QStringLiteral("eventType=%1,timestamp=%2,command=%3,uid=%4,version=%5,command_data=%6")
                  .arg(QString::number(m_nKind), QString::fromStdString(m_sTimestamp),
                       QString::fromStdString(m_sCommand), QString::fromStdString(m_sUid),
                       QString::fromStdString(m_sVersion), QString::fromStdString(m_sInfo));
}

}  // namespace kelGA
